/*
 * These tests drive the chip that makes a person a member of a wall around a fight, from set-up to
 * slot, walk, bump and warp. A member joins a shared ring, team 0, whose centre, offsets and
 * events it reads; the tests write those ring fields, tell an event, step the chip and then look
 * at its flag word, offset and recorded motions. Two globals, the equip countdown and the heat
 * flag, are shared with the chip's code, so the fixture resets both around each test. Random
 * choices are checked as ranges or over many rounds, not as single values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "src/fighter/fighter.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/sp_wall_chip.h"
#include "src/wanderer/team_wall.h"
#include "tests/src/wanderer/onlooker_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// State numbers of the chip: passing one to SetState drops a member straight into that state,
// without the steps that normally lead there.
constexpr uint32_t kSPWallTestHoldTest = 297;
constexpr uint32_t kSPWallTestHeld = 275;
constexpr uint32_t kSPWallTestWalk = 405;

EntityVec4 SPWallTestPos(Entity* e) { return ReactPositionOf(e); }

class SPWallTest : public OnlookerChipTest {
protected:
    // The countdown is saved before it is overwritten, because it is a global that outlives the
    // test. At -1, with the gate shut, new members come out plain; a test that wants a shield sets
    // it to 1 itself.
    void SetUp() override {
        OnlookerChipTest::SetUp();
        m_savedCountdown = g_SPWallEquipCountdown;
        g_SPWallEquipCountdown = -1;
        g_SPWallHeatFlag = 0;
    }
    // The walkers are raw pointers, so their translators are released before the base tear-down
    // runs. The cast yields null for a walker without a translator, and that walker is skipped.
    void TearDown() override {
        for (Human* h : m_walkers)
            if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
        fighterSlots.Reset();
        OnlookerChipTest::TearDown();
        g_SPWallEquipCountdown = m_savedCountdown;
        g_SPWallHeatFlag = 0;
    }
    // Without an argument the member is the fixture's owner. The human is made current before the
    // chip is created, and Begin runs before the chip is started on it. The returned pointer lets
    // a test write the chip's fields directly.
    AIChip_SPWaller* MakeMember(ReactTestHuman* human = nullptr) {
        ReactTestHuman* h = human != nullptr ? human : &owner;
        AIChipRunner::SetCurrentOwner(h);
        auto* chip = static_cast<AIChip_SPWaller*>(CreateAIChipSPWaller());
        chip->Begin();
        Start(chip, h);
        return chip;
    }
    TeamSPWall* Ring() { return teams->GetTeam<TeamSPWall>(0); }
    // Tells the ring's members an event.
    void Tell(int32_t event) {
        // The event number travels in the ring's field and not in the call, so it has to be stored
        // before the members are notified.
        Ring()->m_event = event;
        Ring()->NotifyOthers(nullptr);
    }

    zelk_test::TestFighterSlots fighterSlots;
    Fighter fighter;
    std::vector<Human*> m_walkers;
    int32_t m_savedCountdown = -1;
};

// Sixty wanderers are six more than the ring takes, so the last six show where the arming stops.
// The 54 members fill two rows of 27: indices 0 to 26 and 27 to 53.
TEST_F(SPWallTest, TheWandererManagerArmsTheFirst54PlacedWanderersAndSetsUpTheRing) {
    fighterSlots.SetPlayer(&fighter);
    fighter.m_position = EntityVec4{0, 0, -161, 0};
    for (int32_t i = 0; i < 60; ++i) {
        Wanderer* w = wanderers->CreateWanderer(EntityVec4{float(i), 0, -161, 0}, kWandererDefaultModel, 0, 0, 0xFFFF, 0);
        ASSERT_NE(w, nullptr);
        w->SetIdFromValue(0x00002000u + uint32_t(i));
        wanderers->AddWanderer(w);
        wanderers->MoveWanderer(w, eWandererPlaced);
        m_walkers.push_back(w);
    }
    // With the condition off, the call must arm nobody and leave the walkers without a root chip,
    // so the same sixty can be used for the real run below.
    world.condition = false;
    EXPECT_EQ(wanderers->MakeSPWallers(), 0);
    EXPECT_EQ(GetRootAIChip(m_walkers[0]), nullptr);

    world.condition = true;
    EXPECT_EQ(wanderers->MakeSPWallers(), 54);
    int32_t armed = 0;
    for (size_t i = 0; i < m_walkers.size(); ++i) {
        AIChip* root = GetRootAIChip(m_walkers[i]);
        const bool member = root != nullptr && root->m_kind == kAIChipKindSPWallMember;
        EXPECT_EQ(member, i < 54) << i;
        armed += member ? 1 : 0;
    }
    EXPECT_EQ(armed, 54);
    ASSERT_NE(Ring(), nullptr);
    EXPECT_EQ(Ring()->GetObserverCount(), 54);
    EXPECT_EQ(Ring()->m_membersPerRow, 27);
    // The first 27 members are equipped for sure; each told its slot.
    ASSERT_GE(world.models.size(), 27u);
    for (const std::string& m : world.models) {
        int32_t number = 0;
        // A result of 1 means that the whole text before the number matched and a number was read;
        // a different model name gives 0.
        ASSERT_EQ(std::sscanf(m.c_str(), "c_em_S9_b001_shield_%d", &number), 1) << m;
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 20);
    }
    auto* first = static_cast<AIChip_SPWaller*>(GetRootAIChip(m_walkers[0]));
    EXPECT_NE(first->m_flagWord & kSPWallerSlotAssigned, 0u);
    EXPECT_NE(first->m_flagWord & kSPWallerMoving, 0u);
    EXPECT_LT(first->m_look, kSPWallerPlainLook);
}

TEST_F(SPWallTest, TheSetUpJoinsTheWallAndPicksALook) {
    g_SPWallEquipCountdown = 1;
    auto* chip = MakeMember();
    ASSERT_NE(Ring(), nullptr);
    EXPECT_EQ(Ring()->m_expectedSize, 60);
    EXPECT_NE(Ring()->m_flags & kTeamSelfDeleting, 0u);
    EXPECT_EQ(Ring()->GetObserverCount(), 1);
    EXPECT_LT(chip->m_look, kSPWallerPlainLook);
    ASSERT_EQ(world.spawned.size(), 1u);
    EXPECT_EQ(world.spawned[0], "ACYAM5001");
    EXPECT_TRUE(body.collisionOn);
    EXPECT_EQ(body.holdBitClears, 1);
    EXPECT_FALSE(body.groundCollision);
    EXPECT_NE(owner.m_placementFlags & kOnlookerPlacementWatching, 0u);
    EXPECT_NE(owner.m_statusWord & 0x4000000u, 0u);
    // Comparing the whole word, not single bits, also shows that a new member has neither a slot
    // nor the moving flag yet.
    EXPECT_EQ(chip->m_flagWord, kSPWallerFirstMove | kSPWallerPendingMotion);
    EXPECT_EQ(chip->m_speed, 1.0f);
    EXPECT_EQ(world.pendingApplied, 1);

    // The next member joins the same wall, plain (the countdown ran out and the gate is shut).
    g_SPWallEquipCountdown = -1;
    auto* plain = MakeMember(&other);
    EXPECT_EQ(plain->m_look, kSPWallerPlainLook);
    EXPECT_EQ(world.models.size(), 1u);
    EXPECT_EQ(Ring()->GetObserverCount(), 2);

    // Both shield looks come up, and the model number stays in 1-20.
    int32_t looks[2] = {};
    for (int32_t i = 0; i < 200; ++i) {
        // The countdown is set again in each round because one equipped member uses it up, and the
        // owner's previous chip is released before the next is made.
        g_SPWallEquipCountdown = 1;
        owner.GetTranslator()->Release();
        ++looks[MakeMember()->m_look];
    }
    // With an even split each look would come up about 100 times in 200, with a standard deviation
    // of about 7, so a limit of 50 practically never fails by chance.
    EXPECT_GT(looks[0], 50);
    EXPECT_GT(looks[1], 50);
    for (const std::string& m : world.models) {
        int32_t number = 0;
        ASSERT_EQ(std::sscanf(m.c_str(), "c_em_S9_b001_shield_%d", &number), 1) << m;
        EXPECT_GE(number, 1) << m;
        EXPECT_LE(number, 20) << m;
    }
}

TEST_F(SPWallTest, AMemberTakesItsSlotAndSetsOutWhenTheWallMoves) {
    auto* chip = MakeMember();
    Ring()->m_centre = EntityVec4{1, 0, 1, 0};
    Ring()->m_memberOffset = EntityVec4{2, 0, 0, 0};
    // Index 30 with 27 members a row falls in the second row: 30 / 27 = 1, the row expected after
    // the set-up event.
    Ring()->m_memberIndex = 30;
    Ring()->m_membersPerRow = 27;
    Step();
    Step();
    EXPECT_EQ(SPWallTestPos(&owner).x, 0.0f);  // waits for its slot
    Tell(kSPWallEventSetUp);
    EXPECT_NE(chip->m_flagWord & kSPWallerSlotAssigned, 0u);
    EXPECT_EQ(chip->m_row, 1);
    EXPECT_EQ(chip->m_baseOffset.x, 2.0f);
    world.hasGround = true;
    world.groundY = -1.0f;
    Step();
    EXPECT_NEAR(SPWallTestPos(&owner).x, 1.0f + 2.0f * 1.8f, 1e-5f);  // plain look: 1.8 times the offset
    EXPECT_EQ(SPWallTestPos(&owner).y, -1.0f);
    EXPECT_GE(chip->m_speed, 0.5f - 0.2f);
    EXPECT_LE(chip->m_speed, 0.9f - 0.2f);
    EXPECT_EQ(body.Entries().back(), kSPWallerMotionTable[kSPWallerPlainLook].idle);

    Tell(kSPWallEventFollow);
    EXPECT_GE(chip->m_startDelay, 1 + 8);
    EXPECT_LE(chip->m_startDelay, 10 + 8);
    // The first move sets out at once, a little slower.
    Step();
    EXPECT_EQ(chip->m_flagWord & kSPWallerFirstMove, 0u);
    EXPECT_GE(chip->m_speed, 0.9f + 0.2f - 0.1f);
    EXPECT_LE(chip->m_speed, 1.1f + 0.2f - 0.1f);
    // It faces the centre and walks straight ahead while its pending motion is applied.
    EXPECT_EQ(owner.GetAngle(), ReactHeadingOf(-chip->m_offset.x, -chip->m_offset.z));
    EXPECT_EQ(body.Entries().back(), kSPWallerMotionTable[kSPWallerPlainLook].walk[0]);
}

TEST_F(SPWallTest, RowsScaleTheirOffsetsByTheirOwnSpread) {
    auto* chip = MakeMember();
    struct Case {
        uint16_t row;
        float low, high;
    };
    const Case kCases[] = {{0, 0.95f, 1.05f}, {2, 0.9f, 1.2f}};
    for (const Case& c : kCases) {
        for (int32_t i = 0; i < 100; ++i) {
            // The step changes these fields, so each round writes them anew. A base offset of 1
            // makes the resulting offset the random scale itself, and a delay of 0 lets the step
            // act at once.
            chip->m_row = c.row;
            chip->m_baseOffset = EntityVec4{1, 0, 0, 0};
            chip->m_flagWord = kSPWallerSlotAssigned | kSPWallerMoving;
            chip->SetState(kSPWallTestHoldTest);
            chip->m_delay = 0;
            Step();
            EXPECT_GE(chip->m_offset.x, c.low) << c.row;
            EXPECT_LE(chip->m_offset.x, c.high) << c.row;
            // Later moves wait row x 15 + (0 .. row x 15 + 24) steps.
            EXPECT_GE(chip->m_delay, c.row * 15 - 1);
            EXPECT_LE(chip->m_delay, c.row * 30 + 24);
        }
    }
}

TEST_F(SPWallTest, AMemberNearItsPointStopsUnlessTheCentreMovedOn) {
    struct Case {
        float centreX;
        bool stops;
    };
    const Case kCases[] = {{0.0f, true}, {0.2f, false}};
    for (const Case& c : kCases) {
        auto* chip = MakeMember();
        Ring()->m_centre = EntityVec4{c.centreX, 0, 0, 0};
        chip->m_targetCentre = EntityVec4{0, 0, 0, 0};
        chip->m_offset = EntityVec4{2, 0, 0, 0};
        chip->m_flagWord = kSPWallerSlotAssigned | kSPWallerMoving;
        chip->m_speed = 1.0f;
        chip->SetState(kSPWallTestWalk);
        // The member's point is centre 0 plus offset 2, so at 2.29 it is 0.29 away and stops. With
        // the centre at 0.2 the point becomes 2.2, only 0.09 away, yet the member walks on because
        // the centre differs from the one it had stored.
        owner.Place(2.29f, 0, 0);
        body.displacements = 0;
        Step();
        EXPECT_EQ((chip->m_flagWord & kSPWallerMoving) == 0, c.stops) << c.centreX;
        if (c.stops) {
            EXPECT_EQ(body.Entries().back(), kSPWallerMotionTable[chip->m_look].idle);
            EXPECT_EQ(chip->State(), kSPWallTestHoldTest);
        } else {
            EXPECT_EQ(chip->m_targetCentre.x, 0.2f);
            EXPECT_EQ(body.displacements, 1);
            EXPECT_NEAR(SPWallTestPos(&owner).x, 2.29f - 0.03f, 1e-5f);  // toward 2.2, speed x 0.03
            EXPECT_NEAR(world.speedScale, 0.8f, 1e-6f);
            EXPECT_EQ(Ring()->m_someoneMoves, 1);
            auto* o = static_cast<CommuSPWall*>(Ring()->FirstObserver());
            // The standing point is where the member stood before this step's move, not the 2.26
            // it reaches.
            EXPECT_EQ(o->m_standingPoint.x, 2.29f);
        }
        owner.GetTranslator()->Release();
    }
}

TEST_F(SPWallTest, APlayerRunningIntoAMemberIsPushedBackOnceEverySixtySteps) {
    struct Case {
        const char* what;
        int32_t difficulty, mode;
        bool heat;
        float z;
        bool bumps;
    };
    const Case cases[] = {
        {"in front", 1, 0, false, 1.0f, true},
        {"the easiest level", 0, 0, false, 1.0f, false},
        {"the player busy", 1, 8, false, 1.0f, false},
        {"a heat action", 1, 0, true, 1.0f, false},
        {"out of reach", 1, 0, false, 1.0f + 0.6f, false},
    };
    auto* chip = MakeMember();
    for (const Case& c : cases) {
        world.difficulty = c.difficulty;
        world.modeWord = c.mode;
        world.heatAction = c.heat;
        player.Place(0, 0, c.z);
        // Without this reset the bump of the first case would still be cooling down, and the later
        // cases would be refused for that reason instead of their own.
        chip->m_bumpCooldown = 0;
        EXPECT_EQ(chip->CheckBump(), c.bumps) << c.what;
    }
    world.difficulty = 1;
    world.modeWord = 0;
    world.heatAction = false;
    player.Place(0, 0, 1);
    chip->m_bumpCooldown = 0;
    ASSERT_TRUE(chip->CheckBump());
    // The bump above starts the cooldown: the next 60 calls are refused and the one after them
    // bumps again.
    for (int32_t i = 0; i < 60; ++i) EXPECT_FALSE(chip->CheckBump()) << i;
    EXPECT_TRUE(chip->CheckBump());

    // Standing: the bump motion plays, then the motion it cut.
    chip->m_bumpCooldown = 0;
    chip->m_flagWord = kSPWallerSlotAssigned;
    chip->SetState(kSPWallTestHoldTest);
    // An arbitrary number that is easy to recognise: seeing it queued again shows that the chip
    // remembered the motion it cut. While motionEnded is false, the bump motion stays the last one
    // queued.
    body.currentMotion = 4242;
    body.motionEnded = false;
    Step();
    // CheckBump has already returned true three times above, yet only one push is recorded: the
    // push comes from the chip's step, not from the check.
    ASSERT_EQ(world.pushes.size(), 1u);
    EXPECT_EQ(body.Entries().back(), kSPWallerMotionTable[chip->m_look].bump);
    Step();
    EXPECT_EQ(body.Entries().back(), kSPWallerMotionTable[chip->m_look].bump);
    body.motionEnded = true;
    Step();
    EXPECT_EQ(body.Entries().back(), 4242);
    EXPECT_EQ(chip->State(), kSPWallTestHoldTest);
}

TEST_F(SPWallTest, AHeatActionHoldsTheWallAndTheHitMembersPlayAnAlarm) {
    auto* chip = MakeMember();
    chip->m_look = 0;
    chip->m_flagWord = kSPWallerSlotAssigned | kSPWallerMoving;
    chip->SetState(kSPWallTestHoldTest);
    owner.Place(3, 0, 3);
    Tell(kSPWallEventWarp);  // the heat action moves the fight: saved first, then placed
    EXPECT_EQ(chip->m_savedPosition.x, 3.0f);
    g_SPWallHeatFlag = 1;
    Tell(kSPWallEventHeatAction);
    EXPECT_NE(chip->m_flagWord & kSPWallerHold, 0u);
    EXPECT_NE(chip->m_flagWord & kSPWallerAlarm, 0u);
    EXPECT_EQ(chip->m_flagWord & kSPWallerMoving, 0u);
    world.heatAction = true;
    body.queued.clear();
    // The alarm starts after a delay, so the loop steps until something is queued, at most 14
    // times. The queue was cleared first, so the entry found is the alarm.
    for (int32_t i = 0; i < 14 && body.queued.empty(); ++i) Step();
    ASSERT_EQ(body.Entries().size(), 1u);
    const int32_t alarm = body.Entries()[0];
    EXPECT_TRUE(alarm == 230 || alarm == 2865 || alarm == 2866) << alarm;  // a shield look: the first three
    EXPECT_EQ(chip->m_flagWord & kSPWallerAlarm, 0u);
    Steps(3);
    EXPECT_EQ(body.Entries().size(), 1u);  // held while the heat action runs
    world.heatAction = false;
    Step();
    EXPECT_EQ(SPWallTestPos(&owner).x, 3.0f);  // back where it stood
    EXPECT_TRUE(body.queued.back().forced);
    EXPECT_EQ(body.Entries().back(), kSPWallerMotionTable[0].idle);
    EXPECT_EQ(chip->m_flagWord & kSPWallerHold, 0u);
    // The heat event had cleared the moving flag; the release gives it back, so the member takes
    // up its walk again.
    EXPECT_NE(chip->m_flagWord & kSPWallerMoving, 0u);
}

TEST_F(SPWallTest, AWarpPlacesTheMemberAtTheWarpPointAndKeepsTheFirstSavedPosition) {
    auto* chip = MakeMember();
    chip->m_offset = EntityVec4{1, 0, 0, 0};
    world.hasGround = true;
    world.groundY = 0.5f;
    owner.Place(3, 0, 3);
    Ring()->m_warpPosition = EntityVec4{10, 0, 10, 0};
    Tell(kSPWallEventWarp);
    EXPECT_EQ(chip->m_savedPosition.x, 3.0f);
    // The warp point plus the member's own offset: 10 + 1 = 11. The height comes from the ground,
    // 0.5.
    EXPECT_EQ(SPWallTestPos(&owner).x, 11.0f);
    EXPECT_EQ(SPWallTestPos(&owner).y, 0.5f);
    // The member now stands at 11, so saving again would lose the place to return to. With this
    // field set, the saved x stays 3.
    Ring()->m_keepPosition = 1;  // a second warp in the same frame
    Tell(kSPWallEventWarp);
    EXPECT_EQ(chip->m_savedPosition.x, 3.0f);
}

TEST(SPWallShape, QuadrantsAndTheGroundDrop) {
    struct Case {
        int32_t angle, quadrant;
    };
    // Each quadrant is 0x4000 wide and centred on its axis, with its lower edge included: 0 runs
    // from -0x2000 to 0x1FFF, 1 from 0x2000 to 0x5FFF, and 3 from -0x6000 to -0x2001. Quadrant 2
    // wraps round the half turn, so both 0x6000 and -0x8000 belong to it.
    const Case kCases[] = {{0, 0},      {0x1FFF, 0}, {0x2000, 1}, {0x4000, 1}, {0x6000, 2},
                           {-0x8000, 2}, {-0x6001, 2}, {-0x6000, 3}, {-0x4000, 3}, {-0x2001, 3}, {-0x2000, 0}};
    for (const Case& c : kCases) EXPECT_EQ(SPWallerQuadrant(c.angle), c.quadrant) << c.angle;

    OnlookerTestWorld world;
    SetOnlookerWorld(&world);
    EntityVec4 p = SPWallerDropToGround(EntityVec4{1, 0, 2, 0});
    EXPECT_EQ(p.y, 2.0f);  // nothing below: the raised point
    world.hasGround = true;
    world.groundY = -3.0f;
    p = SPWallerDropToGround(EntityVec4{1, 0, 2, 0});
    EXPECT_EQ(p.y, -3.0f);
    EXPECT_EQ(p.x, 1.0f);
    // The world is a local of this test, so the global pointer to it is cleared before it goes out
    // of scope.
    SetOnlookerWorld(nullptr);
}

}  // namespace
