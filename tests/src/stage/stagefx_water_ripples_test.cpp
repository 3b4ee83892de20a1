/*
 * Checks the ripple ring from spawning through ageing to the quads it draws. A ring must be
 * allocated first; Spawn and SetRippleRate then fill slots, Update ages the ripples and adds new
 * ones at the set rate, and BuildQuads writes the live ones as vertices, with copies where they
 * cross the map's edges. Positions and lives come from the shared generator g_Random15State, so a
 * test that needs a certain position sets that state just before it spawns.
 */
#include "src/stage/water_map_ripples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/wanderer/random15.h"

namespace {
namespace stagefx_water_ripples {

// Keeps the shared generator as it was around a test.
class StageFxWaterRipples : public ::testing::Test {
protected:
    void SetUp() override { saved = g_Random15State; }
    void TearDown() override { g_Random15State = saved; }
    uint32_t saved = 0;
};

// A generator state whose next two draws put a spawned ripple near (x, y).
uint32_t StateFor(float x, float y) {
    uint32_t best = 0;
    // Larger than any error possible for targets in 0 to 1, where the two terms add up to 2 at
    // most, so the first state is always accepted.
    float bestError = 10.0f;
    // The generator works modulo 32768, so this tries every state it can be in.
    for (uint32_t s = 0; s < 32768; ++s) {
        const uint32_t r1 = (s * 85u + 127u) & 0x7FFFu;
        const uint32_t r2 = (r1 * 85u + 127u) & 0x7FFFu;
        // The first draw is y and the second x. State 1 draws 212 and then 18147, which puts the
        // ripple near x 0.554, y 0.006.
        const float e = std::fabs(float(r1) / 32767.0f - y) + std::fabs(float(r2) / 32767.0f - x);
        if (e < bestError) {
            bestError = e;
            best = s;
        }
    }
    return best;
}

TEST(StageFxWaterRippleWrap, CasesFollowTheEdgesTheRingCrosses) {
    struct Case {
        float x, y;
        uint32_t wrap, vertices;
    };
    // The case number is a column plus three times a row: 0 for no crossing, 1 for the low edge, 2
    // for the high edge. So x 0.95 with y 0.05 gives 2 + 3 = 5. One crossing needs two quads, a
    // corner needs four, and each quad has four vertices.
    const Case cases[] = {
        {0.5f, 0.5f, 0, 4},   {0.05f, 0.5f, 1, 8},  {0.95f, 0.5f, 2, 8},
        {0.5f, 0.05f, 3, 8},  {0.05f, 0.05f, 4, 16}, {0.95f, 0.05f, 5, 16},
        {0.5f, 0.95f, 6, 8},  {0.05f, 0.95f, 7, 16}, {0.95f, 0.95f, 8, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaterRippleWrapCase(c.x, c.y, 0.1f), c.wrap) << c.x << "," << c.y;
        EXPECT_EQ(WaterRippleWrapVertices(c.wrap), c.vertices);
    }
    EXPECT_EQ(WaterRippleWrapCase(0.1f, 0.5f, 0.1f), 0u);  // touching the edge is not crossing it
    // A number outside the nine cases counts as no crossing: one quad.
    EXPECT_EQ(WaterRippleWrapVertices(99), 4u);
}

TEST_F(StageFxWaterRipples, ARippleNearAnEdgeIsDrawnAgainOnTheOtherSide) {
    struct Case {
        float x, y;
        uint32_t vertices;
        float shiftX, shiftY;  // of the copy drawn after the ripple itself
    };
    // The copy moves by the map's 128 pixels away from the crossed edge: +128 from the low side,
    // -128 from the high side. At a corner the first copy is the sideways one, hence the 0 for y.
    const Case cases[] = {{0.05f, 0.5f, 8, 128, 0}, {0.5f, 0.96f, 8, 0, -128}, {0.04f, 0.04f, 16, 128, 0}};
    for (const Case& c : cases) {
        WaterRippleRing ring;
        ASSERT_TRUE(ring.Allocate(4));
        g_Random15State = StateFor(c.x, c.y);
        ring.Spawn();
        // A new ripple lives at least 48, so it is still alive after 15.
        ring.Update(15.0f);  // radius 15 / 150 = 0.1
        const WaterRipple& r = ring.Slot(0);
        ASSERT_NEAR(r.radius, 0.1f, 1e-6f);
        ASSERT_GT(r.life, 0.0f);
        ASSERT_EQ(ring.VertexCount(), c.vertices);
        std::vector<WaterRippleVertex> v(16);
        ASSERT_EQ(ring.BuildQuads(v.data(), 16), c.vertices);
        // The position is read back from the slot because StateFor only comes near the one asked
        // for.
        const float X = 128.0f * r.x, Y = 128.0f * r.y, R = 128.0f * r.radius;
        // Vertex 0 is the low corner and vertex 3 the high one. With x near 0.05 the left side
        // lies at about 6.4 - 12.8 = -6.4, and the copy's at 121.6.
        EXPECT_FLOAT_EQ(v[0].x, X - R);
        EXPECT_FLOAT_EQ(v[0].y, Y - R);
        EXPECT_FLOAT_EQ(v[3].x, X + R);
        EXPECT_FLOAT_EQ(v[3].y, Y + R);
        EXPECT_FLOAT_EQ(v[0].z, -r.radius);
        EXPECT_FLOAT_EQ(v[0].u, -r.radius * 1.4142135f);
        EXPECT_FLOAT_EQ(v[3].v, r.radius * 1.4142135f);
        // The low byte is the share of life left. A ripple that began with 60 has 45 left, and 45
        // / 60 x 255 gives 191.
        EXPECT_EQ(v[0].colour, 0xFFFFFF00u + uint32_t(r.life * r.inverseLife * 255.0f));
        EXPECT_FLOAT_EQ(v[4].x, v[0].x + c.shiftX);
        EXPECT_FLOAT_EQ(v[4].y, v[0].y + c.shiftY);
        if (c.vertices == 16) {
            EXPECT_FLOAT_EQ(v[8].x, v[0].x);          // shifted down only
            EXPECT_FLOAT_EQ(v[8].y, v[0].y + 128.0f);
            EXPECT_FLOAT_EQ(v[12].x, v[0].x + 128.0f);  // right and down
            EXPECT_FLOAT_EQ(v[12].y, v[0].y + 128.0f);
        }
        // A batch too small for the whole ripple draws none of it.
        EXPECT_EQ(ring.BuildQuads(v.data(), c.vertices - 1), 0u);
    }
}

TEST_F(StageFxWaterRipples, RateHalfAddsOneRippleEverySecondUpdate) {
    WaterRippleRing ring;
    ASSERT_TRUE(ring.Allocate(8));
    ring.SetRippleRate(0.5f);
    EXPECT_EQ(ring.LiveCount(), 0u);  // 60 / 0.5 = 120 leaves nothing to pre-fill
    // Each update adds half a ripple and carries the remainder, so one appears on every second
    // call. None dies within six updates, as lives start at 48 or more.
    const uint32_t want[] = {0, 1, 1, 2, 2, 3};
    for (uint32_t n : want) {
        ring.Update(1.0f);
        EXPECT_EQ(ring.LiveCount(), n);
    }
}

TEST_F(StageFxWaterRipples, TheRingOverwritesItsOldestSlot) {
    WaterRippleRing ring;
    ASSERT_TRUE(ring.Allocate(3));
    g_Random15State = 1;
    // The cursor steps backwards and wraps from 0 to the last slot.
    const uint32_t order[] = {0, 2, 1};
    for (uint32_t slot : order) {
        EXPECT_EQ(ring.Cursor(), slot);
        ring.Spawn();
        EXPECT_GT(ring.Slot(slot).life, 0.0f);
    }
    const float oldestX = ring.Slot(0).x;
    ring.Spawn();  // the fourth goes where the first was
    EXPECT_NE(ring.Slot(0).x, oldestX);
    EXPECT_EQ(ring.LiveCount(), 3u);
    EXPECT_EQ(ring.Cursor(), 2u);
}

TEST_F(StageFxWaterRipples, SettingARatePrefillsTheRing) {
    struct Case {
        float rate;
        uint32_t capacity;
        std::vector<float> lives;  // in ring order from slot 0 backwards
    };
    // Pre-filled lives are the multiples of 60 / rate below 60: a rate of 6 gives steps of 10,
    // from 10 to 50. The shortest life is placed first, so the ring also overwrites it first.
    // Rates of 0 or less place nothing but still empty the ring.
    const Case cases[] = {
        {2.0f, 8, {30.0f}},
        {6.0f, 8, {10.0f, 20.0f, 30.0f, 40.0f, 50.0f}},
        {6.0f, 3, {10.0f, 20.0f, 30.0f}},  // never more than a full ring
        {1e30f, 4, {}},  // ends: 60 - d rounds to 60, so the placed ripples have life 0
        {0.0f, 4, {}},
        {-1.0f, 4, {}},
    };
    for (const Case& c : cases) {
        WaterRippleRing ring;
        ASSERT_TRUE(ring.Allocate(c.capacity));
        g_Random15State = 5;
        ring.Spawn();  // emptied again by the rate
        ring.SetRippleRate(c.rate);
        EXPECT_EQ(ring.LiveCount(), c.lives.size()) << c.rate;
        // Emptying the ring does not reset the cursor, so with 8 slots the pre-fill starts at slot
        // 7 and goes down.
        uint32_t slot = 1 % c.capacity == 0 ? 0 : c.capacity - 1;  // the spawn moved the cursor back from 0
        for (float life : c.lives) {
            const WaterRipple& r = ring.Slot(slot);
            EXPECT_NEAR(r.life, life, 1e-3f) << c.rate;
            // The full life stays 60 whatever is left, so a pre-filled ripple starts partly faded,
            // and it starts at full radius.
            EXPECT_FLOAT_EQ(r.inverseLife, 1.0f / 60.0f);
            EXPECT_EQ(r.radius, 1.0f);
            slot = slot == 0 ? c.capacity - 1 : slot - 1;
        }
    }
}

TEST_F(StageFxWaterRipples, AHugeRateNeverSpawnsMoreThanARingPerUpdate) {
    WaterRippleRing ring;
    ASSERT_TRUE(ring.Allocate(5));
    ring.SetRippleRate(1e30f);
    const uint32_t before = g_Random15State;
    // The number of spawns has to be capped at the capacity; a loop over the amount due would
    // practically never end.
    ring.Update(1.0f);
    EXPECT_EQ(ring.LiveCount(), 5u);
    (void)before;
    // A ring without slots must take every call and do nothing, as there is no slot for the cursor
    // to point at.
    WaterRippleRing none;
    EXPECT_FALSE(none.Allocate(0));
    none.Update(1.0f);
    none.Spawn();
    none.SetRippleRate(3.0f);
    EXPECT_EQ(none.LiveCount(), 0u);
}

TEST_F(StageFxWaterRipples, RipplesAgeGrowAndDie) {
    WaterRippleRing ring;
    ASSERT_TRUE(ring.Allocate(2));
    g_Random15State = 9;
    ring.Spawn();
    const float life = ring.Slot(0).life;
    EXPECT_GE(life, 48.0f);
    EXPECT_LE(life, 60.0f);
    // Here the inverse comes from the drawn life, so a spawned ripple starts at full strength.
    EXPECT_FLOAT_EQ(ring.Slot(0).inverseLife, 1.0f / life);
    ring.Update(10.0f);
    EXPECT_FLOAT_EQ(ring.Slot(0).life, life - 10.0f);
    EXPECT_NEAR(ring.Slot(0).radius, 10.0f / 150.0f, 1e-6f);
    // At most 50 of life is left, so 60 ends the ripple whatever was drawn, and with no rate set
    // nothing replaces it.
    ring.Update(60.0f);
    EXPECT_EQ(ring.LiveCount(), 0u);
    EXPECT_EQ(ring.VertexCount(), 0u);
    std::vector<WaterRippleVertex> v(16);
    EXPECT_EQ(ring.BuildQuads(v.data(), 16), 0u);
}

TEST_F(StageFxWaterRipples, ASetLifeGrowthAndScaleShapeTheRipples) {
    WaterRippleRing ring;
    ASSERT_TRUE(ring.Allocate(2));
    ring.SetRippleLifetime(24.0f);
    ring.SetRippleGrowth(0.01f);
    ring.SetRippleScale(0.5f);
    // Values without meaning leave the settings alone.
    ring.SetRippleLifetime(0.0f);
    ring.SetRippleScale(-1.0f);
    // NaN compares false with everything, so a plain test for zero or less would let it through.
    ring.SetRippleGrowth(NAN);
    EXPECT_EQ(ring.Lifetime(), 24.0f);
    EXPECT_EQ(ring.Growth(), 0.01f);
    EXPECT_EQ(ring.Scale(), 0.5f);
    // The middle of the map keeps the ripple clear of the edges, so exactly four vertices are
    // expected.
    g_Random15State = StateFor(0.5f, 0.5f);
    ring.Spawn();
    const float life = ring.Slot(0).life;
    EXPECT_GE(life, 0.8f * 24.0f);
    EXPECT_LE(life, 24.0f);
    // The shortest life is 0.8 x 24 = 19.2, so the ripple survives this step; its radius becomes
    // 10 x 0.01.
    ring.Update(10.0f);
    EXPECT_NEAR(ring.Slot(0).radius, 0.1f, 1e-6f);
    // The quad spans the radius times the scale, in map pixels.
    std::vector<WaterRippleVertex> v(16);
    ASSERT_EQ(ring.BuildQuads(v.data(), 16), 4u);
    // On a map of 128 pixels that is 2 x 128 x 0.1 x 0.5 = 12.8.
    EXPECT_NEAR(v[1].x - v[0].x, 2.0f * kWaterMapPixels * 0.1f * 0.5f, 1e-3f);
}

}  // namespace stagefx_water_ripples
}  // namespace
