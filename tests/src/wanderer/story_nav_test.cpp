// The story chips that walk the path graph with navigators of their own: the balloon drifts along the
// graph's edges, the escape vaults the action edges its walk enters, and the tag chase dashes from a
// released edge with its own navigator. The graph: (0, 0) -> (10, 0) -> (10, 10) -> (20, 10).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/human.h"
#include "src/mission/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/aim_navigator_adapter.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/story_chips.h"
#include "src/wanderer/tag_chips.h"
#include "src/wanderer/walk_entity.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

constexpr uint32_t kStoryNavGroup = 0x07000001u;
constexpr uint32_t kStoryNavNodeA = 0x08000001u, kStoryNavNodeB = 0x08000002u, kStoryNavNodeC = 0x08000003u,
                   kStoryNavNodeD = 0x08000004u;
constexpr uint32_t kStoryNavGoalId = 0x0B000001u;
constexpr uint32_t kStoryNavActionRecordBit = 0x00800000u;  // a record bit that makes an action edge

// Records where the chips steer their owner.
class StoryNavBody : public ReactRecordingBody {
public:
    void SteerTo(Human* human, float speed, const EntityVec4& point) override {
        ReactRecordingBody::SteerTo(human, speed, point);
        steered.push_back(point);
    }
    std::vector<EntityVec4> steered;
};

struct StoryNavVault {
    int32_t entry;
    EntityVec4 from, to;
    int32_t action;
};
std::vector<StoryNavVault> g_storyNavVaults;
std::vector<int32_t> g_storyNavMotions;
Entity* g_storyNavGoal = nullptr;

class StoryNavTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        free = AIChipPool::FreeCount();
        SetReactBody(&body);
        slots.SetPlayer(&player);
        player.m_position = EntityVec4{30, 0, 30, 0};
        g_storyNavVaults.clear();
        g_storyNavMotions.clear();
        goal.SetIdFromValue(kStoryNavGoalId);
        goal.SetPositionRaw(EntityVec4{20, 0, 10, 0});
        g_storyNavGoal = &goal;
        TalkEntityLookupStandIn = [](int32_t id) { return id == 5 ? g_storyNavGoal : nullptr; };
        GetStoryCharacterHooks() = StoryCharacterHooks{};
        GetStoryCharacterHooks().createEdgeAction = [](int32_t entry, const EntityVec4& from, const EntityVec4& to,
                                                       int32_t action) {
            g_storyNavVaults.push_back({entry, from, to, action});
            return CreateAIChipWait();  // a minimal kind: done at its first step
        };
        GetStoryChipHooks() = StoryChipHooks{};
        GetStoryChipHooks().playMotion = [](Human*, int32_t m) { g_storyNavMotions.push_back(m); };
        GetStoryChipHooks().playEntry = [](Human*, int32_t e) { g_storyNavMotions.push_back(e); };
        GetTagChipHooks() = TagChipHooks{};
        GetTagChipHooks().lineOfSightClear = [](const EntityVec4&, const EntityVec4&) { return 1; };
        owner.Place(0, 0, 0);
        AIChipRunner::SetCurrentOwner(&owner);
    }
    void TearDown() override {
        AIChipRunner::SetCurrentOwner(&owner);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), free);
        TalkEntityLookupStandIn = nullptr;
        GetStoryCharacterHooks() = StoryCharacterHooks{};
        GetStoryChipHooks() = StoryChipHooks{};
        GetTagChipHooks() = TagChipHooks{};
        SetReactBody(nullptr);
        slots.Reset();
        PathWorldTest::TearDown();
    }
    // The graph from placement records; the middle edge carries the given record flags and action value (the
    // last edge of a route is never entered: the walk reaches its goal on it straight from the node before).
    void LoadL(uint32_t secondFlags, int32_t secondAction) {
        GroupRecord(kStoryNavGroup, {"", 0, 0});
        NodeRecord(kStoryNavNodeA, {{0, 0, 0}, kStoryNavGroup, 100});
        NodeRecord(kStoryNavNodeB, {{10, 0, 0}, kStoryNavGroup, 100});
        NodeRecord(kStoryNavNodeC, {{10, 0, 10}, kStoryNavGroup, 100});
        NodeRecord(kStoryNavNodeD, {{20, 0, 10}, kStoryNavGroup, 100});
        EdgeRecord(0x09000001u, {kStoryNavGroup, 0, 0, "", kStoryNavNodeA, kStoryNavNodeB, 200, 200});
        EdgeRecord(0x09000002u, {kStoryNavGroup, secondFlags, 0, "", kStoryNavNodeB, kStoryNavNodeC, 100, 100, secondAction});
        EdgeRecord(0x09000003u, {kStoryNavGroup, 0, 0, "", kStoryNavNodeC, kStoryNavNodeD, 100, 100});
        const std::vector<Entity*> made = Load();
        ASSERT_EQ(made.size(), 8u);
        ab = dynamic_cast<PathEdge*>(made[5]);
        bc = dynamic_cast<PathEdge*>(made[6]);
        cd = dynamic_cast<PathEdge*>(made[7]);
        ASSERT_TRUE(ab != nullptr && bc != nullptr && cd != nullptr);
    }
    EntityVec4 OwnerPosition() {
        EntityVec4 p{};
        owner.GetPosition(&p);
        return p;
    }
    void Step() {
        AIChipRunner::SetCurrentOwner(&owner);
        AIChipRunner::Step(&slot);
    }
    // Moves the owner up to `step` toward the latest steering point.
    void Walk(float step) {
        if (body.steered.empty()) return;
        const EntityVec4 p = OwnerPosition(), t = body.steered.back();
        const float dx = t.x - p.x, dz = t.z - p.z, d = std::sqrt(dx * dx + dz * dz);
        const float k = d > step ? step / d : 1.0f;
        owner.Place(p.x + dx * k, p.y, p.z + dz * k);
    }

    StoryNavBody body;
    zelk_test::TestFighterSlots slots;
    Fighter player;
    ReactTestHuman owner;
    Entity goal;
    AIChip* slot = nullptr;
    uint32_t free = 0;
    PathEdge* ab = nullptr;
    PathEdge* bc = nullptr;
    PathEdge* cd = nullptr;
};

