// The prize shot after a win against a numbered opponent.
#include <cstdint>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/msg/ccc.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_billiard {

namespace billiard_reward {

// Upper x bounds of the four prize zones, one row per reward row. The values must rise within a
// row, because BilliardRewardPrize takes the first bound that lies above the ball.
constexpr float kThresholds[3][4] = {{-0.924229f, -0.526015f, 0.0f, 1.31883f},
                                     {-0.528823f, 0.264631f, 1.05654f, 1.31883f},
                                     {-1.05658f, -0.793095f, 0.0f, 1.31883f}};
// Indexed by OpponentIndex, like kPoseTalkFlags below; opponents with an index of 4 or more have
// no flag of their own.
constexpr int32_t kGreetingFlags[4] = {1251, 1253, 1254, 1252};
constexpr int32_t kPoseTalkFlags[4] = {1243, 1245, 1246, 1244};
constexpr int32_t kGreetingTalk = 0x83042F;
// The pose talk by protagonist (row) and opponent index (column); 0 none.
constexpr int32_t kPoseTalks[4][4] = {{0x830665, 0, 0, 0x83069E}, {0, 0x83009F, 0, 0}, {0, 0, 0, 0}, {0, 0, 0x8300A0, 0}};
constexpr int32_t kTalkKind = 16;
constexpr uint32_t kPrizeCue = 0x1000A;
// The camera help stays up for the first 300 frames of the pose; the triangle button steps its cameras.
constexpr int32_t kPoseHelpFrames = 300;
constexpr uint32_t kNextCameraButton = 0x8;
// The reward-seen bytes follow the twenty per-opponent result bytes of the billiards record.
constexpr uint32_t kRewardSeenAt = kBilliardRecordOpponentsAt + kBilliardRecordOpponents;
// Keeps a larger opponent count from letting the reward-seen bytes run into the tutorial part of
// the record.
static_assert(kRewardSeenAt + kBilliardRecordOpponents <= kBilliardRecordTutorialAt);

// Clears both sets. The constructor, the destructor and the end of the greeting call it, so a flag
// raised for one opponent does not steer a later talk.
void ClearNamedFlags() {
    for (int32_t i = 0; i < 4; ++i) {
        CScenarioState::SetNamedFlag(kGreetingFlags[i], 0);
        CScenarioState::SetNamedFlag(kPoseTalkFlags[i], 0);
    }
}
// The CPU number of player 1 minus 1: 0-9 for a numbered opponent, -1 otherwise.
int32_t OpponentIndex() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || !HasCpuCharacter(&scene->m_matchSettings, 1)) return -1;
    return scene->m_matchSettings.character[1] - 1;
}
bool ConfirmPressed() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    CBilliardInputPad* pad = scene != nullptr ? scene->m_pads[0] : nullptr;
    return pad != nullptr && pad->IsPressed(BilliardDecideMask()) != 0;
}
CActionItemGetWindow* PrizeWindow() {
    // The cast gives null both when the window is gone and when the action under that id has
    // another type, so callers need a single test.
    return dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
}

}  // namespace billiard_reward

// Turns the reward level into one of three rows by thirds, rotated by two: below 1/3 gives row 2,
// the middle third row 0, and the top third row 1. A level of 0.5 gives n = 1 and (1 + 2) % 3 = 0.
int32_t BilliardRewardRow(float level) {
    // The cast cuts toward zero; a level of 1.0 gives 3, which the next line limits to 2 so that
    // it stays in the top third.
    const int32_t n = static_cast<int32_t>(3.0f * level);
    int32_t row = ((n < 2 ? n : 2) + 2) % 3;
    // The remainder of a negative number is negative in C++: a level of -1 gives n = -3 and a
    // remainder of -1, which becomes row 0.
    return row < 0 ? 0 : (row > 2 ? 2 : row);
}

// Finds the zone of a table x. In row 0, x = -0.6 is not below -0.924 but is below -0.526, so the
// prize is 1. An x on a bound belongs to the next zone, and anything past the last bound still
// counts as prize 3.
int32_t BilliardRewardPrize(int32_t row, float x) {
    const int32_t r = row < 0 ? 0 : (row > 2 ? 2 : row);
    for (int32_t i = 0; i < 4; ++i)
        if (x < billiard_reward::kThresholds[r][i]) return i;
    return 3;
}

int32_t BilliardRewardBoardPercent(float x) {
    // Maps the table's length to 0 to 100 with the direction reversed: x = 1.306 gives 0, the
    // centre 50 and x = -1.306 gives 100.
    const int32_t p = static_cast<int32_t>((1.3060675f - x) / 2.612135f * 100.0f);
    return p < 0 ? 0 : (p > 100 ? 100 : p);
}

