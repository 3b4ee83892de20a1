// CCCC: the conversation action (id 37). It loads the conversation data of the current language and the
// wanderer placement of the current stage, builds the wanderer conversation database from it, decides each
// frame which wanderer talk may start, and runs the one talk of the game: its request, its seven set-up
// phases, its participants and talk camera, its voices and its end. Other code reaches it through the
// action manager's id array (entry 37) or the free functions at the end of this header, which do nothing
// (or answer 0) while it does not exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "src/action/action_base.h"
#include "src/msg/scenario_state.h"

class PlacementSet;
class CCCC;
class CMsgShopEatProduction;
class CMsgPlay;
class CMsgChoice;
class CMsgPopup;
class CMsgShopBase;
class CMsgCamera;
class CFileArchiveBase;
class CFileArchiveHead;
class CFileCCCEncount;
class CFileCCCTroubleEncount;
class CFileCCCPopup;
class CFileCCCDisposeString;
class CFileCCCDispose;
class CFileCCCFoodsComp;
class CFileCCCArmsShopComp;
class CSIXAXISListener;
class WandererTalkDb;
class Entity;
class Human;
struct EntityVec4;
struct WandererTalkEntry;
class CFileBase;
struct SMsgChoiceRequest;
struct SMsgInstr;
struct SMsgTalk;
struct SMsgHeader;
struct SCCCEncount;
struct SCCCTroubleEncount;
struct SCCCPopup;
struct SCCCDisposeString;
struct SCCCDispose;
struct SCCCDisposeRecord;
class stream_preloadlist;
struct PopupRequest;
struct SentenceRequest;

constexpr int32_t kCCCCActionId = 37;
constexpr int32_t kCCCCPriority = 10;
constexpr uint32_t kCCCCActionFlags = 0x45000;  // modes 12, 14 and 18 in its mode mask: it drives the screens that hold them

// Load states of the conversation action.
constexpr int32_t kCCCCStateIdle = 0;
constexpr int32_t kCCCCStateWaitPlacement = 1;
constexpr int32_t kCCCCStateBuildFirst = 2;
constexpr int32_t kCCCCStateBuildLast = 5;
constexpr int32_t kCCCCStateBuilt = 6;
constexpr int32_t kCCCCStateReady = 7;
constexpr int32_t kCCCCStateClosed = 8;

// The child actions the conversation action creates at construction (all suspended at once) and whose
// entity managers apply the database's placement changes.
struct CCCCChildEntry {
    int32_t actionId;
    uint8_t suspend;
    uint8_t reset;
};
constexpr int32_t kCCCCChildCount = 19;
extern const CCCCChildEntry kCCCCChildTable[kCCCCChildCount];
constexpr int32_t kCCCCFirstChildAction = 39;

