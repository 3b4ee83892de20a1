// CHActPlayData: one running heat action. It owns the heat action's event file ("hact_tev.bin"), one set per
// node of the file (cameras, humans, weapons, objects, paths, a door), one timeline slot per node with a
// timeline block, the origin and the chosen camera, the clock step, the skip input and the world changes made
// around the actors (and their restoration). HActTevView is the checked reader of the converted event file:
// every offset, count and link is checked against the buffer before it is followed.
#pragma once

#include <cstdint>
#include <vector>

#include "src/hact/hact_element.h"
#include "src/hact/hact_timeline.h"

class CActionHActManager;
class CActionWandererManager;
class CFileHActTev;
class CSprite;
class CSIXAXISListener;
class Fighter;
class Human;
class CHActInterfaceFighter;
class CHActRange;
class CHActCollisionBoxSet;
struct ArmsOrientedBox;
class HActTevEffectBase;
struct HActEntry;
struct HActActorReq;
struct HActEffectDef;
struct HActArchiveSlot;
class HActTableView;

namespace vqd {
class cmm_matrix_stack;
}

// ---- The event file ----
constexpr uint32_t kHActTevHeaderOffset = 16;
constexpr uint32_t kHActTevHeaderBytes = 128;
constexpr uint32_t kHActNodeBytes = 384;
constexpr uint32_t kHActCollisionBoxBytes = 32;

// Node kinds and the subkinds of kind 3.
constexpr int32_t kHActNodeCamera = 1;
constexpr int32_t kHActNodePath = 2;
constexpr int32_t kHActNodeActor = 3;
constexpr int32_t kHActNodeCustomObj = 4;
constexpr int32_t kHActNodeBone = 5;
constexpr int32_t kHActNodeTransform = 6;
constexpr int32_t kHActSubHuman = 0;
constexpr int32_t kHActSubPlacedHuman = 1;
constexpr int32_t kHActSubArmsAttach = 2;
constexpr int32_t kHActSubArms = 5;
constexpr int32_t kHActSubCustomArms = 6;
constexpr int32_t kHActSubHotelDoor = 7;

// Header words read by the play data.
constexpr uint32_t kTevWordNodes = 0, kTevWordNodeCount = 1, kTevWordElements = 2, kTevWordElementCount = 3;
constexpr uint32_t kTevWordBoxes = 7, kTevWordBoxCount = 8, kTevWordSounds = 9, kTevWordSoundCount = 10;
constexpr uint32_t kTevWordNodeBytes = 11, kTevWordCameras = 12, kTevWordHumans0 = 14, kTevWordHumans1 = 16;
constexpr uint32_t kTevWordArms = 17, kTevWordCustomArms = 19, kTevWordHotelDoors = 21, kTevWordCustomObjs = 23;
constexpr uint32_t kTevWordPaths = 25, kTevWordTimelines = 27, kTevWordPreloadList = 30;

// A read-only view of a converted "hact_tev.bin" in [data, data + size). Links are followed only to whole node
// records of the node array; element runs and texts only when they lie in the buffer.
class HActTevView {
public:
    HActTevView() = default;
    HActTevView(const uint8_t* data, uint32_t size);

    bool IsValid() const { return m_data != nullptr; }
    // Header word w (0..31); 0 without a file.
    uint32_t HeaderWord(uint32_t w) const;
    // The node array (whole records that fit), and its root (the first node).
    uint32_t GetNodeCount() const { return m_nodeCount; }
    const uint8_t* GetNode(uint32_t index) const;
    const uint8_t* GetRoot() const { return GetNode(0); }
    // The index of a node record, -1 when p is not the start of one.
    int32_t NodeIndex(const uint8_t* p) const;
    const uint8_t* Parent(const uint8_t* node) const;
    const uint8_t* FirstChild(const uint8_t* node) const;
    const uint8_t* NextSibling(const uint8_t* node) const;
    // The node's element records (336 bytes each), null (count 0) when absent or not inside the buffer.
    const uint8_t* Elements(const uint8_t* node, uint32_t* count) const;
    // The node's timeline block and the bytes from it to the end of the buffer; null when absent.
    const uint8_t* Timeline(const uint8_t* node, uint32_t* bytes) const;
    // The text a self-relative field leads to, terminated inside the buffer; null otherwise.
    const char* Text(const uint8_t* field) const;
    // The node's name (+4) and model name (+12).
    const char* NodeName(const uint8_t* node) const { return Text(node + 4); }
    const char* ModelName(const uint8_t* node) const { return Text(node + 12); }
    // The collision-box records of the area (32 bytes each) and the sound list.
    const uint8_t* CollisionBoxes(uint32_t* count) const;
    const uint32_t* SoundList(uint32_t* count) const;
    bool Contains(const void* p, uint64_t bytes) const;

