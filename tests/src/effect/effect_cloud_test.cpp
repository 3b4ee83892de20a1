/*
 * Checks the cloud layers, the scattering sky and the drawing of both into cube faces, from the
 * pure builders (noise field, curve, parameter blocks) up to recorded render packets. The layers
 * share one global list and creating one needs g_pActionManager, so the fixtures install an action
 * manager of their own and empty the list before it goes. Tests of list order, clock or shader
 * constants use layers without textures, while those that call Create bring up graphics first.
 * Many expected values are worked out here from the formula, so a changed formula must be changed
 * here too.
 */
#include "src/effect/effect_cloud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/stage/cloud_sea.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/cloud_table_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_cloud_test {

// A layer that joins the list at a height without building textures, as Init would place it.
class ListedCloud : public EffectCloud {
public:
    // The height has to be stored before InsertByHeight runs, because the place in the list
    // depends on it. Leaving out Init means no texture or grid exists, so a ListedCloud works
    // without graphics.
    ListedCloud(int32_t id, float height) {
        m_id = id;
        m_params.Height = height;
        InsertByHeight();
    }
};

// Builds one square field of kCloudNoiseSize values a side, stored row by row. A failed build is
// reported with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::vector<float> Field(const EffectCloudNoiseDesc& desc) {
    std::vector<float> out(kCloudNoiseSize * kCloudNoiseSize);
    EXPECT_TRUE(EffectCloud::BuildNoiseField(desc, out.data()));
    return out;
}

// The manager is a member, so each test starts with a fresh one, and the pointer found at the
// start is put back afterwards.
class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
    }
    // Layers go first, while g_pActionManager still points at the fixture's manager, and the
    // pointer is restored last. ListedCloud objects local to a test body are already destroyed by
    // now, so DestroyAll meets only layers that Create made.
    void TearDown() override {
        EffectCloud::DestroyAll();
        actions.DestroyAll();
        g_pActionManager = previous;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
};

TEST(CloudNoise, SeedsPassesAndStretch) {
    const EffectCloudNoiseDesc base{1234, 8, 0.25f, 0.15f, 0.0f, 1.0f};
    // Whole vectors are compared for exact equality, so the builder must depend on nothing but the
    // description, not on a random state left by the first call.
    EXPECT_EQ(Field(base), Field(base)) << "one non-zero seed, one field";
    EffectCloudNoiseDesc zero = base, fixed = base;
    zero.seed = 0;
    fixed.seed = kCloudNoiseFixedSeed;
    EXPECT_EQ(Field(zero), Field(fixed)) << "seed 0 stands for the fixed seed";
    EXPECT_NE(Field(zero), Field(base));

    EffectCloudNoiseDesc many = base, most = base, fewer = base;
    // 1000 shows that the count is clamped and not cut to a byte: 1000 modulo 256 would be 232
    // passes. The 254 case shows that the limit really is 255, since a lower clamp would make
    // those two fields equal as well.
    many.blurPasses = 1000;
    most.blurPasses = 255;
    fewer.blurPasses = 254;
    EXPECT_EQ(Field(many), Field(most)) << "passes stop at 255";
    EXPECT_NE(Field(most), Field(fewer));

    EffectCloudNoiseDesc ranged = base;
    ranged.minimum = 0.25f;
    ranged.maximum = 0.75f;
    const std::vector<float> f = Field(ranged);
    float lo = f[0], hi = f[0];
    // The comma joins both assignments into the loop's one statement, so lo and hi are each
    // updated for every value. The exact ends 0.25 and 0.75 mean that the field is stretched over
    // the whole range and not merely clipped to it.
    for (float v : f) lo = std::fmin(lo, v), hi = std::fmax(hi, v);
    EXPECT_FLOAT_EQ(lo, 0.25f);
    EXPECT_FLOAT_EQ(hi, 0.75f);
}

