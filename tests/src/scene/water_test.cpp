/*
 * Checks the shared water state, the ripple list and the drawing of ripples into height fields,
 * all through static calls on process-wide state. The plain fixture sets a known water level and
 * makes the ripple manager, which is enough for tests of logic alone. A derived fixture adds a
 * render context of its own, so register binds can be read back without drawing. The last fixture
 * runs on the headless backend, where the field textures exist, and reads the recorded draw
 * packets. Because the state is shared, each fixture resets it both before and after a test.
 */
#include "src/scene/water.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_thread.h"
#include "port/display_info_request.h"
#include "src/render_target/render_target.h"
#include "tests/engine/gs/render_fixture.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_waterface.h"
#include "src/wanderer/random15.h"

namespace {

struct WaterTest : ::testing::Test {
    void SetUp() override {
        WaterState::Reset();
        // The heights in the ripple tests are chosen around this level of 2.
        WaterState::SetWaterLevel(2.0f);
        CRippleManager::Create();
    }
    void TearDown() override { WaterState::Reset(); }
};

TEST_F(WaterTest, TheReflectionLivesWhileAnyRequesterHoldsIt) {
    // Each requester holds the reflection separately: releasing 0 leaves it to 1, and only the
    // second release ends it. With no reflection the matrix getter answers 0, here even for a null
    // output pointer.
    WaterState::EnableReflection(0);
    WaterState::EnableReflection(1);
    WaterState::DisableReflection(0);
    EXPECT_TRUE(WaterState::HasReflection());
    WaterState::DisableReflection(1);
    EXPECT_FALSE(WaterState::HasReflection());
    EXPECT_EQ(WaterState::GetReflectionMatrix(nullptr), 0);
}

TEST_F(WaterTest, TheLevelMirrorsAboutThePlaneYEqualsLevel) {
    WaterState::EnableReflection(0);
    // The level changes after the reflection was enabled, so the matrix has to follow the current
    // level and not the one in force at enabling.
    WaterState::SetWaterLevel(3.0f);
    float m[16];
    ASSERT_EQ(WaterState::GetReflectionMatrix(m), 1);
    // A point at height 5 mirrors to height 1: y' = -y + 2 x level.
    const float y = 5.0f;
    // With m[5] = -1 and m[13] = 2 x 3 = 6 this gives -5 + 6 = 1. The offset sits in m[13], so
    // points are rows multiplied from the left.
    EXPECT_FLOAT_EQ(y * m[5] + m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
}

TEST_F(WaterTest, RipplesAreRefusedAboveTheWaterAndCutWhereSpheresMeetIt) {
    // The limit is inclusive: a ripple exactly at level 2 is taken, one at 2.01 is refused.
    const float at[3] = {0, 2.0f, 0}, above[3] = {0, 2.01f, 0};
    EXPECT_EQ(CRippleManager::AddRipple(at, 1, 1, 0), 1);
    EXPECT_EQ(CRippleManager::AddRipple(above, 1, 1, 0), 0);
    // The centre is 1 above the water and the radius is 2, so the water cuts a circle of radius
    // sqrt(4 - 1) = 1.732, which is 2 x sqrt(0.75).
    const float centre[3] = {0, 3.0f, 0};
    ASSERT_EQ(CRippleManager::AddRippleSphere(centre, 2.0f, 1, 0), 1);
    // New ripples join the end of the list and refused ones leave no record, so the sphere's
    // ripple comes straight after the first one.
    const RippleRecord* r = CRippleManager::FirstRipple()->next;
    EXPECT_NEAR(r->radius, 2.0f * std::sqrt(0.75f), 1e-5f);
    // This centre is 3 above the water, more than the radius of 2, so the sphere does not reach
    // it.
    const float far[3] = {0, 5.0f, 0};
    EXPECT_EQ(CRippleManager::AddRippleSphere(far, 2.0f, 1, 0), 0);
    // The path from height 4 to height 0 passes level 2 halfway, at x = 2. The path to dry ends at
    // height 3 and never gets down to the water.
    const float from[3] = {0, 4, 0}, to[3] = {4, 0, 0}, dry[3] = {4, 3, 0};
    ASSERT_EQ(CRippleManager::AddRippleCrossing(from, to, 1, 1, 0), 1);
    EXPECT_FLOAT_EQ(r->next->position[0], 2.0f);
    EXPECT_EQ(CRippleManager::AddRippleCrossing(from, dry, 1, 1, 0), 0);
}

TEST_F(WaterTest, ARippleAgesThroughFourStepsAndAOneShotLeavesAfterOne) {
    const float p[3] = {0, 0, 0};
    CRippleManager::AddRipple(p, 1, 1, 0);
    // The last argument makes this ripple a one-shot: the first step removes it, while the other
    // one stays for four.
    CRippleManager::AddRipple(p, 1, 1, 1);
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::RippleCount(), 1u);
    CRippleManager::Step();
    CRippleManager::Step();
    // Age counts completed steps, so 3 is the highest age still found in the list; the next step
    // removes the ripple.
    EXPECT_EQ(CRippleManager::FirstRipple()->age, 3);
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::RippleCount(), 0u);
    CRippleManager::AddRipple(p, 1, 1, 0);
    EXPECT_EQ(CRippleManager::RippleCount(), 1u) << "the list takes ripples again once emptied";
}

