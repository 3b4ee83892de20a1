#include <gtest/gtest.h>

#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

class ReactCollide : public ReactChipTest {
protected:
    // A player 1.0 behind the owner's right at dx, facing +z, bumping it.
    AIChip_Collide* Bump(float dx, int32_t strength, float pushDistance = 0.5f) {
        player.Place(dx, 0, -1, 0);
        body.player = &player;
        auto* chip = static_cast<AIChip_Collide*>(CreateAIChipCollide());
        chip->Begin(&player, pushDistance, strength, 0);
        Start(chip);
        body.queued.clear();  // the previous reaction's exit
        return chip;
    }
    ReactTestHuman player;
};

TEST(ReactTables, SideIndexIsTheQuarterTheImpactArrivesIn) {
    struct Case {
        int32_t impact, heading, side;
    };
    const Case kCases[] = {{0, 0, 3}, {0x4000, 0, 2}, {0x8000, 0, 1}, {0xC000, 0, 0}, {0x1000, 0x2000, 0}};
    for (const Case& c : kCases) EXPECT_EQ(ReactSideIndex(c.impact, c.heading), c.side) << c.impact;
    EXPECT_EQ(ReactTurnColumn(0x3FFF), 1);
    EXPECT_EQ(ReactTurnColumn(-0x3FFF), 1);
    EXPECT_EQ(ReactTurnColumn(-0x5000), 2);
    EXPECT_EQ(ReactTurnColumn(0x5000), 3);
}

TEST_F(ReactCollide, AGlancingBumpLosesStrengthButNeverDropsBelowOne) {
    struct Case {
        float dx;
        int32_t strength, used, motion;
    };
    // Straight on the player keeps the strength; at a glancing angle it drops by 1 or 2.
    const Case kCases[] = {{0.0f, 3, 3, 366}, {0.2f, 3, 2, 364}, {0.5f, 3, 1, 363}, {0.5f, 2, 1, 363}};
    body.locomotion[7] = true;
    for (const Case& c : kCases) {
        body.queued.clear();
        AIChip_Collide* chip = Bump(c.dx, c.strength);
        Step();
        EXPECT_EQ(chip->m_strengthUsed, c.used) << c.dx;
        ASSERT_FALSE(body.queued.empty());
        EXPECT_EQ(body.queued[0].motion, c.motion) << c.dx;
    }
}

TEST_F(ReactCollide, SlowApproachesLoseStrengthUnlessTheBumperRuns) {
    struct Case {
        bool fast, kind5, kind4;
        int32_t used;
    };
    const Case kCases[] = {{true, false, false, 4}, {false, true, false, 4}, {false, false, true, 3},
                           {false, false, false, 2}};
    for (const Case& c : kCases) {
        body.locomotion = {{7, c.fast}, {5, c.kind5}, {4, c.kind4}};
        AIChip_Collide* chip = Bump(0.0f, 4);
        Step();
        EXPECT_EQ(chip->m_strengthUsed, c.used);
    }
}

TEST_F(ReactCollide, ThePlayersBumpRequestsTheStrengthsVibrationAndCountsKnockDowns) {
    struct Case {
        int32_t strength, pattern, motion, knockDowns;
    };
    const Case kCases[] = {{1, 0, 367, 0}, {2, 0, 368, 0}, {3, 3, 366, 0}, {4, 6, 365, 0}, {5, 0, 119, 1}};
    body.locomotion[7] = true;
    for (const Case& c : kCases) {
        body.vibrations.clear();
        body.voices.clear();
        body.queued.clear();
        body.knockDowns = 0;
        Bump(0.0f, c.strength);
        Step();
        ASSERT_EQ(body.vibrations.size(), 1u) << c.strength;
        EXPECT_EQ(body.vibrations[0], c.pattern) << c.strength;
        EXPECT_EQ(body.queued[0].motion, c.motion);
        EXPECT_EQ(body.voices, std::vector<int32_t>{c.strength});
        EXPECT_EQ(body.knockDowns, c.knockDowns);
    }
}

