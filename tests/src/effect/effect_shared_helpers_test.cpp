// The shared effect helpers: the sun and its atmosphere, the cached screen grid and ring, the segment count of
// a ring, the render-target pool, the noise fields and the draw-state helpers.
#include "src/effect/effect_shared_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/render_context.h"
#include "platform/gpu/control.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/mission/mt_random.h"
#include "src/shader_set/shader_set.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_shared_helpers_test {

// Only x, y and z are read, so the fourth float of the direction arrays plays no part in the
// length.
float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(EffectSun, TheZenithPathIsTheAtmospheresHeightScaled) {
    EffectSolarCycle sun;
    // 40678884 is 6378 squared, and adding 217141 gives 6395 squared. A path straight up from the
    // surface is therefore 6395 - 6378 = 17 long, and the expected 0.265625 is 17 / 64.
    EXPECT_FLOAT_EQ(sun.atmosphere.radiusSquared, 40678884.0f);
    EXPECT_FLOAT_EQ(sun.atmosphere.shell, 217141.0f);
    EXPECT_FLOAT_EQ(sun.atmosphere.PathLength(1.0f), 0.265625f);
    const float up[4] = {0, 1, 0, 0};
    const float light[4] = {1.0f, 2.0f, 4.0f, 1.0f};
    float out[4];
    // Each colour channel is the light's own value times a base below 1 raised to the path length:
    // red 1 x 0.95^0.265625, blue 4 x 0.7^0.265625. The fourth component comes out as 0 even
    // though the light's is 1.
    sun.atmosphere.Extinction(out, up, light);
    EXPECT_FLOAT_EQ(out[0], std::pow(0.95f, 0.265625f));
    EXPECT_FLOAT_EQ(out[2], 4.0f * std::pow(0.7f, 0.265625f));
    EXPECT_EQ(out[3], 0.0f);
    // A low sun shines through more air: dimmer.
    const float low[4] = {1, 0.05f, 0, 0};
    float dim[4];
    sun.atmosphere.Extinction(dim, low, light);
    EXPECT_LT(dim[0], out[0]);
}

TEST(EffectSun, TheSunTurnsAboutItsAxesAndFollowsTheOrientation) {
    EffectSolarCycle sun;
    EXPECT_NEAR(Length(sun.base), 1.0f, 1e-5f);
    EXPECT_NEAR(Length(sun.dailyAxis), 1.0f, 1e-5f);
    float d[4];
    sun.SunDirection(d, 0.0f, 0.0f);
    // With both arguments 0 nothing has turned yet, so the result is the base vector itself. This
    // also relies on a fresh object's orientation leaving vectors unchanged.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], sun.base[i], 1e-5f);
    // A turn about the daily axis keeps the angle to it: the sun's height over the day follows a cone.
    const float along = sun.base[0] * sun.dailyAxis[0] + sun.base[1] * sun.dailyAxis[1] + sun.base[2] * sun.dailyAxis[2];
    for (float b : {0.25f, 0.5f, 0.8f}) {
        sun.SunDirection(d, 0.0f, b);
        EXPECT_NEAR(Length(d), 1.0f, 1e-5f) << b;
        EXPECT_NEAR(d[0] * sun.dailyAxis[0] + d[1] * sun.dailyAxis[1] + d[2] * sun.dailyAxis[2], along, 1e-5f) << b;
    }
    sun.SunDirection(d, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], sun.base[i], 1e-5f) << "a whole day";
    // The orientation's rows map the result: swapping x and y swaps them.
    float plain[4];
    // The unswapped direction has to be taken before the orientation is overwritten, because
    // SunDirection reads that member during the call.
    sun.SunDirection(plain, 0.3f, 0.4f);
    const float swap[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(swap, swap + 16, sun.orientation);
    sun.SunDirection(d, 0.3f, 0.4f);
    EXPECT_NEAR(d[0], plain[1], 1e-6f);
    EXPECT_NEAR(d[1], plain[0], 1e-6f);
}