TEST(CloudCurve, EndsAndDegenerateMiddlePoints) {
    struct Case {
        float curveX, curveY;
    };
    // CurveX 0 and 1 put the middle point straight above or below an end point, so one of the two
    // segments has no width and a plain slope would divide by zero. Ends and order must hold there
    // too.
    const Case cases[] = {{0.5f, 0.7f}, {0.0f, 0.7f}, {1.0f, 0.3f}};
    for (const Case& c : cases) {
        EffectCloudParams p = EffectCloud::GetDefaultParams();
        p.CurveX = c.curveX;
        p.CurveY = c.curveY;
        uint8_t curve[kCloudCurveWidth][2];
        EffectCloud::BuildCurve(p, curve);
        EXPECT_EQ(curve[0][0], 0) << c.curveX;
        EXPECT_EQ(curve[0][1], 0) << c.curveX;
        // 254 is accepted as well as 255 because the conversion to a byte may cut off a value just
        // under 1.
        EXPECT_GE(curve[63][1], 254) << c.curveX;
        for (uint32_t i = 1; i < kCloudCurveWidth; ++i) EXPECT_GE(curve[i][0], curve[i - 1][0]) << i;
    }
    // The default middle point lifts the middle of the brightness curve above the straight line.
    uint8_t curve[kCloudCurveWidth][2];
    EffectCloud::BuildCurve(EffectCloud::GetDefaultParams(), curve);
    // On a straight line entry 31 of 63 would be 255 x 31 / 63, about 125, so a value above 128
    // can only come from the raised middle point.
    EXPECT_GT(curve[31][1], 128);
    // The first channel does not end at 255: 255 x 0.9 is 229.5, and the cast cuts it to 229.
    EXPECT_EQ(curve[63][0], uint8_t(255.0f * (1.0f - 0.1f)));
}

TEST_F(CloudTest, TheListRunsHighestFirstKeepsCreationOrderAndFindsFreeIds) {
    // Made in the order 100, 500, 300, 300, so the insertion has to work at the end, at the front
    // and between neighbours. The two equal heights show that a newcomer goes behind a layer of
    // its own height. Ids 0, 1, 3 and 4 leave 2 as the lowest gap.
    ListedCloud low(0, 100.0f), high(1, 500.0f), sameA(3, 300.0f), sameB(4, 300.0f);
    EXPECT_EQ(EffectCloud::GetByIndex(0), &high);
    EXPECT_EQ(EffectCloud::GetByIndex(1), &sameA);
    EXPECT_EQ(EffectCloud::GetByIndex(2), &sameB);
    EXPECT_EQ(EffectCloud::GetByIndex(3), &low);
    // An index past the end or below zero gives null, so a caller can step through the list until
    // null appears.
    EXPECT_EQ(EffectCloud::GetByIndex(4), nullptr);
    EXPECT_EQ(EffectCloud::GetByIndex(-1), nullptr);
    EXPECT_EQ(EffectCloud::FindById(3), &sameA);
    EXPECT_EQ(EffectCloud::GetFreeId(), 2);
}

TEST_F(CloudTest, TheClockRunsAtTheTimeScaleFromTheStartTime) {
    ListedCloud c(0, 1.0f);
    EffectCloudParams p = c.Params();
    p.StartTime = 2.0f;
    p.TimeScale = 0.5f;
    c.SetParams(p);
    // The step is group scale times game speed, here 2 x 3 = 6 frames. Elapsed keeps these raw
    // frames, while Time applies the scale and then adds the start: 6 x 0.5 + 120 = 123, where the
    // start time of 2 counts as 2 x 60 frames.
    actions.m_groupScale[0] = 2.0f;
    actions.m_gameSpeed = 3;
    EffectCloud::UpdateAll();  // 2 x 3 frames
    EXPECT_FLOAT_EQ(c.Elapsed(), 6.0f);
    EXPECT_FLOAT_EQ(c.Time(), 6.0f * 0.5f + 120.0f);
    // The cloud action drives the same step.
    ASSERT_EQ(EnsureCloudAction(), 1);
    // The second step adds another 6 frames to the same counter, giving 12. An action that did not
    // advance the layers would leave it at 6.
    CActEffectCloud::Instance()->Update();
    EXPECT_FLOAT_EQ(c.Elapsed(), 12.0f);
}