TEST_F(ReactCollide, AnotherFightersBumpNeitherVibratesNorCounts) {
    body.locomotion[7] = true;
    ReactTestHuman other;
    other.Place(0, 0, -1, 0);
    player.Place(50, 0, 50, 0);
    body.player = &player;
    auto* chip = static_cast<AIChip_Collide*>(CreateAIChipCollide());
    chip->Begin(&other, 0.5f, 5, 0);
    Start(chip);
    Step();
    EXPECT_EQ(chip->m_strengthUsed, 5);  // contact and facing come from the bumper, not the player
    EXPECT_TRUE(body.vibrations.empty());
    EXPECT_EQ(body.knockDowns, 0);
    EXPECT_EQ(body.voices, std::vector<int32_t>{5});
}

TEST_F(ReactCollide, SturdinessCapsTheStrengthAndFiveOnlyPushesAside) {
    struct Case {
        int32_t resistance, strength;
    };
    const Case kCases[] = {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}};
    owner.SetFlags(owner.GetFlags() | kEntityFlagPlaced);
    for (const Case& c : kCases) {
        body.bumpResistance = c.resistance;
        AIChip_Collide* chip = Bump(0.0f, 5);
        EXPECT_EQ(chip->m_strength, c.strength) << c.resistance;
    }
    body.queued.clear();
    body.player = &player;
    player.Place(0, 0, -0.3f, 0);
    auto* chip = static_cast<AIChip_Collide*>(CreateAIChipCollide());
    chip->Begin(&player, 0.5f, 5, 0);
    Start(chip);
    Step();
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_NEAR(p.z, 0.2f, 1e-5f);  // pushed to the push distance from the bumper
    player.Place(0, 0, -5, 0);     // the bumper walks off
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_TRUE(body.queued.empty());  // no reaction motion, and the exit queues nothing back
    EXPECT_TRUE(body.voices.empty());
}

TEST_F(ReactCollide, OtherCapsOnTheStrength) {
    struct Case {
        int32_t kind;
        uint32_t walker;
        int32_t mode, strength;
    };
    const Case kCases[] = {{11, 0, 0, 4}, {51, 0, 0, 4}, {0, kWalkerPairLeader, 0, 3}, {0, 0, 1, 3}, {13, 0, 0, 5}};
    for (const Case& c : kCases) {
        body.characterKind = c.kind;
        body.sharedMode = c.mode;
        owner.m_statusWord = c.walker;
        EXPECT_EQ(Bump(0.0f, 5)->m_strength, c.strength) << c.kind;
    }
}

TEST_F(ReactCollide, AKnockedDownWalkerGetsUpAndTurnsTowardWhereItStood) {
    struct Case {
        float x;
        int32_t turn;
    };
    // Start point behind: the larger turns, to the left or otherwise.
    const Case kCases[] = {{0.5f, 122}, {-0.5f, 123}};
    body.locomotion[7] = true;
    for (const Case& c : kCases) {
        owner.Place(0, 0, 0, 0);
        body.queued.clear();
        body.motionEnded = false;
        AIChip_Collide* chip = Bump(0.0f, 5);
        Step();
        ASSERT_EQ(chip->m_strengthUsed, 5);
        owner.Place(c.x, 0, 2, 0);
        Step();
        EXPECT_EQ(body.queued.size(), 1u);  // still lying
        body.motionEnded = true;
        Step();
        ASSERT_EQ(body.queued.size(), 2u);
        EXPECT_EQ(body.queued[1].motion, 120);
        Step();
        ASSERT_EQ(body.queued.size(), 3u);
        EXPECT_EQ(body.queued[2].motion, c.turn);
        Step();
        EXPECT_EQ(Root(), nullptr);
        // The exit restores the walker's motion (forced) and lets go of it.
        ASSERT_EQ(body.queued.size(), 4u);
        EXPECT_EQ(body.queued[3].motion, 40);
        EXPECT_TRUE(body.queued[3].forced);
        EXPECT_EQ(owner.m_statusWord & kWalkerHeldByChip, 0u);
    }
}

