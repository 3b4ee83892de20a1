#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/otl/delegate.h"
#include "src/wanderer/crowd_spot.h"
#include "tests/src/wanderer/teams_fixture.h"

namespace {

class TeamsCrowdTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        // A floor at y = 0 for the places to drop onto.
        ct::reset_world(0);
        ct::quadrangle floor{};
        floor.corner[0] = ct::vec4{-50, 0, -50, 0};
        floor.corner[1] = ct::vec4{-50, 0, 50, 0};
        floor.corner[2] = ct::vec4{50, 0, 50, 0};
        floor.corner[3] = ct::vec4{50, 0, -50, 0};
        floor.normal = ct::vec4{0, 1, 0, 0};
        floor.corner[0].w = 0;
        ASSERT_NE(ct::add_quadrangle(floor, 0, 1, 0), ct::kInvalidHandle);
    }
    // Steps the manager's crowd passes n frames.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) interests->StepDynamicCrowds();
    }
    static float Flat(const EntityVec4& a, const EntityVec4& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
    // Index of the taken places of a ring, in order.
    static std::vector<int> Taken(const DynamicCrowdRing& ring) {
        std::vector<int> out;
        for (int j = 0; j < ring.count; ++j)
            if (ring.places[j].taken) out.push_back(j);
        return out;
    }
};

TEST_F(TeamsCrowdTest, ThreeRingsHold120PlacesNeverCloserThanFour) {
    DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 3);
    EXPECT_EQ(interests->CrowdListCount(0), 1);
    Frames(1);
    ASSERT_EQ(spot->m_ringCount, 3);
    EXPECT_EQ(spot->m_state, 1);
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        const DynamicCrowdRing& ring = spot->m_rings[i];
        EXPECT_EQ(ring.count, 20 * (i + 1));
        EXPECT_EQ(ring.index, i);
        total += ring.count;
        for (int j = 0; j < ring.count; ++j) {
            const DynamicCrowdPlace& p = ring.places[j];
            const float r = Flat(p.position, spot->m_centre);
            EXPECT_GE(r, 4.0f - 1e-4f);
            EXPECT_NEAR(r, 4.0f + 2.0f * float(i), 0.5f + 1e-4f);
            EXPECT_EQ(p.outer, i > 0 ? 1 : 0);
            EXPECT_EQ(p.usable, 1);
            EXPECT_NEAR(p.position.y, 0.0f, 1e-3f);  // dropped onto the floor
        }
    }
    EXPECT_EQ(total, 120);
    EXPECT_EQ(spot->m_searchRadius, 5.0f);
    EXPECT_EQ(spot->m_delay, 2);  // the check pass of the same frame already counted one
}

TEST_F(TeamsCrowdTest, WithNobodyAroundTheSpotKeepsOfferingTheFirstRing) {
    DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 3);
    Frames(3);
    EXPECT_EQ(spot->m_state, 1);  // the check waits three frames
    Frames(1);
    EXPECT_EQ(spot->m_state, 2);  // checked, nobody seen, back to recruiting within the frame
    Frames(5);
    EXPECT_EQ(spot->m_state, 2);
    EXPECT_EQ(spot->m_firstRing, 0);
    EXPECT_EQ(spot->m_ringsInUse, 1);
    EXPECT_EQ(spot->m_searchRadius, 5.0f);
}

TEST_F(TeamsCrowdTest, APlaceBehindAWallIsNeverOffered) {
    // A narrow wall across the line from the centre toward -z.
    ct::quadrangle wall{};
    wall.corner[0] = ct::vec4{-0.3f, 0, -2, 0};
    wall.corner[1] = ct::vec4{-0.3f, 3, -2, 0};
    wall.corner[2] = ct::vec4{0.3f, 3, -2, 0};
    wall.corner[3] = ct::vec4{0.3f, 0, -2, 0};
    wall.normal = ct::vec4{0, 0, 1, 0};
    wall.corner[0].w = -2;
    ASSERT_NE(ct::add_quadrangle(wall, 0, 2, 0), ct::kInvalidHandle);
    DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 1);
    Frames(4);
    EXPECT_EQ(spot->m_rings[0].places[0].usable, 0);
    EXPECT_EQ(spot->m_rings[0].places[10].usable, 1);
}