// The record is indexed by the opponent's number as it stands in the settings, not by
// OpponentIndex, which is one lower. Numbers out of range and a missing record both read as not
// seen.
bool IsBilliardRewardSeen(int32_t opponent) {
    if (opponent < 0 || opponent >= kBilliardRecordOpponents) return false;
    const uint8_t* record = GetBilliardRecord();
    return record != nullptr && record[billiard_reward::kRewardSeenAt + uint32_t(opponent)] != 0;
}

void SetBilliardRewardSeen(int32_t opponent) {
    if (opponent < 0 || opponent >= kBilliardRecordOpponents) return;
    if (uint8_t* record = GetBilliardRecord()) record[billiard_reward::kRewardSeenAt + uint32_t(opponent)] = 1;
}

// The help window set is made only when the scene has a task list to hold it, so m_help may be
// null and is tested before use.
CBilliardTaskReward::CBilliardTaskReward(CBilliardTaskTable* table) : CBilliardTask(kTaskReward, 3), m_table(table) {
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_tasks != nullptr)
        m_help = new CBilliardWindowSet(scene->m_tasks);
    billiard_reward::ClearNamedFlags();
}

CBilliardTaskReward::~CBilliardTaskReward() {
    delete m_help;
    billiard_reward::ClearNamedFlags();
}

// Prepares one prize shot and starts its states: greeting or table set-up, cut-in, board and shot,
// replay, zone, prize, and for the pose prize the talk and the opponent's pose. m_level stays
// fixed for the whole run, so the board shown and the zone read use the same row.
void CBilliardTaskReward::Start(float level) {
    ResetHandlers();
    m_idle = 0;
    if (m_camera == nullptr)
        if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_tasks != nullptr)
            m_camera = static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera));
    // The result reads this flag after the task has ended, so a value from an earlier prize shot
    // must not survive.
    m_completed = 0;
    // The prize shot is played without the players' guide extensions of four-ball.
    if (CBilliardScene* scene = GetCurrentBilliardScene())
        scene->m_matchSettings.fourBallAid[0] = scene->m_matchSettings.fourBallAid[1] = 0;
    m_level = level;
    m_prize = 0;
    m_talkRequested = 0;
    SetStateNow(&CBilliardTaskReward::CheckFirstReward);
}

// Covers the states from the pose's cut-in request to its end; the talk before the pose does not
// count.
bool CBilliardTaskReward::IsInPoseSequence() const {
    return IsInState(&CBilliardTaskReward::OpponentPose) || IsInState(&CBilliardTaskReward::WaitPose) ||
           IsInState(&CBilliardTaskReward::PoseRunning) || IsInState(&CBilliardTaskReward::EndPose);
}

// The mask keeps the index within the four prizes. Item 0 stands for the pose, as ShowBoard's
// lines show.
int32_t CBilliardTaskReward::GetPrizeItem() const { return kBilliardRewardItems[m_prize & 3]; }

int32_t CBilliardTaskReward::GetRewardRow() const { return BilliardRewardRow(m_level); }

void CBilliardTaskReward::End() { ResetHandlers(); }

void CBilliardTaskReward::CheckFirstReward() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const int32_t opponent = scene != nullptr ? scene->m_matchSettings.character[1] : -1;
    if (IsBilliardRewardSeen(opponent)) {
        HideCharacters();
        SetState(&CBilliardTaskReward::ResetTable);
        return;
    }
    // Marked before the greeting runs, so the next win over this opponent takes the short way even
    // if this prize shot is not played to its end.
    SetBilliardRewardSeen(opponent);
    SetState(&CBilliardTaskReward::SetGreetingFlag);
}

void CBilliardTaskReward::SetGreetingFlag() {
    const int32_t index = billiard_reward::OpponentIndex();
    if (index >= 0 && index < 4) CScenarioState::SetNamedFlag(billiard_reward::kGreetingFlags[index], 1);
    SetState(&CBilliardTaskReward::Greeting);
}

// Waits until a talk can start and holds the HUD hidden while it runs; AfterGreeting releases the
// hold. If the request is refused, AfterGreeting finds the talk idle and goes on, so the reward
// cannot hang here.
void CBilliardTaskReward::Greeting() {
    CCCC* talk = GetCCCC();
    if (talk != nullptr && !talk->CanStartTalk()) return;
    BeginHudHide(1);
    RequestBilliardTalk(billiard_reward::kGreetingTalk, 0, billiard_reward::kTalkKind);
    m_frames = 0;
    SetState(&CBilliardTaskReward::AfterGreeting);
}