TEST_F(WaterTest, WaveScrollIsPerFrame) {
    // Speeds go in per second and come back per frame: 60 / 60 = 1. A scroll of zero on both axes
    // counts as off.
    WaterState::SetWaveScroll(60.0f, 0.0f);
    EXPECT_EQ(WaterState::IsWaveScrollOn(), 1);
    EXPECT_FLOAT_EQ(WaterState::GetWaveScroll()[0], 1.0f);
    WaterState::SetWaveScroll(0.0f, 0.0f);
    EXPECT_EQ(WaterState::IsWaveScrollOn(), 0);
}

TEST(RippleColourTest, NewRipplesPushDownAndLeavingOnesLiftByTheirStrength) {
    struct Case {
        int32_t age;
        float strength;
        uint32_t want;
    };
    // Only the low byte varies. At age 0 it is (1 - strength) x 128, so 0.5 gives 64 (0x40) and -1
    // gives 256, held to 255. At age 3 it is 128 + 127 x strength, so -1 gives 1 and 9 is held to
    // 255.
    const Case cases[] = {
        {0, 1.0f, 0xFF00FF00}, {0, 0.0f, 0xFF00FF80}, {0, 0.5f, 0xFF00FF40}, {0, -1.0f, 0xFF00FFFF},
        {0, -3.0f, 0xFF00FFFF},  // held to a byte
        {3, 1.0f, 0xFF00FFFF}, {3, 0.0f, 0xFF00FF80}, {3, -1.0f, 0xFF00FF01}, {3, 9.0f, 0xFF00FFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(RippleDiscColour(c.age, c.strength), c.want) << c.age << " " << c.strength;
}

// The water's binds and the area, on a render context of its own (no render backend: nothing is drawn).
struct WaterBindTest : WaterTest {
    void SetUp() override {
        WaterTest::SetUp();
        previous = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(context.get());
    }
    void TearDown() override {
        // The earlier context goes back before the fixture frees its own, otherwise the current
        // pointer would be left on a destroyed object.
        vqd::gs_set_current_render_context(previous);
        WaterTest::TearDown();
        // Making the ripple manager also makes this effect, so each test has to take it down
        // again.
        DestroyWaterfaceEffect();
    }
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previous = nullptr;
};

TEST_F(WaterBindTest, TheAreaMovesInFrontOfTheCameraWithASmallJitterAndTheHeightBindFollowsIt) {
    WaterState::SetRippleAreaSize(20.0f);
    CRippleManager::SetForwardOffset(1.0f);
    // A fixed seed makes the two jitter draws known numbers, which the expected centre below is
    // worked out from.
    g_Random15State = 0;
    const float eye[3] = {0, 5, 0}, target[3] = {0, 5, -10};
    CRippleManager::MoveArea(eye, target, 0x4000);  // sine 1: 20 x 0.5 / 1 + 1 = 11 ahead
    const CRippleManager* m = CRippleManager::Get();
    // This points into the manager's own array, so later reads through c show whatever MoveArea
    // has written since.
    const float* c = m->m_centres[m->m_current];
    // The height comes from the camera at 5, not from the water level of 2.
    EXPECT_NEAR(c[1], 5.0f, 1e-5f);
    // The jitter of the two draws of the shared generator (127, then 127 x 85 + 127 = 10922).
    EXPECT_NEAR(c[0], 127.0f * 0.03f * 32769.0f / 1073741824.0f, 1e-7f);
    // The first draw shifts x by about 0.000116 and the second shifts z by about 0.01, so z ends
    // near -10.99.
    EXPECT_NEAR(c[2], -11.0f + 10922.0f * 0.03f * 32769.0f / 1073741824.0f, 1e-6f);
    CRippleManager::BindHeightTexture();
    // The register carries the centre's x and z, then one over the area size, which is what turns
    // a world offset into a fraction of the area.
    EXPECT_FLOAT_EQ(context->vs_registers[224].v[0], c[0]);
    EXPECT_FLOAT_EQ(context->vs_registers[224].v[1], c[2]);
    EXPECT_FLOAT_EQ(context->vs_registers[224].v[2], 1.0f / 20.0f);
    EXPECT_EQ(CRippleManager::GetHeightTexture(), -1) << "no render backend: the fields could not be made";
    const float behind[3] = {0, 5, 0};
    // The values are copied because c would show any change itself. The exact comparison
    // afterwards also rules out a fresh jitter.
    const float before[3] = {c[0], c[1], c[2]};
    CRippleManager::MoveArea(eye, behind, 0x4000);
    EXPECT_EQ(c[0], before[0]) << "a camera without a direction leaves the area where it was";
}

TEST_F(WaterBindTest, TheReflectionCameraAndTheSurfaceObjectNeedTheirOwners) {
    const uint32_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint32_t out[16] = {};
    // A camera set while no reflection exists is dropped, so it has to be set again after
    // enabling.
    WaterState::SetReflectionCamera(block);
    EXPECT_EQ(WaterState::GetReflectionCamera(out), 0) << "no reflection: no camera";
    WaterState::EnableReflection(0);
    WaterState::SetReflectionCamera(block);
    EXPECT_EQ(WaterState::GetReflectionCamera(out), 1);
    // The last of the 16 words arriving shows that the whole block was copied.
    EXPECT_EQ(out[15], 16u);
    // Null clears the stored camera although the reflection itself is still enabled.
    WaterState::SetReflectionCamera(nullptr);
    EXPECT_EQ(WaterState::GetReflectionCamera(nullptr), 0);
    WaterState::SetRippleAreaSize(50.0f);
    WaterState::BindReflectionTexture();
    EXPECT_FLOAT_EQ(context->ps_registers[209].v[0], 0.5f);
    EXPECT_FLOAT_EQ(context->ps_registers[209].v[1], 1.0f);
    EXPECT_FALSE(WaterState::HasSurfaceObject());
    WaterState::CreateSurfaceObject();
    EXPECT_TRUE(WaterState::HasSurfaceObject());
    WaterState::DeleteSurfaceObject();
    EXPECT_FALSE(WaterState::HasSurfaceObject());
}

TEST_F(WaterBindTest, TheRippleManagerMakesTheWaterSurfaceEffectAndTellsItWhenItGoes) {
    EffectWaterface* water = GetWaterfaceEffect();
    ASSERT_NE(water, nullptr) << "made with the ripple manager";
    // The starting count is read and not assumed, so notices from set-up do not matter. The effect
    // outlives the manager, which is why it can still be read after Destroy.
    const uint32_t notices = water->rippleNotices;
    CRippleManager::Destroy();
    EXPECT_EQ(water->rippleNotices, notices + 1);
    CRippleManager::Destroy();
    EXPECT_EQ(water->rippleNotices, notices + 1) << "nothing to tell without a manager";
}

TEST_F(WaterBindTest, TextureSizeConstantsSkipEmptySlotsAndIndexesOutsideTheModel) {
    vqd::cgs_model model{};
    uint32_t handles[1] = {0};
    model.texture_handles = handles;
    model.texture_count = 1;
    vqd::cgs_model_part material{};
    material.textures[0] = 32767;  // no texture
    material.textures[1] = 7;      // outside the model's table
    // Filling the register with 9 first proves that the zeros are written and not merely left
    // over.
    for (float& f : context->ps_registers[208].v) f = 9.0f;
    SetTextureSizeConstants(&model, &material);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(context->ps_registers[208].v[i], 0.0f) << i;
}

// The ripple steps drawn on the headless backend, with the three fields made.
class RippleDrawTest : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        // The render thread is idle before it is switched off, and Draws then reads the packets on
        // the thread that recorded them.
        vqd::gs_set_render_thread_enabled(0);
        ctx = vqd::gs_current_render_context();
        ASSERT_NE(ctx, nullptr);
        Brix::record_display_size(1280, 720);
        // The targets are made again after the display size is recorded, so they do not keep a
        // size from an earlier test.
        RenderTargetDestroy();
        RenderTargetCreate();
        WaterState::Reset();
    }
    void TearDown() override {
        WaterState::Reset();
        DestroyWaterfaceEffect();
        RenderTargetDestroy();
        Brix::record_display_size(1920, 1080);
        RenderBackend::TearDown();
    }
    // The vertices of every immediate draw recorded while f runs, as floats, one list per draw.
    template <typename F>
    std::vector<std::vector<float>> Draws(F f, uint32_t stride) {
        // The cursor is where the next packet goes, so everything from here to its later position
        // was recorded by f.
        const uint8_t* start = ctx->cursor;
        f();
        std::vector<std::vector<float>> out;
        for (const uint8_t* at = start; at < ctx->cursor;) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(at);
            if ((p->class_word & 0xFFFFFFFFu) == vqd::kPacketDrawUp) {
                const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(p);
                // The stride is in bytes: 16 vertices of 16 bytes give 64 floats. The vertices lie
                // in frame memory outside the packet, and are copied so the lists do not depend on
                // it later.
                const uint32_t words = d->vertex_count * stride / 4;
                const auto* v = reinterpret_cast<const float*>(vqd::gs_frame_span(d->vertex_offset, words * 4u));
                out.emplace_back(v, v + words);
            }
            // A zero offset ends the chain; without this check the walk would stay on the same
            // packet for ever.
            if (p->next_offset == 0) break;
            at += p->next_offset;
        }
        return out;
    }
    // Gives the bits of a float unchanged, since a vertex keeps its packed colour in its fourth
    // float.
    static uint32_t Word(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return w;
    }
    vqd::render_context* ctx = nullptr;
};

