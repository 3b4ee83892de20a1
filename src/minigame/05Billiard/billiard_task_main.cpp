// The flow of one visit to the billiards hall.
#include "src/minigame/05Billiard/billiard_task_main.h"

#include <cmath>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/human.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/pad_settings.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_billiard {

// One row per play context, 0 to 6. The first value holds the flag bits the code below tests, the
// last the rule set. In the last row 7 contains bit 0x1, so ChooseRule leaves the second player
// human there; 6 and 2 lack it, so a CPU plays.
const BilliardContextRow BilliardContextRows[7] = {
    {6, {0, 0, 0}, 4}, {2, {0, 0, 0}, 3}, {2, {0, 0, 0}, 0}, {2, {0, 0, 0}, 4},
    {6, {0, 0, 0}, 4}, {2, {0, 0, 0}, 0}, {7, {0, 0, 0}, 4},
};

namespace {
namespace billiard_main {

constexpr uint32_t kVisitGreeted = 0x1;
constexpr uint32_t kVisitTutorialAsked = 0x2;
constexpr uint32_t kRulesButton = 0x8;  // pad button bit 3
constexpr int32_t kFreePlayAloneItem = 4;
constexpr int32_t kPreStartFrames = 60;
constexpr int32_t kStartFrames = 8;
constexpr float kVisitNearClip = 0.025f;
constexpr const char* kAmbience = "data/sound/stream/amb_billiard.aix";
constexpr int32_t kPreGameArchives[] = {23190, 23230, 23940, 23941, 23942, 23943};
// Free-play opponents of the menu's items 0-3 and the story flag each sets.
constexpr int32_t kMenuOpponents[4] = {15, 14, 13, 12};
// Parallel to the opponent table above: menu item 0 is opponent 15 and flag 423, item 3 is
// opponent 12 and flag 426. Both tables must keep the same order, because CommitOpponent indexes
// them with the same cursor position.
constexpr int32_t kMenuOpponentFlags[4] = {423, 424, 425, 426};
constexpr int32_t kFreeAloneFlag = 428;
// The destructor zeroes these story flags, which include every flag CommitOpponent can set, so
// that no opponent choice outlives the visit.
constexpr int32_t kClearedAtEnd[] = {428, 423, 424, 425, 426, 421, 420, 422};

bool Flag(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }
void SetFlag(int32_t slot, int32_t value) { CScenarioState::SetNamedFlag(slot, value); }
void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

CBilliardScene* Scene() { return GetCurrentBilliardScene(); }
// The menus listen to pad object 0 alone, whichever player is using it. Null without a scene,
// which the callers below treat as nothing pressed.
CBilliardInputBase* MenuInput() {
    CBilliardScene* scene = Scene();
    return scene != nullptr ? scene->m_pads[0] : nullptr;
}
// A context outside 0 to 6 falls back to row 0, so the caller always gets a row.
const BilliardContextRow& ContextRow() {
    const int32_t context = mng_billiard::GetPlayContext();
    return BilliardContextRows[context >= 0 && context < 7 ? context : 0];
}

// True only when both devices exist, the keyboard and mouse are the active device and the pointer
// mode is on. Mouse positions and clicks are ignored otherwise, so a resting pointer cannot pull
// the cursor away from a pad player.
bool KeyboardMouseActive() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    const InputMouse* mouse = g_pInputMouse.load();
    return keyboard != nullptr && mouse != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse &&
           mouse->m_pointerMode.load() != 0;
}
bool MouseTrigger(int32_t button) {
    const InputMouse* mouse = g_pInputMouse.load();
    // The order of the two tests matters: the first is false when there is no mouse, and the
    // pointer is then not dereferenced.
    return KeyboardMouseActive() && mouse->GetButtonTrigger(button) != 0;
}
bool DecidePressed() {
    CBilliardInputBase* in = MenuInput();
    return (in != nullptr && in->IsDecided(BilliardDecideMask()) != 0) || MouseTrigger(0);
}
bool CancelPressed() {
    CBilliardInputBase* in = MenuInput();
    return (in != nullptr && in->IsDecided(BilliardCancelMask()) != 0) || MouseTrigger(1);
}
// Shares mouse button 1 with CancelPressed. A menu that tests both gives that button to whichever
// comes first: the rule menu takes it as cancel, while the opponent menu has no cancel and opens
// the rules with it.
bool RulesPressed() {
    CBilliardInputBase* in = MenuInput();
    return (in != nullptr && in->IsPressed(kRulesButton) != 0) || MouseTrigger(1);
}
bool Repeat(uint32_t direction) {
    CBilliardInputBase* in = MenuInput();
    return in != nullptr && in->IsRepeat(direction) != 0;
}

CBilliardCSEManager* Screens() {
    CBilliardScene* scene = Scene();
    return scene != nullptr ? scene->m_screens : nullptr;
}

// The won bits of the opponent under menu item 0-3 (none for item 4).
uint32_t WonBits(int32_t item) {
    // One record byte per opponent. The low four bits are the wins, one bit per rule set, written
    // by ShowResult; StartGame writes its bits four places higher, and the mask drops those here.
    const uint8_t* record = GetBilliardRecord();
    if (record == nullptr || item < 0 || item > 3) return 0;
    return record[kBilliardRecordOpponentsAt + uint32_t(kMenuOpponents[item])] & 0xFu;
}


}  // namespace billiard_main
}  // namespace

// ---- cursors

void CBilliardRectCursor::SetLayout(int32_t items, int32_t cols) {
    // Position -1 means nothing is selected and survives the clamp. Any other position outside the
    // layout goes to the last item, which is -1 when there are no items. A position that still
    // fits is kept.
    count = items;
    // At least one column, because the moves divide by this value.
    columns = cols > 0 ? cols : 1;
    if (position < -1 || position > count - 1) position = count - 1;
}

// Wraps inside the row. With 5 items in 5 columns, left from 0 gives min(0 + 5, 5) - 1 = 4. The
// min also handles a last row that is not full.
void CBilliardRectCursor::MoveLeft() {
    if (count <= 0 || position < 0) return;
    const int32_t rowStart = position - position % columns;
    position = position == rowStart ? std::min(rowStart + columns, count) - 1 : position - 1;
}

