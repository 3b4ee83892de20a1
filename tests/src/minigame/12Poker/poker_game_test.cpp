#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/cse/sprite.h"
#include "src/entity/entity_registry.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/12Poker/poker_entity.h"
#include "src/minigame/12Poker/mini12_poker.h"
#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_game.h"
#include "src/minigame/12Poker/poker_menu.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/minigame/12Poker/poker_roster.h"
#include "src/minigame/12Poker/poker_screen.h"
#include "src/minigame/12Poker/poker_table.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"
#include "src/action/action_turn_page.h"
#include "src/cse/layout.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/recording_mission.h"
#include "tests/src/minigame/12Poker/poker_profile_fixture.h"

namespace {

namespace pkg = mng_poker;

// Scenario flags the visit reads or writes. They are cleared before and after each test because
// flags outlive a table: 1373 and 1374 select the story goal, 1393 and 1394 receive its answer as
// met or missed.
constexpr int32_t kPokerGoalFlags[] = {1373, 1374, 1393, 1394, 576, 608, 960};

// Each test gets its own manager, save data, generator and mission, installed in the globals the
// game reads. The usual order is Enter, then UseTestPad and UseCheckingCpus if needed, then
// frames; the last two reach into the live game and so cannot come before Enter.
class PokerVisit : public ::testing::Test {
protected:
    void SetUp() override {
        savedFade = g_ScreenFade;
        savedRandom = g_pMtRandom;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        // A fixed seed makes the shuffle, the choice of opponents and the odd-chip draw the same
        // on each run.
        random.Seed(4242);
        g_pMtRandom = &random;
        g_pActionManager = &manager;
        g_pSaveData = save.get();
        // Counter 1 holds the casino chips. These 10000 become the human's stack when the table is
        // set up.
        save->SetCounterFor(1, 10000, 4);
        for (int32_t n : kPokerGoalFlags) CScenarioState::SetNamedFlag(n, 0);
    }
    // The order matters: the game gets its own listener back first, since it deletes the one it
    // holds, then the actions are destroyed while the save data and generator are still installed,
    // and last the globals are put back.
    void TearDown() override {
        if (game() != nullptr && ownListener != nullptr) {
            game()->listener = ownListener;
            game()->human->listener = ownListener;
        }
        manager.DestroyAll();
        for (int32_t n : kPokerGoalFlags) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::Destroy();
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_pMtRandom = savedRandom;
        g_ScreenFade = savedFade;
        // A mission queues its edition flag when it is made; the stand-in mission leaves nothing queued.
        CScenarioState::DiscardQueuedFlags();
        CurrentMissionStandIn = savedMission;
    }
    // Creates the action, runs its first frame and hands over the opponents' profiles, so the
    // table does not wait for files. A failed ASSERT in here returns from Enter but not from the
    // calling test. The roster is null when the set-up failed, hence the check.
    void Enter() {
        action = dynamic_cast<CActionMini12Poker*>(CreateAction(pkg::kPokerActionId, nullptr));
        ASSERT_NE(action, nullptr);
        ASSERT_NE(game(), nullptr);
        action->OnFirstFrame();
        // The opponents' profile files arrive as read.
        if (game()->roster != nullptr) profileSet.DeliverTo(*game()->roster);
    }
    // The CPU seats play by the checking profile.
    void UseCheckingCpus() {
        // The three seats share one reader that belongs to the fixture, so it outlives the table.
        for (int32_t i = 0; i < pkg::kPokerCpuSeats; ++i) game()->cpus[i].SetProfileReader(&checking);
    }
    pkg::CPKGame* game() const { return pkg::g_pPokerGame; }
    // Runs frames until the state is reached (or a bound is hit); the number of frames run.
    int32_t RunUntil(int32_t wanted, int32_t bound = 400) {
        // Returns 0 when the state is already current and the bound when it was not reached in
        // time. Tests that depend on arriving therefore check the state or the count afterwards.
        int32_t frames = 0;
        while (game()->state != wanted && frames < bound) {
            action->PostUpdate();
            ++frames;
        }
        return frames;
    }
    // Reads the game's pad through a slot the test presses.
    void UseTestPad() {
        // Call once per visit: a second call would store the test's listener as the game's own,
        // and the game would then delete a member of the fixture. The human player keeps a
        // separate pointer, so both are switched.
        ownListener = game()->listener;
        padListener.m_slot = &padSlot;
        game()->listener = &padListener;
        game()->human->listener = &padListener;
    }
    // Ends the visit with the game's own listener given back (the test pad is not the game's to delete).
    void LeaveTable() {
        if (game() != nullptr && ownListener != nullptr) {
            game()->listener = ownListener;
            game()->human->listener = ownListener;
        }
        // Cleared so that TearDown, or the next visit, does not hand back a listener that went
        // away with this table.
        ownListener = nullptr;
        manager.DestroyAll();
    }
    // The human's command this frame: confirm pressed, or nothing.
    void PressConfirm(bool pressed) {
        // Sets the pressed bit and the per-button frame counter together, so a pressed button
        // reads as one in its first frame and the others as 0. The press lasts until the next
        // call, not just for one frame.
        padSlot.m_state.pressed = pressed ? 1u << ConfirmButtonIndex : 0u;
        for (int32_t b = 0; b < 32; ++b) padSlot.m_state.frames[b] = (padSlot.m_state.pressed >> b) & 1u;
    }
    // Like PressConfirm, but for any mix of buttons. With 0xC, buttons 2 and 3 both go down in the
    // same frame, and 0 lets everything go.
    void PressButtons(uint32_t bits) {
        padSlot.m_state.pressed = bits;
        for (int32_t b = 0; b < 32; ++b) padSlot.m_state.frames[b] = (bits >> b) & 1u;
    }
    // Held without a new press: enough for code that asks whether confirm is still down, while
    // nothing sees a fresh confirm.
    void HoldConfirm(bool held) {
        padSlot.m_state.held = held ? 1u << ConfirmButtonIndex : 0u;
        padSlot.m_state.pressed = 0;
    }

    // Plays to the human's turn with the checking CPUs and opens an overlay by its button (0x4 rules, 0x8 items).
    void OpenOverlayOnTheHumansTurn(uint32_t button) {
        Enter();
        UseTestPad();
        UseCheckingCpus();
        RunUntil(pkg::TURN);
        int32_t frames = 0;
        // Being in TURN is not enough, since that may be a CPU's turn. humanWaiting becomes 1 once
        // the table really waits for the human's command.
        while (!(game()->state == pkg::TURN && game()->humanWaiting == 1) && frames < 400) {
            action->PostUpdate();
            ++frames;
        }
        ASSERT_EQ(game()->humanWaiting, 1);
        PressButtons(button);
        // The first frame sees the button and asks for the overlay. The button is let go before
        // the second frame, which opens it, so the overlay does not read the same press as its own
        // input.
        action->PostUpdate();
        PressButtons(0);
        action->PostUpdate();
        ASSERT_EQ(game()->state, button == 0x4 ? pkg::RULES_MENU : pkg::ITEM_MENU);
    }

