/*
 * Runs the office of the club-training game as a state machine driven once per frame by Update. A
 * menu choice or a finished activity usually puts the next state in m_pending and starts the
 * countdown m_fadeWait; when that runs out, Update makes the state current and EnterPending opens
 * it. Editing, training and the result are separate screens that the office creates, updates,
 * draws and deletes. They work on the current hostess's record, while m_snapshot keeps her values
 * from before the activity for the screens that follow. Story progress is read from and written to
 * numbered scenario flags, which also decide where a finished screen leads.
 */
#include "src/minigame/02CabaIkusei/cabaiku_office.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/number_parse.h"
#include "engine/input/input_binding.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_fade_length.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_visible_manager.h"
#include "src/action/screen_fade.h"
#include "src/app/shell_facade.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/entity/entity.h"
#include "src/file/file_cabaiku.h"
#include "src/human_preload.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"
#include "src/minigame/02CabaIkusei/cabaiku_cse.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "src/minigame/02CabaIkusei/mini02_caba_ikusei.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace cabaiku_office {

constexpr uint32_t kListenerSlot = 0, kListenerRow = 7;
constexpr int32_t kRepeatDelay = 30, kRepeatInterval = 2;
constexpr uint32_t kErrorCue = 1u << 16 | 29;
constexpr int32_t kMoneyCounter = 5;
constexpr int32_t kAllDressesTrophy = 18;
constexpr uint16_t kBlackPlatePriority = 0x3000;
constexpr uint16_t kArrivalPlatePriority = 0xffff;
constexpr uint16_t kFadePriorityOverMenu = 0x3000;
constexpr int32_t kMenuDelayFrames = 15;
constexpr int32_t kLongFade = 60;
constexpr float kScreenWidth = 1280.0f, kScreenHeight = 720.0f;
// Must stay in descending order: UpdateOfficeScreen announces the first entry that fits and stops
// there.
constexpr int32_t kRegularThresholds[14] = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100, 50, 30, 20, 10};
constexpr const char* kRegularsNotice = "馴染み客が%d人を\n越えました！";
constexpr const char* kOfficeNamePrompt = "名前を入力してください";

bool OfficeNamed(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void SetOfficeFlag(int32_t n, int32_t v) { CScenarioState::SetNamedFlag(n, v); }
void OfficeCue(uint32_t n) { snd_cue::Play(CabaikuCue(n), nullptr, 0, 0); }
// At least 1, because Update takes up m_pending when a running countdown reaches zero; a length of
// 0 would leave the next state waiting.
int32_t Fade() { return ActionStandardFadeFrames > 0 ? ActionStandardFadeFrames : 1; }
// Countdowns drop by 2 per update at double step. An odd one such as 15 ends 3, 1, 0, because the
// callers clamp at zero.
int32_t Step() { return FrameDoubleStep != 0 ? 2 : 1; }
CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)); }
bool TableReady(const CFileCSV* t) { return t != nullptr && t->loaded && t->result != 0; }

void QueueBlackQuad(uint16_t priority) {
    CSprite plate;
    plate.SetPosition(0.0f, 0.0f, priority);
    plate.SetUvMode(kSpriteUvCentred & ~0xF);  // anchored at its top-left corner
    plate.SetSize(kScreenWidth, kScreenHeight);
    plate.SetColor(0xff000000u);
    plate.Draw();
}

}  // namespace cabaiku_office
}  // namespace

using namespace cabaiku_office;

CCabaiku::CCabaiku() {
    InstallCabaikuHooks();
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(kListenerSlot, m_listener, kListenerRow);
    // Update returns early while this bit is set, so one left over from the last visit would keep
    // the new office from running.
    if (g_pCabaikuManager != nullptr) g_pCabaikuManager->m_flags &= ~kCbmCloseWhenMissionEnds;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_preload = new CStageHumanPreload(GetCabaikuPreloadSetName());
    vqd::heap_pop_category();
    m_girlDef = new CFileCabaikuGirlDef(kCabaikuGirlDefPath, 2, 0);
    m_dressupValue = new CFileCabaikuDressupValue(kCabaikuDressupValuePath, 2, 0);
    m_camera = CreateCamera();
    if (CActionCameraManager* cameras = Cameras()) {
        const uint32_t id = cameras->AddCamera(m_camera);
        if (id == kCameraIdFailure) {
            delete m_camera;
            m_camera = nullptr;
        } else {
            m_cameraId = int32_t(id);
            cameras->RequestSwitch(m_cameraId, 1, 0);
            // From here on the camera is reached through the manager's entry for this id. The cast
            // can give null, which is why later uses test m_camera.
            m_camera = dynamic_cast<CCameraCabaiku*>(cameras->FindCamera(m_cameraId));
        }
    }
    if (g_pCabaikuManager != nullptr && g_pCabaikuManager->GetTimeLayout() == nullptr)
        g_pCabaikuManager->StartTimeDisplay();
    m_layout = new CCSEObjAll(kCabaikuOfficeLayoutName, 0);
    TakeSnapshot();
    if (DecideEntryState()) m_music = int32_t(snd_stream::PlayAdxFade(kCabaikuOfficeMusic, 0, 100, 0, 0));
}

