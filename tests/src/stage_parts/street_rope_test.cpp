// Arena ring ropes: reach of the fighter operations, contact clamping, the lean window, the springs' decay,
// the ring flag and the current ring, and the tube strips drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "src/fighter/fighter_hit_states.h"
#include "src/mission/scenario_state.h"
#include "src/stage_parts/stage_parts_rope.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

class StreetRope : public ::testing::Test {
protected:
    StreetRope() {
        RopeRing() = RopeRingState{};
        CScenarioState::SetNamedFlag(kRopeRingFlag, 1);
        layout = gima_test::PlaceOne(world, "Rope", 1, {});
        part = gima_test::FirstPartOf<CStagePartsRope>(layout);
        ring = part != nullptr ? part->GetGeometry() : nullptr;
        if (ring != nullptr) ring->Update();
    }
    ~StreetRope() override {
        CScenarioState::SetNamedFlag(kRopeRingFlag, 0);
        world.DestroyAll();
        RopeRing() = RopeRingState{};
    }
    parts_test::PartsWorld world;
    CFileStagePgl* layout = nullptr;
    CStagePartsRope* part = nullptr;
    CStagePartsRopeGeometry* ring = nullptr;
};

TEST_F(StreetRope, AMissingRopeTextureIsKeptAsHandleZero) {
    ASSERT_NE(ring, nullptr);
    RopeRing().texture = 77;
    ring->Update();
    EXPECT_EQ(RopeRing().texture, 0);  // no texture of that name is loaded: 0, never the lookup's -1
}

TEST_F(StreetRope, SidesOfTheRingFaceInward) {
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(RopeRing().ring, ring);
    EXPECT_EQ(RopeRing().active, 1);
    EXPECT_EQ(ring->IsVisible(0), 1);
    const RopeSide& s = ring->m_sides[0];
    EXPECT_FLOAT_EQ(s.a[1], kRopeTopHeight);
    EXPECT_NEAR(s.normal[2], -1.0f, 1e-6f);
    // The heading's direction is the normal, so a deflection moves the rope across.
    EXPECT_NEAR(std::sin(s.angle * 3.14159265f / 32768.0f), s.normal[0], 1e-3f);
    EXPECT_NEAR(std::cos(s.angle * 3.14159265f / 32768.0f), s.normal[2], 1e-3f);
}

TEST_F(StreetRope, PushAndKickReachOnlyNearSides) {
    ASSERT_NE(ring, nullptr);
    struct Case {
        float z;       // side 0's rope runs along x at z = 4.7519
        bool pushed;
    };
    constexpr Case kCases[] = {{4.5f, true}, {4.7519f - 0.54f, true}, {4.7519f - 0.56f, false}, {5.2f, true}, {5.5f, false}};
    for (const Case& c : kCases) {
        ring->m_sides[0].deflection = 0.0f;
        const float p[4] = {0.0f, 1.0f, c.z, 0.0f};
        RopePush(p, 1);
        EXPECT_EQ(ring->m_sides[0].deflection == 0.5f, c.pushed) << c.z;
    }
    // Weak push, kick, and contacts clamped near the rope's ends (fractions of 3-D distances).
    const float end[4] = {-1.6f, kRopeTopHeight, 4.7f, 0.0f};
    RopePush(end, 0);
    EXPECT_FLOAT_EQ(ring->m_sides[0].deflection, 0.2f);
    EXPECT_FLOAT_EQ(ring->m_sides[0].contact, 0.1f);
    const float other[4] = {1.6f, kRopeTopHeight, 4.7f, 0.0f};
    RopeKick(other);
    EXPECT_FLOAT_EQ(ring->m_sides[0].velocity, 0.03f);
    EXPECT_FLOAT_EQ(ring->m_sides[0].deflection, 0.0f);
    EXPECT_FLOAT_EQ(ring->m_sides[0].contact, 0.9f);
    // A side across the ring is untouched.
    EXPECT_FLOAT_EQ(ring->m_sides[4].contact, 0.5f);
    EXPECT_FLOAT_EQ(ring->m_sides[4].deflection, 0.0f);
}

TEST_F(StreetRope, LeanActsFromTheFifteenthToTheThirtiethFrame) {
    ASSERT_NE(ring, nullptr);
    const float p[4] = {0.0f, 1.0f, 4.0f, 0.0f};  // 0.75 inside side 0: within the lean reach only
    RopePush(p, 1);
    EXPECT_FLOAT_EQ(ring->m_sides[0].deflection, 0.0f);
    for (int frame = 1; frame <= 14; ++frame) RopeLean(p);
    EXPECT_FLOAT_EQ(ring->m_sides[0].velocity, 0.0f);
    EXPECT_EQ(RopeRing().lastLean[2], 0.0f);
    RopeLean(p);  // the fifteenth
    EXPECT_FLOAT_EQ(ring->m_sides[0].velocity, 0.1f);
    EXPECT_FLOAT_EQ(RopeRing().lastLean[2], 4.0f);
    for (int frame = 16; frame <= 30; ++frame) RopeLean(p);
    ring->m_sides[0].velocity = 0.0f;
    RopeLean(p);  // the thirty-first: nothing
    EXPECT_FLOAT_EQ(ring->m_sides[0].velocity, 0.0f);
    // A frame without leaning resets the counter; the next lean counts from 1 again.
    ring->Update();
    ring->Update();
    EXPECT_EQ(ring->m_leanCounter, 0);
}

