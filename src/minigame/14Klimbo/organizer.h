// The crane game's root: owns the booth's pieces (claws, camera, HUD, onlookers, prize scene), runs the
// phase machine of a visit once per frame (approach, seating, paying, the two moves, the grab, the drop and
// the win) and leaves the machine again.
#pragma once

#include <climits>
#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_layout.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "src/minigame/14Klimbo/bux/bux_scene.h"
#include "src/minigame/14Klimbo/camera.h"
#include "src/minigame/14Klimbo/human_audience.h"
#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/object_catcher.h"
#include "src/minigame/14Klimbo/ufo2d_manager.h"
#include "src/minigame/14Klimbo/ufo_mesh.h"
#include "src/minigame/14Klimbo/ufo_task.h"

class CActionMini14Klimbo;
class CFileArchiveBase;
class CSIXAXISListener;
struct PadButtonState;

namespace mg_ufo {

class render_element;

// The booth's placement of the scene: translate, a quarter turn about y, translate in the turned frame.
bux::mat44 BoothSceneTransform();
// The number of the stage area that holds the player, as the stage's streaming last found it; -1 without a
// stage or while no area holds the player.
int32_t StageAreaNumber();

// Bits of the organizer's state word.
constexpr uint32_t kUfoLoadRequested = 0x1;
constexpr uint32_t kUfoAtMachine = 0x2;
constexpr uint32_t kUfoEntryHalfFaded = 0x8;
constexpr uint32_t kUfoEntryLocked = 0x10;
constexpr uint32_t kUfoPlayerFollowsFade = 0x20;
constexpr uint32_t kUfoStandAlone = 0x40;
constexpr uint32_t kUfoMovePrompt = 0x80;
constexpr uint32_t kUfoArchiveLoaded = 0x100;
constexpr uint32_t kUfoMeshesLoaded = 0x200;
constexpr uint32_t kUfoHudLoaded = 0x400;
constexpr uint32_t kUfoAudienceMade = 0x800;
constexpr uint32_t kUfoLoaded = 0x1000;
constexpr uint32_t kUfoCameraTaken = 0x2000;
constexpr uint32_t kUfoBoothLoopOn = 0x4000;
constexpr uint32_t kUfoJingleOn = 0x8000;
constexpr uint32_t kUfoBoothLoopRestart = 0x10000;
constexpr uint32_t kUfoStopBgmAfterDrop = 0x20000;
constexpr uint32_t kUfoPrizesAwarded = 0x40000;
constexpr uint32_t kUfoWinNotice = 0x80000;
constexpr uint32_t kUfoMoneyBoard = 0x200000;
constexpr uint32_t kUfoManagerRequest = 0x400000;
constexpr uint32_t kUfoQuitOverride = 0x800000;
constexpr uint32_t kUfoWinBanner = 0x1000000;

// Phases of a visit.
constexpr uint32_t kPhaseOutside = 1;
constexpr uint32_t kPhaseEntering = 2;
constexpr uint32_t kPhaseAtMachine = 3;
constexpr uint32_t kPhaseFirstMove = 4;
constexpr uint32_t kPhaseSecondMove = 5;
constexpr uint32_t kPhaseGrab = 6;
constexpr uint32_t kPhaseDrop = 7;
constexpr uint32_t kPhaseWin = 8;

// HUD elements.
constexpr int32_t kHudWinBanner = 0;
constexpr int32_t kHudCredits = 1;
constexpr int32_t kHudMovePrompt0 = 2;  // 3 for the second machine
constexpr int32_t kHudSecondMove = 4;
constexpr int32_t kHudPay = 5;
constexpr int32_t kHudLeave = 6;
constexpr int32_t kHudPlay = 7;

constexpr int32_t kPrizeKinds = 28;
constexpr int32_t kCranePrice = 500;
constexpr int32_t kCreditsPerPay = 3;
constexpr int32_t kMaxCredits = 3;
constexpr int32_t kUfoMeshes = 80;

// Sound cues of the booth and the voice lines, by use, for machines 0 and 1.
constexpr uint32_t kCueBoothLoop = 0x2E30001;
constexpr uint32_t kCueCoin = 0x2E30002;
constexpr uint32_t kCueFirstMove = 0x2E30003;
constexpr uint32_t kCueSecondMove = 0x2E30004;
constexpr uint32_t kCueSecondMoveEnded = 0x2E30005;
constexpr uint32_t kCueRaise = 0x2E30006;
constexpr uint32_t kCueRelease = 0x2E30007;
constexpr uint32_t kCueClose = 0x2E30008;
enum class Voice : int32_t { MovePrompt, FirstMove, FirstMoveReleased, SecondMove, SecondMoveEnded, ClawCloses, Win, Leave, Payment };
constexpr uint32_t kVoiceCues[9][2] = {
    {0x2E30009, 0x2E3001B}, {0x2E3000A, 0x2E3001C}, {0x2E3000B, 0x2E3001D}, {0x2E3000C, 0x2E3001E}, {0x2E3000D, 0x2E3001F},
    {0x2E3000E, 0x2E30020}, {0x2E3000F, 0x2E30021}, {0x2E30010, 0x2E30022}, {0x2E30011, 0x2E30023},
};
constexpr const char* kPrizeMusic[3] = {
    "data/sound/stream/minig_bgm_prize01.adx",
    "data/sound/stream/minig_bgm_prize02.adx",
    "data/sound/stream/minig_bgm_prize03.adx",
};
constexpr const char* kBoothAmbience = "data/sound/stream/amb_k_game.aix";

// Named story flags the game reads and writes.
constexpr int32_t kFlagEntryRequest = 538;
constexpr int32_t kFlagAtCrane = 578;
constexpr int32_t kFlagPauseTaught = 610;
constexpr int32_t kFlagPlayed = 955;
constexpr int32_t kFlagMachine1Empty = 1063;
constexpr int32_t kFlagMachine0Empty = 1064;
constexpr int32_t kFlagRefill1 = 1065;
constexpr int32_t kFlagRefill0 = 1066;
constexpr int32_t kFlagTargetWon = 1393;
constexpr int32_t kFlagTargetMissed = 1394;
// The story's own prize layout: asked for (1422) until it is done with (1425); 1423 puts the end layout in
// the first machine, 1424 puts both machines' layouts back.
constexpr int32_t kFlagStoryLayoutAsked = 1422;
constexpr int32_t kFlagStoryLayoutEnd = 1423;
constexpr int32_t kFlagStoryLayoutRestore = 1424;
constexpr int32_t kFlagStoryLayoutDone = 1425;
constexpr int32_t kStoryLayoutProtagonist = 3;
constexpr int32_t kStoryLayoutArea = 20;
constexpr int32_t kStoryLayoutStartSlot = 21;
constexpr int32_t kStoryLayoutEndSlot = 22;
constexpr int32_t kStoryLayoutRightSlot = 23;

class organizer : public mg_ufo_flags, public loading_queue_element, public task {
public:
    struct vec4 {
        float x = 0, y = 0, z = 0, w = 0;
    };

