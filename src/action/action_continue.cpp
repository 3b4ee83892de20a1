/*
 * Drives two screens: a three-row continue menu and a game-over layout with its own music. The
 * menu is a state machine whose handlers write nextState for the following Update to take over.
 * Its outcome is left in fields such as finished, easyChosen and restartValue, and its last step
 * raises the shared continue count that helps decide when the easy offer appears. The game-over
 * screen is polled through PrepareReady, set going by Start, and then polled through IsFinished.
 */
#include "src/action/action_continue.h"

#include <cstring>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_yes_no.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/file/load_game.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_resume.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {

constexpr uint32_t kContinueDrawPass = 0x400000;
constexpr int32_t kContinueListenerRow = 7;
constexpr int32_t kContinueBlinkFrames = 30;
constexpr int32_t kContinueLoadDelay = 5;
// Bits 1 to 8 of the system state; RunAfterLoad waits while any of them is set.
constexpr uint32_t kContinuePauseBits = 0x1FE;
constexpr int32_t kContinueRenderTarget = 2;
constexpr int32_t kContinueYesNoId = 88;
constexpr int32_t kContinueRootId = 0;
// The two LoadResumePoint results that RunAfterLoad accepts; any other value counts as a refused
// game.
constexpr int32_t kContinueResumedKindA = 106;
constexpr int32_t kContinueResumedKindB = 300;
constexpr int32_t kGameOverMusicStreamCategory = 9;
constexpr const char* kGameOverMusic = "data/sound/stream/gameover.adx";

// The difficulty the game is played at now: 0 easy, 1 normal, 2 hard, 3 extra hard.
int32_t ContinueDifficulty() {
    // Without save data the answer is 1, the one difficulty at which Confirm considers the easy
    // offer.
    return g_pSaveData != nullptr ? g_pSaveData->m_image[game_data::kDifficultyAt] : 1;
}

// The scenario the first raised flag of the scenario data's trigger groups starts (as the title asks it);
// -1 when none.
int32_t FindContinueStartedScenario() {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->FindStartedScenario() : -1;
}

}  // namespace

// Does nothing when the screen is not up. Otherwise the menu starts at the screen's next Update,
// replacing any state already requested.
void ShowContinueMenu() {
    if (auto* screen = dynamic_cast<CActionContinue*>(GetActionById(kContinueActionId)))
        screen->nextState = eContinueMenu;
}

// Flag bit 31 blocks the offer, but an active escape or pursuit mission lifts the block.
bool IsEasyOfferBlocked() {
    return IsMissionFlagBit31() != 0 && IsEscapeMissionActive() == 0 && IsPursuitMissionActive() == 0;
}

// ---- continue screen

CActionContinue::CActionContinue(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // SetUp writes 30 to waitFrames, so the 60 has to come after it. Idle does not count it down;
    // the wait starts when the menu state runs.
    SetUp();
    nextState = eContinueIdle;
    waitFrames = 60;
    BuildMenu();
}

CActionContinue::~CActionContinue() {
    DropListener();
    delete menuWindow;
    menuWindow = nullptr;
}

// Runs from the constructor and again from eContinueSetUp; the null test keeps a second run from
// attaching over a listener still held.
void CActionContinue::SetUp() {
    waitFrames = 30;
    if (padListener == nullptr) COwnedSIXAXISListener::Attach(&padListener, 0, kContinueListenerRow);
}

void CActionContinue::DropListener() { COwnedSIXAXISListener::Release(&padListener); }

void CActionContinue::BuildMenu() {
    menuWindow = new CSpriteSelectWindow();
    menuWindow->SetPosition(640.0f, 360.0f);
    // The rows sit at -40, 0 and 40, centred on the middle one.
    for (int32_t i = 0; i < 3; ++i)
        menuWindow->SetItem(i, 0.0f, float(i - 1) * 40.0f, 4, ContinueMenuTexts[i], -1);
    // The width depends on the middle text alone, counted in bytes plus two, at 24 units each: 10
    // bytes give (10 + 2) * 24 = 288. A longer text in another row would not widen the window.
    const char* longest = ContinueMenuTexts[1] != nullptr ? ContinueMenuTexts[1] : "";
    menuWindow->SetSize(float((std::strlen(longest) + 2) * 24), 200.0f);
    menuWindow->SetCursor(0);
    menuWindow->SetWindowPriority(0x2000);
    menuWindow->SetCursorPriority(0x2000);
    menuWindow->m_textPriority = 0x1000;
}