void CBilliardRectCursor::MoveRight() {
    if (count <= 0 || position < 0) return;
    const int32_t rowStart = position - position % columns;
    // The last item of this row, cut to the item count. With 4 items in 2 columns, right from 3
    // finds rowStart 2 and rowLast 3 and so returns to 2.
    const int32_t rowLast = std::min(rowStart + columns, count) - 1;
    position = position == rowLast ? rowStart : position + 1;
}

void CBilliardRectCursor::MoveUp() {
    if (count <= 0 || position < 0) return;
    if (position >= columns) {
        position -= columns;
        return;
    }
    // From the top row the cursor wraps to the lowest item in the same column. With 4 items in 2
    // columns, up from 1 steps to 3 and stops there because 3 + 2 is not below 4.
    int32_t lowest = position;
    while (lowest + columns < count) lowest += columns;
    position = lowest;
}

void CBilliardRectCursor::MoveDown() {
    if (count <= 0 || position < 0) return;
    // Past the bottom the remainder gives the same column in the top row: with 4 items in 2
    // columns, down from 3 gives 3 % 2 = 1.
    position = position + columns < count ? position + columns : position % columns;
}

// ---- the task

CBilliardTaskMain::CBilliardTaskMain() : CBilliardTask(kTaskMain, 5) {
    // The cursors start with no items in one column on position 0; they get their menus' layouts (and the
    // clamp into them) with every return to the menus, so that each menu opens on its first item.
    opponentCursor.count = ruleCursor.count = 0;
    opponentCursor.columns = ruleCursor.columns = 1;
    // The creation order matters: the CPU, match and reward tasks are handed the table, and the
    // match also the CPU task. Each is added before the next is built, so a refused task has
    // already been set to null when a later constructor receives it.
    table = new CBilliardTaskTable;
    AddGameTask(table);
    cpu = new CBilliardTaskCpu(table);
    AddGameTask(cpu);
    match = new CBilliardTaskMatch(table, cpu);
    AddGameTask(match);
    result = new CBilliardTaskResult;
    AddGameTask(result);
    reward = new CBilliardTaskReward(table);
    AddGameTask(reward);
    camera = new CBilliardTaskCamera(billiard_main::Scene() != nullptr ? billiard_main::Scene()->m_camera : nullptr);
    AddGameTask(camera);
    rule = new CBilliardTaskRule;
    AddGameTask(rule);
    AddGameTask(new CBilliardTaskLive);
    AddGameTask(new CBilliardTaskPlayVoice);
    AddGameTask(new CBilliardTaskInput);
    tutorial = new CBilliardTaskTutorial;
    AddGameTask(tutorial);
    AddGameTask(new CBilliardTaskInputUpdater);
    // Remembers whether the request was accepted, so that the destructor clears it only if it was
    // really pushed.
    if (g_pActionManager != nullptr && g_pActionManager->PushRequest(1) >= 0) pushedSpeed = 1;
    ShowRewardPlane(0);
    mng_billiard::RecordHostessResult(0);
    // Only binds the state. Nothing runs until the task's first Update, when construction has
    // finished.
    SetState(&CBilliardTaskMain::Begin);
}

// A task the list refuses is deleted here; the main task then works without it.
void CBilliardTaskMain::AddGameTask(CBilliardTaskBase* task) {
    // On success the list owns the task and deletes it. On refusal the matching member is nulled
    // before the delete, so no member is left pointing at a deleted task; the other methods test
    // these members for null.
    CBilliardScene* scene = billiard_main::Scene();
    if (scene != nullptr && scene->m_tasks != nullptr && scene->m_tasks->Add(task)) return;
    if (task == table) table = nullptr;
    if (task == cpu) cpu = nullptr;
    if (task == match) match = nullptr;
    if (task == result) result = nullptr;
    if (task == reward) reward = nullptr;
    if (task == camera) camera = nullptr;
    if (task == rule) rule = nullptr;
    if (task == tutorial) tutorial = nullptr;
    delete task;
}

// Undoes what the visit changed outside itself: pause mode, sound streams, near clip, talk mode,
// story flags, the pushed request and the pad assignment. Each manager is tested first, since it
// may be gone by the time the task is deleted.
CBilliardTaskMain::~CBilliardTaskMain() {
    using namespace billiard_main;
    if (mng_billiard::IsVersusMode()) mng_billiard::SetVersusPauseMode();
    snd_stream::StopAll(30);
    if (CBilliardScene* scene = Scene(); scene != nullptr && scene->m_camera != nullptr)
        scene->m_camera->SetNearClip(savedNearClip);
    if (CActionHActManager* hact = GetHActManager()) hact->ResetPlayState();
    PopBilliardTalkMode();
    for (int32_t slot : kClearedAtEnd) SetFlag(slot, 0);
    if (pushedSpeed != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    g_PadSettings.assignmentsMade = 0;
    // Returns both player slots to -1, the same unassigned value AssignPads writes before it hands
    // out pads.
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) {
        keyboard->m_twoPlayerGame = 0;
        keyboard->m_playerPadState[0] = -1;
        keyboard->m_playerPadState[1] = -1;
    }
}

// The state runs first, so the screens update with whatever cursor, page or highlight it has just
// set. Without a match task the bonus effects get view flag 0.
void CBilliardTaskMain::Update() {
    CBilliardTask::Update();
    if (CBilliardCSEManager* screens = billiard_main::Screens()) screens->Update();
    UpdateBonusEffects(match != nullptr ? match->GetViewFlag() : 0);
}

void CBilliardTaskMain::InvokeHandler(int32_t binding) {
    if (binding == kBindDraw10) {
        // The light is aligned before the bound handler draws, so this pass is already lit for the
        // current camera.
        if (CActLightManager* lights = GetLightManager()) lights->AlignLightToCamera();
        CBilliardTask::InvokeHandler(binding);
        return;
    }
    if (binding == kBindDraw22) {
        CBilliardTask::InvokeHandler(binding);
        // The screens are drawn after the bound handler of the same pass and therefore come later
        // in the drawing order.
        if (CBilliardCSEManager* screens = billiard_main::Screens()) screens->Draw();
        return;
    }
    if (binding == kBindLateUpdate) {
        // The figures' held objects (the cue, the prop) follow their hands once the motions have run.
        if (CBilliardScene* scene = billiard_main::Scene())
            for (Human* human : scene->m_humans)
                if (human != nullptr) human->UpdateHeldObject();
    }
    CBilliardTask::InvokeHandler(binding);
}