    zelk_test::PokerProfileSet profileSet;
    CActionManager manager;
    std::unique_ptr<CSaveData> save = std::make_unique<CSaveData>();
    ScreenFadeState savedFade{};
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    zelk_test::RecordingMission mission;
    CMission* savedMission = nullptr;
    // Owned by the manager. After DestroyAll the pointer is stale until the next Enter sets it.
    CActionMini12Poker* action = nullptr;
    CSIXAXISSlot padSlot;
    CSIXAXISListener padListener;
    // The game's own listener while the test pad stands in for it, null otherwise. TearDown and
    // LeaveTable use it to tell whether something has to be given back.
    CSIXAXISListener* ownListener = nullptr;
    zelk_test::CallingCpuProfile checking;
};

// The human is seat 0 and the CPUs are seats 1 to 3. With the dealer at seat 2, the little blind
// is seat 3 and the big blind wraps round to (2 + 2) mod 4 = 0.
TEST_F(PokerVisit, TheVisitSeatsFourDealsTwoCardsEachAndPostsTheBlindsFromTheDealer) {
    Enter();
    const int32_t frames = RunUntil(pkg::TURN);
    // Loading, stakes, opponents, deal and round start, with the wait while the human's cards lift.
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 400);
    EXPECT_EQ(game()->deck->AllDealtAtRest(), 1) << "no state changes while a dealt card moves";
    pkg::CPKTable* table = game()->table;
    for (int32_t s = 0; s < 4; ++s) {
        ASSERT_NE(table->PlayerAt(s), nullptr);
        EXPECT_EQ(table->PlayerAt(s)->privateHand.count, 2) << s;
    }
    EXPECT_EQ(table->PlayerAt(0), static_cast<pkg::CPlayerBase*>(game()->human));
    // Four seats with two cards each; no burn or board card has left the deck yet.
    EXPECT_EQ(game()->deck->dealtCount, 8);
    // The dealer starts at seat 2: little blind seat 3, big blind the human.
    EXPECT_EQ(table->PlayerAt(3)->flags & pkg::kFlagLittleBlind, pkg::kFlagLittleBlind);
    EXPECT_EQ(game()->human->flags & pkg::kFlagBigBlind, pkg::kFlagBigBlind);
    EXPECT_EQ(table->turnSeat, 3) << "every round starts with the little blind";
    EXPECT_EQ(pkg::PokerBetState::round, 1u);
    EXPECT_EQ(game()->drawFlags & pkg::kPokerDrawScreen, pkg::kPokerDrawScreen);
    EXPECT_EQ(game()->human->chips.stack, 10000u) << "the human sits down with the casino chips";
    EXPECT_EQ(CScenarioState::TestNamedFlag(608, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(576, 1), 1);
}

// The stakes state looks the flag up by name in the loaded scenario data. Either way the minimum
// to go on is five big units: 5 x 10 = 50 at low stakes and 5 x 100 = 500 at high ones.
TEST_F(PokerVisit, TheLowStakesFlagByItsNameSetsTheUnitsAndTheMinimumToContinue) {
    struct Case {
        bool lowStakes;
        uint32_t small, big, level, minimum;
    };
    constexpr Case kCases[] = {{true, 5, 10, 0, 50}, {false, 50, 100, 1, 500}};
    for (const Case& c : kCases) {
        zelk_test::ScenarioStateDesc d;
        // The flag's name as the scenario data stores it, in Shift-JIS.
        d.groups.push_back({"MAIN", {"START", "POKER_\x92\xE1\x83\x8C\x81\x5B\x83\x67"}});
        d.namedFlags.assign(4, {0, 0});
        std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
        // The scenario state has to exist before the table reaches its stakes state, which reads
        // the flag.
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        // Group 0, entry 1: the second name of the MAIN group above, which is the stakes flag.
        CScenarioState::SetFlag(0, 1, c.lowStakes ? 1 : 0);
        Enter();
        RunUntil(pkg::OPPONENTS);
        EXPECT_EQ(pkg::PokerBetState::smallUnit, c.small) << c.lowStakes;
        EXPECT_EQ(pkg::PokerBetState::bigUnit, c.big) << c.lowStakes;
        EXPECT_EQ(pkg::PokerBetState::stakeLevel, c.level) << c.lowStakes;
        pkg::CPlayer* human = game()->human;
        human->chips.SetStack(c.minimum);
        EXPECT_EQ(human->CanContinue(), 1) << c.lowStakes;
        // One chip below the minimum is already too little, so the limit itself still counts as
        // enough.
        human->chips.SetStack(c.minimum - 1);
        EXPECT_EQ(human->CanContinue(), 0) << c.lowStakes;
        manager.DestroyAll();
        CScenarioState::Destroy();
    }
}

// The human confirms each turn and the CPUs go along, so nobody folds and the hand passes through
// all the betting rounds to the showdown. The 2000 frames are a safety bound, checked by the
// ASSERT after the loop.
TEST_F(PokerVisit, AHandOfChecksDealsTheBoardBetweenBurnsShowsDownAndOffersTheContinueMenu) {
    Enter();
    UseTestPad();
    UseCheckingCpus();
    RunUntil(pkg::TURN);
    int32_t boardStates = 0, resultFrames = 0, frames = 0;
    while (game()->state != pkg::CONTINUE_MENU && frames < 2000) {
        const int32_t before = game()->state;
        // Confirm is down just for frames that begin in TURN, so it does not cut the payout's
        // count short or choose an entry in the continue menu.
        PressConfirm(before == pkg::TURN);
        action->PostUpdate();
        // Counts entries into BOARD rather than frames spent in it: flop, turn and river make
        // three. They deal 3 + 1 + 1 cards with a burn before each, so 8 private cards + 3 + 5 =
        // 16 in all.
        boardStates += game()->state == pkg::BOARD && before != pkg::BOARD ? 1 : 0;
        resultFrames += game()->state == pkg::RESULT ? 1 : 0;
        ++frames;
    }
    ASSERT_EQ(game()->state, pkg::CONTINUE_MENU);
    EXPECT_EQ(boardStates, 3);
    EXPECT_GT(resultFrames, 140) << "the winner labels stay up 140 frames";
    EXPECT_EQ(game()->deck->dealtCount, 16) << "8 private, 3 burns, 5 board cards";
    EXPECT_EQ(game()->table->board->count, 5);
    pkg::CPKTable* table = game()->table;
    // Two private cards plus the five on the board.
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(table->PlayerAt(s)->judgement.count, 7) << s;
    ASSERT_GE(table->winnerCount, 1);
    const pkg::CPlayerBase* winner = table->WinnerAt(0);
    EXPECT_EQ(winner->result, 1);
    // The cards that make up the rank lead the judged hand, so the first ScoringCount entries are
    // the ones to be highlighted.
    const int32_t scoring = pkg::CHand::ScoringCount(winner->judgement.rank);
    for (int32_t i = 0; i < scoring; ++i) EXPECT_EQ(winner->judgement.cards[i]->highlight, 1) << i;
    EXPECT_EQ(CScenarioState::TestNamedFlag(960, 1), 1) << "the continue menu marks the casino visit";
    // The board cards lie in the board row, one step apart.
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(table->board->cards[i]->position[0], -0.12f + 0.06f * float(i), 1e-5f);
}

TEST_F(PokerVisit, AHandWonByFoldsGoesFromTheRoundEndStraightToThePayout) {
    Enter();
    UseTestPad();
    // The seats fold before the first turn is played: a CPU blind is posted on the turn's first frame.
    RunUntil(pkg::ROUND_START);
    pkg::CPKTable* table = game()->table;
    // Folds the three CPUs by hand, setting both the flag and the last action as a real fold would
    // show them. The piles come to 3 x 25 + 50 = 125 chips, the pot expected below.
    for (int32_t s = 1; s < 4; ++s) {
        table->PlayerAt(s)->flags |= pkg::kFlagFolded;
        table->PlayerAt(s)->action = pkg::FALLD;
        table->PlayerAt(s)->chips.SetPile(25);
    }
    game()->human->chips.SetPile(50);
    // Read after the piles are set, so the difference at the end is the payout alone.
    const int32_t chipsBefore = save->GetCounter(1);
    std::vector<int32_t> seen;
    // Twenty frames are enough because confirm hands the pot over at once; counted out a chip a
    // frame, 125 chips would run past the bound.
    for (int32_t f = 0; f < 20 && game()->state != pkg::CONTINUE_MENU; ++f) {
        // Confirm also cuts the payout's count short (and is let go before the continue menu reads it).
        PressConfirm(game()->state == pkg::TURN || (game()->state == pkg::PAYOUT && game()->nextState == 0));
        action->PostUpdate();
        // Keeps each state once per visit to it, so the length of a state does not matter when the
        // last four are compared.
        if (seen.empty() || seen.back() != game()->state) seen.push_back(game()->state);
    }
    ASSERT_GE(seen.size(), 4u);
    const std::vector<int32_t> tail(seen.end() - 4, seen.end());
    EXPECT_EQ(tail, (std::vector<int32_t>{pkg::NEXT_TURN, pkg::ROUND_END, pkg::PAYOUT, pkg::CONTINUE_MENU}));
    for (int32_t s : seen) EXPECT_TRUE(s != pkg::SHOWDOWN && s != pkg::RESULT) << "no showdown, no result";
    EXPECT_EQ(pkg::PokerBetState::foldWin, 1u);
    EXPECT_EQ(table->winnerCount, 1);
    EXPECT_EQ(game()->human->result, 1);
    EXPECT_EQ(save->GetCounter(1), chipsBefore + 125) << "the whole pot goes to the last player in the hand";
    EXPECT_EQ(game()->human->winnings, 125u);
    for (int32_t i = 0; i < pkg::kDeckCards; ++i) EXPECT_EQ(game()->deck->cards[i].highlight, 0) << "no highlight";
    EXPECT_EQ(game()->human->judgement.rank, pkg::BUTA) << "no showdown evaluation";
}

// 101 split in two is 50 each with one chip over. That chip goes to one of all four seats, so it
// can reach a seat that did not win, and the expected amounts below allow for this.
TEST_F(PokerVisit, APotOf101SharedByTwoIsCountedOutAChipAFrameAndItsOddChipGoesToADrawnSeat) {
    Enter();
    UseTestPad();
    RunUntil(pkg::TURN);
    pkg::CPKTable* table = game()->table;
    uint32_t before[4];
    for (int32_t s = 0; s < 4; ++s) before[s] = table->PlayerAt(s)->chips.stack;
    table->pot = 101;
    table->AddWinner(game()->human);
    table->AddWinner(table->PlayerAt(2));
    // The odd chip's seat is the generator's next draw.
    CMtRandom copy = random;
    // Drawing from a copy predicts the seat without moving the real generator on. The copy is
    // taken right before the payout, because any draw in between would make the prediction wrong.
    // The mask gives a seat from 0 to 3.
    const int32_t oddSeat = int32_t(copy.Next() & 3);
    const int32_t chipsBefore = save->GetCounter(1);
    game()->RequestState(pkg::PAYOUT);
    PressConfirm(false);
    int32_t frames = 0;
    // The loop body comes first because nextState is still PAYOUT before the first frame. It
    // becomes 0 when the switch is made and non-zero again when the payout asks for its successor.
    do {
        action->PostUpdate();
        ++frames;
        if (frames == 1) {
            // The save counter gets the whole share on the entry frame, while the stack on screen
            // still grows by one chip a frame. Leaving during the count therefore costs the player
            // nothing.
            EXPECT_EQ(save->GetCounter(1), chipsBefore + 50 + (oddSeat == 0 ? 1 : 0)) << "the save data at once";
        }
    } while (game()->nextState == 0 && frames < 400);
    EXPECT_EQ(frames, 51) << "fifty frames of one chip each, then the frame that starts with nothing left";
    EXPECT_EQ(table->pot, 0u);
    for (int32_t s = 0; s < 4; ++s) {
        // Seats 0 and 2 are the winners. If the draw lands on seat 0, that seat ends at 51; if it
        // lands on seat 1, that seat gains 1 without having won.
        const uint32_t want = (s == 0 || s == 2 ? 50u : 0u) + (s == oddSeat ? 1u : 0u);
        EXPECT_EQ(table->PlayerAt(s)->chips.stack - before[s], want) << s;
    }
}

TEST_F(PokerVisit, ConfirmDuringThePayoutHandsOverWhatIsLeftAtOnce) {
    Enter();
    UseTestPad();
    RunUntil(pkg::TURN);
    pkg::CPKTable* table = game()->table;
    const uint32_t before = table->PlayerAt(1)->chips.stack;
    table->pot = 300;
    table->AddWinner(table->PlayerAt(1));
    game()->RequestState(pkg::PAYOUT);
    PressConfirm(false);
    // The entry frame already pays a chip, so ten frames give ten chips. The next frame, with
    // confirm down, moves the remaining 290.
    for (int32_t f = 0; f < 10; ++f) action->PostUpdate();
    EXPECT_EQ(table->PlayerAt(1)->chips.stack - before, 10u) << "one chip a frame";
    PressConfirm(true);
    action->PostUpdate();
    PressConfirm(false);
    EXPECT_EQ(table->PlayerAt(1)->chips.stack - before, 300u);
    EXPECT_EQ(table->pot, 0u);
    EXPECT_NE(game()->nextState, 0) << "the payout is over";
}

TEST_F(PokerVisit, OnceTheHumanHasFoldedTheCpusThinkFifteenFramesAtARoundsStartAndThirtyOnLaterTurns) {
    struct Case {
        bool humanFolds;
        int32_t wantFirst, wantLater;
    };
    // Read after the turn's first frame, which already spends one frame of thought; without the fold every
    // CPU turn starts with its own 60 frames. A blind or a closed round is reported on that first frame, and
    // the delay is then back at 60 for the seat's next turn.
    constexpr Case kCases[] = {{true, 15 - 1, 30 - 1}, {false, 60 - 1, 60 - 1}};
    // One CPU turn as seen after its first frame: the delay left, and whether the seat had already
    // acted in that frame.
    struct Start {
        int32_t delay;
        bool reported;
    };
    for (const Case& c : kCases) {
        Enter();
        UseTestPad();
        UseCheckingCpus();
        // Stopping at DEAL lets the fold take effect before the first round starts, so the
        // shortened delays are expected in all four rounds.
        RunUntil(pkg::DEAL);  // the cards are dealt; the first round has not started
        if (c.humanFolds) {
            game()->human->flags |= pkg::kFlagFolded;
            game()->human->action = pkg::FALLD;
        }
        // The think delay each CPU seat starts its turn with, round by round.
        std::vector<std::vector<Start>> rounds;
        int32_t frames = 0;
        while (game()->state != pkg::SHOWDOWN && frames < 3000) {
            const int32_t before = game()->state;
            PressConfirm(before == pkg::TURN);
            action->PostUpdate();
            ++frames;
            // A new row opens on each entry into ROUND_START. The loop ends at the showdown with
            // four rows: the round before the board and the ones after flop, turn and river.
            if (game()->state == pkg::ROUND_START && before != pkg::ROUND_START) rounds.emplace_back();
            const int32_t seat = game()->table->turnSeat;
            // Picks the frame on which a CPU's turn begins. Seat 0 is the human and has no think
            // delay, and cpus[0] sits at seat 1, hence the seat - 1 below.
            if (game()->state == pkg::TURN && before != pkg::TURN && seat != 0 && !rounds.empty()) {
                const pkg::CNonPlayer& cpu = game()->cpus[seat - 1];
                rounds.back().push_back({cpu.thinkDelay, cpu.action != pkg::kActionNone});
            }
        }
        ASSERT_EQ(game()->state, pkg::SHOWDOWN) << c.humanFolds;
        ASSERT_EQ(rounds.size(), 4u) << c.humanFolds;
        for (size_t r = 0; r < rounds.size(); ++r) {
            int32_t thinking = 0, reported = 0;
            for (size_t t = 0; t < rounds[r].size(); ++t) {
                const Start& st = rounds[r][t];
                // After the fold, the first CPU of a round has 15 - 1 = 14 frames left and later
                // ones 30 - 1 = 29. A turn that was reported at once is back at the full delay.
                // Reported turns still take up an index, so a CPU starting second expects 29 even
                // when the first one acted immediately.
                const int32_t want = st.reported ? pkg::kThinkFrames : t == 0 ? c.wantFirst : c.wantLater;
                EXPECT_EQ(st.delay, want) << "round " << r << " turn " << t << " folded " << c.humanFolds;
                ++(st.reported ? reported : thinking);
            }
            // Makes sure both kinds of turn really occurred, since the check above would pass on
            // an empty row.
            EXPECT_GE(thinking, 2) << "round " << r;
            EXPECT_GE(reported, 1) << "round " << r << ": the round is closed on a turn's first frame";
        }
        LeaveTable();
    }
}

TEST_F(PokerVisit, AfterGoingBrokeTheRequestToLeaveIsMadeOnFrame122OfGameOver) {
    Enter();
    RunUntil(pkg::TURN);
    game()->RequestState(pkg::GAME_OVER);
    int32_t frames = 0;
    // The frame that switches to GAME_OVER is counted as the first one, so the count runs from the
    // request.
    while (game()->nextState != pkg::LEAVE && frames < 300) {
        action->PostUpdate();
        ++frames;
    }
    EXPECT_EQ(frames, 122);
    int32_t firstLines = 0, secondLines = 0;
    for (int32_t i = 0; i < pkg::kPokerCpuSeats; ++i) {
        firstLines += game()->cpus[i].lastLine == 200 ? 1 : 0;
        secondLines += game()->cpus[i].lastLine == 201 ? 1 : 0;
    }
    EXPECT_EQ(firstLines, 1);
    EXPECT_EQ(secondLines, 2);
}

// QueryPauseMode is not a pure query: while the guard is up it answers 37, and if confirm is not
// held it also lowers the guard. The number and order of the calls here are therefore part of the
// test.
TEST_F(PokerVisit, ThePauseAnswerIsHeldAfterAStateChangeUntilConfirmIsLetGoAndBlockedWhileTheMenuIsDrawn) {
    Enter();
    UseTestPad();
    RunUntil(pkg::TURN);
    EXPECT_EQ(game()->pauseGuard, 1);
    HoldConfirm(true);
    EXPECT_EQ(action->QueryPauseMode(), 37);
    EXPECT_EQ(action->QueryPauseMode(), 37);
    EXPECT_EQ(game()->pauseGuard, 1) << "confirm held: the guard stays";
    HoldConfirm(false);
    // This call lowers the guard yet still gives the guarded answer. The one after it is 37 as
    // well, because no menu is drawn.
    EXPECT_EQ(action->QueryPauseMode(), 37);
    EXPECT_EQ(game()->pauseGuard, 0);
    EXPECT_EQ(action->QueryPauseMode(), 37);

    game()->RequestState(pkg::CONTINUE_MENU);
    action->PostUpdate();
    ASSERT_EQ(game()->state, pkg::CONTINUE_MENU);
    EXPECT_EQ(game()->drawFlags & pkg::kPokerDrawMenu, pkg::kPokerDrawMenu);
    // The change to the menu raised the guard again, so the first query uses it up and the second
    // shows the menu's own answer, 2.
    EXPECT_EQ(action->QueryPauseMode(), 37) << "the first answer after the change";
    EXPECT_EQ(action->QueryPauseMode(), 2);
    EXPECT_FALSE(action->CanPause());
}

// Flag 1373 asks for a gain of 2000 and 1374 for 5000, each tried at the limit and one chip below.
// Without a goal flag neither answer may be set, even after a gain of 9000.
TEST_F(PokerVisit, LeavingAnswersTheStoryGoalByTheGainAndEndsTheMissionAfterTheFade) {
    struct Case {
        int32_t goalFlag, gain;
        int32_t wantMet, wantMissed;
    };
    constexpr Case kCases[] = {
        {1373, 2000, 1, 0}, {1373, 1999, 0, 1}, {1374, 5000, 1, 0}, {1374, 4999, 0, 1}, {0, 9000, 0, 0},
    };
    for (const Case& c : kCases) {
        for (int32_t n : kPokerGoalFlags) CScenarioState::SetNamedFlag(n, 0);
        if (c.goalFlag != 0) CScenarioState::SetNamedFlag(c.goalFlag, 1);
        g_ScreenFade = ScreenFadeState{};
        Enter();
        // With a goal active the visit answers missed from the start, so a visit that ends some
        // other way does not leave the goal unanswered. Leaving with enough gain then turns this
        // into met.
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.goalFlag != 0 ? 1 : 0) << "answered not met on entry";
        RunUntil(pkg::TURN);
        // The gain is measured from the chips the human sat down with, so the stack is set
        // relative to startChips.
        game()->human->chips.SetStack(game()->human->startChips + uint32_t(c.gain));
        game()->RequestState(pkg::LEAVE);
        action->PostUpdate();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.wantMet) << c.goalFlag << " " << c.gain;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.wantMissed) << c.goalFlag << " " << c.gain;
        EXPECT_NE(g_ScreenFade.mode, 0) << "the screen fades out";
        mission.finishes = 0;
        // Reaching the bound of 119 shows that ENDED has not come yet. Counted from the request to
        // leave, there is 1 entry frame, these 119, 1 frame that finishes the mission and 1 that
        // switches to ENDED: 122 in all.
        EXPECT_EQ(RunUntil(pkg::ENDED, 119), 119);
        EXPECT_EQ(mission.finishes, 0) << "the mission goes on while the screen fades";
        action->PostUpdate();
        EXPECT_EQ(mission.finishes, 1) << "on the 120th frame of the fade the mission is finished";
        EXPECT_EQ(RunUntil(pkg::ENDED), 1);
        EXPECT_EQ(mission.finishes, 1);
        EXPECT_TRUE(mission.lastSuccess);
        manager.DestroyAll();
    }
}