CCabaiku::~CCabaiku() {
    // The screens, m_info and m_cse were created with m_layout, and some with m_camera, so they go
    // before both.
    DeleteCabaikuScreen(m_result);
    DeleteCabaikuScreen(m_training);
    DeleteCabaikuScreen(m_edit);
    DeleteCabaikuScreen(m_info);
    delete m_cse;
    delete m_secondLayout;
    delete m_layout;
    // A camera with an id belongs to the camera manager's list and is removed by request; deleting
    // it here as well would free it behind the manager's back. Without an id the office still owns
    // it, and after a refused AddCamera the pointer is null, so the delete does nothing.
    if (m_cameraId != -1) {
        if (CActionCameraManager* cameras = Cameras()) cameras->RequestRemove(m_cameraId, 0, 0);
    } else {
        delete m_camera;
    }
    delete m_dressupValue;
    delete m_girlDef;
    delete m_preload;
    StopMusic(0);
    // Detached before it is deleted, so the device manager is not left holding a pointer to freed
    // memory.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_makeup.Clear();
}

// The office camera is an entity like any other: named, on the registry's active list and set up before the
// camera manager takes it.
CCameraCabaiku* CCabaiku::CreateCamera() {
    RaiseEntityLifecycleCounter();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CCameraCabaiku();
    vqd::heap_pop_category();
    camera->SetNameAndRegister(kCabaikuCameraName);
    return camera;
}

// A handle of -1 means no music. After a fading stop the handle is kept, so UpdateEdit can still
// ask whether the stream is playing and a later StopMusic(0) can cut the fade short; an immediate
// stop forgets it.
void CCabaiku::StopMusic(int32_t frames) {
    if (m_music != -1) snd_stream::Stop(uint32_t(m_music), frames);
    if (frames == 0) m_music = -1;
}

// Copies the raw value bytes, so later changes to the record leave the snapshot alone. With no
// valid record the previous snapshot stays as it was.
void CCabaiku::TakeSnapshot() {
    const CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (girl.IsValid()) std::memcpy(m_snapshot, girl.Values().Bytes(), sizeof m_snapshot);
}

void CCabaiku::ShowMenu() {
    if (m_cse != nullptr) m_cse->ShowMenu(m_menuChoice, m_flags);
}

// ---- the frame

