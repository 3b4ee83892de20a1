// The club-visit manager (action 143): runs one visit as a chain of scene kinds. For each scene it places the
// actors, films the scene, starts a talk of the talk system and, once the talk has closed, decides the next
// scene; it keeps the bill and writes the hostess's record and the story flags when the visit ends.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/01Cabaret/cabaret_param.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/01Cabaret/club_presentation_state.h"

class CActCabaretHeart;
class CSIXAXISListener;

constexpr int32_t kCabaretManagerActionId = 143;
constexpr int32_t kCabaretHeartActionId = 144;
constexpr int32_t kCabaretHeatEyesActionId = 145;
constexpr int32_t kCabaretPropKinds = 23;
constexpr int32_t kCabaretNoPropKind = 24;
constexpr uint16_t kCabaretNoTalk = 0xFFFF;

// Manager flags.
constexpr uint32_t kCabaretReadyStep1 = 0x1;
constexpr uint32_t kCabaretReady = 0x2;
constexpr uint32_t kCabaretBillPaid = 0x4;
constexpr uint32_t kCabaretMotionsB = 0x8;
constexpr uint32_t kCabaretSeated = 0x10;
constexpr uint32_t kCabaretTalkCamera = 0x20;
constexpr uint32_t kCabaretMoveToPlayer = 0x40;
constexpr uint32_t kCabaretEntryTalkAsked = 0x80;
constexpr uint32_t kCabaretExtensionOffered = 0x100;
constexpr uint32_t kCabaretTalkChosen = 0x400;
constexpr uint32_t kCabaretHostessChange = 0x800;
constexpr uint32_t kCabaretOrderB = 0x100000;
constexpr uint32_t kCabaretOrderC = 0x200000;
constexpr uint32_t kCabaretOrderRolled = 0x400000;

struct CabaretActorRecord {
    float lookWeight = 0.0f;
    int32_t eyeYaw = 0, eyePitch = 0;
    int32_t headYaw = 0, headPitch = 0;
    uint16_t talkStartEmotion = 5;
    uint16_t currentEmotion = 5;
    int32_t leftProp = kCabaretNoPropKind;
    int32_t rightProp = kCabaretNoPropKind;
    uint8_t flags = 0;  // bit 0 eye look held by a script, bit 1 head look held
    uint8_t settleCounter = 0;
};

class CActCabaretManager final : public CActionBase {
public:
    CActCabaretManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActCabaretManager() override;

    // Two latched steps: the data, the first scene and the ambience are ready; then the scene has settled.
    bool IsReady();
    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;

    // ---- the visit loop
    bool StartSceneFaded();
    bool StartSceneCut();
    bool PlaceSceneActors();
    // Every actor the current scene names is in the entity registry.
    bool SceneActorsExist() const;
    bool IsSceneSettled();
    bool StartSceneTalk();
    void RunPhase();

    // ---- scene rules and talk choice
    bool DecideNextScene();
    void ChooseSceneTalk();
    // The talk of the scene being started, chosen once until the next decision clears the choice.
    void ChooseSceneTalkOnce();
    uint16_t ChooseNormalTalkTopic();
    void ChooseFreeVisitHostesses();
    void ApplyPendingHostessChange();
    int32_t GetSpeakerRole() const;
    bool IsGazeTestDue() const;
    bool IsRumourDue() const;

    // ---- the bill, the records and the story
    void SelectCurrentHostess();
    void ChargeEntry();
    void ChargeSetFee();
    void ChargeHostessOrder(int32_t kind);
    void ChargeMenu(int32_t amount, bool foodOnly);
    void PayBill();
    void AwardHostessKeys();
    void RecordVisitOnLeave();
    void UpdateStoryOnLeave();
    bool IsAffectionCapDue() const;
    void RaiseAffectionCap();

    // The record of the current hostess (invalid when none).
    uint8_t* CurrentRecordBytes() const { return GetHostessRecordBytes(param.currentHostess); }
    const CabaretHostessParam* CurrentHostessParam() const { return param.Hostess(param.currentHostess); }
    CActCabaretHeart* Heart() const;
    bool IsFreeVisit() const;

