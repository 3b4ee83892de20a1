#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_body.h"
#include "src/human_draw.h"
#include "src/mission/mission.h"
#include "src/motion/human_motion.h"
#include "src/onigokko/chase_event.h"
#include "src/vosk_physics/character_cylinder.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/fighter/fighter_fixture.h"

namespace {
namespace body_test {

// The wall of the tests: body points listed in `pointMask` (bit i for point i, by the sweep's order) hit a
// wall with the given normal and penetration.
struct ScriptedWall {
    uint32_t pointMask = 0;
    float normal[3] = {0, 0, -1};
    float penetration = 0.1f;
    int32_t calls = 0;
    uint32_t lastMask = 0;
};
ScriptedWall g_wall;

BodyContact WallContact(const float*, const float*, float, uint32_t mask, const BodyNearby&) {
    BodyContact c;
    const int32_t point = g_wall.calls++ % kBodyPointCount;
    g_wall.lastMask = mask;
    if (!(g_wall.pointMask & (1u << point))) return c;
    c.hit = true;
    std::memcpy(c.normal, g_wall.normal, sizeof c.normal);
    c.penetration = g_wall.penetration;
    return c;
}

std::string g_askedModel;
void HalfSizeOffsets(const char* model, float out[kBodyPointCount][4]) {
    g_askedModel = model;
    DefaultBodyPointOffsets(model, out);
    for (int i = 0; i < kBodyPointCount; ++i)
        for (float& v : out[i]) v *= 0.5f;
}

class BodyPoints : public ::testing::Test {
protected:
    void SetUp() override {
        g_wall = ScriptedWall{};
        SetBodyContactQuery(&WallContact);
    }
    void TearDown() override {
        SetBodyContactQuery(nullptr);
        SetBodyPointOffsetsSource(nullptr);
    }
    // One body-collision frame with the wall script restarted.
    static void Step(Fighter& f) {
        g_wall.calls = 0;
        f.UpdateBodyCollision();
    }
};

TEST_F(BodyPoints, PointsSitAtTheirBonesAndIndicesPastFourteenReadAsAbsent) {
    Fighter f(fighter_test::Record());
    f.SetPosition(EntityVec4{1, 0, 2, 0});
    f.OnSetup();
    float now[4], before[4];
    ASSERT_TRUE(f.GetBodyPoint(0, now, before));
    EXPECT_FLOAT_EQ(now[0], 1.0f);
    EXPECT_FLOAT_EQ(now[1], -0.14f);
    EXPECT_FLOAT_EQ(now[2], 2.0f);
    EXPECT_FLOAT_EQ(now[3], 0.27f);
    EXPECT_FLOAT_EQ(before[1], -0.14f);  // both buffers start equal
    // Point 7 lies 0.12 along the bone's x axis: turned by a quarter turn it lies along -z.
    f.SetAngle(0x4000);
    Step(f);
    ASSERT_TRUE(f.GetBodyPoint(7, now, before));
    EXPECT_NEAR(now[0], 1.0f, 1e-5f);
    EXPECT_NEAR(now[2], 2.0f - 0.12f, 1e-5f);
    EXPECT_NEAR(before[2], 2.0f, 1e-5f);  // last frame's point, before the turn
    EXPECT_NEAR(before[0], 1.12f, 1e-5f);
    for (int32_t n : {15, 16, -1, 255}) {
        now[0] = before[0] = 9.0f;
        EXPECT_FALSE(f.GetBodyPoint(n, now, before)) << n;
        EXPECT_EQ(now[0], 0.0f);
        EXPECT_EQ(before[0], 0.0f);
    }
}

TEST_F(BodyPoints, KindSeventyFiveIsTwiceAsLargeButItsHeadPointIsNot) {
    FighterSpawnRecord r = fighter_test::Record();
    r.kind = 75;
    Fighter f(r);
    f.OnSetup();
    EXPECT_FLOAT_EQ(f.bodyPointOffsets[0][1], -0.28f);
    EXPECT_FLOAT_EQ(f.bodyPointOffsets[0][3], 0.54f);
    EXPECT_FLOAT_EQ(f.bodyPointOffsets[6][1], 0.08f);
    EXPECT_FLOAT_EQ(f.bodyPointOffsets[6][3], 0.16f);
}

// The points follow the size of the human's draw: the scale of its height class, doubled for kind 75;
// point 6 keeps its size.
TEST_F(BodyPoints, TheDrawsHeightClassScalesThePoints) {
    struct Case {
        int32_t heightClass;
        uint8_t kind;
        float scale;
    };
    const Case cases[] = {{16, 0, 1.0f}, {5, 0, 1.0f}, {0, 0, 0.6f}, {19, 0, 1.08f}, {19, 75, 2.16f}, {30, 0, 1.0f}};
    Fighter plain(fighter_test::Record());
    plain.OnSetup();
    for (const Case& c : cases) {
        FighterSpawnRecord r = fighter_test::Record();
        r.kind = c.kind;
        Fighter f(r);
        delete f.m_humanDraw;  // the record's draw, replaced by a bare one of the case's height class
        f.m_humanDraw = new CHumanDraw();
        f.m_humanDraw->m_heightClass = c.heightClass;
        f.OnSetup();
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(f.bodyPointOffsets[0][k], plain.bodyPointOffsets[0][k] * c.scale) << c.heightClass << " " << k;
            EXPECT_FLOAT_EQ(f.bodyPointOffsets[6][k], plain.bodyPointOffsets[6][k]) << c.heightClass << " " << k;
        }
    }
}

TEST_F(BodyPoints, TheModelsOffsetSourceGivesThePoints) {
    SetBodyPointOffsetsSource(&HalfSizeOffsets);
    FighterSpawnRecord r = fighter_test::Record();
    std::memcpy(r.modelKey + 2, "c_am_hero0", 10);
    Fighter f(r);
    f.OnSetup();
    EXPECT_EQ(g_askedModel, "c_am_hero0");
    EXPECT_FLOAT_EQ(f.bodyPointOffsets[3][3], 0.16f);
}

TEST_F(BodyPoints, WalkingIntoAWallCapsTheSpeedScaleByTheAngle) {
    struct Case {
        float velocity[3];
        float limit;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0.2f},                       // straight into the wall
        {{1, 0, 0.001f}, 0.4f},                  // almost along it, a little into it
        {{1, 0, 0}, 1.0f},                       // exactly along it
        {{0, 0, -1}, 1.0f},                      // away from it
        {{0, 0, 0}, 1.0f},                       // standing
    };
    for (const Case& c : cases) {
        Fighter f(fighter_test::Record());
        f.OnSetup();
        g_wall.pointMask = 1u << 3;
        std::memcpy(f.bodyVelocity, c.velocity, sizeof c.velocity);
        Step(f);
        EXPECT_NEAR(f.slideLimit, c.limit, 1e-3f) << c.velocity[0] << " " << c.velocity[2];
        EXPECT_LE(f.slideScale, c.limit + 1e-6f);
        EXPECT_EQ(f.touchHistory & 1u, 1u);
    }
}