void CActionContinue::CreateDrawNode() { new CDrawBase(this, nullptr, kContinueDrawPass, 1); }

void CActionContinue::Cue(uint32_t cue) {
    lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, 18);
}

void CActionContinue::Update() {
    // -1 means no request. The request is taken before the switch, so a state set by a handler
    // first runs on the next frame, and a handler that leaves nextState alone runs again.
    if (nextState != -1) {
        state = nextState;
        nextState = -1;
    }
    switch (state) {
    case eContinueSetUp:
        SetUp();
        nextState = eContinueIdle;
        break;
    case eContinueMenu: RunMenu(); break;
    case eContinueAskEasy:
    case eContinueWaitFirstAnswer:
    case eContinueWaitSecondAnswer: RunEasyOffer(); break;
    case eContinueLoadSlot: RunLoadSlot(); break;
    case eContinueAfterLoad: RunAfterLoad(); break;
    case eContinueFinish: Finish(); break;
    default: break;
    }
}

void CActionContinue::MoveCursor(int32_t to) {
    cursor = to;
    Cue(kContinueCueCursor);
    if (menuWindow != nullptr) menuWindow->SetCursor(cursor);
}

void CActionContinue::RunMenu() {
    if (padListener == nullptr) return;
    if (waitFrames > 0) {
        --waitFrames;
        return;
    }
    // Once loading is chosen, the menu takes no input: this waits for the blink to end, opens the
    // load screen, and then returns every frame while that screen exists.
    if (loadChosen != 0) {
        if (GetActionById(kLoadGameActionId) != nullptr || (menuWindow != nullptr && menuWindow->IsBlinking())) return;
        if (auto* load = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameActionId, GetActionById(kContinueRootId))))
            load->Begin(0, 0, 0, 1, 0, 0);
        return;
    }
    // A load screen closed without a confirmed slot just clears the mark, and the menu carries on
    // in this same frame.
    if (loadClosed != 0) {
        loadDelay = kContinueLoadDelay;
        if (loadConfirmed != 0)
            nextState = eContinueLoadSlot;
        else
            loadClosed = 0;
    }
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->m_changed != 0) {
        // Starting from the current row means a hit on that row changes nothing, so mouse movement
        // within it does not replay the cursor cue.
        int32_t row = cursor;
        if (mouse->HitTestList(300, 444, 400, 40, 5, 3, &row) && row != cursor && row >= 0 && row < 3) MoveCursor(row);
        mouse->UpdateClickCommandFor(0);
    }
    const PadButtonState* pad = padListener->GetInputState();
    if (pad == nullptr) return;
    if (pad->GetRepeat(kPadMenuUp, 30, 2) != 0) {
        // Adding 2 steps back by one without going negative: from row 0, (0 + 2) % 3 = 2, the last
        // row.
        MoveCursor((cursor + 2) % 3);
        return;
    }
    if (pad->GetRepeat(kPadMenuDown, 30, 2) != 0) {
        MoveCursor((cursor + 1) % 3);
        return;
    }
    if (PadTestButtons(pad, 1u << ConfirmButtonIndex) == 0) return;
    Confirm();
}

void CActionContinue::Confirm() {
    if (menuWindow != nullptr) menuWindow->StartBlink(kContinueBlinkFrames);
    waitFrames = kContinueBlinkFrames;
    Cue(kContinueCueDecide);
    switch (cursor) {
    case eContinueRetry:
        if (ContinueDifficulty() != 1) {
            // Nothing more to ask: the pad goes back to the game at once.
            finished = 1;
            CActInputDeviceManager::DetachListener(padListener);
            nextState = eContinueFinish;
            break;
        }
        // The offer comes on odd counts only. Finish adds one per pass, so a count of 1 asks, 2
        // goes straight back to the game, and 3 asks again.
        if ((MissionGlobals().continueCount & 1) != 0 && !IsEasyOfferBlocked()) {
            nextState = eContinueAskEasy;
            break;
        }
        finished = 1;
        nextState = eContinueFinish;
        break;
    // The state stays eContinueMenu; RunMenu sees loadChosen once waitFrames has run out and opens
    // the load screen from there.
    case eContinueLoadAndRetry: loadChosen = 1; break;
    default:
        finished = 1;
        nextState = eContinueFinish;
        break;
    }
}