TEST_F(PokerVisit, AFailedSetUpEndsTheVisitThroughTheMissionEndWithoutTouchingTheMissingParts) {
    // Must come before Enter, since the human's chips are read while the table is set up.
    g_pSaveData = nullptr;  // no chips to sit down with: the human's set-up fails
    Enter();
    EXPECT_EQ(game()->setupFailed, 1);
    EXPECT_EQ(game()->deck, nullptr);
    EXPECT_EQ(game()->cpus, nullptr);
    // The draw passes run although deck and CPUs are null, so a missing null check in one of them
    // would crash here.
    for (int32_t pass : {10, 12, 22}) {
        SceneCameras.currentPass = pass;
        action->Draw();
    }
    EXPECT_EQ(action->QueryPauseMode(), 37);
    action->PostUpdate();
    EXPECT_NE(g_ScreenFade.mode, 0);
    EXPECT_EQ(RunUntil(pkg::ENDED), pkg::kPokerLeaveFrames);
    EXPECT_EQ(mission.finishes, 1) << "the visit ends through its mission";
    EXPECT_TRUE(mission.lastSuccess);
    // One more frame in ENDED must not finish the mission a second time.
    action->PostUpdate();
    EXPECT_EQ(game()->state, pkg::ENDED);
    EXPECT_EQ(mission.finishes, 1) << "once";
}

