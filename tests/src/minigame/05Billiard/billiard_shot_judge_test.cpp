#include <gtest/gtest.h>

#include <initializer_list>

#include "src/minigame/05Billiard/billiard_match_rules.h"

namespace {

using namespace mng_billiard;

// The facts of a shot: the balls in play at its start, the first ball the cue ball met (-1 none), the balls
// that went down and whether any ball met a cushion.
BilliardShotFacts JudgedShot(std::initializer_list<uint32_t> balls, int32_t first, std::initializer_list<uint32_t> down,
                             bool cushion) {
    BilliardShotFacts f;
    for (uint32_t b : balls) f.inPlayAtStart[b] = true;
    for (uint32_t b : down) {
        f.pocketed[b] = true;
        f.pocketOrder[f.pocketOrderCount++] = b;
    }
    f.firstContact = first;
    f.anyBallContact = first >= 0;  // the cue ball met a ball
    if (first >= 0) f.cueTouched = 1u << first;
    f.anyCushion = cushion;
    return f;
}

// A judge record of the game-type row with the shot's flags, group and called pocket.
BilliardJudgeRecord Record(uint32_t gameType, uint8_t flags = 0, int32_t group = 0, int32_t calledPocket = 0) {
    BilliardJudgeRecord r;
    r.row = &BilliardRuleSets[gameType];
    r.flags = flags;
    r.group = group;
    r.calledPocket = calledPocket;
    return r;
}

BilliardShotFacts EightInPocket(std::initializer_list<uint32_t> balls, int32_t first, int32_t pocket) {
    BilliardShotFacts f = JudgedShot(balls, first, {8}, true);
    f.pocket[8] = pocket;
    return f;
}

TEST(BilliardShotJudge, TheRuleWordOfEachGameForTheCasesThatDecideIt) {
    struct Case {
        const char* name;
        BilliardShotFacts facts;
        BilliardJudgeRecord record;
        uint32_t expected;
    };
    const uint8_t open = kJudgeOpenTable;
    const Case cases[] = {
        {"nine-ball, no object ball left: any contact is the wrong ball", JudgedShot({0}, 3, {}, true), Record(0),
         WrongFirstBallNine},
        {"only the shooter's ball down after a contact without a cushion", JudgedShot({0, 1, 2}, 1, {0}, false),
         Record(0), ShooterBallPocketed},
        {"a contact, no cushion, nothing down", JudgedShot({0, 1, 2}, 1, {}, false), Record(0), NoRailAfterContact},
        {"rotation, the wrong ball first", JudgedShot({0, 1, 2}, 2, {}, true), Record(1), WrongFirstBallRotation},
        {"no contact at all", JudgedShot({0, 1, 2}, -1, {}, true), Record(0), NoContact | WrongFirstBallNine},
        {"eight-ball, solids, the 8 first", JudgedShot({0, 1, 8, 9}, 8, {}, true), Record(2, 0, 0), WrongGroupFirst},
        {"eight-ball, stripes, the 8 first", JudgedShot({0, 1, 8, 9}, 8, {}, true), Record(2, 0, 1), WrongGroupFirst},
        {"eight-ball, solids, only the 8 down", JudgedShot({0, 1, 8, 9}, 1, {8}, true), Record(2, 0, 0), EightPocketed},
        {"eight-ball, solids, a stripe down", JudgedShot({0, 1, 8, 9}, 1, {9}, true), Record(2, 0, 0),
         NoOwnBallPocketed},
        {"eight-ball open table, the 8 down", JudgedShot({0, 1, 8, 9}, 9, {8}, true), Record(2, open), EightPocketed},
        {"eight-ball break pocketing the 8", JudgedShot({0, 1, 8, 9}, 1, {8}, true), Record(2, kJudgeBreak | open), 0},
        {"on the eight: the 8 in the called pocket", EightInPocket({0, 8}, 8, 4), Record(2, kJudgeOnEight, 0, 4), 0},
        {"on the eight: the 8 in another pocket", EightInPocket({0, 8}, 8, 2), Record(2, kJudgeOnEight, 0, 4),
         EightWrongPocket},
        {"on the eight: the 8 stays", JudgedShot({0, 8}, 8, {}, true), Record(2, kJudgeOnEight), NoOwnBallPocketed},
        // The flag of the shooter on the eight is tested before the one of the break.
        {"on the eight at a break: the 8 stays", JudgedShot({0, 8, 9}, 9, {}, true),
         Record(2, kJudgeOnEight | kJudgeBreak), NoOwnBallPocketed},
        {"four-ball, a first shot of a turn", JudgedShot({0, 1, 2, 3}, 1, {}, true), Record(3), 0},
        {"four-ball does not judge the contact rules", JudgedShot({0, 1, 2, 3}, -1, {}, false), Record(3), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgeShot(c.facts, c.record), c.expected) << c.name;
    }
}

// A ball that left the table counts as a foul in every game, a pocketed ball never does.
TEST(BilliardShotJudge, ABallOffTheTableIsAFoulInEveryGame) {
    for (uint32_t gameType = 0; gameType < kBilliardRuleSetCount; ++gameType) {
        BilliardShotFacts f = JudgedShot({0, 1, 2, 3}, 1, {}, true);
        f.leftTable[2] = true;
        EXPECT_NE(JudgeShot(f, Record(gameType, kJudgeOpenTable)) & BallOffTable, 0u) << gameType;
        EXPECT_NE(JudgeCommonFouls(f) & BallOffTable, 0u);
    }
}

}  // namespace
