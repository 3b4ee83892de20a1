// CActionHActManager (action id 112): the single action that runs heat actions. It owns the heat-action table
// and archive cache, keeps the fighters' heat-action modules and the stage's heat-action ranges, runs the
// search every idle frame, accepts requests (a fighter's press, a request by name or index, an automatic
// start) and walks one heat action through its states: 0 idle, 1 load, 2 set-up, 3 play, 4 close, 5 finish.
// It is also the entity manager of kind 11 (the CHActRange entities).
#pragma once

#include <cstdint>

#include "src/action/action_manager.h"
#include "src/entity/entity_management_method.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/mission/scenario_state.h"
#include "src/hact/hact_prompt.h"

namespace HACT {
class ResourceManager;
}
class CHActPlayData;
class CHActRange;
class CFileBase;
class CCameraBase;
struct HActArchiveSlot;
struct HActEntry;
struct PlacementRecord;

constexpr int32_t kHActManagerAction = 112;
constexpr uint32_t kHActEntityKind = 11;
constexpr int32_t kHActNameSlots = 5;
constexpr int32_t kHActNameSlotBytes = 32;
constexpr int32_t kHActNameBytes = 256;
constexpr const char* kHActDefaultModelName = "c_cm_hodan_naked";
constexpr float kHActClockStart = -1.1920929e-7f;  // -2^-23: "before frame 0"
constexpr int32_t kHActDeferredRetries = 180;

// Manager flags.
constexpr uint32_t kHActFlagTexturePackReleased = 1u << 14;
constexpr uint32_t kHActFlagKind7Ended = 1u << 15;
constexpr uint32_t kHActFlagEndFlagApplied = 1u << 16;
constexpr uint32_t kHActFlagNoticeShown = 1u << 17;
constexpr uint32_t kHActFlagDeferred = 1u << 18;
constexpr uint32_t kHActFlagRetrying = 1u << 19;
constexpr uint32_t kHActFlagChain = 1u << 20;
constexpr uint32_t kHActFlagClockJump = 1u << 21;
constexpr uint32_t kHActFlagEnabled = 1u << 22;
constexpr uint32_t kHActFlagKind3 = 1u << 23;
constexpr uint32_t kHActFlagKind2 = 1u << 24;
constexpr uint32_t kHActFlagKind1 = 1u << 25;
constexpr uint32_t kHActFlagKind0 = 1u << 26;
constexpr uint32_t kHActFlagClockFrozen = 1u << 27;
constexpr uint32_t kHActFlagPaused = 1u << 28;
constexpr uint32_t kHActFlagStartAwaited = 1u << 29;
constexpr uint32_t kHActFlagReserved = 1u << 30;
constexpr uint32_t kHActFlagRangeMode = 1u << 31;

// Manager states.
enum eHActState : int32_t {
    eHActIdle = 0,
    eHActLoad = 1,
    eHActSetup = 2,
    eHActPlay = 3,
    eHActClose = 4,
    eHActFinish = 5,
    eHActNotStarted = 7,
};

// An intrusive list of ranges with a count (the manager keeps three).
struct HActRangeList {
    CHActRange* head = nullptr;
    CHActRange* tail = nullptr;
    int32_t count = 0;
};

// An axis-aligned box given by centre and half size (the battle area, a mission's activation box).
struct HActAreaBox {
    float centre[3] = {};
    float halfSize[3] = {};
};

class CActionHActManager : public EntityManagementMethod {
public:
    // The 2-D layout shown during a heat action and the tutorial prompt.
    using CSEPlayInfo = HActCSEPlayInfo;
    using CSETutorial = HActCSETutorial;

    CActionHActManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionHActManager() override;

    // ---- Action and entity-manager operations
    void OnFirstFrame() override;
    void Update() override;
    void PostUpdate() override;
    void LateUpdate() override {}
    void Draw() override;
    void CreateDrawNode() override;
    uint32_t GetEntityKind() override { return kHActEntityKind; }
    // The stage's request to create this manager's entities: decides range mode, then creates every range;
    // a range record that yields no range moves to the not-created lists.
    void CreatePendingOfKind(PlacementSet* set, uint32_t kind) override;
    void OnEntityNotCreated(PlacementSet* set, PlacementRecord* record) override;
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override { return DeleteAllRanges(); }

    // Once a frame, from the root action.
    void ApplyStateChange();
    void AdvanceClock();