TEST_F(StoryNavTest, AnEdgeCarriesItsActionValueOnlyInItsRecord) {
    LoadL(kStoryNavActionRecordBit, 42);
    EXPECT_EQ(PathEdgeActionValue(bc), 42);
    EXPECT_NE(bc->m_derivedFlags & kPathEdgeActionFlag, 0u);
    EXPECT_EQ(PathEdgeActionValue(ab), 0);
    EXPECT_EQ(ab->m_derivedFlags & kPathEdgeActionFlag, 0u);
    EXPECT_EQ(PathEdgeActionValue(nullptr), 0);
    // An edge made without a record has no action value.
    PathGroup* g = MakeGroup(-1);
    PathEdge* plain = MakeEdge(g, MakeNode(g, 0, 0, 20), MakeNode(g, 5, 0, 20));
    EXPECT_EQ(PathEdgeActionValue(plain), 0);
}

TEST_F(StoryNavTest, ABalloonDriftsAlongTheEdgesToItsGoalThenHovers) {
    LoadL(0, 0);
    auto* balloon = static_cast<AIChip_Balloon*>(CreateAIChipBalloon());
    balloon->Begin(5, 20.0f);  // 0.1 a step
    slot = balloon;
    bool nearCorner = false;
    int32_t steps = 0;
    for (; steps < 800 && balloon->State() != 101; ++steps) {
        Step();
        const EntityVec4 p = OwnerPosition();
        // Along the edges, never across: the straight drift would run along z = x / 2.
        if (p.x < 9.0f) {
            EXPECT_LT(p.z, 1.0f) << steps;
        }
        if (std::fabs(p.x - 10) < 1.0f && std::fabs(p.z) < 1.0f) nearCorner = true;
        // The navigator keeps the balloon counted on the edge it drifts along.
        if (steps == 30) {
            EXPECT_EQ(ab->NavigatorCount(), 1u);
        }
    }
    EXPECT_LT(steps, 800);
    EXPECT_TRUE(nearCorner);
    EntityVec4 p = OwnerPosition();
    EXPECT_NEAR(p.x, 20.0f, 0.5f);
    EXPECT_NEAR(p.z, 10.0f, 0.5f);
    // Hovering stays close to the goal.
    for (int i = 0; i < 200; ++i) Step();
    p = OwnerPosition();
    EXPECT_NEAR(p.x, 20.0f, 0.8f);
    EXPECT_NEAR(p.z, 10.0f, 0.8f);
}

TEST_F(StoryNavTest, ABalloonEndedWhileDriftingLeavesItsEdge) {
    LoadL(0, 0);
    auto* balloon = static_cast<AIChip_Balloon*>(CreateAIChipBalloon());
    balloon->Begin(5, 20.0f);
    slot = balloon;
    for (int i = 0; i < 10; ++i) Step();
    ASSERT_EQ(ab->NavigatorCount(), 1u);
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(ab->NavigatorCount(), 0u);
}

struct StoryNavEscapeCase {
    uint32_t secondFlags;
    int32_t action;
    size_t vaults;
};

class StoryNavEscapeTest : public StoryNavTest, public testing::WithParamInterface<StoryNavEscapeCase> {};

