// The second gallery's explosion manager: culling against the view volume, batches of at most 128 quads
// that skip culled puffs, the larger shadow quads, nothing recorded without a visible puff, and the bounds
// of the visible puffs.
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/31Shooting2/shooting2_explosion.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"
#include "src/render_target/render_target.h"
#include "src/scene/culling.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/water_map.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// A view volume of 60 degrees looking down -z, installed for the test's life.
class ScopedViewVolume {
public:
    // The previous pointer is saved before the global is redirected, so scopes can nest and each
    // puts back what it found. The angle is integer division: 0x10000 / 6 gives 10922, a sixth of
    // 65536 units, which is the 60 degrees when 65536 units make a full turn.
    ScopedViewVolume() : saved_(g_pCullingFOV) {
        fov_.SetPerspective(0x10000 / 6, 0.1f, 1000.0f, 16.0f / 9.0f);
        // The global now points into this object, so the object has to outlive every Cull that
        // should use its volume.
        g_pCullingFOV = &fov_;
    }
    ~ScopedViewVolume() { g_pCullingFOV = saved_; }

private:
    CCullingFOV fov_;
    CCullingFOV* saved_;
};

// With an identity view, view space equals world space, so the tests can compare recorded vertices
// directly with puff positions.
void IdentityView(zelk_test::recording_context& rec) {
    vqd::render_context* ctx = rec.context();
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) ctx->transform.view.m[r][c] = r == c ? 1.0f : 0.0f;
}

// The puff is never handed to a manager, yet the managers below count and draw it, so a manager
// must exist before this is called. The caller owns the puff, and resetting the pointer takes it
// off the manager's list. With unit axes, size is the half-width of the quad: size 1 spans two
// units.
std::unique_ptr<MGShooting2Explosion> MngrPuff(float x, float y, float z, float size = 1.0f) {
    auto e = std::make_unique<MGShooting2Explosion>();
    e->m_position = {x, y, z, 1.0f};
    e->m_size = size;
    e->m_alpha = 1.0f;
    e->m_axisU = {1.0f, 0.0f, 0.0f, 0.0f};
    e->m_axisV = {0.0f, 1.0f, 0.0f, 0.0f};
    return e;
}

// The result points into the draw's own byte storage, so the recorded draw must stay alive while
// it is read. Each quad takes four vertices, so quad k starts at index 4 * k.
const MGShootingSmokeVertex* Vertices(const zelk_test::recorded_draw& d) {
    return reinterpret_cast<const MGShootingSmokeVertex*>(d.vertices.data());
}

TEST(Shooting2ExplosionMngr, ThreeHundredVisiblePuffsGoOutInBatchesOf128) {
    MGShooting2ExplosionMngr mngr;
    std::vector<std::unique_ptr<MGShooting2Explosion>> puffs;
    // x cycles through -5 to 4, so the first puff sits at x = -5 and many share a position.
    // Sharing a position does not merge puffs: all 300 are counted.
    for (int32_t i = 0; i < 300; ++i) puffs.push_back(MngrPuff(float(i % 10) - 5.0f, 0.0f, -20.0f));
    zelk_test::recording_context rec;
    IdentityView(rec);
    mngr.Cull();
    EXPECT_EQ(mngr.m_visibleCount, 300);
    EXPECT_TRUE(mngr.IsShadowActive());
    // Clearing after Cull leaves only what Draw records in the packets examined below.
    rec.clear();
    mngr.Draw();
    const std::vector<zelk_test::recorded_draw> draws = rec.draws();
    ASSERT_EQ(draws.size(), 3u);
    // Four vertices per quad: 300 puffs split into 128 + 128 + 44, so the last batch is a partial
    // one with 176 vertices.
    const uint32_t want[3] = {4 * 128, 4 * 128, 4 * 44};
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(draws[b].count, want[b]) << b;
        EXPECT_EQ(draws[b].stride, sizeof(MGShootingSmokeVertex));
    }
    // The list runs oldest first: the first quad is the first puff's, its corners round the quad.
    const MGShootingSmokeVertex* v = Vertices(draws[0]);
    // The first puff is centred on x = -5 with half-width 1, giving -6 and -4. The corners run
    // from lower left round to upper left, so vertices 0 and 2 are diagonal opposites, which later
    // tests rely on.
    const float corners[4][2] = {{-6.0f, -1.0f}, {-4.0f, -1.0f}, {-4.0f, 1.0f}, {-6.0f, 1.0f}};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].position[0], corners[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].position[1], corners[k][1]) << k;
        EXPECT_FLOAT_EQ(v[k].position[2], -20.0f);
    }
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // The view in force afterwards is the one the pass found.
    EXPECT_EQ(rec.context()->transform.view.m[3][3], 1.0f);
}