    static uint32_t NodeId(const uint8_t* node);
    static int32_t Kind(const uint8_t* node);
    static int32_t SubKind(const uint8_t* node);
    static int32_t BoneIndex(const uint8_t* node);
    static void Position(const uint8_t* node, float out[3]);

    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

private:
    const uint8_t* Follow(const uint8_t* field, uint64_t bytes) const;
    const uint8_t* FollowNode(const uint8_t* field) const;
    static uint32_t Load32Node(const uint8_t* node, uint32_t offset);

    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    const uint8_t* m_nodes = nullptr;
    uint32_t m_nodeCount = 0;
};

// The clock and condition words of the manager, as the play data and the elements read and write them. The
// manager points these at its own fields when it creates the play data; tests point them at their own.
struct HActClockRef {
    float* current = nullptr;
    float* next = nullptr;
    float* previous = nullptr;
    const int32_t* wholeFrame = nullptr;
    uint32_t* flags = nullptr;            // the manager flags (bit 21 jump pending)
    uint32_t* conditionFlags = nullptr;    // read by the effects' condition tests
    uint32_t* pendingConditions = nullptr;  // written by effects; seen from the next frame
    const int32_t* active = nullptr;       // 1 while the game is not paused by the manager
};

constexpr uint32_t kHActPlayJumpPendingBit = 0x200000u;  // manager flags bit 21: the next frame came from a jump

// Play-data flags.
constexpr uint32_t kHActPlayTalkRefresh = 0x20000000u;  // bit 29
constexpr uint32_t kHActPlayCounted = 0x40000000u;      // bit 30
constexpr uint32_t kHActPlayClearPress = 0x80000000u;   // bit 31

// Prop (reactive object) flags the world preparation reads and writes.
constexpr uint32_t kHActPropOwnHidden = 0x2;          // hidden by its own logic
constexpr uint32_t kHActPropKeepAwake = 0x4000;       // never parked, never hidden
constexpr uint32_t kHActPropKeepMask = 0x4002;
constexpr uint32_t kHActPropFaded = 0x40000;
constexpr uint32_t kHActPropParked = 0x1000000;
constexpr uint32_t kHActPropHidden = 1u << 26;        // hidden for the heat action
constexpr uint32_t kHActPropKindStays = 1u << 2;      // kind parameter: not hidden in a filmed area
constexpr uint32_t kHActPropKeptWeapon = 0x8000;      // a weapon the player puts away rather than drops
constexpr uint32_t kHActWeaponStyle = 0x2000;         // the battle style of a player with its weapon away
constexpr uint32_t kHActPropFadedRender = 0x10;
constexpr uint32_t kHActPropParkedRender = 0x20;
constexpr uint32_t kHActArmsPanelOff = 0x1;  // the weapons' heat-action bit: no pick-up panel

constexpr int32_t kHActTrackedEntities = 32;
constexpr int32_t kHActPlayActorSlots = 18;

// The hand an arms-attachment node names: 1 for "ARMS_R", 0 for "ARMS_L", -1 otherwise.
int32_t HActArmsAttachHand(const char* name);

// The heat action's camera sampler: the camera manager's current camera; the heat-action camera evaluated
// at the motion time that the selected camera set's running camera motion gives the timeline time, and put
// back as it was. Context: the play data.
bool HActSampleCurrentCamera(void* context, float time, float eye[3], float target[3], float* fov);

class CHActPlayData {
public:
    // entryIndex: the table row; actorSlots: the manager's 18 slots; interfaces: the manager's fighter list.
    CHActPlayData(uint32_t entryIndex, HActActorSlot* actorSlots, CActionHActManager* manager);
    virtual ~CHActPlayData();
    CHActPlayData(const CHActPlayData&) = delete;
    CHActPlayData& operator=(const CHActPlayData&) = delete;

    // ---- Wiring (the manager's clock, table and event file; tests give their own) ----
    void SetClock(const HActClockRef& clock) { m_clock = clock; }
    const HActClockRef& GetClock() const { return m_clock; }
    // The table the definitions and the row come from (data, size of the converted "hact_csv.bin").
    void SetTable(const uint8_t* data, uint32_t size, const HActEntry* entry);
    const uint8_t* GetTableData() const { return m_tableData; }
    uint32_t GetTableSize() const { return m_tableSize; }
    // Takes an already converted event file (tests, or a loader the play data did not make); not owned.
    void SetEventData(const uint8_t* data, uint32_t size);
    const HActTevView& GetTev() const { return m_tev; }
    CActionHActManager* GetManager() const { return m_manager; }