TEST_F(StreetRope, SpringSettlesAndTheFlagSwitchesTheRingOff) {
    ASSERT_NE(ring, nullptr);
    const float p[4] = {0.0f, 1.0f, 4.5f, 0.0f};
    RopePush(p, 1);
    int frames = 0;
    while ((ring->m_sides[0].deflection != 0.0f || ring->m_sides[0].velocity != 0.0f) && frames < 2000) {
        ring->Update();
        ++frames;
    }
    EXPECT_LT(frames, 2000);
    EXPECT_NEAR(ring->m_sides[0].contact, 0.5f, 0.01f);
    CScenarioState::SetNamedFlag(kRopeRingFlag, 0);
    ring->Update();
    EXPECT_EQ(RopeRing().active, 0);
    EXPECT_EQ(ring->IsVisible(0), 0);
    RopePush(p, 1);
    EXPECT_FLOAT_EQ(ring->m_sides[0].deflection, 0.0f);
    parts_test::PartsDrawRecorder rec;
    ring->DrawOpaque();
    EXPECT_EQ(rec.Text().find("rope"), std::string::npos);
}

TEST_F(StreetRope, DrawsThreeRopesPerSideAndASecondRingStaysSpare) {
    ASSERT_NE(ring, nullptr);
    parts_test::PartsDrawRecorder rec;
    ring->DrawOpaque();
    int ropes = 0;
    for (const std::string& e : rec.Events()) ropes += e.rfind("rope:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(ropes, 3 * kRopeSides);
    CStagePartsRope* second = gima_test::FirstPartOf<CStagePartsRope>(gima_test::PlaceOne(world, "Rope", 1, {}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RopeRing().ring, ring);
}

// A fighter at (0, 1, z) of the ring; side 0's rope runs along x at z = 4.7519.
void StreetRopePlace(Fighter& f, float z) {
    EntityVec4 p;
    p.y = 1.0f;
    p.z = z;
    f.SetPosition(p);
}

TEST_F(StreetRope, AFighterThrownIntoTheRopesPushesThemAndAHitKicksThem) {
    ASSERT_NE(ring, nullptr);
    struct Case {
        float fighterZ, attackerZ;  // the attacker 1 away throws near (a hard bounce), 4.5 away far
        float deflection;
    };
    constexpr Case kCases[] = {{4.5f, 3.5f, 0.5f}, {4.5f, 0.0f, 0.2f}, {3.5f, 2.5f, 0.0f}};  // last: out of reach
    for (const Case& c : kCases) {
        ring->m_sides[0].deflection = 0.0f;
        hits_test::HitsFighter f;
        StreetRopePlace(f, c.fighterZ);
        f.attributeFlags |= 1u << 1;  // thrown
        f.reactionWord = 0x0030;
        const float attacker[4] = {0.0f, 0.0f, c.attackerZ, 0.0f};
        f.RequestDown(kNoSlot, 60, attacker, 0);
        f.UpdateStateChange();
        f.fightMotion.playing = 1;
        f.obstacleHistory |= 1u;  // against the ropes' wall
        fighter_test::Frame(f);
        f.UpdateStateChange();
        EXPECT_EQ(f.downKind, c.attackerZ == 0.0f ? 24 : 23) << c.fighterZ << " " << c.attackerZ;
        EXPECT_FLOAT_EQ(ring->m_sides[0].deflection, c.deflection) << c.fighterZ << " " << c.attackerZ;
    }
    // Three near bounces in a row push hard; the fourth (kind 25) leaves the ropes alone.
    hits_test::HitsFighter bouncer;
    StreetRopePlace(bouncer, 4.5f);
    for (int32_t bounce = 1; bounce <= 4; ++bounce) {
        ring->m_sides[0].deflection = 0.0f;
        bouncer.RequestWallBounce(0, 0);
        bouncer.UpdateStateChange();
        EXPECT_FLOAT_EQ(ring->m_sides[0].deflection, bounce <= 3 ? 0.5f : 0.0f) << bounce;
    }
    // A damage reaction that starts by the ropes kicks them.
    ring->m_sides[0].deflection = 0.3f;
    hits_test::HitsFighter hit;
    StreetRopePlace(hit, 4.5f);
    hit.reactionWord = 0x0010;
    const float attacker[4] = {0.0f, 0.0f, 3.5f, 0.0f};
    hit.SetAttacker(kNoSlot, attacker);
    hit.UpdateStateChange();
    EXPECT_EQ(hit.GetState(), kStateDamage);
    EXPECT_FLOAT_EQ(ring->m_sides[0].velocity, 0.03f);
    EXPECT_FLOAT_EQ(ring->m_sides[0].deflection, 0.0f);
}

TEST(StreetRopeTube, StripWalksEveryFaceWithItsTextureRows) {
    const float points[5][4] = {{0, 0, 0, 0}, {1, 0, 0, 0.25f}, {2, 0, 0, 0.5f}, {3, 0, 0, 0.75f}, {4, 0, 0, 1}};
    RopeVertex strip[kRopeStripVertices];
    CStagePartsRopeGeometry::BuildTube(points, 0x4000, strip);
    // Face 0 (even): points in order, the f + 1 vertex first.
    EXPECT_FLOAT_EQ(strip[0].uv[0], 0.16f);
    EXPECT_FLOAT_EQ(strip[1].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(strip[0].uv[1], 0.0f);
    EXPECT_FLOAT_EQ(strip[9].uv[1], 4.0f);
    // Face 1 (odd): points in reverse, the f vertex first.
    EXPECT_FLOAT_EQ(strip[10].uv[1], 4.0f);
    EXPECT_FLOAT_EQ(strip[10].uv[0], 0.16f);
    EXPECT_FLOAT_EQ(strip[11].uv[0], 0.32f);
    for (const RopeVertex& v : strip) {
        const float off[3] = {v.position[0] - std::round(v.position[0]), v.position[1], v.position[2]};
        EXPECT_NEAR(std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]), kRopeRadius, 1e-5f);
        EXPECT_EQ(v.colour, kRopeColour);
    }
}

}  // namespace