TEST_F(BodyPoints, APushedFighterSettlesLowAndRecoversByAtMostATenthAFrame) {
    Fighter f(fighter_test::Record());
    f.OnSetup();
    g_wall.pointMask = 1u << 3;
    g_wall.penetration = 1.0f;
    for (int i = 0; i < 60; ++i) Step(f);
    EXPECT_LE(f.slideScale, 0.02f);
    EXPECT_GE(f.slideScale, 0.01f);
    g_wall.pointMask = 0;
    float before = f.slideScale;
    int frames = 0;
    while (f.slideScale < 1.0f && frames < 200) {
        Step(f);
        EXPECT_GT(f.slideScale, before);
        EXPECT_LE(f.slideScale - before, 0.1f + 1e-6f);
        before = f.slideScale;
        ++frames;
    }
    EXPECT_EQ(f.slideScale, 1.0f);
    EXPECT_GT(frames, 10);
}

TEST_F(BodyPoints, PushesMoveTheFighterOutOfTheWallUnlessItsAttributeForbidsSliding) {
    for (uint32_t attributes : {0u, 2u}) {
        Fighter f(fighter_test::Record());
        f.OnSetup();
        f.attributeFlags = attributes;
        g_wall.pointMask = 1u << 0;
        g_wall.penetration = 0.2f;
        Step(f);
        EntityVec4 p;
        f.GetPosition(&p);
        // Half the penetration at once, then the push again scaled by the slide scale (1 - 0.1 x the push after the
        // first push of 0.1: 0.99) unless bit 1 is set.
        const float want = attributes ? -0.1f : -0.1f - 0.1f * 0.99f;
        EXPECT_NEAR(p.z, want, 1e-5f) << attributes;
        EXPECT_FLOAT_EQ(f.lastPush[2], -0.1f);
        EXPECT_EQ(f.facingWallHistory & 1u, 1u);  // facing +z into a wall whose normal is -z
    }
}