TEST_F(ReactCollide, ABumpThatMissesOrAnUnlistedObjectEndsWithoutAMotion) {
    body.locomotion[7] = true;
    Bump(3.0f, 3);  // the approach passes beside the walker
    Step();
    EXPECT_EQ(Root(), nullptr);
    ASSERT_EQ(body.queued.size(), 1u);  // only the exit's restore
    body.queued.clear();
    auto* chip = static_cast<AIChip_Collide*>(CreateAIChipCollide());
    chip->Begin(&player, 0.5f, 3, 1);
    Start(chip);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_EQ(body.queued.size(), 1u);
}

TEST_F(ReactCollide, OnlyKindsFortyOneAndThirteenGlareBackAndNotFromPlainIdle) {
    // Draws of the generator after the strength: one in ten glares.
    body.locomotion[7] = true;
    body.motionEnded = true;
    std::vector<uint32_t> seeds;  // two states whose next draw glares, two whose draw does not
    uint32_t hits = 0, misses = 0;
    for (uint32_t seed = 0; seed < 0x8000 && seeds.size() < 4; ++seed) {
        uint32_t& n = (seed * 85u + 127u) % 0x8000u % 10u == 0 ? hits : misses;
        if (n < 2) {
            seeds.push_back(seed);
            ++n;
        }
    }
    int32_t glares = 0;
    for (int32_t kind : {41, 13, 12}) {
        for (uint32_t seed : seeds) {
            body.characterKind = kind;
            Bump(0.0f, 3);
            g_Random15State = seed;
            const bool willGlare = kind != 12 && (seed * 85u + 127u) % 0x8000u % 10u == 0;
            Step();
            Step();
            if (willGlare) {
                ++glares;
                ASSERT_NE(Root(), nullptr);
                EXPECT_EQ(Root()->m_kind, 63);  // the turn to the player runs first
                Step();                          // the turn faces the player
                body.commandState = 2;
                Step();                          // the turn ends
                body.commandState = 1;
                Step();                          // glare queued
                EXPECT_EQ(body.queued.back().motion, kReactGlareMotion);
                Step();
            }
            EXPECT_EQ(Root(), nullptr) << kind << " " << seed;
        }
    }
    EXPECT_EQ(glares, 4);
}

TEST_F(ReactChipTest, ReactToAttackFacesTheThrowerAndTurnsBackWhenAskedTo) {
    ReactTestHuman thrower, object;
    thrower.Place(0, 0, 5, 0);
    body.armsListed = true;
    body.armsHolder = &thrower;
    owner.Place(0, 0, 0, 0x2000);
    g_Random15State = 0;  // first draw 127 / 32767 <= 0.75: a knock-down
    auto* chip = static_cast<AIChip_ReactToAttack*>(CreateAIChipReactToAttack());
    chip->Begin(&object, 3.0f, 5, 1);
    EXPECT_EQ(chip->m_strength, 5);
    EXPECT_EQ(chip->m_collisionWasOff, 1);
    EXPECT_EQ(body.collision.group, 0xE000u);
    Start(chip);
    Step();
    // Pushed away from the thrower: the impact arrives from the front.
    EXPECT_EQ(chip->m_impactHeading, 0x8000);
    EXPECT_EQ(body.queued[0].motion, kReactMotionTable[5][chip->m_sideIndex]);
    body.motionEnded = true;
    Step();  // get-up
    Step();  // turn
    Step();  // look back, glare queued
    body.motionEnded = false;
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(owner.GetAngle() & 0xFFFF, 0);  // faced the thrower, 728 a step at most
    body.motionEnded = true;
    for (int i = 0; i < 20 && Root() != nullptr; ++i) Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_LT(std::abs(int32_t(int16_t(uint16_t(owner.GetAngle() - 0x2000)))), kReactTurnBackDone);
    EXPECT_FALSE(body.collisionOn);  // switched off again
    EXPECT_EQ(body.restores, 1);
}