// False means nothing was requested. The calling states then keep their binding and simply try
// again at the next update, so a busy talk system delays the flow but does not skip a question.
bool CBilliardTaskMain::AskTalk(int32_t entry) {
    CCCC* talk = GetCCCC();
    if (talk == nullptr || !talk->CanStartTalk()) return false;
    talk->RequestTalk(kBilliardTalkSpeaker, static_cast<uint16_t>(entry), kBilliardTalkSet, kBilliardTalkSpeaker, 0);
    return true;
}

// A talk counts as running while a new one cannot start or a talk player still exists; the answer
// is left untouched until then. Afterwards it is read from named counter 0, so it must be fetched
// before another talk can overwrite it.
bool CBilliardTaskMain::TalkEnded(int32_t* answer) const {
    const CCCC* talk = GetCCCC();
    if (talk != nullptr && (!talk->CanStartTalk() || talk->talkPlayer != nullptr)) return false;
    *answer = CScenarioState::GetNamedCounter(0);
    return true;
}

void CBilliardTaskMain::ShowRack(int32_t ruleSet) {
    // Remembering the rack on show avoids setting the balls again when the choice has not changed,
    // for example when CommitRule confirms the rule the cursor was already previewing.
    if (ruleSet >= kBilliardRuleSets || ruleSet == shownRack) return;
    if (table != nullptr) table->PreviewRack(ruleSet);
    shownRack = ruleSet;
}

void CBilliardTaskMain::Begin() {
    // The other tasks stay suspended until PrepareVisit resumes them, so none of them runs while
    // the scene is still loading.
    if (CBilliardScene* scene = billiard_main::Scene()) scene->m_tasks->SuspendOthers(this);
    SetStateNow(&CBilliardTaskMain::WaitLoad);
}

void CBilliardTaskMain::WaitLoad() {
    CBilliardScene* scene = billiard_main::Scene();
    if (scene == nullptr || !scene->IsLoaded()) return;
    SetStateNow(&CBilliardTaskMain::PrepareVisit);
}