void CBilliardTaskReward::AfterGreeting() {
    // Runs on the first call alone, when the talk has already been requested, and so does not wait
    // for the talk's end.
    if (m_frames++ == 0) HideCharacters();
    if (!IsBilliardTalkIdle()) return;
    EndHudHide();
    billiard_reward::ClearNamedFlags();
    SetState(&CBilliardTaskReward::ResetTable);
}

void CBilliardTaskReward::ResetTable() {
    if (m_table != nullptr) m_table->SetUpCueBallOnly();
    SetStateNow(&CBilliardTaskReward::CutIn);
}

// The shooter's cut-in before the prize shot; a player without one (or a refused request) goes straight to
// the board.
void CBilliardTaskReward::CutIn() {
    const int32_t index = GetCutInIndex(0);
    if (index == kBilliardNoCutIn || !PlayCutIn(0, index, 1)) {
        ShowPrizeTable();
        SetStateNow(&CBilliardTaskReward::ShowBoard);
        return;
    }
    m_frames = 0;
    m_waitTimer = 1;
    SetState(&CBilliardTaskReward::WaitCutIn);
}

// The prize board beside the table, and the pocket table it is played on (the game may have stood at the
// carom table).
void CBilliardTaskReward::ShowPrizeTable() {
    ShowRewardPlane(GetRewardRow() + 1);
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_tableManager != nullptr)
        scene->m_tableManager->SetTable(0);
}

void CBilliardTaskReward::WaitCutIn() {
    // The table and board are changed on the first call, while the cut-in plays, and are in place
    // when it ends.
    if (m_frames++ == 0) ShowPrizeTable();
    CActionHActManager* hact = g_pActionManager != nullptr ? GetHActManager() : nullptr;
    if (hact != nullptr && hact->IsPlaying()) return;
    ResetAfterShot();
    SetStateNow(&CBilliardTaskReward::ShowBoard);
}

void CBilliardTaskReward::ShowBoard() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (m_table != nullptr) m_table->BeginTurnReset();
    if (scene != nullptr) {
        // Set for the length of the prize shot; WaitShot clears it as soon as the table is idle
        // again.
        scene->m_sceneFlags |= kBilliardScenePrizeShot;
        if (scene->m_screens != nullptr) {
            CBilliardCSEManager::CReward& board = scene->m_screens->m_reward;
            for (int32_t i = 0; i < 4; ++i) {
                // Line i shows prize i, the same number that BilliardRewardPrize returns, so the
                // board and the prize given must read the same item list.
                const int32_t item = kBilliardRewardItems[i];
                board.SetLine(i, item == 0 ? BilliardsBonusPoseText : GetItemName(uint16_t(item)));
            }
            board.ShowIfBuilt();
        }
    }
    if (m_table != nullptr) {
        // The prize shot is a special lag turn: struck straight down the table from the head spot, with the
        // lag's far camera, and the ball-guide screen left as it is.
        TableTurnParams turn;
        turn.Mode = 0;
        turn.SpecialTurn = 1;
        turn.PlayerIndex = 0;
        m_table->CueIndex = 0;
        m_table->Start(turn);
    }
    SetState(&CBilliardTaskReward::WaitShot);
}

void CBilliardTaskReward::WaitShot() {
    if (m_table != nullptr && !m_table->IsIdle()) return;
    if (CBilliardScene* scene = GetCurrentBilliardScene()) scene->m_sceneFlags &= uint8_t(~kBilliardScenePrizeShot);
    // Kept before the replay starts, because StartShot puts the table to work on a new shot.
    if (m_table != nullptr) m_shot = m_table->Shot;
    SetState(&CBilliardTaskReward::ReplayShot);
}

// Plays the prize shot again from the kept shot data, this time with a camera of its own.
void CBilliardTaskReward::ReplayShot() {
    // Without a table there is no replay, but the board still leaves.
    if (m_table == nullptr) {
        SetState(&CBilliardTaskReward::WaitReplay);
        return;
    }
    m_replayCamera = BilliardShotCameraData{};
    m_replayCamera.notBreak = 1;
    // 19 and 22 degrees in radians.
    m_replayCamera.angles[0] = 0.33161256f;
    m_replayCamera.angles[1] = 0.38397244f;
    ShotRequest request;
    // The request holds pointers, and the replay runs long after this function has returned. The
    // shot and the camera are therefore members; locals would leave the table with dangling
    // pointers.
    request.shots[0] = &m_shot;
    request.replayCamera = &m_replayCamera;
    m_table->StartShot(request);
    SetState(&CBilliardTaskReward::WaitReplay);
}