// The cloud action only advances and draws: the sky and every layer keep the sun their data gave.
TEST_F(CloudTest, TheCloudActionLeavesTheSkyAndEveryLayerTheSunOfTheirData) {
    ListedCloud low(0, 100.0f), high(1, 500.0f);
    EffectCloudParams p = low.Params();
    p.SunDirection[0] = 0.0f, p.SunDirection[1] = 1.0f, p.SunDirection[2] = 0.0f;
    low.SetParams(p);
    high.SetParams(p);
    EffectSkyScatter sky;
    // Instance returns a reference to the global pointer, so a sky on the stack can be plugged in
    // without building its grid. The pointer is cleared at the end of the test, before sky leaves
    // scope, so that it does not point at a dead object.
    EffectSkyScatter::Instance() = &sky;
    float skySun[3];
    // The direction is copied out before any update; comparing through Params afterwards would
    // only compare the live values with themselves.
    std::memcpy(skySun, sky.Params().SunDirection, sizeof skySun);
    ASSERT_EQ(EnsureCloudAction(), 1);
    CActEffectCloud* action = CActEffectCloud::Instance();
    for (int frame = 0; frame < 3; ++frame) action->Update();
    for (const EffectCloud* c : {static_cast<const EffectCloud*>(&low), static_cast<const EffectCloud*>(&high)})
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c->Params().SunDirection[i], p.SunDirection[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sky.Params().SunDirection[i], skySun[i]) << i;
    EffectSkyScatter::Instance() = nullptr;
}

TEST(CloudTables, RecordsStayInsideTheirTable) {
    EffectCloudParamTable* table = nullptr;
    ASSERT_TRUE(EffectCloud::AllocParamTable(&table, 2));
    EXPECT_EQ(table->count, 2u);
    EXPECT_EQ(table->recordSize, 192u);
    EffectCloudParams p = EffectCloud::GetDefaultParams();
    p.Height = 42.0f;
    EXPECT_TRUE(EffectCloud::SetParamRecord(table, 1, p));
    EXPECT_EQ(table->Records()[1].Height, 42.0f);
    // Valid indices are 0 to count - 1. With two records index 2 is refused with false and nothing
    // past the block is written.
    EXPECT_FALSE(EffectCloud::SetParamRecord(table, 2, p)) << "index n is past the table";
    // Takes the address of the pointer so that it can set the caller's copy to null after freeing.
    EffectCloud::FreeParamTable(&table);
    EXPECT_EQ(table, nullptr);

    const std::vector<EffectCloudParams> two(2, EffectCloud::GetDefaultParams());
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
    };
    // One byte is missing from the last record, while the header still announces two full ones.
    std::vector<uint8_t> shortBlock = zelk_test::WriteCloudParamTable(two);
    shortBlock.pop_back();
    // An empty table is valid. Refused are a count of 3 with two records behind it, a count so
    // large that its product with 192 does not fit 32 bits, a record size other than 192, the
    // shortened block, and a block too small for the header.
    const Case cases[] = {
        {zelk_test::WriteCloudParamTable(two), true},
        {zelk_test::WriteCloudParamTable({}), true},
        {zelk_test::WriteCloudParamTable(two, 3), false},
        {zelk_test::WriteCloudParamTable(two, 0xFFFFFFFF), false},
        {zelk_test::WriteCloudParamTable(two, -1, 191), false},
        {shortBlock, false},
        {std::vector<uint8_t>(4, 0), false},
    };
    // A good table seen through a size that ends inside its header is no table.
    const std::vector<uint8_t> good = zelk_test::WriteCloudParamTable(two);
    EXPECT_EQ(EffectCloud::CheckParamTable(good.data(), 4), nullptr);
    // Without an action manager no cloud can be made: the table stops with false at its first record.
    CActionManager* const savedActions = g_pActionManager;
    // This test has no fixture, so it saves the pointer itself and puts it back before the
    // remaining checks. Nothing between the two steps may leave the function early, which is why
    // only EXPECT is used there.
    g_pActionManager = nullptr;
    EXPECT_FALSE(EffectCloud::CreateFromTable(EffectCloud::CheckParamTable(good.data(), good.size())));
    EXPECT_EQ(EffectCloud::First(), nullptr);
    g_pActionManager = savedActions;
    for (const Case& c : cases)
        EXPECT_EQ(EffectCloud::CheckParamTable(c.bytes.data(), c.bytes.size()) != nullptr, c.ok) << c.bytes.size();
}