// Both saved numbers are capped. The visit count is written on entry, the best winnings on each
// frame and just when they are beaten.
TEST_F(PokerVisit, VisitsAreCountedUpTo999AndTheBestWinningsFollowTheVisitCappedAt99999999) {
    save->WriteS32(pkg::kPokerVisitCountAt, 998);
    Enter();
    EXPECT_EQ(save->ReadS32(pkg::kPokerVisitCountAt), 999);
    manager.DestroyAll();
    Enter();
    EXPECT_EQ(save->ReadS32(pkg::kPokerVisitCountAt), 999);

    save->WriteS32(pkg::kPokerBestWinningsAt, 300);
    game()->human->winnings = 200;
    action->PostUpdate();
    EXPECT_EQ(save->ReadS32(pkg::kPokerBestWinningsAt), 300);
    game()->human->winnings = 301;
    action->PostUpdate();
    EXPECT_EQ(save->ReadS32(pkg::kPokerBestWinningsAt), 301);
    // As a signed 32-bit value this would be -16 and would never beat the stored best. The
    // expected 99999999 requires comparing and capping it as unsigned before it is written.
    game()->human->winnings = 0xFFFFFFF0u;
    action->PostUpdate();
    EXPECT_EQ(save->ReadS32(pkg::kPokerBestWinningsAt), 99999999);
}