void CBilliardTaskReward::WaitReplay() {
    if (m_table != nullptr && !m_table->IsResting()) return;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_screens != nullptr)
        scene->m_screens->m_reward.PlayLeaveIfBuilt();
    SetState(&CBilliardTaskReward::ReadZone);
}

// The prize follows from where the cue ball lies once the table rests after the replay. Without a
// table x is 0, which gives prize 1 in row 1 and prize 3 in rows 0 and 2.
void CBilliardTaskReward::ReadZone() {
    const float x = m_table != nullptr ? m_table->Live.balls[0].position.x : 0.0f;
    m_prize = BilliardRewardPrize(GetRewardRow(), x);
    SetState(&CBilliardTaskReward::OfferPrize);
}

// Opens the item window for an item prize; the item itself is added in AfterPrize. If the window
// cannot be made, AfterPrize finds none and gives the item without waiting for a press.
void CBilliardTaskReward::OfferPrize() {
    if (IsPosePrize()) {
        SetStateNow(&CBilliardTaskReward::AfterPrize);
        return;
    }
    if (auto* window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, nullptr)))
        window->Open(uint16_t(GetPrizeItem()), 1, 0, 0);
    SetState(&CBilliardTaskReward::AfterPrize);
}

// The talks that follow the prize need the action manager's talk object: the reward goes on once it is there.
void CBilliardTaskReward::WaitTalkObject() {
    if (GetActionById(kCCCCActionId) == nullptr) return;
    SetState(&CBilliardTaskReward::CheckPrize);
}

void CBilliardTaskReward::AfterPrize() {
    if (!IsPosePrize()) {
        CActionItemGetWindow* window = billiard_reward::PrizeWindow();
        if (window != nullptr) {
            // Returning here keeps the state, so the item is not added until the window is laid
            // out and the player has confirmed. The change of state below then makes sure it is
            // added once.
            if (!window->IsLayoutReady() || !billiard_reward::ConfirmPressed()) return;
            window->Close();
        }
        snd_cue::Play(billiard_reward::kPrizeCue, nullptr, 0, 0);
        ChangeItemCount(uint16_t(GetPrizeItem()), 1, 0, 0, 0);
        SetState(&CBilliardTaskReward::WaitTalkObject);
        return;
    }
    // The pose prize is named on the message screen (its text cut to 32 bytes).
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_screens != nullptr) {
        // 32 bytes of text and the terminator.
        char text[33];
        CopyScreenText(text, sizeof text, BilliardsBonusPoseText);
        scene->m_screens->m_msgBG.Open(text, kRewardMessageBoxTextSize);
    }
    SetState(&CBilliardTaskReward::WaitPoseText);
}

void CBilliardTaskReward::WaitPoseText() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    mng_billiard::CBilliardCSEManager* screens = scene != nullptr ? scene->m_screens : nullptr;
    // The press counts once the message screen is up, so the text is seen before it can be dismissed.
    if (screens != nullptr && !screens->m_msgBG.IsBuilt()) return;
    if (!billiard_reward::ConfirmPressed()) return;
    if (screens != nullptr) screens->m_msgBG.Close();
    SetStateNow(&CBilliardTaskReward::CheckPrize);
}

// The fork between the prizes: an item ends the task with m_completed still 0, and the pose goes
// on to its talk.
void CBilliardTaskReward::CheckPrize() {
    if (!IsPosePrize()) {
        End();
        return;
    }
    ResetHandlers();
    // The task is still working after the reset; the result, which waits for IsIdle, must not move
    // on before the pose has been shown.
    m_idle = 0;
    SetStateNow(&CBilliardTaskReward::SetPoseFlag);
}

void CBilliardTaskReward::SetPoseFlag() {
    const int32_t index = billiard_reward::OpponentIndex();
    if (index >= 0 && index < 4) CScenarioState::SetNamedFlag(billiard_reward::kPoseTalkFlags[index], 1);
    m_talkRequested = 0;
    SetStateNow(&CBilliardTaskReward::PoseTalk);
}