TEST(CloudSun, AttenuationKeepsTheMeanAndPassesALowSun) {
    const float white[4] = {1, 1, 1, 0.5f};
    float out[4];
    // A sun at height 0 is the low case: the colour passes through unchanged, fourth component
    // included.
    const float low[4] = {1, 0, 0, 0};
    EffectCloud::AttenuateSun(out, low, white);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[3], 0.5f);
    const float high[4] = {0, 0.5f, 0, 0};
    EffectCloud::AttenuateSun(out, high, white);
    // Attenuation shifts light between the channels without losing any: white sums to 3 before and
    // after, so red ends above 1 when blue falls below it.
    EXPECT_NEAR(out[0] + out[1] + out[2], 3.0f, 1e-5f);
    EXPECT_GT(out[0], out[2]) << "blue is dimmed most";
    EXPECT_EQ(out[3], 0.5f);
}

TEST_F(CloudTest, ThePassesSendThresholdAndShadeConstants) {
    ListedCloud c(0, 1.0f);
    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    EffectCloudParams p = c.Params();
    // Register 208 holds 1 / (high - low) and 209 holds -low. Equal thresholds would divide by
    // zero, so the scale falls back to 1 and the offset stays -0.6. With 0.5 and 1.0 the scale is
    // 1 / 0.5 = 2.
    p.ThresholdLow = p.ThresholdHigh = 0.6f;
    c.SetParams(p);
    c.DrawNoisePass();
    EXPECT_FLOAT_EQ(ctx->ps_registers[208].v[0], 1.0f) << "equal thresholds use scale 1";
    EXPECT_FLOAT_EQ(ctx->ps_registers[209].v[0], -0.6f);
    p.ThresholdLow = 0.5f;
    p.ThresholdHigh = 1.0f;
    c.SetParams(p);
    c.DrawNoisePass();
    EXPECT_FLOAT_EQ(ctx->ps_registers[208].v[0], 2.0f);

    // A sun below 0.05 shades as if it stood at 0.05: its height is raised, then it is normalised again.
    auto shade = [&](float y) {
        // Works on a copy of p, so each call changes only the sun. The vector passed is
        // deliberately not of unit length, which makes the pass normalise it.
        EffectCloudParams q = p;
        q.SunDirection[0] = 2.0f, q.SunDirection[1] = y, q.SunDirection[2] = 0.0f;
        c.SetParams(q);
        c.DrawShadePass();
        return ctx->vs_registers[224];
    };
    // Here x is about 0.989. Raising y to 0.05 makes the length about 0.990, so the second
    // normalising gives Lx near 0.9987 and Ly near 0.0505. The offset depends on Lx / Ly, about
    // 19.8; without the lower limit it would change sign for a sun below the horizon.
    const float x = 2.0f / std::sqrt(4.0f + 0.09f);  // (2, -0.3) normalised, then y = 0.05
    const float l = std::sqrt(x * x + 0.0025f);
    const float Lx = x / l, Ly = 0.05f / l;
    const vqd::float4 below = shade(-0.3f);
    EXPECT_NEAR(below.v[0], p.ShadeHeight / Ly * Lx / p.ScaleU, 1e-4f);
    // For the sun (2, 1, 0) the normalising cancels out of Lx / Ly, which is 2, so the long
    // expression comes to 2 x ShadeHeight / ScaleU.
    const vqd::float4 above = shade(1.0f);
    EXPECT_NEAR(above.v[0], p.ShadeHeight / 0.5f * 2.0f / p.ScaleU * 0.5f * 2.0f / 2.0f, 1e-4f);
    EXPECT_FALSE(recording.draws().empty());
}

