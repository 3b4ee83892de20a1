#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/entity/wall.h"
#include "src/human_info.h"
#include "src/wanderer/ai_chip_follow.h"
#include "src/wanderer/bystander_onlookers.h"
#include "tests/src/wanderer/teams_fixture.h"

namespace {

// The escape chip as these tests see it: it records its set-up.
class BystanderTestEscape : public AIChip {
public:
    int32_t Update() override { return kAIChipRunning; }
    EntityVec4 escape, wallPoint, arrive;
    int32_t wallId = -2, kind = -1;
    bool toWall = false;
};

struct BystanderObjectBox {
    float x, z;
};
std::vector<BystanderObjectBox> g_bystanderObjects;
uint32_t g_bystanderExemptKind = 0xFFFF;

class BystanderTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        ct::reset_world(0);
        ct::quadrangle floor{};
        floor.corner[0] = ct::vec4{-200, 0, -200, 0};
        floor.corner[1] = ct::vec4{-200, 0, 200, 0};
        floor.corner[2] = ct::vec4{200, 0, 200, 0};
        floor.corner[3] = ct::vec4{200, 0, -200, 0};
        floor.normal = ct::vec4{0, 1, 0, 0};
        ASSERT_NE(ct::add_quadrangle(floor, 0, 1, 0), ct::kInvalidHandle);
        player.m_position = EntityVec4{0, 0, 10, 0};
        g_bystanderObjects.clear();
        g_bystanderExemptKind = 0xFFFF;
        BystanderHooks& h = GetBystanderHooks();
        h = BystanderHooks{};
        h.createEscape = [] { return static_cast<AIChip*>(CreateAIChipOfKind<BystanderTestEscape>(kAIChipKindEscapeBTL)); };
        h.beginEscapeToWall = [](AIChip* c, const EntityVec4& e, const EntityVec4& w, const EntityVec4& a, int32_t id,
                                 int32_t kind) {
            auto* t = static_cast<BystanderTestEscape*>(c);
            t->escape = e;
            t->wallPoint = w;
            t->arrive = a;
            t->wallId = id;
            t->kind = kind;
            t->toWall = true;
        };
        h.beginEscape = [](AIChip* c, const EntityVec4& e) { static_cast<BystanderTestEscape*>(c)->escape = e; };
        h.objectsInBox = [](const EntityVec4& c, float half) {
            int32_t n = 0;
            for (const BystanderObjectBox& o : g_bystanderObjects)
                if (std::fabs(o.x - c.x) <= half && std::fabs(o.z - c.z) <= half) ++n;
            return n;
        };
        h.walkerKindBits = [](int32_t kind) { return uint32_t(kind) == g_bystanderExemptKind ? 0x8u : 0u; };
    }
    void TearDown() override {
        for (Human* h : made) {
            if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
        }
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        for (Wall* w : walls) {
            w->ReleaseAttachments();  // an owner frees the geometry and renderers before the wall
            delete w;
        }
        GetBystanderHooks() = BystanderHooks{};
        ct::reset_world(0);
        TeamsWorldTest::TearDown();
    }
    // A wall along x from (cx - h) to (cx + h) at z; its onlookers stand at z < wall (the player is at +z).
    CWallWanderer* MakeWall(float cx, float z, float h, uint32_t flags = 0) {
        auto* w = new CWallWanderer(EntityVec4{cx - h, 0, z, 0}, EntityVec4{cx + h, 0, z, 0}, kBattleWallHeight,
                                    kWallCollisionKind, kBattleWallCollisionFlags);
        w->m_wallFlags = flags;
        walls.push_back(w);
        return w;
    }
    Wanderer* Spare() {
        Wanderer* w = wanderers->CreateWanderer(EntityVec4{50, 0, -50, 0}, kWandererDefaultModel, 0, 0, 0xFFFF, 0);
        w->SetIdFromValue(0x2000u + nextWalkerId++);
        wanderers->AddWanderer(w);
        wanderers->MoveWanderer(w, eWandererSpares);
        made.push_back(w);
        return w;
    }
    Wanderer* WalkerAt(float x, float z) {
        Wanderer* w = Walker(x, z);
        made.push_back(w);
        return w;
    }
    // The onlookers: humans of the bystander list and their root chips.
    std::vector<Human*> Bystanders() {
        std::vector<Human*> out;
        HumanList& l = wanderers->List(eWandererBystanders);
        for (HumanListLink* k = l.first; k != l.Head(); k = k->next) out.push_back(k->owner);
        return out;
    }
    // The point the onlooker was handed: its chip keeps its home 0.1 above that point.
    static EntityVec4 AudiencePoint(Human* h) {
        constexpr float kHomeLift = 0.1f;
        auto* a = dynamic_cast<AIChip_Audience*>(GetRootAIChip(h));
        return a != nullptr ? EntityVec4{a->m_home.x, a->m_home.y - kHomeLift, a->m_home.z, 0} : EntityVec4{};
    }
    void AddBox(float x, float z, float hx, float hz) {
        ct::aabox box{};
        box.centre = ct::vec4{x, 1, z, std::sqrt(hx * hx + 1 + hz * hz)};  // w: the bounding radius
        box.half = ct::vec4{hx, 1, hz, 0};
        ASSERT_NE(ct::add_aabox(box, 0, kBystanderObstacleMask), ct::kInvalidHandle);
    }

    std::vector<Wall*> walls;
    std::vector<Human*> made;
    uint16_t angle = 0;
};

