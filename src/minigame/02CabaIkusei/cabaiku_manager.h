// The club-training manager (action 224): the action that carries the club-training game beyond the office.
// It shows the time panel with the part of the day and short notices, keeps the current hostess's nine
// training factors and the stress gained today, counts the customer requests she has met and, on the club
// floor at night, picks and plays one service event whose outcome feeds the night evaluation.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class Entity;

constexpr int32_t kCabaikuManagerActionId = 224;
constexpr const char* kCabaikuTimeLayoutName = "pjs_kyabaikusei_time";
constexpr uint32_t kCabaikuCueSheet = 936;
constexpr uint32_t CabaikuCue(uint32_t n) { return kCabaikuCueSheet << 16 | n; }
constexpr uint8_t kCabaikuNoServiceEvent = 31;
constexpr int32_t kCabaikuServiceEvents = 30;
constexpr int32_t kCabaikuRequests = 18;
constexpr uint32_t kCabaikuNoticeBytes = 64;

// Flag bits of the manager.
constexpr uint32_t kCbmEventRequested = 1u << 0;
constexpr uint32_t kCbmEventHandled = 1u << 1;
constexpr uint32_t kCbmEventArmed = 1u << 2;
constexpr uint32_t kCbmHitCuePlayed = 1u << 3;
constexpr uint32_t kCbmPresentReceived = 1u << 16;
constexpr uint32_t kCbmCustomerAngry = 1u << 17;
constexpr uint32_t kCbmCustomerPleased = 1u << 18;
constexpr uint32_t kCbmCloseWhenMissionEnds = 1u << 24;
constexpr uint32_t kCbmClosingNotice = 1u << 25;

// The nine training factors, in the manager's order.
enum CabaikuFactor : int32_t {
    kCabaikuMotivationFactor = 0,
    kCabaikuStressFactor,
    kCabaikuLooksFactor,
    kCabaikuIntelligenceFactor,
    kCabaikuConversationFactor,
    kCabaikuNeatFactor,
    kCabaikuGorgeousFactor,
    kCabaikuIdolFactor,
    kCabaikuGalFactor,
    kCabaikuFactorCount
};

class CActionCabaikuManager : public CActionBase {
public:
    explicit CActionCabaikuManager(int32_t id = kCabaikuManagerActionId, int32_t priority = 9, int32_t heapCategory = 2,
                                   int32_t parentId = -1);
    ~CActionCabaikuManager() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // ---- time panel
    void StartTimeDisplay();
    bool HasTimeLayout() const;
    bool IsTimeDisplayOn() const { return m_displayOn != 0; }
    void SetTimeDisplayOn(int32_t value = 1) { m_displayOn = value; }
    void Close();
    void SetTimePhase(int32_t phase);
    void HideTimeIcons();
    CCSEObjAll* GetTimeLayout() const { return m_timeLayout; }

    // ---- notices: kind 0-3 picks the object and cue; a text (cut to 63 bytes) is shown with object 3
    void ShowNotice(int32_t kind, const char* text);
    const char* GetNoticeText() const { return m_notice; }

    // ---- requests and levels
    void CountMetRequests();
    void ClearRequests();
    uint8_t GetRequestsMet() const { return m_requestsMet; }
    uint8_t GetRequestsMetNow() const { return m_requestsMetNow; }
    uint8_t GetGoodLevel() const { return m_goodLevel; }
    uint8_t GetBadLevel() const { return m_badLevel; }
    void ResetServiceEvent() { m_serviceEvent = kCabaikuNoServiceEvent; }

    // ---- service event
    // 1 when a good event is (or, probing, would be) chosen. A probe changes only the shared generator.
    int32_t RollServiceEvent(int32_t probe);
    void UpdateServiceEvent();
    void PreloadServiceEvent();
    void RunServiceEvent();
    uint8_t GetServiceEvent() const { return m_serviceEvent; }

    // ---- what the office, the editor and the training share
    int16_t GetFactor(CabaikuFactor f) const { return m_factors[f]; }
    void SetFactor(CabaikuFactor f, int16_t v) { m_factors[f] = v; }
    int16_t GetStressToday() const { return m_stressToday; }
    void SetStressToday(int16_t v) { m_stressToday = v; }

    uint32_t m_flags = 0;
    CCSEObjAll* m_timeLayout = nullptr;
    int32_t m_displayOn = 0;
    int16_t m_factors[kCabaikuFactorCount] = {};
    int16_t m_stressToday = 0;
    char m_notice[kCabaikuNoticeBytes] = {};
    uint32_t m_metRequestBits = 0;
    uint8_t m_requestsMet = 0;
    uint8_t m_requestsMetNow = 0;
    uint8_t m_goodLevel = 0;
    uint8_t m_badLevel = 0;
    uint8_t m_serviceEvent = kCabaikuNoServiceEvent;
    uint8_t m_customer = 0;
    uint8_t m_extra = 0;
    uint8_t m_colleague = 0;
    int32_t m_countdown = 0;

private:
    void RestartObject(int32_t n);
    void CopyNotice(const char* text);
};

// The live manager (set while one exists), or null.
inline CActionCabaikuManager* g_pCabaikuManager = nullptr;

// The club clock as the training and the story read it: the manager's factors and its stress (EX), the
// stress gained by the day's lessons and edits. Without a manager the factors and the stress read 0 and a
// change goes nowhere.
int16_t CabaikuClockModifier(CabaikuFactor f);
int32_t CabaikuClockStressEx();
// Adds a stress change to the clock's stress (EX), which never drops below 0.
void AddCabaikuClockStressEx(int32_t change);

// Tables of the service events. The hostess model of each raised hostess is data of the hostess set.
extern const char* CabaikuHostessModelNames[4];
int32_t GetCabaikuEventNumber(int32_t event);
const char* GetCabaikuHostessModelName();
const char* GetCabaikuCustomerModelName(int32_t n);
const char* GetCabaikuExtraModelName(int32_t n);
const char* GetCabaikuColleagueModelName(int32_t n);
// "MGM_<number>" of an event; "" outside 0-29.
const char* GetCabaikuSceneName(int32_t event);

// The model name of a wanderer's description: its name text, or, when the description carries a variant,
// the name bytes, the variant and a zero. Null for an entity that is not a human with a description.
const char* GetWandererModelName(Entity* entity);

// The current hostess while the manager exists with its display on, else 4.
int32_t GetCabaikuVoiceHostess();

// Bits 0-31 of the training state's flag word.
bool TestCabaikuTrainingFlag(int32_t n);
void SetCabaikuTrainingFlag(int32_t n);
void ClearCabaikuTrainingFlags(int32_t n);

// The club state of the action manager (2 while the club stage is active). The action manager keeps no
// such state of its own and nothing says which club step sets it, so it is the value the club's owner sets.
inline int32_t ActionManagerClubState = 0;
inline int32_t GetActionManagerClubState() { return ActionManagerClubState; }
