// The club-training office: the screen the player sees while the club-training game runs. It decides from
// story flags which part of the in-game day a visit belongs to, advances the day, runs the night evaluation
// and offers the four-item menu (dress up, train, status, leave), owning the office camera, the layouts,
// the screen of each activity, the fades between them and the office music.
#pragma once

#include <cstdint>

#include "src/minigame/02CabaIkusei/cabaiku_makeup.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"

class CSIXAXISListener;
class CStageHumanPreload;
class CFileCabaikuGirlDef;
class CFileCabaikuDressupValue;
class CCameraCabaiku;
class CCSEObjAll;
class CCabaikuCse;
class CCabaikuInfo;
class CCabaikuEdit;
class CCabaikuTraining;
class CCabaikuResult;

constexpr const char* kCabaikuGirlDefPath = "data/minigame/cabaiku/cabaiku_girl_def.bin";
constexpr const char* kCabaikuDressupValuePath = "data/minigame/cabaiku/cabaiku_dressup_value.bin";
constexpr const char* kCabaikuOfficeLayoutName = "pjs_kyabaikusei_edit";
constexpr const char* kCabaikuOfficeMusic = "data/sound/stream/minig_caba_jimusyo.adx";
constexpr const char* kCabaikuCameraName = "CCameraCabaiku";
constexpr int32_t kCabaikuMenuItems = 4;

// Office states.
enum CabaikuOfficeState : int32_t {
    kCabaikuStateEdit = 0,
    kCabaikuStateTraining = 1,
    kCabaikuStateStatus = 2,
    kCabaikuStateWaiting = 3,
    kCabaikuStateFirstSetup = 4,
    kCabaikuStateArrival = 6,
    kCabaikuStateResult = 7,
    kCabaikuStateLeave = 10,
    kCabaikuStateMenu = 16,
    kCabaikuStateIdle = 17,
    kCabaikuNoPending = 18,
};

// Office flag bits.
constexpr uint32_t kCabaikuMenuCursorAtEnd = 1u << 24;
constexpr uint32_t kCabaikuNoticeHandled = 1u << 25;
constexpr uint32_t kCabaikuReadyShown = 1u << 27;
constexpr uint32_t kCabaikuTablesRead = 1u << 28;
constexpr uint32_t kCabaikuAllDressesOwned = 1u << 30;

// The three night result figures handed to the result screen.
struct CabaikuNightFigures {
    int32_t guests = 0;
    int32_t requestsMet = 0;
    int32_t serviceBonus = 0;
};

class CCabaiku {
public:
    CCabaiku();
    virtual ~CCabaiku();
    CCabaiku(const CCabaiku&) = delete;
    CCabaiku& operator=(const CCabaiku&) = delete;

    virtual void Update(int32_t notReady);
    virtual void Draw();

    // ---- day logic
    bool DecideEntryState();
    void ApplyStoryStart();
    void CheckRankChange(int32_t probe);

    // ---- data tables
    void LoadDressupValues();
    void PackDressupBytes();
    void InitGirlFromDef(bool startEditor);
    void RefreshTrainingFactors();
    uint32_t GetMakeupColorCount(int32_t row) const;
    float* GetMakeupColor(float* out, int32_t row, int32_t index) const;
    uint32_t GetMakeupSwatch(int32_t row, int32_t index) const;
    void ApplyMakeupToModel(int32_t row, int32_t index, const char* noneName);

    // ---- activities
    void TakeSnapshot();
    void StartEdit();
    void UpdateEdit();
    void StartTraining();
    void UpdateTraining();
    void OpenStatus();
    void UpdateStatus();
    void OpenOfficeScreen();
    void UpdateOfficeScreen();
    void StartResult();
    void UpdateResult();
    void UpdateMenu();
    // Moves the cursor over count items (base: the first index); true when it changed.
    bool StepMenuCursor(int8_t& cursor, int32_t count, int32_t base);

    int32_t GetState() const { return m_state; }
    int32_t GetStateCopy() const { return m_stateCopy; }
    int32_t GetPending() const { return m_pending; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    int8_t GetMenuChoice() const { return m_menuChoice; }
    CCameraCabaiku* GetCamera() const { return m_camera; }
    CCabaikuEdit* GetEdit() const { return m_edit; }
    CCabaikuCse* GetCse() const { return m_cse; }
    const uint8_t* GetSnapshot() const { return m_snapshot; }
    const CabaikuNightFigures& GetNightFigures() const { return m_figures; }
    CFileCabaikuGirlDef* GetGirlDef() const { return m_girlDef; }
    CStageHumanPreload* GetPreload() const { return m_preload; }
    CFileCabaikuDressupValue* GetDressupValues() const { return m_dressupValue; }
    bool IsMusicStarted() const { return m_music != -1; }

private:
    static CCameraCabaiku* CreateCamera();
    void EnterPending(int32_t pending);
    void ShowMenu();
    void StopMusic(int32_t frames);
    int32_t GirlDefInt(int32_t column) const;

    CSIXAXISListener* m_listener = nullptr;
    int32_t m_music = -1;
    CStageHumanPreload* m_preload = nullptr;
    CFileCabaikuGirlDef* m_girlDef = nullptr;
    CFileCabaikuDressupValue* m_dressupValue = nullptr;
    CCameraCabaiku* m_camera = nullptr;
    int32_t m_cameraId = -1;
    CCSEObjAll* m_layout = nullptr;
    CCSEObjAll* m_secondLayout = nullptr;
    int32_t m_fadeWait = 0;
    int32_t m_menuDelay = 0;
    int32_t m_state = kCabaikuStateIdle;
    int32_t m_stateCopy = kCabaikuStateIdle;
    int8_t m_menuChoice = 0;
    int32_t m_pending = kCabaikuNoPending;
    uint32_t m_flags = 0;
    CCabaikuCse* m_cse = nullptr;
    CCabaikuInfo* m_info = nullptr;
    CCabaikuEdit* m_edit = nullptr;
    CCabaikuTraining* m_training = nullptr;
    CCabaikuResult* m_result = nullptr;
    uint8_t m_snapshot[cabaiku_block::kValuesBytes] = {};
    CabaikuNightFigures m_figures;
    CabaikuMakeupTable m_makeup;
};

// ---- days and night evaluation (on the current hostess, with the club-training manager's values)
// A day part's stress and motivation change: newDay 1 at the start of a day, 0 for a later part.
void CabaikuStepCondition(int32_t newDay);
// The night evaluation: the new rank, or with scoreOnly the score, or with regularsOnly the regulars;
// writes the record only when all three flags are 0 (and the figures when given).
int32_t CabaikuEvaluateNight(int32_t probe, int32_t scoreOnly, int32_t regularsOnly, CabaikuNightFigures* figures);

// The character preload set of each raised hostess, and that of the current one.
extern const char* CabaikuPreloadSetNames[4];
const char* GetCabaikuPreloadSetName();

// True when the club-training game exists, has its office and the office is in the dress-up editor.
bool IsCabaikuEditing();
// The manager's time phase from the day-part flags (652: 2, 651: 1, else 0).
void CabaikuUpdateTimePanel();
// Message-script commands: whether the current hostess's name is usable, and the name entry.
void CabaikuCheckName();
void CabaikuRequestNameEntry();
// The full-screen black back plate of the arrival screen.
void DrawCabaikuBlackPlate();