TEST_F(BystanderTest, OnlookersPerWallFollowItsHalfLength) {
    struct Case {
        float h;
        size_t onlookers;
        std::vector<float> xs;  // where they stand along the wall (sorted)
    };
    const Case cases[] = {
        {0.4f, 0, {}},
        {0.8f, 1, {0.0f}},
        // Both ends free (nothing beyond them): they move 0.5 outward from 1.0 inside the ends.
        {1.2f, 3, {-0.7f, 0.0f, 0.7f}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) Spare();
        CWallWanderer* wall = MakeWall(0, 0, c.h);
        PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
        std::vector<Human*> placed = Bystanders();
        ASSERT_EQ(placed.size(), c.onlookers) << c.h;
        std::vector<float> xs;
        for (Human* h : placed) {
            const EntityVec4 w = AudiencePoint(h);
            xs.push_back(w.x);
            EXPECT_NEAR(w.z, -0.7f, 1e-4f) << c.h;
            EXPECT_NEAR(w.y, 0.0f, 1e-4f) << c.h;  // the ground point under the spot
            EXPECT_NE(h->GetFlags() & kEntityFlagEngaged, 0u);
            EXPECT_NE(h->m_statusWord & kBystanderOnlookerFlag, 0u);
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-4f) << c.h;
        for (Human* h : placed) {
            EnsureWandererTranslator(h)->Release();
            wanderers->MoveWanderer(h, eWandererSpares);
        }
    }
}