TEST_F(PokerVisit, TheHumansTurnWaitsForItsCommandAndOnlyThenOffersTheItemWindowBeforeTheRules) {
    Enter();
    UseTestPad();
    // The rules button stays down through loading, so the table gets the chance to react to it too
    // early.
    PressButtons(0x4);
    RunUntil(pkg::STAKES);
    action->PostUpdate();
    EXPECT_NE(game()->nextState, pkg::RULES_MENU) << "no rules before the hand is dealt";
    PressButtons(0);
    UseCheckingCpus();
    RunUntil(pkg::TURN);
    // The blinds post themselves; the CPUs call round to the human, who waits on the big blind's option.
    int32_t frames = 0;
    while (!(game()->state == pkg::TURN && game()->table->turnSeat == 0 && game()->humanWaiting == 1) && frames < 400) {
        action->PostUpdate();
        ++frames;
    }
    ASSERT_EQ(game()->humanWaiting, 1);
    EXPECT_EQ(game()->prompt, 1);
    // Emptied before the frame, so the list holds what this single frame submits.
    ClearSubmittedSpriteCommands();
    action->PostUpdate();
    ASSERT_EQ(GetSubmittedSpriteCommands().size(), 1u) << "the item prompt, each frame the human waits";
    EXPECT_EQ(GetSubmittedSpriteCommands()[0].words[3], 18);
    ClearSubmittedSpriteCommands();
    for (int f = 0; f < 5; ++f) action->PostUpdate();
    EXPECT_EQ(game()->state, pkg::TURN) << "the turn waits for the human";

    struct Case {
        uint32_t buttons;
        int32_t wantNext;
    };
    // With both buttons down (0xC) the item window wins, so its test has to come before the one
    // for the rules.
    constexpr Case kCases[] = {{0x8, pkg::ITEM_MENU}, {0x4, pkg::RULES_MENU}, {0xC, pkg::ITEM_MENU}};
    for (const Case& c : kCases) {
        PressButtons(c.buttons);
        action->PostUpdate();
        // The press just names the overlay as the next state and remembers TURN to come back to.
        // The switch follows on the next frame.
        EXPECT_EQ(game()->nextState, c.wantNext) << c.buttons;
        EXPECT_EQ(game()->returnState, pkg::TURN) << c.buttons;
        PressButtons(0);
        action->PostUpdate();  // the overlay opens
        EXPECT_EQ(game()->state, c.wantNext) << c.buttons;
        // Cancel closes the rules menu; without a talk service no item window opened and the overlay ends.
        if (c.wantNext == pkg::RULES_MENU) PressButtons(1u << CancelButtonIndex);
        action->PostUpdate();
        PressButtons(0);
        EXPECT_EQ(game()->state, pkg::TURN) << c.buttons;
        EXPECT_EQ(game()->table->turnSeat, 0) << "the interrupted turn carries on";
    }
    // Arming is set directly instead of through an item. While it is set, the item button must be
    // ignored, but the turn still takes its normal commands.
    game()->stackedDealArmed = 1;
    PressButtons(0x8);
    action->PostUpdate();
    EXPECT_NE(game()->nextState, pkg::ITEM_MENU) << "no item window once the stacked deal is armed";
    PressConfirm(true);
    action->PostUpdate();
    EXPECT_EQ(game()->nextState, pkg::NEXT_TURN);
    EXPECT_EQ(game()->human->action, pkg::kActionRoundOver) << "the check on the option closes the round";
}

// Covers two requests in one frame, the handler's and the button's. The overlay replaces
// nextState, so the handler's choice has to survive in returnState together with the fact that its
// entry work is still due.
TEST_F(PokerVisit, TheRulesOpenedOnTheFrameAStateAsksForItsSuccessorLeaveThatSuccessorItsEntryWork) {
    // The rules button falls on the frame whose handler has just asked for the next state: the overlay goes
    // back to that state, which must still run its entry work.
    struct Case {
        int32_t pressedIn, pending;
        uint32_t alsoPressed;  // confirm cuts the payout's count short, so the payout asks for its successor
    };
    const Case kCases[] = {{pkg::SHOWDOWN, pkg::RESULT, 0},
                           {pkg::PAYOUT, pkg::CONTINUE_MENU, 1u << ConfirmButtonIndex}};
    for (const Case& c : kCases) {
        Enter();
        UseTestPad();
        UseCheckingCpus();
        RunUntil(pkg::TURN);
        int32_t frames = 0;
        bool opened = false;
        while (!opened && frames < 3000) {
            // A frame that will switch to the state runs its handler before the buttons are tested.
            if (game()->nextState == c.pressedIn) PressButtons(0x4 | c.alsoPressed);
            else PressConfirm(game()->state == pkg::TURN);
            action->PostUpdate();
            opened = game()->nextState == pkg::RULES_MENU;
            ++frames;
        }
        ASSERT_TRUE(opened) << c.pressedIn;
        EXPECT_EQ(game()->state, c.pressedIn);
        // The successor is remembered, not the state the button was pressed in. Going back to
        // SHOWDOWN or PAYOUT would run that state twice.
        EXPECT_EQ(game()->returnState, c.pending);
        PressButtons(0);
        // Once the revealed cards are at rest the rules menu opens; cancel closes it again.
        RunUntil(pkg::RULES_MENU, 100);
        ASSERT_EQ(game()->state, pkg::RULES_MENU) << c.pressedIn;
        action->PostUpdate();
        PressButtons(1u << CancelButtonIndex);
        action->PostUpdate();
        PressButtons(0);
        RunUntil(c.pending, 100);
        EXPECT_EQ(game()->state, c.pending) << c.pressedIn;
        EXPECT_EQ(game()->returnState, 0) << "the overlay has been and gone";
        if (c.pending == pkg::RESULT) {
            // If the entry work had been skipped, there would be no winners and no labels, and the
            // result state could not run its 140 frames.
            const int32_t resultFrames = RunUntil(pkg::PAYOUT, 400);
            EXPECT_EQ(game()->state, pkg::PAYOUT) << "the result ends after the winner labels";
            EXPECT_GT(resultFrames, 140);
            EXPECT_GE(game()->table->winnerCount, 1) << "the winners were determined";
            EXPECT_EQ(game()->screens->IsShown(1), 1u) << "the winner labels are up";
        } else {
            action->PostUpdate();
            EXPECT_EQ(game()->state, pkg::CONTINUE_MENU);
            EXPECT_EQ(game()->drawFlags & pkg::kPokerDrawMenu, pkg::kPokerDrawMenu) << "the menu is opened and drawn";
            EXPECT_EQ(action->QueryPauseMode(), 37);
            EXPECT_EQ(action->QueryPauseMode(), 2) << "and the pause is blocked while it is drawn";
        }
        LeaveTable();
    }
}

TEST_F(PokerVisit, TheDealersWelcomeAndQuittingTalksHoldTheTableUntilTheyEnd) {
    // The conversation has to exist before the table, which asks it for the welcome on its first
    // frame. No talk really plays: the test raises and releases the pause that marks one as
    // running.
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    Enter();
    UseTestPad();
    action->PostUpdate();
    ASSERT_EQ(talk->m_talkRequests, 1);
    EXPECT_EQ(talk->m_lastTalk.speaker, int32_t(pkg::kPokerDealerSpeaker));
    EXPECT_EQ(talk->m_lastTalk.variant, 0) << "the welcome";
    talk->RequestPauseA();  // the talk runs
    for (int f = 0; f < 10; ++f) action->PostUpdate();
    EXPECT_EQ(game()->state, pkg::LOADING);
    talk->ReleasePauseA();
    // With the talk over, one frame asks for the next state and the second one switches to it.
    action->PostUpdate();
    action->PostUpdate();
    EXPECT_EQ(game()->state, pkg::STAKES);

    // Quitting from the continue menu: the table leaves only once the quitting talk has ended.
    RunUntil(pkg::TURN);
    game()->RequestState(pkg::CONTINUE_MENU);
    action->PostUpdate();
    // One step down from continue, which is the first entry, puts the cursor on quit.
    PressButtons(kPadMenuDown);
    action->PostUpdate();
    PressConfirm(true);
    // Raised before the confirm frame, so the table finds the talk running from the moment it asks
    // for it.
    talk->RequestPauseA();
    action->PostUpdate();
    EXPECT_EQ(talk->m_lastTalk.variant, 1) << "the quitting talk";
    PressConfirm(false);
    // The choice blinks for 60 frames before the table moves on.
    for (int f = 0; f < kPokerMenuBlinkFrames + 30; ++f) action->PostUpdate();
    EXPECT_EQ(game()->state, pkg::LEAVE);
    // entry still at 1 means the first-frame work of LEAVE has not been done. It waits for the
    // talk, and the full 122 frames of leaving follow after the release.
    EXPECT_EQ(game()->entry, 1) << "the leave has not started while the talk runs";
    talk->ReleasePauseA();
    EXPECT_EQ(RunUntil(pkg::ENDED), 122);
    talk->DestroyNow();
    manager.FlushDestroyQueue();
}

