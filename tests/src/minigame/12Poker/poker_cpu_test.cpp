/*
 * Drives the computer seat and the human seat of the poker table one decision at a time, without a
 * running game. A test sets the shared betting state, gives the seat cards from text, and feeds it
 * a profile whose values it controls. It then calls either a single stage, such as the assessment
 * or the adjustment, or a whole Turn, and reads the decision, action and delay back from the seat.
 * The betting state and the random generator are global, so the fixture resets them before each
 * case that depends on them. One test replaces the controlled profile with a profile file image,
 * and the closing tests press a simulated pad for the human.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/minigame/12Poker/poker_roster.h"
#include "src/minigame/12Poker/poker_table.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite_window.h"
#include "src/mission/mt_random.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/12Poker/poker_profile_fixture.h"

namespace poker_cpu_test {

namespace pkc = mng_poker;
using pkc::PokerBetState;

// Owns the cards the players are given. Each card is allocated on its own, so its address stays
// the same when the vector grows. Keep the box alive as long as a player uses its cards.
class CardBox {
public:
    pkc::CCard* Make(const std::string& text) {
        const std::string ranks = "A23456789TJQK", suits = "shdc";
        // The position in each string is the number the card uses: "9d" is rank 8 and suit 2, so
        // id 2 * 13 + 8 = 34. Characters must come from these two strings, because nothing here
        // catches others.
        const int32_t r = int32_t(ranks.find(text[0])), s = int32_t(suits.find(text[1]));
        cards_.push_back(std::make_unique<pkc::CCard>());
        cards_.back()->SetNumber(uint8_t(s * 13 + r));
        return cards_.back().get();
    }
    void Give(pkc::CPlayerBase& p, const std::string& list) {
        // Steps by three, two characters and a separator. The bound i + 1 < size lets the last
        // card go without a trailing space.
        for (size_t i = 0; i + 1 < list.size(); i += 3) p.GiveCard(Make(list.substr(i, 2)));
    }

private:
    std::vector<std::unique_ptr<pkc::CCard>> cards_;
};

// A profile whose every value the test sets.
class TestProfile : public pkc::PokerCpuProfileReader {
public:
    const char* GetName() const override { return name.c_str(); }
    uint32_t GetStartingChips() const override { return startingChips; }
    uint32_t GetIntCell(int32_t column, int32_t row) const override {
        // Columns 3, 4 and 5 are the raise, call and fold weights, each with 20 rows. Anything
        // outside reads as 0.
        return column >= 3 && column <= 5 && row >= 0 && row < 20 ? weights[column - 3][row] : 0;
    }
    // Rows from 3 upwards share one line, so a test can tell only the first three rows apart.
    const char* GetLine6(int32_t row) const override { return row == 0 ? "nothing" : row == 1 ? "pair" : row == 2 ? "good" : "great"; }
    uint32_t GetStreetRankThreshold(int32_t) const override { return threshold; }
    uint32_t GetDrawKind() const override { return drawKind; }
    uint32_t GetValue9() const override { return bluff; }
    float GetFloat10(int32_t row) const override { return row >= 0 && row < 4 ? warinessGain[row] : 0.0f; }
    float GetFloat11(int32_t row) const override { return row >= 0 && row < 4 ? suspicionGain[row] : 0.0f; }
    float GetFloat12() const override { return margin; }
    float GetFloat13(int32_t row) const override { return row >= 0 && row < 5 ? thinkFactor[row] : 0.0f; }
    const char* GetLine14(int32_t row) const override { return row == 0 ? "hello" : "bye"; }
    const char* GetLine15(int32_t row) const override { return row == 0 ? "over" : "done"; }

    // Every category: weights of raise, call and fold.
    void SetWeights(uint32_t raise, uint32_t call, uint32_t fold) {
        for (int32_t r = 0; r < 20; ++r) {
            weights[0][r] = raise;
            weights[1][r] = call;
            weights[2][r] = fold;
        }
    }

    std::string name = "Tester";
    uint32_t startingChips = 1000;
    uint32_t weights[3][20] = {};
    uint32_t threshold = 10;
    uint32_t drawKind = 0;
    uint32_t bluff = 0;
    float warinessGain[4] = {};
    float suspicionGain[4] = {};
    float margin = 0.0f;
    float thinkFactor[5] = {};
};

class PokerCpu : public ::testing::Test {
protected:
    // The fixture's generator is installed before the first seat is built, and every test starts
    // from the same seed.
    void SetUp() override {
        saved = g_pMtRandom;
        random.Seed(77);
        g_pMtRandom = &random;
        Fresh(1);
    }
    void TearDown() override { g_pMtRandom = saved; }
    void Fresh(uint32_t round) {
        // The betting state is static and outlives a test, so each of these fields is reset by
        // hand before the round starts. The seat is built anew with 1000 chips, while the profile
        // and the cards in the box carry over from case to case.
        PokerBetState::potTotal = PokerBetState::shortStack = PokerBetState::foldWin = 0;
        PokerBetState::stakeLevel = 0;
        PokerBetState::SetUnits(5, 10);
        PokerBetState::SetRound(round);
        PokerBetState::StartRound();
        cpu = std::make_unique<pkc::CNonPlayer>();
        cpu->SetProfileReader(&profile);
        cpu->SetSeat(1);
        cpu->SetChips(1000);
    }
    CMtRandom random;
    CMtRandom* saved = nullptr;
    TestProfile profile;
    std::unique_ptr<pkc::CNonPlayer> cpu;
    CardBox box;
};

TEST_F(PokerCpu, TheTwoPrivateCardsFallIntoTheirPreFlopCategoryAndPatience) {
    struct Case {
        const char* cards;
        int32_t category, patience;
    };
    constexpr Case kCases[] = {
        {"Ah Ad", 16, 3}, {"2h 2d", 16, 3}, {"9h 9d", 16, 3}, {"Th Td", 9, 4},  {"Kh Kd", 12, 4},
        {"As Ks", 5, 4},  {"As Kd", 1, 6},  {"Ad Qs", 2, 6},  {"Jc Ah", 3, 6},  {"As 3s", 5, 4},
        {"As 3d", 18, 2}, {"Jd Tc", 17, 2}, {"Qd Jc", 14, 3}, {"Qd Js", 14, 3}, {"Kd Qc", 13, 4},
        {"Ts 9s", 4, 4},  {"Ts 9d", 17, 2}, {"7d 2c", 19, 2},
    };
    for (const Case& c : kCases) {
        Fresh(1);
        // Gives each row its own call weight, so the weight read back names the row it came from:
        // category 16 must give 116.
        for (int32_t r = 0; r < 20; ++r) profile.weights[1][r] = uint32_t(100 + r);
        box.Give(*cpu, c.cards);
        // The judgement has to be evaluated after the cards are given and before the assessment
        // that reads it.
        cpu->judgement.Evaluate();
        cpu->AssessPreFlop();
        EXPECT_EQ(cpu->category, c.category) << c.cards;
        EXPECT_EQ(cpu->patience, c.patience) << c.cards;
        EXPECT_EQ(cpu->callWeight, 100 + c.category) << "the weights come from the category's row " << c.cards;
    }
}

TEST_F(PokerCpu, TheRaiseShareOfTheWeightsDecidesAndBothWeightsZeroMeanACall) {
    struct Case {
        uint32_t raise, call, fold;
        int32_t want;
    };
    constexpr Case kCases[] = {
        {0, 0, 0, pkc::kDecideCall}, {0, 5, 0, pkc::kDecideCall}, {5, 0, 0, pkc::kDecideRaise},
        {0, 0, 100, pkc::kDecideFold},
    };
    for (const Case& c : kCases) {
        profile.SetWeights(c.raise, c.call, c.fold);
        // The decision depends on a random draw, so these one-sided weights are tried with 100
        // seeds: no draw may change the outcome. With all three at zero the seat calls, while a
        // fold weight alone makes it fold.
        for (uint32_t seed = 1; seed <= 100; ++seed) {
            random.Seed(seed);
            Fresh(1);
            box.Give(*cpu, "7d 2c");
            cpu->judgement.Evaluate();
            cpu->AssessPreFlop();
            ASSERT_EQ(cpu->decision, c.want) << c.raise << " " << c.call << " " << c.fold << " seed " << seed;
        }
    }
}

TEST_F(PokerCpu, WithNoBetOpenAFoldBecomesACheckAndTheBigBlindsOptionNeverFolds) {
    struct Case {
        uint32_t currentBet, flags;
        int32_t want;
    };
    constexpr Case kCases[] = {
        {0, 0, pkc::kDecideCall}, {10, pkc::kFlagOption, pkc::kDecideCall}, {10, 0, pkc::kDecideFold}};
    for (const Case& c : kCases) {
        Fresh(2);
        // Set after Fresh, which starts a new round and replaces the seat; the flags and the
        // decision below belong to that new seat as well.
        PokerBetState::SetCurrentBet(c.currentBet);
        cpu->flags = c.flags;
        cpu->decision = pkc::kDecideFold;
        // The fold survives only in the third case, where a bet is open and the option flag is not
        // set.
        cpu->Adjust();
        EXPECT_EQ(cpu->decision, c.want) << c.currentBet << " " << c.flags;
    }
}

TEST_F(PokerCpu, TheFourthRaiseOfARoundAndEveryRaiseOverAShortStackBecomeCalls) {
    PokerBetState::SetCurrentBet(10);
    std::vector<int32_t> decisions;
    // The decision is set back to a raise each time, so only the allowance left in the round can
    // turn it into a call.
    for (int32_t n = 0; n < 4; ++n) {
        cpu->decision = pkc::kDecideRaise;
        cpu->Adjust();
        decisions.push_back(cpu->decision);
    }
    // Raise is 1 and call is 0: three raises pass and the fourth is turned into a call.
    EXPECT_EQ(decisions, (std::vector<int32_t>{1, 1, 1, 0}));
    // Starting a new round refills the allowance to three, so the call below can only come from
    // the short stack.
    Fresh(2);
    PokerBetState::SetCurrentBet(10);
    PokerBetState::shortStack = 1;
    cpu->decision = pkc::kDecideRaise;
    cpu->Adjust();
    EXPECT_EQ(cpu->decision, pkc::kDecideCall);
    EXPECT_EQ(PokerBetState::raisesLeft, 3u) << "no raise spent";
}

TEST_F(PokerCpu, BelowItsThresholdTheCpuCallsABetOnlyWhenThePotOddsReachTheOutsThreshold) {
    struct Case {
        uint32_t round;
        const char* cards;
        uint32_t drawKind;
        uint32_t pot;
        int32_t want;
    };
    // Bet 10 to call; margin 0.5: no outs need 46 x 1.5 = 69, two outs in round 3 need 14.3 x 1.5 = 21.45.
    constexpr Case kCases[] = {
        {4, "2h 7d 9s Jc Kh 4d 5c", 0, 690, pkc::kDecideCall}, {4, "2h 7d 9s Jc Kh 4d 5c", 0, 689, pkc::kDecideFold},
        {3, "2h 3d 2s 3c 9d Kh", 3, 215, pkc::kDecideCall},    {3, "2h 3d 2s 3c 9d Kh", 3, 214, pkc::kDecideFold},
        // Seven singles of draw kind 1 are outs, but no card is left to come in the last round.
        {4, "2h 7d 9s Jc Kh 4d 5c", 1, 690, pkc::kDecideFold}, {4, "2h 7d 9s Jc Kh 4d 5c", 1, 100000, pkc::kDecideFold},
    };
    profile.margin = 0.5f;
    // High enough that these hands fall below it, which leaves the choice to the pot odds.
    profile.threshold = 10;
    for (const Case& c : kCases) {
        Fresh(c.round);
        profile.drawKind = c.drawKind;
        box.Give(*cpu, c.cards);
        cpu->judgement.Evaluate();
        PokerBetState::SetCurrentBet(10);
        // The pot is measured against the bet of 10: 690 gives 69.0 and just reaches 69, 689 gives
        // 68.9 and folds. With two outs, 215 gives 21.5 and reaches 21.45, while 214 gives 21.4
        // and does not.
        PokerBetState::potTotal = c.pot;
        cpu->AssessPostFlop();
        EXPECT_EQ(cpu->decision, c.want) << c.round << " " << c.pot;
    }
}

TEST_F(PokerCpu, ARaiseOrCallTheStackCannotCoverFallsBackSoTheTurnAlwaysEnds) {
    struct Case {
        uint32_t stack;
        int32_t want;
    };
    // A pair of aces with a scoring private card raises; the raise costs 15, the call 10.
    constexpr Case kCases[] = {{100, pkc::kActionRaise}, {12, pkc::kActionCall}, {9, pkc::FALLD}};
    // A threshold of 0 lets the hand pass, so the stack alone decides between the cases: 100
    // covers the raise of 15, 12 covers only the call of 10, and 9 covers neither.
    profile.threshold = 0;
    for (const Case& c : kCases) {
        Fresh(2);
        cpu->SetChips(c.stack);
        box.Give(*cpu, "Ah Ad 2c 7s 9d");
        PokerBetState::SetCurrentBet(10);
        // Without this the seat would spend its thinking time first and use up the ten frames
        // allowed below.
        cpu->SetThinkDelay(0);
        int32_t frames = 0;
        while (cpu->Turn() == 0 && frames < 10) ++frames;
        EXPECT_EQ(cpu->action, c.want) << c.stack;
        EXPECT_EQ(cpu->thinkDelay, pkc::kThinkFrames) << "the next turn thinks again";
    }
}

TEST_F(PokerCpu, AHumanBetRaisesWarinessByTheThinkTimeFactorAndWarinessAddsThinkingTime) {
    struct Case {
        int32_t observed, frames;
        float factor;
        float wantWariness;
        int32_t wantDelay;
    };
    // Round 2 gain 10: a bet after 250 frames (bucket 4) with factor 5 gives 50, 60 more frames of thought;
    // the cap is 99; a check adds nothing.
    constexpr Case kCases[] = {
        {pkc::kActionBet, 250, 5.0f, 50.0f, 60 + 60},
        {pkc::kActionRaise, 250, 50.0f, 99.0f, 60 + 118},
        {pkc::kActionCheck, 250, 5.0f, 0.0f, 60},
    };
    for (const Case& c : kCases) {
        Fresh(2);
        // Gains are indexed from the first round, so entry 1 belongs to round 2.
        profile.warinessGain[1] = 10.0f;
        profile.thinkFactor[4] = c.factor;
        profile.thinkFactor[3] = 1000.0f;  // the wrong bucket would show
        PokerBetState::SetCurrentBet(10);
        // Must be set before Turn, otherwise the seat would treat this as its first turn and drop
        // the observation made below.
        cpu->turns = 1;  // the first turn of a round clears what was seen
        cpu->Observe(c.observed, c.frames);
        cpu->Turn();
        // The gain times the factor: 10 * 5 = 50, while 10 * 50 = 500 is held at 99.
        EXPECT_FLOAT_EQ(cpu->wariness, c.wantWariness) << c.observed;
        // The extra time is 1.2 frames per point of wariness, cut to a whole number: 50 gives 60
        // and 99 gives 118. The first frame of thought has already been taken off.
        EXPECT_EQ(cpu->thinkDelay, c.wantDelay - 1) << "after the turn's first frame of thought";
    }
    // Buckets are 60 frames wide and each starts on its multiple: 59 is still bucket 0, 60 is
    // bucket 1, 239 is bucket 3 and 240 is bucket 4.
    constexpr int32_t kBuckets[][2] = {{59, 0}, {60, 1}, {119, 1}, {120, 2}, {180, 3}, {239, 3}, {240, 4}};
    for (const auto& b : kBuckets) EXPECT_EQ(pkc::ThinkTimeBucket(b[0]), b[1]) << b[0];
}

TEST_F(PokerCpu, AProfileNameIsCutAt255BytesAndTheStackIsTheProfilesStartingChips) {
    // Longer than the seat's own name buffer, so the copy has to be cut and still be terminated.
    profile.name = std::string(300, 'n');
    profile.startingChips = 4321;
    cpu->ApplyProfile();
    EXPECT_EQ(std::strlen(cpu->name), 255u);
    // This compares pointers, not text: GetName must hand out the profile's own string and not the
    // shortened copy.
    EXPECT_EQ(cpu->GetName(), profile.GetName()) << "the seat names itself by its profile";
    EXPECT_EQ(cpu->chips.stack, 4321u);
}

TEST_F(PokerCpu, TheBalloonsSpeakTheProfilesLinesFromTheSeatsPlaceForTheirHoldTime) {
    struct Case {
        int32_t seat, kind;
        const char* text;
        float fromX, toX;
        int32_t hold;
    };
    // Hand comments: with no bluff rate the line follows the hand (a pair says line 1).
    constexpr Case kCases[] = {
        {1, 0, "hello", 234, 280, 50}, {2, 1, "bye", 640, 640, 20}, {3, 2, "over", 1045, 1000, 50},
        {3, 3, "done", 1045, 1000, 50}, {2, 4, "pair", 640, 640, 60},
    };
    for (const Case& c : kCases) {
        Fresh(2);
        cpu->SetSeat(c.seat);
        box.Give(*cpu, "9h 9d 2c 5s Kd");
        CSprPopupTextList balloons;
        // Kinds 0 and 1 are the two greeting lines, 2 and 3 become rows 0 and 1 of the game-over
        // lines, and 4 is the comment on the hand.
        if (c.kind <= 1) cpu->SayGreeting(&balloons, c.kind);
        else if (c.kind <= 3) cpu->SayGameOver(&balloons, c.kind - 2);
        else cpu->SayHandComment(&balloons);
        const CSprPopupTextList::Entry& e = balloons.m_entries[0];
        EXPECT_STREQ(e.text, c.text) << c.kind;
        // Seat 1 slides right from 234 to 280 and seat 3 slides left from 1045 to 1000, while seat
        // 2 keeps its x at 640.
        EXPECT_FLOAT_EQ(e.x, c.fromX) << c.kind;
        EXPECT_FLOAT_EQ(e.endX, c.toX) << c.kind;
        EXPECT_EQ(e.colour, 0xFF323232u);
        EXPECT_EQ(e.moveFrames, 40);
        // The life covers 40 frames of movement, 10 more and the hold: 100 frames for a hold of
        // 50, 70 for 20 and 110 for 60.
        EXPECT_EQ(e.lifeFrames, 40 + 10 + c.hold) << c.kind;
    }
}

TEST_F(PokerCpu, AThinkDelayHoldsTheDecisionButNotABlindOrAClosedRound) {
    struct Case {
        const char* name;
        uint32_t round;
        int32_t turnsBefore;
        uint32_t flags, pile, currentBet;
        int32_t wantResult, wantAction, wantDelay;
    };
    const Case kCases[] = {
        {"little blind", 1, 0, pkc::kFlagLittleBlind, 0, 0, 1, pkc::kActionBlind, pkc::kThinkFrames},
        {"big blind", 1, 0, pkc::kFlagBigBlind, 0, 0, 1, pkc::kActionBlind, pkc::kThinkFrames},
        {"the bet matched on a later turn", 2, 1, 0, 10, 10, 1, pkc::kActionRoundOver, pkc::kThinkFrames},
        {"a decision to make", 2, 1, 0, 0, 10, 0, pkc::kActionNone, pkc::kThinkFrames - 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fresh(c.round);
        // A new seat starts with the full delay, so an action on the very first Turn shows that
        // the delay was passed over.
        ASSERT_EQ(cpu->thinkDelay, pkc::kThinkFrames);
        cpu->turns = c.turnsBefore;
        cpu->flags = c.flags;
        // In the closed-round case the pile equals the current bet of 10 and a turn has already
        // been taken, so nothing is left to decide.
        cpu->chips.SetPile(c.pile);
        PokerBetState::SetCurrentBet(c.currentBet);
        EXPECT_EQ(cpu->Turn(), c.wantResult);
        EXPECT_EQ(cpu->action, c.wantAction);
        // A reported action leaves the delay at its full value; only the case with a decision to
        // make has counted one frame down.
        EXPECT_EQ(cpu->thinkDelay, c.wantDelay);
        EXPECT_EQ(cpu->newTurn, c.wantResult) << "a reported action starts the next turn afresh";
    }
}

TEST_F(PokerCpu, ASeatedProfileFileSteersTheWeightsTheWarinessAndTheLines) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    // The global action manager is replaced for this test. The inner block ends the life of the
    // profile file and the texts before the manager destroys its actions and the old one is put
    // back.
    g_pActionManager = &actions;
    {
        // The stored name is the key under which the text table holds "Reiko", so the seat must
        // show the looked-up text and not the bytes of the file.
        const std::string stored = zelk_test::PokerSjis(pkc::kPokerOpponentNames[1]);
        zelk_test::ScopedDbTextTables texts({}, {{4, stored, "Reiko"}, {4, "line14-1", "Until next time."}});
        ASSERT_TRUE(texts.Ready());
        zelk_test::PokerProfileDesc d;
        d.name = stored;
        d.chips = 4321;
        d.raiseWeight = 30;
        d.callWeight = 70;
        d.foldWeight = 0;
        d.floats = "2.5";
        // Declared before the profile that receives it, so the image is destroyed after the
        // profile.
        std::string image = zelk_test::WritePokerProfile(d);
        pkc::PokerProfile file("data/minigame/poker/computer_1.bin", pkc::kProfileHeapCategory, pkc::kProfileLoadMode);
        zelk_test::DeliverPokerProfile(&file, &image);
        ASSERT_NE(file.table, nullptr);

        Fresh(1);
        // Fresh attached the fixture's profile. It is removed first, so that the values below can
        // come only from the file.
        cpu->SetProfileReader(nullptr);
        cpu->SetProfile(&file);
        cpu->ApplyProfile();
        EXPECT_STREQ(cpu->name, "Reiko");
        EXPECT_EQ(cpu->chips.stack, 4321u);
        box.Give(*cpu, "7d 2c");
        cpu->judgement.Evaluate();
        cpu->AssessPreFlop();
        EXPECT_EQ(cpu->category, 19);
        EXPECT_EQ(cpu->raiseWeight, 30);
        EXPECT_EQ(cpu->callWeight, 70);
        EXPECT_EQ(cpu->foldWeight, 0);

        // A bet after 250 frames: the round's gain 2.5 times the bucket's factor 2.5.
        Fresh(2);
        // The second Fresh built another seat with the fixture's profile attached, so the file has
        // to be attached again.
        cpu->SetProfileReader(nullptr);
        cpu->SetProfile(&file);
        PokerBetState::SetCurrentBet(10);
        cpu->turns = 1;
        cpu->Observe(pkc::kActionBet, 250);
        cpu->Turn();
        EXPECT_FLOAT_EQ(cpu->wariness, 6.25f);

        CSprPopupTextList balloons;
        cpu->SayGreeting(&balloons, 1);
        EXPECT_STREQ(balloons.m_entries[0].text, "Until next time.");
    }
    actions.DestroyAll();
    g_pActionManager = savedActions;
}

// The human's seat with a pad the test presses.
class PokerHuman : public ::testing::Test {
protected:
    // The listener reads from the slot that the test fills, so Pad reaches the human's turn
    // without any real device. The round is started here because a turn depends on the shared
    // betting state.
    void SetUp() override {
        listener.m_slot = &slot;
        human.SetListener(&listener);
        PokerBetState::SetUnits(5, 10);
        PokerBetState::SetRound(2);
        PokerBetState::StartRound();
    }
    // bits pressed this frame (counter 1) or held for frames.
    void Pad(uint32_t bits, uint32_t heldFrames) {
        // A press is reported only in its first frame, while held stays set throughout. The
        // per-bit counter is what tells a fresh press from a repeat; bits that are not down count
        // 0.
        slot.m_state.pressed = heldFrames == 1 ? bits : 0;
        slot.m_state.held = bits;
        for (int32_t b = 0; b < 32; ++b) slot.m_state.frames[b] = (bits >> b) & 1u ? heldFrames : 0;
    }
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    pkc::CPlayer human;
};

TEST_F(PokerHuman, AFreshPressWrapsTheCursorRoundTheEndsButAHeldDirectionStopsAtThem) {
    struct Case {
        int32_t from;
        uint32_t bits, frames;
        int32_t want;
    };
    // The cursor has rows 0 to 2. A fresh press up from 0 wraps to 2, but the same direction held
    // for 30 frames stays at 0. A held direction moves the cursor at 30 and 32 frames but not at
    // 31.
    constexpr Case kCases[] = {
        {0, kPadMenuUp, 1, 2},   {2, kPadMenuDown, 1, 0}, {1, kPadMenuUp, 1, 0}, {0, kPadMenuUp, 30, 0},
        {1, kPadMenuUp, 30, 0},  {2, kPadMenuDown, 32, 2}, {1, kPadMenuDown, 32, 2}, {1, kPadMenuDown, 31, 1},
    };
    for (const Case& c : kCases) {
        // Marks the turn as already under way, so the cursor set below is where the key press
        // starts from.
        human.newTurn = 0;
        human.action = pkc::kActionNone;
        human.cursor = c.from;
        Pad(c.bits, c.frames);
        EXPECT_EQ(human.Turn(), 0);
        EXPECT_EQ(human.cursor, c.want) << c.from << " " << c.bits << " " << c.frames;
        // Reports real movement only: a held direction stopped at an end leaves it at 0, although
        // the key is down.
        EXPECT_EQ(human.cursorMoved, c.want != c.from ? 1 : 0);
    }
}

TEST_F(PokerHuman, TheTurnFramesTheCpusSeeAreCappedAt601) {
    human.newTurn = 0;
    // Far above the cap; one more idle turn must bring the count down to 601 and not add to it.
    human.turnFrames = 5000;
    Pad(0, 0);
    human.Turn();
    EXPECT_EQ(human.turnFrames, 601);
}

}  // namespace poker_cpu_test