TEST_F(BodyPoints, OnlyGroupAContactsMarkTheFrame) {
    struct Case {
        uint32_t points;
        bool groupAOnly;
    };
    const Case cases[] = {{(1u << 1) | (1u << 10), true}, {(1u << 1) | (1u << 3), false}, {1u << 0, false}, {0, false}};
    for (const Case& c : cases) {
        Fighter f(fighter_test::Record());
        f.OnSetup();
        g_wall.pointMask = c.points;
        Step(f);
        EXPECT_EQ((f.stateFlags & kStateFlagBodyGroupAOnly) != 0, c.groupAOnly) << c.points;
        f.PostMotionUpdate();
        EXPECT_EQ(f.stateFlags & kStateFlagBodyGroupAOnly, 0u);
    }
}

TEST_F(BodyPoints, HoldingSomethingAddsTheHeldObjectsToTheQuery) {
    Fighter f(fighter_test::Record());
    f.OnSetup();
    Step(f);
    EXPECT_EQ(g_wall.lastMask & (1u << 6), 0u);
    WeaponParamRecord bottle;
    f.m_arms.m_held[1] = &bottle;
    Step(f);
    EXPECT_NE(g_wall.lastMask & (1u << 6), 0u);
    f.m_arms.m_held[1] = nullptr;
}

// The motion's body walks into what stands 2 ahead (+z) of it: an upright wall is noted as an obstacle the
// fighter faces, and a slam wall (surface 81) throws a fighter that is not already hit or down into the wall
// bounce; the edge of a low ledge (a steep normal) is no wall.
TEST_F(BodyPoints, AfterTheMotionTheHistoriesShiftAndWallContactsAreNoted) {
    Fighter f(fighter_test::Record());
    f.OnSetup();
    f.touchHistory = 1;
    f.PostMotionUpdate();
    EXPECT_EQ(f.touchHistory, 2u);
    struct Case {
        const char* what;
        float top;  // the height of what stands in the way
        uint32_t surface;
        int32_t state;
        bool noted;
        int32_t slams;
    };
    const Case cases[] = {
        {"a slam wall", 3.0f, 81, 0, true, 1},
        {"a slam wall while hit", 3.0f, 81, 3, true, 0},
        {"a plain wall", 3.0f, 2, 0, true, 0},
        {"a low ledge", 0.6f, 81, 0, false, 0},
    };
    for (const Case& c : cases) {
        ct::init_primitive_pool();
        ct::aabox floor{};
        floor.centre = {0.0f, -0.5f, 0.0f, 10.02f};
        floor.half = {10.0f, 0.5f, 10.0f, 0.0f};
        ASSERT_NE(ct::add_aabox(floor, 3, 0xffff), 0xFFFFFFFFu);
        ct::aabox wall{};
        wall.centre = {0.0f, 0.5f * c.top, 2.5f, 5.0f};
        wall.half = {4.0f, 0.5f * c.top, 0.5f, 0.0f};  // its face toward the fighter at z = 2
        ASSERT_NE(ct::add_aabox(wall, c.surface, 0xffff), 0xFFFFFFFFu);
        Fighter g(fighter_test::Record());
        g.m_motion = new Motion::HumanMotion(&g, 0);
        g.OnSetup();
        g.state = c.state;
        Motion::HumanMotion* m = g.m_motion;
        m->collision.SetEnabled(true);
        ASSERT_TRUE(m->collision.HasBody());
        const float start[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        m->Warp(start);
        // The frame's move sends the body through the wall; the physics step stops it.
        float offset[4];
        m->collision.GetProbeOffset(offset);
        const float beyond[4] = {0.0f, offset[1], 4.0f, 0.0f};
        m->collision.MoveBodyTo(beyond);
        m->collision.Body()->ReadBack();
        m->UpdateAfterPhysics();
        g.PostMotionUpdate();
        EXPECT_EQ((g.obstacleHistory & 1u) != 0, c.noted) << c.what;
        EXPECT_EQ((g.facingWallHistory & 1u) != 0, c.noted) << c.what;
        EXPECT_NE(g.motionWallContact.hit, 0) << c.what << ": the state steps see what was met";
        // The slam throws the fighter into the down state's wall bounce.
        const bool slammed = c.slams != 0;
        EXPECT_EQ(g.GetRequestedState() == kStateDown, slammed) << c.what;
        if (slammed) {
            EXPECT_EQ(g.phase, 2);
            EXPECT_TRUE(g.downKind == 23 || g.downKind == 24) << int(g.downKind);
        }
        // A frame without a move into it notes no wall.
        m->UpdateAfterPhysics();
        g.PostMotionUpdate();
        EXPECT_EQ(g.obstacleHistory & 1u, 0u) << c.what;
    }
    ct::init_primitive_pool();
}

// The push of the frame reaches the motion: its move vector gains it, so a body carried into the wall is
// carried back out.
TEST_F(BodyPoints, ThePushOfTheFrameIsAddedToTheMotionsVelocity) {
    Fighter f(fighter_test::Record());
    f.m_motion = new Motion::HumanMotion(&f, 0);
    f.OnSetup();
    const float flying[4] = {0.0f, 0.5f, 2.0f, 0.0f};
    f.m_motion->SetMoveVector(flying);
    g_wall.pointMask = 1u << 3;
    g_wall.penetration = 0.4f;  // one point pushed 0.2 back along -z
    Step(f);
    const float* v = f.m_motion->GetMoveVector();
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 0.5f, 1e-6f);
    EXPECT_NEAR(v[2], 1.8f, 1e-5f);
    g_wall.pointMask = 0;  // no contact: the velocity is left alone
    Step(f);
    EXPECT_NEAR(f.m_motion->GetMoveVector()[2], 1.8f, 1e-5f);
    delete f.m_motion;
    f.m_motion = nullptr;
}