    // ---- Queries
    bool IsActive() const { return m_state != eHActIdle && m_state != eHActNotStarted; }
    bool IsPlaying() const { return m_state == eHActPlay; }
    bool IsActiveOrReserved() const { return IsActive() || (m_flags & (kHActFlagReserved | kHActFlagStartAwaited)); }
    bool CanAcceptRequest() const;
    bool IsPaused() const { return (m_flags & kHActFlagPaused) != 0; }
    bool IsRequestDeferred() const { return (m_flags & kHActFlagDeferred) != 0; }
    int32_t GetPlayingArchiveNo() const;
    int32_t GetArchiveNoByName(const char* name) const;
    bool IsFinishBattleEffectPresent() const;
    bool IsFinishBattleEffectActive() const;
    bool IsTutorialShown() const { return m_tutorial.IsOpen(); }
    // Opens the heat action's tutorial window with its two texts.
    void OpenTutorial(const char* first, const char* second) { m_tutorial.RequestTutorial(first, second); }
    // The cached archive of a playing heat action is held in the cache (no other archive takes its slot)
    // from the play data's construction to its destruction; null does nothing.
    static void PinArchive(HActArchiveSlot* slot);
    static void UnpinArchive(HActArchiveSlot* slot);
    // The played bit of entry n; false for an index outside the table.
    bool IsPlayedBit(int32_t n) const;
    HActActorSlot* GetActorSlots() { return m_actorSlots; }
    const HActActorSlot* GetActorSlots() const { return m_actorSlots; }
    // Name slot n (0..4); null outside.
    const char* GetNameSlot(int32_t n) const;
    // Copies a name into slot n (0..4), cut to 31 bytes; refused (false) for another n or a null name.
    bool SetNameSlot(const char* name, int32_t n);
    bool TestConditionFlags(uint32_t required, uint32_t excluded) const;
    bool ClockReached(float frame) const;
    bool ClockReachedOnce(float frame) const;
    bool ClockInRange(float a, float b) const { return a <= m_clockCurrent && m_clockCurrent < b; }
    HACT::ResourceManager* GetResources() const { return m_resources; }
    CHActPlayData* GetPlayData() const { return m_playData; }
    int32_t GetEntryIndex() const { return m_entryIndex; }
    int32_t GetLeader() const { return m_leader; }
    // The first participant of the heat action (actor slots in order) whose fighter is still there and not
    // dead; null when none is.
    Fighter* GetFirstLiveParticipant() const;
    int32_t GetLightBinding() const { return m_lightBinding; }

    // ---- Commands used by effects, elements, play data and fighters
    void SetConditionFlags(uint32_t set, uint32_t clear) { m_pendingConditionFlags = (m_pendingConditionFlags | set) & ~clear; }
    void RequestClockJump(float frame);
    void JumpToCurrentStep();
    // Jumps a playing heat action to its last frame, once.
    void FinishNow() {
        if (m_state == eHActPlay) JumpToCurrentStep();
    }
    // A game that keeps the heat action in step with its own clock (the karaoke game) gives the frame to
    // play; the clock takes it as its next frame.
    void PlayFrame(float frame) { m_followedFrame = frame; }
    // The step of the play state: 2 while the heat action plays its scene, else 0.
    int32_t GetPlaySubState() const { return m_state == eHActPlay ? 2 : 0; }
    void SetChainName(const char* name);
    void SetEndFlagName(const char* name);
    void SetPlayOption(int32_t value) { m_playOption = value; }
    int32_t GetPlayOption() const { return m_playOption; }
    void SetCameraIndex(int32_t index);
    void ReleaseFighter(int32_t slot);
    void RunCameraEffects(void* camera);
    void TakePause();
    void ReleasePause();
    // The world (every other action) holds still for a minigame's heat action: one hold at a time,
    // released once.
    void HoldWorld();
    void ReleaseWorld();
    bool IsWorldHeld() const { return m_worldHeld != 0; }
    // 1 while a minigame's heat action is requested; the minigame clears it when it ends.
    int32_t minigamePlay = 0;
    void RaiseFinishCounter();
    // Flag bit 14: the stage's common-texture pack is released and held unloaded for a requested heat action
    // (once), and allowed back when the bit is cleared.
    void HoldStageTexturePack();
    void AllowStageTexturePack();
    void SetNoticeShown(int32_t on);
    int32_t SetScenarioFlagOnce(const char* name);