void CCabaiku::Update(int32_t notReady) {
    // Reading the tables and building the layout come before the pause test below, so loading goes
    // on during a pause while the countdowns and activities stand still.
    const bool tablesLoaded = TableReady(m_girlDef) && TableReady(m_dressupValue);
    const bool charactersLoaded = m_preload == nullptr || m_preload->IsDone();
    // The visibility pass raises the world-ready flag once it has culled the scene and its people can be shown.
    const bool peopleShown = g_worldReady != 0;
    bool r = notReady != 0 || !charactersLoaded || !peopleShown || !tablesLoaded || m_layout == nullptr ||
             !m_layout->IsBuilt() || (g_pFont != nullptr && g_pFont->IsPageSetLoaded(0) == 0);
    // Done once, when both tables are in: the swatches are packed from the values just loaded, and
    // the training factors are read from the hostess table.
    if (tablesLoaded && (m_flags & kCabaikuTablesRead) == 0) {
        LoadDressupValues();
        PackDressupBytes();
        RefreshTrainingFactors();
        ApplyStoryStart();
        m_flags |= kCabaikuTablesRead;
    }
    if (m_layout != nullptr) {
        if (m_layout->IsBuilt()) {
            for (int32_t i = 0; i < m_layout->GetObjCount(); ++i)
                if (CSEObj* obj = m_layout->GetObj(i)) obj->m_flags &= ~kCseRunPaused;
        } else if (m_layout->Setup(0) != 0) {
            // The objects that work on the layout can be created only after Setup has succeeded,
            // so m_cse and m_info stay null until then and their users have to allow for it.
            m_cse = new CCabaikuCse(m_layout);
            m_info = CreateCabaikuInfo(m_layout);
            // ShowMenu does nothing while m_cse is null, so a menu state chosen before the layout
            // was built gets its menu here.
            if (m_state == kCabaikuStateMenu) ShowMenu();
            // The first reading counted the layout as not built. It is taken again without those
            // tests so that the office can open in this same update.
            r = notReady != 0 || !charactersLoaded || !peopleShown || !tablesLoaded ||
                (g_pFont != nullptr && g_pFont->IsPageSetLoaded(0) == 0);
        }
    }
    if (const auto* pause = dynamic_cast<const CActionSelectPause*>(GetActionById(kSelectPauseActionId));
        pause != nullptr && (pause->m_state == 1 || pause->m_state == 2 || pause->m_state == 5))
        return;
    if (g_pCabaikuManager != nullptr && (g_pCabaikuManager->m_flags & kCbmCloseWhenMissionEnds) != 0) return;
    // Flag 598 makes this a one-time step. It stands before the readiness test and so does not
    // wait for loading to end.
    if (!OfficeNamed(598)) {
        if (CActionBase* pauses = GetActionById(kPauseManagerId)) SetActionPauseFlags(pauses, 2);
        SetOfficeFlag(598, 1);
    }
    if (r) return;
    // Runs in the first ready frame. Draw covers the picture with a black quad until this bit is
    // set, so the screen fade has to take over the black here. From kCabaikuStateMenu up it then
    // clears over Fade() frames; lower states are left black until something starts another fade.
    if ((m_flags & kCabaikuReadyShown) == 0) {
        m_flags |= kCabaikuReadyShown;
        if (m_state >= kCabaikuStateMenu) {
            ScreenFadeSetAlpha(1.0f);
            m_fadeWait = Fade();
            ScreenFadeStart(Fade(), 0.0f, -1);
        } else {
            ScreenFadeStart(1, 1.0f, -1);
        }
    }
    const int32_t s = Step();
    // A confirmed menu choice waits here first, then becomes the countdown that hands over
    // m_pending. Choice 2 gets a countdown of 1 and no fade to black; the block below takes it to
    // 0 in this same update, so its state opens at once. The others get 60 under a fade to black,
    // which is 60 updates, or 30 at double step.
    if (m_menuDelay != 0) {
        m_menuDelay = std::max(m_menuDelay - s, 0);
        if (m_menuDelay != 0) return;
        m_fadeWait = m_menuChoice == 2 ? 1 : kLongFade;
        if (m_menuChoice != 2) ScreenFadeStart(m_fadeWait, 1.0f, -1);
        if (m_menuChoice == 0 || m_menuChoice == 3) StopMusic(m_fadeWait);
    }
    if (m_fadeWait != 0) {
        m_fadeWait = std::max(m_fadeWait - s, 0);
        if (m_fadeWait != 0) return;
        if (m_pending != kCabaikuNoPending) {
            if (m_state == kCabaikuStateMenu && m_cse != nullptr) m_cse->HideMenu();
            // The new state is set and m_pending cleared before EnterPending runs, because
            // EnterPending may set them again: the first setup queues the editor through
            // InitGirlFromDef. Clearing m_pending afterwards would lose that request.
            const int32_t p = m_pending;
            m_state = p;
            m_pending = kCabaikuNoPending;
            EnterPending(p);
        }
    }
    m_stateCopy = m_state;
    switch (m_state) {
    case kCabaikuStateEdit: UpdateEdit(); break;
    case kCabaikuStateTraining: UpdateTraining(); break;
    case kCabaikuStateStatus: UpdateStatus(); break;
    case kCabaikuStateArrival: UpdateOfficeScreen(); break;
    case kCabaikuStateResult: UpdateResult(); break;
    case kCabaikuStateMenu: UpdateMenu(); break;
    default: break;
    }
    // Skipped, like the state's own update, in frames where a countdown above has returned early.
    if (m_cse != nullptr) m_cse->Update();
    UpdateCabaikuScreen(m_info);
}

