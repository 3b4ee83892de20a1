/*
 * Drives the default spawn world, the default proximity body and the wanderer manager on real
 * walkers, and reads the outcome from the walkers themselves: their root chip, hands, modules and
 * collision size. Stage, weather, object factory and umbrella table are globals that a test sets
 * up first, because the code under test looks them up when it is called. The fixture keeps the
 * extra humans, nodes and edges alive for the length of a test and undoes their registrations at
 * the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "src/human_draw.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/human_particle_generators.h"
#include "src/human_info.h"
#include "src/human_hands.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/reactive_object/kind_resource.h"
#include "src/reactive_object/reactive_object.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/bystander_onlookers.h"
#include "src/wanderer/idle_chips.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/walker_proximity.h"
#include "src/wanderer/walker_spawn.h"
#include "src/wanderer/wander_chips.h"
#include "tests/src/splash_skeleton.h"
#include "tests/src/wanderer/teams_fixture.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/rainy_stage.h"

namespace {

// The spawning's default world and the proximity's default body with the real chips and the manager behind
// them (no recording world installed).
class WireSpawnTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        // Null selects the defaults. Both calls follow the base set-up, so nothing it installs can
        // replace them again.
        SetWalkerSpawnWorld(nullptr);
        SetWalkerProximityBody(nullptr);
    }
    void TearDown() override {
        // The humans have to leave the query list and the spatial index while they still exist;
        // only then may the vector free them.
        wanderers->EmptyQueryList();
        for (auto& h : plain) g_pEntityManager->SpatialRemove(h.get());
        plain.clear();
        TeamsWorldTest::TearDown();
        // The walkers' motions go back through the services that made them, so those stay until the world
        // (with its walkers) is gone.
        if (savedMotionServices) g_HumanMotionServices = *savedMotionServices;
    }
    Human* Plain(float x, float z) {
        plain.push_back(std::make_unique<Human>());
        Human* h = plain.back().get();
        h->SetPositionRaw({x, 0, z, 1.0f});
        // The key is computed from the position, so it is updated after the position is set;
        // neighbour searches find the human through it.
        Human::UpdateSpatialKey(h);
        return h;
    }
    // An edge of no group, enough for the chips to remember where they start.
    PathEdge* Edge() {
        // Two new nodes for each edge, 10 apart in z. The vectors hold owning pointers, so edges
        // handed out earlier stay valid when the vectors grow.
        nodes.push_back(std::make_unique<PathNode>(EntityVec4{0, 0, 0, 0}, 0.5f));
        nodes.push_back(std::make_unique<PathNode>(EntityVec4{0, 0, 10, 0}, 0.5f));
        edges.push_back(std::make_unique<PathEdge>(nodes[nodes.size() - 2].get(), nodes.back().get()));
        return edges.back().get();
    }
    std::vector<std::unique_ptr<Human>> plain;
    // Declared before the edges, so the edges that point at these nodes are destroyed first.
    std::vector<std::unique_ptr<PathNode>> nodes;
    std::vector<std::unique_ptr<PathEdge>> edges;
    // Filled only by a test that installs other services; while it is empty, TearDown leaves the
    // global set alone.
    std::optional<HumanMotionServices> savedMotionServices;
};

// In rain walkers spawn only where the stage's range check accepts the point; without a stage nowhere.
TEST_F(WireSpawnTest, TheRainRangeIsTheStagesRangeCheck) {
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    EXPECT_FALSE(world.StageRangeAccepts(EntityVec4{1, 0, 1, 1}));
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    const zelk_test::RainyStage rain(stage, 0, 0, 10, 10);
    ASSERT_TRUE(rain.loaded);
    struct Case {
        EntityVec4 at;
        bool accepted;
    };
    // The range runs from 0 to 10 in x and z: the point 1, 1 lies inside, x 11 is past the far
    // side and z -0.5 is short of the near one.
    for (const Case& c : {Case{{1, 0, 1, 1}, true}, Case{{11, 0, 1, 1}, false}, Case{{5, 0, -0.5f, 1}, false}})
        EXPECT_EQ(world.StageRangeAccepts(c.at), c.accepted) << c.at.x << " " << c.at.z;
}

// Walkers get the crowd's water-surface module on stages with water (stage 58 excepted), once, and lose it.
TEST_F(WireSpawnTest, WalkersSplashOnlyOnStagesWithWater) {
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    Wanderer* w = Walker(0, 0);
    SplashSkeleton skeleton;
    skeleton.Give(*w);
    world.EnsureWaterSurfaceModule(w);
    EXPECT_FALSE(w->HasWaterSurfaceGenerator());  // no stage
    // Constructing the action is enough for the world to find a stage; from here on the result
    // depends on its flags and id.
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    struct Case {
        uint32_t flags;
        int32_t stageId;
        bool splashes;
    };
    for (const Case& c : {Case{0, 3, false}, Case{CActionStage::kWaterOn, 58, false}, Case{CActionStage::kWaterOn, 3, true}}) {
        stage->stageStateFlags = c.flags;
        stage->m_stageId = c.stageId;
        world.EnsureWaterSurfaceModule(w);
        // The second call must change nothing: if it added another module, the single removal
        // below would leave one behind and the last check of the pass would fail.
        world.EnsureWaterSurfaceModule(w);
        EXPECT_EQ(w->HasWaterSurfaceGenerator(), c.splashes) << c.flags << " " << c.stageId;
        auto* module = dynamic_cast<HumanWaterfacePtcGen*>(w->FindModuleByName(kHumanWaterfacePtcGenName));
        if (c.splashes) {
            ASSERT_NE(module, nullptr);
            EXPECT_TRUE(module->m_crowd);
        }
        // Also runs in the cases where no module was given, so removing from a walker without one
        // has to be harmless.
        world.RemoveWaterSurfaceModule(w);
        EXPECT_FALSE(w->HasWaterSurfaceGenerator());
    }
    world.RemoveWaterSurfaceModule(nullptr);
    // The skeleton is a local while the walker lives until TearDown, so it is taken back before it
    // goes out of scope.
    SplashSkeleton::Take(*w);
}

// A carried item is spawned into the walker's hands and dropped again when it is sent away.
TEST_F(WireSpawnTest, ACarriedItemGoesIntoTheWalkersHandsAndIsDropped) {
    // Spawning makes its object through this global factory, which is set back to null at the end
    // so that later tests don't inherit it.
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectOfKind<1>;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    Wanderer* w = Walker(0, 0);
    world.SpawnHeldObject(w, "ACYAM0300");
    ASSERT_NE(w->GetHands()->GetHeldMask(), 0u);
    // The spawned item is counted by the arms action as well as held, so that action has to exist
    // before the spawn.
    EXPECT_EQ(arms->GetObjectCount(), 1u);
    world.DropHeldObject(w);
    EXPECT_EQ(w->GetHands()->GetHeldMask(), 0u);
    world.SpawnHeldObject(w, nullptr);  // no name, nothing spawned
    EXPECT_EQ(w->GetHands()->GetHeldMask(), 0u);
    // Without a walker there is nothing to inspect; the call only has to return.
    world.SpawnHeldObject(nullptr, "ACYAM0300");
    g_ReactiveObjectFactory = nullptr;
}

// In rain a walker in the stage's rain range, and a crowd member that wants one, takes the umbrella of its
// kind into its hands; the walker then stands wider (0.4). A kind without an umbrella gets none.
TEST_F(WireSpawnTest, UmbrellasGoIntoTheHandsOfWalkersInTheRainAndOfTheCrowdThatWantsThem) {
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectOfKind<kHumanLargePropKind>;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    const zelk_test::RainyStage rain(stage, -10, -10, 10, 10);
    ASSERT_TRUE(rain.loaded);
    g_GameWeather = 1;
    // Copied before the install overwrites the global set, and ahead of the first walker, which
    // needs the new services to get its motion.
    savedMotionServices = g_HumanMotionServices;
    InstallHumanMotionServices();  // the walkers stand on a motion, whose collision the umbrella widens
    struct Case {
        const char* (*models)(int32_t kind);
        bool given;
    };
    // The three ways a lookup can end: a table that names a model, a table that has none for the
    // kind, and no table at all.
    const Case kCases[] = {
        {[](int32_t) -> const char* { return "ACYAM0300"; }, true},
        {[](int32_t) -> const char* { return nullptr; }, false},
        {nullptr, false},
    };
    for (const Case& c : kCases) {
        Human::UmbrellaModelForKind = c.models;
        Wanderer* walker = Walker(1, 1);
        ASSERT_NE(walker->m_motion, nullptr);
        // Read before the item is given: in the two cases without an umbrella the radius must
        // still be this one afterwards.
        const float radius = walker->m_motion->collision.Radius();
        wanderers->GiveCarriedItem(walker, 0, 0, 1);
        EXPECT_EQ(walker->GetHands()->GetHeldMask() != 0, c.given);
        EXPECT_EQ((walker->m_stateFlagsB & kHumanLargePropFlag) != 0, c.given);
        EXPECT_FLOAT_EQ(walker->m_motion->collision.Radius(), c.given ? kWalkerUmbrellaCollisionSize : radius);

        // Both stand inside the rain range and in the same list, so the wish bit set on one of
        // them is all that tells them apart. They are new in each pass, with hands still empty.
        Wanderer* wet = Walker(2, 2);
        Wanderer* dry = Walker(3, 3);
        wanderers->MoveWanderer(wet, eWandererBystanders);
        wanderers->MoveWanderer(dry, eWandererBystanders);
        wet->m_statusWord |= kWalkerWantsUmbrella;
        wanderers->GiveCrowdUmbrellas();
        EXPECT_EQ(wet->GetHands()->GetHeldMask() != 0, c.given);
        EXPECT_EQ(dry->GetHands()->GetHeldMask(), 0u);
    }
    g_GameWeather = 0;
    Human::UmbrellaModelForKind = nullptr;
    g_ReactiveObjectFactory = nullptr;
}

TEST_F(WireSpawnTest, ASpawnedWalkerWandersFromItsEdgeAtItsLateralOffset) {
    Wanderer* w = Walker(0, 0);
    PathEdge* edge = Edge();
    GetWalkerSpawnWorld().StartWandering(w, 0.45f, edge);
    // The chip is the root as soon as the call returns; no step is needed.
    auto* chip = dynamic_cast<AIChip_Wandering*>(GetRootAIChip(w));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->m_kind, kAIChipKindWandering);
    EXPECT_FLOAT_EQ(chip->m_lateralOffset, 0.45f);
    EXPECT_EQ(chip->m_start.get(), edge);
    EXPECT_EQ(chip->m_staggering, 0);
    // A lone walker has neither the fixed speed nor the ban on looking around that a pair leader's
    // walk carries.
    EXPECT_EQ(chip->m_fixedSpeed, 0);
    EXPECT_EQ(chip->m_noLookAround, 0);
}

TEST_F(WireSpawnTest, AStartWaitLastsItsSecondsInFrontOfTheWalk) {
    Wanderer* w = Walker(0, 0);
    GetWalkerSpawnWorld().StartWandering(w, 0.0f, nullptr);
    // Pushed after the walk has started: the wait becomes the root and the walk moves behind it as
    // its next chip.
    GetWalkerSpawnWorld().PushWait(w, 2.0f);
    auto* wait = dynamic_cast<AIChip_Wait*>(GetRootAIChip(w));
    ASSERT_NE(wait, nullptr);
    // 2 seconds at 60 steps make 120 frames, and the tolerance admits 118 to 122.
    EXPECT_NEAR(wait->m_framesLeft, 2.0f * 60.0f, 2.0f);  // about 60 steps a second
    ASSERT_NE(wait->m_next, nullptr);
    EXPECT_EQ(wait->m_next->m_kind, kAIChipKindWandering);
}

TEST_F(WireSpawnTest, APairLeaderWandersAndTheFollowerKeepsThePairDistance) {
    struct Case {
        int32_t leaderMotion, followerMotion;
        float distance;
        int32_t randomGesture;
    };
    // The first two cases name a gesture pair. In the last both motions are -1, which has to
    // switch both chips to random gestures, so their stored motions are not compared.
    const Case cases[] = {{5260, 5245, 0.7f, 0}, {5257, 5242, 0.6f, 0}, {-1, -1, 0.6f, 1}};
    for (const Case& c : cases) {
        Wanderer* leader = Walker(0, 0);
        Wanderer* follower = Walker(0, 1);
        PathEdge* edge = Edge();
        GetWalkerSpawnWorld().StartPair(leader, follower, c.leaderMotion, c.followerMotion, c.distance, 0.3f, edge);
        auto* master = dynamic_cast<AIChip_WanderingMaster*>(GetRootAIChip(leader));
        auto* slave = dynamic_cast<AIChip_PairSlave*>(GetRootAIChip(follower));
        ASSERT_NE(master, nullptr);
        ASSERT_NE(slave, nullptr);
        EXPECT_EQ(master->m_partner.get(), follower);
        EXPECT_FLOAT_EQ(master->m_lateralOffset, 0.3f);
        EXPECT_EQ(master->m_startEdge.get(), edge);
        EXPECT_EQ(master->m_randomGesture, c.randomGesture);
        EXPECT_EQ(slave->m_master.get(), leader);
        // The pair distance ends up as the x part of the follower's offset.
        EXPECT_FLOAT_EQ(slave->m_followOffset.x, c.distance);
        EXPECT_EQ(slave->m_randomGesture, c.randomGesture);
        if (c.randomGesture == 0) {
            // Both play the same gesture pair.
            EXPECT_EQ(master->m_pairMotionA, c.leaderMotion);
            EXPECT_EQ(master->m_pairMotionB, c.followerMotion);
            EXPECT_EQ(slave->m_pairMotionA, c.leaderMotion);
            EXPECT_EQ(slave->m_pairMotionB, c.followerMotion);
        }
    }
}

TEST_F(WireSpawnTest, TheProximityStepsNeighboursAreTheManagersAndItsQueryListIsLeftEmpty) {
    Wanderer* me = Walker(10, 10);
    Human* near = Plain(12.5f, 10);
    Plain(14.0f, 10);  // beyond 3.0
    Wanderer* walker = Walker(9, 9);
    std::vector<Human*> found;
    GetWalkerProximityBody().Neighbours(me, found);
    // Seen from 10, 10 the human at 12.5 is 2.5 away and the walker at 9, 9 about 1.41, while the
    // one at 14 is 4.0 away and drops out. A count of 2 also shows that the asker is not in its
    // own answer.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), near), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), static_cast<Human*>(walker)), found.end());
    EXPECT_EQ(wanderers->QueryList().count, 0u);
    // Asked again, the same answer: the first ask left no one marked as listed.
    std::vector<Human*> again;
    GetWalkerProximityBody().Neighbours(me, again);
    // Compares the order as well as the members.
    EXPECT_EQ(again, found);
    // Asked into a vector that already holds an answer, only the new answer is in it.
    GetWalkerProximityBody().Neighbours(walker, found);
    // The old answer held this walker, and nobody is their own neighbour, so its absence shows
    // that the vector was cleared first.
    EXPECT_EQ(std::find(found.begin(), found.end(), static_cast<Human*>(walker)), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), static_cast<Human*>(me)), found.end());
}

TEST_F(WireSpawnTest, TheBystanderExemptionReadsTheWalkerKindTable) {
    const uint32_t saved = g_WalkerKindTable[40];
    EXPECT_EQ(GetBystanderHooks().walkerKindBits(40), saved);
    // The hook must read the table at the time of the call: a value written now has to show up in
    // the next answer.
    g_WalkerKindTable[40] = 0x8;
    EXPECT_EQ(GetBystanderHooks().walkerKindBits(40), 0x8u);
    // Codes outside the table, one below the first and one past the last, answer 0.
    EXPECT_EQ(GetBystanderHooks().walkerKindBits(-1), 0u);
    EXPECT_EQ(GetBystanderHooks().walkerKindBits(int32_t(kWalkerKindCodes)), 0u);
    g_WalkerKindTable[40] = saved;
}

TEST_F(WireSpawnTest, AReIdledWalkerStandsInItsDefaultIdle) {
    Wanderer* w = Walker(0, 0);
    // The list takes ids, not pointers; ReIdle finds the walker by its id and gives it the new
    // root chip at once.
    ASSERT_TRUE(wanderers->AddReIdleId(w->GetId()));
    wanderers->ReIdle();
    auto* idle = dynamic_cast<AIChip_Idle*>(GetRootAIChip(w));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->m_idleMode, 2);  // the standing motion of its set, not a named one
}

}  // namespace