TEST_F(CloudTest, CreatedLayersOwnTheirTexturesAndTheGrid) {
    zelk_test::ScopedGraphics graphics;
    EffectCloudDesc desc;
    EffectCloud::FillDefaultDesc(&desc);
    // A fixed non-zero seed lets the test build the same field again further down and compare it
    // with the texture.
    desc.params.NoiseSeed = 77;
    EffectCloud* a = EffectCloud::Create(desc);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(CActEffectCloud::Instance(), nullptr) << "a layer makes sure the cloud action runs";
    EXPECT_NE(a->NoiseTexture(), -1);
    EXPECT_NE(a->CurveTexture(), -1);
    // The curve is sampled with linear filtering: its two channels are normalised bytes.
    const vqd::cgs_texture* curve = vqd::cgs_texture_get(uint32_t(a->CurveTexture()) + 1);
    ASSERT_NE(curve, nullptr);
    // Only the low byte of the format word is compared; the remaining bits are left out of the
    // check.
    EXPECT_EQ(curve->format & 0xFFu, 49u) << "two-channel 8-bit normalised";
    ASSERT_NE(a->Grid(), nullptr);
    EXPECT_EQ(a->Grid()->id.columns, 65u);
    EXPECT_EQ(a->Grid()->id.rows, 37u);
    // The texture holds the field's bytes row by row.
    EffectCloudNoiseDesc noise{77, desc.params.NoiseBlurPasses, desc.params.NoiseBlurWeight, desc.params.NoiseJitter,
                               0.0f, 1.0f};
    const std::vector<float> field = Field(noise);
    // The first, a middle and the last row are read at column 3, so a wrong row pitch would show:
    // row 7 is field entry 7 x 16 + 3 = 115. The cast cuts off, as the texture's bytes must.
    for (uint32_t y : {0u, 7u, 15u})
        EXPECT_EQ(zelk_test::ScopedGraphics::TexelByte(a->NoiseTexture(), 3, y), uint8_t(255.0f * field[y * 16 + 3]))
            << y;

    // A table adds layers under the lowest free ids.
    const std::vector<EffectCloudParams> two(2, desc.params);
    // The first layer already holds id 0, so the two records must receive 1 and 2.
    const std::vector<uint8_t> bytes = zelk_test::WriteCloudParamTable(two);
    ASSERT_TRUE(EffectCloud::CreateFromTable(EffectCloud::CheckParamTable(bytes.data(), bytes.size())));
    ASSERT_NE(EffectCloud::FindById(1), nullptr);
    ASSERT_NE(EffectCloud::FindById(2), nullptr);
    // Deleting a layer takes it out of the list by itself, and its id is free again at once.
    delete a;
    EXPECT_EQ(EffectCloud::FindById(0), nullptr);
    EXPECT_EQ(EffectCloud::GetFreeId(), 0);
    // Called here and not left to TearDown, because graphics ends with this function and the
    // layers still hold textures.
    EffectCloud::DestroyAll();
    EXPECT_EQ(EffectCloud::First(), nullptr);
}

TEST_F(CloudTest, SkyModelPathsAndPhases) {
    EffectSkyScatter sky;
    sky.SetParams(EffectSkyScatter::GetDefaultParams());
    const float R = 6378.0f, H = 17.0f;
    // With R + H = 6395, (R + H) x H is 108715. Straight up the path is about 8.5, and towards the
    // horizon, in the next check, it is about 329.7. The looser tolerance here allows for
    // subtracting two large, nearly equal floats.
    EXPECT_NEAR(sky.PathLength(1.0f), std::sqrt((R + H) * H + R * R) - R, 1e-2f);
    EXPECT_NEAR(sky.PathLength(0.0f), std::sqrt((R + H) * H), 1e-3f);

    // One degree from the sun the first term times (1 + mu^2) is its scale.
    const float* p1 = sky.Phase1();
    const float mu = -std::cos(3.14159265f / 180.0f);  // mu is minus the cosine to the sun
    const float P1 = p1[0] * std::pow(p1[1] + p1[2] * mu, -1.5f);
    EXPECT_NEAR(P1 * (1.0f + mu * mu), 1.0f, 1e-3f);

    // The default sun direction is not unit length: the colour towards it stays finite.
    const float s = 1.0f / std::sqrt(3.0f);
    const float towards[3] = {s, -s, -s};  // mu = 1 for the normalised (-1, 1, 1)
    float colour[4];
    sky.EvaluateColour(colour, towards);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(colour[i])) << i;
    const float up[3] = {0, 1, 0};
    sky.EvaluateColour(colour, up);
    EXPECT_GT(colour[2], sky.Params().AmbientColour[2]);
}