TEST_F(PokerVisit, ADealerLineOverAnOpenTalkWindowMarksItForClosingAndTheTableClosesTheWindowAsItGoes) {
    struct Case {
        bool windowOpen;
        int32_t wantRelease, wantCancel;
    };
    // With the window open, the running talk is marked for release and a cancel for the dealer is
    // requested. With it closed both stay untouched, -1 being the value the test puts in as no
    // request.
    constexpr Case kCases[] = {{true, 1, int32_t(pkg::kPokerDealerSpeaker)}, {false, 0, -1}};
    for (const Case& c : kCases) {
        CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        auto* window = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
        ASSERT_NE(window, nullptr);
        Enter();
        RunUntil(pkg::TURN);
        // The dealer's welcome is still on the table when the game-over line comes.
        talk->talkPlayer = new CMsgPlay(pkg::kPokerDealerSpeaker, 0);
        talk->talkKind = kTalkKindConversation;
        if (c.windowOpen) window->Control(eMessageOpen);
        talk->cancelRequest = -1;
        game()->RequestState(pkg::GAME_OVER);
        action->PostUpdate();
        EXPECT_EQ(talk->m_lastTalk.variant, 2) << "the game-over line is asked for";
        EXPECT_EQ(talk->talkPlayer->releaseFlag, c.wantRelease) << c.windowOpen;
        EXPECT_EQ(talk->cancelRequest, c.wantCancel) << c.windowOpen;

        // Opened again here so that both cases have an open window when the table goes. The reset
        // count is read after this, so the one further reset comes from the teardown.
        window->Control(eMessageOpen);
        const int32_t resets = window->m_commandCounts[eMessageReset];
        manager.QueueDestroy(action, 1);
        manager.FlushDestroyQueue();
        EXPECT_EQ(window->m_commandCounts[eMessageReset], resets + 1) << "the table closes the talk window";
        EXPECT_EQ(window->IsOpen(), 0);
        delete talk->talkPlayer;
        manager.DestroyAll();
    }
}

TEST_F(PokerVisit, ContinuingReplacesABrokeOpponentInThreeTimedStepsBeforeTheNextDeal) {
    Enter();
    UseTestPad();
    RunUntil(pkg::TURN);
    pkg::CNonPlayer& broke = game()->cpus[1];
    pkg::PokerProfile* leaving = broke.profile;
    ASSERT_NE(leaving, nullptr);
    // The high stakes ask for 500, so 499 is the largest stack that counts as broke.
    broke.chips.SetStack(499);  // below the minimum at the high stakes
    game()->RequestState(pkg::CONTINUE_MENU);
    action->PostUpdate();
    PressConfirm(true);  // continue
    action->PostUpdate();
    PressConfirm(false);
    EXPECT_EQ(game()->nextState, pkg::REPLACE);
    EXPECT_EQ(game()->table->dealerSeat, 3) << "the button moves on";
    std::vector<int32_t> lines;
    int32_t frames = 0;
    while (game()->state != pkg::DEAL && frames < 400) {
        // lastLine starts at -1 and keeps its value between frames, so a line is recorded just
        // when it changes.
        action->PostUpdate();
        // Nothing is said while the choice blinks.
        if (broke.lastLine >= 0 && (lines.empty() || lines.back() != broke.lastLine)) lines.push_back(broke.lastLine);
        ++frames;
    }
    // With the 60 frames of the blink this is 60 + 60 + 20 + 70 + 1 = 211.
    EXPECT_EQ(frames, kPokerMenuBlinkFrames + 60 + 20 + 70 + 1)
        << "the choice's blink, the three steps from the entry frame on, then the deal on the next frame";
    EXPECT_EQ(lines, (std::vector<int32_t>{100 + 1, 100 + 0})) << "farewell, then greeting";
    EXPECT_NE(broke.profile, leaving);
    // The profile that leaves is released, so it can be drawn again for a later seat.
    EXPECT_EQ(leaving->inUse, 0);
    EXPECT_EQ(broke.chips.stack, broke.profile->GetStartingChips());
    EXPECT_EQ(game()->cpus[0].lastLine, -1) << "the others stay";
}

TEST_F(PokerVisit, ThePokerCameraIsMadeCurrentAtOnceAndRemovedOnRequestWhenTheVisitEnds) {
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    // A local registry for this test. The saved one goes back after DestroyAll, because the
    // actions may still use the registry while they are destroyed.
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Enter();
    ASSERT_GE(game()->cameraId, 0);
    EXPECT_EQ(cameras->GetCurrentCamera(), game()->camera);
    EXPECT_EQ(game()->cameraEntry, game()->camera);
    EXPECT_STREQ(game()->camera->GetName(), "mng_poker::CPKCamera");
    // Both updates run, as in a real frame. A count of 1 shows that the game leaves the step to
    // the manager while its camera is current; 2 would make the shots arrive in half the time.
    cameras->Update();
    action->PostUpdate();
    EXPECT_EQ(game()->camera->updates, 1) << "the camera manager steps its current camera, the game does not again";
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    EXPECT_EQ(pkg::g_pPokerGame, nullptr);
    // The table does not delete a registered camera itself. It files a removal, which the manager
    // carries out in its next update.
    EXPECT_EQ(cameras->GetPendingRemovals(), 1u);
    cameras->Update();
    manager.DestroyAll();
    g_pEntityManager = savedRegistry;
}

TEST_F(PokerVisit, ACameraManagerTakenDownBeforeTheTableTakesTheTablesCameraWithIt) {
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Enter();
    ASSERT_GE(game()->cameraId, 0);
    // The reverse order of the test above: the manager goes first and deletes the cameras it
    // holds, the table's among them.
    manager.QueueDestroy(cameras, 1);
    manager.FlushDestroyQueue();
    ASSERT_EQ(g_pActionCameraManager, nullptr);
    // The table's teardown must not delete or unregister the camera the manager already deleted.
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    EXPECT_EQ(pkg::g_pPokerGame, nullptr);
    manager.DestroyAll();
    g_pEntityManager = savedRegistry;
}

TEST_F(PokerVisit, TheLightPassSetsTheCasinoSunShadowAndTheLightFromAbove) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(GetLightManager(), lights);
    Enter();
    // Draw does different work depending on the current pass. In pass 10 it sets the lights that
    // are read back below.
    SceneCameras.currentPass = 10;
    action->Draw();
    // The three values form a unit vector, 0.5344² + 0.6549² + 0.5344² being about 1, and the
    // negative y points down at the table.
    EXPECT_NEAR(lights->shadowDirection[0], 0.5344f, 1e-4f);
    EXPECT_NEAR(lights->shadowDirection[1], -0.6549f, 1e-4f);
    EXPECT_NEAR(lights->shadowDirection[2], -0.5344f, 1e-4f);
    EXPECT_FLOAT_EQ(lights->shadowDensity[0], 0.35f) << "light level A";
    EXPECT_FLOAT_EQ(lights->shadowDensity[1], 0.35f) << "light level B 1";
    EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 0.98f);
    float direction[4] = {}, unused[4] = {};
    lights->GetDirLightDir(1, 0, direction, unused);
    EXPECT_FLOAT_EQ(direction[1], -1.0f);
    EXPECT_FLOAT_EQ(direction[0], 0.0f);
}

TEST_F(PokerVisit, TheHumansSeatKeepsAMarkerLightWhileTheTableStands) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    Enter();
    const int32_t id = game()->human->markerLight;
    ASSERT_GE(id, 0);
    const SOneshotPLight* light = nullptr;
    // Walks the manager's list of live lights for the id the human player keeps. The id is the
    // link between the two, as the player holds no pointer to the light.
    for (SOneshotPLight* l = lights->oneshotLights.next_owner(); l != nullptr; l = l->node.next_owner())
        if (int32_t(l->desc.point.id) == id) light = l;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->desc.point.light.kind, 1u);
    EXPECT_FLOAT_EQ(light->desc.point.light.radius, 0.25f);
    EXPECT_FLOAT_EQ(light->desc.point.light.intensity, 0.5f);
    EXPECT_FLOAT_EQ(light->desc.point.light.position[2], 0.17f);
    const uint32_t before = lights->oneshotCount;
    // Ten seconds at 60 frames a second, enough to show that the light is not on a timer. The
    // table has to remove it, as checked below.
    for (int32_t f = 0; f < 600; ++f) lights->StepOneshotLights();
    EXPECT_EQ(lights->oneshotCount, before) << "it never ends by itself";
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    EXPECT_EQ(lights->oneshotCount, before - 1) << "the table takes its light away";
}