    // ---- Interfaces (fighters' heat-action modules), newest first
    void RegisterInterface(CHActInterface* module);
    void UnregisterInterface(CHActInterface* module);
    CHActInterface* GetFirstInterface() const { return m_interfaces; }
    int32_t GetInterfaceCount() const { return m_interfaceCount; }
    void PrepareInterfaces();
    void RefreshFighters();
    void NotifyAllFighters();
    void CancelOtherFighters();

    // ---- Requests
    int32_t ClaimLeader(Fighter* fighter);
    void Reserve(CHActInterface* module);
    int32_t RequestByName(const char* name, const float* position, int32_t heading = 0);
    int32_t RequestByIndex(int32_t index, const float* position, int32_t heading = 0);
    int32_t RequestByNameDeferred(const char* name, const float* position, int32_t heading = 0);
    int32_t ProcessDeferredRequest();
    void StartEncounterOpener();
    // The end of a pre-battle cut-in: the encounter opener.
    void OnCutInEnd() { StartEncounterOpener(); }
    void PreloadPending();
    void AutoStart();

    // ---- Resets
    void ResetPlayState();
    // A scene leading into a story scene or a story fight readies the manager for it.
    // The reset is the whole preparation: the manager's flag word has no bit for an event or a story scene
    // (its modes are the field, chase and fight resets below), so neither sets a mode bit.
    void PrepareForEvent() { ResetPlayState(); }
    void PrepareForStory() { ResetPlayState(); }
    void Reinitialize();
    void ResetForChase();
    void ResetForBattle();
    void ForceStop();
    void StopHActSounds();
    // Loads the heat action's stream preload list into the preloader and, once per heat action, switches
    // the streams to the preloading configuration for rows that ask for it.
    void StartStreamPreload();

    // ---- Camera
    void CreateCamera();
    void ReleaseCamera();
    // Forgets this heat action's camera (left to the camera manager) and takes the play record off it;
    // answers the camera when it was still the manager's.
    CCameraBase* DetachCamera();

    // ---- Ranges
    bool RangeTouchesArea(const PlacementRecord* record, const HActAreaBox& box) const;
    void SortRanges();
    void ActivateRangesInArea(const HActAreaBox& box);
    void ActivateAllRanges();
    void AddRange(CHActRange* range, int32_t list);
    void RemoveRange(CHActRange* range);
    void MoveRange(CHActRange* range, int32_t list);
    int32_t DeleteAllRanges();
    // The battle area of the battle-area wall action, false when there is none set.
    bool GetBattleArea(HActAreaBox* out) const;
    // Whether a sphere touches an axis-aligned box: its centre inside, else the nearest box point within the
    // radius on the horizontal plane and then the sphere-box overlap.
    static bool SphereTouchesArea(const float centre[3], float radius, const HActAreaBox& box);
    const HActRangeList& GetRangeList(int32_t list) const { return m_ranges[list]; }

    // ---- Idle state (the other states' handlers are below, in their own block)
    void EnterIdleState();
    void UpdateIdleState();

    // The heat-action camera's per-frame step (clock step and camera effects) and per-camera view hook (counted).
    void RunCameraStep();
    void OnCameraView(const void* /*record*/, const float* /*view*/) { ++m_cameraViews; }
    int32_t m_cameraSteps = 0;
    int32_t m_cameraViews = 0;

    // ---- Load/play/close/finish states (hactb) ----
    void EnterLoadState();
    void UpdateLoadState();
    void EnterSetupState();
    void UpdateSetupState();
    void EnterPlayState();
    void UpdatePlayState();
    void PostUpdatePlayState();
    void EnterCloseState();
    void UpdateCloseState();
    void EnterFinishState();
    void UpdateFinishState();
    // Destroys the play data (the manager's destructor and the finish state).
    void DestroyPlayData();
    // Whether a cut of the cut list lies after the previous and at or before the current frame.
    bool CutPassed() const;
    // Whether x, a fractional frame, lies just before a cut (a cut rounded to the nearest frame is ceil(x)).
    bool IsCutFrame(float x) const;
    // The loaded "cutdata.bin" as native values (cut frame x 10); none when it did not load.
    void GetCutList(const uint32_t** cuts, uint32_t* count) const;
    // Slows the music with the play speed and returns it to normal (relative factors, 1.0 normal).
    void UpdateSpeedMusic();
    int32_t m_musicSlowed = 0;
    float m_musicFactor = 1.0f;
    int32_t m_musicSlowSwitches = 0;
    int32_t m_musicNormalSwitches = 0;
    // ---- end of load/play/close/finish states (hactb) ----