TEST_F(CloudTest, OneSkyAtATimeWithItsGrid) {
    zelk_test::ScopedGraphics graphics;
    EffectSkyScatter* sky = EffectSkyScatter::Create(EffectSkyScatter::GetDefaultParams());
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(EffectSkyScatter::Instance(), sky);
    ASSERT_NE(sky->Grid(), nullptr);
    // The grid counts vertices, one more than the cells: the default of 96 columns gives 97.
    EXPECT_EQ(sky->Grid()->id.columns, 97u);
    EXPECT_EQ(sky->Grid()->id.rows, 55u);
    // The refused call must also leave the first sky in place, which the next line checks.
    EXPECT_EQ(EffectSkyScatter::Create(EffectSkyScatter::GetDefaultParams()), nullptr) << "a second sky is refused";
    EXPECT_EQ(EffectSkyScatter::Instance(), sky);
    EffectSkyScatter::DestroyInstance();
    EXPECT_EQ(EffectSkyScatter::Instance(), nullptr);
    EffectSkyScatter::DestroyInstance();  // nothing left: nothing happens
}

TEST(SkyParams, ReadInEitherByteOrderAndRefuseBadBlocks) {
    EffectSkyScatterParams p = EffectSkyScatter::GetDefaultParams();
    p.ShaderVariant = 7;
    // Writer and reader get the same flag, so each order is tested as a round trip. A block one
    // byte short is refused in both.
    for (bool big : {false, true}) {
        const std::vector<uint8_t> bytes = zelk_test::WriteSkyScatterParams(p, big);
        EffectSkyScatterParams out{};
        ASSERT_TRUE(ReadSkyScatterParams(&out, bytes.data(), bytes.size(), big)) << big;
        EXPECT_EQ(out.ShaderVariant, 7);
        EXPECT_EQ(out.GridColumns, 96);
        EXPECT_FLOAT_EQ(out.Transmittance[1], 0.825f);
        EXPECT_FALSE(ReadSkyScatterParams(&out, bytes.data(), bytes.size() - 1, big));
    }
    // The block has its full size, so only the check of the values can refuse it.
    p.GridRows = 0;
    const std::vector<uint8_t> bad = zelk_test::WriteSkyScatterParams(p, false);
    EffectSkyScatterParams out{};
    EXPECT_FALSE(ReadSkyScatterParams(&out, bad.data(), bad.size(), false)) << "a grid needs a row";
}

// Row-vector transform of a point by a view matrix.
void ViewPoint(float* out, const float* p, const float (*v)[4]) {
    // The translation is in row 3, and w is taken as 1 and not computed, which is enough for a
    // view matrix but not for a projection.
    for (int c = 0; c < 3; ++c) out[c] = p[0] * v[0][c] + p[1] * v[1][c] + p[2] * v[2][c] + v[3][c];
}

// What one callback saw. It has to be copied during the call, since the next face overwrites the
// bound target and both matrices.
struct FaceSeen {
    uint64_t boundKey;
    float forward[3];  // eye + direction in view space
    float up[3];       // eye + up in view space
    float p00, p11;
};

