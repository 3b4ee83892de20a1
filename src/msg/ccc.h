// CCCC: the conversation-data action (id 37). It holds the placement-active flag, which missions set
// when they start, and the current area's placement set. Minimal for now: the two fields only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_base.h"
#include "src/msg/scenario_state.h"

class PlacementSet;
class CMsgPlay;
class CMsgChoice;
class CMsgShopBase;
class CFileBase;
struct SMsgChoiceRequest;
struct SMsgInstr;
struct SMsgTalk;
struct SMsgHeader;

constexpr int32_t kCCCCActionId = 37;

// Takes its blocks from the game heap itself, tagged with its source, under a second push of "MSG".
class CCCC final : public CActionBase {
public:
    using CActionBase::CActionBase;
    static void* operator new(size_t size) { return Allocate(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
    static void operator delete(void* block) { ::operator delete(block); }

    uint8_t m_placementActive = 0;
    // The talk data's set-up state as the missions wait on it: 6 or 7 once set up, 8 after a full reset.
    // Minimal for now (messages): the state its owner (or a test) stores; a full reset writes 8.
    int32_t m_dataState = 7;
    PlacementSet* m_placementSet = nullptr;  // not owned while minimal
    // A conversation is loaded; the three talk-state words ((first and second) or third non-zero: a scene
    // conversation). Minimal for now: set by whoever drives a talk.
    uint8_t m_conversationLoaded = 0;
    uint32_t m_talkState[3] = {};
    // The wanderer conversation's state word (-1 none, 3 talking) and the entity id of the talk partner.
    // Minimal for now: set by whoever drives a talk.
    int32_t m_conversationState = -1;
    uint32_t m_partnerId = 0;
    // Non-zero while the conversation data is busy; interests neither spawn nor recruit then. Minimal for now:
    // set by whoever drives it.
    int32_t m_busyWord = 0;
    // The street-population test: the first area flag is set, or the area data is present while the area state
    // is 2. Minimal for now: the area fields are not loaded yet, so every area may be populated.
    bool AllowsStreetPopulation() const { return true; }
    // Non-zero while the talk player is busy (the conversation data is in use).
    int32_t IsBusy() const { return m_busyWord != 0 ? 1 : 0; }
    // The first-person look target a mission sets: the entity to aim at, a zoom request (non-zero: zoom in
    // and aim) and the answer the first-person camera writes (1 once the target is centred). Minimal for
    // now: set by the mission that asks for the aim.
    uint32_t m_lookTargetId = 0;
    int32_t m_lookZoomRequest = 0;
    int32_t m_lookOnTarget = 0;

    // The message player of the current conversation (null when none); writing 1 to its wait signal lets
    // a script that waits for it go on. Minimal for now: tests set the player.
    struct MessagePlayer {
        int32_t waitSignal = 0;
    };
    MessagePlayer* m_messagePlayer = nullptr;
    // Starts a talk (or keeps it pending). Minimal for now: the requests are kept, the last one in full.
    struct TalkRequest {
        uint32_t speaker;
        int32_t variant;
        int32_t number;
        uint32_t partner;
        int32_t flag;
    };
    // Non-zero when the talk started; 0 when it was refused or kept pending (bit n of m_refusedTables
    // refuses talk table n).
    int32_t RequestTalk(uint32_t speaker, int32_t variant, int32_t number, uint32_t partner, int32_t flag) {
        m_lastTalk = TalkRequest{speaker, variant, number, partner, flag};
        ++m_talkRequests;
        return number >= 0 && number < 32 && (m_refusedTables >> number & 1u) != 0 ? 0 : 1;
    }
    // Clears the pending request before a new one.
    void ResetRequest() { ++m_requestResets; }
    uint32_t m_refusedTables = 0;
    int32_t m_requestResets = 0;
    TalkRequest m_lastTalk = {};
    int32_t m_talkRequests = 0;

    // Holds the wanderer conversations while a screen covers the game (the save window): raised by 1,
    // lowered by 0, paused while positive. Minimal for now: the count only; nothing reads it yet.
    void SetPaused(int32_t on) {
        if (on != 0) ++m_pauseCount;
        else if (m_pauseCount > 0) --m_pauseCount;
    }
    bool IsPaused() const { return m_pauseCount > 0; }
    int32_t m_pauseCount = 0;

    // ---- message players, choices and talk results
    // Each frame the conversation action drives its current player (destroying it once it has finished)
    // and its choice window, and draws them.
    ~CCCC() override;
    void Update() override;
    void Draw() override;
    // The speaker the talk camera is told at each step. Minimal for now (talk camera): stored.
    int32_t m_cameraSpeaker = 0;
    // The running message player (not owned here while the talk side is minimal), the three 16-bit result
    // slots, the eight 64-byte parameter texts the "%s" of a step shows, and the situation masks that the
    // wanderer conversations recompute before each evaluation (time of day, weather, mission mode).
    CMsgPlay* m_currentPlayer = nullptr;
    CMsgPlay* m_publishedPlayer = nullptr;
    uint16_t resultSlots[3] = {};
    static constexpr int32_t kParamTexts = 8;
    static constexpr int32_t kParamTextBytes = 64;
    char paramTexts[kParamTexts][kParamTextBytes] = {};
    uint8_t m_timeMask = 15;
    uint8_t m_weatherMask = 7;
    uint8_t m_modeMask = 31;
    // The open choice window (owned) and the request index of the option under its cursor when it closed.
    CMsgChoice* m_choice = nullptr;
    int32_t choiceResult = -1;
    // Opens a plain choice window from the request (closing one that is open); null when it cannot.
    CMsgChoice* OpenChoice(const SMsgChoiceRequest& request);
    // Records the last choice result and destroys the window.
    void CloseChoice();
    // Set by system event 2: the talk does not wait for the screen fade.
    int32_t fadeBlock = 0;
    // The talk kind of the running player (1 conversation, 2 encounter, 3 smoking, 4 phone, 5 radio,
    // 6 sentence). Minimal for now (conversation action): whoever opens the talk stores it.
    int32_t m_talkKind = 1;
    // The side of a phone or radio talk (the phone player's pending side, else its side). Minimal for now
    // (phone player): stored by whoever opens the call.
    int32_t m_phoneSide = 0;
    // Participants placed and their humans ready, talk sounds loaded. Minimal for now (conversation action):
    // the values whoever drives the talk stores.
    int32_t m_participantsReady = 1;
    int32_t m_talkSoundsLoaded = 1;
    // Name n of the conversation data's name table. Minimal for now (conversation data): a table whoever
    // loads the data fills.
    static constexpr int32_t kTalkNames = 64;
    const char* m_talkNames[kTalkNames] = {};
    const char* GetTalkName(int32_t n) const { return n >= 0 && n < kTalkNames ? m_talkNames[n] : nullptr; }
    // The talk-start hook and the talk-end notice of the talk side. Minimal for now (talk requests): counted.
    void OnTalkStart(SMsgTalk* talk) {
        m_startedTalk = talk;
        ++m_talkStarts;
    }
    void OnTalkEnd() { ++m_talkEnds; }
    SMsgTalk* m_startedTalk = nullptr;
    int32_t m_talkStarts = 0;
    int32_t m_talkEnds = 0;
    // The talk-event dispatcher (a handler per code; code 1 the system events). Minimal for now (talk
    // events): code 60 opens the money input; every event is recorded in order, the last 16 kept.
    void DispatchTalkEvent(CMsgPlay* player, SMsgInstr* event);
    SMsgInstr* m_talkEvents[16] = {};
    int32_t m_talkEventCount = 0;
    // The talk voice. Minimal for now (talk voices): started and stopped by path; it plays until stopped.
    void StartTalkVoice(const char* path) {
        m_voicePlaying = path != nullptr && path[0] != '\0' ? 1 : 0;
        m_voiceDone = m_voicePlaying != 0 ? 0 : 1;
    }
    void StopTalkVoice() {
        m_voicePlaying = 0;
        m_voiceDone = 1;
    }
    int32_t m_voicePlaying = 0;
    int32_t m_voiceDone = 1;
    // Which talks of an image apply now (four talk indices, 255 = none). Minimal for now (wanderer
    // conversations): the first four talks of message 0, none once m_noTalkApplies is set.
    void ChooseTalks(const SMsgHeader* image, uint8_t out[4]) const;
    int32_t m_noTalkApplies = 0;
    // The last shop visit's result: its state and the (at most 64) item ids it recorded. Minimal for now
    // (shop windows): stored by whoever runs the shop.
    int32_t m_shopState = 0;
    int32_t m_shopItemCount = 0;
    uint16_t m_shopItems[64] = {};
    // ---- the shop window: at most one open, its kind (0-11), the two data files parked until the shop
    // closes (or the talk ends), and the last transaction's total. m_shopState is the shop phase (2 while a
    // list runs, 1 after a transaction, 3 after a final message); m_shopItems the purchase list.
    CMsgShopBase* shopWindow = nullptr;
    int32_t shopKind = 0;
    CFileBase* shopFiles[2] = {};
    int32_t lastTotal = 0;
    CMsgShopBase* OpenShop(int32_t kind, int32_t shopNumber);
    void CloseShop();
    void KeepShopFile(CFileBase* file);
    void AddShopResult(uint16_t item);
    bool ShopResultHas(int16_t value) const;
    void ResetShopResult();
    void PayShopMoney();
    void UpdateShopWindow();
    void DrawShopWindow();

private:
    static void* Allocate(size_t size) noexcept {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
        void* block = vqd::heap_alloc_tagged_alt(size, "src/msg/ccc", __LINE__);
        vqd::heap_pop_category();
        return block;
    }
};