    // ---- Clock, origin and world restore (hactb) ----
    // ---- end of clock, origin and world restore (hactb) ----

    // ---- Fields
    HACT::ResourceManager* m_resources = nullptr;
    int32_t m_state = eHActNotStarted;
    int32_t m_nextState = eHActIdle;
    int32_t m_previousState = eHActNotStarted;
    CHActInterface* m_interfaces = nullptr;  // head of the interface list (newest first)
    int32_t m_interfaceCount = 0;
    HActRangeList m_ranges[3];
    CSEPlayInfo m_prompt;
    CSETutorial m_tutorial;
    uint32_t m_flags = 0;
    int32_t m_worldHeld = 0;
    uint32_t m_situationBits = 0;
    uint32_t m_conditionFlags = 0;
    uint32_t m_pendingConditionFlags = 0;
    uint32_t* m_playedBits = nullptr;
    uint32_t m_playedWords = 0;
    int32_t m_entryIndex = -1;
    HActActorSlot m_actorSlots[18];
    char m_nameSlots[kHActNameSlots][kHActNameSlotBytes] = {};
    int32_t m_playOption = 0;
    int32_t m_noSkip = 0;
    float m_deferredPosition[4] = {};
    int32_t m_deferredHeading = 0;
    const HActEntry* m_deferredEntry = nullptr;
    int32_t m_retryCount = 0;
    char m_chainName[kHActNameBytes] = {};
    char m_endFlagName[kHActNameBytes] = {};
    float m_requestPosition[4] = {};
    int32_t m_requestHeading = 0;
    int32_t m_streamHandle = -1;
    void* m_camera = nullptr;
    // The camera manager's id of the heat-action camera (-1 none); the record is looked up by it.
    int32_t m_cameraId = -1;
    int32_t m_seamlessExit = 0;
    int32_t m_lastCameraIndex = -1;
    CFileBase* m_cutData = nullptr;
    int32_t m_leader = -1;
    // The current play's light-binding value (-1 none): point-light elements bind their light by it.
    int32_t m_lightBinding = -1;
    CHActPlayData* m_playData = nullptr;
    int32_t m_streamPreloadStarted = 0;
    int32_t m_streamPreloadPending = 0;
    int32_t m_streamSwitched = 0;
    float m_clockCurrent = 0.0f;
    float m_clockNext = 0.0f;
    float m_clockPrevious = kHActClockStart;
    int32_t m_active = 1;
    int32_t m_followUpValue = 0;
    int32_t m_handOverPending = 0;
    int32_t m_keepPause = 0;
    float m_handOverPosition[4] = {};
    float m_handOverLookAt[4] = {};
    int32_t m_wandererRestore = 0;
    // Set while the karaoke game exists: the heat action counts whole frames (the frame read is rounded
    // down from a quarter below) and follows the frame the game gives it.
    int32_t m_wholeFrame = 0;
    float m_followedFrame = -1.0f;  // the frame given through PlayFrame, -1 none
    // The fighter slot of the current heat action's target (actor slot 1's fighter; -1 none).
    int32_t m_targetSlot = -1;

    // The two story flags (group, bit; -1 none) that keep kind-1 heat actions off in a battle; the scenario
    // data names them.
    static inline ScenarioFlagRef s_kind1BlockFlags[2] = {{-1, -1}, {-1, -1}};
    // The manager recorded at construction (null when none lives).
    static inline CActionHActManager* s_instance = nullptr;

private:
    void ClearActorSlots();
    void ResetNameSlots();
    // The handler tables, indexed by state.
    void RunEnter(int32_t state);
    void RunUpdate(int32_t state);
    void RunPostUpdate(int32_t state);
};

// The live heat-action manager (action id 112), or null.
CActionHActManager* GetHActManager();
// Whether a heat action is active (state other than idle and not-started) / playing (state 3); false without
// a manager.
bool IsHActActive();
bool IsHActPlaying();
// Whether the playing heat action shows its button prompt.
bool IsHActPromptShown();
// The phase of the playing heat action, which effect elements mask by. No description says how a heat
// action counts its phases, so every heat action is in phase 0.
inline int32_t GetHActPhase() { return 0; }
// The played bit of entry n of the live manager; false without one or for an index outside the table.
bool IsHActPlayedBit(int32_t n);