    // ---- Clock reads ----
    float GetCurrentFrame() const;
    float GetPreviousFrame() const;
    bool IsJumpPending() const;
    uint32_t GetConditionFlags() const;
    void RequestClockJump(float frame);

    // ---- Set-up, play and end ----
    void CreateSets();
    void SetupSets();
    bool IsReady();
    void Start();
    void Update();
    void UpdateElements();
    void UpdateCameras();
    void ApplyNodes();
    bool IsPastEnd(float nextFrame) const;
    float GetCurrentStepValue() const;
    const HActEntry* GetEntry() const { return m_entry; }
    HActArchiveSlot* GetArchive() const;
    int32_t GetArchiveNo() const;
    void GetFollowUpId(int32_t* id) const;
    const HActEffectDef* FindEffectDefinition(const char* name) const;
    HActActorSlot* FindActorSlotByName(const char* name) const;
    HActEventBase* GetHumanSet(uint32_t index) const;
    void FlagActors();
    void ResetFighters();
    // The actors' draws (the fighter's, or the slot's plain human's): the cloth reset raised with draw flag
    // bit 19 set, and the draw's refresh.
    void ResetActorCloth();
    void RefreshActorDraws();
    // The human of actor slot i: its fighter, else its plain human; null when neither.
    Human* GetActorHuman(int32_t index) const;
    void SetActorsBusy(int32_t value);
    void NotifyActorsKind7();
    bool IsSelfActorPlayer() const;
    void ReleaseHumanSetOfFighter(int32_t fighterSlot);
    // At the start of play the fighter of a placed human's set walks to the node's place when nothing (collision
    // mask 19) stands between; otherwise it leaves the heat action: its actor slot is cleared.
    void RelocatePlacedActor(const uint8_t* node);
    void RegisterEffect(HActTevEffectBase* effect);
    // The named-effect factory (sub-kind 1019): the definition's class, or a dummy.
    HActTevEffectBase* CreateEffectByName(const uint8_t* record);
    // The fighter / human of the actor whose human set is bound to the node id; null when none.
    Fighter* FindActorFighter(uint32_t nodeId) const;
    Human* FindActorHuman(uint32_t nodeId) const;
    void ReleaseRegisteredEffects();
    // The node whose set a timeline belongs to; null when none.
    const uint8_t* FindOwnerNode(const uint8_t* node) const;

    // ---- Timelines ----
    void RegisterTimeline(const uint8_t* node);
    void RunTimeline(const uint8_t* node);
    void RunFighterEffects(HActTimelineSlot& slot, Fighter* fighter);
    void RunHumanEffects(HActTimelineSlot& slot, Human* human);
    void RunCameraEffects(const uint8_t* node);
    void BindToNode(EffectListEntry& entry);
    void BindToHuman(EffectListEntry& entry);
    void BindToModelBone(EffectListEntry& entry);
    HActTimelineSlot* FindTimelineSlot(uint32_t nodeId);
    uint32_t GetTimelineCount() const { return m_timelineCount; }

    // ---- Set arrays ----
    HActEventBase* FindSet(HActSetKind kind, uint32_t nodeId) const;
    uint32_t GetSetCount(HActSetKind kind) const;
    HActEventBase* GetSet(HActSetKind kind, uint32_t index) const;
    HActEventBase* GetSelectedCameraSet() const;

    // ---- Clock step, skip and subtitles ----
    void StepClock();
    // Whether x (a fractional frame) lies just before a cut of the cut list: a cut rounded to the nearest
    // whole frame equals ceil(x). Whole frames are never before a cut.
    bool IsCutFrame(float x) const;
    // The camera-cut test between the views at cur and at next + speed.
    bool IsCameraCut(float cur, float next) const;
    void SetSpeed(float speed, bool allFive);
    void CreateListener_Skip();
    void CreateSkipPrompt();
    void UpdateSkip();
    bool IsSkipAllowed() const;
    static const char* FindSubtitle(uint32_t archiveNo, float frame);
    void Draw(int32_t pass);

