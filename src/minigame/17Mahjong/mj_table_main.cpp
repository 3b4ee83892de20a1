/*
 * Runs a sitting at the table as a state machine that advances with the main task's updates. The
 * table's events are handled first and can change the phase in g_MjTable; the states read that
 * phase to tell when a hand is ready, the match is over or the table is to be left. The tasks that
 * show the game are recorded in the table's shared task slots, and leaving empties those slots
 * before the main task ends itself.
 */
#include "src/minigame/17Mahjong/mj_table_main.h"

#include <cstring>

#include "src/minigame/17Mahjong/mj_camera.h"
#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_main_menu.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_result.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_manual.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {
constexpr int32_t kMahjongSaveSection = 32;
constexpr uint32_t kGamesPlayedAt = 16;
constexpr uint32_t kMjPadOverheadView = 0x40;

MjTable& MnT() { return g_MjTable; }

// The slot is cleared only if it still holds this task, so an old task that exits late cannot
// erase its successor's entry.
void TableMainExit(void* p) {
    if (MnT().tasks[kMjSlotMain] == p) MnT().tasks[kMjSlotMain] = nullptr;
}
constexpr MjTaskOps kTableMainOps = {nullptr, MjTableMainUpdate, nullptr, TableMainExit, nullptr, nullptr};

// A played game is counted in the save; the counter stays at its top instead of wrapping to 0.
void CountPlayedGame() {
    uint8_t* section = g_pSaveData != nullptr ? g_pSaveData->Section(kMahjongSaveSection) : nullptr;
    if (section == nullptr) return;
    uint32_t games;
    // The counter is copied out and back because the section is a plain byte array, which promises
    // no alignment for a 32-bit access.
    std::memcpy(&games, section + kGamesPlayedAt, sizeof(games));
    if (games != 0xFFFFFFFFu) games += 1;
    std::memcpy(section + kGamesPlayedAt, &games, sizeof(games));
}

void CountScoresEvery8(MjTableMainTask* m) {
    // The test uses the value before the increment: 0, 8 and 16 count, 1 to 7 do not. Loading,
    // play and match over share this one counter.
    if (m->frame++ % 8 == 0) MjCountScores();
}

void CreatePlayTasks(MjTableMainTask* m) {
    MjTable& t = MnT();
    // The old task is killed before its slot is overwritten; if the creation fails, the slot is
    // left null rather than pointing at the killed task.
    auto replace = [&](int32_t slot, int32_t word, int32_t seat) {
        if (t.tasks[slot] != nullptr) MjTaskKill(t.tasks[slot]);
        t.tasks[slot] = MjCreateTableTask(m, word, seat);
    };
    replace(kMjSlotRoundInfo, MjTaskWord(kMjTaskRoundInfo), t.roundIndex & 0xFF);
    if (t.tasks[kMjSlotHand] == nullptr) t.tasks[kMjSlotHand] = MjCreateTableTask(m, MjTaskWord(kMjTaskHandPlaceholder), 0);
    for (int32_t s = 0; s < kMjSeats; ++s) {
        replace(kMjSlotSeatBase + s, MjTaskWord(kMjTaskSeatPlaceholder), s);
        replace(kMjSlotPointsBase + s, MjTaskWord(kMjTaskPoints), s);
    }
    // A stick already on the table (a riichi carried into a re-created table) is laid again.
    for (int32_t s = 0; s < kMjSeats; ++s) MjStartStickTask(s, 0);
    MjStartActionMenu(t.humanSeat);
}
}  // namespace

MjTableMainTask* MjCreateTableMainTask(void* parent) {
    auto* task = static_cast<MjTableMainTask*>(MjTaskCreateChild(parent, &kTableMainOps, sizeof(MjTableMainTask)));
    if (task != nullptr) {
        task->parent = parent;
        // MjTableTaskParent finds the parent for new table tasks through this slot; while it is
        // null, banners and animations are not created.
        g_MjTable.tasks[kMjSlotMain] = task;
    }
    return task;
}