TEST(Shooting2ExplosionMngr, CulledPuffsTakeNoVerticesEvenBetweenVisibleOnes) {
    ScopedViewVolume volume;
    MGShooting2ExplosionMngr mngr;
    auto a = MngrPuff(0.0f, 0.0f, -10.0f);
    // The camera looks down -z, so z = 30 lies behind it. Creating this puff between the two
    // visible ones puts it between them in the list, which is what makes a gap in the vertices
    // possible.
    auto behind = MngrPuff(0.0f, 0.0f, 30.0f);
    auto b = MngrPuff(2.0f, 0.0f, -10.0f);
    // At a depth of 10 the volume reaches only about 10 units sideways at most, so x = 500 is far
    // outside and a size of 1 cannot bring it back in.
    auto aside = MngrPuff(500.0f, 0.0f, -10.0f);
    zelk_test::recording_context rec;
    IdentityView(rec);
    mngr.Cull();
    EXPECT_EQ(a->m_visible, 1);
    EXPECT_EQ(behind->m_visible, 0);
    EXPECT_EQ(b->m_visible, 1);
    EXPECT_EQ(aside->m_visible, 0);
    ASSERT_EQ(mngr.m_visibleCount, 2);
    rec.clear();
    mngr.Draw();
    const std::vector<zelk_test::recorded_draw> draws = rec.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 8u);
    // The first corner is centre minus half-width: 0 - 1 = -1 for the first visible puff, and 2 -
    // 1 = 1 for the second.
    EXPECT_FLOAT_EQ(Vertices(draws[0])[0].position[0], -1.0f);
    EXPECT_FLOAT_EQ(Vertices(draws[0])[4].position[0], 1.0f) << "the second visible puff follows at once";
    // Bounds through a translation: only the visible puffs, sizes not added.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    float lo[4], hi[4];
    // The matrix carries its translation in elements 12 to 14, so x values 0 and 2 become 10 and
    // 12. Had the culled puffs been included, the upper bounds would have been 510 in x and 30 in
    // z.
    mngr.GetBounds(lo, hi, m);
    EXPECT_FLOAT_EQ(lo[0], 10.0f);
    EXPECT_FLOAT_EQ(hi[0], 12.0f);
    EXPECT_FLOAT_EQ(lo[2], -10.0f);
    EXPECT_FLOAT_EQ(hi[2], -10.0f);
    EXPECT_EQ(lo[3], 0.0f);
}

TEST(Shooting2ExplosionMngr, ShadowQuadsAreLargerAndNothingIsRecordedWithoutAVisiblePuff) {
    ScopedViewVolume volume;
    MGShooting2ExplosionMngr mngr;
    auto behind = MngrPuff(0.0f, 0.0f, 30.0f, 2.0f);
    zelk_test::recording_context rec;
    IdentityView(rec);
    mngr.Cull();
    EXPECT_EQ(mngr.m_visibleCount, 0);
    EXPECT_FALSE(mngr.IsShadowActive());
    rec.clear();
    mngr.Draw();
    mngr.DrawShadow();
    EXPECT_TRUE(rec.packets().empty()) << "no render state touched";
    float lo[4], hi[4];
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mngr.GetBounds(lo, hi, identity);
    // With no visible puff the lower bound stays above the upper one, so a caller must check for
    // this before using the box as an extent.
    EXPECT_GT(lo[0], hi[0]) << "inverted";

    // Moving a puff does not by itself change the count; Cull has to run again before the shadow
    // pass can see it.
    behind->m_position = {0.0f, 0.0f, -10.0f, 1.0f};
    mngr.Cull();
    ASSERT_EQ(mngr.m_visibleCount, 1);
    rec.clear();
    mngr.DrawShadow();
    const std::vector<zelk_test::recorded_draw> draws = rec.draws();
    ASSERT_EQ(draws.size(), 1u);
    const MGShootingSmokeVertex* v = Vertices(draws[0]);
    // Vertex 2 is the upper right corner of a puff at the origin: size 2 times the shadow factor
    // 1.2 gives 2.4.
    EXPECT_FLOAT_EQ(v[2].position[0], 2.4f);
    EXPECT_FLOAT_EQ(v[2].position[1], 2.4f);
    EXPECT_FLOAT_EQ(v[0].angleA, -1.5707964f);
    EXPECT_FLOAT_EQ(v[2].angleB, 1.5707964f);
}