void CCabaiku::EnterPending(int32_t p) {
    switch (p) {
    case kCabaikuStateEdit: StartEdit(); return;
    case kCabaikuStateTraining: StartTraining(); return;
    case kCabaikuStateStatus: OpenStatus(); return;
    case kCabaikuStateWaiting:
        // The result of the roll is not needed here, because the manager keeps the chosen event
        // itself. No roll is made unless CabaikuUpdateDayFlags returns 0.
        if (CabaikuUpdateDayFlags(0) == 0 && g_pCabaikuManager != nullptr) g_pCabaikuManager->RollServiceEvent(0);
        if (OfficeNamed(652)) CheckRankChange(1);
        CabaikuUpdateTimePanel();
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
        return;
    case kCabaikuStateFirstSetup:
        InitGirlFromDef(true);
        RefreshTrainingFactors();
        return;
    case kCabaikuStateArrival: OpenOfficeScreen(); return;
    case kCabaikuStateLeave:
        if (g_pCabaikuManager != nullptr) {
            g_pCabaikuManager->ClearRequests();
            g_pCabaikuManager->ResetServiceEvent();
            // The same flag test as in UpdateOfficeScreen, which in this case hides the time icons
            // instead of closing the panel.
            if (OfficeNamed(991) && !OfficeNamed(996)) g_pCabaikuManager->m_flags |= kCbmClosingNotice;
        }
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
        return;
    default:
        // A value above kCabaikuStateLeave has no opening step of its own here and ends in the
        // menu under a fade-in. Other values without a case leave everything as it is.
        if (p > kCabaikuStateLeave) {
            m_fadeWait = Fade();
            ScreenFadeStart(Fade(), 0.0f, -1);
            m_state = kCabaikuStateMenu;
            ShowMenu();
        }
        return;
    }
}

void CCabaiku::Draw() {
    switch (m_state) {
    case kCabaikuStateEdit: DrawCabaikuScreen(m_edit); break;
    case kCabaikuStateTraining: DrawCabaikuScreen(m_training); break;
    case kCabaikuStateArrival: DrawCabaikuBlackPlate(); break;
    case kCabaikuStateResult: DrawCabaikuScreen(m_result); break;
    default: break;
    }
    if (m_cse != nullptr) m_cse->Draw();
    DrawCabaikuScreen(m_info);
    if ((m_flags & kCabaikuReadyShown) == 0) QueueBlackQuad(kBlackPlatePriority);
}

void DrawCabaikuBlackPlate() { QueueBlackQuad(kArrivalPlatePriority); }

// ---- activities

void CCabaiku::StartEdit() {
    // Taken before the editor can change the record, so the arrival screen can set the old values
    // against the new ones.
    TakeSnapshot();
    m_edit = CreateCabaikuEdit(m_camera, m_layout, m_snapshot, this);
    // Both flags are 0 while the editor is open and go back to 1 in UpdateEdit once it has
    // finished. The first depends on the hostess: number 2 uses flag 887.
    SetOfficeFlag(885 + GetCabaikuCurrentHostess(), 0);
    SetOfficeFlag(750, 0);
}

void CCabaiku::UpdateEdit() {
    if ((CabaikuScreenFlags(m_edit) & kCabaikuScreenFinished) == 0) {
        UpdateCabaikuScreen(m_edit);
        return;
    }
    DeleteCabaikuScreen(m_edit);
    if (m_camera != nullptr) m_camera->SnapToPreset(0);
    // A talk asked for while the editor was open is dropped. The talk data itself stays: the training
    // sequence of this visit plays its lessons' talks from it.
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->ResetRequest();
    SetOfficeFlag(885 + GetCabaikuCurrentHostess(), 1);
    SetOfficeFlag(750, 1);
    // With flag 996 set the arrival screen is skipped and the visit ends through
    // kCabaikuStateWaiting, which finishes the mission. Otherwise the arrival screen opens after a
    // countdown of 1.
    if (OfficeNamed(996)) {
        m_fadeWait = Fade();
        m_pending = kCabaikuStateWaiting;
        if (g_pCabaikuManager != nullptr) g_pCabaikuManager->Close();
    } else {
        m_fadeWait = 1;
        m_pending = kCabaikuStateArrival;
        // The menu may have faded the music out on the way here, so it is started again unless the
        // old stream is still running; starting it regardless would play it twice.
        if (m_music == -1 || !snd_stream::IsStarted(uint32_t(m_music)))
            m_music = int32_t(snd_stream::PlayAdxFade(kCabaikuOfficeMusic, 0, 100, 0, 0));
    }
}

void CCabaiku::StartTraining() {
    TakeSnapshot();
    m_training = CreateCabaikuTraining(m_camera, m_layout, m_snapshot);
}

void CCabaiku::UpdateTraining() {
    // Kept in a local because the flags decide the way back, and the screen they come from is
    // deleted below.
    const uint32_t flags = CabaikuScreenFlags(m_training);
    if ((flags & kCabaikuScreenFinished) == 0) {
        UpdateCabaikuScreen(m_training);
        return;
    }
    m_fadeWait = 1;
    if ((flags & kCabaikuTrainingBackToMenu) != 0) {
        // Makes menu choice 1 available again: UpdateMenu marked it as used when it was confirmed,
        // and a used choice is answered with the error cue.
        m_flags &= ~(1u << 1);
        m_pending = kCabaikuStateMenu;
    } else {
        m_pending = kCabaikuStateArrival;
    }
    DeleteCabaikuScreen(m_training);
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(2);
    if (m_camera != nullptr) m_camera->SnapToPreset(0);
}