// The dialog is handed the address of a member of this screen, and is created with this screen as
// its parent. RunEasyOffer reads that member once the dialog is gone.
void CActionContinue::Ask(int32_t question, int32_t* answer) {
    CreateAction(kContinueYesNoId, this);
    if (auto* dialog = dynamic_cast<CActionReturnYesNo*>(GetActionById(kContinueYesNoId))) dialog->Setup(question, answer);
}

// Two questions in a row: yes to both sets easyChosen, no to the first retries without it, and no
// to the second returns to the first.
void CActionContinue::RunEasyOffer() {
    if (state == eContinueAskEasy) {
        if (menuWindow != nullptr && menuWindow->IsBlinking()) return;
        Ask(kContinueEasyQuestion, &easyAnswer);
        nextState = eContinueWaitFirstAnswer;
        return;
    }
    // The 30 frames set by Confirm are counted here, with the first question already up; no answer
    // is read before they have passed.
    if (waitFrames > 0) {
        --waitFrames;
        return;
    }
    if (GetActionById(kContinueYesNoId) != nullptr) return;
    if (state == eContinueWaitFirstAnswer) {
        if (easyAnswer == 1) {
            Ask(kContinueEasyConfirmQuestion, &easyConfirm);
            nextState = eContinueWaitSecondAnswer;
        } else {
            finished = 1;
            nextState = eContinueFinish;
        }
        return;
    }
    if (easyConfirm == 1) {
        finished = 1;
        easyChosen = 1;
        nextState = eContinueFinish;
    } else {
        // The earlier yes is cleared before asking again, so it cannot be taken for the new
        // answer.
        easyAnswer = 0;
        Ask(kContinueEasyQuestion, &easyAnswer);
        nextState = eContinueWaitFirstAnswer;
    }
}

// Lets the blink and then the loadDelay frames pass before loading. The result of LoadSlot is not
// looked at here; RunAfterLoad judges the loaded game by its resume point.
void CActionContinue::RunLoadSlot() {
    if (menuWindow != nullptr && menuWindow->IsBlinking()) return;
    if (loadDelay > 0) {
        --loadDelay;
        return;
    }
    if (g_pSaveData != nullptr) g_pSaveData->LoadSlot(0, 0, loadSlot);
    nextState = eContinueAfterLoad;
}

void CActionContinue::RunAfterLoad() {
    if (TestSystemStateFlags(kContinuePauseBits) != 0) return;
    const int32_t kind = LoadResumePoint(GetCurrentMission(), 0);
    // Kept as the restart value unless a started scenario replaces it below.
    restartValue = kind;
    if (kind != kContinueResumedKindA && kind != kContinueResumedKindB) {
        // A refused game goes back to the menu with the load answered, so that the same slot is not loaded
        // again and again.
        loadDelay = kContinueLoadDelay;
        restartValue = -1;
        loadClosed = loadConfirmed = loadChosen = 0;
        nextState = eContinueMenu;
        return;
    }
    if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId)))
        encounters->Reset();
    // From here on the loaded game is accepted: the mission stack and mission values of the game
    // left behind are cleared before the restart is chosen.
    if (g_missionStack != nullptr) g_missionStack->Drop();
    ResetMissionVal();
    finished = 1;
    // A scenario started by the loaded flags takes precedence, and its second word becomes the
    // restart value. With -1, the 106 or 300 from the resume point stands.
    const int32_t scenario = FindContinueStartedScenario();
    if (scenario != -1 && g_pScenarioManager != nullptr) {
        g_pScenarioManager->SetCurrentScenario(scenario);
        restartValue = int32_t(g_pScenarioManager->GetScenarioWord2(uint32_t(scenario)));
    }
    MissionGlobals().loadedGame = 1;
    nextState = eContinueFinish;
}