TEST(EffectRing, SegmentCountsFollowTheTolerance) {
    struct Case {
        float r, d;
        int32_t want;
    };
    // The wanted counts equal floor(pi / acos(1 - d / r)) + 1 with a floor of 2. For r = 1 and d =
    // 0.5, acos(0.5) is pi / 3, which gives 3 + 1 = 4; d = 0.01 gives 22.2, so 23. Only the ratio
    // matters: (1, 1) and (2, 2) both want 3. A tolerance beyond the diameter, such as d = 5,
    // still gives 2.
    const Case cases[] = {{1.0f, 1.0f, 3}, {1.0f, 2.0f, 2}, {1.0f, 5.0f, 2}, {2.0f, 2.0f, 3}, {1.0f, 0.5f, 4},
                          {1.0f, 0.01f, 23}};
    for (const Case& c : cases) EXPECT_EQ(RingSegmentCount(c.r, c.d), c.want) << c.r << " " << c.d;
}

TEST(EffectGrid, TheStripCoversTheRowsWithJoinsBetweenThem) {
    const EffectScreenGrid::Id id{3, 3};
    ASSERT_EQ(EffectScreenGrid::IndexCount(id), 16u);
    std::vector<uint16_t> indices(16);
    EffectScreenGrid::BuildIndices(id, indices.data());
    // Six indices zigzag between rows 0 and 1, then 2, 2, 3, 3 join them to the next six. Every
    // triangle that spans the join repeats an index and so has no area. Four join indices, an even
    // number, start the next row at position 10, so its triangles keep the winding of the first.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 3, 1, 4, 2, 5, 2, 2, 3, 3, 3, 6, 4, 7, 5, 8}));
    std::vector<float> v(27);
    EffectScreenGrid::BuildVertices(id, 1920.0f, 1080.0f, v.data());
    // Clip space is 2 wide, so one of 1920 pixels takes 2 / 1920 and the offset of 1 / 1920 is
    // half a pixel, to the right in x and downwards in y. Vertex 0 is the bottom left corner and
    // vertex 8 the top right one.
    EXPECT_FLOAT_EQ(v[0], -1.0f + 1.0f / 1920.0f);
    EXPECT_FLOAT_EQ(v[1], -1.0f - 1.0f / 1080.0f);
    EXPECT_FLOAT_EQ(v[3 * 8], 1.0f + 1.0f / 1920.0f);
    EXPECT_FLOAT_EQ(v[3 * 8 + 1], 1.0f - 1.0f / 1080.0f);
    // General form of the count: two indices per column for each of the h - 1 strips, plus four
    // for each of the h - 2 joins. Here that is 4680 + 140 = 4820.
    EXPECT_EQ(EffectScreenGrid::IndexCount({65, 37}), 2u * 65 * 36 + 4 * 35);
}

// Brings the graphics layer up on a small configuration for tests that create real buffers.
// Control and display state are reset before gs_init, so nothing set by an earlier test carries
// over.
class EffectBuffers : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_GE(vqd::gs_init(&config), 0);
    }
    void TearDown() override {
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    vqd::gs_config config;
};

TEST_F(EffectBuffers, TheDefaultGridIsSharedByReferenceAndFreedByItsLastRelease) {
    EffectScreenGrid* a = EffectScreenGrid::AcquireDefault();
    ASSERT_NE(a, nullptr);
    EffectScreenGrid* b = EffectScreenGrid::AcquireDefault();
    EXPECT_EQ(a, b);
    // Acquire counts a reference on each call, the creating one included, so two acquires need two
    // releases.
    EXPECT_EQ(a->references, 2u);
    ASSERT_NE(a->vertices, nullptr);
    EXPECT_EQ(a->vertices->count, 65u * 37u);
    EXPECT_EQ(a->vertices->index_buffer, a->indices);
    EXPECT_EQ(a->indices->count, EffectScreenGrid::IndexCount({65, 37}));
    EffectScreenGrid* other = EffectScreenGrid::Acquire({5, 4});
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    // Dropping one of two references keeps the grid listed; the next release takes the count to 0
    // and removes it. From then on the pointer a must not be dereferenced, which is why the test
    // asks Find instead.
    EffectScreenGrid::Release(b);
    EXPECT_EQ(EffectScreenGrid::Find({65, 37}), a);
    EffectScreenGrid::Release(a);
    EXPECT_EQ(EffectScreenGrid::Find({65, 37}), nullptr);
    EXPECT_EQ(EffectScreenGrid::Find({5, 4}), other);
    EffectScreenGrid::Release(other);
    EXPECT_EQ(EffectScreenGrid::Acquire({1, 4}), nullptr) << "a grid needs two columns";
}

