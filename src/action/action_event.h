// The cut-scene event action (id 36): plays one cut-scene. It loads the scene's packs and scene data, builds
// the resource list and the tree of track players, waits for models, motions, effect files, sound and
// movie textures, then plays the scene on one time line of content frames (30 a second) that runs free or
// follows the cut-scene sound stream or a movie, streaming each section's resources ahead of the time, and
// tears everything down when it is destroyed. Missions start it, poll its status and destroy it; everything
// else reaches the running cut-scene through the action manager's id 36.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_event_sea_frame.h"
#include "src/auth_play_base.h"
#include "src/effect/effect_play.h"
#include "src/action/action_common_popup.h"

class CActManCallback;
class CAuthResBase;
class CFileArchiveAuthUnknown;
class CFileArchiveBase;
class CFileAuthBase;
class CFileAuthRes;
class CFileBase;
class CFileStreamPreloadList;
class CHumanPreload;
class CSIXAXISListener;

constexpr int32_t kActionIdEvent = 36;
constexpr uint32_t kEventNameCapacity = 260;

// Start flags.
constexpr uint32_t kEventStartHold = 1;           // the set-up does not wait for the stage; ready until Resume
constexpr uint32_t kEventStartNoCameraSwitch = 8; // no switch to the cut-scene camera; plays once ready
constexpr uint32_t kEventStartLoop = 16;          // the end time wraps to 0, sections past the last to 0
constexpr uint32_t kEventStartWholePack = 32;     // the outer pack is read whole, not header only
constexpr uint32_t kEventStartNoSoundSync = 64;   // the time runs free with the preload lists

// Runtime flags.
constexpr uint32_t kEventNoSceneData = 1;
constexpr uint32_t kEventEndRequested = 2;
constexpr uint32_t kEventSkipRequested = 4;
constexpr uint32_t kEventFollowsMovie = 8;
constexpr uint32_t kEventFirstFrameDone = 16;

// Status numbers of GetStatus.
constexpr int32_t kEventStatusNone = 0;
constexpr int32_t kEventStatusIdle = 1;
constexpr int32_t kEventStatusLoading = 2;
constexpr int32_t kEventStatusReady = 3;
constexpr int32_t kEventStatusPlaying = 4;
constexpr int32_t kEventStatusFinished = 5;

// States of the machine (0-29) that other code tests.
constexpr int32_t kEventStateIdle = 0;
constexpr int32_t kEventStateReady = 26;
constexpr int32_t kEventStatePlaying = 27;
constexpr int32_t kEventStateFinished = 28;
constexpr int32_t kEventStateRelease = 29;

constexpr uint32_t kEventSoundWaitFrames = 600;
constexpr uint32_t kEventSkipHoldFrames = 180;
constexpr int32_t kEventSkipFadeFrames = 60;
constexpr uint32_t kEventSkipPopupButton = 0x100;
constexpr int32_t kEventSectionIdle = 6;
constexpr float kEventSpeedTableLimit = 100000.0f;  // the start-time limit of the element resource walks

// Layout of the converted scene data (bytes from the root, from a section, a cut or a resource entry).
constexpr uint32_t kAuthRootSections = 4;
constexpr uint32_t kAuthRootSectionCount = 8;
constexpr uint32_t kAuthRootResources = 16;
constexpr uint32_t kAuthRootResourceCount = 20;
constexpr uint32_t kAuthRootEndTime = 24;
constexpr uint32_t kAuthRootCutCount = 28;
constexpr uint32_t kAuthRootCuts = 32;
constexpr uint32_t kAuthSectionBytes = 16;
constexpr uint32_t kAuthCutBytes = 16;
constexpr uint32_t kAuthResourceEntryBytes = 32;
constexpr uint32_t kAuthDescriptionBytes = 128;
constexpr uint32_t kAuthDescriptionId = 8;