// A water map that has rendered into texture 9.
class MngrReadyMap : public WaterMapRender {
public:
    // The fields are set directly, so the passes find a finished map without any real water
    // rendering.
    MngrReadyMap() {
        m_rendered = 1;
        m_mapTexture = 9;
    }
};

TEST(Shooting2ExplosionMngr, EachPassDrawsWithItsEffectAndStateAndGivesTheViewBack) {
    CShaderSet shaders;
    CShaderSet* savedShaders = g_pShaderSet;
    // The passes look their effects up through this global, so it must point at the local set
    // before any draw and be put back before that set is destroyed.
    g_pShaderSet = &shaders;
    const char* kEffects[2] = {"fx_mgstg_smoke", "fx_mgstg2_smoke_shadow"};
    for (uint32_t i = 0; i < 2; ++i) {
        const int32_t slot = effect_draw::FindEffectSlot(kEffects[i]);
        ASSERT_GE(slot, 0) << kEffects[i];
        // Each slot packs the vertex shader index in its low 16 bits and the pixel shader index in
        // the next 16. Distinct values per effect, 300/400 and 301/401, show which effect a pass
        // really bound.
        shaders.m_effects[slot] = uint64_t(300 + i) | uint64_t(400 + i) << 16;
    }
    MGShooting2Resource res;
    res.m_waterMap = new MngrReadyMap;
    struct Case {
        // A member pointer lets both passes go through the same checks. The half field is the
        // expected half-width for a puff of size 1.
        void (MGShooting2ExplosionMngr::*draw)();
        uint16_t vs, ps;
        uint32_t depth;
        float half;
    };
    const Case kCases[2] = {{&MGShooting2ExplosionMngr::Draw, 300, 400, 1, 1.0f},
                            {&MGShooting2ExplosionMngr::DrawShadow, 301, 401, 3, 1.2f}};
    for (const Case& c : kCases) {
        MGShooting2ExplosionMngr mngr;
        auto puff = MngrPuff(0.0f, 0.0f, -10.0f);
        zelk_test::recording_context rec;
        vqd::render_context* ctx = rec.context();
        // This view both turns and translates. With row vectors, (0, 0, -10) maps to x = -10 * 1 +
        // 1 = -9, y = 2 and z = 3. Because it differs from identity, a pass that left another
        // matrix behind would fail the comparison after the draw.
        const float view[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}};
        std::memcpy(ctx->transform.view.m, view, sizeof view);
        mngr.Cull();
        ASSERT_EQ(mngr.m_visibleCount, 1);
        (mngr.*c.draw)();
        EXPECT_EQ(ctx->vs_index, c.vs) << c.depth;
        EXPECT_EQ(ctx->ps_index, c.ps) << c.depth;
        EXPECT_EQ(ctx->ps_textures[0], 9u) << "the water map";
        EXPECT_EQ(vqd::gs_get_depth_mode(), c.depth);
        EXPECT_EQ(ctx->blend_key & 0xF, 1u) << "alpha blending";
        EXPECT_EQ(ctx->draw_params[2], 7u) << "material word";
        EXPECT_EQ(ctx->raster_extra[0], 2u) << "no culling";
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(ctx->transform.view.m[r][k], view[r][k]) << r << k;
        // The corners are view-space points round the puff's view position (-9, 2, 3).
        const std::vector<zelk_test::recorded_draw> draws = rec.draws();
        ASSERT_EQ(draws.size(), 1u);
        const MGShootingSmokeVertex* v = Vertices(draws[0]);
        EXPECT_FLOAT_EQ(v[0].position[0], -9.0f - c.half);
        EXPECT_FLOAT_EQ(v[0].position[1], 2.0f - c.half);
        EXPECT_FLOAT_EQ(v[2].position[0], -9.0f + c.half);
        EXPECT_FLOAT_EQ(v[2].position[2], 3.0f);
    }
    g_pShaderSet = savedShaders;
}