TEST_F(ReactChipTest, DodgeSideStepsAndRestoresStandingOrTheOldMotion) {
    ReactTestHuman cause;
    struct Case {
        int32_t left;
        bool secondLayer;
        int32_t dodge, restore;
    };
    // Walking (second layer on) the dodge ends standing: motion 95, cut in at once as the old motion is.
    const Case kCases[] = {{1, false, 357, 40}, {0, true, 359, 95}};
    for (const Case& c : kCases) {
        body.queued.clear();
        body.motionEnded = false;
        body.secondLayer = c.secondLayer;
        auto* chip = static_cast<AIChip_Dodge*>(CreateAIChipDodge());
        chip->Begin(&cause, c.left);
        Start(chip);
        Step();
        Step();
        EXPECT_NE(Root(), nullptr);
        body.motionEnded = true;
        Step();
        EXPECT_EQ(Root(), nullptr);
        ASSERT_EQ(body.queued.size(), 2u);
        EXPECT_EQ(body.queued[0].motion, c.dodge);
        EXPECT_EQ(body.queued[1].motion, c.restore);
        EXPECT_FALSE(body.queued[1].idle) << c.restore;
        EXPECT_TRUE(body.queued[1].forced) << c.restore;
    }
}

// What the walker was doing when the dodge cut in: it runs until it is released.
class ReactDodgedWalk : public AIChip {
public:
    int32_t Update() override {
        ++m_updates;
        return kAIChipRunning;
    }
    int32_t m_updates = 0;
};

TEST_F(ReactChipTest, ADodgeInATalksCutAreaFadesTheWalkerOutOnceAndStillEndsWithItsSideStep) {
    struct Case {
        bool conversation, inWalkerList, inCutArea;
        bool fades;
    };
    const Case kCases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    ReactTestHuman cause;
    for (const Case& c : kCases) {
        body.conversation = c.conversation;
        body.inCutArea = c.inCutArea;
        body.motionEnded = false;
        owner.m_managerLinks.links[0].set_list_number(c.inWalkerList ? eWandererWalkers : 0);
        owner.SetFlags(owner.GetFlags() & ~kEntityFlagRecycleAlways);
        auto* walker = CreateAIChipOfKind<ReactDodgedWalk>(1);
        ASSERT_NE(walker, nullptr);
        Start(walker);
        Step();
        auto* dodge = static_cast<AIChip_Dodge*>(CreateAIChipDodge());
        dodge->Begin(&cause, 1);
        owner.InterruptWithAIChip(dodge);
        ASSERT_EQ(Root(), dodge);
        EXPECT_TRUE(walker->HasFlag(kAIChipSuspended));
        Step();  // the side-step starts
        Step();  // and the dodge looks at where its owner stands
        if (!c.fades) {
            EXPECT_EQ(Root(), dodge) << c.conversation << c.inWalkerList << c.inCutArea;
        } else {
            // The fade cuts in front of the dodge without suspending it.
            ASSERT_NE(Root(), nullptr);
            EXPECT_EQ(Root()->m_kind, AIChip_FadeOut::kKind);
            EXPECT_EQ(Root()->m_next, dodge);
            EXPECT_FALSE(dodge->HasFlag(kAIChipSuspended));
            EXPECT_FALSE(dodge->HasFlag(kAIChipNoSuspend));  // one-shot, spent on the fade
            for (int i = 0; i < 30 && Root() != dodge; ++i) Step();
            ASSERT_EQ(Root(), dodge);
            EXPECT_NE(owner.GetFlags() & kEntityFlagRecycleAlways, 0u);  // hidden: recycled when it can be
            // Still in the area: the dodge does not fade a second time.
            Step(), Step();
            EXPECT_EQ(Root(), dodge);
        }
        body.motionEnded = true;
        Step();
        EXPECT_EQ(Root(), walker) << c.conversation << c.inWalkerList << c.inCutArea;
        EXPECT_FALSE(walker->HasFlag(kAIChipSuspended));
        EXPECT_EQ(walker->m_updates, 1);  // it waited behind the dodge
    }
    owner.m_managerLinks.links[0].set_list_number(0);
    body.conversation = body.inCutArea = false;
}

}  // namespace
