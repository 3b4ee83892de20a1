/*
 * Plays whole visits at the blackjack table frame by frame, feeding button presses through pad 0
 * and checking the states passed, the cards dealt and the chips counter. The fixture installs the
 * globals the game code reads, then creates the table's action. Its frame step updates the table
 * and then the stake window and, when a test names no button, works out the press that answers the
 * open question. The round helpers build on that step. Tests that fix the cards reorder the shoe
 * first, and those that enter several visits destroy one before starting the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/base/text_encoding.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/camera/camera_manager.h"
#include "src/cse/sprite_window.h"
#include "src/entity/entity_registry.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/scene_pass.h"
#include "src/minigame/13BlackJack/blackjack_camera.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_dealer_talk.h"
#include "src/minigame/13BlackJack/blackjack_entity.h"
#include "src/minigame/13BlackJack/blackjack_game_menu.h"
#include "src/minigame/13BlackJack/blackjack_hand.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/blackjack_player.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/minigame/13BlackJack/blackjack_table_hud.h"
#include "src/minigame/13BlackJack/mini13_blackjack.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/string_tbl/text_tables.h"
#include "src/otl/trackable.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/csb_writer.h"
#include "tests/support/recording_mission.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/sound_data_writer.h"
#include "tests/src/minigame/13BlackJack/blackjack_cards_fixture.h"
#include "tests/src/minigame/13BlackJack/blackjack_texts_fixture.h"

namespace {

namespace bj = mng_blackjack;
using namespace zelk_test::bj_rank;

// Cleared in both SetUp and TearDown, so a flag raised by one visit cannot change how the next
// test's visit begins.
constexpr int32_t kBJFlagsUsed[] = {577, 609, 961, 1375, 1376, 1393, 1394};
// A story flag's name as the scenario data stores it (Shift-JIS).
std::string FileName(const char* utf8) {
    // The converter is told of 255 of the 256 zeroed bytes, which leaves the last one as the
    // terminator.
    char out[256] = {};
    vqd::utf8_to_sjis(out, int(sizeof(out) - 1), utf8);
    return out;
}

// Holds everything a visit shares: the installed globals, the pads, the answers the simulated
// player gives and the list of states seen. Answers must be set before the frames that need them,
// and the visited list is not cleared by Enter, so a test with several visits clears it itself.
class BlackjackVisit : public ::testing::Test {
protected:
    void SetUp() override {
        // The random source and the mission may already be in use outside the test, so they are
        // saved and put back. The other globals are simply set to null again in TearDown.
        savedRandom = g_pMtRandom;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        // The fixed seed makes cards that a test does not choose itself come out the same on each
        // run.
        random.Seed(2027);
        g_pMtRandom = &random;
        g_pActionManager = &manager;
        g_pSaveData = &save;
        g_pFont = &font;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept here. Frame uses the device manager through
        // g_pInputDeviceManager, and TearDown deletes it through the same global.
        new CActInputDeviceManager();
        // Counter 1 is the player's chips. The expected values below start from these 5000 unless
        // a test sets another amount.
        save.SetCounterFor(1, 5000, 4);
        for (int32_t n : kBJFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
    }
    void TearDown() override {
        // The actions go first, while the save data, font, random source and pads that they may
        // still use are installed.
        manager.DestroyAll();
        for (int32_t n : kBJFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::Destroy();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pFont = nullptr;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_pMtRandom = savedRandom;
        CScenarioState::DiscardQueuedFlags();
        CurrentMissionStandIn = savedMission;
    }
    // Story flags by name: the duel and the low rate, set as asked.
    void StoryFlags(bool duel, bool lowRate) {
        zelk_test::ScenarioStateDesc d;
        // The position in this list is the flag's index in the group: START is 0, the duel flag 1
        // and the low rate flag 2. The two SetFlag calls below rely on that order.
        d.groups.push_back({"MAIN", {"START", FileName("BLACKJACK_一騎打ち"), FileName("BLACKJACK_低レート")}});
        d.namedFlags.assign(4, {0, 0});
        // Assigning a new image replaces the bytes a living scenario state reads, so the loops
        // that come back here destroy the state at the end of each pass.
        image = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        CScenarioState::SetFlag(0, 1, duel ? 1 : 0);
        CScenarioState::SetFlag(0, 2, lowRate ? 1 : 0);
    }
    // Creates the action and runs its first frame by hand, because the fixture drives the action
    // directly instead of letting the manager update it. The table exists as soon as the action
    // has been created, before OnFirstFrame. Story flags, the time scale and withTalkHost must be
    // set before this call.
    void Enter() {
        // The talk host the dealer speaks through: no talk data here, so every line waits as the pending talk.
        if (withTalkHost && GetCCCC() == nullptr) host = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        action = dynamic_cast<CActionMini13BlackJack*>(CreateAction(bj::kBJActionId, nullptr));
        ASSERT_NE(action, nullptr);
        ASSERT_NE(table(), nullptr);
        zelk_test::CseProjects::Pump();
        action->OnFirstFrame();
    }
    // Read afresh from the global on each call, since the table disappears with its action. After
    // DestroyAll this is null, which is why the frame helpers test it.
    bj::CBJManager* table() const { return bj::g_pBJManager; }
    // Looked up by id each time instead of being cached. The result is null when there is no such
    // action, and a window that exists may still be closed, which kMinigameBetOpen tells.
    CActionMinigameBet* StakeWindow() const { return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)); }
    // One frame with the buttons pressed on pad 0; the table, then the stake window.
    void Frame(uint32_t buttons = 0) {
        // Zero does not mean that no button is pressed: it hands the frame to Answer. To keep a
        // menu waiting, a test sets its entry in menuAnswers to -1.
        if (buttons == 0) buttons = Answer();
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        action->PostUpdate();
        // The screen pass: the command window's decision blink runs while it is drawn.
        if (table() != nullptr) table()->DrawScreen();
        // The window is looked up after the table's update, so one opened by that update already
        // gets its own update on this frame.
        if (CActionMinigameBet* bet = StakeWindow()) bet->Update();
        g_pInputDeviceManager->PostUpdate();
        // The pad is emptied and read once more, so a press lasts one frame and the same button
        // can be pressed again on the next.
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
        // Records the state at the end of the frame and skips repeats in a row, so a long wait
        // takes one entry. A state that is left and entered again is added again. One that came
        // and went inside a single frame would not show up.
        if (table() != nullptr && (visited.empty() || visited.back() != table()->state)) visited.push_back(table()->state);
    }
    // The item of a turn command among those the window shows.
    static int32_t ItemOf(const bj::CBJCommandWindow& w, int32_t command) {
        // Counts the shown commands that come before the wanted one. With command 2 hidden,
        // command 3 is item 2: commands 0 and 1 add one each and command 2 adds nothing. The
        // wanted command's own hidden bit is not looked at, so a script should name commands that
        // the window shows.
        int32_t item = 0;
        for (int32_t c = 0; c < command; ++c) item += (w.hidden & (1u << c)) == 0 ? 1 : 0;
        return item;
    }
    // The pad of a player who answers what the table asks: the scripted turn commands (then STAND) and the
    // insurance answer, each by moving the cursor to its item and confirming. Nothing while the window blinks
    // or is hidden.
    uint32_t Answer() {
        // Until the table has built its human there is nobody to answer for.
        if (table() == nullptr || table()->human == nullptr) return 0;
        const bj::CBJGameMenu& m = *table()->menu;
        const uint32_t s = table()->state;
        const bool asking = s == bj::BJ_STATE_CHOOSE_COURSE || s == bj::BJ_STATE_OFFER_CHALLENGE || s == bj::BJ_STATE_ASK_CONTINUE;
        // A menu is answered while it is displayed, has a kind and is still undecided. Pressing on
        // after the decision could act on whatever comes next.
        if (asking && (table()->displayFlags & bj::kBJDisplayMenu) != 0 && m.kind != 0 && m.decided == 0) {
            // The mask keeps the index inside the eight entries. The cursor moves one item a
            // frame, so reaching item 2 from item 0 takes two presses of down, and the confirm
            // follows on the third frame.
            const int32_t target = menuAnswers[m.kind & 7];
            if (target < 0) return 0;
            if (int32_t(m.cursor) < target) return kPadMenuDown;
            if (int32_t(m.cursor) > target) return kPadMenuUp;
            return 1u << ConfirmButtonIndex;
        }
        if ((table()->displayFlags & bj::kBJDisplayCommands) == 0) return 0;
        const bj::CPlayer& h = *table()->human;
        const bj::CBJCommandWindow& w = h.window;
        // The window is left alone while it blinks shut and while another seat is playing.
        if (w.closing != 0 || table()->seats->current != bj::kBJHumanSeat) return 0;
        int32_t target = -1;
        bool fromScript = false;
        // Turn commands are taken when the hand is waiting for input. With the script used up the
        // answer is STAND, so a test need not list commands for hands it does not care about.
        if (table()->state == bj::BJ_STATE_PLAYER_TURNS && w.mode == bj::kCmdWindowTurn && h.turnInput != 0) {
            fromScript = !script.empty();
            target = ItemOf(w, fromScript ? script.front() : bj::kCmdStand);
        } else if (table()->state == bj::BJ_STATE_INSURANCE && w.mode == bj::kCmdWindowInsurance) {
            target = insuranceItem;
        }
        // In states that ask nothing, betting among them, no target was chosen and the pad stays
        // empty. Bets are therefore placed by the helpers below.
        if (target < 0) return 0;
        if (w.cursor < target) return kPadMenuDown;
        if (w.cursor > target) return kPadMenuUp;
        // The command leaves the script on the frame that confirms it. Taking it out earlier would
        // lose it while the cursor is still moving towards its item.
        if (fromScript) script.pop_front();
        return 1u << ConfirmButtonIndex;
    }
    // The second frame separates this press from the next one, so a run of taps is read as single
    // steps.
    void Tap(uint32_t buttons) {
        Frame(buttons);
        Frame();
    }
    // Runs frames until the state (or the bound); true when reached.
    bool RunUntil(uint32_t wanted, int32_t bound = 3000) {
        // Returns at once if the wanted state is already current, so waiting for its next
        // occurrence means first running to another state. A table that is gone gives false, as
        // does a bound that runs out.
        for (int32_t i = 0; i < bound && table() != nullptr && table()->state != wanted; ++i) Frame();
        return table() != nullptr && table()->state == wanted;
    }
    // Searches the whole recorded list, so the answer covers everything since the list was last
    // cleared and not just the current round.
    bool Visited(uint32_t s) const {
        for (uint32_t v : visited)
            if (v == s) return true;
        return false;
    }
    // BET on the choice window; the stake window opens once the decision blink has ended.
    void ChooseBet() {
        // One frame first lets the human's seat put up its choice window. After the confirm, the
        // loop runs out the decision blink, and the last frame lets the stake window open.
        Frame();
        ASSERT_EQ(table()->human->window.mode, bj::kCmdWindowBet);
        Frame(1u << ConfirmButtonIndex);
        for (int i = 0; i < 40 && table()->human->window.closing != 0; ++i) Frame();
        Frame();
    }
    // The human stakes the amount on the stake window when its seat bets; with playOut, the frames run on until
    // the last seat has bet.
    void StakeWhenAsked(int32_t amount, bool playOut = true) {
        // The frames before the bet also answer any menu that comes up, so the menu answers have
        // to be in place before this call.
        for (int i = 0; i < 600 && !(table()->state == bj::BJ_STATE_BETTING && table()->humanBetting != 0); ++i) Frame();
        // A failed ASSERT in a helper returns from the helper alone. That is why callers look at
        // HasFailure straight afterwards and stop there.
        ASSERT_EQ(table()->humanBetting, 1u);
        ChooseBet();
        CActionMinigameBet* w = StakeWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
        // The stake presses wait until the layout is ready.
        for (int i = 0; i < 10 && !w->IsLayoutReady(); ++i) Frame();
        ASSERT_TRUE(w->IsLayoutReady());
        // The window opens on the table's minimum; each press up adds one stake step.
        EXPECT_EQ(w->m_value, bj::BJMinimumBet);
        // The amount must be the minimum plus a whole number of stake steps, twenty at most.
        // Anything else leaves the loop below or above the amount and fails the next check.
        for (int i = 0; i < 20 && w->m_value < amount; ++i) Tap(kPadMenuUp);
        ASSERT_EQ(w->m_value, amount);
        Frame(1u << ConfirmButtonIndex);
        // Without playOut the helper returns right after the confirm, with the other seats' bets
        // still to come, so a test can pick out the frame on which the betting ends.
        for (int i = 0; i < 120 && playOut && table()->state == bj::BJ_STATE_BETTING; ++i) Frame();
    }
    // The next cards out of the shoe, in order.
    void NextCards(const std::vector<int32_t>& ranks) {
        // Numbers in these lists are ranks counted from zero, so 7 is an eight and 4 a five. The
        // shoe must already be filled, because its present order is rearranged and a later refill
        // would undo it.
        bj::CBJShoe& shoe = *table()->shoe;
        uint32_t at = shoe.next;
        for (int32_t r : ranks) {
            // Searches from the slot being filled onwards, so cards already placed are not moved
            // again. With next at 10 and ranks T then 7, the first ten from slot 10 on goes to
            // slot 10, then the first eight from slot 11 on goes to slot 11. The displaced card
            // takes the found card's slot, so the shoe keeps its contents. If no such rank
            // remains, the slot keeps its card.
            for (uint32_t k = at; k < shoe.count; ++k) {
                if (shoe.order[k]->rank == r) {
                    std::swap(shoe.order[k], shoe.order[at]);
                    break;
                }
            }
            ++at;
        }
    }

    CActionManager manager;
    CSaveData save;
    CFont font;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    zelk_test::RecordingMission mission;
    CMission* savedMission = nullptr;
    // Supplies a small written layout under the stake window's layout name, the one whose
    // readiness the helpers wait for.
    zelk_test::CseProjects projects{{{kMinigameBetLayoutName, zelk_test::simple_csb(1)}}};
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini13BlackJack* action = nullptr;
    CCCC* host = nullptr;
    // Has to be changed before Enter, which is where the talk host is created.
    bool withTalkHost = true;
    // The states seen, in order, as Frame records them and Visited searches them.
    std::vector<uint32_t> visited;
    std::deque<int32_t> script;  // the human's turn commands, in order
    // The default declines, so a round with an ace showing costs no more than the stake unless a
    // test says otherwise.
    int32_t insuranceItem = 1;   // 0 yes, 1 no
    // Per menu kind: the item the player picks (-1 leaves the menu open).
    int32_t menuAnswers[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> image;  // the scenario state reads it in place
};

// The hole card's reveal sends the dealer's first card on its way to the dealer's place 1.
TEST_F(BlackjackVisit, TheRevealMovesTheDealersFirstCardToItsPlace) {
    Enter();
    // Item 0 would accept the challenge and change the stake and the win rate, so tests that need
    // an ordinary round pick item 1.
    menuAnswers[bj::kMenuChallenge] = 1;
    StakeWhenAsked(300);
    if (HasFailure()) return;
    // The frame that asks for the dealer's play is the one that starts the card.
    for (int32_t i = 0; i < 600 && table()->nextState != int32_t(bj::BJ_STATE_DEALER_PLAY); ++i) Frame();
    // nextState is the request and state is still the old one here, so the card is looked at on
    // the very frame its move begins.
    ASSERT_EQ(table()->nextState, int32_t(bj::BJ_STATE_DEALER_PLAY));
    ASSERT_NE(table()->dealer->hand, nullptr);
    bj::CCard* first = table()->dealer->hand->cards[0];
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsState(bj::kCardMoving)) << "moving, not put in place";
    EXPECT_EQ(first->kind, 0);
}

// The cards are left to the seeded shoe, so the result is checked by relations instead of a fixed
// payout: the counter equals the chips held, and the chips held less 5000 equals the round's net.
TEST_F(BlackjackVisit, ARoundStakedThroughTheStakeWindowIsSettledIntoTheChipsCounterAndTheVisitEnds) {
    Enter();
    EXPECT_EQ(bj::BJPlayCountRecord(), 1u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(609, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(577, 1), 1);
    EXPECT_EQ(action->QueryPauseMode(), 15);
    menuAnswers[bj::kMenuContinue] = 1;  // quit after the round
    menuAnswers[bj::kMenuChallenge] = 1;
    StakeWhenAsked(300);
    if (HasFailure()) return;
    EXPECT_EQ(table()->human->chips.bet, 300u);
    // 5000 less the 300 staked. The stake leaves the counter when it is confirmed, not when the
    // round is settled.
    EXPECT_EQ(save.GetCounter(1), 4700) << "the window took the stake off the counter";
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
    EXPECT_EQ(save.GetCounter(1), int32_t(table()->human->chips.held)) << "the chips are written back";
    EXPECT_EQ(int32_t(table()->human->chips.held) - 5000, bj::BJRoundNet);
    EXPECT_EQ(CScenarioState::TestNamedFlag(961, 1), 1);
    for (uint32_t s : {bj::BJ_STATE_INTRO, bj::BJ_STATE_GREETING, bj::BJ_STATE_CHOOSE_MODE, bj::BJ_STATE_SET_LIMITS,
                       bj::BJ_STATE_PREPARE_TABLE, bj::BJ_STATE_DEAL, bj::BJ_STATE_SHOW_UP_CARD, bj::BJ_STATE_CHECK_NATURALS,
                       bj::BJ_STATE_SETTLE})
        EXPECT_TRUE(Visited(s)) << s;
    // An ordinary visit has no course menu. That one belongs to the duel.
    EXPECT_FALSE(Visited(bj::BJ_STATE_CHOOSE_COURSE));
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_FINISHED, 300));
    EXPECT_EQ(mission.finishes, 1);
}

// The human's ace and king make 21 with two cards. The round must go straight to the settlement,
// without turns for the other seats or play by the dealer.
TEST_F(BlackjackVisit, AHumanBlackjackEndsTheRoundAtOnceWithoutTheCpuTurns) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    // The order is set after the shoe has been filled and before the bets are done, since the deal
    // follows the last bet.
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    // Seats 0, 1, the human, 3, 4 and the dealer, twice.
    NextCards({T, T, A, T, T, 5, T, T, K, T, T, 6});
    StakeWhenAsked(100);
    if (HasFailure()) return;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
    EXPECT_TRUE(Visited(bj::BJ_STATE_PLAYER_BLACKJACK));
    EXPECT_FALSE(Visited(bj::BJ_STATE_PLAYER_TURNS));
    EXPECT_FALSE(Visited(bj::BJ_STATE_DEALER_PLAY));
    // Two cards in each of these hands show that their turns were really skipped and not just
    // missing from the recorded states.
    for (int32_t s : {0, 1, 3, 4}) EXPECT_EQ(table()->seats->PlayerAt(s)->hands[0].count, 2u) << "no CPU took a card";
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
    // The stake of 100 comes back and 250 is won on top of it, two and a half times the bet.
    EXPECT_EQ(save.GetCounter(1), 5000 + 250);
}

// Both cases start with 1000 chips. Staking all of them leaves 0 against an insurance of 500, so
// the question is skipped. Staking 500 leaves 500 against an insurance of 250, so it is asked.
TEST_F(BlackjackVisit, AnAceUpCardSkipsTheInsuranceWhenTheHumanCannotCoverHalfTheBet) {
    struct Case {
        int32_t counter, stake;
        bool asked;
    };
    for (const Case c : {Case{1000, 1000, false}, Case{1000, 500, true}}) {
        save.SetCounterFor(1, c.counter, 4);
        visited.clear();
        Enter();
        menuAnswers[bj::kMenuContinue] = 1;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
        NextCards({T, T, 8, T, T, A, T, T, 8, T, T, 6});
        StakeWhenAsked(c.stake);
        if (HasFailure()) return;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
        EXPECT_EQ(Visited(bj::BJ_STATE_INSURANCE), c.asked) << c.stake;
        // Ends this visit so that the next Enter builds a new table with the new counter.
        manager.DestroyAll();
    }
}

// A yes takes half the bet at once: 5000 less 100 and 50 leaves 4850. A no leaves 4900. Both are
// read when the player turns begin, before any settlement can change the counter.
TEST_F(BlackjackVisit, TheInsuranceQuestionIsAnsweredOnItsWindowAndAYesPaysHalfTheBetQuietly) {
    struct Case {
        int32_t item;  // 0 yes, 1 no
        bool insured;
        int32_t counterAfter;
    };
    for (const Case c : {Case{0, true, 5000 - 100 - 50}, Case{1, false, 5000 - 100}}) {
        save.SetCounterFor(1, 5000, 4);
        visited.clear();
        insuranceItem = c.item;
        Enter();
        menuAnswers[bj::kMenuContinue] = 1;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
        NextCards({T, T, 8, T, T, A, T, T, 8, T, T, 6});  // the dealer shows an ace over a six
        StakeWhenAsked(100);
        if (HasFailure()) return;
        bool asked = false;
        // The frames are stepped here instead of through RunUntil because the insurance window
        // must be caught while it is up. By the time the turns begin its mode may have changed.
        for (int i = 0; i < 600 && table()->state != bj::BJ_STATE_PLAYER_TURNS; ++i) {
            Frame();
            asked = asked || table()->human->window.mode == bj::kCmdWindowInsurance;
        }
        ASSERT_EQ(table()->state, bj::BJ_STATE_PLAYER_TURNS);
        EXPECT_TRUE(asked) << "the question came in its window";
        EXPECT_STREQ(table()->human->window.question, "インシュアランスしますか？");
        EXPECT_EQ(table()->human->TestOption(bj::kOptInsured) != 0, c.insured) << c.item;
        EXPECT_EQ(save.GetCounter(1), c.counterAfter) << c.item;
        // The list may be empty after a no, so that is tested before the front is read. After a
        // yes the insurance voice must be the first one spoken.
        const std::vector<int32_t>& v = table()->human->voices;
        EXPECT_EQ(!v.empty() && v.front() == bj::kBJVoiceInsurance, c.insured) << c.item;
        manager.DestroyAll();
    }
}

// Backing out of the stake window has to leave no trace: no bet, an untouched counter and the same
// choice offered again.
TEST_F(BlackjackVisit, CancellingTheStakeWindowGoesBackToTheBetChoiceOnBet) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    for (int i = 0; i < 600 && !(table()->state == bj::BJ_STATE_BETTING && table()->humanBetting != 0); ++i) Frame();
    ChooseBet();
    CActionMinigameBet* w = StakeWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
    for (int i = 0; i < 10 && !w->IsLayoutReady(); ++i) Frame();
    Frame(1u << CancelButtonIndex);
    EXPECT_EQ(w->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_EQ(table()->human->commandPhase, bj::kPhaseChoosing);
    EXPECT_EQ(table()->human->chips.bet, 0u) << "nothing was staked";
    EXPECT_EQ(save.GetCounter(1), 5000);
    // The cancel puts the seat back into the choosing phase, and this further frame brings the
    // choice window up again.
    Frame();
    EXPECT_EQ(table()->human->window.mode, bj::kCmdWindowBet);
    EXPECT_EQ(table()->human->window.cursor, 0u) << "on BET";
    // REBET needs an earlier bet to repeat. After one round the same window has two items, as the
    // rebet test finds.
    EXPECT_EQ(table()->human->window.itemCount, 1u) << "no REBET before a first bet";
    EXPECT_EQ(table()->state, uint32_t(bj::BJ_STATE_BETTING));
}

// The BET choice and the stake window's labels are the bound table's texts, the built-in texts while no table
// is bound; the window is cancelled between the two so the same BET opens it again.
TEST_F(BlackjackVisit, TheBetChoiceAndStakeLabelsComeFromTheBoundTablesElseTheBuiltIns) {
    struct Case {
        bool bound;
        const char* bet;
        const char* held;
        const char* staked;
    };
    const Case cases[] = {{false, "BET", "所持チップ", "賭けチップ"}, {true, "Bet!", "Held", "Staked"}};
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    for (int i = 0; i < 600 && !(table()->state == bj::BJ_STATE_BETTING && table()->humanBetting != 0); ++i) Frame();
    for (const Case& c : cases) {
        // Declared inside the loop, so the built-in texts return at the end of the pass even when
        // a check leaves early. Left empty, it changes nothing and the built-in texts are tested.
        std::optional<zelk_test::BoundBlackjackTexts> texts;
        if (c.bound) texts.emplace();
        // The texts were bound while the choice was already waiting, so a frame runs before its
        // item is read.
        Frame();
        ASSERT_EQ(table()->human->window.mode, bj::kCmdWindowBet);
        EXPECT_STREQ(table()->human->window.select->m_items[0].text, c.bet);
        // The labels are compared after the window has been opened again, which is when it must
        // pick up the current texts.
        ChooseBet();
        CActionMinigameBet* w = StakeWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
        EXPECT_STREQ(w->m_labels[0], c.held);
        EXPECT_STREQ(w->m_labels[1], c.staked);
        for (int i = 0; i < 10 && !w->IsLayoutReady(); ++i) Frame();
        Frame(1u << CancelButtonIndex);
        ASSERT_EQ(w->m_betFlags & kMinigameBetOpen, 0u);
    }
}

// Each BET opens the stake window afresh, whatever the last round's window left behind.
TEST_F(BlackjackVisit, EveryBetOpensTheStakeWindowForANewStake) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 0;  // play on after the first round
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    // With ranks of ten throughout, all the hands hold 20 and no seat needs another card, so the
    // first round leaves the chips as they were.
    NextCards({T, T, T, T, T, T, T, T, T, T, T, T});  // 20 against 20: the stake comes back
    StakeWhenAsked(200);
    if (HasFailure()) return;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
    for (int i = 0; i < 900 && !(table()->state == bj::BJ_STATE_BETTING && table()->humanBetting != 0); ++i) Frame();
    // Read after the first round is settled, so the difference below is the new stake alone.
    const int32_t before = save.GetCounter(1);
    // The helper also checks that the window opens on the minimum, so a leftover 200 from the
    // first round would fail there.
    StakeWhenAsked(400);
    if (HasFailure()) return;
    EXPECT_EQ(table()->human->chips.bet, 400u);
    EXPECT_EQ(save.GetCounter(1), before - 400) << "the window took the new stake";
}

// REBET has to stake 200 directly from the choice window. The first round is a tie, so the chips
// are back before the bet is repeated.
TEST_F(BlackjackVisit, RebetStakesTheLastBetAgainWithoutTheStakeWindow) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 0;  // play on after the first round
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    NextCards({T, T, T, T, T, T, T, T, T, T, T, T});  // 20 against 20: the stake comes back
    StakeWhenAsked(200);
    if (HasFailure()) return;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
    for (int i = 0; i < 900 && !(table()->state == bj::BJ_STATE_BETTING && table()->humanBetting != 0); ++i) Frame();
    ASSERT_EQ(table()->humanBetting, 1u);
    Frame();
    ASSERT_EQ(table()->human->window.mode, bj::kCmdWindowBet);
    ASSERT_EQ(table()->human->window.itemCount, 2u) << "REBET is offered";
    const int32_t before = save.GetCounter(1);
    // The cursor starts on BET, so one step down reaches REBET.
    Frame(kPadMenuDown);
    Frame(1u << ConfirmButtonIndex);
    EXPECT_EQ(table()->human->chips.bet, 200u);
    EXPECT_EQ(save.GetCounter(1), before - 200);
    CActionMinigameBet* w = StakeWindow();
    // The window's action may well exist from the first round, so it is enough that it is not
    // open.
    EXPECT_TRUE(w == nullptr || (w->m_betFlags & kMinigameBetOpen) == 0) << "no stake window";
}

// The wait is measured in time, not in updates. At a step of 1 it takes about 60 frames and at a
// step of 2 about 30. The bounds allow one frame less and two more for the frames on which the
// state changes.
TEST_F(BlackjackVisit, TheUpCardWaitLastsSixtyFramesOfTimeAtEitherFrameRate) {
    struct Case {
        float step;
        int32_t minFrames, maxFrames;
    };
    for (const Case c : {Case{1.0f, 59, 62}, Case{2.0f, 29, 32}}) {
        visited.clear();
        // Set before Enter so the whole visit runs at this step. It is put back to 1 after the
        // loop.
        manager.m_globalTimeScale = c.step;
        Enter();
        menuAnswers[bj::kMenuContinue] = 1;
        StakeWhenAsked(100);
        if (HasFailure()) return;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_SHOW_UP_CARD));
        int32_t frames = 0;
        // The wait counts from the frame the up card has finished turning over.
        while ((table()->dealer->TestFlags(bj::kDealerHoleDown) == 0 || table()->shoe->AllAtRest() == 0) && frames++ < 200)
            Frame();
        // The counter served as the bound for turning the card over and starts again here, so that
        // time is not counted as part of the wait.
        frames = 0;
        while (table()->state == bj::BJ_STATE_SHOW_UP_CARD && frames < 200) {
            Frame();
            ++frames;
        }
        EXPECT_GE(frames, c.minFrames) << c.step;
        EXPECT_LE(frames, c.maxFrames) << c.step;
        manager.DestroyAll();
    }
    manager.m_globalTimeScale = 1.0f;
}

TEST_F(BlackjackVisit, ConfirmEndsTheUpCardWaitAtOnce) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    StakeWhenAsked(100);
    if (HasFailure()) return;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SHOW_UP_CARD));
    int32_t frames = 0;
    // Confirm is pressed after the up card has turned and the cards rest, since before that the
    // wait has not begun.
    while ((table()->dealer->TestFlags(bj::kDealerHoleDown) == 0 || table()->shoe->AllAtRest() == 0) && frames++ < 200)
        Frame();
    Frame(1u << ConfirmButtonIndex);
    // A state is asked for on one frame and entered on the next, so the change shows after this
    // second frame.
    Frame();
    EXPECT_NE(table()->state, uint32_t(bj::BJ_STATE_SHOW_UP_CARD)) << "waited though confirm was pressed";
    // A count below 60 shows that the press ended the wait and that it did not simply run out.
    EXPECT_LT(table()->waitFrames, 60u);
}

// Losing 100 from 200 leaves 100, exactly the minimum, and the continue question appears. Losing
// 100 from 199 leaves 99 and the visit ends without asking.
TEST_F(BlackjackVisit, ChipsShortOfTheMinimumEndTheVisitButExactlyTheMinimumPlaysOn) {
    struct Case {
        int32_t counter, stake;
        uint32_t want;
    };
    // The human stands on 18 against the dealer's 20 and loses the stake.
    for (const Case c : {Case{200, 100, bj::BJ_STATE_ASK_CONTINUE}, Case{199, 100, bj::BJ_STATE_LEAVE}}) {
        save.SetCounterFor(1, c.counter, 4);
        visited.clear();
        Enter();
        menuAnswers[bj::kMenuContinue] = 1;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
        NextCards({T, T, T, T, T, T, T, T, 7, T, T, T});
        StakeWhenAsked(c.stake);
        if (HasFailure()) return;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
        // Runs just past the settlement, whichever state follows. Waiting for the expected one
        // could step over a wrong state first.
        for (int i = 0; i < 300 && table()->state == bj::BJ_STATE_SETTLE; ++i) Frame();
        EXPECT_EQ(table()->state, c.want) << c.counter;
        // The stake is lost in both cases, so no part of it may come back to the counter.
        EXPECT_EQ(save.GetCounter(1), c.counter - c.stake);
        manager.DestroyAll();
    }
}

// The duel is chosen by its story flag and has no bets, so the counter moves once, by the prize
// for the course.
TEST_F(BlackjackVisit, ADuelSkipsTheRatesAndTheBetsAndPaysTheCoursePrize) {
    StoryFlags(true, false);
    Enter();
    menuAnswers[bj::kMenuCourses] = 2;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_DEAL));
    EXPECT_EQ(bj::BJMode, bj::BJ_MODE_DUEL);
    EXPECT_EQ(table()->duelCourse, 2);
    // Course 2 leaves 40 cards in each of the four decks, and the cut card makes 161.
    EXPECT_EQ(table()->shoe->count, 161u);
    // Three won rounds: 20 against 17.
    for (int round = 0; round < 3; ++round) {
        // Only two hands are dealt, so the cards alternate: a ten and a king for the human, a ten
        // and a seven for the dealer.
        NextCards({T, T, K, 6});
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE)) << round;
        // The first two wins lead to another deal. The third ends the duel and the table goes to
        // its leaving state.
        ASSERT_TRUE(RunUntil(round < 2 ? uint32_t(bj::BJ_STATE_DEAL) : uint32_t(bj::BJ_STATE_LEAVE), 2000)) << round << " " << table()->state;
    }
    EXPECT_FALSE(Visited(bj::BJ_STATE_SET_LIMITS));
    EXPECT_FALSE(Visited(bj::BJ_STATE_BETTING));
    EXPECT_EQ(table()->duelOutcome, 2u);
    EXPECT_EQ(save.GetCounter(1), 5000 + 2000);
    for (int32_t s : {0, 1, 3, 4}) EXPECT_EQ(table()->seats->PlayerAt(s)->hands[0].count, 0u) << "the human plays alone";
}

// The records are bytes of the saved game data that other screens read too.
TEST_F(BlackjackVisit, TheRecordsSitAtTheirPlacesInTheGameData) {
    // The offsets are written out as numbers on purpose: a constant moved in the game code would
    // otherwise move the test along with it and hide the change.
    save.WriteS32(68572, 41);
    Enter();
    EXPECT_EQ(save.ReadS32(68572), 42) << "the play count";
    // Written straight into the player. The next frame has to notice the higher total and store it
    // as the record.
    table()->human->sessionTotal = 123456u;
    Frame();
    EXPECT_EQ(save.ReadS32(68568), 123456) << "the highest chip holding";
}

TEST_F(BlackjackVisit, RecordsHoldAtTheirCaps) {
    // Already at the cap, so entering the table must leave 999 instead of counting on to 1000.
    save.WriteS32(bj::kBJPlayCountAt, 999);
    Enter();
    EXPECT_EQ(bj::BJPlayCountRecord(), 999u);
    // Above the cap of 99999999, so the record must hold the cap and not this total.
    table()->human->sessionTotal = 150000000u;
    Frame();
    EXPECT_EQ(bj::BJBestTotalRecord(), 99999999u);
}

TEST_F(BlackjackVisit, AnAmbienceThatCannotStartDoesNotHoldTheGreeting) {
    Enter();
    *table()->ambience = -1;
    // The bound is 60 frames instead of the usual 3000, so a greeting that waited for the missing
    // ambience would fail here.
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING, 60));
    EXPECT_TRUE(table()->talk->Said(bj::kTalkTable, 0));
}

// Holding 600 covers the challenge stake of 500 and leaves 100 on the counter. Holding 400 does
// not cover it, so the bet stays at 10 and the counter at 600.
TEST_F(BlackjackVisit, TheChallengeIsOfferedAfterTheCountedRoundsAndItsStakeLowersTheCounterOnlyWhenPlaced) {
    struct Case {
        uint32_t heldAtChallenge;
        uint32_t wantBet;
        int32_t wantCounter;
    };
    // 600 chips at the low rate; a tied first round keeps them; the challenge stake is 500. Chips short of it
    // (held 400) leave the bet of the last round and the counter untouched.
    for (const Case c : {Case{600, 500, 100}, Case{400, 10, 600}}) {
        StoryFlags(false, true);
        save.SetCounterFor(1, 600, 4);
        visited.clear();
        Enter();
        // Shortened to one round so that the offer comes after the first settlement.
        table()->roundsBeforeOffer = 1;
        menuAnswers[bj::kMenuChallenge] = 0;
        menuAnswers[bj::kMenuContinue] = 1;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
        EXPECT_EQ(bj::BJMinimumBet, 10);
        EXPECT_EQ(bj::BJRateLevel, 1);
        NextCards({T, T, T, T, T, T, T, T, T, T, T, T});
        StakeWhenAsked(10);
        if (HasFailure()) return;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_OFFER_CHALLENGE)) << "20 against 20 ties and the offer comes after one round";
        EXPECT_EQ(save.GetCounter(1), 600);
        // Changes the chips the player holds without touching the counter. The second case shows
        // this: it holds 400 while the counter still reads 600.
        table()->human->SetChipsHeld(c.heldAtChallenge);
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_DEAL));
        EXPECT_EQ(bj::BJMode, bj::BJ_MODE_CHALLENGE);
        EXPECT_EQ(table()->winRate, 3.0f);
        EXPECT_EQ(table()->human->chips.bet, c.wantBet) << c.heldAtChallenge;
        EXPECT_EQ(save.GetCounter(1), c.wantCounter) << c.heldAtChallenge;
        EXPECT_EQ(table()->shoe->next, 24u) << "the shoe is filled once a visit: the challenge does not refill it";
        manager.DestroyAll();
        CScenarioState::Destroy();
    }
}

TEST_F(BlackjackVisit, TheRulePagesAndTheItemWindowInterruptTheBettingAndGiveItBack) {
    withTalkHost = false;  // no item window can open: the table gets the betting back at once
    Enter();
    EXPECT_FALSE(table()->state >= bj::BJ_STATE_CHOOSE_COURSE);
    // The rules button pressed during the opening states must be ignored, since there is no
    // betting to return to yet.
    Frame(0x4);
    EXPECT_NE(table()->state, uint32_t(bj::BJ_STATE_RULE_PAGES)) << "no rule pages before the table is set";
    for (int i = 0; i < 600 && !(table()->state == bj::BJ_STATE_BETTING && table()->humanBetting != 0); ++i) Frame();
    ChooseBet();
    CActionMinigameBet* w = StakeWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
    // The stake window is open when the button is pressed. The request is made on this frame and
    // the state is entered on the next.
    Frame(0x4);
    Frame();
    EXPECT_EQ(table()->state, uint32_t(bj::BJ_STATE_RULE_PAGES));
    EXPECT_EQ(table()->rulesOpen, 1);
    Frame(1u << CancelButtonIndex);
    EXPECT_EQ(table()->state, uint32_t(bj::BJ_STATE_BETTING));
    EXPECT_EQ(table()->rulesOpen, 0);
    // Emptied first so that the list holds the sprites of the next frame alone, which should be
    // the one prompt.
    ClearSubmittedSpriteCommands();
    Frame();
    EXPECT_EQ(table()->itemPrompt, 1) << "the human bets with no charm";
    ASSERT_EQ(GetSubmittedSpriteCommands().size(), 1u);
    EXPECT_EQ(GetSubmittedSpriteCommands()[0].words[3], 18) << "the item button prompt";
    // The item button. As with the rules, the state changes one frame after the press.
    Frame(0x8);
    Frame();
    EXPECT_EQ(table()->state, uint32_t(bj::BJ_STATE_USE_ITEM));
    EXPECT_EQ(w->m_betFlags & kMinigameBetOpen, 0u) << "the stake window waits behind the item window";
    // No talk service here: the window is gone at once and nothing was used.
    Frame();
    EXPECT_EQ(table()->state, uint32_t(bj::BJ_STATE_BETTING));
    // Returning to the betting must also bring back the stake window that was closed for the item
    // window.
    EXPECT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_EQ(table()->charm, uint32_t(bj::kBJCharmNone));
}

// The rules button pressed on the very frame a state asks for its successor: the rule pages come back to that
// successor, which still runs its entry work (the deal deals, the settlement pays).
TEST_F(BlackjackVisit, RulePagesOpenedAsAStateAsksForItsSuccessorLeaveThatSuccessorItsEntryWork) {
    struct Case {
        const char* name;
        uint32_t pending;  // the state asked for on the frame the button is pressed
    };
    const Case kCases[] = {{"the last bet ends", bj::BJ_STATE_DEAL}, {"the dealer finishes", bj::BJ_STATE_SETTLE}};
    for (const Case& c : kCases) {
        visited.clear();
        save.SetCounterFor(1, 5000, 4);
        Enter();
        if (HasFatalFailure()) return;
        menuAnswers[bj::kMenuContinue] = 1;
        menuAnswers[bj::kMenuChallenge] = 1;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING)) << c.name;
        // Seats 0, 1, the human, 3, 4 and the dealer, twice: the human stands on 20, the dealer on 17.
        NextCards({T, T, T, T, T, 7, T, T, K, T, T, T});
        // Returns with the other seats still to bet, because running the betting out here would
        // pass the frame this case is about.
        StakeWhenAsked(300, false);
        if (HasFatalFailure()) return;
        // Pressed only on a frame whose handler is bound to ask for the successor: the last seat's bet takes one
        // frame, and a dealer who has finished with no talk open goes to the settlement.
        auto asking = [&] {
            const bj::CBJManager& t = *table();
            if (c.pending == bj::BJ_STATE_DEAL) return t.state == bj::BJ_STATE_BETTING && t.seats->current == bj::kBJSeatCount - 1;
            return t.state == bj::BJ_STATE_DEALER_PLAY && t.stepDone != 0 && !t.talk->IsOpen();
        };
        bool opened = false;
        for (int32_t i = 0; i < 3000 && !opened && table()->state != bj::BJ_STATE_ASK_CONTINUE; ++i) {
            Frame(asking() ? 0x4 : 0);
            // nextState shows that the press was taken. The loop must stop here, before the rule
            // pages are entered and another press is sent.
            opened = table()->nextState == int32_t(bj::BJ_STATE_RULE_PAGES);
        }
        ASSERT_TRUE(opened) << c.name;
        // The saved state is the successor and not the one interrupted. Going back to the
        // interrupted state would run its ending again.
        EXPECT_EQ(table()->savedState, c.pending) << c.name;
        Frame();
        ASSERT_EQ(table()->state, uint32_t(bj::BJ_STATE_RULE_PAGES)) << c.name;
        Frame(1u << CancelButtonIndex);
        ASSERT_EQ(table()->state, c.pending) << c.name;
        // Two cards in every hand show that the deal's entry work ran once: skipped it would leave
        // the hands empty, and run twice it would leave them too full.
        if (c.pending == bj::BJ_STATE_DEAL) {
            ASSERT_TRUE(RunUntil(bj::BJ_STATE_SHOW_UP_CARD, 300)) << c.name;
            for (int32_t s = 0; s < bj::kBJSeatCount; ++s)
                EXPECT_EQ(table()->seats->PlayerAt(s)->hands[0].count, 2u) << c.name << ", seat " << s;
            EXPECT_EQ(table()->dealer->hand->count, 2u) << c.name;
        }
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE)) << c.name;
        // The counter stands at 4700 after the stake, and the settlement adds 600. A skipped
        // settlement would leave it at 4700.
        EXPECT_EQ(save.GetCounter(1), 5300) << c.name << ": 20 beats 17 and the stake is paid at 1 to 1";
        manager.DestroyAll();
    }
}

// The stake window and the rule pages hang under the minigame's parent action: they pause with it and go with
// it when the minigame's mission ends, rather than outliving the table.
TEST_F(BlackjackVisit, TheStakeWindowAndTheRulePagesHangUnderTheMinigamesParent) {
    // The parent is created before the table so that it is there when the table creates its
    // windows.
    CActionBase* parent = CreateAction(bj::kBJMinigameParentId, nullptr);
    ASSERT_NE(parent, nullptr);
    Enter();
    // The stake window's action exists from the moment the table is entered, though it is still
    // closed.
    ASSERT_NE(StakeWindow(), nullptr);
    EXPECT_EQ(StakeWindow()->GetParent(), parent);
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    Frame(0x4);
    Frame();
    ASSERT_EQ(table()->state, uint32_t(bj::BJ_STATE_RULE_PAGES));
    CActionBase* viewer = GetActionById(kTurnPageActionId);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetParent(), parent);
    // The children must go together with the parent, so both lookups are expected to be null
    // straight away.
    parent->DestroyNow();
    EXPECT_EQ(StakeWindow(), nullptr);
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr);
}

TEST_F(BlackjackVisit, TheTablePassSetsTheCasinoSunAndTheLightFromAbove) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(GetLightManager(), lights);
    Enter();
    // The action draws different things depending on the current pass: the table with its lights
    // in pass 10, the HUD in pass 22.
    SceneCameras.currentPass = 10;
    action->Draw();
    // The three components form a unit vector: 0.5344 squared twice plus 0.6549 squared is about
    // 1.000.
    EXPECT_NEAR(lights->shadowDirection[0], 0.5344f, 1e-4f);
    EXPECT_NEAR(lights->shadowDirection[1], -0.6549f, 1e-4f);
    EXPECT_NEAR(lights->shadowDirection[2], -0.5344f, 1e-4f);
    EXPECT_FLOAT_EQ(lights->shadowDensity[0], 0.35f);
    EXPECT_FLOAT_EQ(lights->shadowDensity[1], 0.35f);
    EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 0.98f);
    float direction[4] = {}, unused[4] = {};
    lights->GetDirLightDir(1, 0, direction, unused);
    // A y component of -1 points the light straight down on the table.
    EXPECT_FLOAT_EQ(direction[1], -1.0f);
    // The 2-D pass draws the HUD, except under the covered screen mode.
    SceneCameras.currentPass = 22;
    action->Draw();
    EXPECT_EQ(table()->hud->draws, 1u);
    // In this mode the draw below must leave the HUD's count at 1. The mode is set back to 0 at
    // the end.
    manager.m_gameMode = 12;
    action->Draw();
    EXPECT_EQ(table()->hud->draws, 1u);
    manager.m_gameMode = 0;
}

TEST_F(BlackjackVisit, LeavingTheTableReleasesItAndGivesItsRequestUp) {
    Enter();
    // Taken after Enter, so it already includes the table's own request.
    const int32_t requests = manager.m_speedRequestCount;
    EXPECT_GE(requests, 1) << "the table pushed its request when it opened";
    EXPECT_NE(table()->listener, nullptr);
    manager.DestroyAll();
    EXPECT_EQ(bj::g_pBJManager, nullptr);
    // The count goes up and not down because giving the request up is itself a request.
    EXPECT_EQ(manager.m_speedRequestCount, requests + 1) << "and gave it up once";
}

TEST_F(BlackjackVisit, ActiveCharmsDealTheHumanABlackjackOrBustTheDealer) {
    // Lucky deal: whatever the shoe holds, the human's two cards make 21.
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    // The charm is set directly on the table instead of through the item window, and before the
    // deal that it has to influence.
    table()->charm = bj::kBJCharmLuckyDeal;
    table()->charmUsesLeft = bj::kBJCharmUses;
    StakeWhenAsked(100);
    if (HasFailure()) return;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
    EXPECT_TRUE(Visited(bj::BJ_STATE_PLAYER_BLACKJACK));
    // A charm is used up by the round, not by the card, so one round costs one use.
    EXPECT_EQ(table()->charmUsesLeft, bj::kBJCharmUses - 1);
    manager.DestroyAll();

    // Dealer bust: the dealer's 16 draws the six it needs for 22.
    visited.clear();
    save.SetCounterFor(1, 5000, 4);
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    table()->charm = bj::kBJCharmDealerBust;
    table()->charmUsesLeft = bj::kBJCharmUses;
    // The dealer holds a ten and a six for 16, the human 19. The next card in the shoe is not
    // chosen, so the 22 has to come from the charm.
    NextCards({T, T, T, T, T, T, T, T, 8, T, T, 5});
    StakeWhenAsked(100);
    if (HasFailure()) return;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
    EXPECT_NE(table()->dealer->TestHandState(bj::kHandBust), 0u);
    EXPECT_EQ(table()->dealer->hand->total, 22u);
    EXPECT_EQ(table()->charmUsesLeft, bj::kBJCharmUses - 1);
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
    // The dealer's bust pays the human's 19 as a plain win: 100 staked, 200 returned.
    EXPECT_EQ(save.GetCounter(1), 5100);
}

TEST_F(BlackjackVisit, TheDealersLastLineNamesItsStandingTotalOrItsBust) {
    struct Case {
        int32_t hole, third;  // the dealer's ten and hole card, then its next card
        int32_t wantLine;
    };
    // For a standing total the line is the total less 7: 17 gives 10, 19 gives 12 and 20 gives 13.
    // A bust has a line of its own, whatever the total. The third card matters in the last case
    // alone, since in the others the dealer stands on two.
    const Case cases[] = {{6, 0, 10}, {T, 0, 13}, {8, 0, 12}, {4, 6, 9 + 7}};  // 17, 20, 19; 15 + 7 = 22: bust
    for (const Case& c : cases) {
        visited.clear();
        save.SetCounterFor(1, 5000, 4);
        Enter();
        menuAnswers[bj::kMenuContinue] = 1;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
        // Every seat holds 19 and stands; the dealer's cards follow.
        NextCards({T, T, T, T, T, T, 8, 8, 8, 8, 8, c.hole, c.third});
        StakeWhenAsked(100);
        if (HasFailure()) return;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
        // The last table line before the result's.
        int32_t last = -1;
        // The list mixes several kinds of talk, so the loop keeps the last line of the table's
        // kind and passes over the result's.
        for (const bj::BJTalkLine& l : table()->talk->lines)
            if (l.talk == bj::kTalkTable) last = l.line;
        EXPECT_EQ(last, c.wantLine) << c.hole;
        manager.DestroyAll();
    }
}

TEST_F(BlackjackVisit, ASplitPairPlaysTheSecondHandFirstAndDealsTheFirstItsCardAfter) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    // The human's eights; the dealer 17. After the split: a ten for hand 1, then a ten for hand 0.
    NextCards({T, T, 7, T, T, T, T, T, 7, T, T, 6, T, T});
    StakeWhenAsked(100);
    if (HasFailure()) return;
    // One command splits, the next stands on hand 1 and the last on hand 0, in the order the hands
    // are played.
    script = {bj::kCmdSplit, bj::kCmdStand, bj::kCmdStand};
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
    const bj::CPlayer& h = *table()->human;
    EXPECT_NE(h.TestRequest(bj::kReqSplit), 0u);
    EXPECT_EQ(h.hands[0].count, 2u);
    EXPECT_EQ(h.hands[1].count, 2u);
    // The split puts a second stake equal to the first on the table, so 200 are at risk in all.
    EXPECT_EQ(h.chips.extra, 100u);
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
    // Both hands 18 against 17: two wins of 100.
    EXPECT_EQ(save.GetCounter(1), 5000 + 200);
    EXPECT_TRUE(table()->talk->Said(bj::kTalkResult, 10));
}

TEST_F(BlackjackVisit, ASplitHandsTwentyOneIsPaidAsAPlainWinAndTheBustHandStaysLost) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    // The human's tens; the dealer 17. After the split hand 1 takes a six and a king (26), hand 0 an ace (21).
    NextCards({T, T, T, T, T, T, T, T, T, T, T, 6, 5, K, A});
    StakeWhenAsked(100);
    if (HasFailure()) return;
    // Hand 1 is a ten and a six and needs the hit to bust with the king. Nothing is scripted for
    // hand 0, since its ace already makes 21.
    script = {bj::kCmdSplit, bj::kCmdHit};
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
    const bj::CPlayer& h = *table()->human;
    ASSERT_NE(h.TestRequest(bj::kReqSplit), 0u);
    EXPECT_EQ(h.hands[0].total, 21u);
    EXPECT_EQ(h.hands[1].total, 26u);
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
    EXPECT_EQ(h.hands[0].result, bj::kResultWon);
    EXPECT_EQ(h.hands[1].result, bj::kResultLost);
    // 200 staked; hand 0 brings back its 100 and wins 100 at the plain rate.
    EXPECT_EQ(save.GetCounter(1), 5000);
}

// Split aces take one card each; two twenty-ones raise a popup each, over its own hand's last card.
TEST_F(BlackjackVisit, SplitAcesThatBothMakeTwentyOneShowEachPopupOverItsOwnHand) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    // The human's aces; the dealer 17. After the split hand 1 takes a ten, hand 0 a king.
    NextCards({T, T, A, T, T, T, T, T, A, T, T, 6, T, K});
    StakeWhenAsked(100);
    if (HasFailure()) return;
    script = {bj::kCmdSplit};
    const bj::CBJTableHud& hud = *table()->hud;
    // Ends as soon as the second popup is up. Reaching the settlement first also ends it, and the
    // count check then reports the missing popup.
    for (int i = 0; i < 3000 && hud.popupCount < 2 && table()->state != bj::BJ_STATE_SETTLE; ++i) Frame();
    ASSERT_EQ(hud.popupCount, 2u);
    const bj::CPlayer& h = *table()->human;
    ASSERT_EQ(h.hands[0].count, 2u);
    ASSERT_EQ(h.hands[1].count, 2u);
    EXPECT_EQ(h.hands[0].cards[1]->rank, K);
    EXPECT_EQ(h.hands[1].cards[1]->rank, T);
    EXPECT_NE(hud.IsShown(bj::kHudPopup21), 0u);
    for (int s = 0; s < 2; ++s) {
        const bj::BJVec4& card = h.hands[s].cards[1]->position;
        // Slot numbers follow the hands and not the order of play: hand 1 gets its card first, yet
        // its popup must be in slot 1.
        EXPECT_EQ(hud.popupPositions[s].x, card.x) << "slot " << s;
        EXPECT_EQ(hud.popupPositions[s].z, card.z) << "slot " << s;
    }
    EXPECT_NE(hud.popupPositions[0].x, hud.popupPositions[1].x) << "the hands lie apart";
    EXPECT_EQ(h.currentHand, 0) << "hand 0 is selected again";
}

// The whole list is compared, so an extra voice fails as well. With a blackjack the human has no
// turn, and so there is no stand line between the two.
TEST_F(BlackjackVisit, TheHumanSpeaksTheBlackjackLineThenTheWonOrLostHandsLine) {
    struct Case {
        std::vector<int32_t> deal;  // seats 0, 1, the human, 3, 4 and the dealer, twice
        std::vector<int32_t> voices;
    };
    const Case cases[] = {
        {{T, T, A, T, T, 5, T, T, K, T, T, 6}, {bj::kBJVoiceBlackjack, bj::kBJVoiceHandWon}},
        {{T, T, T, T, T, T, T, T, T, T, T, 6}, {bj::kBJVoiceStand, bj::kBJVoiceHandWon}},  // 20 against 17
        {{T, T, 7, T, T, T, T, T, T, T, T, T}, {bj::kBJVoiceStand, bj::kBJVoiceHandLost}},  // 18 against 20
    };
    for (const Case& c : cases) {
        visited.clear();
        save.SetCounterFor(1, 5000, 4);
        Enter();
        menuAnswers[bj::kMenuContinue] = 1;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
        NextCards(c.deal);
        StakeWhenAsked(100);
        if (HasFailure()) return;
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE));
        // The human's first card is printed to tell the cases apart: ace, ten and eight.
        EXPECT_EQ(table()->human->voices, c.voices) << c.deal[2];
        manager.DestroyAll();
    }
}

// The window and cursor quads of the command window (drawn at priority 0x4000) in one screen pass.
int32_t CommandWindowQuads(zelk_test::ScopedBatchList& list, CActionMini13BlackJack* action) {
    // Cleared before drawing so that the count covers one pass. The current pass is left at 22
    // afterwards.
    list.clear();
    SceneCameras.currentPass = 22;
    action->Draw();
    int32_t n = 0;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) n += q.priority == 0x4000 ? 1 : 0;
    return n;
}

TEST_F(BlackjackVisit, TheScreenDrawsTheCommandWindowOnlyWhileTheHumanChooses) {
    zelk_test::ScopedBatchList list;
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    NextCards({T, T, 7, T, T, T, T, T, 7, T, T, 6});  // the human's 16 against the dealer's ten
    EXPECT_EQ(CommandWindowQuads(list, action), 0) << "no commands while the seats bet";
    StakeWhenAsked(100);
    if (HasFailure()) return;
    script = {bj::kCmdStand};
    // Waits for the state, the display flag and the window's mode together. The loop stops on the
    // first frame where they agree, before the scripted STAND can be confirmed and close the
    // window.
    for (int i = 0; i < 600 && !(table()->state == bj::BJ_STATE_PLAYER_TURNS && (table()->displayFlags & bj::kBJDisplayCommands) != 0 &&
                                 table()->human->window.mode == bj::kCmdWindowTurn);
         ++i)
        Frame();
    ASSERT_EQ(table()->state, bj::BJ_STATE_PLAYER_TURNS);
    ASSERT_NE(table()->displayFlags & bj::kBJDisplayCommands, 0u);
    EXPECT_GT(CommandWindowQuads(list, action), 0) << "the human's turn shows them";
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SETTLE));
    EXPECT_EQ(CommandWindowQuads(list, action), 0) << "and the settlement hides them";
}

TEST_F(BlackjackVisit, TheTableCameraIsCurrentWhileVisitedAndRemovedByRequestWhenTheVisitEnds) {
    // A registry of the test's own stands behind g_pEntityManager. It is a local object, so the
    // actions are destroyed and the old pointer restored before it goes out of scope.
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Enter();
    const int32_t id = int32_t(table()->cameraId);
    EXPECT_EQ(cameras->GetCurrentCameraId(), id);
    EXPECT_EQ(cameras->GetCurrentCamera(), table()->camera);
    EXPECT_EQ(cameras->FindCamera(id), table()->camera);
    EXPECT_STREQ(table()->camera->GetName(), "mng_blackjack::CBJCamera");
    // Kept for the comparison below, because the table that holds the camera is gone by then.
    bj::CBJCamera* camera = table()->camera;
    // Destroys the table's action alone. DestroyAll would take the camera manager as well, and the
    // pending removal could not be seen.
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    EXPECT_EQ(bj::g_pBJManager, nullptr);
    EXPECT_EQ(cameras->GetPendingRemovals(), 1u);
    EXPECT_EQ(cameras->FindCamera(id), camera) << "still registered for the rest of the frame";
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(id), nullptr) << "gone once the camera manager has run";
    manager.DestroyAll();
    g_pEntityManager = savedRegistry;
}

// The start shows the table's button prompt; a table whose set-up built no players still takes it away.
TEST_F(BlackjackVisit, ATableThatStartedWithoutItsPlayersStillTakesItsButtonPromptAway) {
    auto* button = dynamic_cast<CActionButton*>(CreateAction(kButtonActionId, nullptr));
    ASSERT_NE(button, nullptr);
    {
        // A bare table on the stack, started without Setup, so it has no players when Teardown
        // runs.
        bj::CBJManager table;
        table.Start();
        EXPECT_EQ(button->GetKind(), 4);
        table.Teardown();
    }
    // Kind 0 is the prompt taken away again. A Teardown that returned early for want of players
    // would leave it at 4.
    EXPECT_EQ(button->GetKind(), 0);
    button->DestroyNow();
}

// A set-up stopped by a full heap still gives back the speed request and the sheets it took first.
TEST_F(BlackjackVisit, ATableWhoseSetUpFailsGivesBackItsRequestAndItsSheets) {
    // The table's sheets and the protagonist's pair, loaded through the deferred queue so that each load
    // and release shows in its counts.
    const uint32_t sheets[] = {1, 325, 1238, 151};
    const std::string def = zelk_test::write_sound_def({{1, "a"}, {151, "b"}, {325, "c"}, {1238, "d"}});  // by id;
    // Copied into whole words so the table's data is aligned for 32-bit reads. The size is rounded
    // up, so 10 bytes would take 3 words, with the spare bytes zero.
    std::vector<uint32_t> defWords((def.size() + 3) / 4, 0);
    std::memcpy(defWords.data(), def.data(), def.size());
    ASSERT_EQ(snd_cue::InstallSheetTable(defWords.data(), uint32_t(def.size())), 1);
    snd_cue::Core().initialised = 1;
    snd_cue::SetDeferredLoading(1);
    std::vector<void*> filler;
    // Reserved before the heap is set up, so the list's own storage lies outside it. The list must
    // not grow later, when no memory is left, and its capacity also bounds the filling loops.
    filler.reserve(8192);
    const int32_t requests = manager.m_speedRequestCount;
    const uint32_t savedTop = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    // Each category is filled in turn, so that an allocation made under another category finds no
    // room either.
    for (int32_t category = 0; category < 15; ++category) {
        vqd::heap_push_category(category, 0);
        // Going from large blocks down to 16 bytes fills the gaps that the larger sizes leave
        // behind. A null result means that size no longer fits, and the next one is tried.
        for (size_t size : {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12, size_t(1) << 8, size_t(16)})
            while (filler.size() < filler.capacity())
                if (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
                else break;
        vqd::heap_pop_category();
    }
    // The results are kept in plain integers and checked after the heap has been shut down, since
    // reporting a failure needs memory itself.
    int32_t built = -1, pushed = 0, queuedAfterSetup = 0, queuedAfterTeardown = 0;
    {
        bj::CBJManager table;
        vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
        built = table.Setup();
        vqd::g_library_context->main_thread_id = 0;
        pushed = manager.m_speedRequestCount - requests;
        for (uint32_t id : sheets) queuedAfterSetup += snd_cue::IsSheetQueued(id) != 0 ? 1 : 0;
        table.Teardown();
        for (uint32_t id : sheets) queuedAfterTeardown += snd_cue::IsSheetQueued(id) != 0 ? 1 : 0;
    }
    // The blocks belong to the heap and so must be freed before it is shut down.
    for (void* p : filler) ::operator delete(p);
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = savedTop;
    snd_cue::ResetDeferredQueue();
    snd_cue::Core().initialised = 0;
    snd_cue::ClearSheetTable();
    EXPECT_FALSE(filler.empty());
    EXPECT_EQ(built, 0) << "nothing could be built";
    EXPECT_EQ(pushed, 1);
    // One request came from the set-up and one from Teardown giving it up, so the count is two
    // above the start.
    EXPECT_EQ(manager.m_speedRequestCount, requests + 2) << "the clear request follows the pushed one";
    // All four sheets are queued although the set-up failed. This makes the zero after Teardown a
    // real release and not sheets that were never asked for.
    EXPECT_EQ(queuedAfterSetup, 4);
    EXPECT_EQ(queuedAfterTeardown, 0);
}

// Stage meshes by id for the shoe: every id answers with a mesh except the one left out.
class CardMesh final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0x11; }
    // With no parts there is nothing to draw, so the mesh can stand for any card.
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
};
// One mesh serves all ids, so the tests tell cards apart by their entity's meshId and not by the
// mesh pointer.
CardMesh g_cardMesh;
// An id is an unsigned 16-bit number, so -1 matches none of them and every lookup finds a mesh.
int32_t g_missingMeshId = -1;
IStagePartMesh* CardMeshById(CActionStage*, uint16_t id, stage::CStageArea*) {
    return int32_t(id) == g_missingMeshId ? nullptr : &g_cardMesh;
}

TEST_F(BlackjackVisit, EveryCardOfTheFilledShoeShowsTheMeshOfItsNumber) {
    struct Case {
        bool duel;
        int32_t course;
        int32_t missingId;  // 405: the five of suit 0
        uint32_t cards;     // cards with an entity
    };
    // Four decks of 52 and the cut card make 209. One missing mesh takes a card from each deck and
    // leaves 205. Course 3 keeps 40 cards a deck, which gives 161.
    const Case cases[] = {
        {false, 0, -1, 4 * 52 + 1},
        {false, 0, 405, 4 * 52 + 1 - 4},
        {true, 3, -1, 4 * 40 + 1},
    };
    // Installed before Enter, because the entities are made when the shoe is filled during the
    // visit.
    const StageMeshLookup previous = SetStageMeshLookup(&CardMeshById);
    // Weak references read null once their entity is gone.
    auto live = [](const std::vector<otl::weak_ref<Entity>>& refs) {
        uint32_t n = 0;
        for (const otl::weak_ref<Entity>& r : refs) n += r ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        g_missingMeshId = c.missingId;
        visited.clear();
        StoryFlags(c.duel, false);
        Enter();
        menuAnswers[bj::kMenuCourses] = c.course;
        // A duel has no betting, so the deal is the first state in which its shoe is known to be
        // filled.
        ASSERT_TRUE(RunUntil(c.duel ? uint32_t(bj::BJ_STATE_DEAL) : uint32_t(bj::BJ_STATE_BETTING))) << c.course;
        const bj::CBJShoe& shoe = *table()->shoe;
        ASSERT_EQ(shoe.count, c.duel ? 161u : 209u);
        uint32_t shown = 0;
        std::vector<otl::weak_ref<Entity>> first;
        for (uint32_t k = 0; k < shoe.count; ++k) {
            const bj::CCard& card = *shoe.order[k];
            // The base depends on the suit and the zero-based rank is added: suit 0 with rank 4
            // gives 401 + 4 = 405, and suit 2 with rank 4 gives 105. The cut card has mesh 1 of
            // its own.
            const int32_t want = card.rank == bj::kCardRankCut ? 1 : (int32_t[]){401, 201, 101, 301}[card.suit] + card.rank;
            if (want == c.missingId) {
                EXPECT_EQ(card.entity, nullptr) << "a missing mesh leaves the card without an entity";
                continue;
            }
            ASSERT_NE(card.entity, nullptr) << card.number;
            EXPECT_EQ(card.entity->meshId, want) << card.number;
            EXPECT_EQ(card.entity->geometry->mesh, &g_cardMesh);
            EXPECT_STREQ(card.entity->GetName(), "CBJEntityCard");
            // A weak reference does not keep the entity alive, so it shows whether the shoe really
            // let go of it.
            first.emplace_back(card.entity);
            ++shown;
        }
        EXPECT_EQ(shown, c.cards);
        // A second fill gives each card a new entity and lets the old one go.
        table()->dealer->RefillShoe(c.course);
        EXPECT_EQ(live(first), 0u);
        std::vector<otl::weak_ref<Entity>> second;
        for (uint32_t k = 0; k < shoe.count; ++k)
            if (shoe.order[k]->entity != nullptr) second.emplace_back(shoe.order[k]->entity);
        EXPECT_EQ(live(second), c.cards);
        manager.DestroyAll();
        EXPECT_EQ(live(second), 0u) << "the shoe takes its cards' entities with it";
        // The next pass writes a new scenario image, so the state reading the present one has to
        // go first.
        CScenarioState::Destroy();
    }
    SetStageMeshLookup(previous);
    g_missingMeshId = -1;
}

TEST_F(BlackjackVisit, TheHumansDealtCardsLieFaceUpInItsLayoutAndDrawWhereTheyLie) {
    const StageMeshLookup previous = SetStageMeshLookup(&CardMeshById);
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    StakeWhenAsked(100);
    // Uses a condition instead of an early return, so that the mesh lookup is put back even after
    // a failed stake.
    if (!HasFailure()) {
        ASSERT_TRUE(RunUntil(bj::BJ_STATE_SHOW_UP_CARD));
        for (int i = 0; i < 300 && table()->shoe->AllAtRest() == 0; ++i) Frame();
        Frame();
        const bj::CPlayerBase& human = *table()->human;
        const bj::CSeatLayout& layout = *table()->seats->Layout(bj::kBJHumanSeat);
        ASSERT_EQ(human.hands[0].count, 2u);
        for (uint32_t k = 0; k < 2; ++k) {
            const bj::CCard& card = *human.hands[0].cards[k];
            // Card 0 lies on the layout's base and card 1 one step beyond it.
            const bj::BJVec4 slot = layout.singleBase + layout.turnedCardStep * float(k);
            EXPECT_NEAR(card.position.x, slot.x, 1e-5f) << k;
            EXPECT_NEAR(card.position.y, slot.y, 1e-5f) << k;
            EXPECT_NEAR(card.position.z, slot.z, 1e-5f) << k;
            EXPECT_EQ(card.pitch, 180.0f) << "face up";
            ASSERT_NE(card.entity, nullptr);
            const bj::CStagePartsBlackjackGeometry& g = *card.entity->geometry;
            // Row 3 of the world matrix holds the translation, so the entity must be drawn at the
            // card's own x and z.
            EXPECT_NEAR(g.world[3][0], card.position.x, 1e-5f) << k;
            EXPECT_NEAR(g.world[3][2], card.position.z, 1e-5f) << k;
            EXPECT_EQ(g.enabled, 1u) << "dealt cards are shown";
        }
        manager.DestroyAll();
    }
    SetStageMeshLookup(previous);
}

TEST_F(BlackjackVisit, TheHumanSitsUnderTheProtagonistsName) {
    struct Case {
        int32_t protagonist, nameOf;
    };
    const int32_t saved = ProtagonistStandIn;
    // Protagonist 7 stands for a value without a name of its own here and falls back to name 0.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{7, 0}}) {
        ProtagonistStandIn = c.protagonist;
        Enter();
        EXPECT_STREQ(table()->human->name, ProtagonistNameTexts[c.nameOf]) << c.protagonist;
        manager.DestroyAll();
    }
    ProtagonistStandIn = saved;
}

// The dealer's two cards go straight from the shoe to its places face down; the hole card is never shown on the
// way, and when the cards rest the first one alone turns over face up.
TEST_F(BlackjackVisit, TheDealersCardsAreDealtFaceDownAndOnlyTheUpCardTurnsOver) {
    // Face up is one half turn, by pitch (laid face up) or by roll (flipped over).
    auto faceUp = [](const bj::CCard& c) {
        const bool laid = std::fabs(c.pitch - 180.0f) < 1.0f;
        const bool flipped = std::fabs(std::fabs(c.roll) - 180.0f) < 1.0f;
        // Exactly one half turn shows the face. A pitch of 180 with no roll is face up, as is no
        // pitch with a roll of -180, while both together cancel out and leave the card face down.
        return laid != flipped;
    };
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    StakeWhenAsked(100);
    if (HasFailure()) return;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_SHOW_UP_CARD));
    const bj::CHand& hand = *table()->dealer->hand;
    ASSERT_EQ(hand.count, 2u);
    // The highest value over the whole state is kept, because a card lifted and laid down again
    // would look right at the end.
    float highestHolePitch = 0.0f;
    bool shownBeforeTurning = false;
    for (int i = 0; i < 300 && table()->state == bj::BJ_STATE_SHOW_UP_CARD; ++i) {
        highestHolePitch = std::max(highestHolePitch, std::fabs(hand.cards[1]->pitch));
        // Until the dealer's flag is set neither card may show its face. Afterwards the up card is
        // allowed to turn.
        if (table()->dealer->TestFlags(bj::kDealerHoleDown) == 0)
            shownBeforeTurning = shownBeforeTurning || faceUp(*hand.cards[0]) || faceUp(*hand.cards[1]);
        Frame();
    }
    ASSERT_EQ(table()->state, uint32_t(bj::BJ_STATE_CHECK_NATURALS));
    EXPECT_FALSE(shownBeforeTurning) << "both cards lie face down until the up card turns over";
    EXPECT_LT(highestHolePitch, 1.0f) << "the hole card was lifted up and shown";
    // Neither card is pitched at rest, so the up card's face can come from its roll alone.
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(hand.cards[k]->pitch, 0.0f, 1e-3f) << k;
    EXPECT_TRUE(faceUp(*hand.cards[0])) << "the up card";
    EXPECT_FALSE(faceUp(*hand.cards[1])) << "the hole card";
}

// Rule pages whose viewer is not there cannot be looked at or waited for: the table gets its state back on the
// next update instead of waiting for a cancel that could never close them, and the round plays on.
TEST_F(BlackjackVisit, RulePagesWithoutAViewerGiveTheTableBackAtTheNextUpdate) {
    Enter();
    menuAnswers[bj::kMenuContinue] = 1;
    ASSERT_TRUE(RunUntil(bj::BJ_STATE_BETTING));
    Frame(0x4);
    Frame();
    ASSERT_EQ(table()->state, uint32_t(bj::BJ_STATE_RULE_PAGES));
    CActionBase* viewer = GetActionById(kTurnPageActionId);
    ASSERT_NE(viewer, nullptr);
    // With the viewer present the pages must stay through frames without a press. This separates
    // the case below from pages that simply close by themselves.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(table()->state, uint32_t(bj::BJ_STATE_RULE_PAGES)) << "pages that are shown stay until cancelled";
    viewer->DestroyNow();
    ASSERT_EQ(GetActionById(kTurnPageActionId), nullptr);
    // A single update is enough: the missing viewer is noticed and the betting returns without any
    // button.
    Frame();
    EXPECT_EQ(table()->state, uint32_t(bj::BJ_STATE_BETTING));
    EXPECT_EQ(table()->rulesOpen, 0);
    EXPECT_EQ(table()->rulePages->handle, 0);
    // Staking and playing on shows that the betting came back usable and not just as a state
    // number.
    StakeWhenAsked(100);
    if (HasFailure()) return;
    EXPECT_TRUE(RunUntil(bj::BJ_STATE_ASK_CONTINUE)) << "the round was played out";
}

}  // namespace