TEST_F(TeamsCrowdTest, APasserByGoesToTheNearestPlaceThatDoesNotCrossThePlayer) {
    struct Case {
        bool player;
        bool nearestTaken;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        if (c.player)
            fighterSlots.SetPlayer(&player);
        else
            fighterSlots.Reset();
        player.m_position = EntityVec4{0, 0, -3.0f, 0};
        DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 2);
        Frames(4);
        ASSERT_EQ(spot->m_state, 2);
        // Place 0 of ring 0 lies straight toward -z, 4.0-4.5 out; the walker stands just beyond it and the
        // player between them.
        Wanderer* w = Walker(0, -4.95f);
        Frames(1);
        const std::vector<int> taken = Taken(spot->m_rings[0]);
        ASSERT_EQ(taken.size(), 1u) << c.player;
        EXPECT_EQ(taken[0] == 0, c.nearestTaken) << c.player;
        EXPECT_EQ(spot->m_rings[0].places[taken[0]].occupant, w->GetId() & 0xFFFFFFu);
        if (c.player) {
            // The chosen way keeps 1.5 from the player.
            const EntityVec4 a{0, 0, -4.95f, 0};
            const EntityVec4 b = spot->m_rings[0].places[taken[0]].position;
            const EntityVec4 p = player.m_position;
            const float ux = b.x - a.x, uz = b.z - a.z, uy = b.y - a.y;
            float t = ((p.x - a.x) * ux + (p.y - a.y) * uy + (p.z - a.z) * uz) / (ux * ux + uy * uy + uz * uz);
            t = std::fmax(0.0f, std::fmin(1.0f, t));
            const float dx = a.x + ux * t - p.x, dy = a.y + uy * t - p.y, dz = a.z + uz * t - p.z;
            EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), 1.5f);
        }
        EXPECT_EQ(spot->m_state, 2);  // someone was sent: it recruits again next frame
        EXPECT_TRUE(Taken(spot->m_rings[1]).empty());
        interests->RemoveDynamicCrowd(spot);
        AIChipRunner::DropPending();
        wanderers->DeleteEntity(w);
    }
}

// A passer-by whose chip is refused (the pool is full) takes no place and the spot does not widen: on the next
// frame with room the same passer-by is sent to the place it would have had, and only that one is taken.
TEST_F(TeamsCrowdTest, ARefusedChipTakesNoPlaceAndTheSpotTriesTheSameRingAgain) {
    DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 3);
    for (int i = 0; i < 4; ++i) interests->Update();
    ASSERT_EQ(spot->m_state, 2);
    Wanderer* w = Walker(0, -4.95f);
    FillChipPool();
    interests->Update();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Taken(spot->m_rings[i]).empty()) << i;
    EXPECT_EQ(spot->m_state, 2);
    EXPECT_EQ(spot->m_firstRing, 0);
    EXPECT_EQ(spot->m_ringsInUse, 1);
    EXPECT_EQ(spot->m_searchRadius, 5.0f);
    GiveBackChipPool();
    interests->Update();
    EXPECT_EQ(Taken(spot->m_rings[0]), std::vector<int>{0});
    EXPECT_EQ(spot->m_rings[0].places[0].occupant, w->GetId() & 0xFFFFFFu);
    EXPECT_NE(dynamic_cast<AIChip_DynamicCrowd*>(GetRootAIChip(w)), nullptr);
    interests->RemoveDynamicCrowd(spot);
    wanderers->DeleteEntity(w);
}

TEST_F(TeamsCrowdTest, WhenNothingFitsTheSearchWidensRingByRingThenRefillsTheOutermost) {
    DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 3);
    Frames(4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < spot->m_rings[i].count; ++j) spot->m_rings[i].places[j].usable = 0;
    Walker(1, 1);
    const float radii[] = {7.5f, 11.25f};
    for (int step = 0; step < 2; ++step) {
        Frames(1);
        EXPECT_EQ(spot->m_state, 3);
        EXPECT_EQ(spot->m_firstRing, step + 1);
        EXPECT_EQ(spot->m_ringsInUse, step + 2);
        EXPECT_FLOAT_EQ(spot->m_searchRadius, radii[step]);
        Frames(59);
        EXPECT_EQ(spot->m_state, 3);  // 60 frames of waiting
        Frames(1);
        // Back to recruiting while rings remain; after the second widening every ring is in use and the
        // outermost one is refilled from then on.
        EXPECT_EQ(spot->m_state, step == 0 ? 2 : 4);
    }
    EXPECT_EQ(interests->CrowdListCount(4), 1);

    // The outermost ring is kept filled: a dead occupant's place is freed and given to a walker within 10.0,
    // while the place of a live onlooker (out of the refill's reach) stays its own.
    Wanderer* onlooker = Walker(30, 30);
    const uint32_t onlookerId = onlooker->GetId() & 0xFFFFFFu;
    DynamicCrowdRing& outer = spot->m_rings[2];
    outer.places[5].usable = 1;
    outer.places[5].taken = 1;
    outer.places[5].occupant = 0x123456;  // names no entity
    outer.places[6].usable = 1;
    outer.places[6].taken = 1;
    outer.places[6].occupant = onlookerId;
    Frames(1);
    EXPECT_EQ(Taken(outer), (std::vector<int>{5, 6}));
    EXPECT_NE(outer.places[5].occupant, 0x123456u);
    EXPECT_NE(outer.places[5].occupant, onlookerId);
    EXPECT_EQ(outer.places[6].occupant, onlookerId);
    AIChipRunner::DropPending();
}