TEST_F(PokerVisit, TheCardsAreLitFromAboveAtFullStrengthInTheColourTheTableLightKeeps) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    // Installs a render context for the length of the test and puts the previous one back in its
    // destructor, so an ASSERT that returns early cannot leave the thread with a dangling context.
    struct ContextScope {
        vqd::render_context context{};
        vqd::render_context* previous = vqd::gs_current_render_context();
        ContextScope() { vqd::gs_set_current_render_context(&context); }
        ~ContextScope() { vqd::gs_set_current_render_context(previous); }
    };
    auto scope = std::make_unique<ContextScope>();
    Enter();
    RunUntil(pkg::TURN);
    // Two different colours, so a constant in the card code could not pass for the table light's
    // colour.
    for (uint32_t colour : {0xFF336699u, 0x80102030u}) {
        lights->SetDirLightColor(1, 0, colour);
        // The log is cleared first, so its counts and last call belong to this frame.
        vqd::gs_thread_light_log() = {};
        action->PostUpdate();  // the frame's card update places and lights every card
        const vqd::gs_light_call_log& log = vqd::gs_thread_light_log();
        ASSERT_GT(log.dir_sets[0], 0u);
        uint32_t sent = 0;
        // Compared as four raw bytes, which also checks that no channel is swapped or rescaled on
        // the way.
        std::memcpy(&sent, log.last[0].colour, 4);
        EXPECT_EQ(sent, colour) << std::hex << colour;
        EXPECT_FLOAT_EQ(log.last[0].intensity, 1.0f);
        EXPECT_FLOAT_EQ(log.last[0].position[1], -1.0f);
    }
    // The table is destroyed while the context is still installed; the scope ends after this.
    manager.DestroyAll();
}

TEST_F(PokerVisit, TheTextsAreDrawnInPass22UnlessAWindowCoversTheScreen) {
    Enter();
    RunUntil(pkg::TURN);
    struct Case {
        const char* name;
        uint32_t gameMode;
        bool covered;
        int32_t wantDraws;
    };
    const Case kCases[] = {
        {"plain", 0, false, 1}, {"screen mode 12", 12, false, 0}, {"covering window", 0, true, 0},
    };
    for (const Case& c : kCases) {
        game()->screens->textDraws = 0;
        manager.m_gameMode = c.gameMode;
        // The manager's pointer just has to be non-null to count as a covering window, so the
        // action itself serves.
        manager.m_overlayWindow = c.covered ? action : nullptr;
        // The text has to come from pass 22 alone. The draw in pass 12 that follows would push the
        // count to 2 if it drew the text as well.
        SceneCameras.currentPass = 22;
        action->Draw();
        SceneCameras.currentPass = 12;
        action->Draw();
        EXPECT_EQ(game()->screens->textDraws, c.wantDraws) << c.name;
    }
    manager.m_gameMode = 0;
    manager.m_overlayWindow = nullptr;
}

