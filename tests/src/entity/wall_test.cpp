#include "src/entity/wall.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/shape_math.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/team_wall.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

std::vector<uint8_t> WallPayload(float x, float z, int16_t heading, uint16_t w, uint16_t h, uint16_t d,
                                 uint32_t flags, uint32_t selector) {
    return PayloadWriter().place(x, 0, z, heading).put(w).put(h).put(d).put(uint16_t(0)).put(flags).put(selector).bytes;
}

class WallTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        ct::reset_world(0);  // the application's start-up does this before any wall is placed
        walls = new CActWallManager(kWallManagerActionId, 11, 6, kActionNoParent);
        battle = new CActBattleAreaLimitWall(166, 11, 6, kActionNoParent);
        new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
    }
    void TearDown() override {
        WandererPathGraphSlot() = nullptr;
        EntityWorldTest::TearDown();
    }
    CActWallManager* walls = nullptr;
    CActBattleAreaLimitWall* battle = nullptr;
};

TEST_F(WallTest, PlacedWallsTakeTheirSizeFlagsAndList) {
    AddRecord(0x05000001, ePlacementCreatePending, WallPayload(1, 2, 0, 200, 300, 100, 0xFFFF, 0));
    AddRecord(0x05000002, ePlacementCreatePending, WallPayload(10, 0, 0x4000, 400, 100, 100, 0, kWallSelectorList1));
    walls->Update();
    auto* a = dynamic_cast<Wall*>(g_pEntityManager->FindById(0x05000001));
    auto* b = dynamic_cast<Wall*>(g_pEntityManager->FindById(0x05000002));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Size().x, 1.0f);
    EXPECT_EQ(a->Size().y, 3.0f);
    EXPECT_EQ(a->Size().z, 1.0f);
    EXPECT_EQ(a->CollisionFlags(), 0xFBFFu);  // bit 10 cleared
    EXPECT_STREQ(a->GetName(), "Wall");
    EXPECT_EQ(a->m_listIndex, 0);
    EXPECT_EQ(b->m_listIndex, 1);
    EXPECT_EQ(walls->List(0).count(), 1u);
    EXPECT_EQ(walls->List(1).count(), 1u);

    // List 1 bounds: a 2-unit half width across heading 0x4000 runs along z.
    EntityVec4 box[2] = {{1e30f, 1e30f, 1e30f, 0}, {-1e30f, -1e30f, -1e30f, 0}};
    ASSERT_TRUE(walls->BoundsOfList1(box));
    EXPECT_NEAR(box[0].z, -2.0f, 1e-5f);
    EXPECT_NEAR(box[1].z, 2.0f, 1e-5f);
    EXPECT_NEAR(box[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(box[0].x, 10.0f, 1e-5f);

    EXPECT_TRUE(battle->SetAreaFromFixedWalls());
    EXPECT_NEAR(battle->AreaHalfExtents().z, 2.0f, 1e-5f);

    EXPECT_EQ(walls->DeleteAllEntities(), 2);
    EXPECT_EQ(g_pEntityManager->FindById(0x05000001), nullptr);
    EXPECT_TRUE(walls->List(1).empty());
}

// Takes every free collision primitive, so that walls placed afterwards get no quad.
void TakeAllPrimitives() {
    while (ct::add_sphere(ct::vec4{0, -1000, 0, 1}, 0, 0) != ct::kInvalidHandle) {
    }
}

// The fixed walls' box covers only the list-1 walls that have a quad; with none, the box stays as it was.
TEST_F(WallTest, TheFixedWallsBoxSkipsWallsWithoutAQuad) {
    struct Case {
        const char* what;
        bool firstHasQuad;
        float halfX, centreX;
    };
    const Case cases[] = {
        {"no wall has a quad", false, 3.4028235e38f, 0.0f},
        {"the second wall has none", true, 1.0f, 4.0f},
    };
    uint32_t id = 0x05000001;
    for (const Case& c : cases) {
        ct::reset_world(0);
        battle->ClearWalls();  // the box back to its unbounded start
        if (!c.firstHasQuad) TakeAllPrimitives();
        AddRecord(id++, ePlacementCreatePending, WallPayload(4, 0, 0, 200, 300, 100, 0, kWallSelectorList1));
        walls->Update();
        TakeAllPrimitives();
        AddRecord(id++, ePlacementCreatePending, WallPayload(40, 0, 0, 200, 300, 100, 0, kWallSelectorList1));
        walls->Update();
        ASSERT_EQ(walls->List(1).count(), 2u) << c.what;

        EXPECT_TRUE(battle->SetAreaFromFixedWalls()) << c.what;
        const EntityVec4& half = battle->AreaHalfExtents();
        EXPECT_EQ(half.x, c.halfX) << c.what;
        EXPECT_GE(half.y, 0.0f) << c.what;
        EXPECT_EQ(battle->AreaCentre().x, c.centreX) << c.what;
        EXPECT_FALSE(std::isnan(battle->AreaCentre().w)) << c.what;
        EXPECT_EQ(walls->DeleteAllEntities(), 2) << c.what;
    }
}

uint32_t live_primitives() {
    uint32_t active = 0, inactive = 0;
    ct::primitive_counts(&active, &inactive, nullptr);
    return active + inactive;
}

TEST_F(WallTest, EveryWallHoldsACollisionQuadUntilItIsDeleted) {
    const uint32_t baseline = live_primitives();
    AddRecord(0x05000001, ePlacementCreatePending, WallPayload(4, 0, 0, 200, 300, 100, 0x0400, 0));
    AddRecord(0x05000002, ePlacementCreatePending, WallPayload(8, 0, 0, 200, 300, 100, 0, kWallSelectorList1));
    walls->Update();
    auto* a = dynamic_cast<Wall*>(g_pEntityManager->FindById(0x05000001));
    auto* b = dynamic_cast<Wall*>(g_pEntityManager->FindById(0x05000002));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const uint32_t ha = a->m_collisionHandle, hb = b->m_collisionHandle;
    ASSERT_NE(ha, ct::kInvalidHandle);
    ASSERT_NE(hb, ct::kInvalidHandle);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(live_primitives(), baseline + 2);

    // The primitive is the wall's upright quadrangle: 1.0 to either side of x = 4, 3.0 high, with the
    // collision kind as its attribute and the flags as its mask.
    const ct::quadrangle* q = ct::get_quadrangle(ha);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q, a->Quad());
    const ct::ct_primitive* p = ct::lookup_primitive(ha);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->attribute, kWallCollisionKind);
    EXPECT_EQ(p->mask, 0u);  // bit 10 cleared
    EXPECT_EQ(p->state & 0xF0000000u, 0xF0000000u);
    EXPECT_NEAR(std::fabs(q->normal.z), 1.0f, 1e-5f);  // upright across the heading
    EXPECT_NEAR(q->corner[0].w, ct::dot(q->normal, q->corner[0]), 1e-5f);
    float minX = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& c : q->corner) {
        minX = std::fmin(minX, c.x);
        maxX = std::fmax(maxX, c.x);
        maxY = std::fmax(maxY, c.y);
    }
    EXPECT_NEAR(minX, 3.0f, 1e-5f);
    EXPECT_NEAR(maxX, 5.0f, 1e-5f);
    EXPECT_NEAR(maxY, 3.0f, 1e-5f);
    EXPECT_TRUE(walls->HasWallWithHandle(ha));
    EXPECT_TRUE(walls->HasWallWithHandle(hb));
    EXPECT_FALSE(walls->HasWallWithHandle(ct::kInvalidHandle));

    // Deleting a wall frees its handle; the handle stays dead when its slot is used again.
    EXPECT_EQ(walls->DeleteEntityById(0x05000001), 1);
    EXPECT_EQ(ct::get_quadrangle(ha), nullptr);
    EXPECT_FALSE(walls->HasWallWithHandle(ha));
    EXPECT_EQ(live_primitives(), baseline + 1);
    const uint32_t reused = ct::add_quadrangle(ct::quadrangle{}, 0, 0, 0);
    ASSERT_NE(reused, ct::kInvalidHandle);
    EXPECT_NE(reused, ha);
    EXPECT_EQ(ct::get_quadrangle(ha), nullptr);
    ct::remove_primitive(reused);
    ct::remove_primitive(reused);  // a second removal of a dead handle changes nothing
    EXPECT_EQ(live_primitives(), baseline + 1);

    walls->DeleteAllEntities();
    EXPECT_EQ(ct::get_quadrangle(hb), nullptr);
    EXPECT_EQ(live_primitives(), baseline);
}

