/*
 * Checks the gamblers at two levels. The fixture tests play a visit frame by frame, in the order
 * the table demands: wait for the bet choice, choose a side, wait for the stake window, confirm a
 * stake, then wait for the settlement. They then compare each gambler with the totals, the bet
 * board and the lines of the mounted gambler file. The plain tests build a gambler by hand and
 * give it a made-up view of the bets, so that one rule can be tried at a time. Both lean on the
 * global g_Random15State, seeded to fixed values, and rules that work by chance are measured as
 * rates over thousands of tries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"

using namespace NameChohan;

namespace {

using chohan_test::ChohanVisit;

// Indexed by seat, and the values are the kinds that pick a row of the gambler file: index 2 has
// kind 8, so its cho call reads "cho 8", the last of the nine rows GamblerTable writes by default.
constexpr int32_t kSeatKinds[kGamblerCount] = {1, 2, 8, 4, 5, 6, 7};

}  // namespace

TEST_F(ChohanVisit, GamblersFillBothPotsWithStakesOfHalfToAllTheStakeAndCallTheirSide) {
    for (uint32_t seed : {1u, 7u, 123u, 4242u, 30000u}) {
        // The seed takes effect only when the action is created here. If the fixture has already
        // made one, the first pass plays that visit with the generator as it stands.
        if (action == nullptr) {
            g_Random15State = seed;
            action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        }
        SetMoney(1000);
        ASSERT_TRUE(RunToBetChoice()) << seed;
        CChohanGame* g = Game();
        EXPECT_EQ(g->gamblerBetsPlaced, kGamblerCount) << seed;
        EXPECT_GE(g->bettorsCho, 2) << seed;
        EXPECT_GE(g->bettorsHan, 2) << seed;
        EXPECT_EQ(g->bettorsCho + g->bettorsHan, kGamblerCount) << seed;
        // Summed again from the gamblers' own stakes, so that the game's pot totals are checked
        // against an independent count.
        uint32_t onCho = 0, onHan = 0;
        int32_t zeroKinds = 0;
        for (int32_t i = 0; i < kGamblerCount; ++i) {
            const CMngChohanNPC* n = g->gamblers[i];
            ASSERT_NE(n, nullptr);
            const int32_t s = n->lastStake;
            // The margin of 10 under the half allows for rounding down to tens: a stake of 50 has
            // a half of 25, which becomes 20. The value 1000 is let through apart from the range
            // because it stands in when the rounding leaves nothing.
            EXPECT_TRUE(s == 1000 || (s % 10 == 0 && s >= g->stake / 2 - 10 && s <= g->stake)) << seed << " " << s;
            (n->choice == kCho ? onCho : onHan) += uint32_t(s);
            const std::string call = std::string(n->choice == kCho ? "cho " : "han ") + std::to_string(n->kind);
            EXPECT_EQ(std::string(n->lastCall.text), call) << seed << " seat " << i;
            EXPECT_EQ(n->lastCall.cue, 0u);
            // Seat 1 always keeps its kind; one other seat may take kind 0.
            if (n->kind == 0) ++zeroKinds;
            else EXPECT_EQ(n->kind, kSeatKinds[i]) << seed;
            EXPECT_EQ(n->kind == 0 && i == 0, false);
        }
        EXPECT_LE(zeroKinds, 1);
        EXPECT_EQ(onCho, g->totalCho) << seed;
        EXPECT_EQ(onHan, g->totalHan) << seed;
        // The pointer must be cleared along with the destroyed actions. The null is also what
        // makes the next pass create a new visit under its own seed.
        manager.DestroyAll();
        action = nullptr;
    }
}

// Each gambler's bet goes on the board under its side as it is placed: its name, its stake and the mood of
// its wins; the next throw's board starts empty again.
TEST_F(ChohanVisit, EveryGamblersBetGoesOnTheBoardOfItsThrow) {
    SetMoney(5000);
    // The second pass is what proves the clearing: entries left from the first throw would push
    // the counts above that throw's seven bettors.
    for (int32_t throwIndex = 0; throwIndex < 2; ++throwIndex) {
        ASSERT_TRUE(RunToBetChoice()) << throwIndex;
        CChohanGame* g = Game();
        const CBetBoard* board = g->betBoard;
        ASSERT_TRUE(board->shown);
        EXPECT_EQ(board->counts[kCho], g->bettorsCho) << throwIndex;
        EXPECT_EQ(board->counts[kHan], g->bettorsHan) << throwIndex;
        int32_t found = 0;
        for (const CMngChohanNPC* n : g->gamblers) {
            const CBetBoard::Entry* e = nullptr;
            // Only the gambler's own side is searched, so a bet filed under the other side leaves
            // e null and fails just like a missing one.
            for (int32_t k = 0; k < board->counts[n->choice]; ++k)
                if (board->entries[n->choice][k].name == n->name) e = &board->entries[n->choice][k];
            ASSERT_NE(e, nullptr) << throwIndex << " seat " << n->seat;
            ++found;
            EXPECT_EQ(e->side, n->choice);
            EXPECT_EQ(e->amount, n->lastStake);
            // The division drops the fraction toward zero, so 4, 5 and 6 wins all give the middle
            // mood 2. Seven wins give 1, ten give 0, three give 3 and none gives 4: a lower mood
            // means more wins.
            EXPECT_EQ(e->mood, 2 - (n->wins - 5) / 2);
        }
        EXPECT_EQ(found, kGamblerCount);
        Choose(kCho);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunToState(kStateContinue));
        Choose(0);  // go on
    }
}

TEST(ChohanGambler, FiveOnASideSendTheRestAcrossAndPersonalityThreeBacksTheSmallerPot) {
    // In every row the parity is the opposite of the wanted side, so a gambler that merely
    // followed the parity would fail them all.
    struct Case { int32_t personality, countCho, countHan; uint32_t totalCho, totalHan; int32_t parity, want; };
    constexpr Case kCases[] = {
        {0, 5, 0, 4000, 0, kCho, kHan},    // five on cho: han whatever the parity or the nature
        {1, 0, 5, 0, 4000, kHan, kCho},
        {3, 5, 1, 100, 900, kCho, kHan},   // five outweighs the smaller pot
        {3, 2, 2, 100, 200, kHan, kCho},   // smaller cho
        {3, 2, 2, 200, 100, kCho, kHan},   // smaller han
        {3, 2, 2, 150, 150, kCho, kHan},   // equal: han
    };
    for (const Case& c : kCases) {
        // The answer has to hold for all 40 seeds, which shows that these choices do not hang on a
        // random draw.
        for (uint32_t seed = 0; seed < 40; ++seed) {
            g_Random15State = seed * 811u;
            CMngChohanNPC g(0, 1, c.personality, 3218, 0);
            GamblerBetView v;
            v.position = 0;  // the first to bet never joins the smaller pot by chance
            v.countCho = c.countCho;
            v.countHan = c.countHan;
            v.totalCho = c.totalCho;
            v.totalHan = c.totalHan;
            v.parity = c.parity;
            EXPECT_EQ(g.ChooseSide(v, nullptr), c.want) << c.personality << " " << c.countCho << "/" << c.countHan
                                                       << " seed " << seed;
        }
    }
}

TEST(ChohanGambler, AResultMovesTheStreakTowardItsSignAndRecountsTheTen) {
    CMngChohanNPC g(0, 1, 0, 3218, 0);
    EXPECT_EQ(g.wins, 5);  // the history starts 0, 1, 0, 1 ...
    struct Step { int32_t choice, parity, streak, wins; };
    // The ring's first slots hold 0, 1, 0, 1: a win over a 0 adds one, a loss over a 1 takes one.
    constexpr Step kSteps[] = {{kCho, kCho, 1, 6}, {kCho, kCho, 2, 6}, {kCho, kHan, 0, 6}, {kHan, kCho, -1, 5},
                               {kHan, kHan, 0, 6}};
    // The steps run on one gambler and build on each other, so their order matters. A result
    // against the streak clears it instead of stepping it by one: the loss in the third step takes
    // 2 to 0, and only the next loss makes it -1.
    for (const Step& s : kSteps) {
        g.choice = s.choice;
        g.RecordResult(s.parity);
        EXPECT_EQ(g.streak, s.streak);
        EXPECT_EQ(g.wins, s.wins);
        EXPECT_EQ(g.wonLast, s.choice == s.parity ? 1 : 0);
    }
}

TEST(ChohanGambler, TheGamblerStakeIsHalfToAllTheStakeInTensOrAThousand) {
    struct Case { int32_t r, stake, want; };
    // All five rows fit one rule: take 50 + r % 50 percent of the stake, round down to tens, and
    // use 1000 if that gives zero. With r 49 and stake 200, 99 percent is 198, hence 190; r 50
    // starts again at half. With r 0 and stake 10, half is 5, which rounds to 0 and becomes 1000.
    constexpr Case kCases[] = {{0, 200, 100}, {49, 200, 190}, {50, 200, 100}, {99, 1000, 990}, {0, 10, 1000}};
    for (const Case& c : kCases) EXPECT_EQ(GamblerStake(c.r, c.stake), c.want) << c.r << " " << c.stake;
}

TEST(ChohanPlacement, LaterPointsAreOffsetsOfEarlierOnes) {
    struct Case { int32_t entry; float x, y, z; };
    constexpr Case kCases[] = {{0, -4.37f, 0.45f, -4.6f}, {2, -5.48f, 0.462f, -4.6f}, {3, -5.57f, 0.45f, -4.6f},
                               {4, -3.17f, 0.45f, -4.6f}, {5, -5.57f, 0.45f, -2.2f}, {6, -2.92f, 0.41f, -4.1f},
                               {7, -4.88f, 0.452f, -4.6f}, {8, -4.8f, 0.49f, -4.6f}, {9, -4.84f, 0.468f, -4.6f}};
    // Small tolerances, because the entries are chains of float sums that need not land on the
    // same bits as the decimal literals.
    for (const Case& c : kCases) {
        EXPECT_NEAR(kChohanPlacement[c.entry].x, c.x, 1e-3f) << c.entry;
        EXPECT_NEAR(kChohanPlacement[c.entry].y, c.y, 1e-4f) << c.entry;
        EXPECT_NEAR(kChohanPlacement[c.entry].z, c.z, 1e-4f) << c.entry;
        EXPECT_EQ(kChohanPlacement[c.entry].w, 0.0f);
    }
    // Built by the rule, not copied: the shaker is the mat moved in single precision.
    EXPECT_EQ(kChohanPlacement[2].x, -4.37f + -1.11f);
    // An exact comparison, so the additions have to be made in float and in this order, the zero
    // offset included. Folding the chain into one literal could change the last bit.
    EXPECT_EQ(kChohanPlacement[6].y, (0.45f + 0.0f) + -0.04f);
}

TEST_F(ChohanVisit, AGamblerFileThatIsNoTableEndsTheVisitAndAShortOneReadsEmptyLines) {
    struct Case { const char* name; std::string bytes; bool fails; };
    const Case kCases[] = {
        {"junk", std::string("not a table at all, just bytes"), true},
        {"empty", std::string(), true},
        {"three rows", chohan_test::GamblerTable(3), false},
    };
    for (const Case& c : kCases) {
        // The old visit goes before the new file is mounted, so the action created below is the
        // one that reads it.
        manager.DestroyAll();
        MountGamblerFile(c.bytes);
        // Reset for each case, since the loop below stops on this count and the check after it
        // wants exactly one finish.
        mission.finishes = 0;
        action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        SetMoney(1000);
        if (c.fails) {
            bool messageShown = false;
            // The message is gathered over all the frames, because it need not still be showing on
            // the frame the mission finishes. The limit of 300 keeps a visit that never ends from
            // hanging the test.
            for (int32_t f = 0; f < 300 && mission.finishes == 0; ++f) {
                Frame();
                messageShown = messageShown || ShowsLoadFailure();
            }
            EXPECT_TRUE(messageShown) << c.name;
            EXPECT_EQ(mission.finishes, 1) << c.name;
            // A table that cannot be read must stop the game in its loading state, before any
            // gambler bets.
            EXPECT_EQ(Game()->state, kStateLoad) << c.name;
            continue;
        }
        ASSERT_TRUE(RunToBetChoice()) << c.name;
        for (const CMngChohanNPC* g : Game()->gamblers) {
            // The short file has rows 0 to 2 only. A gambler of kind 2 still calls "cho 2" or "han
            // 2", while one of kind 8 finds no row and its call is empty, with the visit going on.
            const std::string want = g->kind < 3 ? std::string(g->choice == kCho ? "cho " : "han ") + std::to_string(g->kind) : "";
            EXPECT_EQ(std::string(g->lastCall.text), want) << c.name << " kind " << g->kind;
        }
    }
    manager.DestroyAll();
    action = nullptr;
}

TEST_F(ChohanVisit, AtTheSettlementThreeGamblersCommentAndAtMostThreeWinnersAndThreeLosersReact) {
    for (uint32_t seed : {1u, 99u, 2024u}) {
        if (action == nullptr) {
            g_Random15State = seed;
            action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        }
        SetMoney(1000);
        ASSERT_TRUE(RunToBetChoice());
        Choose(kCho);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunToState(kStateSettle));
        // The last of the three comments comes when the timer reaches 40, so the wait goes just
        // past it. Leaving the settlement also ends the wait, so that a short one fails on the
        // checks below and not on the frame limit.
        ASSERT_TRUE(RunUntil([&] { return Game()->timer > 41 || Game()->state != kStateSettle; }, 100));
        EXPECT_EQ(Game()->gamblerComments, 3) << seed;
        int32_t winners = 0, losers = 0, winnersReacting = 0, losersReacting = 0;
        for (const CMngChohanNPC* g : Game()->gamblers) {
            EXPECT_EQ(g->wonLast, g->choice == Game()->parity ? 1 : 0);
            (g->wonLast ? winners : losers) += 1;
            if (g->reactions == 0) {
                EXPECT_EQ(g->speed, 1.0f);
                continue;
            }
            (g->wonLast ? winnersReacting : losersReacting) += 1;
            EXPECT_FLOAT_EQ(g->speed, 0.7f);
            // Motion 3211 belongs to both sets, so it alone does not tell a winner from a loser.
            const std::set<int32_t> won = {3694, 3209, 3210, 3211}, lost = {3213, 3214, 3695, 3211};
            EXPECT_EQ((g->wonLast ? won : lost).count(g->motion), 1u) << g->motion;
        }
        // The number is exact, not just a ceiling: with five winners and two losers, three winners
        // and both losers must react.
        EXPECT_EQ(winnersReacting, std::min(winners, 3)) << seed;
        EXPECT_EQ(losersReacting, std::min(losers, 3)) << seed;
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST(ChohanGambler, AHotOrColdStreakMakesAGamblerLikelierToSwapItsNature) {
    struct Case { int32_t personality, streak, wins, base; };
    // Only nature 1 on a winning run and nature 2 on a losing run reach the base of 55 percent.
    // Nature 3 stays at 10 even with a streak of 9 and nine wins.
    constexpr Case kCases[] = {{0, 0, 5, 10}, {1, 5, 8, 55}, {1, 3, 5, 10}, {2, -5, 2, 55}, {2, -3, 5, 10}, {3, 9, 9, 10}};
    for (const Case& c : kCases) {
        CMngChohanNPC* all[kGamblerCount];
        for (int32_t i = 0; i < kGamblerCount; ++i) all[i] = new CMngChohanNPC(i, 1, 0, 3218, 0);
        g_Random15State = 12345;
        constexpr int32_t kTries = 4000;
        int32_t swapped = 0;
        for (int32_t t = 0; t < kTries; ++t) {
            // The other seats get the distinct natures 101 to 106 before each try, because a swap
            // changes them. That makes any real swap visible and lets the count below find exactly
            // one new holder.
            for (int32_t i = 1; i < kGamblerCount; ++i) all[i]->personality = 100 + i;
            CMngChohanNPC& g = *all[0];
            g.personality = c.personality;
            g.streak = c.streak;
            g.wins = c.wins;
            GamblerBetView v;
            v.countCho = v.countHan = 1;
            v.totalCho = v.totalHan = 100;
            g.ChooseSide(v, all);
            if (g.personality != c.personality) {
                ++swapped;
                // Its nature went to one seat, whose nature it took.
                int32_t holders = 0;
                for (int32_t i = 1; i < kGamblerCount; ++i) holders += all[i]->personality == c.personality ? 1 : 0;
                EXPECT_EQ(holders, 1);
            }
        }
        // A swap with its own seat changes nothing: six chances in seven of the base.
        const double want = c.base / 100.0 * 6.0 / 7.0;
        // A base of 55 gives about 0.471 and a base of 10 about 0.086, so the tolerance of 0.05
        // cannot confuse the two over 4000 tries.
        EXPECT_NEAR(double(swapped) / kTries, want, 0.05) << c.personality << " " << c.streak << " " << c.wins;
        // The seats stay the test's own: ChooseSide trades natures between them but does not take
        // them over.
        for (CMngChohanNPC* g : all) delete g;
    }
}

TEST(ChohanGambler, LaterBettorsJoinTheSmallerPotMoreOftenAndBonusThrowsMakeThemHerd) {
    // The wanted rates of the first three rows fit 15 percent for each place in the betting order:
    // 0 for the first, 0.30 at position 2, 0.90 at position 6. The herding rows have equal pots,
    // so the rule of the smaller pot cannot add to their rate.
    struct Case { bool bonus; int32_t position, countCho, countHan; uint32_t totalCho, totalHan; double wantHan; };
    // A nature of 4 always takes the side against the parity (cho here), so han comes only from the rule.
    constexpr Case kCases[] = {
        {false, 0, 1, 1, 10000, 0, 0.0},  {false, 2, 1, 1, 10000, 0, 0.30}, {false, 6, 1, 1, 10000, 0, 0.90},
        {false, 6, 1, 1, 5000, 0, 0.0},   // a difference of 5000 is not enough
        {true, 3, 2, 3, 100, 100, 0.90},  // three on han: the crowd is followed nine times in ten
        {true, 3, 1, 3, 100, 100, 0.0},   // only one on cho: no herding
        {false, 3, 2, 3, 100, 100, 0.0},  // not a bonus throw
    };
    for (const Case& c : kCases) {
        CMngChohanNPC g(0, 1, 4, 3218, 0);
        g_Random15State = 777;
        constexpr int32_t kTries = 4000;
        int32_t han = 0;
        for (int32_t t = 0; t < kTries; ++t) {
            // Set again on each try, so that a nature changed by an earlier call cannot carry over
            // into the rate.
            g.personality = 4;
            GamblerBetView v;
            v.itemBonus = c.bonus;
            v.position = c.position;
            v.countCho = c.countCho;
            v.countHan = c.countHan;
            v.totalCho = c.totalCho;
            v.totalHan = c.totalHan;
            v.parity = kHan;
            han += g.ChooseSide(v, nullptr) == kHan ? 1 : 0;
        }
        EXPECT_NEAR(double(han) / kTries, c.wantHan, 0.05) << c.bonus << " " << c.position << " " << c.countCho;
    }
}

// The gamblers call their bets on the frames the bet's timer reaches 30, 35, 40, 45, 50, 60 and 65, and three
// of them comment on the settlement on the frames its timer reaches 10, 30 and 40.
TEST_F(ChohanVisit, GamblersCallAndCommentOnTheFramesTheTimerReachesTheirMarks) {
    SetMoney(1000);
    std::vector<int32_t> calls, comments;
    int32_t placed = 0, said = 0;
    // Called from the wait conditions, so it sees the game after each frame. A change in a count
    // adds one entry, so two gamblers acting on the same frame would leave the list too short.
    auto Watch = [&] {
        CChohanGame* g = Game();
        if (g == nullptr) return;
        // After a frame the previous timer holds the value the state ran at.
        if (g->gamblerBetsPlaced != placed && g->state == kStateBet) calls.push_back(g->previousTimer);
        if (g->gamblerComments != said && g->state == kStateSettle) comments.push_back(g->previousTimer);
        // Both counts are followed in every state, so a change outside the watched state is
        // absorbed and not booked to a later frame.
        placed = g->gamblerBetsPlaced;
        said = g->gamblerComments;
    };
    // Watch runs before the condition is tested, so the frame that ends the wait is recorded too.
    // The null test is needed because the game does not exist from the first frame.
    ASSERT_TRUE(RunUntil([&] { Watch(); return Game() != nullptr && Game()->state == kStateBet && Game()->choiceWindow->active; }));
    EXPECT_EQ(calls, (std::vector<int32_t>{30, 35, 40, 45, 50, 60, 65}));
    Choose(kCho);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(100);
    ASSERT_TRUE(RunUntil([&] { Watch(); return Game()->state == kStateSettle && Game()->timer > 45; }));
    EXPECT_EQ(comments, (std::vector<int32_t>{10, 30, 40}));
}