    // ---- Origin and camera ----
    void PlaceOrigin();
    void ChooseCameraPlain();
    void ChooseCameraLast();
    void ChooseCameraByRangeMask(uint8_t mask);
    // The free-box rule: a random camera among those whose box is free, never the last heat action's camera
    // while another is free; the last camera when it alone is free; camera 0 when none is.
    void ChooseCameraByFreeBox(const CHActCollisionBoxSet& boxes);
    // The box-set rule: the camera whose box the set proposes (the shallowest); none without boxes.
    void ChooseCameraByBoxSet(const CHActCollisionBoxSet& boxes);
    // Turns the origin about the chosen camera's box position by the box's heading offset.
    void TurnOriginByBox(const CHActCollisionBoxSet& boxes);
    // Fills the actor slots of selector 3 with the nearest fitting fighters at the spots of the path nodes
    // that lead a placed human; *pathLeadsPlacedHuman tells whether such a node exists. Returns the count.
    uint32_t AddSearchedActors(int32_t* pathLeadsPlacedHuman);
    void SetCamera(int32_t index);
    void PlaceByActor(int32_t selector);
    void PlaceAtRangeAnchor(int32_t selector);
    void PlaceOnRangeSegment(int32_t selector);
    // The origin a range gives: its anchor point turned by its heading and extra heading, or the point of its
    // segment (points 0-1) nearest the fighter.
    void AnchorAtRange(const CHActRange* range, float* out) const;
    void AnchorOnRangeSegment(const CHActRange* range, const float* fighterPosition, float* out) const;
    // The first actor slot whose requirement has the selector; null when none.
    HActActorSlot* FindActorBySelector(int32_t selector) const;
    uint32_t GetCameraCount() const;

    // ---- World preparation and restoration ----
    void SuppressParticles();
    void RememberFighterPlaces();
    void SetMotionEffectFlags();
    void SetInterfaceStates();
    // The area the chosen camera films: its collision box from the origin, scaled (1.4, 2.0, 1.4); false
    // without a chosen camera or its box.
    bool GetFilmedArea(ArmsOrientedBox* out) const;
    // The chosen camera's collision box from the origin at a scale; false without a camera or its box.
    bool GetCameraBox(ArmsOrientedBox* out, const float scale[4]) const;
    void FlagBystandersInArea();
    // With a chosen camera: the battle-area walls test the camera's box (scale 1) and, unless the row keeps the
    // passers-by, every other human within the box's bounding radius is hidden (and shown again by
    // ReleaseWanderers); the humans are kept by entity id.
    void DisableWanderersInArea();
    void ReleaseWanderers();
    // Passers-by off (0) for the heat action and on (1) after it: with the row's flag, all wanderers (the
    // placed ones the heat action may not keep and spawning too); with the second-group flag, those placed
    // ones and spawning, the manager's restore-wanderers word raised for the finish; then the other fighters.
    void SetBystandersActive(int32_t flag);
    void SwitchWanderers(CActionWandererManager* wanderers, int32_t flag);
    // With row flag 26: every alive fighter but the player and the one performing switched off (0) or on (1).
    void SwitchOtherFighters(int32_t flag);
    // Links an entity (by id) into the tracked entities, switched off with the hidden objects and on again
    // afterwards (at most 32; an id is tracked once).
    void TrackEntity(uint32_t id);
    void CollectAreaObjects();
    void HideListedObjects();
    void ParkOtherObjects();
    void KeepAreaObjectsHidden();
    // The actors' hands before the heat action: with requirement flag 30 the player puts a kept weapon away
    // (its battle style saved, weapon style 0x2000 taken) and other fighters let go of other objects; with
    // flag 31 the held objects are hidden for the heat action.
    void PrepareActorWeapons();
    // Gives the player back the battle style PrepareActorWeapons saved.
    void RestoreActorWeapons();
    void UnparkObjects();
    void RestoreListedObjects();
    void RestoreAreaObjects();
    void HoldBystanders();
    // Row flag 12 holds the player and row flag 11 every other alive fighter not in a heat-action state.
    void HoldFightersByRow();
    // The talk state after a heat action (or when an effect asks for it).
    void RefreshTalk();
    void FaceOrigin();
    bool PlaceActorsAfter();
    static void RestoreParticles();
    // The HUD off for the heat action (row flags 18 and 17) and the weapons' pick-up panel with it; and back.
    void HideHud();
    void ShowHud();
    // With row flag 15: the object linked to the player's range of kind 14 goes to its own reference point,
    // and the object that belongs with it is hidden for the heat action.
    void UseRangeObject();
    // The stage lights of the camera's light ranges come back: light sets a and b (entries of slots 1 and 3)
    // switched to by force, blended when that changed them; the light file (slot 2) and parameter set (slot
    // 4) applied; the lights' override word cleared.
    void RestoreStageLights();
    // With the row's stage-part flag: the stage's heat-action stage part off (0) or on (1).
    void SwitchStagePart(int32_t flag);
    // With the row's stage-switches flag: the stage's flag 3, the stage parts' held switch and the light
    // manager's override word all become the flag.
    void SetLightOverride(int32_t flag);