    explicit organizer(CActionMini14Klimbo* action);
    ~organizer() override;

    void OnStart() override;
    void OnEnd() override;
    void OnPostUpdate() override;
    void OnUpdate() override;
    void OnDraw(int32_t pass) override;

    // Adds n credits to the machine being played, kept within 0-3.
    void AddCredits(int32_t n);
    void SeatPlayer();
    void LeaveMachine();
    // The booth's music level: the ambience stream when the booth stands alone, else the music manager.
    void SetMusicLevel(float level, int32_t frames);
    // Whether p lies in machine m's entry volume.
    bool IsInEntryVolume(int32_t m, const float* p) const;
    bool HasTask(const task* t) const;

    // One loading step a frame until the booth is loaded: HUD, pack and loaders, meshes, machines, layouts.
    void LoadStep();
    // The protagonist of a booth that stands alone; in every mode the visit starts outside.
    void CreatePlayerCharacter();
    // The 24 layouts, the scene's placement, the booth's bodies, the prize and claw blueprints, the 80 mesh
    // loaders and the trigger boxes, read from the mounted pack.
    void CreateLoaders();
    // Sets the meshes-loaded bit once every mesh the booth waits for has loaded.
    void AreMeshesLoaded();
    // The claws, the bodies' render elements, the windows' placement and light modes.
    void SetUpMachines();
    // A render element for a scene body, kept in its user data (nothing without the owner action).
    void AddRenderElement(bux::node* n);
    // A render element for a free mesh, kept in the mesh.
    void AddMeshRenderElement(mesh* m);
    // The scene transform x translate(body position) x rotate(body orientation).
    bux::mat44 BodyPlacement(const bux::node* n) const;
    // The mesh a body is drawn with: its blueprint's slot (the claw's hub and arms use 28 and 29).
    mesh* BodyMesh(const bux::node* n) const;
    // Every body's render matrix, the booth's visibility.
    void UpdateRenderMatrices();
    void UpdateMachineVisible();
    // Drawing of the booth's bodies and fixed meshes in a scene pass.
    void DrawSceneBody(int32_t pass, bux::node* body, uint32_t drawFlags);
    void DrawMeshAt(int32_t pass, mesh* m, uint32_t drawFlags, const bux::vec4& t, const bux::vec4& q,
                    const bux::vec4& scale);
    void DrawMeshAtWorld(int32_t pass, mesh* m, uint32_t drawFlags, const bux::vec4& t, const bux::vec4& q);
    void DrawMeshPass(int32_t pass, mesh* m, uint32_t drawFlags, const bux::mat44& world);
    void DrawBooth(int32_t pass);
    void DrawPrizeSetMeshes(int32_t pass, int32_t set, int32_t first, int32_t end, uint32_t drawFlags,
                            const bux::vec4& t);
    void DrawPrizeSetExtras(int32_t pass);
    void DrawWindowMesh(int32_t pass, mesh* m);
    void DrawQuitFade();
    void DrawButtonPrompts();
    // The lamp colours of a button mesh.
    void SetMeshLamp(mesh* m, bool on);
    // Where the claw's cable segments, top block and rails of machine i are drawn.
    struct claw_rig {
        bux::vec4 segment[3];
        bux::vec4 top;
        bux::vec4 carriageRail;
        bux::vec4 gantryRail;
    };
    claw_rig ClawRig(int32_t i) const;
    // The onlookers, once, when the mission calls for them.
    void CreateAudience();
    // Deletes every render element of the bodies and meshes and the mesh loaders.
    void ReleaseRenderObjects();
    // The story's layouts that loading places: the start or end layout in machine 0, the right one in 1.
    void PlaceStoryLayoutsAtLoad();
    // A refill request: machine m's layout is drawn again and placed.
    void DrawLayout(int32_t m);
    // Machine m's prize set by the area's weights (kept in an area without them) and its variant.
    void DrawPrizeSet(int32_t m, int32_t area);
    // The story's target mode picks machine m's layout from its few (nothing without a mode).
    void DrawTargetLayout(int32_t m);
    // A new layout for machine m: another variant, or with a target mode another prize set.
    void RedrawLayout(int32_t m);
    // Both machines' first layouts, as loading draws them.
    void DrawBothLayouts();
    void PlaceStoryLayout21();
    void PlaceStoryLayout23();
    void PlaceStoryLayout22();
    void RefillBothMachines();
    void Settle(int32_t n, float step = 1.0f / 60.0f);
    // A point of the scene (a claw's position) where it stands in the world.
    bux::vec4 SceneToWorld(const bux::vec4& p) const;
    // Live prizes of machine 0 or 1: spawned, not yet counted, and not a fixed machine part.
    int32_t CountPrizes0() const;
    int32_t CountPrizes1() const;
    // The prize kind a body pays out as (its blueprint's slot; 0 past the prize kinds).
    int32_t PrizeKindOf(const bux::node* n) const;
    bool HasFallenPrize() const;
    void DiscardFallenPrizes();
    bool FallenPrizeOfMachine() const;
    void AwardFallenPrizes();
    void RegroupChutePrizes();
    void FadeCountedPrizes();
    void UpdateTargetMode();
    void ReleaseSpecialPrizes();
    void RecountPrizesLeft();
    void UpdateTargetAndAudience();
    void StepPhysics(float dt);
    // Takes a body out of the scene and destroys it with its render object.
    void RemoveBody(bux::node* n);
    void RemoveAllPrizes();
    void RemovePrizes0();
    void RemovePrizes1();
    // Builds both claws at their start positions and sends them home.
    void BuildClaws();
    // One body per record of a layout slot, at origin + the record's position.
    void PlaceLayout(uint32_t slot, const bux::vec4& origin, uint32_t flagWord);
    bux::node* SpawnObject(uint32_t flagWord, int32_t kind, const bux::vec4& position, const bux::vec4& rotation);
    // Clears machine m and places its drawn layout.
    void RefillMachine(int32_t m);
    bool QuitRequested() const;
    void RefillMachine0() { RefillMachine(0); }
    void RefillMachine1() { RefillMachine(1); }
    void RedrawLayout0() { RedrawLayout(0); }
    void RedrawLayout1() { RedrawLayout(1); }