TEST_P(StoryNavEscapeTest, AnEscapeVaultsOnlyTheActionEdgesItsWalkEntersAndArrives) {
    const StoryNavEscapeCase& c = GetParam();
    LoadL(c.secondFlags, c.action);
    CScenarioState::SetNamedFlag(kAdvEscapeGoalFlag, 0);
    auto* escape = static_cast<AIChip_AdvActEscape*>(CreateAIChipAdvActEscape());
    escape->Begin(1.0f, int32_t(kStoryNavGoalId));
    ASSERT_NE(PathNavigatorOf(escape->m_navigator), nullptr);
    slot = escape;
    // Where the owner stood during each step; the navigator reports the edge during the walk's step and the
    // escape vaults at its next one.
    std::vector<EntityVec4> stood;
    EntityVec4 atEdge{};
    int32_t steps = 0;
    for (; steps < 400 && CScenarioState::TestNamedFlag(kAdvEscapeGoalFlag, 1) == 0; ++steps) {
        const size_t before = g_storyNavVaults.size();
        stood.push_back(OwnerPosition());
        Step();
        if (g_storyNavVaults.size() > before && stood.size() >= 2) atEdge = stood[stood.size() - 2];
        Walk(0.25f);
    }
    EXPECT_LT(steps, 400);
    ASSERT_EQ(g_storyNavVaults.size(), c.vaults);
    if (c.vaults == 1) {
        const StoryNavVault& v = g_storyNavVaults[0];
        EXPECT_EQ(v.entry, kAdvEscapeVaultEntry);
        // From where the walker stood as it turned the corner, to the far end of the action edge.
        EXPECT_FLOAT_EQ(v.from.x, atEdge.x);
        EXPECT_FLOAT_EQ(v.from.z, atEdge.z);
        EXPECT_NEAR(v.from.x, 10.0f, 1.5f);
        EXPECT_NEAR(v.from.z, 0.0f, 1.5f);
        EXPECT_FLOAT_EQ(v.to.x, 10.0f);
        EXPECT_FLOAT_EQ(v.to.z, 10.0f);
        EXPECT_EQ(v.action, 42);
        EXPECT_NE(std::find(g_storyNavMotions.begin(), g_storyNavMotions.end(), kAdvEscapeLandEntry),
                  g_storyNavMotions.end());
    }
    // The escape's end removes its callback and deletes the navigator, leaving no edge counted.
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(ab->NavigatorCount() + bc->NavigatorCount() + cd->NavigatorCount(), 0u);
    CScenarioState::SetNamedFlag(kAdvEscapeGoalFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, StoryNavEscapeTest,
                         testing::Values(StoryNavEscapeCase{0, 0, 0},  // an ordinary edge: it keeps running
                                         StoryNavEscapeCase{kStoryNavActionRecordBit, 42, 1}));  // one vault

TEST_F(StoryNavTest, TheEscapeVaultsWithTheEdgeActionChipByDefault) {
    GetStoryCharacterHooks() = StoryCharacterHooks{};  // the defaults, not the fixture's recorder
    const EntityVec4 from{1, 0, 2, 0}, to{4, 0, 6, 0};
    AIChip* chip = GetStoryCharacterHooks().createEdgeAction(kAdvEscapeVaultEntry, from, to, 42);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->m_kind, AIChip_PathEdgeAction::kKind);
    auto* vault = static_cast<AIChip_PathEdgeAction*>(chip);
    EXPECT_EQ(vault->m_fromPoint.x, 1.0f);
    EXPECT_EQ(vault->m_toPoint.z, 6.0f);
    EXPECT_EQ(vault->m_peakHeight, 42.0f);  // the edge's action value
    AIChipRunner::LastCreated() = nullptr;
    AIChipRunner::ReleaseTree(&chip);
}

TEST_F(StoryNavTest, TheTagChaseReleasesItsEdgeAndLendsItsNavigatorToTheDash) {
    LoadL(0, 0);
    auto* chase = static_cast<AIChip_TagChase*>(CreateAIChipTagChase());
    chase->Begin(-1);
    PathFindingNavigator* navigator = PathNavigatorOf(chase->m_navigator);
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->m_edgeEntered, chase->m_edgeBody);
    // Left on an edge by an earlier walk (one the dash from here would not pick).
    navigator->m_currentEdge.reset(bc);
    navigator->AttachToEdge(bc);
    ASSERT_EQ(bc->NavigatorCount(), 1u);
    slot = chase;
    Step();
    EXPECT_EQ(bc->NavigatorCount(), 0u);
    EXPECT_NE(navigator->CurrentEdge(), bc);
    auto* dash = dynamic_cast<AIChip_DashToEntity*>(chase->m_move.chip);
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->m_navigator, chase->m_navigator);
    for (int i = 0; i < 5; ++i) {
        Step();
        Walk(0.25f);
    }
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(ab->NavigatorCount() + bc->NavigatorCount() + cd->NavigatorCount(), 0u);
}

}  // namespace