void CCabaiku::OpenStatus() {
    const CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (m_cse != nullptr && girl.IsValid()) m_cse->OpenStatus(girl.Values().Bytes(), 1);
}

void CCabaiku::UpdateStatus() {
    if (m_cse == nullptr || !m_cse->CanCloseStatus()) return;
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if (pad == nullptr) return;
    if (PadTestButtons(pad, 1u << ConfirmButtonIndex) == 0 && PadTestButtons(pad, 1u << CancelButtonIndex) == 0) return;
    m_cse->CloseStatus();
    OfficeCue(6);
    // The state changes directly, without m_pending, so this countdown merely holds back menu
    // input for half a fade. A Fade() of 1 gives 0 and no wait.
    m_fadeWait = Fade() / 2;
    m_state = kCabaikuStateMenu;
    ShowMenu();
}

void CCabaiku::OpenOfficeScreen() {
    // Raises the fade to priority 0xffff, the same as the black plate Draw queues in this state.
    // UpdateOfficeScreen puts 0x3000 back once the status is done, and a new way out of this state
    // has to do so too.
    ScreenFadeSetPriority(uint16_t(-1));
    // Unlike OpenStatus, this passes the snapshot rather than the live record, with 0 as the
    // second argument.
    if (m_cse != nullptr) m_cse->OpenStatus(m_snapshot, 0);
}

void CCabaiku::UpdateOfficeScreen() {
    if (m_cse == nullptr) return;
    // The screen is checked in three stages. While it can be closed, the code waits for the
    // confirm button; once it is done, the next state is chosen; before either, the end of the
    // comparison triggers the trophy and the notice a single time, guarded by
    // kCabaikuNoticeHandled.
    if (m_cse->CanCloseArrival()) {
        const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
        if (pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0) {
            m_cse->CloseStatus();
            OfficeCue(6);
        }
        return;
    }
    if (m_cse->IsStatusDone()) {
        ScreenFadeSetPriority(kFadePriorityOverMenu);
        if (m_camera != nullptr) m_camera->SnapToPreset(0);
        // The first match decides. Flag 653 leaves the office even if 650 to 652 are set too. With
        // one of those three the menu comes back under a fade-in and the music plays on, hence the
        // early return. With none of them the visit ends through kCabaikuStateWaiting.
        if (OfficeNamed(653)) {
            if (g_pCabaikuManager != nullptr) {
                if (OfficeNamed(991) && !OfficeNamed(996)) g_pCabaikuManager->HideTimeIcons();
                else g_pCabaikuManager->Close();
            }
            m_pending = kCabaikuStateLeave;
        } else if (OfficeNamed(651) || OfficeNamed(652) || OfficeNamed(650)) {
            m_state = kCabaikuStateMenu;
            ShowMenu();
            m_fadeWait = Fade();
            ScreenFadeStart(Fade(), 0.0f, -1);
            return;
        } else {
            m_pending = kCabaikuStateWaiting;
        }
        m_fadeWait = Fade();
        StopMusic(Fade());
        return;
    }
    if (!m_cse->IsComparisonEnded() || (m_flags & kCabaikuNoticeHandled) != 0) return;
    if ((m_flags & kCabaikuAllDressesOwned) != 0) UnlockTrophy(kAllDressesTrophy);
    const CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (girl.IsValid()) {
        const int32_t now = girl.Values().Regulars();
        const int32_t before = CabaikuValues(m_snapshot).Regulars();
        // Announces the highest threshold crossed since the snapshot. Going from 45 regulars to
        // 120 skips 1000 to 200 as not reached and stops at 100, so 50, crossed as well, is not
        // mentioned. From 100 to 120 nothing is announced, since 100 had already been reached.
        for (int32_t threshold : kRegularThresholds) {
            if (now < threshold || before >= threshold) continue;
            char text[96];
            std::snprintf(text, sizeof text, kRegularsNotice, threshold);
            if (g_pCabaikuManager != nullptr) g_pCabaikuManager->ShowNotice(0, text);
            break;
        }
    }
    m_flags |= kCabaikuNoticeHandled;
}

