// The point-walking chip over the path graph: with the group manager the chip plans through the
// path-finding navigator, follows its sub-targets along the edges and arrives.
#include <gtest/gtest.h>

#include <cmath>

#include "src/wanderer/aim_navigator_adapter.h"
#include "src/wanderer/area_wall.h"
#include "src/wanderer/navigator.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

// The owner walks 0.25 toward the steering point after every step.
class AimWalkingBody : public ReactRecordingBody {
public:
    void SteerTo(Human* human, float speed, const EntityVec4& point) override {
        ReactRecordingBody::SteerTo(human, speed, point);
        steered.push_back(point);
    }
    std::vector<EntityVec4> steered;
};

class AimNavigatorTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        free = AIChipPool::FreeCount();
        SetReactBody(&body);
        street = MakeGroup(0);
        // An L: (0, 0) -> (10, 0) -> (10, 10).
        a = MakeNode(street, 0, 0, 0, 1.0f);
        b = MakeNode(street, 10, 0, 0, 1.0f);
        c = MakeNode(street, 10, 0, 10, 1.0f);
        a->SetUniqueId(kPathNodeEntityKind, 1);
        b->SetUniqueId(kPathNodeEntityKind, 2);
        c->SetUniqueId(kPathNodeEntityKind, 3);
        ab = MakeEdge(street, a, b, 2.0f, 2.0f);
        bc = MakeEdge(street, b, c, 1.0f, 1.0f);
        owner.Place(0, 0, 0, 0);
        AIChipRunner::SetCurrentOwner(&owner);
    }
    void TearDown() override {
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        SetReactBody(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), free);
        PathWorldTest::TearDown();
    }
    void Step() {
        WandererTranslator* t = EnsureWandererTranslator(&owner);
        AIChipRunner::SetCurrentOwner(&owner);
        AIChipRunner::Step(&t->Root());
    }
    // Moves the owner up to `step` toward the latest steering point.
    void Walk(float step) {
        if (body.steered.empty()) return;
        EntityVec4 p;
        owner.GetPosition(&p);
        const EntityVec4 t = body.steered.back();
        const float dx = t.x - p.x, dz = t.z - p.z, d = std::sqrt(dx * dx + dz * dz);
        const float k = d > step ? step / d : 1.0f;
        owner.Place(p.x + dx * k, p.y, p.z + dz * k);
    }
    AIChip_AimAtPos* StartWalk(float x, float z) {
        auto* chip = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
        AimParams params;
        params.target[0] = x;
        params.target[2] = z;
        params.arrivalRadius = 0.5f;
        params.shortcuts = 0;  // follow the edges even where the line is clear
        chip->BeginDefault(params, nullptr);
        owner.StartAIChip(chip);
        return chip;
    }

    AimWalkingBody body;
    ReactTestHuman owner;
    uint32_t free = 0;
    PathGroup* street = nullptr;
    PathNode *a = nullptr, *b = nullptr, *c = nullptr;
    PathEdge *ab = nullptr, *bc = nullptr;
};

TEST_F(AimNavigatorTest, TheManagerInstallsThePathNavigator) {
    AimNavigator* navigator = CreateAimNavigator();
    EXPECT_NE(PathNavigatorOf(navigator), nullptr);
    delete navigator;
}

TEST_F(AimNavigatorTest, AChipWalksATwoEdgePathAndArrives) {
    StartWalk(10, 10);
    bool nearCorner = false;
    int32_t steps = 0;
    while (owner.GetTranslator() != nullptr && GetRootAIChip(&owner) != nullptr && steps < 400) {
        Step();
        Walk(0.25f);
        ++steps;
        EntityVec4 p;
        owner.GetPosition(&p);
        // Walking the L, the owner passes the corner node instead of cutting across.
        if (std::fabs(p.x - 10) < 1.0f && std::fabs(p.z) < 1.0f) nearCorner = true;
        EXPECT_LE(p.z, p.x + 1.0f) << steps;
    }
    EXPECT_LT(steps, 400);
    EXPECT_TRUE(nearCorner);
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_NEAR(p.x, 10, 0.6f);
    EXPECT_NEAR(p.z, 10, 0.6f);
}

TEST_F(AimNavigatorTest, AnAreaCutMovesTheWalkerOntoTheDetourAndTheReopenBack) {
    auto* chip = StartWalk(10, 10);
    Step();
    Walk(0.25f);
    Step();
    PathFindingNavigator* navigator = PathNavigatorOf(chip->m_navigator);
    ASSERT_NE(navigator, nullptr);
    PathEdge* first = navigator->CurrentEdge();
    ASSERT_NE(first, nullptr);
    // A talk on the first edge: the walker's navigator is told (bit 29) and goes on from a detour edge.
    const EntityVec4 talk[2] = {EntityVec4{5, 0, 0.2f, 1}, EntityVec4{5.3f, 0, -0.2f, 1}};
    groups->CloseAround(talk, 2, 0.3f);
    ASSERT_NE(first->m_detour, nullptr);
    EXPECT_NE(owner.m_statusWord & kWalkerOnDetour, 0u);
    EXPECT_EQ(navigator->m_flags & kNavigatorAreaCut, 0u);
    PathEdge* detourEdge = navigator->CurrentEdge();
    ASSERT_NE(detourEdge, nullptr);
    EXPECT_EQ(groups->FindDetourOwner(detourEdge), first);
    // The talk ends: the detour goes and the walker is put back on the closed edge it came from.
    groups->ReopenClosedEdges();
    EXPECT_EQ(owner.m_statusWord & kWalkerOnDetour, 0u);
    EXPECT_EQ(navigator->CurrentEdge(), first);
}

TEST_F(AimNavigatorTest, ACorridorPullsTheWalkerBackOntoItsEdge) {
    ab->m_recordFlags |= kPathRecordCorridor;
    AimNavigator* navigator = CreateAimNavigator();
    navigator->SetGroup(street);
    navigator->SetDestination(EntityVec4{1, 0, 0, 1}, EntityVec4{10, 0, 10, 1}, 0.5f, false, false);
    PathFindingNavigator* path = PathNavigatorOf(navigator);
    ASSERT_EQ(path->CurrentEdge(), ab);
    EntityVec4 axis;
    float width = 0;
    ASSERT_TRUE(navigator->CorridorPoint(EntityVec4{3, 0, 3, 1}, &axis, &width));
    EXPECT_FLOAT_EQ(axis.x, 3);
    EXPECT_FLOAT_EQ(axis.z, 0);
    EXPECT_FLOAT_EQ(width, 2.0f);
    EXPECT_FALSE(navigator->CorridorPoint(EntityVec4{3, 0, 0.5f, 1}, &axis, &width));  // inside the edge
    navigator->ReleaseEdge();
    EXPECT_FALSE(navigator->HasCurrentEdge());
    delete navigator;
}

}  // namespace