TEST_F(TeamsCrowdTest, RingsStayWithinTheirCountAndARemovedSpotTellsItsWatchers) {
    DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 40);
    Frames(1);
    EXPECT_EQ(spot->m_ringCount, 12);
    EXPECT_EQ(spot->m_rings[11].count, 240);
    int gone = 0;
    spot->AddDestroyCallback([](void* c) { ++*static_cast<int*>(c); }, &gone);
    interests->RemoveDynamicCrowd(spot);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(interests->CrowdListCount(1), 0);
    interests->RemoveDynamicCrowd(spot);  // no longer listed: nothing happens
}

// A body of some other kind in a spot's chain, logging its release and its deletion.
struct LoggedBody : otl::delegate {
    LoggedBody(std::vector<std::string>* log, const char* name) : log(log), name(name) {}
    ~LoggedBody() override { log->push_back(std::string("delete ") + name); }
    void release() override { log->push_back(std::string("release ") + name); }
    std::vector<std::string>* log;
    const char* name;
};

TEST_F(TeamsCrowdTest, TheManagersSpotIsSetUpFiledAndTornDownAsOneRecord) {
    DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{1, 2, 3, 4}, 2);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->m_owner, spot);
    EXPECT_EQ(spot->m_state, 0);  // filed in list 0 by the manager
    EXPECT_EQ(spot->m_delegates, nullptr);
    EXPECT_EQ(spot->m_centre.z, 3.0f);
    EXPECT_EQ(spot->m_centre.w, 4.0f);
    EXPECT_EQ(spot->m_ringCount, 2);
    EXPECT_EQ(spot->m_rings, nullptr);
    EXPECT_EQ(spot->m_delay, 0);
    EXPECT_EQ(interests->CrowdListCount(0), 1);
    Frames(1);
    ASSERT_NE(spot->m_rings, nullptr);

    // Two watchers registered in turn, each at the head; a removed one is never called.
    std::vector<std::string> log;
    auto watch = [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("told"); };
    std::vector<std::string> removedLog;
    spot->AddDestroyCallback(watch, &log);
    spot->AddDestroyCallback(watch, &removedLog);
    spot->RemoveDestroyCallback(watch, &removedLog);
    // Two bodies of another kind on top: the chain is c, b, watcher.
    auto* b = new LoggedBody(&log, "b");
    b->m_next = spot->m_delegates;
    auto* c = new LoggedBody(&log, "c");
    c->m_next = b;
    spot->m_delegates = c;
    interests->RemoveDynamicCrowd(spot);
    // The chain is released from its last body back to its first (oldest registration first), then every
    // body is deleted from the first.
    EXPECT_EQ(log, (std::vector<std::string>{"told", "release b", "release c", "delete c", "delete b"}));
    EXPECT_TRUE(removedLog.empty());
    EXPECT_EQ(interests->CrowdListCount(1), 0);

    // A spot of no rings with an empty chain, torn down by the manager's own teardown of all its spots.
    DynamicCrowdSpot* bare = interests->AddDynamicCrowd(EntityVec4{0, 0, 0, 0}, 0);
    ASSERT_NE(bare, nullptr);
    Frames(1);
    EXPECT_EQ(bare->m_ringCount, 0);
    interests->DeleteAllDynamicCrowds();
    EXPECT_EQ(interests->CrowdListCount(1), 0);
}

// A place off screen or hidden by the scene's occluders is never offered (the eye at the origin looking along -z).
TEST_F(TeamsCrowdTest, APlaceOffScreenOrHiddenByAnOccluderIsNeverOffered) {
    CCullingFOV fov;
    fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);
    g_pCullingFOV = &fov;
    OccluderSet::Create();
    // A wide square occluder across the view at depth 10.
    Occluder wide{};
    const float c[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
    for (int k = 0; k < 4; ++k) {
        wide.corners[k].world[0] = c[k][0];
        wide.corners[k].world[1] = c[k][1];
        wide.corners[k].world[2] = -10.0f;
        wide.corners[k].world[3] = 1.0f;
    }
    wide.ComputeBounds();
    Occluder* list[1] = {&wide};
    struct Case {
        const char* what;
        float z;
        bool occluder;
        int32_t usable;
    };
    const Case cases[] = {
        {"in front, nothing in the way", -20.0f, false, 1},
        {"behind the occluder", -20.0f, true, 0},
        {"behind the eye", 20.0f, false, 0},
    };
    for (const Case& k : cases) {
        OccluderSet::Install(list, k.occluder ? 1 : 0);
        DynamicCrowdSpot* spot = interests->AddDynamicCrowd(EntityVec4{0, 0, k.z, 0}, 1);
        Frames(4);
        EXPECT_EQ(spot->m_rings[0].places[0].usable, k.usable) << k.what;
        interests->RemoveDynamicCrowd(spot);
    }
    OccluderSet::Destroy();
    g_pCullingFOV = nullptr;
}

}  // namespace