void CCabaiku::StartResult() {
    // The snapshot's values are followed by three 32-bit figures, lowest byte first: 300 guests
    // become 44, 1, 0, 0. The block lives only for this call, so the result screen may read it
    // only while it is being created.
    uint8_t block[cabaiku_block::kValuesBytes + 12];
    std::memcpy(block, m_snapshot, cabaiku_block::kValuesBytes);
    const int32_t figures[3] = {m_figures.guests, m_figures.requestsMet, m_figures.serviceBonus};
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t b = 0; b < 4; ++b)
            block[cabaiku_block::kValuesBytes + 4 * k + b] = uint8_t(uint32_t(figures[k]) >> (8 * b));
    m_result = CreateCabaikuResult(m_camera, m_layout, block);
}

void CCabaiku::UpdateResult() {
    if ((CabaikuScreenFlags(m_result) & kCabaikuResultDone) == 0) {
        UpdateCabaikuScreen(m_result);
        return;
    }
    DeleteCabaikuScreen(m_result);
    if (m_camera != nullptr) m_camera->SnapToPreset(0);
    const CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (girl.IsValid() && g_pSaveData != nullptr)
        g_pSaveData->AddCounter(kMoneyCounter, girl.Values().Sales() / 2 * 1000, 0, 0, 4);
    // Entered directly, without m_pending or a countdown, so EnterPending is not involved and the
    // arrival screen has to be opened by hand.
    m_state = kCabaikuStateArrival;
    OpenOfficeScreen();
}

void CCabaiku::UpdateMenu() {
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    const bool decide = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    if (!decide) {
        if (StepMenuCursor(m_menuChoice, kCabaikuMenuItems, 0) && m_cse != nullptr) m_cse->MoveMenuCursor(m_menuChoice);
        return;
    }
    const int32_t choice = m_menuChoice;
    // The low bits of m_flags, one per menu item, mark the choices already used, so the office's
    // other flags must stay clear of them.
    if ((m_flags >> choice & 1u) != 0) {
        snd_cue::Play(kErrorCue, nullptr, 0, 0);
        return;
    }
    m_menuDelay = kMenuDelayFrames;
    OfficeCue(6);
    if (m_cse != nullptr) m_cse->ConfirmMenu(choice);
    // The item number is also the number of the state it opens, so the order of the menu and the
    // first state values have to change together. Choice 2 is not marked as used and can be taken
    // again.
    m_pending = choice;
    if (choice != 2) m_flags |= 1u << choice;
}

bool CCabaiku::StepMenuCursor(int8_t& cursor, int32_t count, int32_t base) {
    const int8_t before = cursor;
    if (InputMouse* mouse = ActiveMouse()) {
        // Starts from the present cursor, so a mouse outside the rows, which lie 35 apart (51, 86,
        // 121), moves nothing.
        int32_t hovered = cursor;
        for (int32_t i = 0; i < count; ++i)
            if (mouse->IsCursorInRect(51, 51 + 35 * i, 33, 204)) hovered = base + i;
        cursor = int8_t(hovered);
        mouse->UpdateClickCommand();
    }
    // During a countdown the mouse may still move the cursor, but the pad is not read.
    if (m_fadeWait != 0) {
        if (cursor != before) OfficeCue(5);
        return cursor != before;
    }
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    const uint32_t repeat = pad != nullptr ? pad->GetRepeat(kPadMenuUp | kPadMenuDown, kRepeatDelay, kRepeatInterval) : 0;
    const int32_t last = base + count - 1;
    int32_t c = cursor;
    // The stop at an end lasts while a direction is held, through the frames between its repeats too.
    if (pad == nullptr || (pad->held & (kPadMenuUp | kPadMenuDown)) == 0) m_flags &= ~kCabaikuMenuCursorAtEnd;
    // Holding a direction stops at the end of the list, and a new press wraps round. With base 0
    // and count 4, holding down from row 2 reaches 3 and sets the bit, so further repeats add
    // nothing. After a release the next press gives 4, which wraps to 0; the bit is set again by
    // that press, so the cursor rests there until the next release.
    if ((repeat & kPadMenuDown) != 0) {
        if ((m_flags & kCabaikuMenuCursorAtEnd) == 0) ++c;
        if (c >= last) m_flags |= kCabaikuMenuCursorAtEnd;
    } else if ((repeat & kPadMenuUp) != 0) {
        if ((m_flags & kCabaikuMenuCursorAtEnd) == 0) --c;
        if (c <= base) m_flags |= kCabaikuMenuCursorAtEnd;
    }
    if (count > 0) {
        if (c > last) c = base;
        if (c < base) c = last;
    }
    cursor = int8_t(c);
    if (cursor != before) OfficeCue(5);
    return cursor != before;
}