    // ---- the visit's presentation (club_presentation.cpp)
    // Scene actors: each scene actor entry's motion played, chained and settled; looks and talk emotions.
    bool SetUpSceneActors();
    void StartSceneMotions();
    void StartActorMotion(const CabaretSceneActor& entry);
    // The motion an actor of the role plays for a scene's motion name: a started motion goes on in its loop,
    // the hostess keeps her sofa posture.
    const char* ResolveSceneMotion(int32_t role, const char* motionName);
    void ApplyMotionLooks(int32_t role, const char* motionName);
    bool AreActorsSettled();
    void ChainActorMotions();
    void TrackMotionEvents();
    void ReapplyMotionLooks();
    void UpdateActorLooks();
    void ApplyTalkEmotions();
    void StoreTalkEmotions();
    void RestoreTalkEmotions();
    // Props: hand props from the actors' motions, table props at their slots.
    void PlaceHandProps();
    // What the actor holds is dropped and disposed of, the new kinds are spawned into its hands (glasses
    // with their drink); nothing when the kinds are unchanged or the actor is missing.
    void SetHandProps(int32_t role, int32_t left, int32_t right);
    void RemoveHandProp(int32_t role, bool right);
    void PlaceTableProps();
    // Each frame: the glass the help hostess carries and the ashtrays the waiter changes follow their hands.
    void FollowHandProps();
    // The visible table props in scene pass 10 (opaque parts) and 12 (the sorted parts in three groups).
    void DrawTableProps(int32_t pass);
    // Sub-command 13: under a black screen the hostess moves beside the player, then the screen clears.
    void MoveHostessToPlayer();
    // Camera, light sets and the club's screen effect.
    bool SetSceneCamera();
    void UpdateCamera();
    // The cabaret command's camera choices (sub-commands 4, 14, 15) and light sets (21, values 0-2).
    void ResetToSceneCamera();
    void SelectPanCamera(int32_t value);
    void SelectPairCamera(int32_t value);
    void SetLightSet(int32_t value);
    void SelectSceneLights();
    void StartClubScreenEffect();
    // Voices and ambience.
    void LoadPlayerVoiceSheet();
    void LoadHostessVoiceSheet();
    void StartAmbience();
    // The receipt of the payment talk (scene pass 22).
    void DrawReceipt();

    CCabaretParam param;
    CabaretActorRecord actors[kCabaretRoles];
    int32_t phase = 4;
    int32_t currentScene = kSceneSelectHostess;
    int32_t nextScene = kSceneSelectHostess;
    int16_t choice = 0;
    int16_t meterGain = 0;
    uint16_t presentItem = 0;
    int8_t fashionHeartStep = 0;
    int32_t forcedNextScene = kCabaretSceneNone;
    int32_t drinkScene = kCabaretSceneNone;
    int32_t cueSheets[3] = {};
    uint16_t talkNumber = 0;
    int32_t speakerId = 0;
    int32_t listenerId = 0;
    int32_t cameraId = -1;
    int32_t sceneCamera = kCabaretCameraNone, currentCamera = kCabaretCameraNone, pairedCamera = kCabaretCameraNone;
    float cameraBlend = 0.0f;
    int32_t cutInCamera = kCabaretCameraNone, cutInReturn = kCabaretCameraNone;
    uint32_t flags = 0;
    uint8_t moveCounter = 0;
    uint8_t leaveTimer = 0;
    int8_t scriptBytes[32] = {};
    uint16_t orderedItem = 0;
    uint16_t halt = 0;
    int32_t screenEffects[3] = {-1, -1, -1};
    int32_t freeCast[3] = {};
    int32_t freeSubstitute[3] = {};
    uint8_t image = 0xFF, costume = 0xFF, colour = 0xFF;
    uint64_t accessoryMask = 0;
    int32_t lightSet = -1;
    CSIXAXISListener* listener = nullptr;
    int32_t ambience = -1;
    // Whether the special ending was due when the end talk closed.
    bool specialEndingDue = false;
    CabaretPresentationState presentation;
};

// The stage particle archive has finished loading (its loader is then freed); a loader that no file manager
// took never will, and holds nobody. True without a particle manager.
bool CabaretStageParticlesReady();

// The manager, when a visit runs.
CActCabaretManager* GetCabaretManager();

// The talk-script cabaret command (opcode 62): sub-command, value, a and the two 16-bit fields b and c.
// Always reports the instruction done (1).
int32_t CabaretCommand(int32_t sub, int32_t value, int32_t a, int32_t b, int32_t c);

// Refunds the visit's silent charges: money += the bill's total, silently; the bill keeps its values.
void RefundVisitCharges();