// Runs once per visit, after the scene has loaded. Further games start again from NewSeries and do
// not repeat this setup.
void CBilliardTaskMain::PrepareVisit() {
    using namespace billiard_main;
    CBilliardScene* scene = Scene();
    scene->CreateHumans();
    if (CActionHActManager* hact = GetHActManager()) {
        hact->Reinitialize();
        if (HACT::ResourceManager* resources = hact->GetResources())
            for (int32_t archive : kPreGameArchives) resources->RequestArchive(archive);
    }
    if (scene->m_screens != nullptr) scene->m_screens->SetupScreens();
    scene->m_tasks->ResumeOthers(this);
    if (scene->m_camera != nullptr) {
        // The old value must be read before the new one is set, since the destructor restores it
        // from here.
        savedNearClip = scene->m_camera->m_near;
        scene->m_camera->SetNearClip(kVisitNearClip);
    }
    SetFlag(569, 1);
    if (mng_billiard::IsVersusMode() && g_pSystemData != nullptr) g_pSystemData->SetMinigameCompletionBit(969);
    // The scene's first-visit flag is taken from the record before the record is marked as
    // visited; in the other order no visit would count as the first.
    if (uint8_t* record = GetBilliardRecord()) {
        if (record[kBilliardRecordVisitedAt] == 0) scene->m_sceneFlags |= kBilliardSceneFirstVisit;
        else scene->m_sceneFlags &= uint8_t(~kBilliardSceneFirstVisit);
        record[kBilliardRecordVisitedAt] = 1;
    }
    const int32_t context = mng_billiard::GetPlayContext();
    // A challenge starts with flag 1394 on and 1393 off. Finish swaps the two when the challenge's
    // flag is set in the match task.
    if (context == kBilliardChallengeA || context == kBilliardChallengeB) {
        SetFlag(1394, 1);
        SetFlag(1393, 0);
    }
    scene->m_ambientStream = static_cast<int32_t>(snd_stream::PlayAixFade(kAmbience, 0, 100, 1, 0, 0, 0));
    SetState(&CBilliardTaskMain::NewSeries);
    if (camera != nullptr) {
        const float lookAt[4] = {0.0f, 0.769f, 0.0f, 0.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        // Angles in radians: 15 degrees up and a heading of -90 degrees, 2 units away. The cosine
        // of the heading is about 0 and its sine -1, so the eye lands near x 0, y 0.769 + 0.518 =
        // 1.287 and z +1.932, looking at the origin from above.
        const float elevation = 0.2617994f, heading = -1.5707964f, distance = 2.0f;
        const float eye[4] = {lookAt[0] + distance * std::cos(elevation) * std::cos(heading),
                              lookAt[1] + distance * std::sin(elevation),
                              lookAt[2] - distance * std::cos(elevation) * std::sin(heading), 0.0f};
        camera->SetView(lookAt, eye, up);
        camera->Start(1, 1, 0, 1);
    }
    if (mng_billiard::IsVersusMode()) UseSecondPadInBothPauses();
    // ShowRack ignores a rack that is already shown. Storing 4, which is no rule set, first makes
    // sure that the request for rack 0 goes through.
    if (shownRack != 0) {
        shownRack = 4;
        ShowRack(0);
    }
}

// Entered for the first game and again each time the result screen asks for another, so the win
// counts and the last winner start from zero every time. The generator is seeded from the frame
// counter, or with 0 without an action manager.
void CBilliardTaskMain::NewSeries() {
    mng_billiard::SetPauseOwner(255);
    CBilliardScene* scene = billiard_main::Scene();
    scene->lagCount = 0;
    scene->lastWinner = 0;
    scene->visitStats[0] = BilliardPlayerStats{};
    scene->visitStats[1] = BilliardPlayerStats{};
    scene->m_random.Seed(g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0);
    SetStateNow(&CBilliardTaskMain::ResetForMenus);
}

void CBilliardTaskMain::ResetForMenus() {
    CBilliardScene* scene = billiard_main::Scene();
    // Resetting empties binding 0 and marks the task idle, this one included, so the idle flag and
    // the next state have to be set afterwards; a state bound earlier would be lost.
    scene->m_tasks->ResetAll();
    ResetHandlers();
    m_idle = 0;
    // Only opponents 1 to 10 have a hostess model. For any other the name is null and the slot is
    // left as it was.
    if (const char* model = GetBilliardHostessModelName(scene->m_opponent))
        if (CActionHActManager* hact = GetHActManager()) hact->SetNameSlot(model, 1);
    // LaunchMatch hands these two to the match: decide the opening by lag, with player 0 as the
    // default first player.
    decideByLag = 1;
    firstPlayer = 0;
    twoPadsAnswer = 0;
    tutorialAnswer = 0;
    // The opponent menu is one row of five, four opponents and the game alone; the rule menu is
    // two rows of two.
    opponentCursor.SetLayout(5, 5);
    ruleCursor.SetLayout(4, 2);
    SetState(&CBilliardTaskMain::AfterReset);
}

void CBilliardTaskMain::AfterReset() { SetStateNow(&CBilliardTaskMain::WaitFade); }

void CBilliardTaskMain::WaitFade() {
    if (ScreenFadeIsActive()) return;
    SetStateNow(&CBilliardTaskMain::Greeting);
}

// The question is asked only in versus play and only until the greeted bit is set. On later passes
// GreetingDone does not store the answer either, so the pad choice made at the start holds for the
// whole visit.
void CBilliardTaskMain::Greeting() {
    if ((visitFlags & billiard_main::kVisitGreeted) == 0 && mng_billiard::IsVersusMode()) {
        if (!AskTalk(kTalkGreeting)) return;
        SetState(&CBilliardTaskMain::GreetingAnswer);
        return;
    }
    if ((visitFlags & billiard_main::kVisitGreeted) == 0) twoPadsAnswer = 0;
    SetState(&CBilliardTaskMain::GreetingDone);
}

void CBilliardTaskMain::GreetingAnswer() {
    int32_t answer = 0;
    if (!TalkEnded(&answer)) return;
    // Answer 2 asks for two pads. With fewer than two connected, the warning is shown and the flow
    // returns to Greeting, which asks again because the greeted bit is still clear; the player can
    // connect a pad or answer differently.
    twoPadsAnswer = answer == 2 ? 1 : 0;
    SetState(twoPadsAnswer != 0 && CountConnectedPads() < 2 ? &CBilliardTaskMain::PadWarning
                                                             : &CBilliardTaskMain::GreetingDone);
}

void CBilliardTaskMain::PadWarning() {
    if (!AskTalk(kTalkPadPrompt)) return;
    SetState(&CBilliardTaskMain::PadWarningDone);
}

void CBilliardTaskMain::PadWarningDone() {
    int32_t answer = 0;
    if (!TalkEnded(&answer)) return;
    SetState(&CBilliardTaskMain::Greeting);
}

void CBilliardTaskMain::GreetingDone() {
    CBilliardScene* scene = billiard_main::Scene();
    const bool first = (visitFlags & billiard_main::kVisitGreeted) == 0;
    if (first) {
        visitFlags |= billiard_main::kVisitGreeted;
        scene->m_matchSettings.twoPads = twoPadsAnswer;
    }
    // After another game chosen on the result the players keep their pads.
    const bool another = result != nullptr && result->m_continue != 0;
    // Pads are handed out only in versus play, and not again after a rematch.
    SetState(mng_billiard::IsVersusMode() && !another ? &CBilliardTaskMain::AssignPads : &CBilliardTaskMain::ChooseMode);
}

void CBilliardTaskMain::AssignPads() {
    CCCC* talk = GetCCCC();
    // Tested before anything is changed, so the old assignment is kept until the prompt of the
    // next state can be asked.
    if (talk == nullptr || !talk->CanStartTalk()) return;
    const bool twoPads = billiard_main::Scene()->m_matchSettings.twoPads != 0;
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) {
        keyboard->m_playerPadState[0] = -1;
        keyboard->m_playerPadState[1] = -1;
        keyboard->m_padAssignRunning = 1;
        // Set only for two pads and not cleared when the assignment ends; the destructor resets
        // it.
        if (twoPads) keyboard->m_twoPlayerGame = 1;
    }
    SetState(twoPads ? &CBilliardTaskMain::AssignFirstOfTwo : &CBilliardTaskMain::AssignOnly);
}

namespace {
namespace billiard_main {

// Asks the pad prompt with its two talk parameters and starts assigning the pad of player slot `slot`.
bool StartAssign(int32_t paramA, int32_t paramB, int32_t slot) {
    // When the talk cannot start, neither the parameters nor the key slot are touched, and the
    // caller retries. The calls use 1, 0 with slot 0 for the first player and 0, 1 with slot 1 for
    // the second.
    CCCC* talk = GetCCCC();
    if (talk == nullptr || !talk->CanStartTalk()) return false;
    SetTalkParamA(paramA);
    SetTalkParamB(paramB);
    talk->RequestTalk(kBilliardTalkSpeaker, kTalkPadPrompt, kBilliardTalkSet, kBilliardTalkSpeaker, 0);
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->ResetKeySlot(slot);
    return true;
}

// Also true without a keyboard object or when assigning was stopped elsewhere, so the wait states
// cannot hang in those cases. Normally it ends when no player is being assigned, which is -1.
bool AssignmentDone() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard == nullptr || keyboard->m_padAssignRunning == 0 || keyboard->m_assigningPlayer == -1;
}

}  // namespace billiard_main
}  // namespace

void CBilliardTaskMain::AssignFirstOfTwo() {
    if (billiard_main::StartAssign(1, 0, 0)) SetState(&CBilliardTaskMain::WaitFirstOfTwo);
}