TEST(PokerResultVoice, AWinPlaysItsRankLineAndALossTheLosingLineOfTheProtagonistsSheets) {
    struct Case {
        int32_t protagonist, won, rank;
        uint32_t want;
    };
    constexpr Case kCases[] = {
        {0, 1, pkg::PAIR, 1244u << 16 | 0},  {0, 1, pkg::ROYAL_STRAIGHT_FLUSH, 1244u << 16 | 8},
        {1, 1, pkg::FLUSH, 1384u << 16 | 4}, {3, 1, pkg::PAIR2, 1386u << 16 | 1},
        {0, 0, pkg::FLUSH, 151u << 16 | 9},  {2, 0, pkg::BUTA, 1347u << 16 | 9},
        {1, 1, pkg::BUTA, 0},                {4, 1, pkg::PAIR, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(pkg::ResultVoiceCue(c.protagonist, c.won, c.rank), c.want) << c.protagonist << " " << c.won << " " << c.rank;
}

TEST(PokerPlayerName, ANameIntoThe256ByteFieldIsCutAt255Bytes) {
    pkg::CPlayer player;
    const std::string longName(300, 'k');
    // 300 characters go in and 255 are kept, leaving the last byte of the field for the
    // terminator. A null name counts as empty.
    player.SetName(longName.c_str());
    EXPECT_EQ(std::string(player.name), std::string(255, 'k'));
    player.SetName("Kaz");
    EXPECT_STREQ(player.name, "Kaz");
    player.SetName(nullptr);
    EXPECT_STREQ(player.name, "");
}

}  // namespace

namespace {

TEST_F(PokerVisit, TheOpponentsSitDownWithTheirProfilesChipsFromTheHalfOfTheStakeLevel) {
    Enter();
    RunUntil(pkg::DEAL);
    std::set<pkg::PokerProfile*> seen;
    for (int32_t i = 0; i < pkg::kPokerCpuSeats; ++i) {
        pkg::CNonPlayer& cpu = game()->cpus[i];
        ASSERT_NE(cpu.profile, nullptr) << i;
        int32_t index = -1;
        // Finds the profile's place in the roster by pointer; index stays -1 if it is not there.
        for (int32_t p = 0; p < pkg::kPokerProfiles; ++p) index = game()->roster->profiles[p] == cpu.profile ? p : index;
        EXPECT_GE(index, 6) << "the high stakes use the second half";
        EXPECT_EQ(cpu.profile->inUse, 1);
        // Stack and pile are added up so that chips already moved forward as a bet still count.
        // The profile set of the test gives profile n a start of 1000 + n, so the sum also tells
        // which profile was read.
        EXPECT_EQ(cpu.chips.stack + cpu.chips.pile, 1000u + uint32_t(index)) << "the profile's starting chips";
        seen.insert(cpu.profile);
    }
    // A set drops duplicates, so three entries mean that no two seats share an opponent.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(PokerVisit, AnArmedStackedDealRaisesTheHumansHandWithTheFlop) {
    Enter();
    UseTestPad();
    RunUntil(pkg::TURN);
    game()->stackedDealArmed = 1;
    // The hand as the flow left it on the last frame before the deal, and the same cards evaluated afresh.
    pkg::CHand held, fresh;
    int32_t frames = 0;
    while (game()->boardDealt == 0 && frames < 1000) {
        PressConfirm(game()->state == pkg::TURN);
        action->PostUpdate();
        ++frames;
        // Copied on each frame until the board is dealt, so the loop leaves with the hand as it
        // was on the last frame before the flop.
        if (game()->boardDealt == 0) {
            held = game()->human->judgement;
            fresh = held;
            fresh.Evaluate();
        }
    }
    ASSERT_EQ(game()->table->board->count, 3);
    // The deal is stacked from the evaluation the human's own turn made.
    EXPECT_EQ(held.rank, fresh.rank);
    for (int32_t r = 0; r < pkg::kRankCount; ++r) EXPECT_EQ(held.table[r].count, fresh.table[r].count) << r;
    const int32_t before = held.rank;
    EXPECT_EQ(game()->stackedDealArmed, 0) << "one stacked deal per arming";
    pkg::CHand& judgement = game()->human->judgement;
    // Evaluated again because the flop has just joined the two private cards. The rank must now
    // beat the one held before it.
    judgement.Evaluate();
    EXPECT_GT(judgement.rank, before);
    EXPECT_GE(judgement.rank, pkg::THREE_CARD) << "three cards to come can always reach far above a pair";
}

}  // namespace

namespace {

TEST_F(PokerVisit, TheRoundEndShowsThePotPileOfThePotsSizeClass) {
    zelk_test::CseProjects layouts({{"pjs_mg_poker", zelk_test::simple_csb(22, 4)}, {"pjs_mg_poker02", zelk_test::simple_csb(19, 4)}});
    struct Case {
        uint32_t pot;
        int32_t sizeClass, slot;
    };
    constexpr Case kCases[] = {{500, 1, kPokerSlotPotMiddle}, {501, 0, kPokerSlotPotSmall}, {1501, 2, kPokerSlotPotLarge}};
    for (const Case& c : kCases) {
        Enter();
        zelk_test::CseProjects::Pump();
        RunUntil(pkg::TURN);
        ASSERT_EQ(game()->state, pkg::TURN) << "the table waited for its layouts only while they loaded";
        ASSERT_EQ(game()->screens->boundA, 1);
        // The hand is won by folds with one chip still in the human's pile.
        for (int32_t s = 0; s < pkg::kPokerSeats; ++s) game()->table->PlayerAt(s)->chips.pile = 0;
        game()->human->chips.pile = 1;
        game()->table->pot = c.pot - 1;
        pkg::PokerBetState::foldWin = 1;
        game()->RequestState(pkg::ROUND_END);
        action->PostUpdate();
        // A static value shared by all tables, so it is reset before the next case enters a new
        // one.
        pkg::PokerBetState::foldWin = 0;
        EXPECT_EQ(game()->table->pot, c.pot);
        EXPECT_EQ(game()->screens->potSizeClass, c.sizeClass) << c.pot;
        // Checks all three piles, so the right one must be visible and the two others hidden.
        for (int32_t n : {kPokerSlotPotLarge, kPokerSlotPotMiddle, kPokerSlotPotSmall}) {
            const CSEObj* pile = game()->screens->Slot(n);  // street 1
            ASSERT_NE(pile, nullptr);
            EXPECT_EQ(!pile->IsHidden(), n == c.slot) << c.pot << " slot " << n;
        }
        LeaveTable();
    }
}

TEST_F(PokerVisit, TheRulesMenuClosesOnCancelOrCloseAndChoosesOnlyOnConfirmWithoutCancel) {
    struct Case {
        const char* name;
        std::vector<uint32_t> presses;  // one a frame
    };
    // Cancel wins over confirm when both are pressed in one frame. The zeros between presses let
    // the button go, so that the next press counts as new. Two steps down reach the close entry at
    // index 2, and one step up from index 0 wraps round to it.
    const uint32_t confirm = 1u << ConfirmButtonIndex, cancel = 1u << CancelButtonIndex;
    const Case kCases[] = {
        {"cancel", {cancel}},
        {"confirm with cancel", {confirm | cancel}},
        {"close", {kPadMenuDown, 0, kPadMenuDown, 0, confirm}},
        {"up from the first item is the last: close", {kPadMenuUp, 0, confirm}},
    };
    for (const Case& c : kCases) {
        OpenOverlayOnTheHumansTurn(0x4);
        EXPECT_EQ(game()->menu->kind, kPokerMenuRules);
        EXPECT_EQ(game()->drawFlags & pkg::kPokerDrawMenu, pkg::kPokerDrawMenu);
        // Same two-step answer as on the continue menu: the first query uses up the guard raised
        // by the state change, the second reports the menu.
        EXPECT_EQ(action->QueryPauseMode(), 37) << "the guard after the state change";
        EXPECT_EQ(action->QueryPauseMode(), 2) << "then no pause over the menu";
        for (uint32_t p : c.presses) {
            PressButtons(p);
            action->PostUpdate();
        }
        PressButtons(0);
        EXPECT_EQ(game()->state, pkg::TURN) << c.name;
        EXPECT_EQ(game()->rulesMenuOpen, 0) << c.name;
        // Closing takes effect at once. The blink belongs to choosing a book, and a blink left
        // running here would hold up the interrupted turn.
        EXPECT_EQ(game()->menu->IsBlinking(), 0) << c.name << ": closed without the decision blink";
        EXPECT_EQ(game()->drawFlags & pkg::kPokerDrawMenu, 0u) << c.name;
        EXPECT_EQ(game()->menu->cursor, 0) << c.name;
        EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << c.name;
        LeaveTable();
    }
}

TEST_F(PokerVisit, AChosenRulesBookBlinksThenOpensInThePageViewerAndWithoutAViewerTheOverlayEnds) {
    struct Case {
        int32_t cursor;
        bool viewerMade;
        const char* book;
    };
    const Case kCases[] = {{0, true, "data/2d/picture/rule_poker"}, {1, true, "data/2d/picture/rule_poker_yaku"}, {0, false, ""}};
    const RulePictureViewer::Maker saved = RulePictureViewer::maker;
    for (const Case& c : kCases) {
        // The unary plus turns the lambda into a plain function pointer, giving both branches of
        // the conditional the same type. This maker returns null to play the case of a viewer that
        // cannot be created.
        RulePictureViewer::maker = c.viewerMade ? saved : +[]() -> CActionTurnPage* { return nullptr; };
        OpenOverlayOnTheHumansTurn(0x4);
        if (c.cursor == 1) {
            PressButtons(kPadMenuDown);
            action->PostUpdate();
        }
        PressConfirm(true);
        action->PostUpdate();
        PressConfirm(false);
        EXPECT_EQ(game()->menu->IsBlinking(), 1);
        // The whole blink passes with the menu still up and the book closed. The viewer opens on
        // the frame after it.
        for (int32_t f = 0; f < kPokerMenuBlinkFrames; ++f) action->PostUpdate();
        EXPECT_EQ(game()->state, pkg::RULES_MENU) << "the table held still while the choice blinked";
        EXPECT_EQ(game()->ruleViewer->open, 0);
        action->PostUpdate();
        EXPECT_EQ(game()->ruleViewer->open, 1);
        EXPECT_EQ(game()->ruleViewer->picture, c.cursor);
        auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
        EXPECT_EQ(viewer != nullptr, c.viewerMade);
        if (viewer != nullptr) {
            char page[128];
            ASSERT_TRUE(viewer->FormatPageName(0, page, sizeof page));
            // rfind with position 0 matches just at the start of the string, so this tests that
            // the page name begins with the book's path.
            EXPECT_EQ(std::string(page).rfind(c.book, 0), 0u) << page;
            for (int32_t f = 0; f < 3; ++f) action->PostUpdate();
            EXPECT_EQ(game()->state, pkg::RULES_MENU) << "the book stays open";
        } else {
            action->PostUpdate();
            // Without a viewer nothing could ever close the book, so the overlay has to end by
            // itself or the table would stay in RULES_MENU.
            EXPECT_EQ(game()->state, pkg::TURN) << "no viewer came up: the overlay ends on its next update";
            EXPECT_EQ(game()->rulesMenuOpen, 0);
        }
        LeaveTable();
    }
    // The maker is a static shared by all tests, so the real one goes back in.
    RulePictureViewer::maker = saved;
}

}  // namespace

namespace {

TEST_F(PokerVisit, TheCameraOpensTheHandOnTheFirstShotAndGlidesToTheSecondForTheShowdownIn60Frames) {
    // The camera takes one step a frame whoever steps it: the camera manager while it has the table's
    // camera current, else the game's own update.
    for (const bool withCameraManager : {false, true}) {
        CActEntityManager registry;
        CActEntityManager* savedRegistry = g_pEntityManager;
        g_pEntityManager = &registry;
        CActionCameraManager* cameras = nullptr;
        if (withCameraManager) {
            cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
            ASSERT_NE(cameras, nullptr);
        }
        Enter();
        UseTestPad();
        UseCheckingCpus();
        if (withCameraManager) { ASSERT_EQ(cameras->GetCurrentCamera(), game()->camera); }
        // One frame of the loop: the camera manager's update, then the table's.
        const auto frame = [&] {
            const int32_t before = game()->camera->updates;
            if (cameras != nullptr) cameras->Update();
            action->PostUpdate();
            // A difference of 1 rules out both mistakes: two steps when manager and game each move
            // the camera, and none when each leaves it to the other.
            EXPECT_EQ(game()->camera->updates - before, 1) << withCameraManager;
        };
        int32_t frames = 0;
        while (game()->state != pkg::ROUND_START && frames < 400) {
            frame();
            ++frames;
        }
        EXPECT_EQ(game()->camera->shot, 1) << withCameraManager;
        // The hand begins with the camera at rest on shot 1, so the players do not act while the
        // view is still moving.
        EXPECT_EQ(game()->camera->moving, 0) << withCameraManager << ": the table's view starts on the first shot";
        frames = 0;
        while (game()->camera->shot != 2 && frames < 3000) {
            PressConfirm(game()->state == pkg::TURN);
            frame();
            ++frames;
        }
        ASSERT_EQ(game()->camera->shot, 2) << withCameraManager;
        PressConfirm(false);
        int32_t glide = 0;
        // Counts the frames of the glide by themselves, starting after the frame that chose shot
        // 2. The 60 steps are the same as for the camera on its own.
        while (game()->camera->moving != 0 && glide < 200) {
            frame();
            ++glide;
        }
        EXPECT_EQ(glide, 60) << withCameraManager;
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(game()->camera->GetEye()[k], pkg::kPokerShots[1].eye[k]) << withCameraManager;
        if (cameras != nullptr) {
            // The table goes first and hands its camera back to the manager, which deletes it.
            if (ownListener != nullptr) game()->listener = game()->human->listener = ownListener;
            ownListener = nullptr;
            manager.QueueDestroy(action, 1);
            manager.FlushDestroyQueue();
            // Carries out the removal the table has just filed, so the camera is gone before the
            // manager is destroyed by LeaveTable.
            cameras->Update();
        }
        LeaveTable();
        g_pEntityManager = savedRegistry;
    }
}

}  // namespace