    // The blueprint registry owns the booth's bodies; the scene lists and steps them. The scene goes first.
    bux::organizer blueprints;
    bux::scene scene;
    // The prize arrangements: slot 3 x prize set + variant, and the story's slots 21-23.
    bux::layout layouts;
    // Each machine's trigger boxes: where prizes leave through the chute and where they are dropped.
    bux::node* prizeOutBox[2] = {};
    bux::node* prizeDropBox[2] = {};
    // 60 Hz steps run by the last frame.
    int32_t physicsSteps = 0;

    CActionMini14Klimbo* owner = nullptr;
    // The booth's pack while it loads; the files are read from it once it is mounted.
    CFileArchiveBase* archive = nullptr;
    CSIXAXISListener* listener = nullptr;
    ufo2d_manager hud;
    camera cam;
    object_catcher claws[2];
    human_audience* audience = nullptr;
    ufo2d_element* hudElements[8] = {};
    // The booth's models by mesh index.
    mesh* meshes[kUfoMeshes] = {};
    // The stand-alone protagonist's fighter slot (-1: none asked for).
    int32_t playerSlot = -1;

    int32_t cameraOverrideFrames = 0;
    int32_t quitFade = 0;
    float quitFadeLevel = 0;
    int32_t bystanderFadeOn = 0;
    float bystanderFade = 1.0f;
    float bystanderFadeTarget = 1.0f;
    uint32_t framesWithPlayer = 0;
    int32_t machineVisible = 0;
    uint32_t phase = kPhaseOutside;
    uint32_t previousPhase = 0;
    float phaseTime = 0;
    float timer = 0;
    float holdTime = 0;
    float settleCountdown = 0;
    int32_t lampOn[3] = {};
    int32_t flapOpen = 0;
    float lampLevel[3] = {};
    float flapLevel = 0;
    float flapAngle = 0;
    uint32_t ambienceStream = 0xFFFFFFFFu;
    uint32_t bgmStream = 0xFFFFFFFFu;
    uint32_t boothLoopCue = 0xFFFFFFFFu;
    uint32_t jingleCue = 0xFFFFFFFFu;
    uint32_t machineCue = 0xFFFFFFFFu;
    uint32_t voice = 0xFFFFFFFFu;
    float boothLoopVolumeTarget = 0, boothLoopVolume = 0;
    float jingleVolumeTarget = 0, jingleVolume = 0;
    vec4 savedLightDir[2] = {{0, 1, 0, 0}, {0, 1, 0, 0}};
    float savedLightIntensity = 0.8f;
    int32_t showerCount = 0;
    float showerTimer = 0;
    int32_t targetMode = 0;
    int32_t stickyTargetMode = 0;
    int32_t targetWon = 0;
    int32_t audienceKind = 0;
    uint32_t targetEntity = 0;
    int32_t audienceParam = 150;
    int32_t credits[2] = {};
    int32_t shownCredits[2] = {};
    float creditStepTimer[2] = {};
    grow_array<int32_t> wonByKind;
    int32_t prizesLeft[2] = {};
    float winNoticeTimer = 0;
    float promptTimer = 0;
    float hudOffsetTarget = 0;
    float hudOffset = 0;
    vec4 savedEye;
    vec4 savedLookAt{0, 0, 1, 0};
    float savedFov = 50.0f;
    int32_t blendFrames = 0;
    int32_t blendLeft = 0;
    float entryBox[2][16] = {};
    int32_t machine = 0;
    int32_t prizeSet[2] = {};
    int32_t variant[2] = {};
    int32_t savedPingPong = INT_MAX;
    int32_t playFinished = 0;
    int32_t storyLayoutChecked = 0;
    int32_t protagonist = 0;