void CBilliardTaskMain::WaitFirstOfTwo() {
    if (billiard_main::AssignmentDone()) SetState(&CBilliardTaskMain::AssignSecond);
}

void CBilliardTaskMain::AssignSecond() {
    if (billiard_main::StartAssign(0, 1, 1)) SetState(&CBilliardTaskMain::WaitSecond);
}

// Closes the assignment for both routes: WaitOnly calls it too, since one pad needs the same
// ending as two.
void CBilliardTaskMain::WaitSecond() {
    if (!billiard_main::AssignmentDone()) return;
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->m_padAssignRunning = 0;
    g_PadSettings.assignmentsMade = 1;
    SetState(&CBilliardTaskMain::PadsAssigned);
}

void CBilliardTaskMain::AssignOnly() {
    if (billiard_main::StartAssign(1, 0, 0)) SetState(&CBilliardTaskMain::WaitOnly);
}

void CBilliardTaskMain::WaitOnly() { WaitSecond(); }

void CBilliardTaskMain::PadsAssigned() {
    // Clears the parameters StartAssign set, so that later talks do not inherit them.
    SetTalkParamA(0);
    SetTalkParamB(0);
    visitFlags |= billiard_main::kVisitGreeted;
    SetState(&CBilliardTaskMain::ChooseMode);
}

void CBilliardTaskMain::ChooseMode() {
    // Pausing stays off during the choices. CloseMenu allows it again, and StartGame does so for
    // the routes that do not pass through CloseMenu.
    noPause = 1;
    SetState(mng_billiard::GetPlayContext() == kBilliardFreePlay ? &CBilliardTaskMain::OpenOpponentMenu
                                                           : &CBilliardTaskMain::AfterOpponent);
}

void CBilliardTaskMain::OpenOpponentMenu() {
    if (CBilliardCSEManager* screens = billiard_main::Screens()) screens->ShowSettingsPanel(true);
    SetStateNow(&CBilliardTaskMain::ShowOpponentMenu);
}

// Also the way back when the rule menu is cancelled, so it sets page, focus and both highlights
// afresh instead of relying on what the panel last showed.
void CBilliardTaskMain::ShowOpponentMenu() {
    if (CBilliardCSEManager* screens = billiard_main::Screens()) {
        screens->ShowSettingsPanel(true);
        screens->SetPanelPage(0);
        screens->FocusOpponentRow(true);
        screens->SetOpponentHighlight(opponentCursor.position, billiard_main::WonBits(opponentCursor.position));
        screens->SetRuleHighlight(ruleCursor.position);
        screens->FocusRuleRow(false);
    }
    SetStateNow(&CBilliardTaskMain::OpponentMenu);
}

void CBilliardTaskMain::OpponentMenu() {
    using namespace billiard_main;
    if (DecidePressed()) {
        PlayCue(kBilliardCueDecide);
        SetState(&CBilliardTaskMain::OpponentChosen);
    } else if (RulesPressed()) {
        // Kept so that RestoreMenu can return to exactly this menu once the rules are closed.
        // RuleMenu does the same before it enters Rules.
        savedState = GetBinding(kBindState);
        SetState(&CBilliardTaskMain::Rules);
    } else if (KeyboardMouseActive()) {
        // The first four items are tested as a grid and the game alone, item 4, as a separate
        // rectangle. The cue sounds only when the item changes, not on every frame the pointer
        // rests on it.
        InputMouse* mouse = g_pInputMouse.load();
        int32_t cell = opponentCursor.position, outer = 0;
        if (mouse->HitTestGrid(4, 4, 0, 0, 264, 438, 104, 48, 0, 0, &cell, &outer, false, 0, 0, 0)) {
            if (cell >= 0 && cell < 4 && cell != opponentCursor.position) {
                opponentCursor.position = cell;
                PlayCue(kBilliardCueCursor);
            }
        } else if (mouse->IsCursorInRect(264, 876, 216, 48) && opponentCursor.position != kFreePlayAloneItem) {
            opponentCursor.position = kFreePlayAloneItem;
            PlayCue(kBilliardCueCursor);
        }
    }
    // A decision or the rules button has already replaced the state above. This test keeps a
    // direction held in the same frame from moving the cursor after the choice was made.
    if (IsInState(&CBilliardTaskMain::OpponentMenu)) {
        if (Repeat(kPadMenuLeft)) {
            PlayCue(kBilliardCueCursor);
            opponentCursor.MoveLeft();
        } else if (Repeat(kPadMenuRight)) {
            PlayCue(kBilliardCueCursor);
            opponentCursor.MoveRight();
        }
    }
    if (CBilliardCSEManager* screens = Screens()) {
        screens->SetOpponentHighlight(opponentCursor.position, WonBits(opponentCursor.position));
        // A game alone is played as rule set 0, so that rule is highlighted while its item is
        // selected; the rule cursor itself is not changed.
        screens->SetRuleHighlight(opponentCursor.position == kFreePlayAloneItem ? 0 : ruleCursor.position);
    }
}

void CBilliardTaskMain::OpponentChosen() {
    if (CBilliardCSEManager* screens = billiard_main::Screens()) screens->FocusOpponentRow(false);
    SetState(&CBilliardTaskMain::CommitOpponent);
}

void CBilliardTaskMain::CommitOpponent() {
    using namespace billiard_main;
    // All five choice flags are cleared before one is set, so at most one is on. This matters in a
    // second series, where the previous choice would otherwise still be set.
    SetFlag(kFreeAloneFlag, 0);
    for (int32_t slot : kMenuOpponentFlags) SetFlag(slot, 0);
    const int32_t item = opponentCursor.position;
    CBilliardScene* scene = Scene();
    if (item == kFreePlayAloneItem) {
        SetFlag(kFreeAloneFlag, 1);
    } else if (item >= 0 && item < 4) {
        scene->SetOpponent(kMenuOpponents[item], 0);
        SetFlag(kMenuOpponentFlags[item], 1);
        scene->m_matchSettings.character[1] = static_cast<uint8_t>(kMenuOpponents[item]);
    }
    SetState(&CBilliardTaskMain::AfterOpponent);
}

void CBilliardTaskMain::AfterOpponent() { SetState(&CBilliardTaskMain::ChooseRule); }

