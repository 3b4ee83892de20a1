/*
 * Steps a pickpocket chip against a recording body, with the player at the origin facing +z, and
 * checks how he approaches, steals, and reacts to being seen. The tests place the owner around the
 * player, step, and read the outcome from the theft's scenario flag, the body's motions and
 * speeds, and the root chip. A fresh chip spends its first step on the bump reaction, so behaviour
 * is judged from the second step on. The scenario flag outlives a chip, so it is cleared around
 * each test.
 */
#include "src/wanderer/pickpocket_chip.h"

#include "src/mission/scenario_state.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/walk_entity.h"
#include "tests/src/wanderer/animal_chip_fixture.h"

namespace {

constexpr int32_t kPickGroup = 3;
constexpr int32_t kPickBit = 7;

class PickpocketTest : public StreetChipTest {
protected:
    void SetUp() override {
        StreetChipTest::SetUp();
        CScenarioState::SetFlag(kPickGroup, kPickBit, false);
        // Distinct made-up ids, so a recorded motion tells which entry asked for it: 1840 run,
        // 3060 startle, 3410 walk.
        body.actionSet[kPickpocketRunEntry] = 1840;
        body.actionSet[kPickpocketStartleEntry] = 3060;
        body.actionSet[kPickpocketWalkEntry] = 3410;
        body.actionSet[132] = 1320;
        body.actionSet[131] = 1310;
        body.actionSet[130] = 1300;
        player.Place(0, 0, 0, 0);  // facing +z
        chip = Start<AIChip_Pickpocket>(CreateAIChipPickpocket);
        // The group goes in the upper 16 bits and the bit in the lower 16: 3 and 7 pack to
        // 0x00030007, the flag Stolen() reads.
        chip->Begin(uint32_t(kPickGroup) << 16 | uint32_t(kPickBit));
        Run(chip);
    }
    void TearDown() override {
        CScenarioState::SetFlag(kPickGroup, kPickBit, false);
        StreetChipTest::TearDown();
    }
    bool Stolen() const { return CScenarioState::TestFlag(kPickGroup, kPickBit, 1) == 1; }
    AIChip_Pickpocket* chip = nullptr;
};

TEST_F(PickpocketTest, KeepsABumpReactionAndSneaksUpOnTheRunUnseen) {
    owner.Place(0, 0, -3, 0);
    Step();
    bool collide = false;
    for (AIChip* c = chip->m_children; c != nullptr; c = c->m_follow) collide |= c->m_kind == kAIChipKindCollide;
    EXPECT_TRUE(collide);
    Step();
    ASSERT_NE(chip->m_run.chip, nullptr);
    EXPECT_EQ(chip->m_run.chip->m_kind, AIChip_RunToEntity::kKind);
    EXPECT_EQ(static_cast<AIChip_RunToEntity*>(chip->m_run.chip)->m_target.get(), &player);
    EXPECT_FLOAT_EQ(body.moveSpeedFactor, kPickpocketSneakSpeed);
    EXPECT_FLOAT_EQ(body.playRate, 1.0f) << "the speed scale, not the play rate";
    EXPECT_TRUE(body.collisionOn);
}

TEST_F(PickpocketTest, StealsWithinArmsLengthBehindThePlayerOnly) {
    struct Case {
        float x, z;
        bool stolen;
    };
    // Rows one and two bracket the reach between 0.69 and 0.71. The third is about 0.67 away in a
    // straight line, although its x and z add up to 0.95.
    const Case cases[] = {
        {0, -0.69f, true}, {0, -0.71f, false}, {0.5f, -0.45f, true},
        {0.69f, 0, false},  // exactly sideways counts as seen
        {0, 0.5f, false},
    };
    for (const Case& c : cases) {
        CScenarioState::SetFlag(kPickGroup, kPickBit, false);
        chip = Start<AIChip_Pickpocket>(CreateAIChipPickpocket);
        chip->Begin(uint32_t(kPickGroup) << 16 | uint32_t(kPickBit));
        Run(chip);
        owner.Place(c.x, 0, c.z, 0);
        Step(2);
        EXPECT_EQ(Stolen(), c.stolen) << c.x << " " << c.z;
        // A theft also ends the chip and leaves no root; a failed attempt keeps him going.
        EXPECT_EQ(Root() == nullptr, c.stolen) << c.x << " " << c.z;
    }
}

TEST_F(PickpocketTest, APlayerTurnedExactlySidewaysFacesHim) {
    owner.Place(2, 0, 0, 0);
    EXPECT_TRUE(chip->PlayerFacesMe());
    owner.Place(2, 0, -0.01f, 0);
    EXPECT_FALSE(chip->PlayerFacesMe());
}

TEST_F(PickpocketTest, CaughtRunningHeStartlesFirstCaughtWalkingHeBacksOffAtOnce) {
    owner.Place(0, 0, 3, 0);  // in front of the player, facing away from him
    Step();                   // the bump reaction
    body.currentMotion = 1840;
    body.motionEnded = false;
    Step();
    // The startle is requested at once instead of queued, which is why Motions() stays empty until
    // the walk.
    EXPECT_EQ(body.requestedNow, std::vector<int32_t>{3060});
    EXPECT_FLOAT_EQ(body.moveSpeedFactor, kPickpocketStartleSpeed);
    EXPECT_FLOAT_EQ(body.playRate, 1.0f);
    Step(3);
    EXPECT_TRUE(body.Motions().empty());  // still startled
    body.motionEnded = true;
    Step();
    EXPECT_EQ(body.Motions(), std::vector<int32_t>{3410});

    // Walking when caught: no startle.
    chip = Start<AIChip_Pickpocket>(CreateAIChipPickpocket);
    chip->Begin(0);
    Run(chip);
    // Drops the startle and walk recorded above, which would otherwise fail the two checks for
    // emptiness.
    body.requestedNow.clear();
    body.queued.clear();
    body.currentMotion = 3410;
    Step(2);
    EXPECT_TRUE(body.requestedNow.empty());
    EXPECT_TRUE(body.Motions().empty());  // already walking away
}

TEST_F(PickpocketTest, BacksAwayWithHisBackToThePlayerOrIdlesFartherOff) {
    struct Case {
        float z;
        int32_t heading;
        int32_t current;
        int32_t turned;  // heading after the step
        std::vector<int32_t> plays;
    };
    const std::vector<Case> cases = {
        {3, 0, 3410, 0, {}},                 // his back already points at the player
        {3, 0x8000, 3410, 0x8000 - 2048, {}},  // facing the player: turns by at most 2048 (either way)
        {3, 0x400, 0, 0, {3410}},            // starts walking, turns the rest of the way
        {6, 0x1000, 0, 0x1000, {1320}},      // farther than 5: idles
        {6, 0x1000, 1300, 0x1000, {}},       // already idling
    };
    for (const Case& c : cases) {
        chip = Start<AIChip_Pickpocket>(CreateAIChipPickpocket);
        chip->Begin(0);
        Run(chip);
        // Uses up the bump reaction before the row's position and motion are set, so the next step
        // is the one measured.
        Step();
        owner.Place(0, 0, c.z, c.heading);
        body.currentMotion = c.current;
        body.queued.clear();
        Step();
        EXPECT_EQ(body.Motions(), c.plays) << c.z << " " << c.heading;
        // Narrowing to 16 bits wraps the difference: a heading of 0xFFFF against 0 gives -1, not
        // 65535.
        const int32_t d = int16_t(owner.GetAngle() - c.turned);
        // From exactly half a turn both directions are equally short, so only the size of the step
        // is checked: 0x7800 and 0x8800 both pass.
        if (c.heading == 0x8000) {
            EXPECT_EQ(std::abs(int16_t(owner.GetAngle() - 0x8000)), 2048) << c.heading;
        } else {
            EXPECT_EQ(d, 0) << c.z << " " << c.heading;
        }
    }
}

}  // namespace
