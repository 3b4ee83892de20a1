/*
 * Runs one visit to the mahjong table, from loading to leaving, on the shared records g_MjVisit
 * and g_MjTable. Setup starts the loaders, creates the camera, input listeners, HUD, sound and
 * computer strategies, and then the root task. The root waits until the resources are in, creates
 * the tile slot owner and the table's main task, and makes a new main task whenever the old one
 * has been killed. Each frame MjPostUpdate steps the tasks and the draw functions draw them, while
 * a frozen screen, the manual or leaving can hold the table back. Teardown ends the tasks before
 * it destroys what they use.
 */
#include "src/minigame/17Mahjong/mj_visit.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_mesh.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/minigame/17Mahjong/mj_camera.h"
#include "src/minigame/minigame_base.h"
#include "src/minigame/17Mahjong/mj_com.h"
#include "src/minigame/17Mahjong/mj_cutin.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_manual.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_main.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"

MjVisit g_MjVisit;

namespace {
constexpr int32_t kStageActionId = 7;
constexpr int32_t kMinigamePauseMenuId = 105;
constexpr int32_t kLoadHeap = 4;
constexpr int32_t kEnglishLanguage = 3;
constexpr int32_t kInHand = 581;
constexpr int32_t kRankingWonFlag = 409;
constexpr uint32_t kListenerRow = 7;
constexpr int32_t kGuardPriority = 8;
constexpr uint32_t kCursorCue = 0x00010001;
constexpr uint32_t kPadUp = 0x10000000, kPadDown = 0x20000000, kPadLeft = 0x40000000, kPadRight = 0x80000000;
constexpr int32_t kRepeatDelay = 30, kRepeatInterval = 2;
constexpr const char* kPackPath = "data/minigame/mahjong/mahjong.par";
constexpr const char* kPackPathEnglish = "data/minigame/mahjong/mahjong_en.par";
constexpr const char* kTileModelPath = "data/minigame/mahjong/o_mn_mj_pai_prg000.gmd";
constexpr const char* kStickModelPath = "data/minigame/mahjong/o_mn_mj_tenbou_prg001.gmd";

const MjResourceProbe kFileProbe;
// Replaceable through MjSetResourceProbe, where null brings the file probe back, so this pointer
// is never null. The probe is not owned and must outlive its use.
const MjResourceProbe* g_probe = &kFileProbe;

CActionStage* Stage() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

// A missing loader counts as ready, so it does not hold up the root task.
bool LoaderReady(const CFileBase* loader) { return loader == nullptr || g_probe->Loaded(loader); }

// Each loader is created only where its pointer is null, so a repeated call starts nothing twice.
// The heap category pushed here must be popped again, or later allocations would land in the load
// heap.
void MjLoadTableResources() {
    MjVisit& v = g_MjVisit;
    vqd::heap_push_category(kLoadHeap, 0);
    if (v.pack == nullptr)
        v.pack = new CFileArchiveTex(GetLanguageIndex() == kEnglishLanguage ? kPackPathEnglish : kPackPath, kLoadHeap, 0,
                                     nullptr, 0, false, true);
    if (v.tileModel == nullptr)
        v.tileModel = new CFileMeshT<CMesh>(kTileModelPath, kLoadHeap, 0, nullptr, 0, 0, 0, 0, 0, nullptr);
    if (v.stickModel == nullptr)
        v.stickModel = new CFileMeshT<CMesh>(kStickModelPath, kLoadHeap, 0, nullptr, 0, 0, 0, 0, 0, nullptr);
    vqd::heap_pop_category();
}

void MjReleaseTableResources() {
    MjVisit& v = g_MjVisit;
    DestroyOwnedObject(v.pack);
    DestroyOwnedObject(v.tileModel);
    DestroyOwnedObject(v.stickModel);
}

// On success the manager holds the camera and teardown asks for its removal by id, so it is
// deleted here only when no id was given. Without a camera v.cameraId stays -1 and ViewIndex
// answers 0, which the input and draw code take as the normal table view.
void CreateCamera() {
    MjVisit& v = g_MjVisit;
    v.cameraId = -1;
    if (g_pActionCameraManager == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new mng_mahjong::CMahjongCamera;
    vqd::heap_pop_category();
    camera->SetNameAndRegister("CMahjongCamera");
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    if (id == kCameraIdFailure) {
        // No free camera id: the table is seen through the camera that was there.
        delete camera;
        return;
    }
    v.cameraId = int32_t(id);
    g_pActionCameraManager->RequestSwitch(v.cameraId, 1, 0);
    v.camera = dynamic_cast<mng_mahjong::CMahjongCamera*>(g_pActionCameraManager->FindCamera(v.cameraId));
}


const PadButtonState* Pad() {
    return g_MjVisit.padListener != nullptr ? g_MjVisit.padListener->GetInputState() : nullptr;
}

int32_t ViewIndex() { return g_MjVisit.camera != nullptr ? g_MjVisit.camera->viewIndex : 0; }

// The panel's payload is a single pointer to the root, stored by MjRootTaskInit. The board gets
// true whenever there is no table main task in its play state, including before the first one
// exists.
void PanelDraw2D(void* payload) {
    auto* root = *static_cast<MjRootTask**>(payload);
    if (g_MjTable.hud == nullptr) return;
    const bool playing = root != nullptr && root->child != nullptr && root->child->state == kMjTablePlay;
    g_MjTable.hud->DrawMoneyBoard(!playing);
}
constexpr MjTaskOps kPanelOps = {nullptr, nullptr, PanelDraw2D, nullptr, nullptr, nullptr};

void RootExit(void* payload) { MjTableVisitCleanup(payload); }
constexpr MjTaskOps kRootOps = {MjRootTaskInit, MjRootTaskUpdate, nullptr, RootExit, nullptr, nullptr};

// Polled each frame by the root's state 2. Unlike the three loaders, the stage, the HUD and the
// picture set must exist: a null one keeps the root waiting.
bool RootResourcesIn() {
    const MjVisit& v = g_MjVisit;
    CActionStage* stage = Stage();
    if (stage == nullptr || stage->IsLoaded() == 0) return false;
    if (!LoaderReady(v.pack) || !LoaderReady(v.tileModel) || !LoaderReady(v.stickModel)) return false;
    if (g_MjTable.hud == nullptr || !g_MjTable.hud->IsReady()) return false;
    if (!MjSoundIsReady(g_MjTable.soundPlayer)) return false;
    return v.pictures != nullptr && v.pictures->Ready();
}

// MjPadRepeat moves the cursor only inside the row, while MjPadTest moves it at the ends too, and
// so wraps. With 5 entries and the cursor at 0, a back press gives -1, and (5 - 1) % 5 = 4 selects
// the last; a repeat alone leaves it at 0. Back wins when both directions are in. Fewer than two
// entries give 0 without a sound. The final modulo also brings a cursor from outside the row back
// into range.
int32_t StepCursor(int32_t cursor, int32_t count, uint32_t back, uint32_t forward) {
    if (count < 2) return 0;
    if ((MjPadRepeat(back) != 0 && cursor > 0) || MjPadTest(back) != 0) {
        --cursor;
        MjPlaySE(kCursorCue);
    } else if ((MjPadRepeat(forward) != 0 && cursor < count - 1) || MjPadTest(forward) != 0) {
        ++cursor;
        MjPlaySE(kCursorCue);
    }
    return ((count + cursor) % count + count) % count;
}
}  // namespace

bool MjResourceProbe::Loaded(const CFileBase* loader) const { return loader->IsLoaded(); }
bool MjLoaderReady(const CFileBase* loader) { return LoaderReady(loader); }
void MjSetResourceProbe(const MjResourceProbe* probe) { g_probe = probe != nullptr ? probe : &kFileProbe; }


void MjVisitSetup() {
    MjVisit& v = g_MjVisit;
    // The record is left cleared by the previous visit's teardown; the loaders are only started when missing.
    v.inputLock = 0;
    v.padTaken = 0;
    // Stays set while the table loads; the root task clears it in state 0, once the resources are
    // in.
    if (CActionStage* stage = Stage()) stage->SetFlag3(1);
    for (void*& t : g_MjTable.tasks) t = nullptr;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    MjLoadTableResources();
    v.leaving = 0;
    MjRulesLoad();
    CreateCamera();
    // Owned listeners: an input slot that goes before the visit clears these pointers instead of leaving them.
    COwnedSIXAXISListener::Attach(&v.padListener, 0, kListenerRow);
    COwnedSIXAXISListener::Attach(&v.guardListener, 0, kListenerRow);
    if (v.guardListener != nullptr) v.guardListener->SetPriority(kGuardPriority);
    // The visit runs the shared random generator from its own seed, the low 15 bits of the frame
    // counter (0x12345 gives 0x2345). Teardown puts the saved state back, so numbers drawn at the
    // table do not shift the sequence outside it.
    v.savedRandState = int32_t(g_Random15State);
    g_Random15State = g_pActionManager != nullptr ? (g_pActionManager->m_totalFrameCounter & 0x7FFF) : 0;
    v.manual = new mng_mahjong::CMjManual;
    g_MjTable.hud = new mng_mahjong::CMj2D;
    g_MjTable.hud->Refresh();
    g_MjTable.soundPlayer = new mng_mahjong::CMjSE;
    v.pictures = new mng_mahjong::MjPictureSet;
    const CMission* mission = GetCurrentMission();
    // Null outside a ranking mission, so every use has to check it, as teardown does.
    v.ranking = mission != nullptr && mission->m_kind == kMjRankingMissionType ? new mng_mahjong::CMjRanking : nullptr;
    v.protagonistCharacter = 29 + GetCurrentProtagonist();
    // Seat 0 is the protagonist with character 29 + the protagonist's number; seats 1 to 3 take
    // characters 0 to 2.
    g_MjTable.seatInfo[0] = {0, v.protagonistCharacter, 0};
    for (int32_t s = 1; s < 4; ++s) g_MjTable.seatInfo[s] = {0, s - 1, 1};
    using namespace mng_mahjong;
    MjCom* strategies[kMjStrategies] = {new MjComChinitsu, new MjComChitoitsu, new MjComDaisangen, new MjComDaisushi,
                                        new MjComIttsu,    new MjComKokushi,   new MjComPinfu,     new MjComSanshoku,
                                        new MjComTanyao,   new MjComTenari,    new MjComToitoi,    new MjComTsuiso,
                                        new MjComYakuhai};
    // Copies the pointers only: the strategies then belong to v.evaluators, and teardown destroys
    // them there. Their order in the list is their index, so a new one in the middle renumbers
    // those after it.
    std::memcpy(v.evaluators, strategies, sizeof(strategies));
    // The task system has to be up before the root is created in it.
    MjTaskSystemInit();
    v.rootTask = MjCreateRootTask();
    CScenarioState::SetNamedFlag(kInHand, 1);
    ShowActionButton(4, 30);
    MjFrozenScreenReset();
    MjCreateRenderTargets();
    v.savedPingPong = int32_t(CRenderTarget::SetPingPong(1));
    v.leaveTimer = 0;
}

void MjVisitTeardown() {
    MjVisit& v = g_MjVisit;
    CRenderTarget::SetPingPong(uint32_t(v.savedPingPong));
    // Has to come before the ranking is destroyed below, and the streak is read before the
    // reshuffle. The flag becomes 1 only for a protagonist in place 0 with a streak above 0, and
    // is otherwise written back to 0.
    if (v.ranking != nullptr) {
        const bool top = v.ranking->ProtagonistPlace() == 0;
        CScenarioState::SetNamedFlag(kRankingWonFlag, top && v.ranking->Streak() > 0 ? 1 : 0);
        if (top) v.ranking->Reshuffle();
    }
    if (v.rootTask != nullptr) {
        // One more update runs after the kill, ahead of the shutdown and of the destruction of the
        // HUD, sound player and pictures, so task code in that run still finds them.
        MjTaskKill(v.rootTask);
        MjTaskRunUpdate();
    }
    MjTaskSystemShutdown();
    v.rootTask = nullptr;
    DestroyOwnedObject(v.manual);
    DestroyOwnedObject(g_MjTable.hud);
    DestroyOwnedObject(g_MjTable.soundPlayer);
    DestroyOwnedObject(v.ranking);
    DestroyOwnedObject(v.pictures);
    for (mng_mahjong::MjCom*& s : v.evaluators) DestroyOwnedObject(s);
    g_Random15State = uint32_t(v.savedRandState);
    COwnedSIXAXISListener::Release(&v.guardListener);
    COwnedSIXAXISListener::Release(&v.padListener);
    if (v.camera != nullptr || v.cameraId >= 0) {
        if (g_pActionCameraManager != nullptr && v.cameraId >= 0) g_pActionCameraManager->RequestRemove(v.cameraId, 0, 0);
        v.camera = nullptr;
        v.cameraId = -1;
    }
    MjReleaseTableResources();
    MjTileDrawRelease();
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    ShowActionButton(0, 30);
    MjReleaseRenderTargets();
}

void MjPostUpdate() {
    MjVisit& v = g_MjVisit;
    v.padTaken = 0;
    // A frozen screen takes the whole frame: neither the manual, the tasks nor the leave timer
    // advance.
    if (MjFrozenScreenActive()) return MjFrozenScreenStep();
    // These two prompts and the camera view last one frame. Whatever wants them must set them
    // again during each update, or the pause menu and the normal view come back.
    g_MjTable.promptFlags &= ~(kMjPromptResultPanel | kMjPromptBlocking);
    if (v.camera != nullptr) v.camera->viewIndex = 0;
    if (v.leaving != 0) {
        // The table no longer updates while leaving. The timer rises while it is at or below
        // kMjLeaveFrames, so a length of 30 would give 31 counting frames and finish the mission
        // on the next.
        if (float(v.leaveTimer) > kMjLeaveFrames) {
            if (CMission* mission = GetCurrentMission()) mission->Finish(true);
            v.leaving = 0;
        } else {
            v.leaveTimer += 1;
        }
        return;
    }
    const bool wasIdle = v.manual == nullptr || v.manual->IsIdle();
    // A non-zero answer means the manual keeps this frame, so the table tasks do not run under it.
    if (v.manual != nullptr && v.manual->Update() != 0) return;
    // The press that closed a manual screen this frame must not reach the table as well.
    if (!wasIdle) v.inputLock = 1;
    MjTaskRunUpdate();
    // Still under the lock set above, which is lifted only after this second update; the pad
    // helpers answer 0 until then.
    if (v.manual != nullptr) v.manual->Update();
    v.inputLock = 0;
    v.padTaken = 0;
}

void MjDraw2D() {
    MjVisit& v = g_MjVisit;
    mng_mahjong::CMj2D* hud = g_MjTable.hud;
    // Because Step is called from the draw, the HUD also stands still while the pause menu exists.
    // Under a frozen screen or another camera view it goes on stepping without being drawn.
    if (hud == nullptr || !hud->LayoutsBuilt() || GetActionById(kMinigamePauseMenuId) != nullptr) return;
    hud->Step();
    if (!MjFrozenScreenActive() && ViewIndex() == 0) {
        hud->Draw2D();
        MjTaskRunDraw2D();
    }
    // Drawn last so that it lies over the HUD and the tasks, and in any camera view.
    if (v.manual != nullptr && !v.manual->IsIdle()) v.manual->Draw();
}

void MjDraw3D() {
    mng_mahjong::CMj2D* hud = g_MjTable.hud;
    if (hud == nullptr || !hud->LayoutsBuilt()) return;
    // The stored picture replaces the scene. Otherwise the capture at the end comes after the
    // table and HUD are drawn and the light state is popped, so it can take in the finished frame.
    if (MjFrozenScreenActive()) return MjFrozenScreenDraw();
    if (ViewIndex() == 0) {
        CActLightManager* lights = GetLightManager();
        if (lights != nullptr) {
            // The push is matched by the pop below on the same manager; without it light set 1
            // would stay on for whatever is drawn next.
            lights->PushLightState();
            lights->SetLightSet(1);
        }
        MjTaskRunDraw3D();
        hud->Draw3D();
        if (lights != nullptr) lights->PopLightState();
    }
    MjFrozenScreenCapture();
}

void MjDrawOpaque() {
    if (MjFrozenScreenActive()) return;
    if (g_MjTable.hud != nullptr) {
        g_MjTable.hud->DrawOverlay();
        g_MjTable.hud->DrawPortraits();
    }
    MjTaskRunDrawOpaque();
}

// Pausing is refused while the manual is open, while the result panel is asked for but not yet
// shown, while the blocking prompt is up, and while the table waits for a screen. The panel prompt
// stops blocking once kMjPromptResultShown is set. Without a root task there is no opinion, so
// loading before its creation does not block.
int32_t MjQueryPauseMode() {
    const MjVisit& v = g_MjVisit;
    if (v.rootTask == nullptr) return kPauseNoOpinion;
    if (v.manual != nullptr && !v.manual->IsIdle()) return kPauseBlocked;
    const uint32_t p = g_MjTable.promptFlags;
    if (((p & kMjPromptResultPanel) != 0 && (p & kMjPromptResultShown) == 0) || (p & kMjPromptBlocking) != 0)
        return kPauseBlocked;
    const MjTableMainTask* table = v.rootTask->child;
    if (table != nullptr && table->state == kMjTableWaitingForScreen) return kPauseBlocked;
    return kPauseNoOpinion;
}

// The gate for every pad helper and the mouse: input is dead while the lock is set or the camera
// shows a view other than 0.
bool MjIsInputFree() { return g_MjVisit.inputLock == 0 && ViewIndex() == 0; }

// Null unless keyboard and mouse are the active device and input is free, so callers must check
// the answer each time. The keyboard pointer is loaded once, so the test and the call see the same
// object.
InputMouse* MjMouseInUse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (!MjIsInputFree() || keyboard == nullptr || keyboard->GetActiveDevice() != kInputDeviceKeyboardMouse) return nullptr;
    return g_pInputMouse.load();
}