void CBilliardTaskMain::ChooseRule() {
    using namespace billiard_main;
    CBilliardScene* scene = Scene();
    BilliardMatchSettings& s = scene->m_matchSettings;
    const int32_t context = mng_billiard::GetPlayContext();
    const BilliardContextRow& row = ContextRow();
    const bool alone = context == kBilliardFreePlay && opponentCursor.position == kFreePlayAloneItem;
    // Reads as (challenge B or alone) ? 0 : 1, so either condition makes it a game without an
    // opponent.
    s.versus = context == kBilliardChallengeB || alone ? 0 : 1;
    s.isCpu[0] = 0;
    s.isCpu[1] = (row.flags & 0x1u) != 0 ? 0 : 1;
    s.character[0] = 0;
    // Taken from the scene, not from the menu, because a story match gets its opponent without
    // passing through CommitOpponent.
    s.character[1] = static_cast<uint8_t>(scene->m_opponent);
    s.winsTarget = 0;
    if (s.versus == 0) {
        ruleCursor.position = 0;  // a game alone is always nine-ball
        SetState(&CBilliardTaskMain::CloseMenu);
        return;
    }
    // A rule set below kBilliardRuleChosen is fixed and goes straight to AfterRule, past CloseMenu
    // and CommitRule. Otherwise the hostess and two-player contexts ask by talk and the rest open
    // the menu.
    int32_t ruleSet = row.ruleSet;
    if ((row.flags & 0x8u) != 0) ruleSet = GetGameTypeFromStory();
    if (ruleSet < kBilliardRuleChosen) {
        s.ruleSet = static_cast<uint8_t>(ruleSet);
        SetState(&CBilliardTaskMain::AfterRule);
    } else if (context == kBilliardHostess || context == kBilliardTwoPlayer) {
        SetState(&CBilliardTaskMain::AskRuleByTalk);
    } else {
        SetState(&CBilliardTaskMain::OpenRuleMenu);
    }
}

void CBilliardTaskMain::OpenRuleMenu() {
    if (CBilliardCSEManager* screens = billiard_main::Screens()) {
        screens->ShowSettingsPanel(true);
        screens->SetPanelPage(1);
        screens->FocusRuleRow(true);
    }
    SetState(&CBilliardTaskMain::RuleMenu);
}

void CBilliardTaskMain::RuleMenu() {
    using namespace billiard_main;
    // Taken before the mouse is read, so the comparison at the end notices a move by pointer as
    // well as by pad, and the rack is previewed once for either.
    const int32_t before = ruleCursor.position;
    if (KeyboardMouseActive()) {
        InputMouse* mouse = g_pInputMouse.load();
        // The position is split into column and row for the grid test and joined again: position 3
        // is column 1, row 1, and 1 + 2 * 1 = 3.
        int32_t column = ruleCursor.position % 2, row = ruleCursor.position / 2;
        if (mouse->HitTestGrid(2, 4, 0, 0, 347, 438, 283, 48, 5, 10, &column, &row, false, 0, 0, 0)) {
            const int32_t cell = column + 2 * row;
            if (cell >= 0 && cell < 4 && cell != ruleCursor.position) {
                ruleCursor.position = cell;
                PlayCue(kBilliardCueCursor);
            }
        }
    }
    // One action per frame, in the order decide, cancel, rules, movement. A direction held
    // together with decide therefore does not change the rule being confirmed.
    if (DecidePressed()) {
        PlayCue(kBilliardCueDecide);
        SetState(&CBilliardTaskMain::CloseMenu);
    } else if (CancelPressed()) {
        // Only free play chose its opponent in a menu; a story match's opponent is the story's own and its
        // rule choice has nothing to go back to.
        if (mng_billiard::GetPlayContext() == kBilliardFreePlay) {
            PlayCue(kBilliardCueOpen);
            SetState(&CBilliardTaskMain::ShowOpponentMenu);
        }
    } else if (RulesPressed()) {
        savedState = GetBinding(kBindState);
        SetState(&CBilliardTaskMain::Rules);
    } else {
        if (Repeat(kPadMenuUp)) {
            ruleCursor.MoveUp();
            PlayCue(kBilliardCueCursor);
        } else if (Repeat(kPadMenuDown)) {
            ruleCursor.MoveDown();
            PlayCue(kBilliardCueCursor);
        } else if (Repeat(kPadMenuLeft)) {
            ruleCursor.MoveLeft();
            PlayCue(kBilliardCueCursor);
        } else if (Repeat(kPadMenuRight)) {
            ruleCursor.MoveRight();
            PlayCue(kBilliardCueCursor);
        }
        if (ruleCursor.position != before) ShowRack(ruleCursor.position);
    }
    if (CBilliardCSEManager* screens = Screens()) screens->SetRuleHighlight(ruleCursor.position);
}

void CBilliardTaskMain::AskRuleByTalk() {
    if (AskTalk(kTalkRuleSet)) SetState(&CBilliardTaskMain::RuleTalkAnswer);
}

void CBilliardTaskMain::RuleTalkAnswer() {
    int32_t answer = 0;
    if (!TalkEnded(&answer)) return;
    // Answers count from 1 and rule sets from 0: answer 1 is rule set 0, answer 4 is rule set 3.
    // Answer 0 gives -1, which CommitRule turns into 0.
    ruleCursor.position = answer - 1;
    SetState(&CBilliardTaskMain::AfterRuleTalk);
}

void CBilliardTaskMain::AfterRuleTalk() { SetState(&CBilliardTaskMain::CommitRule); }

void CBilliardTaskMain::CloseMenu() {
    noPause = 0;
    if (CBilliardCSEManager* screens = billiard_main::Screens()) screens->ShowSettingsPanel(false);
    SetState(&CBilliardTaskMain::CommitRule);
}

void CBilliardTaskMain::CommitRule() {
    // A talk answer outside the four rule sets plays nine-ball rather than an unknown rule row.
    if (ruleCursor.position < 0 || ruleCursor.position >= kBilliardRuleSets) ruleCursor.position = 0;
    // The menu, the talk and the game alone all leave their choice in the rule cursor, so this is
    // the one place that copies it into the match settings.
    billiard_main::Scene()->m_matchSettings.ruleSet = static_cast<uint8_t>(ruleCursor.position);
    ShowRack(ruleCursor.position);
    SetState(&CBilliardTaskMain::AfterRule);
}