class CActionEvent final : public CActionBase, public CActionCommonPopupCallback {
public:
    CActionEvent(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionEvent() override;

    int32_t GetKind() override { return 0; }
    void Update() override;
    void CreateDrawNode() override;
    void OnPopupResult(int32_t result) override;

    // ---- missions
    void Start(const char* name, uint32_t startFlags);
    int32_t GetStatus() const;
    int32_t IsRunning() const;
    // Releases a held start; a ready scene starts playing at once, one still loading once it is ready.
    void Resume();
    void RequestSkip() { runtimeFlags |= kEventSkipRequested; }
    void ReleaseStreamConfig();
    void StopAllEffects();

    // ---- the cut-scene camera: starts a ready scene and samples its cameras; 1 when a camera track wrote
    // the record.
    int32_t EvaluateCameras(AuthCameraRecord* record);

    // ---- tracks and elements
    int32_t SetSpeedFactor(float factor);
    int32_t RequestFrameSnap();
    void RequestReducedRate() { reducedRateRequest = 1; }
    int32_t IsTimeReached(float t, float d) const { return time + d > t - 1.0f ? 1 : 0; }
    // Copies the name, cut to the buffer.
    void GetName(char* out, size_t capacity) const;
    float GetIntroTableValue(uint32_t n) const { return n < introCount ? introTable[n] : 0.0f; }
    uint32_t GetIntroTableCount() const { return introCount; }
    float GetTime() const { return time; }
    CAuthResBase* FindResource(const uint8_t* id16) const;
    // The resource folder followed by the file name, cut to the 260-character buffer.
    void MakeResourcePath(char* out, const char* fileName) const;
    void AddPreloadCharacter(const char* name);
    int32_t IsCharacterPreloadReady();
    // The loaded scene file, for the walks over its element lists that check each record against it (empty
    // without scene data).
    EffectSceneData SceneForWalks() const;

    // ---- the unknown pack's timing tables: a big-endian count at byte 16 and that many big-endian floats
    // from byte 32; a table that does not fit its bytes (or none) leaves the table empty.
    void SetSpeedTable(const void* file, uint32_t size);
    void SetIntroTable(const void* file, uint32_t size);

    // ---- sections and cuts (-1 when none holds the time or there is no scene data; 0 after a movie)
    int32_t GetSectionAt(float t) const;
    int32_t GetCutAt(float t) const;
    const uint8_t* GetCut(int32_t n) const;
    int32_t IsLastSection(int32_t n) const;
    int32_t IsSectionLoaded(int32_t n) const;

    // ---- the scene tree and the resource list
    void BuildResourceList();
    CAuthPlayBase* BuildPlayerTree(const uint8_t* firstNode, CAuthPlayBase* parent, uint32_t depth = 1);
    void BindDescriptions();
    int32_t StepResources();
    void LoadSection(int32_t n);
    int32_t CommitSection(int32_t n);
    void FinishResources();
    void ReleaseResourcePack();
    uint32_t UpdatePlayers();
    void DestroyPlayerTree(CAuthPlayBase* first);
    // 1 when every player's effects are ready (every player is asked).
    int32_t AreEffectsReady();
    // Cancels what is still loading, one loader a frame; 1 when everything is idle.
    int32_t ReleaseStep();

    // The game-mode callback: pauses the stream while a common popup holds the game in mode 3.
    static void OnGameModeChange(uint32_t previousMode, uint32_t newMode);

    // ---- members
    int32_t state = kEventStateIdle;
    char name[kEventNameCapacity] = {};
    uint32_t startFlags = 0;
    int32_t hold = 0;
    CFileArchiveBase* outerPack = nullptr;
    CFileArchiveBase* commonPack = nullptr;
    char commonFolder[kEventNameCapacity] = {};
    CFileArchiveAuthUnknown* unknownPack = nullptr;
    CFileArchiveBase* resourcePack = nullptr;
    char resourceFolder[kEventNameCapacity] = {};
    CFileAuthBase* sceneLoader = nullptr;
    const uint8_t* sceneData = nullptr;
    CFileAuthRes* resourceLoader = nullptr;
    const uint8_t* resourceData = nullptr;
    CFileStreamPreloadList* bgmListLoader = nullptr;
    CFileStreamPreloadList* voiceListLoader = nullptr;
    uint32_t soundWait = 0;
    int32_t soundSync = 1;
    int32_t streamConfigSwitched = 0;
    CActManCallback* modeCallback = nullptr;
    CAuthResBase** resources = nullptr;
    uint32_t resourceCount = 0;
    float time = 0.0f;
    CAuthPlayBase* playerTree = nullptr;
    float currentSpeed = 1.0f;
    float requestedSpeed = 1.0f;
    int32_t speedLatch = 0;
    int32_t snapRequest = 0;
    int32_t cameraId = -1;
    uint32_t skipHold = 0;
    int32_t skipStarted = 0;
    int32_t skipCountdown = 0;
    int32_t reducedRateRequest = 0;
    int32_t reducedRateActive = 0;
    CHumanPreload* characterPreload = nullptr;
    CSIXAXISListener* padListener = nullptr;
    int32_t sectionState = kEventSectionIdle;
    int32_t boundSection = -1;
    int32_t loadingSection = -1;
    int32_t cutIndex = -1;
    EffectSeaFramePlay seaFrame;
    float* speedTable = nullptr;
    uint32_t speedCount = 0;
    float* introTable = nullptr;
    uint32_t introCount = 0;
    int32_t soundStalled = 0;
    uint32_t runtimeFlags = 0;
    int32_t motionHeap = 5;
    CActionBase* skipPopup = nullptr;
    // Copied in by the event mission when it starts the scene (zero otherwise): while set, music does not
    // run on through the scene in the story-phase window.
    uint32_t m_windowOverride = 0;

private:
    void Play();
    void HandleSkip();
    void StartSkipFade();
    void AdvanceTime();
    float ReadTime() const;
    void SnapToGap();
    void ApplySpeed(float speed);
    bool RequestScenePack(CFileArchiveBase** slot, const char* suffix);
    // out = the pack's mount folder and "/" (empty without a pack or when it does not fit).
    static void MountFolder(char* out, const CFileArchiveBase* pack);
    void RestoreLights();
    void ReleaseAll();
    const uint8_t* SectionRecord(int32_t n) const;
    uint32_t SectionCount() const;
    uint32_t CutCount() const;
};

// The running cut-scene, or null.
CActionEvent* GetActionEvent();

// Reads a timing table ("spd", "ind") of size bytes into a new table of host-order floats (heap category
// EFFECT), freeing the one held: false, with the table empty, when the count is 0 or does not fit the bytes.
bool AuthTimingTableRead(float** table, uint32_t* count, const void* file, uint32_t size);