// ---- data tables

int32_t CCabaiku::GirlDefInt(int32_t column) const {
    // The row is the current hostess. Without a table any column reads 0, so the methods that copy
    // these numbers into the record belong after the tables have loaded.
    return m_girlDef != nullptr ? m_girlDef->GetInt(uint32_t(GetCabaikuCurrentHostess()), uint32_t(column)) : 0;
}

void CCabaiku::LoadDressupValues() {
    if (m_dressupValue != nullptr) m_makeup.Load(*m_dressupValue);
}

void CCabaiku::PackDressupBytes() { m_makeup.PackSwatches(); }

uint32_t CCabaiku::GetMakeupColorCount(int32_t row) const {
    if (row < 0 || row >= kCabaikuMakeupRows || m_dressupValue == nullptr) return 0;
    return m_dressupValue->CountChoices(kCabaikuMakeupRowNames[row]);
}

float* CCabaiku::GetMakeupColor(float* out, int32_t row, int32_t index) const {
    const CabaikuMakeupEntry* e = m_makeup.Entry(row, index, m_makeup.Count(row));
    // An unknown row or index leaves the output as the caller filled it.
    if (out == nullptr || e == nullptr) return out;
    // Scales the table's numbers for the caller: 180, 50, 60 become 0.5, 0.5, 0.8. The third is
    // squeezed into the upper half, so 0 gives 0.5 and 100 gives 1.0. The fourth is written as 0,
    // whatever the entry holds.
    out[0] = e->hsva[0] / 360.0f;
    out[1] = e->hsva[1] / 100.0f;
    out[2] = e->hsva[2] / 200.0f + 0.5f;
    out[3] = 0.0f;
    return out;
}

uint32_t CCabaiku::GetMakeupSwatch(int32_t row, int32_t index) const { return m_makeup.Swatch(row, index); }

void CCabaiku::ApplyMakeupToModel(int32_t row, int32_t index, const char* noneName) {
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    m_makeup.ApplyTo(girl, row, index, noneName);
}

void CCabaiku::InitGirlFromDef(bool startEditor) {
    using namespace cabaiku_block;
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (!girl.IsValid()) return;
    CabaikuValues v = girl.Values();
    // Columns 1 to 5 of the table go to these five fields in this order, so the list has to follow
    // the table.
    const uint32_t fiveAt[5] = {kMotivationAt, kStressAt, kLooksAt, kIntelligenceAt, kConversationAt};
    for (int32_t k = 0; k < 5; ++k) v.Set(fiveAt[k], GirlDefInt(1 + k));
    v.Bytes()[kDefinedStyleAt] = uint8_t(GirlDefInt(6));
    for (int32_t k = 0; k < 4; ++k) v.Set(kStoredStyleAt + 2 * uint32_t(k), GirlDefInt(7 + k));
    v.Set(kLuckAt, GirlDefInt(11));
    girl.SetSelection(96, GirlDefInt(12));
    girl.SetSelection(97, GirlDefInt(13));
    // Column c goes to selection 86 + c, so columns 14 to 31 fill selections 100 to 117.
    for (int32_t c = 14; c <= 31; ++c) girl.SetSelection(uint32_t(86 + c), GirlDefInt(c));
    v.Set(kRankAt, kCabaikuWorstRank);
    // Pairs of makeup row and the selection that holds its choice. The selections must be filled
    // before this loop reads them back: row 4 takes selection 112, which came from column 26.
    const int32_t sel[8][2] = {{0, 101}, {1, 103}, {2, 105}, {3, 107}, {4, 112}, {5, 115}, {7, 117}, {10, 97}};
    for (const auto& [row, at] : sel) ApplyMakeupToModel(row, girl.Selection(uint32_t(at)), nullptr);
    // Row 6 can be switched off. The cast to a byte makes a stored -1 and a stored 255 both mean
    // no pupil, and then selection 110 is ignored.
    if (uint8_t(girl.Selection(109)) == 255) ApplyMakeupToModel(6, 0, "PUPIL_NONE");
    else ApplyMakeupToModel(6, girl.Selection(110), nullptr);
    if (startEditor) {
        m_fadeWait = 1;
        m_pending = kCabaikuStateEdit;
    }
}