// One talk participant: the person, how it turns and where it looks.
struct TalkParticipant {
    int32_t entityId = 0;
    int32_t settled = 0;
    float elapsed = 0.0f;
    int32_t heading = 0;
    float lookPoint[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float drawLookPoint[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    int32_t drawLookOn = 0;
    // The target as the caller gave it (copied over from targetPoint to blendKind).
    float targetPoint[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    int32_t targetId = -1;  // -1 none, -2 targetPoint
    int32_t turnMode = 0;
    uint8_t chipStyle = 1;
    uint8_t lookOn = 1;
    uint8_t refreshFacing = 1;
    int32_t blendKind = 1;
};
struct TalkTargetSpec {
    float point[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    int32_t targetId = -1;
    int32_t turnMode = 0;
    uint8_t chipStyle = 1;
    uint8_t lookOn = 1;
    uint8_t refreshFacing = 1;
    int32_t blendKind = 1;
};
constexpr int32_t kTalkParticipantSlots = 32;
constexpr int32_t kTalkParticipantLimit = 31;
constexpr int32_t kTalkPopupSlots = 16;
constexpr int32_t kTalkCueLimit = 16;

// Talk kinds of the running player.
constexpr int32_t kTalkKindNone = 0;
constexpr int32_t kTalkKindConversation = 1;
constexpr int32_t kTalkKindEncount = 2;
constexpr int32_t kTalkKindSmoking = 3;
constexpr int32_t kTalkKindPhone = 4;
constexpr int32_t kTalkKindRadio = 5;
constexpr int32_t kTalkKindSentence = 6;

// A delegate of the talk-area callback lists: called with (player, speaker).
struct TalkCallback {
    void (*function)(CCCC* owner, Entity* player, Entity* speaker) = nullptr;
};
constexpr int32_t kTalkCallbackSlots = 4;
// The talk-area callbacks of a staged street talk: after the placement the player and the speaker are
// brought into the nearest staging area; after the relative placement the area is cleared; at a staged
// talk's end the player's followers come back.
void TalkAreaPlacementCallback(CCCC* owner, Entity* player, Entity* speaker);
void TalkAreaClearingCallback(CCCC* owner, Entity* player, Entity* speaker);
void TalkAreaEndCallback(CCCC* owner, Entity* player, Entity* speaker);
// The ground under a point (a segment down by 100 against everything); the point itself over no ground.
EntityVec4 TalkGroundBelow(const EntityVec4& at);
// Shows (on) or hides the player's followers, all but `except`.
void SwitchTalkStalkers(bool on, const Entity* except);

// Takes its blocks from the game heap itself, tagged with its source, under a second push of "MSG".
class CCCC final : public CActionBase {
public:
    CCCC(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CCCC() override;
    static void* operator new(size_t size) { return Allocate(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
    static void operator delete(void* block) { ::operator delete(block); }

    // 2 (pause refused) while a shop or choice window is open, else no opinion.
    int32_t GetKind() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // Construction makes the game's child managers (action 39 and the child table); a partial world that
    // makes its own managers turns this off around the construction.
    static inline bool s_createChildManagers = true;

    // ---- areas and the conversation data
    void StartArea(uint32_t value);
    void RestartArea();
    void StopArea();
    void EndArea(int32_t keep);
    void ResetTalkState();
    // Slots 35 and 36 of the child managers, last to first, with each entry's reset flag.
    void ApplyPlacementChanges();
    void ApplyPlacementChanges30();
    void ApplyPlacementRemovals();
    bool IsNearTalkPending() const { return nearTalkChecked != 0 && nearTalkPending != 0; }
    // The placement loader's data hook hands its image here (size bytes): false when it is refused.
    bool TakePlacement(void* image, size_t size);
    // The data hooks of the shared files store their converted images.
    void StoreEncount(SCCCEncount* data) { encountData = data; }
    void StoreTrouble(SCCCTroubleEncount* data) { troubleData = data; }
    void StorePopups(SCCCPopup* data) { popupData = data; }
    void StoreDisposeStrings(SCCCDisposeString* data) { disposeStringData = data; }
    // Frees the database (clearing talksEnabled).
    void FreeTalkDb();

    CSIXAXISListener* padListener = nullptr;  // input slot 0, priority row 7
    CFileArchiveBase* commonPack = nullptr;
    CFileArchiveHead* wdrPack = nullptr;
    CFileCCCEncount* encountFile = nullptr;
    SCCCEncount* encountData = nullptr;
    CFileCCCTroubleEncount* troubleFile = nullptr;
    SCCCTroubleEncount* troubleData = nullptr;
    CFileCCCPopup* popupFile = nullptr;
    SCCCPopup* popupData = nullptr;
    CFileCCCDisposeString* disposeStringFile = nullptr;
    SCCCDisposeString* disposeStringData = nullptr;
    CFileCCCDispose* placementFile = nullptr;
    SCCCDispose* placementData = nullptr;
    size_t placementSize = 0;
    uint32_t talkDbReady = 0;
    WandererTalkDb* talkDb = nullptr;
    uint32_t areaActive = 0;
    uint32_t talksEnabled = 0;
    // Set by the mission once its start has been staged; the later start phases wait for it.
    uint32_t startDone = 0;
    uint32_t talkDbDirty = 0;
    uint32_t nearTalkChecked = 0;
    uint32_t nearTalkPending = 0;
    int32_t state = kCCCCStateIdle;
    uint32_t minigameFlag = 0;  // raised while a minigame runs (the shop reads it)
    uint32_t areaArgument = 0;
    int32_t promptIndex = -1;
    int32_t offeredSpeaker = -1;
    uint32_t offeredLookAt = 0;
    uint32_t offeredVisible = 0;
    // The first-person camera's permission to talk: while it is clear the first-person view offers no talk
    // and the talk button opens none. The camera sets and clears it while it is current.
    uint32_t firstPersonTalkAllowed = 1;
    int32_t autoTalkSpeaker = 0;
    float autoTalkTime = 0.0f;
    float playerStateTimes[3] = {};
    float idleTime = 0.0f;
    CFileCCCFoodsComp* eatCompletionFile = nullptr;
    CFileCCCArmsShopComp* armsCompletionFile = nullptr;
    // The database's condition masks (time of day, weather, mission mode): -1 allows everything.
    int32_t timeMask = -1;
    int32_t weatherMask = -1;
    int32_t modeMask = -1;
    // The mission-mode level talks must reach (1 under escape and pursuit missions).
    int32_t missionModeLevel = 0;
    // The stand pose name a refreshed wanderer pose points at.
    char idlePoseName[8] = "Idle";
    // The AI-chip placeholder pool is owned here: the action frees it after its children.
    int32_t ownsChipPool = 0;

    // ---- talk requests and the talk state machine
    int32_t RequestTalk(int32_t speaker, uint16_t talkIndex, int32_t listIndex, int32_t partner, int32_t posePlayer);
    int32_t OpenTalk(WandererTalkEntry* node, int32_t speaker, uint16_t talkIndex, SMsgTalk* talk, int32_t partner);
    bool CanStartTalk() const;
    bool CanStartTalkAnyState() const;
    void CancelTalk(int32_t speaker);
    void EndTalk();
    void EndTalkUnlessSentence();
    void OpenSmokingTalk();
    // What the smoking break hands the player: 0 free or busy, 5 or 6 (the player's slot-84 test) lighting up
    // at a smoking place, 2 otherwise.
    int32_t smokeResult = 0;
    void UpdateTalkPhase();
    bool HasTalk(int32_t speaker, uint16_t talkIndex, int32_t listIndex, int32_t partner) const;
    void SetTalkAvailable(int32_t speaker, uint16_t talkIndex, int32_t available);
    bool IsTalkBusy() const;
    bool IsTalkOptionFree() const;
    void RequestPauseA();
    void RequestPauseB();
    void ReleasePauseA();
    void ReleasePauseB();
    void TearDownTalk();
    int32_t GetTalkSpeakerId() const { return talkSpeaker != 0 ? talkSpeaker : talkContextSpeaker; }
    // The talk image a caller set around the talk events it runs itself, else the running player's.
    SMsgHeader* GetTalkImage() const;
    // The message image of a talk-list node (null when it has none).
    static SMsgHeader* NodeImage(const WandererTalkEntry* node);
    // Applies a whole talk at once with the talk context set to the node's image and the speaker (a
    // prompt-only talk, flushing the queued flags, and a talk with a window as it opens, not flushing).
    void ApplyTalkEffects(const WandererTalkEntry* node, int32_t speaker, SMsgTalk* talk, int32_t flush);
    void SetSoundSysSwitch(int32_t value, float time, int32_t force);
    // The per-frame driving of the talk side in load state 7.
    void DriveTalk();
    // A finished talk hands the scene back through its camera: the camera, current and holding no request
    // yet, takes request 0 and loses its focus; false when that cannot be done (the talk then ends).
    bool HandTalkCameraBack();

    int32_t talkKind = kTalkKindNone;
    CMsgPlay* talkPlayer = nullptr;
    int32_t talkPhase = 0;
    WandererTalkEntry* talkEntry = nullptr;
    int32_t talkSpeaker = 0;
    SMsgTalk* talkRecord = nullptr;
    int32_t talkPartner = 0;
    int32_t participantsPlaced = 0;
    int32_t cameraFlags = 0;
    int32_t playerWasFree = 0;
    int32_t pathGroupRefresh = 1;
    int32_t callbackMode = 0;
    int32_t phoneAllowed = 0;
    int32_t hideWanderers = 0;
    int32_t hideMarkers = 1;
    int32_t soundSysFlag = 1;
    float soundSysTimer = 0.0f;
    int32_t talkOption = 0;
    int32_t externalPlayerStance = 0;
    int32_t stancePause = 0;
    int32_t talkLockSpeaker = 0;
    float talkCooldown = 0.0f;
    float autoTalkDelay = 0.0f;
    float encounterDelay = 0.0f;
    int32_t cancelRequest = -1;
    int32_t pendingSpeaker = -1;
    int32_t pendingPartner = -1;
    uint16_t pendingTalk = 0xFFFF;
    int32_t cameraPreset = -1;
    int32_t requestValue = 0;
    int32_t pauseRequestA = 0;
    int32_t pauseRequestB = 0;
    uint32_t pauseHoldFrames = 0;
    TalkCallback placeCallbacks[kTalkCallbackSlots] = {};
    TalkCallback sceneCallbacks[kTalkCallbackSlots] = {};
    // Puts the function in the list's first free slot; false when the list is full.
    static bool AddTalkCallback(TalkCallback* list, void (*function)(CCCC*, Entity*, Entity*));
    int32_t talkHandOver = 0;
    SMsgHeader* talkContextSet = nullptr;
    int32_t talkContextSpeaker = 0;
    int32_t cameraKind = 0;
    // The last request, for inspection, and how many were made.
    struct TalkRequest {
        int32_t speaker;
        int32_t variant;  // talk index
        int32_t number;   // list index
        int32_t partner;
        int32_t flag;     // pose the player
    };
    TalkRequest m_lastTalk = {};
    int32_t m_talkRequests = 0;
    // Clears the pending request before a new one.
    void ResetRequest();
    int32_t m_requestResets = 0;

    // ---- participants and the talk camera
    TalkParticipant* AddTalkParticipant(int32_t id);
    TalkParticipant* FindTalkParticipant(int32_t id);
    bool IsTalkParticipant(int32_t id) const;
    void RemoveTalkParticipant(int32_t id);
    void ClearTalkParticipants();
    void SetParticipantTarget(int32_t id, const TalkTargetSpec* spec);
    void SetParticipantLook(int32_t id, int32_t drawLookOn, const float point[4]);
    void RetargetParticipants(int32_t blendKind);
    void UpdateTalkParticipants();
    bool AreParticipantsSettled() const;
    void RecomputeFacing(TalkParticipant& p);
    // Runs every participant's queued talk-gesture commands at once.
    void FlushParticipantTalkModules();
    // False while a participant's draw or a motion set a talk attribute names is still loading.
    bool AreParticipantsReady() const;
    void PrepareTalkEntity(Entity* entity);
    void PrepareAllParticipants();
    // Puts a person at a talk point: onto the ground (groundSnap), onto the ground when within 3 cm of it
    // (nearSnap) or exactly there; the heading through the motion when viaMotion.
    void PlaceTalkEntity(Entity* entity, const float point[4], int32_t heading, int32_t groundSnap, int32_t nearSnap,
                         int32_t viaMotion);
    // Moves the person towards the point unless a wall of the mask stands between: then onto the ground at
    // the wall. Returns where the person was put.
    EntityVec4 MoveTalkEntityChecked(Entity* entity, const EntityVec4& point, uint32_t mask);
    void CreateTalkCamera();
    void RemoveTalkCamera();
    // The talk camera's target (zero without one) and eye ((0, 0, -1, 0) without one).
    void GetTalkCameraTarget(float out[4]) const;
    void GetTalkCameraEye(float out[4]) const;
    // The free camera's target, eye and field of view are kept across a talk that moves it.
    void SaveFreeCamera();
    void RestoreFreeCamera();

    TalkParticipant participants[kTalkParticipantSlots] = {};
    int32_t participantCount = 0;
    int32_t talkCameraId = -1;
    // The camera in use when the talk camera was made; the camera hand-over of the set-up comes back to it.
    int32_t cameraBeforeTalk = -1;
    float savedCameraTarget[4] = {};
    float savedCameraEye[4] = {};
    int32_t savedCameraFov = 8192;
    int32_t cameraRemoveMode = 0;
    // Copies the current view into the talk camera and starts its shot (phase 5).
    void StartTalkCameraShot(const char* motionName, int32_t paramA, int32_t paramB, int32_t paramC);

    // ---- talk voices
    void StartTalkVoices(int32_t mode, const char* name);
    void StopTalkVoices();
    void AddTalkVoice(const char* name);
    bool IsTalkVoiceReady(const char* name, int32_t a, int32_t b);
    void PlayTalkVoice(const char* name);
    bool IsTalkVoiceBusy() const;
    bool HasTalkVoiceChanged() const;
    bool IsTalkVoiceAudible() const;
    void StopTalkVoice(int32_t fadeFrames);
    bool AreTalkCuesLoaded() const;
    // Attribute 52 of a talk: the voice file named by string n of the speaker's image.
    void ApplyVoiceAttribute(const SMsgHeader* image, int32_t stringNumber);

    int32_t voiceMode = 0;
    stream_preloadlist* voiceList = nullptr;
    int32_t voiceListHandle = 0;
    int32_t voiceListCount = 0;
    int32_t voiceStream = -1;
    int32_t voicesPrepared = 0;
    uint32_t talkCueCount = 0;
    uint32_t talkCues[kTalkCueLimit] = {};
    // The voice file the cue-sheet path plays now (its position changes when another starts).
    char voiceCurrent[64] = {};
    int32_t voiceChanged = 0;

    // ---- what the talk side's services keep (popups, choices, shops, switches, HUD counters)
    // The eating production a talk event started (owned); it runs until its scene has finished.
    CMsgShopEatProduction* eatProduction = nullptr;
    int32_t talkBlockCount = 0;
    // The open choice window (owned) and the request index of the option under its cursor when it closed.
    CMsgChoice* m_choice = nullptr;
    int32_t choiceResult = -1;
    // Opens a choice window of the kind (eMsgChoiceKind: plain; with icons, `extra` the SMsgChoiceIconPaths;
    // with pictures, `extra` the SMsgChoicePictureSet and `pictureArg` the grid's columns) and returns it. While
    // one is open that one is returned and nothing else changes; an unknown kind opens nothing (null).
    CMsgChoice* OpenChoice(const SMsgChoiceRequest& request, int32_t kind = 0, const void* extra = nullptr,
                           int32_t pictureArg = 0);
    // Records the last choice result and destroys the window.
    void CloseChoice();
    // Service operations the talk side calls (popups, choices, shops, entity switches, the prompt).
    void DestroyAllPopups();
    void RefreshPopups();
    void ScanDetectorTargets();
    // The talk-prompt button of the frame, then the listed button prompts while the prompt bit is set.
    void UpdateTalkPrompt();

    // ---- the button prompts a caller lists for the talk (a customer who can be spoken to, and the like)
    struct ButtonGuide {
        uint32_t button = 0;
        uint32_t textId = 0;
        int32_t option = 0;
    };
    static constexpr int32_t kButtonGuides = 8;
    // Starts the talk's prompt list again: the prompts listed so far are dropped and the prompt bit cleared.
    void UpdateTalk();
    // The talk window starts over (its open and name-plate counts back to 0, every frame but its style's
    // stopped) and the talks and the open window are refreshed at the next talk update, after a heat action
    // took the screen.
    void ResetTalkWindow();
    // Lists one prompt; false when eight are listed already.
    bool AddButtonGuide(uint32_t button, uint32_t textId, int32_t option);
    ButtonGuide buttonGuides[kButtonGuides] = {};
    int32_t buttonGuideCount = 0;
    // Set: the listed prompts are shown each frame by the prompt refresh.
    int32_t promptBit = 0;

    // ---- kept for the callers of other areas
    uint8_t m_placementActive = 0;
    PlacementSet* m_placementSet = nullptr;  // not owned
    // A conversation is loaded; the three talk-state words ((first and second) or third non-zero: a scene
    // conversation).
    uint8_t m_conversationLoaded = 0;
    uint32_t m_talkState[3] = {};
    // The wanderer conversation's state word (-1 none, 3 talking) and the entity id of the talk partner.
    int32_t m_conversationState = -1;
    uint32_t m_partnerId = 0;
    // Non-zero while the conversation data is busy; interests neither spawn nor recruit then.
    int32_t m_busyWord = 0;
    // The street-population test: the area's conversation database is built, or its placement data is in
    // while the database is being built (state 2).
    bool AllowsStreetPopulation() const {
        return talkDbReady != 0 || (placementData != nullptr && state == kCCCCStateBuildFirst);
    }
    // Non-zero while the talk player is busy (the conversation data is in use).
    int32_t IsBusy() const { return m_busyWord != 0 ? 1 : 0; }
    // The first-person look target a mission sets: the entity to aim at, a zoom request (non-zero: zoom in
    // and aim) and the answer the first-person camera writes (1 once the target is centred).
    uint32_t m_lookTargetId = 0;
    int32_t m_lookZoomRequest = 0;
    int32_t m_lookOnTarget = 0;
    // Holds the wanderer conversations while a screen covers the game (the save window): raised by 1,
    // lowered by 0, paused while positive.
    void SetPaused(int32_t on) {
        if (on != 0) ++m_pauseCount;
        else if (m_pauseCount > 0) --m_pauseCount;
    }
    bool IsPaused() const { return m_pauseCount > 0; }
    int32_t m_pauseCount = 0;
    // The speaker the talk camera is told at each step.
    int32_t m_cameraSpeaker = 0;
    CMsgPlay* m_publishedPlayer = nullptr;
    // The three 16-bit result slots and the eight 64-byte parameter texts the "%s" of a step shows.
    uint16_t resultSlots[3] = {};
    static constexpr int32_t kParamTexts = 8;
    static constexpr int32_t kParamTextBytes = 64;
    char paramTexts[kParamTexts][kParamTextBytes] = {};
    // Set by system event 2: the talk does not wait for the screen fade.
    int32_t fadeBlock = 0;
    // The side of a phone or radio talk: the running phone player's pending side, else its side; 0 while no
    // phone player runs.
    int32_t GetPhoneTalkSide() const;
    // Participants placed and their humans ready.
    int32_t m_participantsReady = 1;
    // Name n of the conversation data's name table.
    static constexpr int32_t kTalkNames = 64;
    const char* m_talkNames[kTalkNames] = {};
    const char* GetTalkName(int32_t n) const { return n >= 0 && n < kTalkNames ? m_talkNames[n] : nullptr; }
    // The talk-start hook and the talk-end notice of the talk side.
    void OnTalkStart(SMsgTalk* talk) {
        m_startedTalk = talk;
        ++m_talkStarts;
    }
    void OnTalkEnd();
    // The talk-ended chain: a body is put at the head when registered, and the end of a talk calls the
    // bodies from the oldest registration to the newest.
    struct TalkEndedBody {
        void (*function)(void* context) = nullptr;
        void* context = nullptr;
    };
    void AddTalkEndedBody(void (*function)(void* context), void* context);
    // Removes every body bound to the context.
    void RemoveTalkEndedBodies(const void* context);
    void NotifyTalkEnded();
    std::vector<TalkEndedBody> m_talkEndedChain;
    SMsgTalk* m_startedTalk = nullptr;
    int32_t m_talkStarts = 0;
    int32_t m_talkEnds = 0;
    // The talk-event dispatcher (a handler per code; code 1 the system events); every event is recorded in
    // order, the last 16 kept.
    void DispatchTalkEvent(CMsgPlay* player, SMsgInstr* event);
    SMsgInstr* m_talkEvents[16] = {};
    int32_t m_talkEventCount = 0;
    // The message player's voice of a step, by path: with a voice path active it is handed to that path once
    // it is ready and plays until it ends or is stopped; without one it counts as playing until stopped.
    // UpdateTalkVoice (every frame of the talk driving) follows it.
    void StartTalkVoice(const char* path);
    void StopTalkVoice();
    void UpdateTalkVoice();
    int32_t m_voicePlaying = 0;
    int32_t m_voiceDone = 1;
    char m_voicePending[256] = {};  // the voice waiting to be ready on the active path
    int32_t m_voiceWait = 0;        // frames it has waited
    int32_t m_voiceHeard = 0;       // the path has reported it busy since it was played
    int32_t m_voiceEnded = 0;       // it ended by itself on the last frame
    // Which talks of an image apply now (four talk indices, 255 = none), chosen as the database chooses.
    void ChooseTalks(const SMsgHeader* image, uint8_t out[4]) const;
    int32_t m_noTalkApplies = 0;
    // The last shop visit's result: its state and the (at most 64) item ids it recorded, stored by the shop
    // window as it runs.
    int32_t m_shopState = 0;
    int32_t m_shopItemCount = 0;
    uint16_t m_shopItems[64] = {};
    // ---- the shop window: at most one open, its kind (0-11), the two data files parked until the shop
    // closes (or the talk ends), and the last transaction's total. m_shopState is the shop phase (2 while a
    // list runs, 1 after a transaction, 3 after a final message); m_shopItems the purchase list.
    CMsgShopBase* shopWindow = nullptr;
    int32_t shopKind = 0;
    int32_t shopNumber = 0;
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

    // ---- the services' own members (popups, choices, shop windows, cameras, phone) go below this line
    // ==== CCCC services: popups, shop requests and results, gifts, story-flag suspension, entity switches,
    // the state the talk events and system events keep on the conversation action ====
    static constexpr int32_t kPopupSlots = 16;
    static constexpr int32_t kNoticeLimit = 5;
    struct PopupSlot {
        CMsgPopup* popup = nullptr;
        int32_t word = 0;
    };
    PopupSlot popupSlots[kPopupSlots] = {};
    // Opens a balloon (kind 0) or a notice (kind 1); null when refused or no slot is free.
    CMsgPopup* OpenPopup(const PopupRequest* request, int32_t force);
    void ClosePopup(CMsgPopup* popup);
    void CloseAllPopups();
    int32_t CountOpenPopups() const;
    void StartClosingPopups();
    void StartClosingNotices();
    // A notice of one text with the callers' duration (0.1 s a byte plus 2), as the talk side shows them.
    CMsgPopup* ShowPopupText(const char* text, int32_t speakerId, int32_t force);
    // A popup of one text shown for `seconds` (below 0: 2 plus 0.1 a byte) over the speaker (-1: a notice
    // with no speaker), with the value as its priority (0: the default).
    CMsgPopup* ShowPopupText(const char* text, float seconds, int32_t speakerId, int32_t value);
    // Per frame from the update and draw, and when the action goes.
    void UpdateServices();
    void DrawServices();
    void ReleaseServices();

    // Gifts waiting for the bag to have room (the shop windows' operations are above).
    uint16_t pendingGifts[16] = {};
    void OpenPendingGift();
    int32_t eatProductionOpen = 0;
    void OpenEatProduction(int32_t fadeFromBlack);

    int32_t flagSuspended = 0;
    void SuspendStoryFlag();
    void RestoreStoryFlag();

    struct EntitySwitch {
        uint8_t applied;
        uint8_t mask;
        int32_t id;
        uint8_t option;
    };
    uint32_t switchCount = 0;
    EntitySwitch switches[8] = {};
    uint8_t switchTrigger = 0;
    int32_t switchCooldown = 0;
    // Each applied switch goes to the world's entity managers (id -1: their whole lists).
    void AddEntitySwitch(int32_t bit, int32_t id, int32_t option);
    void ApplyEntitySwitches();
    void ApplyEntitySwitch(int32_t id, int32_t option);

    // The talk mode the running mission gives every talk (1 during a survival run, else 0). It is kept on
    // the conversation action; the loaded talk entries are not rewritten with it, since their mode byte
    // holds the mission-mode mask the entry was made for.
    void SetTalkMode(int32_t mode) { talkMode = mode; }
    int32_t talkMode = 0;

    int32_t hudHideCount = 0;
    void AddHudHide(int32_t raise);
    // The HUD shown again and the talk block and lock dropped.
    void ResetHudHide();
    // The shop window's eating queries, else the eating production's; false without either.
    bool IsShopEatingShown() const;
    bool IsShopEatingBusy() const;

    // Name markers over the people one can talk to, rebuilt by the talk trigger each time it runs.
    struct TalkMarker {
        int32_t entityId;
        const char* text;
        float reach;
        float distance;
        uint8_t heightStep;
    };
    static constexpr int32_t kTalkMarkers = 8;
    TalkMarker markers[kTalkMarkers] = {};
    int32_t markerCount = 0;
    // Appends a marker for a candidate whose talk has a name attribute and which is within its reach.
    bool AddTalkMarker(Entity* entity, const WandererTalkEntry* record, const SMsgTalk* talk);
    void ClearTalkMarkers() { markerCount = 0; }
    void DrawTalkMarkers();

    // The detector item's proximity cue: which of the detector's targets have a talk available, and the
    // seconds since the last cue. The target ids come with the game's data.
    static constexpr int32_t kDetectorTargets = 99;
    uint32_t detectorTargetIds[kDetectorTargets] = {};
    uint8_t detectorFlags[kDetectorTargets] = {};
    float detectorTimer = 0.0f;
    void UpdateDetectorCue();

    // A line of the wanderers' chat popups (variant -1: at random); null when the table has none.
    const char* GetChatPopupText(int32_t column, int32_t row, int32_t variant) const;

    // Set by system events: the talk hands over to the game at its end, the camera's removal mode, the path
    // block covering the camera's eye.
    int32_t pathBlockCamera = 0;
    // Set by talk events.
    float talkFadeLevel = 0.0f;
    float talkFadeFrames = 0.0f;
    uint32_t hiddenCount = 0;
    int32_t hiddenIds[8] = {};
    uint8_t hiddenStates[8] = {};
    int32_t GetTalkIndex() const;
    // The talk camera while a talk has one (the talk side creates and removes it).
    CMsgCamera* talkCamera = nullptr;
    CMsgCamera* GetTalkCamera() const { return talkCamera; }
    // A balloon for a talk record of the popup kinds: kind 1 shows its steps one after the other, kind 2 one
    // line of its first step (drawn at random, or by protagonist). Null when refused.
    CMsgPopup* OpenTalkPopup(SMsgTalk* talk, int32_t kind, int32_t speakerId);
    // Opens the sentence player as the running talk (refused while a talk runs).
    CMsgPlay* OpenSentenceTalk(const SentenceRequest& request);
    // ==== end of CCCC services ====

private:
    static void* Allocate(size_t size) noexcept {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
        void* block = vqd::heap_alloc_tagged_alt(size, "src/msg/ccc", __LINE__);
        vqd::heap_pop_category();
        return block;
    }
    void RunPhase1();
    void RunPhase2();
    void RunPhase3();
    void RunPhase4();
    void RunPhase5();
    void RunPhase6();
    void RunBuildStep();

public:
    // ---- the arena screens' words: the talk state's enable word (0 while the arena result is open) and
    // resume word (set by the star-point and rules screens as they close)
    int32_t arenaTalkEnable = 1;
    int32_t resumeWord = 0;
    // The two words a talk sets to hold the fade of a new world (the world fades in only when not both are
    // set), and the flag that tells the talk data to resume its work after a world switch.
    int32_t fadeHold[2] = {};
    int32_t worldResume = 0;
};

// The conversation action, or null.
CCCC* GetCCCC();
// Slot 35 (apply pending placement changes) or 36 (apply removals) of a child entity manager.
void CallChildManagerSlot(int32_t actionId, int32_t slot, int32_t reset);
// Slot 34 (apply the placement of one entity id) of an entity manager; nothing when it does not exist.
void CallChildManagerSlotById(int32_t actionId, int32_t id, int32_t flag);
// Talk id 0 the player, 1 the speaker of the running talk, else an entity id; null when absent.
Entity* FindTalkEntity(int32_t id);
// Sets talkDbDirty on the conversation action (after item, money, counter and flag changes).
void MarkMsgWindowDirty();
// The reset operation of every child manager of the conversation action, last to first; the arms-dispose
// manager is skipped on request, and the particle manager is cleared instead of reset on request.
void ResetWorldManagers(int32_t skipArmsDispose, int32_t clearParticles);
// A talk notice with no speaker shown for the given seconds (below 0: 2 + 0.1 a byte), with a draw value
// (0: the default); null without the conversation action or a free slot.
CMsgPopup* ShowTalkNotice(const char* text, float seconds, uint16_t value);
void EndTalkUnlessSentenceGlobal();
void AddCurrentTalkParticipant(int32_t id);
void RemoveCurrentTalkParticipant(int32_t id);
bool IsCurrentTalkParticipant(int32_t id);
// Whether the entity takes part in the running talk: under its own id, or as the player (talk id 0) or the
// speaker (talk id 1) when it is the one those ids stand for.
bool IsCurrentTalkParticipantEntity(uint32_t entityId);
// The player stands where a smoking break may light up: the stage is loaded and the player is outside the
// district's and the rooftop's no-smoking places.
bool IsSmokingPlace();
// The smoke result of a smoking break: 0 when the player was free or busy; 6 or 5 at a smoking place while
// the story does not hold smoking back (6 when the player's own test holds); else 2.
int32_t SmokeResult(bool playerFree, bool busy, bool placeOk, bool smokeFlag, bool slot84);
// 16-bit angles: one step of at most `step` toward `target`, the shorter way round.
uint16_t TurnToward(uint16_t current, uint16_t target, uint16_t step);