TEST_F(WallTest, WithoutAGraphNoWallsAndTheAreaCoversEverything) {
    battle->BuildWalls({0, 0, 0, 0}, 10);
    EXPECT_EQ(battle->WallCount(), 0u);
    EXPECT_EQ(battle->AreaHalfExtents().x, 3.4028235e38f);
    EXPECT_TRUE(std::isinf(battle->AreaCentre().w));
}

struct Graph {
    PathGraph graph;
    PathCrossingNode nodes[2];
    PathCrossingEdge edge;
    Graph(float w0, float w1, uint32_t attribute, uint32_t crossings) {
        nodes[0].position = {0, 0, 0, 0};
        nodes[1].position = {0, 0, 20, 0};
        edge.ends[0] = &nodes[0];
        edge.ends[1] = &nodes[1];
        edge.heading = 0;
        edge.forward = {0, 0, 1, 0};
        edge.length = 20;
        edge.width[0] = w0;
        edge.width[1] = w1;
        edge.attribute = attribute;
        for (uint32_t i = 0; i < crossings; ++i) graph.m_crossings.push_back({{0, 0, 10, 0}, &edge});
        WandererPathGraphSlot() = &graph;
    }
};

TEST_F(WallTest, NarrowEdgesGiveOpenWallsThatFaceTheCentre) {
    Graph g(0.2f, 0.4f, 0x100000, 1);
    battle->BuildWalls({0, 0, 0, 0}, 10);
    ASSERT_EQ(battle->WallCount(), 1u);
    Wall* w = battle->WallAt(0);
    EXPECT_EQ(w->m_wallFlags, 0xC0000000u);  // bit 31 from the attribute, bit 30 open
    EXPECT_NEAR(w->Size().x, 0.3f, 1e-5f);   // the width halfway along the edge
    EXPECT_EQ(w->Size().y, 5.0f);
    EXPECT_EQ(w->GetAngle(), -0x8000);      // the edge points away from the centre
    EXPECT_STREQ(w->GetName(), "CWallWanderer");
    EXPECT_EQ(walls->List(1).count(), 1u);
    EXPECT_EQ(w->CollisionFlags(), kBattleWallCollisionFlags);

    // The wall manager's delete-all leaves the battle walls to their owner.
    walls->DeleteAllEntities();
    ASSERT_EQ(battle->WallCount(), 1u);
    battle->ClearWalls();
    EXPECT_EQ(battle->WallCount(), 0u);
    EXPECT_EQ(battle->AreaHalfExtents().y, 3.4028235e38f);
}