    // ---- Fields ----
    float nodeMatrix[16];
    float originMatrix[16];
    CActionHActManager* m_manager = nullptr;
    uint32_t entryIndex = 0;
    HActArchiveSlot* archiveSlot = nullptr;
    CFileHActTev* eventFile = nullptr;
    uint32_t flags = 0;
    uint32_t originMode = 7;
    int32_t cameraIndex = -1;
    int32_t chosenCameraIndex = -1;
    // The camera of the previous heat action (the manager's; -1 before the first).
    int32_t lastCameraIndex = -1;
    HActActorSlot* actorSlots = nullptr;
    std::vector<HActEventBase*> sets[static_cast<int>(HActSetKind::kCount)];
    HActTimelineSlot* timelines = nullptr;
    uint32_t m_timelineCapacity = 0;
    uint32_t m_timelineCount = 0;
    const float* nodeMotion = nullptr;
    int32_t nodeBoneCount = 0;
    float effectPair[2] = {1.0f, 1.0f};
    std::vector<HActTevEffectBase*> registeredEffects;
    float speed = 0.5f;
    float previousSpeed = 0.5f;
    uint32_t releaseHold = 0;
    uint32_t speedSet = 0;
    int32_t runningSetNodeId = -1;
    std::vector<uint32_t> hiddenObjects;
    std::vector<uint32_t> fadedObjects;
    std::vector<uint32_t> parkedObjects;
    uint32_t trackedEntities[kHActTrackedEntities] = {};
    uint32_t trackedEntityCount = 0;
    std::vector<uint32_t> disabledWanderers;
    CSprite* skipPromptSprite = nullptr;
    CSprite* skipButtonSprite = nullptr;
    CSIXAXISListener* skipListener = nullptr;
    const char* subtitleText = nullptr;
    float subtitleAlpha = 0.0f;
    uint32_t holdOnFrame = 0;
    float holdCarry = 0.0f;
    // The camera node chosen by UpdateCameras this frame (the manager's current camera node).
    const uint8_t* currentCameraNode = nullptr;
    // The frame-rate mode and frames per second of the action manager; read from it when mode is -1.
    int32_t frameRateMode = -1;
    float framesPerSecond = 60.0f;
    // Samples the current game camera at a timeline time (eye, target, field of view in radians); false when
    // the camera manager has no current camera. Null: no camera.
    using CameraSampler = bool (*)(void* context, float time, float eye[3], float target[3], float* fov);
    CameraSampler cameraSampler = nullptr;
    void* cameraSamplerContext = nullptr;
    // The cut list ("cutdata.bin" as native u32 values, each a cut frame x 10), owned by the manager.
    const uint32_t* cutList = nullptr;
    uint32_t cutCount = 0;
    // Whether the battle-finish effect is present this frame (the manager's answer; tests set it).
    bool finishBattlePresent = false;
    // The skip button as the listener last reported it (bit 8 of its masked button word).
    bool skipPressed = false;
    // The manager's no-skip word.
    int32_t noSkip = 0;

    // The player's battle style saved by PrepareActorWeapons (valid while battleStyleSaved).
    uint32_t savedBattleStyle = 0;
    bool battleStyleSaved = false;


    // The human of a node's parent when the parent is a human node; null otherwise.
    Human* FindParentHuman(const uint8_t* node) const;
    // An arms attachment puts its parent human's held weapon (hand 1 for "ARMS_R", 0 for "ARMS_L") into the
    // walk: its children follow the weapon.
    void ApplyArmsAttachment(const uint8_t* node);

private:
    HActEventBase* TakeSet(HActSetKind kind);
    void ApplyBoneAttachment(const uint8_t* node);
    bool HasTimeline(const uint8_t* node) const {
        uint32_t bytes = 0;
        return m_tev.Timeline(node, &bytes) != nullptr;
    }
    // A depth-first walk from the origin matrix over the node tree; every node is visited at most once.
    template <typename Fn>
    void Walk(Fn&& fn);
    template <typename Fn>
    void WalkNode(const uint8_t* node, vqd::cmm_matrix_stack* stack, uint32_t depth, Fn& fn);

    HActClockRef m_clock;
    HActTevView m_tev;
    const uint8_t* m_tableData = nullptr;
    uint32_t m_tableSize = 0;
    const HActEntry* m_entry = nullptr;
    std::vector<uint8_t> m_visited;
    uint32_t m_setTaken[static_cast<int>(HActSetKind::kCount)] = {};
};
