// The CPU opponent at the table: which hand card its rules play, driven through the game's update, and its
// stop-or-koi-koi judgement.
#include <gtest/gtest.h>

#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "tests/src/minigame/10Hanafuda/hanafuda_game_fixture.h"

namespace {

using namespace mngHanafuda;

constexpr int32_t kNone = -1;

class HanafudaCpu : public hanafuda_test::HanafudaGame {
protected:
    // The CPU of a difficulty about to choose its hand card on an empty table, in round `round` of `rounds`.
    CHanafudaAgent* CpuTurn(int32_t difficulty, int32_t rounds = 6, int32_t round = 1) {
        HanafudaSettings settings;
        settings.difficulty = difficulty;
        game->StartMatch(settings);
        game->rounds = rounds;
        game->round = round;
        game->dealer = game->currentPlayer = 1;
        game->table->Clear();
        game->deck->Shuffle(kDeckPosition);
        for (int32_t f = 0; f < 3; ++f) game->deck->UpdateCards();
        game->state = kStateChooseHand;
        game->stepStarted = 0;
        game->phase = 0;
        return game->players[1];
    }
    // Lays cards into the CPU's hand slots (kNone leaves a slot empty) and onto the field.
    void Lay(std::initializer_list<int32_t> hand, std::initializer_list<int32_t> field) {
        int32_t i = 0;
        for (int32_t index : hand) {
            game->table->hands[1][i++].card = index == kNone ? nullptr : &game->deck->cards[index];
        }
        i = 0;
        for (int32_t index : field) game->table->field[i++].card = &game->deck->cards[index];
    }
    // The CPU's own captures so far.
    void Captured(int32_t player, std::initializer_list<int32_t> cards) {
        for (int32_t index : cards) game->deck->cards[index].SetOwner(player);
        game->players[player]->UpdateCaptures();
    }
    // The hand card the CPU plays on this turn, as the round's next frame has it choose.
    const CCard* Played() {
        game->players[1]->BeginTurn();
        Frame();
        EXPECT_NE(game->state, kStateChooseHand) << "the CPU decides in one frame";
        return game->players[1]->chosenHandCard;
    }
    const CCard* Card(int32_t index) { return &game->deck->cards[index]; }
};

// The best-card rule meets the pairs hand slot by hand slot: the first pair is taken, and a later one only by
// a hand card worth at least the best field card found so far.
TEST_F(HanafudaCpu, TheBestCardRuleTakesTheFirstPairUnlessALaterHandCardIsWorthTheBestFieldCardSoFar) {
    struct Case {
        int32_t hand0, hand1, field0, field1, want;
    };
    constexpr Case kCases[] = {
        {0, 19, 3, 16, 0},   // January chaff takes the pine light (20); the May animal (10) is worth less
        {0, 19, 1, 16, 19},  // the first pair found only a chaff: the May animal replaces it
        {19, 0, 16, 3, 0},   // the May animal's pair was a chaff (0): the January chaff replaces it
    };
    for (const Case& c : kCases) {
        CpuTurn(0);
        Lay({c.hand0, c.hand1}, {c.field0, c.field1});
        EXPECT_EQ(Played(), Card(c.want)) << c.hand0 << " " << c.hand1 << " on " << c.field0 << " " << c.field1;
    }
}

TEST_F(HanafudaCpu, OneLightAwayTheHigherHandSlotThatCapturesALightIsPlayedUpToTheFirstGap) {
    struct Case {
        std::initializer_list<int32_t> hand;
        int32_t want;
    };
    // Two lights taken: three lights are one card away. The August and December chaff can each take a light.
    const Case kCases[] = {
        {{28, 44, 16}, 44},
        {{44, 16, 28}, 28},
        {{28, kNone, 44}, 28},  // a card beyond an empty slot is not looked at
    };
    for (const Case& c : kCases) {
        CHanafudaAgent* cpu = CpuTurn(1);
        Captured(1, {3, 11});
        Lay(c.hand, {31, 47});
        const CCard* played = Played();
        ASSERT_NE(cpu->ownOneAway & kYakuThreeLights, 0u);
        EXPECT_EQ(played, Card(c.want)) << c.want;
    }
}

TEST_F(HanafudaCpu, WithNoCapturePossibleTheLowestCardIsPlayedTheLowerSlotOnATie) {
    CpuTurn(2);
    Lay({19, 2, 4, 14}, {8});  // worth 10, 5, 0, 5; nothing matches March
    EXPECT_EQ(Played(), Card(4));
    CpuTurn(2);
    Lay({19, 2, 14}, {8});
    EXPECT_EQ(Played(), Card(2));
}

TEST_F(HanafudaCpu, TheCpuBlocksTheHumansSakeViewingAtTheHardestLevel) {
    CHanafudaAgent* cpu = CpuTurn(3);
    Captured(0, {35});  // the human holds the sake cup: both viewings are one card away
    Lay({16, 28, 4}, {31, 19});
    const CCard* played = Played();
    ASSERT_NE(cpu->opponentOneAway & kYakuSakeBits, 0u);
    EXPECT_EQ(played, Card(28)) << "the moon is taken before the better May pair";
}

// In the last round the CPU stops only once its round wins the match; with one card left a tie is enough.
TEST_F(HanafudaCpu, InTheLastRoundTheCpuStopsOnAWinningTotalAndOnATieOnlyWithOneCardLeft) {
    struct Case {
        int32_t cards, own, total1, score0, want;
    };
    constexpr Case kCases[] = {
        {2, 3, 5, 8, 0}, {2, 3, 5, 7, 1}, {1, 3, 5, 8, 1}, {1, 3, 5, 9, 0}, {3, 0, 1, 0, 1},
    };
    for (int32_t d = 0; d < 4; ++d) {
        for (const Case& c : kCases) {
            CHanafudaAgent* cpu = CpuTurn(d, 6, 6);
            for (int32_t i = 0; i < c.cards; ++i) game->table->hands[1][i].card = &game->deck->cards[i];
            cpu->score = c.own;
            cpu->ClearDecisionCache();
            EXPECT_EQ(cpu->DecideStop(d, c.score0, 0, c.total1), c.want)
                << "difficulty " << d << ", " << c.cards << " cards, " << c.own << "+" << c.total1 << " vs " << c.score0;
        }
    }
}

TEST_F(HanafudaCpu, TheStopJudgementFollowsTheDifficultyAndTheRoundsLeft) {
    struct Case {
        int32_t d, round, cards, own, score0, total0, total1, want;
    };
    // Six rounds: rounds 1-3 leave more than two, rounds 4-5 two or fewer.
    constexpr Case kCases[] = {
        {0, 1, 2, 0, 0, 0, 7, 1}, {0, 1, 3, 0, 0, 0, 9, 0}, {0, 1, 2, 0, 0, 0, 6, 0},
        {1, 1, 1, 0, 9, 0, 0, 1}, {1, 1, 4, 0, 0, 0, 5, 1}, {1, 1, 4, 9, 0, 0, 4, 0}, {1, 5, 4, 9, 9, 0, 1, 1},
        {2, 1, 4, 0, 0, 5, 1, 1}, {2, 1, 4, 9, 0, 4, 6, 0}, {2, 4, 4, 0, 1, 4, 7, 1}, {2, 4, 4, 0, 1, 9, 6, 0},
        // The hardest level stops as soon as the human has any combination, until two rounds remain.
        {3, 1, 4, 0, 0, 1, 1, 1}, {3, 1, 4, 9, 0, 0, 6, 0}, {3, 4, 4, 0, 1, 6, 1, 0}, {3, 4, 4, 1, 1, 0, 1, 1},
        {4, 1, 1, 9, 0, 9, 9, 0},  // no such level: always koi-koi
    };
    for (const Case& c : kCases) {
        CHanafudaAgent* cpu = CpuTurn(c.d < 4 ? c.d : 3, 6, c.round);
        for (int32_t i = 0; i < c.cards; ++i) game->table->hands[1][i].card = &game->deck->cards[i];
        cpu->score = c.own;
        cpu->ClearDecisionCache();
        EXPECT_EQ(cpu->DecideStop(c.d, c.score0, c.total0, c.total1), c.want)
            << "difficulty " << c.d << " round " << c.round << " totals " << c.total0 << "/" << c.total1;
    }
}

TEST_F(HanafudaCpu, AtTheHardestLevelASevenPointRoundStopsOnlyWithFewCombinationsInReach) {
    // Seven points of the CPU's own with the human at 0: it stops when its combinations and those one card
    // away differ in at most three bits.
    CHanafudaAgent* cpu = CpuTurn(3, 6, 1);
    for (int32_t i = 0; i < 4; ++i) game->table->hands[1][i].card = &game->deck->cards[i];
    struct Case {
        uint32_t combinations, oneAway;
        int32_t want;
    };
    constexpr Case kCases[] = {
        {kYakuRedPoems | kYakuBlueRibbons, kYakuRibbons, 1},
        {kYakuRedPoems | kYakuBlueRibbons, kYakuRibbons | kYakuAnimals, 0},
    };
    for (const Case& c : kCases) {
        cpu->combinations = c.combinations;
        cpu->ownOneAway = c.oneAway;
        cpu->ClearDecisionCache();
        EXPECT_EQ(cpu->DecideStop(3, 0, 0, 7), c.want);
    }
}

}  // namespace