// A wall faces the centre: ends whose second one links back to the first turn it outright; every other
// edge, linked or not, turns by whether it points away from the centre.
TEST_F(WallTest, BattleWallsTurnByLinkedEndsOrTowardTheCentre) {
    PathCrossingNode elsewhere;
    const struct {
        const char* name;
        bool link0, link1Back, link1Elsewhere;
        float centreZ;
        int32_t heading;
    } cases[] = {
        {"unlinked, edge away from the centre", false, false, false, 0, -0x8000},
        {"unlinked, edge toward the centre", false, false, false, 20, 0},
        {"linked back, edge toward the centre", true, true, false, 20, -0x8000},
        {"linked elsewhere, edge away from the centre", true, false, true, 0, -0x8000},
        {"linked elsewhere, edge toward the centre", true, false, true, 20, 0},
    };
    for (const auto& c : cases) {
        Graph g(0.2f, 0.2f, 0, 1);
        g.nodes[0].linked = c.link0 ? &g.nodes[1] : nullptr;
        g.nodes[1].linked = c.link1Back ? &g.nodes[0] : c.link1Elsewhere ? &elsewhere : nullptr;
        battle->BuildWalls({0, 0, c.centreZ, 0}, 10);
        ASSERT_EQ(battle->WallCount(), 1u) << c.name;
        EXPECT_EQ(battle->WallAt(0)->GetAngle(), c.heading) << c.name;
        battle->ClearWalls();
    }
}