TEST(EffectCubeFaces, EachFaceLooksAlongItsDirectionFromTheCameraAndViewAndProjectionComeBack) {
    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    // An oblique camera away from the origin: a face drawn from the origin, or a camera that is
    // not restored, would give different numbers.
    const float eye[3] = {3.0f, 5.0f, -7.0f}, at[3] = {4.0f, 5.0f, -6.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    vqd::gs_set_view_look_at(eye, at, up);
    vqd::gs_set_perspective(0x2000, 0.1f, 100.0f, 16.0f / 9.0f);
    const vqd::matrix4 view = ctx->transform.view, projection = ctx->transform.projection;
    // The callback is a lambda without captures so that it can turn into a plain function pointer;
    // everything it needs travels through the void pointer as this struct.
    struct Run {
        vqd::render_context* ctx;
        const float* eye;
        std::vector<FaceSeen> seen;
    } run{ctx, eye, {}};
    constexpr int32_t kTarget = 77, kArgument = 3;
    DrawEffectCubeFaces(
        kTarget, kArgument,
        [](void* self) {
            auto* r = static_cast<Run*>(self);
            // The face number is the count of earlier calls, so the test also relies on the faces
            // being drawn in the order 0 to 5.
            const int32_t face = int32_t(r->seen.size());
            const EffectCubeFace& f = EffectCubeFaceOf(face);
            FaceSeen s{};
            s.boundKey = r->ctx->bound_target_key;
            // Points one unit from the eye turn directions into positions that the view matrix can
            // move. For face 1 the point is (4, 5, -7), which must land at (0, 0, -1) in view
            // space.
            const float ahead[3] = {r->eye[0] + f.direction[0], r->eye[1] + f.direction[1], r->eye[2] + f.direction[2]};
            const float above[3] = {r->eye[0] + f.up[0], r->eye[1] + f.up[1], r->eye[2] + f.up[2]};
            ViewPoint(s.forward, ahead, r->ctx->transform.view.m);
            ViewPoint(s.up, above, r->ctx->transform.view.m);
            s.p00 = r->ctx->transform.projection.m[0][0];
            s.p11 = r->ctx->transform.projection.m[1][1];
            r->seen.push_back(s);
        },
        &run);
    // The faces -x, +x, +y, -y, +z, -z with their up vectors.
    const float directions[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float ups[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    ASSERT_EQ(run.seen.size(), 6u);
    for (int32_t i = 0; i < 6; ++i) {
        const FaceSeen& s = run.seen[size_t(i)];
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(EffectCubeFaceOf(i).direction[k], directions[i][k]) << i;
            EXPECT_FLOAT_EQ(EffectCubeFaceOf(i).up[k], ups[i][k]) << i;
        }
        // The target is in the upper half, the argument from bit 8 and the face in the low bits.
        // Face 2 with argument 3 gives 0x302 below the target.
        EXPECT_EQ(s.boundKey, uint64_t(kTarget) << 32 | uint32_t(i | kArgument << 8)) << i;
        // Right-handed: the face looks down -z of its view, its up is +y.
        EXPECT_NEAR(s.forward[0], 0.0f, 1e-5f) << i;
        EXPECT_NEAR(s.forward[1], 0.0f, 1e-5f) << i;
        EXPECT_NEAR(s.forward[2], -1.0f, 1e-5f) << i;
        EXPECT_NEAR(s.up[1], 1.0f, 1e-5f) << i;
        // A quarter turn at aspect 1 has both scale entries 1.
        EXPECT_NEAR(s.p00, 1.0f, 1e-4f) << i;
        EXPECT_NEAR(s.p11, 1.0f, 1e-4f) << i;
    }
    // Compared byte for byte, so the saved matrices have to be put back as they were and not
    // calculated anew.
    EXPECT_EQ(std::memcmp(&ctx->transform.view, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&ctx->transform.projection, &projection, sizeof projection), 0);
}

class CloudCubeTest : public render_test::RenderBackend {
protected:
    // The render thread is stopped after it has gone idle, so that recording happens in the
    // current context, whose packet buffer FaceBinds reads directly.
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
        previous_ = g_pActionManager;
        g_pActionManager = &actions_;
    }
    // Layers and sky are destroyed before the base class takes the backend down, since they hold
    // graphics resources.
    void TearDown() override {
        EffectCloud::DestroyAll();
        EffectSkyScatter::DestroyInstance();
        actions_.DestroyAll();
        g_pActionManager = previous_;
        RenderBackend::TearDown();
    }
    // The subs of the binds of the cube target recorded while f runs, in order.
    template <typename F>
    std::vector<uint32_t> FaceBinds(int32_t cube, F f) {
        // The cursor before f marks where its packets start. The walk assumes that everything f
        // records lands in one contiguous stretch up to the new cursor.
        const uint8_t* at = c_->cursor;
        f();
        std::vector<uint32_t> subs;
        while (at < c_->cursor) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(at);
            if (uint32_t(p->class_word & 0xFFFFFFFFu) == vqd::kPacketRtBindTex) {
                const auto* b = reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p);
                // Binds of other targets are skipped, so restoring the previous target does not
                // disturb the expected list.
                if (b->target == uint32_t(cube)) subs.push_back(b->sub);
            }
            // An offset of 0 marks the end of the chain; stepping on by 0 would loop for ever.
            if (p->next_offset == 0) break;
            at += p->next_offset;
        }
        return subs;
    }
    vqd::render_context* c_ = nullptr;
    CActionManager actions_;
    CActionManager* previous_ = nullptr;
};