TEST_F(EffectBuffers, ARingIsAFanOfItsSegmentsClosedOnItsFirstRimPoint) {
    ASSERT_TRUE(ProjectionRingResource::Create({4, kEffectVertexFormatPosition}));
    ProjectionRingResource* ring = ProjectionRingResource::Find({4, kEffectVertexFormatPosition});
    ASSERT_NE(ring, nullptr);
    // The count is still 1 after Create and Find, so Find takes no reference and the single
    // Release below frees the ring.
    EXPECT_EQ(ring->references, 1u);
    // Four segments need the centre, four rim points and the first rim point again: 4 + 2 = 6
    // vertices.
    EXPECT_EQ(ring->vertices->count, 6u);
    EXPECT_EQ(ring->indices->count, 6u);
    std::vector<float> v(18);
    ring->WriteVertices(v.data());
    const std::vector<float> want = {0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0, 1, 0, 0};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(v[i], want[i], 1e-6f) << i;
    EXPECT_EQ(ProjectionRingResource::Find({8, kEffectVertexFormatPosition}), nullptr);
    EXPECT_FALSE(ProjectionRingResource::Create({4, 0x7})) << "no such vertex format: nothing listed";
    EXPECT_EQ(ProjectionRingResource::Find({4, 0x7}), nullptr);
    ProjectionRingResource::Release(ring);
    EXPECT_EQ(ProjectionRingResource::Find({4, kEffectVertexFormatPosition}), nullptr);
}