void MjTableMainUpdate(void* payload) {
    auto* m = static_cast<MjTableMainTask*>(payload);
    MjTable& t = MnT();
    while (MjPumpEvent() != 0) {
    }
    // A state that breaks hands over to the next one within the same update, and a state that
    // returns waits for the next update. For example, an idle phase during play runs play, leave
    // and end in three passes. The bound of 8 keeps a loop of states from hanging the frame.
    for (int32_t guard = 0; guard < 8; ++guard) {
        switch (m->state) {
            case kMjTableMenu:
                t.promptFlags = 0;  // a new game starts with no prompt, plate or board up
                m->child = MjStartMainMenuTask(m);
                if (m->child != nullptr) {
                    m->nextState = kMjTableWaitMission;
                    m->state = kMjTableWaitingForScreen;
                    return;
                }
                m->state = kMjTableWaitMission;
                break;
            case kMjTableWaitMission:
                if (IsMissionNotFinishing() == 1) return;
                // Counted after the wait, and both ways on from here change the state, so waiting
                // frames add nothing to the total.
                CountPlayedGame();
                // Holds OpeningUpdate in its first state until the play tasks are created;
                // otherwise the deal could lay out tiles that the slot reset then removes.
                t.tableReady = 0;
                if (CScenarioState::TestNamedFlag(kMjFirstSittingFlag, 1) == 0) {
                    CScenarioState::SetNamedFlag(kMjFirstSittingFlag, 1);
                    if (CActionBase* pause = GetActionById(kPauseManagerId)) SetActionPauseFlags(pause, 2);
                    m->state = kMjTableFirstSitting;
                    return;
                }
                m->state = kMjTableStartMatch;
                break;
            case kMjTableFirstSitting:
                m->state = kMjTableStartMatch;
                break;
            case kMjTableStartMatch:
                if (t.hud != nullptr) t.hud->StartMoneyBoard();
                MjResetMatch(1, false);
                MjStartMatch();
                m->state = kMjTableLoadSeats;
                return;
            case kMjTableLoadSeats:
                if (!MjSoundIsReady(t.soundPlayer)) return;
                CountScoresEvery8(m);
                if (t.phase == kMjPhaseIdle) {
                    m->state = kMjTableLeave;
                    break;
                }
                if (t.phase != kMjPhaseHand) return;
                // Reached only once the phase is a hand, and the state is left in this same pass,
                // so the frames spent waiting do not call this again.
                MjPayTableFee();
                if (t.handsPlayed == 0) {
                    for (int32_t s = 0; s < kMjSeats; ++s) MjStopSpeech(t.soundPlayer, s);
                    MjSpeakGreetings(t.soundPlayer);
                }
                // A new hand starts from an empty table: the last hand's tiles and sticks leave the slots.
                MjTileSlotsReset();
                m->state = kMjTableCreateTasks;
                break;
            case kMjTableCreateTasks:
            case kMjTableCreateTasks + 1:
                t.tableReady = 1;
                CreatePlayTasks(m);
                m->state = kMjTablePlay;
                return;
            case kMjTablePlay:
                if (t.phase == kMjPhaseMatchOver) {
                    m->state = kMjTableMatchOver;
                    break;
                }
                if (t.phase == kMjPhaseIdle) {
                    m->state = kMjTableLeave;
                    break;
                }
                // Holding the view button looks down on the table (the visit puts the view back every frame).
                if (MjPadHeld(kMjPadOverheadView) != 0 && g_MjVisit.camera != nullptr) g_MjVisit.camera->viewIndex = 1;
                // SeatDrawUpdate and RaiseUpdate set activeSeat when their ticket is served, and
                // DiscardUpdate clears it, so the player's seat is not run while a tile is being
                // thrown.
                if (t.phase == kMjPhaseHand && t.activeSeat == t.humanSeat) MjHumanSeatFrame(t.humanSeat);
                // The bound keeps out kMjNoSeat, which is no valid seat number.
                if (t.phase == kMjPhaseHand && t.activeSeat < kMjSeats) MjIdleTalkStep(t.soundPlayer, t.activeSeat);
                MjCheckManualButton(g_MjVisit.manual);
                if (t.phase == kMjPhaseResult) MjResultScreenFrame();
                CountScoresEvery8(m);
                return;
            case kMjTableMatchOver:
                CountScoresEvery8(m);
                if (t.tasks[kMjSlotFinalResult] != nullptr && !MjTaskIsKilled(t.tasks[kMjSlotFinalResult])) return;
                // Forgets the ended task, so that MjTableTasksReset does not kill it again through
                // a stale pointer.
                t.tasks[kMjSlotFinalResult] = nullptr;
                MjHideAll();
                MjHumanRequest(t.humanSeat, 11);
                MjStartBanner(MjTaskWord(kMjTaskEndPoints), 0);
                m->state = kMjTableLeave;
                // Returning puts the clean-up off to the next update; a break would reset the
                // table and end this task right after starting the banner.
                return;
            case kMjTableLeave:
                // Starts at slot 1, so this running task survives to reach the end state; it also
                // sets both ticket counters back to 0.
                MjTableTasksReset();
                m->state = kMjTableEnd;
                break;
            case kMjTableEnd:
                MjTaskKill(m);
                return;
            case kMjTableDelay:
                // A delay of 3 returns twice and moves on at the third update; 1 or less moves on
                // at once. nextState must be set beforehand.
                if (--m->delay > 0) return;
                m->state = m->nextState;
                break;
            case kMjTableWaitingForScreen:
                if (m->child != nullptr && !MjTaskIsKilled(m->child)) return;
                m->child = nullptr;
                m->state = m->nextState;
                break;
            default: return;
        }
    }
}

void MjTableVisitCleanup(void*) {
    MjTableTasksReset();
    // The reset skips slot 0, so this loop is what clears the main task's entry. The players are
    // deleted last, after the tasks that look them up have been told to end.
    for (void*& t : g_MjTable.tasks) t = nullptr;
    MjDeletePlayers();
}