TEST(Shooting2ExplosionMngr, ABatchThatRunsOutOfPuffsDrawsOnlyTheQuadsItWrote) {
    MGShooting2ExplosionMngr mngr;
    // All three puffs are visible, so the cull counts 3; the draw then has to cope with fewer than
    // that.
    auto a = MngrPuff(0.0f, 0.0f, -10.0f), b = MngrPuff(1.0f, 0.0f, -10.0f), c = MngrPuff(2.0f, 0.0f, -10.0f);
    zelk_test::recording_context rec;
    IdentityView(rec);
    mngr.Cull();
    ASSERT_EQ(mngr.m_visibleCount, 3);
    c.reset();  // gone between the cull and the draw
    rec.clear();
    mngr.Draw();
    std::vector<zelk_test::recorded_draw> draws = rec.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 8u);
    // Vertex 4 opens the second quad: centre 1 minus half-width 1 is 0. A count of 8 means no
    // stale vertices are sent for the missing third puff.
    EXPECT_FLOAT_EQ(Vertices(draws[0])[4].position[0], 0.0f) << "the second puff's quad ends the batch";
    // With every counted puff gone the batch draws nothing at all.
    a.reset();
    b.reset();
    rec.clear();
    mngr.Draw();
    EXPECT_TRUE(rec.draws().empty());
}

TEST(Shooting2ExplosionMngr, PuffsLeaveTheListWhenDestroyedAndTheListKeepsItsOrder) {
    MGShooting2ExplosionMngr mngr;
    auto a = MngrPuff(0, 0, -1), b = MngrPuff(1, 0, -1), c = MngrPuff(2, 0, -1);
    // Removing the middle puff tests both sides of the unlinking: the first must now lead to the
    // third, and the third must still end the list.
    b.reset();
    ASSERT_EQ(mngr.First(), a.get());
    EXPECT_EQ(a->Next(), c.get());
    EXPECT_EQ(c->Next(), nullptr);
}

TEST(Shooting2ExplosionMngr, TheShadowManagerFitsTheLightOverThePuffsAndDrawsThemLargerForIt) {
    zelk_test::ScopedGraphics graphics;
    RenderTargetCreate();
    {
        MGShooting2ShadowMngr shadows;
        MGShooting2ExplosionMngr mngr;
        // The shadow manager is not passed in, so it has to exist before a caster registers with
        // it.
        mngr.RegisterShadow();
        ASSERT_EQ(shadows.CountCasters(), 1);
        auto left = MngrPuff(-2.0f, 0.0f, -10.0f);
        // The size of 2 shows that Fit ignores sizes: with them the box would run from -3 to 5, 8
        // units across instead of 5.
        auto right = MngrPuff(3.0f, 0.0f, -10.0f, 2.0f);
        zelk_test::recording_context rec;
        IdentityView(rec);
        mngr.Cull();
        ASSERT_EQ(mngr.m_visibleCount, 2);
        // The light's box is the puffs' positions seen from above: 5 units across, sizes not added.
        shadows.Fit();
        ASSERT_EQ(shadows.m_active, 1);
        // An orthographic scale is 2 divided by the width, here 0.4. The absolute value is taken
        // because the light's x axis may point either way.
        EXPECT_FLOAT_EQ(std::fabs(shadows.m_lightProjection[0]), 2.0f / 5.0f);
        rec.clear();
        shadows.Render();
        // Both puffs in one batch, in the light's view, each quad 1.2 times its size across.
        const std::vector<zelk_test::recorded_draw> draws = rec.draws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].count, 8u);
        const MGShootingSmokeVertex* v = Vertices(draws[0]);
        const float* lv = shadows.m_lightView;
        const MGShooting2Explosion* puffs[2] = {left.get(), right.get()};
        for (int32_t k = 0; k < 2; ++k) {
            const ShootingVec4& p = puffs[k]->m_position;
            float c[3];
            // This repeats the view transform by hand, with row vectors and the translation in
            // elements 12 to 14, to get each puff's centre in light space.
            for (int32_t i = 0; i < 3; ++i) c[i] = p.x * lv[i] + p.y * lv[4 + i] + p.z * lv[8 + i] + lv[12 + i];
            // The half-widths are 1.2 for the left puff and 2.4 for the right one.
            const float e = 1.2f * puffs[k]->m_size;
            EXPECT_NEAR(v[4 * k].position[0], c[0] - e, 1e-4f) << k;
            EXPECT_NEAR(v[4 * k + 2].position[0], c[0] + e, 1e-4f) << k;
            EXPECT_NEAR(v[4 * k + 2].position[1], c[1] + e, 1e-4f) << k;
            EXPECT_NEAR(v[4 * k].position[2], c[2], 1e-4f) << k;
        }
        // The camera's view is back once the shadow target is done.
        EXPECT_EQ(rec.context()->transform.view.m[0][0], 1.0f);
        EXPECT_EQ(rec.context()->transform.view.m[3][2], 0.0f);
    }
    RenderTargetDestroy();
}

}  // namespace
