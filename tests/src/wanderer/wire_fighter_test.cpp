#include <gtest/gtest.h>

#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/walker_proximity.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

using WireFighterTest = EntityWorldTest;

// The chips' gait tests read the fighter's own neutral mode; only the state-0 modes count, and the run and sprint
// also while their mode byte is set.
TEST_F(WireFighterTest, TheGaitTestsReadTheFightersNeutralMode) {
    struct Case {
        const char* what;
        int32_t state;
        int32_t neutralMode;
        uint8_t mode5Byte;
        uint8_t mode7Byte;
        bool want[8];  // by kind 0-7
    };
    const Case cases[] = {
        {"walking", 0, 1, 0, 0, {false, true, false, false, false, false, false, false}},
        {"walking fast", 0, 4, 0, 0, {false, false, false, false, true, false, false, false}},
        {"running", 0, 5, 0, 0, {false, false, false, false, false, true, false, false}},
        {"sprinting", 0, 7, 0, 0, {false, false, false, false, false, false, false, true}},
        {"walking, run byte set", 0, 1, 1, 0, {false, true, false, false, false, true, false, false}},
        {"walking, sprint byte set", 0, 1, 0, 1, {false, true, false, false, false, false, false, true}},
        {"sprint mode out of neutral", 1, 7, 0, 0, {}},
        {"neutral mode 2", 0, 2, 0, 0, {}},
    };
    ReactBody body;
    for (const Case& c : cases) {
        Fighter fighter;
        fighter.state = c.state;
        fighter.neutralMode = c.neutralMode;
        fighter.mode5Byte = c.mode5Byte;
        fighter.mode7Byte = c.mode7Byte;
        for (int32_t kind = 0; kind < 8; ++kind)
            EXPECT_EQ(body.LocomotionKind(&fighter, kind), c.want[kind]) << c.what << ", kind " << kind;
    }
    // A passer-by has no gait of its own.
    Human passerBy;
    EXPECT_FALSE(body.LocomotionKind(&passerBy, 1));
    EXPECT_FALSE(body.LocomotionKind(nullptr, 1));
}

// The proximity step's "early in state 21" is the fighter's own open test: state 21, phase below 4 and not 2.
TEST_F(WireFighterTest, TheProximityStepsState21TestIsTheFightersOpenPhase) {
    struct Case {
        int32_t state;
        uint8_t phase;
        bool want;
    };
    const Case cases[] = {
        {21, 0, true}, {21, 1, true}, {21, 2, false}, {21, 3, true}, {21, 4, false}, {20, 0, false},
    };
    WalkerProximityBody body;
    for (const Case& c : cases) {
        Fighter fighter;
        fighter.state = c.state;
        fighter.phase = c.phase;
        EXPECT_EQ(body.FighterState21Early(&fighter), c.want) << c.state << "/" << int(c.phase);
    }
    EXPECT_FALSE(body.FighterState21Early(nullptr));
}

// The onlookers' guard test reads the player fighter's part-state table (entry n equals 2).
TEST_F(WireFighterTest, OnlookersReadThePlayersPartStateTable) {
    zelk_test::TestFighterSlots slots;
    Fighter player;
    OnlookerWorld world;
    EXPECT_FALSE(world.PlayerPartState2(18));  // no player
    slots.SetPlayer(&player);
    player.motionPartState[18] = 2;
    EXPECT_TRUE(world.PlayerPartState2(18));
    player.motionPartState[18] = 1;
    EXPECT_FALSE(world.PlayerPartState2(18));
    EXPECT_FALSE(world.PlayerPartState2(-1));
    EXPECT_FALSE(world.PlayerPartState2(32));
    slots.Reset();
}

// The referee's downed-fighter search: the first fighter of the slots in fighter state 4 strictly within the
// radius on the ground plane.
TEST_F(WireFighterTest, TheDownedFighterSearchTakesTheFirstSlotInStateFourWithinTheRadius) {
    struct Case {
        const char* what;
        int32_t state;
        float x, y, z;
        bool found;
    };
    const Case cases[] = {
        {"downed nearby", 4, 3, 0, 4, true},
        {"downed a storey up", 4, 3, 7, 4, true},  // the height does not count
        {"downed at the radius", 4, 6, 0, 8, false},
        {"downed farther", 4, 0, 0, 10.5f, false},
        {"standing nearby", 3, 3, 0, 4, false},
    };
    ReactBody body;
    const EntityVec4 at{1, 0, 1, 1};
    EXPECT_EQ(body.DownedFighterNear(at, 10.0f), nullptr);  // no fighters
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        Fighter fighter;
        fighter.state = c.state;
        fighter.SetPosition(EntityVec4{at.x + c.x, at.y + c.y, at.z + c.z, 1});
        slots.Place(5, &fighter);
        EXPECT_EQ(body.DownedFighterNear(at, 10.0f) == &fighter, c.found) << c.what;
    }
    // Of two downed fighters the lower slot is taken, whichever is nearer.
    zelk_test::TestFighterSlots slots;
    Fighter nearer, first;
    nearer.state = first.state = 4;
    nearer.SetPosition(EntityVec4{1, 0, 2, 1});
    first.SetPosition(EntityVec4{1, 0, 9, 1});
    slots.Place(7, &nearer);
    slots.Place(2, &first);
    EXPECT_EQ(body.DownedFighterNear(at, 10.0f), &first);
}

}  // namespace