TEST(EffectTargets, PickTakesTheFirstFreeTargetThatFitsElseTheLastFreeOne) {
    uint32_t sizes[3][2] = {{512, 512}, {256, 256}, {1024, 512}};
    EffectRenderTargetPool pool;
    pool.count = 3;
    pool.sizes = sizes;
    uint8_t uses[3] = {};
    struct Case {
        uint32_t w, h;
        uint8_t used[3];
        uint32_t want;
    };
    // Order in the table decides, not the tightest fit: 256x256 gets target 0 (512x512) although
    // target 1 matches exactly. 600x100 is too wide for 0 and 1 and gets 2. Nothing holds
    // 2048x2048, so the last free target is taken: 2, or 1 when 2 is in use.
    const Case cases[] = {
        {256, 256, {0, 0, 0}, 0},   {600, 100, {0, 0, 0}, 2},           {2048, 2048, {0, 0, 0}, 2},
        {256, 256, {1, 0, 0}, 1},   {2048, 2048, {0, 0, 1}, 1},         {1, 1, {1, 1, 1}, kEffectNoTarget},
        {512, 512, {0, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        std::copy(c.used, c.used + 3, uses);
        EXPECT_EQ(pool.Pick(c.w, c.h, uses), c.want) << c.w << "x" << c.h;
    }
    uint8_t counts[3] = {};
    // The count of target 1 goes 1, 2, 1; the two calls with kEffectNoTarget must leave it alone.
    EffectRenderTargetPool::Use(counts, 1);
    EffectRenderTargetPool::Use(counts, kEffectNoTarget);
    EffectRenderTargetPool::Use(counts, 1);
    EffectRenderTargetPool::Unuse(counts, 1);
    EffectRenderTargetPool::Unuse(counts, kEffectNoTarget);
    EXPECT_EQ(counts[1], 1);
}

TEST(EffectNoise, FlatteningUniformValuesChangesThemLittle) {
    EffectNoiseField field(100, 10);
    // Evenly spaced midpoints, 0.0005 to 0.9995 for 1000 values, are already flat, so flattening
    // may move each by no more than 0.002.
    for (size_t i = 0; i < field.Count(); ++i) field.values[i] = (float(i) + 0.5f) / float(field.Count());
    const std::vector<float> before(field.values, field.values + field.Count());
    EXPECT_EQ(field.Flatten(), 750u);
    for (size_t i = 0; i < field.Count(); ++i) EXPECT_NEAR(field.values[i], before[i], 0.002f) << i;
    // Values bunched low are spread out: the share below a half moves towards a half.
    for (size_t i = 0; i < field.Count(); ++i) field.values[i] = before[i] * before[i];
    field.Flatten();
    // Squaring puts 707 of the 1000 values below a half, since v * v < 0.5 holds up to v = 0.707.
    // After flattening the count has to lie between 351 and 649.
    const size_t low = size_t(std::count_if(field.values, field.values + field.Count(), [](float v) { return v < 0.5f; }));
    EXPECT_LT(low, 650u);
    EXPECT_GT(low, 350u);
}

TEST(EffectNoise, RandomFieldsSpanZeroToOneAndRampsHoldEachStepOnce) {
    CMtRandom random;
    random.Seed(7);
    CMtRandom* saved = g_pMtRandom;
    // The fill methods run while the global generator is this seeded one, which makes the fields
    // repeatable. The old pointer goes back at the end because random is a local object.
    g_pMtRandom = &random;
    EffectNoiseField field(32, 32);
    field.FillRandom();
    const auto [lo, hi] = std::minmax_element(field.values, field.values + field.Count());
    EXPECT_EQ(*lo, 0.0f);
    EXPECT_EQ(*hi, 1.0f);
    EffectNoiseField ramp(8, 4);
    ASSERT_TRUE(ramp.FillThresholdRamp());
    std::vector<float> v(ramp.values, ramp.values + ramp.Count());
    EXPECT_FALSE(std::is_sorted(v.begin(), v.end(), std::greater<float>())) << "shuffled";
    std::sort(v.begin(), v.end(), std::greater<float>());
    EXPECT_EQ(v.front(), 1.0f);
    EXPECT_EQ(v.back(), 0.0f);
    // Step k lies in ((c - k - 1) / c, (c - k) / c].
    const float c = float(v.size());
    // With 32 values, step 1 lies in (30/32, 31/32]. The first and last steps are checked exactly
    // above, and the last one must stay out of the loop: its value 0 is not greater than its lower
    // bound of 0.
    for (size_t k = 1; k + 1 < v.size(); ++k) {
        EXPECT_LE(v[k], (c - float(k)) / c) << k;
        EXPECT_GT(v[k], (c - float(k) - 1.0f) / c) << k;
    }
    g_pMtRandom = saved;
}

TEST(EffectDraw, TheDrawHelpersFillTheConstantsAndTheThreadsDrawState) {
    float rows[3][4] = {{9, 9, 9, 9}, {}, {}};
    InitEffectDrawParams(rows);
    // Row 0 belongs to the caller and keeps its 9s; the defaults go into rows 1 and 2.
    EXPECT_EQ(rows[0][0], 9.0f);
    EXPECT_EQ(rows[1][2], 0.3f);
    EXPECT_EQ(rows[2][3], 0.15f);

    zelk_test::recording_context recording;
    CShaderSet shaders;
    CShaderSet* saved = g_pShaderSet;
    g_pShaderSet = &shaders;
    g_EffectDrawShaderSlot = 4;
    // One word packs both shader indices: the low half 0x0012 is expected as the vertex shader,
    // the high half 0x0007 as the pixel shader.
    shaders.m_effects[4] = 0x00070012u;
    const float transform[3][4] = {{1, 0, 0, 5}, {0, 2, 0, 6}, {0, 0, 3, 7}};
    // Cleared first, so that a dirty bit seen afterwards can only have been set by the call under
    // test.
    recording.context()->dirty = 0;
    SetThreadDrawTransform(transform);
    const vqd::render_context* c = recording.context();
    EXPECT_EQ(c->vs_index, 0x12);
    EXPECT_EQ(c->ps_index, 0x7);
    EXPECT_NE(c->dirty & (1u << vqd::kDirtyVertexShader), 0u);
    EXPECT_EQ(c->transform.world.m[1][1], 2.0f);
    EXPECT_EQ(c->transform.world.m[3][2], 7.0f) << "the rows carry the translation in their last column";
    EXPECT_EQ(c->transform.world.m[3][0], 5.0f);
    // The slot and both globals are put back before the local shader set goes out of scope.
    shaders.m_effects[4] = 0;
    g_EffectDrawShaderSlot = 0;
    g_pShaderSet = saved;
}

}  // namespace effect_shared_helpers_test
}  // namespace