// In a chase mission a chasing enemy's body collides only while its chase control runs it.
class ChaseControlStub : public IChaserControl {
public:
    int32_t enabled = 1;
    void Update(int32_t) override {}
    void UpdateMove() override {}
    CChasePathNode* GetPathEdgeInfo() override { return nullptr; }
    CChasePathNode* GetCurrentPathNode() override { return nullptr; }
    CChasePathNode* GetNextPathNode() override { return nullptr; }
    void GetPathPointAhead(float*, float) override {}
    void Think() override {}
    void GetMoveInput(FighterInputRecord*) override {}
    int32_t GetStateValue() override { return 0; }
    int32_t GetReactionKind() override { return 0; }
    int32_t IsReactingAndEnabled() override { return 0; }
    int32_t IsGivingUp() override { return 0; }
    int32_t GetParamA() override { return 0; }
    void SetMode(uint32_t) override {}
    uint32_t GetMode() override { return 0; }
    int32_t IsInRange() override { return 0; }
    void ScheduleReaction(int32_t, int32_t) override {}
    int32_t HasClearShot() override { return 0; }
    int32_t IsEnabled() override { return enabled; }
};
class ChasingEnemy : public Fighter {
public:
    using Fighter::Fighter;
    IChaserControl* control = nullptr;
    IChaserControl* GetChaseControl() override { return control; }
};

TEST_F(BodyPoints, InAChaseAChasingEnemyCollidesWhileItsChaseControlRunsIt) {
    CMissionManager missions;
    CMission escape;
    escape.m_desc.type = 301;
    escape.m_desc.attributes = 1u << 31;  // not a battle mission
    escape.m_stateFlags |= kMissionChaseRunning;
    missions.m_mainMission = &escape;
    CMissionManager* const saved = g_pMissionManager;
    g_pMissionManager = &missions;
    struct Case {
        bool hasControl;
        int32_t enabled;
        bool collides;
    };
    const Case cases[] = {{true, 1, true}, {true, 0, false}, {false, 0, false}};
    for (const Case& c : cases) {
        ChaseControlStub control;
        control.enabled = c.enabled;
        ChasingEnemy f(fighter_test::Record());
        f.OnSetup();
        f.chaseFlags |= 1u << 31;
        if (c.hasControl) f.control = &control;
        g_wall.pointMask = 1u << 3;
        Step(f);
        EXPECT_EQ((f.touchHistory & 1u) != 0, c.collides) << c.hasControl << " " << c.enabled;
    }
    g_pMissionManager = saved;
    missions.m_mainMission = nullptr;
}