void CCabaiku::RefreshTrainingFactors() {
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (!girl.IsValid()) return;
    CabaikuValues v = girl.Values();
    // Starts again from the table and not from the stored luck, so repeated calls do not pile up
    // the accessory's 5000.
    int32_t luck = GirlDefInt(11);
    if (GetWornAccessory(2, nullptr) == 6) luck = std::clamp(luck + 5000, 0, int32_t(kCabaikuValueMax));
    v.Set(cabaiku_block::kLuckAt, luck);
    int32_t m = GirlDefInt(1), s = GirlDefInt(2);
    // Raises motivation and lowers stress by the same amount, and the two accessories below add
    // up. With 1000 and 500 in the table, bonuses of 1000 and 2000 give 4000 and -2500, so the
    // stress factor can be negative.
    const auto move = [&](int32_t amount) {
        m += amount;
        s -= amount;
    };
    switch (GetWornAccessory(5, nullptr)) {
    case 0: move(1000); break;
    case 1: move(2000); break;
    case 2: move(4000); break;
    default: break;
    }
    // The numbering runs the other way from the switch above: here 0 is the strongest accessory,
    // there it is 2.
    switch (GetWornAccessory(6, nullptr)) {
    case 2: move(1000); break;
    case 1: move(2000); break;
    case 0: move(4000); break;
    default: break;
    }
    CActionCabaikuManager* manager = g_pCabaikuManager;
    // The luck is already in the record by now; the factors live in the manager and are dropped
    // without one.
    if (manager == nullptr) return;
    manager->SetFactor(kCabaikuMotivationFactor, int16_t(m));
    manager->SetFactor(kCabaikuStressFactor, int16_t(s));
    const CabaikuFactor rest[7] = {kCabaikuLooksFactor, kCabaikuIntelligenceFactor, kCabaikuConversationFactor,
                                   kCabaikuNeatFactor,  kCabaikuGorgeousFactor,     kCabaikuIdolFactor,
                                   kCabaikuGalFactor};
    // Column 6 is left out because it holds the style byte that InitGirlFromDef stores, not a
    // factor.
    const int32_t columns[7] = {3, 4, 5, 7, 8, 9, 10};
    for (int32_t k = 0; k < 7; ++k) manager->SetFactor(rest[k], int16_t(GirlDefInt(columns[k])));
}

// ---- small services

// The character pack each raised hostess needs is data of the hostess set, filled in by whoever ships it;
// an empty name preloads nothing.
const char* CabaikuPreloadSetNames[4] = {"", "", "", ""};
const char* GetCabaikuPreloadSetName() { return CabaikuPreloadSetNames[GetCabaikuCurrentHostess()]; }

bool IsCabaikuEditing() {
    const auto* game = dynamic_cast<const CActionMini02CabaIkusei*>(GetActionById(kMini02CabaIkuseiActionId));
    return game != nullptr && game->GetOffice() != nullptr && game->GetOffice()->GetState() == kCabaikuStateEdit;
}

void CabaikuUpdateTimePanel() {
    if (g_pCabaikuManager == nullptr) return;
    // Flag 652 is tested first, so the phase is 2 even when 651 is set as well; with neither it is
    // 0.
    g_pCabaikuManager->SetTimePhase(OfficeNamed(652) ? 2 : (OfficeNamed(651) ? 1 : 0));
}

void CabaikuCheckName() {
    const CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    bool usable = false;
    if (girl.IsValid() && girl.Values().Name()[0] != 0) {
        // A full name field has no terminator, so the name is copied into a buffer one byte longer
        // before the font reads it as a string.
        char name[cabaiku_block::kNameBytes + 1];
        std::memcpy(name, girl.Values().Name(), cabaiku_block::kNameBytes);
        name[cabaiku_block::kNameBytes] = '\0';
        if (g_pFont != nullptr) g_pFont->ResetDrawState();
        // Without a font the glyphs cannot be checked, and a name that is not empty counts as
        // usable.
        usable = g_pFont == nullptr || !g_pFont->HasMissingGlyph(name);
    }
    // The two flags are kept opposite. Clearing 649 for an empty or unusable name is what lets
    // CabaikuRequestNameEntry open the popup again.
    SetOfficeFlag(752, usable ? 0 : 1);
    SetOfficeFlag(649, usable ? 1 : 0);
}

void CabaikuRequestNameEntry() {
    if (OfficeNamed(649)) return;
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (!girl.IsValid()) return;
    // The popup is given the record's own name field, with the built-in name of the current
    // hostess beside it.
    OpenTextInputPopup(kOfficeNamePrompt, CabaikuGirlDefaultName(uint32_t(GetCabaikuCurrentHostess())),
                       reinterpret_cast<char*>(girl.Values().Bytes() + cabaiku_block::kNameAt));
    // Set as soon as the popup is asked for, so repeated calls do not open a second one.
    SetOfficeFlag(649, 1);
}