void CBilliardTaskMain::AfterRule() { SetState(&CBilliardTaskMain::FourBallQuestion); }

void CBilliardTaskMain::FourBallQuestion() {
    if (billiard_main::Scene()->m_matchSettings.ruleSet == 3) {
        if (AskTalk(kTalkFourBall)) SetState(&CBilliardTaskMain::FourBallAnswer);
        return;
    }
    // For the other three rule sets the answer is cleared, so a yes from an earlier four-ball game
    // does not carry over into this one.
    fourBallAnswer = 0;
    SetState(&CBilliardTaskMain::StoreFourBall);
}

void CBilliardTaskMain::FourBallAnswer() {
    int32_t answer = 0;
    if (!TalkEnded(&answer)) return;
    fourBallAnswer = answer == 1 ? 1 : 0;
    SetState(&CBilliardTaskMain::StoreFourBall);
}

void CBilliardTaskMain::StoreFourBall() {
    BilliardMatchSettings& s = billiard_main::Scene()->m_matchSettings;
    // One answer serves both players.
    s.fourBallAid[0] = fourBallAnswer;
    s.fourBallAid[1] = fourBallAnswer;
    SetState(&CBilliardTaskMain::TutorialQuestion);
}

// The order of the tests decides. Story flags 2 and 3 rule the tutorial out; then the first game
// outside versus play gets it unasked and marks the record; after that the question comes at most
// once per visit.
void CBilliardTaskMain::TutorialQuestion() {
    using namespace billiard_main;
    if (Flag(2) || Flag(3)) {
        tutorialAnswer = 0;
        SetState(&CBilliardTaskMain::StoreTutorial);
        return;
    }
    uint8_t* record = GetBilliardRecord();
    if (!mng_billiard::IsVersusMode() && record != nullptr && record[kBilliardRecordTutorialAt] == 0) {
        record[kBilliardRecordTutorialAt] = 1;
        tutorialAnswer = 1;
        SetState(&CBilliardTaskMain::StoreTutorial);
        return;
    }
    if (!IsGreetingTalkEnabled() || (visitFlags & kVisitTutorialAsked) != 0) {
        tutorialAnswer = 0;
        SetState(&CBilliardTaskMain::StoreTutorial);
        return;
    }
    if (AskTalk(kTalkTutorial)) SetState(&CBilliardTaskMain::TutorialAnswer);
}

void CBilliardTaskMain::TutorialAnswer() {
    int32_t answer = 0;
    if (!TalkEnded(&answer)) return;
    tutorialAnswer = answer == 1 ? 1 : 0;
    SetState(&CBilliardTaskMain::StoreTutorial);
}

void CBilliardTaskMain::StoreTutorial() {
    // Set on every route, including those that asked nothing, so another game in the same visit
    // does not bring up the question.
    visitFlags |= billiard_main::kVisitTutorialAsked;
    billiard_main::Scene()->m_matchSettings.tutorial = tutorialAnswer;
    SetState(&CBilliardTaskMain::PreStart);
}

void CBilliardTaskMain::PreStart() {
    // Only a game alone waits, and only while flag 601 is clear, which StartGame then sets. The
    // timer holds back the next state, not this one, so PreStartWait runs once the 60 frames are
    // over.
    if (billiard_main::Scene()->m_matchSettings.versus == 0 && !billiard_main::Flag(601))
        m_waitTimer = billiard_main::kPreStartFrames;
    SetState(&CBilliardTaskMain::PreStartWait);
}

void CBilliardTaskMain::PreStartWait() { SetState(&CBilliardTaskMain::PreStartWait2); }
void CBilliardTaskMain::PreStartWait2() { SetState(&CBilliardTaskMain::StartGame); }

void CBilliardTaskMain::StartGame() {
    using namespace billiard_main;
    CBilliardScene* scene = Scene();
    const BilliardMatchSettings& s = scene->m_matchSettings;
    noPause = 0;
    PopBilliardTalkMode();
    // Rule set plus 4 selects the upper half of the opponent's byte: rule set 2 is bit 6 when the
    // game starts and bit 2 when it is won. Games without a CPU opponent are not recorded.
    if (s.isCpu[1] != 0) SetBilliardRecordBit(s.character[1], s.ruleSet + 4);
    mng_billiard::SetPauseOwner(0);
    if (!Flag(601)) {
        SetActionPauseFlags(GetActionById(kPauseManagerId), 2);
        SetFlag(601, 1);
    }
    m_waitTimer = kStartFrames;
    SetState(&CBilliardTaskMain::LaunchMatch);
}

// The match task is idle after the reset, so it must be started here before WaitMatch tests it;
// otherwise the wait would end at once.
void CBilliardTaskMain::LaunchMatch() {
    if (match != nullptr) match->Start(billiard_main::Scene()->m_matchSettings.ruleSet, decideByLag, firstPlayer);
    decideByLag = 0;
    SetState(&CBilliardTaskMain::WaitMatch);
}

void CBilliardTaskMain::WaitMatch() {
    // Without a match task the flow moves on to the result instead of waiting forever.
    if (match != nullptr && !match->IsIdle()) return;
    SetState(&CBilliardTaskMain::AfterMatch);
}

void CBilliardTaskMain::AfterMatch() { SetState(&CBilliardTaskMain::ShowResult); }