TEST_F(RippleDrawTest, AStepScrollsTheOlderFieldsDrawsTheDiscsWhereTheRipplesAreAndKeepsTheEdgeFlat) {
    WaterState::SetWaterLevel(0.0f);
    WaterState::SetRippleAreaSize(16.0f);
    WaterState::SetWaveScroll(60.0f, -120.0f);  // (1, 0, -2) per frame
    CRippleManager::Create();
    CRippleManager* m = CRippleManager::Get();
    ASSERT_NE(m, nullptr);
    for (const CRenderTexture* t : m->m_textures) ASSERT_NE(t, nullptr);
    ASSERT_EQ(m->m_current, 0u);
    const float centres[3][4] = {{10, 0, 20, 0}, {18, 0, 4, 0}, {2, 0, 36, 0}};  // c, then q (c + 1) and p (c + 2)
    static_assert(sizeof centres == sizeof m->m_centres);
    // Centres are written directly because MoveArea would add its jitter, and the expected values
    // below need exact ones.
    std::memcpy(m->m_centres, centres, sizeof centres);
    // Field x runs against world x, (10 - 6) / 8 = 0.5, while field y follows world z, (22 - 20) /
    // 8 = 0.25.
    const float at[3] = {6, 0, 22};  // 4 left of and 2 beyond the centre: (0.5, 0.25) of the half size 8
    ASSERT_EQ(CRippleManager::AddRipple(at, 2.0f, 0.5f, 0), 1);
    CRenderTarget::Select(kRenderTargetMain);

    // Step 1 (ripple age 0): field, disc, band.
    std::vector<std::vector<float>> draws = Draws([] { CRippleManager::Step(); }, 16);
    ASSERT_EQ(draws.size(), 3u);
    // Each pair is an older centre minus the current one, over the area size, plus the scroll
    // since then: one frame for p, two for q. That gives (-0.4375, 0.875) and (0.625, -1.25).
    const float want224[4] = {(2 - 10) / 16.0f + 1 / 16.0f, (36 - 20) / 16.0f - 2 / 16.0f,
                              (18 - 10) / 16.0f + 2 / 16.0f, (4 - 20) / 16.0f - 4 / 16.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ctx->vs_registers[224].v[i], want224[i]) << i;
    EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain) << "the remembered target comes back";
    struct Corner {
        int vertex;
        float x, y;
    };
    const float r = 2.0f / 8.0f;  // the radius in the same units as the centre
    // Vertices 0, 4, 8 and 12 of the 16 are the quarter points of the circle. A failed ASSERT in
    // here leaves only the lambda, so the test goes on.
    auto checkDisc = [&](const std::vector<float>& disc, float radius, uint32_t colour, const char* what) {
        ASSERT_EQ(disc.size(), 16u * 4u) << what;
        const Corner corners[] = {{0, 0.5f + radius, 0.25f}, {4, 0.5f, 0.25f + radius}, {8, 0.5f - radius, 0.25f},
                                  {12, 0.5f, 0.25f - radius}};
        for (const Corner& c : corners) {
            EXPECT_NEAR(disc[size_t(c.vertex) * 4], c.x, 1e-4f) << what << " vertex " << c.vertex;
            EXPECT_NEAR(disc[size_t(c.vertex) * 4 + 1], c.y, 1e-4f) << what << " vertex " << c.vertex;
        }
        EXPECT_EQ(Word(disc[3]), colour) << what;
    };
    checkDisc(draws[1], r, 0xFF00FF40u, "new");  // blue (1 - 0.5) x 128
    const std::vector<float>& band = draws[2];
    ASSERT_EQ(band.size(), 16u * 4u);
    struct BandVertex {
        int vertex;
        float x, y;
        uint32_t colour;
    };
    // Each group of four vertices is one strip along an edge, from 1 on the outside to 0.9 inside.
    // Green rises from 0 to 255 across it.
    const BandVertex bandCases[] = {{0, -1, -1, 0x000000FFu}, {1, 1, -1, 0x000000FFu}, {2, 0.9f, -0.9f, 0x0000FFFFu},
                                    {3, -0.9f, -0.9f, 0x0000FFFFu}, {8, 1, 1, 0x000000FFu}, {14, -0.9f, -0.9f, 0x0000FFFFu}};
    for (const BandVertex& b : bandCases) {
        EXPECT_FLOAT_EQ(band[size_t(b.vertex) * 4], b.x) << b.vertex;
        EXPECT_FLOAT_EQ(band[size_t(b.vertex) * 4 + 1], b.y) << b.vertex;
        EXPECT_EQ(Word(band[size_t(b.vertex) * 4 + 3]), b.colour) << b.vertex;
    }
    // Steps 2 and 3 only age the ripple; step 4 writes field 0 again (same centre) with the leaving disc.
    for (int step = 2; step <= 3; ++step) EXPECT_EQ(Draws([] { CRippleManager::Step(); }, 16).size(), 2u) << step;
    ASSERT_EQ(m->m_current, 0u);
    draws = Draws([] { CRippleManager::Step(); }, 16);
    ASSERT_EQ(draws.size(), 3u);
    // The leaving disc shrinks to 0.9 x 0.25 = 0.225, and 63.5 is cut to 63, giving a low byte of
    // 191. The same step then removes the ripple.
    checkDisc(draws[1], 0.9f * r, 0xFF00FF80u + 63u, "leaving");  // blue 128 + 127 x 0.5
    EXPECT_EQ(CRippleManager::RippleCount(), 0u);
    EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain);
}

}  // namespace