TEST_F(CloudCubeTest, TheCloudAndTheSkyDrawIntoTheSixFacesAndLeaveTheViewAsItWas) {
    const int32_t cube = vqd::gs_create_render_cube_texture(16, nullptr, 0, 1);
    ASSERT_GE(cube, 0);
    EffectCloudDesc desc;
    EffectCloud::FillDefaultDesc(&desc);
    desc.params.NoiseSeed = 5;
    EffectCloud* cloud = EffectCloud::Create(desc);
    ASSERT_NE(cloud, nullptr);
    EffectSkyScatter* sky = EffectSkyScatter::Create(EffectSkyScatter::GetDefaultParams());
    ASSERT_NE(sky, nullptr);
    const float eye[3] = {1.0f, 2.0f, 3.0f}, at[3] = {1.0f, 2.0f, 2.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    vqd::gs_set_view_look_at(eye, at, up);
    vqd::gs_set_perspective(0x2000, 0.1f, 100.0f, 1.5f);
    const vqd::matrix4 view = c_->transform.view, projection = c_->transform.projection;
    // Argument 2 shifted by 8 bits is 0x200, plus the face from 0 to 5.
    const std::vector<uint32_t> want = {0x200, 0x201, 0x202, 0x203, 0x204, 0x205};
    EXPECT_EQ(FaceBinds(cube, [&] { cloud->DrawToCube(cube, 2); }), want);
    EXPECT_EQ(std::memcmp(&c_->transform.view, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&c_->transform.projection, &projection, sizeof projection), 0);
    EXPECT_EQ(FaceBinds(cube, [&] { sky->DrawToCube(cube, 2); }), want);
    EXPECT_EQ(std::memcmp(&c_->transform.view, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&c_->transform.projection, &projection, sizeof projection), 0);
    // The cube is unbound before it is released, so the context is not left with a released
    // texture as its target.
    vqd::gs_bind_render_target(0, 0);
    vqd::gs_release_texture(cube);
}

TEST(SolarCycle, LayersTakeTheUnitSunAndItsDimmedColour) {
    EffectSolarCycle cycle;
    cycle.day = 172.0f;
    cycle.hour = 12.0f;
    float direction[4];
    // Day and hour are passed as fractions of a year and a day: 172 / 365 is about 0.471 and 12 /
    // 24 is 0.5. SetSun must reach the same sun from the cycle alone.
    cycle.SunDirection(direction, cycle.day / 365.0f, cycle.hour / 24.0f);
    EffectSkyScatter sky;
    sky.SetSun(cycle);
    const float* d = sky.Params().SunDirection;
    EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-5f);
    const float white[4] = {1, 1, 1, 0};
    float colour[4];
    cycle.AttenuateLight(colour, direction, white);
    // The sky's sun colour must equal white light dimmed for this direction. Blue is checked, and
    // the next line makes sure that it was dimmed at all.
    EXPECT_FLOAT_EQ(sky.Params().SunColour[2], colour[2]);
    EXPECT_LT(colour[2], 1.0f);
}

}  // namespace effect_cloud_test
}  // namespace