// Unlike MjPadTest and MjPadRepeat, this still reports buttons claimed with MjPadTake.
uint32_t MjPadHeld(uint32_t mask) {
    const PadButtonState* pad = Pad();
    return MjIsInputFree() && pad != nullptr ? pad->held & mask : 0;
}

uint32_t MjPadTest(uint32_t mask) {
    const PadButtonState* pad = Pad();
    mask &= ~g_MjVisit.padTaken;
    return MjIsInputFree() && pad != nullptr ? PadTestButtons(pad, mask) : 0;
}

uint32_t MjPadRepeat(uint32_t mask) {
    const PadButtonState* pad = Pad();
    mask &= ~g_MjVisit.padTaken;
    return MjIsInputFree() && pad != nullptr ? pad->GetRepeat(mask, kRepeatDelay, kRepeatInterval) : 0;
}

// Lets one handler claim a press so that later ones in the same update do not act on it too.
// MjPostUpdate drops the claims at its start and, when the tasks have run, at its end.
void MjPadTake(uint32_t mask) { g_MjVisit.padTaken |= mask; }

int32_t MjCursorUpDown(int32_t cursor, int32_t count) { return StepCursor(cursor, count, kPadUp, kPadDown); }
int32_t MjCursorLeftRight(int32_t cursor, int32_t count) { return StepCursor(cursor, count, kPadLeft, kPadRight); }