namespace {

// Of the field cards that match the CPU's hand card it takes the one worth most, the later slot on a tie.
TEST_F(HanafudaCpu, TheCpuTakesTheMatchingFieldCardWorthMostTheLaterSlotOnATie) {
    struct Case {
        int32_t field0, field1, want;
    };
    constexpr Case kCases[] = {
        {1, 2, 2},  // the ribbon (5) beats the chaff (0) in the later slot
        {2, 1, 2},  // and in the earlier one
        {0, 1, 1},  // two chaff: the later slot
    };
    for (const Case& c : kCases) {
        CpuTurn(0);
        Lay({3}, {c.field0, c.field1});
        ASSERT_EQ(Played(), Card(3));
        ASSERT_EQ(game->state, kStateChooseField);
        Frame();
        EXPECT_EQ(game->targetCard, Card(c.want)) << c.field0 << " " << c.field1;
    }
}

// Five animals make the animals combination; a sixth makes it worth more, so it is announced again.
TEST_F(HanafudaCpu, AGrownAnimalsCountIsANewCombinationAgain) {
    CHanafudaAgent* cpu = CpuTurn(0);
    Captured(1, {7, 15, 19, 30});
    EXPECT_EQ(cpu->TakeNewCombinations(1) & kYakuAnimals, 0u) << "four animals are no combination";
    Captured(1, {42});
    EXPECT_NE(cpu->TakeNewCombinations(1) & kYakuAnimals, 0u);
    EXPECT_EQ(cpu->TakeNewCombinations(1) & kYakuAnimals, 0u) << "announced once";
    Captured(1, {23});
    EXPECT_NE(cpu->TakeNewCombinations(1) & kYakuAnimals, 0u) << "the sixth animal announces it again";
    Captured(1, {1});
    EXPECT_EQ(cpu->TakeNewCombinations(1) & kYakuAnimals, 0u) << "a chaff does not grow the animals";
}

}  // namespace