TEST_F(BystanderTest, SparesOfOneEntryPointCircleItOneDegreeAtATime) {
    for (int i = 0; i < 3; ++i) Spare();
    angle = 0xFFF0;
    CWallWanderer* wall = MakeWall(0, 0, 1.2f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    EXPECT_EQ(angle, uint16_t(0xFFF0 + 3 * kBystanderAngleStep));
    std::vector<Human*> placed = Bystanders();
    ASSERT_EQ(placed.size(), 3u);
    // No path graph: every entry point is the middle spot; each spare stands 1.0 beside it.
    for (Human* h : placed) {
        EntityVec4 p;
        h->GetPosition(&p);
        EXPECT_NEAR(std::hypot(p.x - 0.0f, p.z + 0.7f), 1.0f, 1e-3f);
    }
}

TEST_F(BystanderTest, TheAngleTurnsForEverySpotEvenWithNobodyToPlace) {
    CWallWanderer* wall = MakeWall(0, 0, 5.0f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    // Eleven row spots at 0.88 over the 9.0 between the fitted ends, then one near end B.
    EXPECT_EQ(angle, uint16_t(12 * kBystanderAngleStep));
    EXPECT_TRUE(Bystanders().empty());
}

TEST_F(BystanderTest, LongWallGetsOneRowAtTheSpacingAndOneMoreNearEndB) {
    for (int i = 0; i < 16; ++i) Spare();
    CWallWanderer* wall = MakeWall(0, 0, 5.0f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    std::vector<Human*> placed = Bystanders();
    ASSERT_EQ(placed.size(), 12u);
    std::vector<float> xs;
    for (Human* h : placed) xs.push_back(AudiencePoint(h).x);
    // The row runs from end A (x = 4.5) toward end B at 0.88 apart; the last onlooker stands at end B.
    for (size_t i = 0; i + 1 < 11; ++i) EXPECT_NEAR(xs[i] - xs[i + 1], kBystanderSpacing, 1e-3f) << i;
    EXPECT_NEAR(xs[0], 4.5f, 1e-4f);
    EXPECT_NEAR(xs[11], -4.5f, 1e-4f);
    EXPECT_NEAR(AudiencePoint(placed[11]).z, -1.2f, 1e-4f);
}

TEST_F(BystanderTest, RowsSkipAnObstacleAndGoOnPastIt) {
    for (int i = 0; i < 16; ++i) Spare();
    AddBox(0, -0.7f, 0.5f, 0.3f);  // a post on the row's line in the wall's middle
    CWallWanderer* wall = MakeWall(0, 0, 5.0f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    std::vector<Human*> placed = Bystanders();
    ASSERT_GE(placed.size(), 8u);
    bool before = false, after = false;
    for (Human* h : placed) {
        const float x = AudiencePoint(h).x;
        EXPECT_FALSE(x > -0.9f && x < 0.9f) << x;  // nobody inside or against the post
        before = before || x > 0.9f;
        after = after || x < -0.9f;
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
}

TEST_F(BystanderTest, ObjectsLyingAtASpotKeepItEmpty) {
    for (int i = 0; i < 4; ++i) Spare();
    g_bystanderObjects.push_back({0.0f, -0.7f});
    CWallWanderer* wall = MakeWall(0, 0, 1.2f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    std::vector<Human*> placed = Bystanders();
    ASSERT_EQ(placed.size(), 2u);
    for (Human* h : placed) EXPECT_GT(std::fabs(AudiencePoint(h).x), 0.5f);
}

TEST_F(BystanderTest, WallFlagsSkipTheWallOrTurnItsOnlookersIntoWallers) {
    for (int i = 0; i < 6; ++i) Spare();
    Wall* list[2] = {MakeWall(0, 0, 0.8f, kBystanderWallNoOnlookers), MakeWall(20, 0, 0.8f, kBystanderWallWallers)};
    StartBattleOnlookersForWalls(&angle, list, 2);
    std::vector<Human*> placed = Bystanders();
    ASSERT_EQ(placed.size(), 1u);
    AIChip* root = GetRootAIChip(placed[0]);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_kind, AIChip_ScenarioBTLWallerMain::kKind);
    auto* waller = static_cast<AIChip_ScenarioBTLWallerMain*>(root);
    EXPECT_NEAR(waller->m_spot.x, 20.0f, 1e-4f);
    EXPECT_NEAR(waller->m_spot.z, -0.7f, 1e-4f);
}

TEST_F(BystanderTest, AFarWalkerEscapesBelowFiftyAndStandsFromFifty) {
    struct Case {
        float distance;
        bool escapes;
    };
    const Case cases[] = {{49.9f, true}, {50.0f, false}};
    for (const Case& c : cases) {
        // The only walker stands far from the spot (no candidate near it) and no spare is left.
        Wanderer* w = WalkerAt(0, 10.0f - c.distance);
        CWallWanderer* wall = MakeWall(0, 0, 0.8f, kBystanderWallWallers);
        PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
        EXPECT_EQ(w->GetWandererState(), eWandererBystanders) << c.distance;
        AIChip* root = GetRootAIChip(w);
        ASSERT_NE(root, nullptr);
        if (c.escapes) {
            ASSERT_EQ(root->m_kind, kAIChipKindEscapeBTL);
            auto* e = static_cast<BystanderTestEscape*>(root);
            EXPECT_TRUE(e->toWall);
            EXPECT_EQ(e->kind, 1);  // the wall's onlookers are wallers
            EXPECT_NEAR(e->wallPoint.z, -0.7f, 1e-4f);
            // No reachable points: it escapes from where it stands.
            EXPECT_NEAR(e->escape.z, 10.0f - c.distance, 1e-3f);
        } else {
            EXPECT_EQ(root->m_kind, AIChip_ScenarioBTLWallerMain::kKind) << c.distance;
            EntityVec4 p;
            w->GetPosition(&p);
            EXPECT_NEAR(std::hypot(p.x, p.z + 0.7f), 1.0f, 1e-3f);  // beside its entry point
        }
        EnsureWandererTranslator(w)->Release();
        wanderers->MoveWanderer(w, eWandererSpares);
        wanderers->MoveWanderer(w, eWandererNew);
    }
}

TEST_F(BystanderTest, OfTwoFarWalkersEquallyFarTheManagersQueryNamesTheOneChosen) {
    // Both stand 30.0 from the player (at z = 10), neither near the spot, and no spare is left. The one
    // made first comes first in the manager's lists; the walker query walks its cells from low z up and
    // finds the other one first, and the first found wins the tie.
    Wanderer* madeFirst = WalkerAt(0, 40.0f);
    Wanderer* foundFirst = WalkerAt(0, -20.0f);
    CWallWanderer* wall = MakeWall(0, 0, 0.8f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    EXPECT_EQ(foundFirst->GetWandererState(), eWandererBystanders);
    ASSERT_NE(GetRootAIChip(foundFirst), nullptr);
    EXPECT_EQ(GetRootAIChip(foundFirst)->m_kind, kAIChipKindEscapeBTL);  // within 50.0: it escapes at once
    EXPECT_EQ(madeFirst->GetWandererState(), eWandererWalkers);
    EXPECT_EQ(wanderers->ListCount(eWandererQuery), 0u);
}

TEST_F(BystanderTest, AnExemptPasserByChosenNearTheSpotEscapesAwayFromThePlayer) {
    human_draw::CHumanInfo info;
    info.m_kind = 33;
    g_bystanderExemptKind = 33;
    Wanderer* w = WalkerAt(0.5f, -1.0f);
    w->GetDraw()->m_info = &info;
    CWallWanderer* wall = MakeWall(0, 0, 0.8f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    AIChip* root = GetRootAIChip(w);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_kind, kAIChipKindEscapeBTL);
    EXPECT_EQ(static_cast<BystanderTestEscape*>(root)->kind, 0);
    EXPECT_TRUE(IsOnlookerExempt(w->GetDraw()));
    w->GetDraw()->m_info = nullptr;
    EXPECT_FALSE(IsOnlookerExempt(w->GetDraw()));
}

TEST_F(BystanderTest, AWanderingWalkerNearTheSpotBecomesTheOnlooker) {
    Wanderer* near = WalkerAt(0.5f, -1.0f);
    Wanderer* nearer = WalkerAt(-0.3f, -0.5f);  // nearer to the player: it wins
    for (int i = 0; i < 2; ++i) Spare();
    CWallWanderer* wall = MakeWall(0, 0, 0.8f);
    PlaceOnlookersAlongWall(&angle, wall, kBystanderDepth, kBystanderSpacing);
    EXPECT_EQ(nearer->GetWandererState(), eWandererBystanders);
    EXPECT_EQ(near->GetWandererState(), eWandererWalkers);
    ASSERT_NE(GetRootAIChip(nearer), nullptr);
    EXPECT_EQ(GetRootAIChip(nearer)->m_kind, kAIChipKindAudience);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 2u);
}

TEST_F(BystanderTest, WalkersNearThePlayerRunAwayAndFarOnesWalkOn) {
    Wanderer* close = WalkerAt(30, 10);
    Wanderer* far = WalkerAt(0, 111);
    StartBattleOnlookersForWalls(&angle, nullptr, 0);
    EXPECT_EQ(close->GetWandererState(), eWandererBystanders);
    ASSERT_NE(GetRootAIChip(close), nullptr);
    auto* e = static_cast<BystanderTestEscape*>(GetRootAIChip(close));
    EXPECT_EQ(e->m_kind, kAIChipKindEscapeBTL);
    EXPECT_FALSE(e->toWall);
    EXPECT_NEAR(e->escape.x, 30.0f, 1e-3f);  // no reachable points: from where it stands, on the ground
    EXPECT_NEAR(e->escape.y, 0.0f, 1e-3f);
    EXPECT_NE(close->GetFlags() & kEntityFlagEngaged, 0u);
    EXPECT_EQ(far->GetWandererState(), eWandererWalkers);
    EXPECT_EQ(GetRootAIChip(far)->m_kind, 3);
}

TEST_F(BystanderTest, ProbeSeesTheNearerObstacleFromTheLineOrTheSetBackLine) {
    AddBox(3.0f, 0.0f, 0.5f, 0.5f);    // on both lines
    AddBox(3.0f, -5.4f, 0.5f, 0.3f);   // only on the set-back line of the second probe
    struct Case {
        EntityVec4 o;
        bool found;
        float x, z;
    };
    const Case cases[] = {
        {{0, 1, 0, 0}, true, 2.5f, 0.0f},
        {{0, 1, -5.0f, 0}, true, 2.5f, -5.0f},  // seen from the set-back line, moved forward again
        {{0, 1, 10.0f, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const BystanderPoint p = ProbeObstacleAlong(c.o, EntityVec4{1, 0, 0, 0}, 0.4f, EntityVec4{0, 0, 1, 0});
        EXPECT_EQ(p.found, c.found) << c.o.z;
        if (!c.found) continue;
        EXPECT_NEAR(p.p.x, c.x, 1e-3f) << c.o.z;
        EXPECT_NEAR(p.p.z, c.z, 1e-3f) << c.o.z;
    }
}

TEST_F(BystanderTest, SetUpThroughTheManagerEmptiesTheStartPoints) {
    wanderers->AddStartPoint(EntityVec4{1, 0, 1, 0});
    Wanderer* close = WalkerAt(5, 10);
    wanderers->SetUpBattleBystanders();
    EXPECT_EQ(wanderers->StartPointCount(), 0u);
    EXPECT_EQ(close->GetWandererState(), eWandererBystanders);
}

}  // namespace

#include "tests/src/wanderer/path_fixture.h"

namespace {

class BystanderRetreatTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        slots.SetPlayer(&player);
        PathGroup* g = MakeGroup(0);
        MakeEdge(g, MakeNode(g, -40, 0, 0), MakeNode(g, 40, 0, 0));
    }
    void TearDown() override {
        slots.Reset();
        PathWorldTest::TearDown();
    }
    zelk_test::TestFighterSlots slots;
    Fighter player;
};

TEST_F(BystanderRetreatTest, TheFarthestReachablePointAwayFromThePlayerWins) {
    struct Case {
        float playerX;
        bool found;
        float x;
    };
    const Case cases[] = {
        {-30.0f, true, 9.9f},   // both ends qualify; the first of equal distance stays
        {12.0f, true, -9.9f},   // the end toward the player is nearer to him
        {0.0f, false, 0.0f},    // the player stands on the point: no end is nearer to it than to him
    };
    for (const Case& c : cases) {
        player.m_position = EntityVec4{c.playerX, 0, 0, 0};
        const BystanderPoint r = FindRetreatPoint(EntityVec4{0, 0, 0, 0}, 10.0f, 50.0f);
        EXPECT_EQ(r.found, c.found) << c.playerX;
        if (c.found) {
            EXPECT_NEAR(r.p.x, c.x, 1e-3f) << c.playerX;
        }
    }
}

}  // namespace