// Every way out of the menu ends here, so the count rises after a load as well as after a retry.
// Without its listener the screen stops drawing.
void CActionContinue::Finish() {
    ++MissionGlobals().continueCount;
    DropListener();
    nextState = eContinueIdle;
}

void CActionContinue::Draw() {
    if (padListener == nullptr) return;
    // While the load screen is in use, only the chosen row's remaining blink is drawn, without the
    // black background.
    if (loadChosen != 0) {
        if (menuWindow != nullptr && menuWindow->IsBlinking()) menuWindow->DrawBlink();
        return;
    }
    if (loadClosed != 0 && loadConfirmed != 0) return;
    if ((state == eContinueMenu || state == eContinueAskEasy) && menuWindow != nullptr) menuWindow->DrawBlink();
    // The background is drawn last but at depth 0xC000, against 0x2000 and 0x1000 for the menu;
    // the depth, not the call order, keeps it behind.
    CSprite black;
    black.Reset();
    black.SetPosition(0.0f, 0.0f, 0xC000);
    black.SetUvMode(0);
    black.SetSize(CRenderTarget::GetWidth(kContinueRenderTarget), CRenderTarget::GetHeight(kContinueRenderTarget));
    black.SetColor(0xFF000000u);
    black.Draw();
}

// ---- game-over screen

CActionGameOver::CActionGameOver(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    music = snd_stream::PrepareAdx(kGameOverMusic, kGameOverMusicStreamCategory, 0);
    layout = new CCSEObjAll("pjs_gameover", 0);
}

CActionGameOver::~CActionGameOver() {
    if (snd_stream::IsActive(music)) snd_stream::Stop(music, 0);
    delete layout;
    layout = nullptr;
}

// Meant to be called repeatedly until it returns true; layoutReady and bgmStopped make sure the
// layout setup and the music stop each take effect once.
bool CActionGameOver::PrepareReady() {
    if (layoutReady == 0 && layout != nullptr && layout->Setup(1) == 1) {
        if (CSEObj* object = layout->GetObj(0)) {
            // Object 0 is held and hidden until Start releases it, so its animation does not show
            // early.
            object->m_flags |= kCseHeld;
            object->SetHidden(1);
            object->m_priority = 0x2000;
        }
        layoutReady = 1;
    }
    // Without a layout (none, or one whose project could not be read) there is nothing to show: the screen is
    // ready once the music is dealt with, so the mission waiting on it goes on.
    if (layoutReady == 0 && layout != nullptr && !layout->HasFailed()) return false;
    // Without a music stream there is nothing to wait for: the battle music is stopped at once.
    const bool noMusic = !snd_stream::IsValidHandle(music);
    if ((noMusic || snd_stream::IsPlaying(music)) && bgmStopped == 0) {
        // Raised even when no music manager is found, since the return below would otherwise stay
        // false.
        bgmStopped = 1;
        if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId))) {
            const int32_t fps = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
            // Half a second in frames: 30 at 60 frames per second.
            bgm->StopBattleBgm(fps / 2);
        }
    }
    return (layout == nullptr || layout->IsBuilt() || layout->HasFailed()) && bgmStopped != 0;
}

// Releases what PrepareReady held back and starts the prepared music, whose start result is
// returned. With no layout only the music starts.
int32_t CActionGameOver::Start() {
    started = 1;
    if (CSEObj* object = layout != nullptr ? layout->GetObj(0) : nullptr) {
        object->m_flags &= ~kCseHeld;
        object->SetHidden(0);
    }
    return snd_stream::StartPreparedAdx(music, 0, 100);
}

bool CActionGameOver::IsFinished() const {
    if (layout == nullptr || layout->HasFailed()) return true;
    const CSEObj* object = layout->GetObj(0);
    // A built layout without object 0, or whose object has lost its record, has nothing to play to an end:
    // like a layout that failed, it finishes, so the mission waiting on it goes on.
    if (object == nullptr || object->m_record == nullptr) return layout->IsBuilt();
    // The screen stays for kFinishFramesPastEnd frames after the animation: with an end of 120 and
    // m_time at 120, it finishes once m_timePastEnd reaches that constant.
    const float end = float(object->m_record->GetAnimEnd(object->m_animIndex));
    return object->m_time + object->m_timePastEnd >= end + float(kFinishFramesPastEnd);
}