TEST_F(WallTest, WideEdgesSpanTheirWidthAndSetTheAreaBox) {
    Graph g(3, 3, 0x20000, 1);
    battle->BuildWalls({0, 0, 0, 0}, 10);
    ASSERT_EQ(battle->WallCount(), 1u);
    Wall* w = battle->WallAt(0);
    EXPECT_EQ(w->m_wallFlags, 0x20000000u);
    EXPECT_NEAR(w->Size().x, 3.0f, 1e-5f);  // no obstacle: the ends stay
    EXPECT_NEAR(battle->AreaHalfExtents().x, 3.0f, 1e-5f);
    EXPECT_NEAR(battle->AreaCentre().z, 10.0f, 1e-5f);
}

EntityVec4 Where(Wall* w) {
    EntityVec4 p{};
    return *w->GetPosition(&p);
}

// A stage surface standing across x = at, from z 8 to 12 and 5 high, facing x = 0, with the given query mask.
uint32_t AddStageQuad(float at, uint32_t mask) {
    const float near = at > 0 ? 8.0f : 12.0f, far = at > 0 ? 12.0f : 8.0f;
    ct::quadrangle quad{};
    quad.corner[0] = ct::vec4{at, 0, far, 0};
    quad.corner[1] = ct::vec4{at, 5, far, 0};
    quad.corner[2] = ct::vec4{at, 5, near, 0};
    quad.corner[3] = ct::vec4{at, 0, near, 0};
    quad.normal = ct::safe_normalize(ct::cross(quad.corner[1] - quad.corner[0], quad.corner[2] - quad.corner[1]));
    quad.corner[0].w = ct::dot(quad.normal, quad.corner[0]);
    return ct::add_quadrangle(quad, 0, mask, 0);
}

// Each end of a wide edge's wall reaches outward up to 0.5 for an obstacle and stops 0.01 before it.
TEST_F(WallTest, BattleWallEndsStopJustShortOfANearbyObstacle) {
    const struct {
        const char* name;
        float left, right;  // obstacle positions on x; 0 none
        uint32_t mask;
        float half, centreX;
    } cases[] = {
        {"both 0.2 beyond", -3.2f, 3.2f, 128, 3.19f, 0.0f},
        {"one 0.2 beyond", 0, 3.2f, 128, 3.095f, 0.095f},
        {"one 0.45 beyond", -3.45f, 0, 128, 3.22f, -0.22f},
        {"beyond the reach", -3.6f, 3.6f, 128, 3.0f, 0.0f},
        {"a surface no obstacle cast sees", -3.2f, 3.2f, 0x40000000u, 3.0f, 0.0f},
    };
    for (const auto& c : cases) {
        Graph g(3, 3, 0, 1);
        std::vector<uint32_t> quads;
        for (float at : {c.left, c.right})
            if (at != 0) quads.push_back(AddStageQuad(at, c.mask));
        battle->BuildWalls({0, 0, 0, 0}, 10);
        ASSERT_EQ(battle->WallCount(), 1u) << c.name;
        Wall* w = battle->WallAt(0);
        EXPECT_NEAR(w->Size().x, c.half, 1e-4f) << c.name;
        EXPECT_NEAR(Where(w).x, c.centreX, 1e-4f) << c.name;
        EXPECT_NEAR(Where(w).z, 10.0f, 1e-5f) << c.name;
        battle->ClearWalls();
        for (uint32_t q : quads) ct::remove_primitive(q);
    }
}