MjRootTask* MjCreateRootTask() {
    auto* root = static_cast<MjRootTask*>(MjTaskCreateRoot(&kRootOps, sizeof(MjRootTask)));
    // Set here because MjRootTaskInit leaves the state alone, and the root must begin by waiting
    // for the resources.
    if (root != nullptr) root->state = 2;
    return root;
}

void MjRootTaskInit(void* payload) {
    auto* root = static_cast<MjRootTask*>(payload);
    MjTableTasksReset();
    for (void*& t : g_MjTable.tasks) t = nullptr;
    g_MjTable.phase = 0;
    g_MjTable.step = 0;
    // Equal read and write positions make the event queue empty.
    g_MjTable.eventRead = g_MjTable.eventWrite = 0;
    g_MjTable.maxHands = 99;
    root->child = nullptr;
    auto* panel = static_cast<MjRootTask**>(MjTaskCreateChild(root, &kPanelOps, sizeof(MjRootTask*)));
    // PanelDraw2D reads the root through this pointer. If the task could not be created, the table
    // runs on without the panel.
    if (panel != nullptr) *panel = root;
    root->panelTask = panel;
}

void MjRootTaskUpdate(void* payload) {
    auto* root = static_cast<MjRootTask*>(payload);
    // States follow one another within a single call until one returns. In the frame the resources
    // arrive, the root goes 2, 0, 1 and on to waiting, so the table's main task is created without
    // a frame's delay.
    for (;;) {
        switch (root->state) {
            case 2:
                if (!RootResourcesIn()) return;
                // Needs the tile model and the texture pack loaded, so it may only follow the
                // check above.
                MjTileDrawInit();
                root->state = 0;
                break;
            case 0:
                if (CActionStage* stage = Stage()) stage->SetFlag3(0);
                MjTileSlotsCreate(root);
                root->state = 1;
                break;
            case 1:
                // A failed creation is retried next frame.
                root->child = MjCreateTableMainTask(root);
                if (root->child == nullptr) return;
                root->nextState = 1;
                root->state = kMjTableWaitingForScreen;
                break;
            case kMjTableWaitingForScreen:
                // The root rests here while its table runs. Once the child is killed, nextState 1
                // leads straight back to creating a new main task in the same call; state 0 is not
                // repeated, so the tile slot owner is created only once.
                if (root->child != nullptr && !MjTaskIsKilled(root->child)) return;
                root->state = root->nextState;
                root->child = nullptr;
                break;
            default:
                return;
        }
    }
}

// The fade and the countdown in MjPostUpdate share kMjLeaveFrames, so the mission finishes only
// after the screen has had time to go dark. The timer starts from the zero written at setup and is
// not reset here.
void MjBeginLeaving() {
    g_MjVisit.leaving = 1;
    CMissionCommand(nullptr).FadeScreen(1, kMjLeaveFrames, 0, 0);
}