void CBilliardTaskMain::ShowResult() {
    using namespace billiard_main;
    CBilliardScene* scene = Scene();
    const BilliardMatchSettings& s = scene->m_matchSettings;
    const BilliardMatchOutcome outcome = match != nullptr ? match->m_outcome : BilliardMatchOutcome{};
    // Masked to 0 or 1 because it indexes the two-player arrays below, even when the outcome names
    // no winner.
    const int32_t winner = outcome.winner & 1;
    if (result != nullptr) {
        BilliardResultStart start{};
        if (table != nullptr) {
            for (int i = 0; i < 4; ++i) start.ballPosition[i] = table->m_currentBallPosition[i];
            start.heading = table->m_aimHeading;
        }
        // The wins must exceed the target. ChooseRule sets the target to 0, so a single win is
        // enough: 0 < 1. A game without a winner does not end the series.
        start.seriesOver = outcome.noWinner == 0 && s.winsTarget < scene->visitStats[winner].wins ? 1 : 0;
        start.outcome = outcome;
        result->Start(start);
    }
    // Counts only a human win against an opponent in one-player contexts. Player 0 is always
    // human, so in a game against the CPU this means winner 0. CountBilliardsGame is further
    // limited to rule set 0.
    if (!mng_billiard::IsVersusMode() && outcome.noWinner == 0 && s.isCpu[winner] == 0 && s.versus != 0) {
        mng_billiard::RecordHostessResult(1);
        if (s.ruleSet == 0) CountBilliardsGame();
        SetBilliardRecordBit(s.character[1], s.ruleSet);
    }
    SetStateNow(&CBilliardTaskMain::WaitResult);
}

void CBilliardTaskMain::WaitResult() {
    if (result != nullptr && !result->IsIdle()) return;
    SetState(&CBilliardTaskMain::AfterResult);
}

void CBilliardTaskMain::AfterResult() { SetStateNow(&CBilliardTaskMain::NextOrEnd); }

void CBilliardTaskMain::NextOrEnd() {
    // Another game goes back to NewSeries, not to PrepareVisit, so figures, camera and ambience
    // are kept while settings and menus start over.
    if (result != nullptr && result->m_continue != 0) SetStateNow(&CBilliardTaskMain::NewSeries);
    else SetStateNow(&CBilliardTaskMain::End);
}

void CBilliardTaskMain::End() { SetStateNow(&CBilliardTaskMain::Finish); }

void CBilliardTaskMain::Finish() {
    using namespace billiard_main;
    // Flag 1361 selects challenge flag 0 and 1362 selects 1, with 1361 winning if both are set. -1
    // means no challenge is running and leaves the story flags alone.
    const int32_t index = Flag(1361) ? 0 : (Flag(1362) ? 1 : -1);
    if (index >= 0 && match != nullptr && match->GetChallengeFlag(index) != 0) {
        SetFlag(1394, 0);
        SetFlag(1393, 1);
    }
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    // With no state bound, later updates do nothing here, so the mission is not finished a second
    // time while the task waits to be deleted.
    Unbind(kBindState);
}

// Expects savedState to have been stored by the menu that came here. Without a rule task it
// returns to that menu straight away.
void CBilliardTaskMain::Rules() {
    if (rule == nullptr) {
        SetState(&CBilliardTaskMain::RestoreMenu);
        return;
    }
    // The four-ball page needs rule set 3 and a real opponent: with the cursor on item 4, the game
    // alone, it stays 0 whatever the rule cursor says.
    const bool fourBall = opponentCursor.position >= 0 && opponentCursor.position < 4 && ruleCursor.position == 3;
    rule->Start(0, fourBall ? 1 : 0);
    SetState(&CBilliardTaskMain::WaitRules);
}

void CBilliardTaskMain::WaitRules() {
    if (rule != nullptr && !rule->IsIdle()) return;
    SetState(&CBilliardTaskMain::RestoreMenu);
}

// Goes back to the menu state itself, not to the one that opens it, so the cursors and the panel
// stay as the player left them.
void CBilliardTaskMain::RestoreMenu() { SetState(savedState); }

}  // namespace mng_billiard

// The pause screens follow the shooter in two-player play: the second player's own pad (mode 0, second pad)
// while they shoot with it, else the first pad; 255 hands them to both, the second pad too when it is used.
void mng_billiard::SetPauseOwner(int32_t player) {
    if (!mng_billiard::IsVersusMode()) return;
    const BilliardMatchSettings* s = mng_billiard::billiard_main::Scene() != nullptr ? &mng_billiard::billiard_main::Scene()->m_matchSettings : nullptr;
    bool pad2 = false;
    if (player == 255) pad2 = s != nullptr && s->twoPads != 0;
    else if (player == 1) pad2 = mng_billiard::GetPlayerPadNumber(1) == 1;
    // Gives mode 1 with pad 0 for player 0, and for player 1 without a pad of their own; mode 0
    // with pad 1 for player 1 on the second pad. For 255 the mode is 1 and the pad is 1 only when
    // two pads are in use.
    const int32_t mode = player == 0 || player == 255 || !pad2 ? 1 : 0;
    SetBothPauseModes(mode, pad2 ? 1 : 0);
}

void mng_billiard::SetVersusPauseMode() {
    // Mode 1 on the first pad, the same result as SetPauseOwner(0), but without reading the scene,
    // so the destructor can use it.
    if (mng_billiard::IsVersusMode()) SetBothPauseModes(1, 0);
}

bool mng_billiard::IsGreetingTalkEnabled() { return (mng_billiard::billiard_main::ContextRow().flags & 0x2u) != 0; }

// The figure models of the ten club hostesses, by opponent id 1-10.
constexpr const char* kBilliardHostessModels[10] = {
    "c_at_hostess01", "c_at_hostess02", "c_at_hostess03", "c_at_hostess04", "c_at_hostess05",
    "c_at_hostess06", "c_at_hostess07", "c_at_hostess08", "c_at_hostess09", "c_at_hostess10",
};

const char* GetBilliardHostessModelName(int32_t opponent) {
    // Ids start at 1 and the table at 0, so opponent 1 is entry 0 and opponent 10 entry 9.
    // Everyone else gets null, which callers must test.
    return opponent >= 1 && opponent <= 10 ? kBilliardHostessModels[opponent - 1] : nullptr;
}

void PopBilliardTalkMode() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    // The scene flag records that a request is outstanding. It is cleared together with the
    // request, so calling this at the start of the game and again from the destructor clears only
    // one.
    if (scene == nullptr || (scene->m_sceneFlags & kBilliardSceneTalkModePushed) == 0) return;
    scene->m_sceneFlags &= uint8_t(~kBilliardSceneTalkModePushed);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}
