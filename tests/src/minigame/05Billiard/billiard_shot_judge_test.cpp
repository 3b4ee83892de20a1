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
    if (first >= 0) f.cueTouched = 1u << first;
    f.anyCushion = cushion;
    return f;
}

TEST(BilliardShotJudge, TheRuleWordOfEachGameForTheCasesThatDecideIt) {
    struct Case {
        const char* name;
        uint32_t ruleSet;
        BilliardShotFacts facts;
        BilliardEightBallShot eight;
        uint32_t expected;
    };
    BilliardEightBallShot group0;
    group0.group = 0;
    BilliardEightBallShot group1;
    group1.group = 1;
    BilliardEightBallShot breakShot;
    breakShot.flags = 0x01 | 0x04;
    const Case cases[] = {
        {"nine-ball, no object ball left: any contact is the wrong ball", 0, JudgedShot({0}, 3, {}, true), {},
         FoulWrongBallNine},
        {"only the shooter's ball down after a contact without a cushion", 0, JudgedShot({0, 1, 2}, 1, {0}, false), {},
         FoulScratch},
        {"a contact, no cushion, nothing down", 0, JudgedShot({0, 1, 2}, 1, {}, false), {}, FoulNoRail},
        {"rotation, the wrong ball first", 1, JudgedShot({0, 1, 2}, 2, {}, true), {}, FoulWrongBallRotation},
        {"no contact at all", 0, JudgedShot({0, 1, 2}, -1, {}, true), {}, FoulNoHit | FoulWrongBallNine},
        {"eight-ball, solids, the 8 first", 2, JudgedShot({0, 1, 8, 9}, 8, {}, true), group0, FoulWrongGroup},
        {"eight-ball, stripes, the 8 first", 2, JudgedShot({0, 1, 8, 9}, 8, {}, true), group1, FoulWrongGroup},
        {"eight-ball, solids, only the 8 down", 2, JudgedShot({0, 1, 8, 9}, 1, {8}, true), group0, FoulEightDown},
        {"eight-ball break pocketing the 8", 2, JudgedShot({0, 1, 8, 9}, 1, {8}, true), breakShot, 0},
        {"four-ball, a first shot of a turn", 3, JudgedShot({0, 1, 2, 3}, 1, {}, true), {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BilliardFoulTest(BilliardRuleSets[c.ruleSet], c.facts, c.eight, 0), c.expected) << c.name;
    }
}

}  // namespace