void CBilliardTaskReward::PoseTalk() {
    const int32_t hero = GetCurrentProtagonist();
    const int32_t index = billiard_reward::OpponentIndex();
    // Both indices are checked before the lookup, so an unknown protagonist or an opponent from
    // index 4 up gets 0 and goes straight to the pose. Protagonist 0 with index 3 has a talk, with
    // index 1 none.
    const int32_t talk = hero >= 0 && hero < 4 && index >= 0 && index < 4 ? billiard_reward::kPoseTalks[hero][index] : 0;
    if (talk == 0) {
        SetStateNow(&CBilliardTaskReward::OpponentPose);
        return;
    }
    CCCC* system = GetCCCC();
    if (system != nullptr && !system->CanStartTalk()) return;
    BeginHudHide(1);
    RequestBilliardTalk(talk, 0, billiard_reward::kTalkKind);
    SetState(&CBilliardTaskReward::AfterPoseTalk);
}

void CBilliardTaskReward::AfterPoseTalk() {
    if (!IsBilliardTalkIdle()) return;
    EndHudHide();
    // Lowered as soon as the talk is over, so that the flag serves this one talk.
    for (int32_t flag : billiard_reward::kPoseTalkFlags) CScenarioState::SetNamedFlag(flag, 0);
    SetStateNow(&CBilliardTaskReward::OpponentPose);
}

// The opponent's pose cut-in. Opponents whose cut-in row names no heat action (and a request the heat-action
// manager refuses) end the task here: the completion flag stays clear and nothing waits for a cut-in that
// cannot start.
void CBilliardTaskReward::OpponentPose() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const int32_t number = scene != nullptr && scene->m_matchSettings.isCpu[1] != 0 ? scene->m_matchSettings.character[1] : 0;
    if (number < 1 || number > 10) {
        End();
        return;
    }
    // Saved before the cut-in, since WaitPose takes all balls out of play; EndPose brings this
    // state back.
    if (m_table != nullptr) m_table->SaveState();
    // The pose rows follow one another by opponent: number 1 uses kBilliardPoseCutInRow itself and
    // number 10 the row nine further on.
    if (!PlayCutIn(0, number - 1 + kBilliardPoseCutInRow, 1)) {
        End();
        return;
    }
    SetState(&CBilliardTaskReward::WaitPose);
}

void CBilliardTaskReward::WaitPose() {
    CActionHActManager* hact = g_pActionManager != nullptr ? GetHActManager() : nullptr;
    if (hact == nullptr) {
        SetStateNow(&CBilliardTaskReward::EndPose);
        return;
    }
    // Waits for the heat action to begin, the opposite of the test in WaitCutIn. The balls and the
    // board stay visible until the cut-in has really taken over the picture.
    if (!hact->IsPlaying()) return;
    if (m_table != nullptr) m_table->TakeAllOutOfPlay();
    ShowRewardPlane(0);
    m_countdown = billiard_reward::kPoseHelpFrames;
    m_poseCamera = 0;
    if (m_help != nullptr) m_help->ShowText(GetPlayerInput(0), 0, BilliardsCameraHintText);
    SetState(&CBilliardTaskReward::PoseRunning);
}

void CBilliardTaskReward::PoseRunning() {
    // The first test stops the count at 0, so the help closes once, on the 300th call, and not
    // again on each later frame.
    if (m_countdown > 0 && --m_countdown == 0 && m_help != nullptr) m_help->CloseText();
    CActionHActManager* hact = g_pActionManager != nullptr ? GetHActManager() : nullptr;
    if (hact != nullptr && hact->IsPlaying()) {
        CBilliardInputBase* in = GetPlayerInput(0);
        const CHActPlayData* play = hact->GetPlayData();
        const uint32_t cameras = play != nullptr ? play->GetCameraCount() : 0;
        // The camera count is tested because it is the divisor below. With three cameras the
        // button steps 0, 1, 2 and back to 0.
        if (in != nullptr && in->IsPressed(billiard_reward::kNextCameraButton) != 0 && cameras > 0) {
            m_poseCamera = (m_poseCamera + 1) % int32_t(cameras);
            hact->SetCameraIndex(m_poseCamera);
        }
        return;
    }
    ScreenFadeStart(1, 0.0f, kScreenFadeDefaultPriority);
    SetStateNow(&CBilliardTaskReward::EndPose);
}

void CBilliardTaskReward::EndPose() {
    if (m_table != nullptr) m_table->RestoreState();
    if (m_help != nullptr) m_help->CloseText();
    ResetAfterShot();
    // Set before End, so that the result finds it when it sees this task idle. The early exits in
    // OpponentPose leave it 0, and the result then goes on to its closing talk.
    m_completed = 1;
    End();
}

}  // namespace mng_billiard