// The body collision against the collision world itself: one wall in the plane x = wallX over y and z in
// [-4, 4], facing -x.
class BodyCollisionInWorld : public ctt::CollisionWorldTest {
protected:
    void AddWall(float wallX) {
        const std::vector<std::array<float, 3>> v = {{wallX, -4, -4}, {wallX, 4, -4}, {wallX, -4, 4}, {wallX, 4, 4}};
        zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 2, 1}, {1, 2, 3}}, {});
        for (auto& t : set.triangles) t.mask = 1;
        add_set(zelk_test::write_kctd(set));
    }
};

// The sweeps meet only what lies in the query sphere around the fighter: radius 2, widened by twice the
// extent of a held object. A fighter carried 5 along x in one frame sweeps its points through a wall; a wall
// farther than the sphere reaches from where it now stands does not push it back.
TEST_F(BodyCollisionInWorld, OnlyWallsWithinTheQuerySphereStopTheBody) {
    struct Case {
        float wallX;      // the fighter ends at x = 5
        float extent;     // of the held object; < 0: nothing held
        bool pushed;
    };
    const Case cases[] = {
        {3.5f, -1.0f, true},   // 1.5 away
        {1.5f, -1.0f, false},  // 3.5 away: outside radius 2
        {1.5f, 0.5f, false},   // radius 3
        {1.5f, 1.0f, true},    // radius 4
    };
    for (const Case& c : cases) {
        ctt::empty_collision_world();
        blocks_.clear();
        AddWall(c.wallX);
        Fighter f(fighter_test::Record());
        f.OnSetup();
        reactive_object object;
        WeaponParamRecord param;
        param.extent = c.extent;
        if (c.extent >= 0.0f) { ASSERT_TRUE(f.m_arms.Take(&object, &param, 7, 0, 0, 0)); }
        f.SetPosition(EntityVec4{5, 0, 0, 0});
        f.UpdateBodyCollision();
        EntityVec4 p;
        f.GetPosition(&p);
        EXPECT_EQ((f.touchHistory & 1u) != 0, c.pushed) << c.wallX << " " << c.extent;
        EXPECT_EQ(p.x < 5.0f, c.pushed) << c.wallX << " " << c.extent;
        if (c.extent >= 0.0f) f.m_arms.Drop(4, 0);
    }
}

// Points a metre below the root, where a low wall can reach them.
void LowOffsets(const char* model, float out[kBodyPointCount][4]) {
    DefaultBodyPointOffsets(model, out);
    for (int i = 0; i < kBodyPointCount; ++i) out[i][1] = -1.0f;
}

// The query sphere is centred where the motion's collision probes from, above the position: a low wall (top
// at y = -0.5) 1.8 along x from where the fighter ends lies within 2 of the position but not of that centre,
// so a fighter with a motion is not stopped by it, one without is.
TEST_F(BodyCollisionInWorld, TheQuerySphereStandsAtTheMotionCollisionsProbeHeight) {
    SetBodyPointOffsetsSource(&LowOffsets);
    for (bool withMotion : {false, true}) {
        ctt::empty_collision_world();
        blocks_.clear();
        const float x = 3.2f;
        const std::vector<std::array<float, 3>> v = {{x, -4, -4}, {x, -0.5f, -4}, {x, -4, 4}, {x, -0.5f, 4}};
        zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 2, 1}, {1, 2, 3}}, {});
        for (auto& t : set.triangles) t.mask = 1;
        add_set(zelk_test::write_kctd(set));
        Fighter f(fighter_test::Record());
        if (withMotion) f.m_motion = new Motion::HumanMotion(&f, 0);
        f.OnSetup();
        f.SetPosition(EntityVec4{5, 0, 0, 0});
        f.UpdateBodyCollision();
        EXPECT_EQ((f.touchHistory & 1u) != 0, !withMotion) << withMotion;
        if (withMotion) {
            delete f.m_motion;
            f.m_motion = nullptr;
        }
    }
    SetBodyPointOffsetsSource(nullptr);
}

}  // namespace body_test
}  // namespace