    // Prizes handed out over the organizer's life, and how often each machine was redrawn.
    int32_t awardedPrizes = 0;
    int32_t refills[2] = {};
    // The layout slot last placed in each machine (-1: none yet) and how many placements were made.
    int32_t placedSlot[2] = {-1, -1};
    int32_t placements = 0;
    // Model draws issued by the booth's passes over the organizer's life.
    int32_t meshDraws = 0;

private:
    struct frame_input {
        const PadButtonState* pad = nullptr;
        bool confirmPressed = false;
        bool cancelPressed = false;
        bool confirmHeld = false;
        bool payPressed = false;
        float analog[2] = {};
    };
    void ReadInput();
    void TakeEntry(int32_t candidate);
    void PhaseOutside();
    void PhaseEntering();
    void PhaseAtMachine(float dt);
    void PhaseFirstMove(float dt);
    void PhaseSecondMove(float dt);
    void PhaseGrab(float dt);
    void PhaseDrop(float dt);
    void PhaseWin(float dt);
    void PostPhase(float dt, uint32_t phaseAtStart);
    // The story's layout, once, when its flags, the protagonist and the stage area ask for it.
    void CheckStoryLayout();
    void StartPlay();
    void NextPlay(bool restartMusic);
    void Abort();
    void EnterWin();
    void SetPhase(uint32_t p);
    void CameraMode(int32_t mode);
    void AudienceLook(bool startMessage);
    void RestartMusic();
    void StartBoothLoop(float volume);
    void PlayVoice(Voice v);
    void PlayMachineCue(uint32_t cue);
    void StopMachineCue();
    void FadeMusicIfWaiting(float below);
    // The other characters in the booth follow the bystander fade (hidden while it is out).
    void FadeBystanders();
    // The mission's target character is kept out of the booth's view while the player is at a machine.
    void HideTargetForFrame();
    void ShowElement(int32_t i) {
        if (hudElements[i] != nullptr) hudElements[i]->Show(15);
    }
    void HideElement(int32_t i) {
        if (ElementVisible(i)) hudElements[i]->Hide(15);
    }
    // An element the HUD could not make is never visible and is placed nowhere.
    bool ElementVisible(int32_t i) const { return hudElements[i] != nullptr && hudElements[i]->IsVisible(); }
    void PlaceElement(int32_t i, float x, float y) {
        if (hudElements[i] != nullptr) hudElements[i]->SetPosition(x, y);
    }
    ClawState Claw() const { return claws[machine].GetState(); }
    bool ClawHome() const { return claws[machine].GetState() == ClawState::ReturnHome && claws[machine].IsArrived(); }
    bool IsSpecialLayout() const { return prizeSet[machine] == 1 && variant[machine] == 0; }
    bool HasCredits() const { return credits[machine] != 0; }
    bool HasPrizes() const { return prizesLeft[machine] != 0; }
    int32_t Money() const;

    frame_input input;
    float dt = 1.0f / 60.0f;
    bool phaseChanged = false;
};

}  // namespace mg_ufo