// A crossing inside an end node's radius moves to that node; inside both, to the nearer.
TEST_F(WallTest, ACrossingSnapsToTheNearerEndNodeThatHoldsIt) {
    const struct {
        float radius0, radius1, crossingZ, wallZ;
    } cases[] = {
        {0, 0, 10, 10},      // no radius: the crossing stays
        {11, 0, 10, 0},      // within the first end's reach
        {0, 11, 10, 20},     // within the second end's
        {15, 15, 8, 0},      // both hold it: the nearer first end
        {15, 15, 12, 20},    // both hold it: the nearer second end
        {5, 5, 10, 10},      // neither reaches
    };
    for (const auto& c : cases) {
        Graph g(0.2f, 0.2f, 0, 0);
        g.nodes[0].radius = c.radius0;
        g.nodes[1].radius = c.radius1;
        g.graph.m_crossings.push_back({{0, 0, c.crossingZ, 0}, &g.edge});
        battle->BuildWalls({0, 0, 0, 0}, 10);
        ASSERT_EQ(battle->WallCount(), 1u) << c.crossingZ;
        EXPECT_NEAR(Where(battle->WallAt(0)).z, c.wallZ, 1e-5f) << c.radius0 << " " << c.radius1 << " " << c.crossingZ;
        battle->ClearWalls();
    }
}

TEST_F(WallTest, NoMoreThan33BattleWallsAreBuilt) {
    Graph g(1, 1, 0, 40);
    battle->BuildWalls({0, 0, 0, 0}, 10);
    EXPECT_EQ(battle->WallCount(), kBattleWallCapacity);
    battle->ClearWalls();
    EXPECT_EQ(walls->List(1).count(), 0u);
}

TEST_F(WallTest, ShapeTestsReachEveryTeamWall) {
    Graph g(1, 1, 0, 2);
    battle->BuildWalls({0, 0, 0, 0}, 10);
    auto* w = dynamic_cast<CWallWanderer*>(battle->WallAt(1));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_teamWall, nullptr);
    EXPECT_EQ(w->m_teamWall->m_wall, w);
    EXPECT_EQ(w->GetTeamId(), int32_t(w->m_teamWall->m_id));
    int32_t seen = 0;
    TeamObserverBase* onlooker = GetTeamAction()->JoinTeam<TeamWall>(nullptr, w->GetTeamId());
    ASSERT_NE(onlooker, nullptr);
    onlooker->AddCallback([](void* c, TeamSubjectBase*) { ++*static_cast<int32_t*>(c); }, &seen);
    ct::orbox shape{};
    shape.half.x = 7;
    battle->TestShapeAgainstWalls(shape);
    EXPECT_EQ(w->m_teamWall->m_event, kTeamWallEventClear);  // no contact: the shape is stored
    EXPECT_EQ(w->m_teamWall->m_box[1].x, 7.0f);
    battle->ResetWallTeamStates();
    EXPECT_EQ(w->m_teamWall->m_event, kTeamWallEventReset);
    EXPECT_EQ(seen, 2);
    LeaveTeam(onlooker);
}

TEST_F(WallTest, BattleWallsFreeTheirCollisionQuadsWhenCleared) {
    const uint32_t baseline = live_primitives();
    Graph g(1, 1, 0, 3);
    battle->BuildWalls({0, 0, 0, 0}, 10);
    ASSERT_EQ(battle->WallCount(), 3u);
    const uint32_t h = battle->WallAt(2)->m_collisionHandle;
    EXPECT_TRUE(walls->HasWallWithHandle(h));
    EXPECT_EQ(live_primitives(), baseline + 3);
    battle->ClearWalls();
    EXPECT_EQ(ct::get_quadrangle(h), nullptr);
    EXPECT_FALSE(walls->HasWallWithHandle(h));
    EXPECT_EQ(live_primitives(), baseline);
}

}  // namespace
