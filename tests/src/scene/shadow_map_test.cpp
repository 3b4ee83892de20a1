// The shadow map: creation and sizes, strengths, receiver state of the passes, layer fits, the screen
// shadow binding and its blur, the receiver shader table, caster registration and screen-size classes.
#include "src/scene/shadow_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/shadow_fit.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "platform/gpu/device.h"
#include "port/display_info_request.h"
#include "src/render_target/render_target.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/scene/water.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/mission/mission_flags.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/recording_context.h"

namespace {

class ShadowMapTest : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
        dc_ = vqd::g_gs_context->device_context;
        Build(1280, 720);
        ShadowMapSetSize(512);
        CShadowMap::Create();
        ASSERT_TRUE(CShadowMap::Exists());
        s_ = g_pShadowMap;
    }
    void TearDown() override {
        dc_->immediate->enable_call_log(false);
        CShadowMap::Destroy();
        ShadowMapSetSize(2048);
        RenderTargetDestroy();
        Brix::record_display_size(1920, 1080);
        RenderBackend::TearDown();
    }
    void Build(uint32_t w, uint32_t h) {
        Brix::record_display_size(w, h);
        RenderTargetDestroy();
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
    }
    // The screen triangles drawn while f runs (plain draws; the target binds may add indexed ones).
    template <typename F>
    size_t Draws(F f) {
        dc_->immediate->enable_call_log(true);
        dc_->immediate->clear_call_log();
        f();
        size_t n = 0;
        for (size_t i = 0; i < dc_->immediate->call_log_size(); ++i)
            n += std::strcmp(dc_->immediate->call_log_entry(i), "draw") == 0;
        dc_->immediate->enable_call_log(false);
        return n;
    }
    // How often the device logged a call of that name since the log was cleared.
    size_t Calls(const char* name) const {
        size_t n = 0;
        for (size_t i = 0; i < dc_->immediate->call_log_size(); ++i) n += std::strcmp(dc_->immediate->call_log_entry(i), name) == 0;
        return n;
    }
    vqd::render_context* c_ = nullptr;
    vqd::cgs_device_context* dc_ = nullptr;
    CShadowMap* s_ = nullptr;
};

// A whole-target triangle as recorded: positions and UVs of its three corners, read at the draw's stride
// (24 bytes: x, y, z, colour, u, v; 20 bytes: x, y, z, u, v).
struct CoverTriangle {
    float x[3], y[3], z[3], u[3], v[3];
};
CoverTriangle ReadCoverTriangle(const zelk_test::recorded_draw& d) {
    CoverTriangle t{};
    const size_t uvAt = d.stride == 24 ? 16 : 12;
    for (size_t i = 0; i < 3 && (i + 1) * d.stride <= d.vertices.size(); ++i) {
        const uint8_t* p = d.vertices.data() + i * d.stride;
        std::memcpy(&t.x[i], p, 4);
        std::memcpy(&t.y[i], p + 4, 4);
        std::memcpy(&t.z[i], p + 8, 4);
        std::memcpy(&t.u[i], p + uvAt, 4);
        std::memcpy(&t.v[i], p + uvAt + 4, 4);
    }
    return t;
}
// The triangle lies in the target's pixels, as the 2-D vertex stage takes them: its corners at the
// target's origin and twice its width and height out, the UVs running 0-1 over the target itself.
void ExpectCoversTarget(const zelk_test::recorded_draw& d, float width, float height, const std::string& what) {
    EXPECT_EQ(d.kind, 4u) << what << ": a triangle list";
    EXPECT_EQ(d.count, 3u) << what;
    ASSERT_TRUE(d.stride == 20 || d.stride == 24) << what << ": stride " << d.stride;
    const CoverTriangle t = ReadCoverTriangle(d);
    const float x[3] = {0.0f, 0.0f, 2.0f * width}, y[3] = {0.0f, 2.0f * height, 0.0f};
    const float u[3] = {0.0f, 0.0f, 2.0f}, v[3] = {0.0f, 2.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(t.x[i], x[i]) << what << " corner " << i;
        EXPECT_FLOAT_EQ(t.y[i], y[i]) << what << " corner " << i;
        EXPECT_FLOAT_EQ(t.u[i], u[i]) << what << " corner " << i;
        EXPECT_FLOAT_EQ(t.v[i], v[i]) << what << " corner " << i;
    }
}

TEST_F(ShadowMapTest, CreationMakesBothLayersAtTheShadowMapSize) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(s_->m_layerTexture[i], 0) << i;
        ASSERT_GE(s_->m_layerDepth[i], 0) << i;
        EXPECT_EQ(vqd::gs_get_texture_width(s_->m_layerDepth[i]), 512u);
        EXPECT_NE(s_->m_fitters[i], nullptr);
        EXPECT_FLOAT_EQ(s_->m_depthBias[i][0], 1.5258791e-05f);
        EXPECT_FLOAT_EQ(s_->m_depthBias[i][1], 1.2f);
    }
    EXPECT_EQ(vqd::gs_shadow_bounds_capacity(), 0x8000u);
    EXPECT_EQ(s_->m_twoLayers, 1u);
    EXPECT_EQ(s_->m_mode, 1u);
    EXPECT_NE(s_->m_query, nullptr) << "the coverage query of the screen shadow volumes";
    EXPECT_FLOAT_EQ(s_->m_strength[1], 0.8f);
    EXPECT_FLOAT_EQ(s_->m_constants[0][2], 0.32f);  // t0 = 0.4 x s0
    // A quality change rebuilds the layers at the new size.
    const int32_t before = s_->m_layerDepth[0];
    ShadowMapSetSize(256);
    CShadowMap::Recreate();
    ASSERT_GE(s_->m_layerDepth[0], 0);
    EXPECT_EQ(vqd::gs_get_texture_width(s_->m_layerDepth[0]), 256u);
    (void)before;
}

TEST_F(ShadowMapTest, StrengthDefaultsComeFromTheValuesAsGiven) {
    struct Case {
        float in[5];
        float rows[3][4];
    };
    const Case cases[] = {
        {{1.5f, -1, -1, -1, -1}, {{1, 0, 0.6f, 0.4f}, {1, 0, 0, 0}, {1, 0, 1, 0}}},
        {{0.5f, 0.25f, 0.1f, 0.75f, -1}, {{0.5f, 0.5f, 0.1f, 0.9f}, {0.75f, 0.25f, 0, 0}, {0.25f, 0.75f, 0.25f, 0.75f}}},
        {{-0.5f, 2.0f, -1, -1, 0.3f}, {{0, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 0.3f, 0.7f}}},
    };
    for (const Case& c : cases) {
        CShadowMap::SetStrength(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4]);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(s_->m_constants[r][k], c.rows[r][k], 1e-6f) << c.in[0] << " " << r << k;
    }
}

// A layer's end clamps its depth texture on u and v for the screen shadow's look-ups and leaves w as
// creation made it (wrap); the engine's -1 would not keep w but make it follow u.
TEST_F(ShadowMapTest, ALayerEndClampsUAndVAndLeavesW) {
    const auto modes = [](int32_t id) {
        const uint16_t word = vqd::gs_texture_sampler_word(id);
        return std::array<uint32_t, 3>{(word >> 3) & 7u, (word >> 6) & 7u, (word >> 9) & 7u};
    };
    for (int32_t layer = 0; layer < 2; ++layer) {
        const int32_t id = s_->m_layerDepth[layer];
        ASSERT_GE(id, 0);
        const std::array<uint32_t, 3> made = modes(id);
        EXPECT_EQ(made[0], made[2]) << "created with one mode on all three axes";
        CShadowMap::BeginPass(2 + layer);
        CShadowMap::EndPass(2 + layer);
        const std::array<uint32_t, 3> after = modes(id);
        EXPECT_NE(after[0], made[0]) << layer;
        EXPECT_EQ(after[1], after[0]) << layer;
        EXPECT_EQ(after[2], made[2]) << layer << ": w untouched";
    }
}

TEST_F(ShadowMapTest, ReceivingPassesUploadTheShadowStateAndOthersClearIt) {
    ASSERT_EQ(CShadowMap::BeginPass(10), 1);
    EXPECT_NE(c_->draw_params[1] & 8u, 0u);
    EXPECT_EQ(std::memcmp(c_->ps_registers[63].v, s_->m_constants[0], 16), 0);
    EXPECT_EQ(std::memcmp(c_->ps_registers[64].v, s_->m_constants[1], 16), 0);
    EXPECT_EQ(std::memcmp(c_->ps_registers[65].v, s_->m_constants[2], 16), 0);
    EXPECT_EQ(c_->vs_registers[64].v[0], 1.0f / 8388608.0f);
    EXPECT_EQ(c_->ps_textures[13], uint32_t(CRenderTarget::GetTextureId(3)));
    // Pass 12 forces the upload again even though the slot already receives.
    c_->ps_registers[63].v[0] = 42.0f;
    ASSERT_EQ(CShadowMap::BeginPass(12), 1);
    EXPECT_EQ(c_->ps_registers[63].v[0], s_->m_constants[0][0]);
    ASSERT_EQ(CShadowMap::BeginPass(11), 1);
    EXPECT_EQ(c_->draw_params[1] & 8u, 0u);
    EXPECT_EQ(s_->m_receive[0], 0);
}

TEST_F(ShadowMapTest, LayerPassesFitTheRegisteredCastersOrStayInactive) {
    EXPECT_EQ(CShadowMap::BeginPass(2), 0);  // nothing registered: no projection, pass inactive
    EXPECT_EQ(c_->reversed_depth, 1);        // the failed set-up still ends the layer
    const float p[3] = {0, 0, -10};
    CShadowMap::AddUnitCaster(p, 1);
    ASSERT_EQ(vqd::gs_shadow_bounds_registered(), 1u);
    EXPECT_FLOAT_EQ(vqd::gs_shadow_bounds_slot(0)[3], std::sqrt(3.0f));
    ASSERT_EQ(CShadowMap::BeginPass(2), 1);
    EXPECT_EQ(std::memcmp(c_->transform.view.m, s_->m_fitters[0]->light_view, 64), 0);
    EXPECT_EQ(std::memcmp(c_->transform.projection.m, s_->m_fitters[0]->light_projection, 64), 0);
    EXPECT_EQ(c_->blend_key & 0xF0u, 0u);  // colour writes off
    EXPECT_EQ(c_->reversed_depth, 0);
    CShadowMap::EndPass(2);
    EXPECT_EQ(c_->blend_key & 0xF0u, 0xF0u);
    EXPECT_EQ(c_->reversed_depth, 1);
    // Layer 1 takes mask 2: the unit caster (mask 1) is not in it.
    EXPECT_EQ(CShadowMap::BeginPass(3), 0);
    CShadowMap::AddUnitCaster(p, 2);
    EXPECT_EQ(CShadowMap::BeginPass(3), 1);
    CShadowMap::EndPass(3);
    // Without the second layer pass 3 is inactive whatever is registered.
    CShadowMap::SetTwoLayers(0);
    EXPECT_EQ(CShadowMap::BeginPass(3), 0);
    // The render-target frame start (between the updates and the passes) keeps the registered bounds; the
    // frame's caster collection, before the updates, empties them.
    CShadowMap::BeginFrame();
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 2u);
    CShadowMap::CollectStageCasters();
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 0u);
}

TEST_F(ShadowMapTest, ACasterDrawsItsDepthWithTheLayersRigidAndDepthShaders) {
    const float p[3] = {0, 0, -10};
    CShadowMap::AddUnitCaster(p, 1);
    ASSERT_EQ(CShadowMap::BeginPass(2), 1);
    // No shader set is loaded here: the layer's shaders are given as the set would give them.
    s_->m_layerShaders[0] = 21;
    s_->m_layerShaders[1] = 22;
    s_->m_layerShaders[2] = 23 << 16;
    c_->vs_index = 0;
    c_->ps_index = 0;
    c_->dirty = 0;
    CShadowMap::ApplyDepthState();
    EXPECT_EQ(c_->vs_index, 21u) << "the rigid vertex shader, not the skinned one";
    EXPECT_EQ(c_->ps_index, 23u);
    EXPECT_NE(c_->dirty & (1ull << vqd::kDirtyVertexShader), 0u);
    EXPECT_NE(c_->dirty & (1ull << vqd::kDirtyPixelShader), 0u);
    CShadowMap::EndPass(2);
}

TEST_F(ShadowMapTest, ScreenShadowPassesBindTheLayersAndBlurByMode) {
    const float p[3] = {0, 0, -10};
    CShadowMap::AddUnitCaster(p, 3);
    ASSERT_EQ(CShadowMap::BeginPass(2), 1);
    CShadowMap::EndPass(2);
    ASSERT_EQ(CShadowMap::BeginPass(4), 1);
    EXPECT_EQ(s_->m_screenShadowActive[0], 1u);
    EXPECT_EQ(c_->ps_textures[14], uint32_t(s_->m_layerDepth[0]));
    EXPECT_EQ(c_->ps_textures[15], uint32_t(s_->m_layerDepth[1]));
    // User matrix 3 is layer 0's view-projection followed by the texture bias.
    float expected[4];
    const float(&lvp)[4][4] = s_->m_fitters[0]->light_view_projection;
    for (int j = 0; j < 4; ++j) {
        expected[j] = 0.0f;
        for (int k = 0; k < 4; ++k) expected[j] += lvp[0][k] * s_->m_textureBias[k][j];
    }
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(c_->transform.user_matrix[3].m[0][j], expected[j], 1e-5f);
    const size_t blurred = Draws([] { CShadowMap::EndPass(4); });
    EXPECT_EQ(s_->m_screenShadowActive[0], 0u);
    EXPECT_EQ(blurred, 2u);  // horizontal and vertical
    EXPECT_EQ(s_->m_lastBlurTaps, 6);  // a 720-row window
    CShadowMap::SetMode(0);
    s_->m_lastBlurTaps = 0;
    CShadowMap::BeginPass(5);
    EXPECT_EQ(Draws([] { CShadowMap::EndPass(5); }), 0u);
    EXPECT_EQ(s_->m_lastBlurTaps, 0);  // mode 0 leaves target 3 unblurred
    CShadowMap::SetMode(2);
    CShadowMap::BeginPass(4);
    EXPECT_EQ(Draws([] { CShadowMap::EndPass(4); }), 3u);  // the reduced copy, then the blur
}

// Each whole-target pass of the screen shadow covers the target it draws into: the reduced copy (mode 2)
// the 64 x 32 target 17, the horizontal blur target 4 and the vertical blur target 3 again.
TEST_F(ShadowMapTest, TheScreenShadowPassesCoverTheirTargetsInItsPixels) {
    struct Case {
        int32_t mode;
        std::vector<int32_t> targets;  // the target of each draw, in order
    };
    const Case cases[] = {{1, {4, 3}}, {2, {17, 4, 3}}};
    for (const Case& c : cases) {
        CShadowMap::SetMode(c.mode);
        zelk_test::recording_context recording;
        ASSERT_EQ(CShadowMap::BeginPass(4), 1);
        recording.clear();
        CShadowMap::EndPass(4);
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_EQ(draws.size(), c.targets.size()) << "mode " << c.mode;
        for (size_t i = 0; i < draws.size(); ++i) {
            const int32_t id = c.targets[i];
            ExpectCoversTarget(draws[i], CRenderTarget::GetWidth(id), CRenderTarget::GetHeight(id),
                               "mode " + std::to_string(c.mode) + " draw " + std::to_string(i) + " into " + std::to_string(id));
        }
    }
    EXPECT_EQ(CRenderTarget::GetWidth(17), 64.0f);
    EXPECT_EQ(CRenderTarget::GetHeight(17), 32.0f);
}

// The blur spreads its taps by the stage's shadow albedo unless an effect has registered a spread of its
// own; the newest registered one is in force, and when it leaves the one before comes back.
TEST_F(ShadowMapTest, TheBlurSpreadsByTheNewestRegisteredSpread) {
    CShaderSet shaders;
    CShaderSet* saved = g_pShaderSet;
    g_pShaderSet = &shaders;
    CShaderSet::ShadowmapBlurNode wide, wider;
    wide.value = 3.0f;
    wider.value = 8.0f;
    const float height = CRenderTarget::GetHeight(3);
    // The vertical pass runs last: its register 224 carries the spread over the screen shadow's height.
    const auto spread = [&] {
        CShadowMap::BeginPass(4);
        CShadowMap::EndPass(4);
        return c_->vs_registers[224].v[1] * height;
    };
    EXPECT_NEAR(spread(), 1.0f, 1e-4f) << "no registration and no stage albedo";
    shaders.PushShadowmapBlur(&wide);
    EXPECT_NEAR(spread(), 3.0f, 1e-4f);
    shaders.PushShadowmapBlur(&wider);
    EXPECT_NEAR(spread(), 8.0f, 1e-4f);
    wider.Unlink();
    EXPECT_NEAR(spread(), 3.0f, 1e-4f);
    wide.Unlink();
    EXPECT_NEAR(spread(), 1.0f, 1e-4f);
    g_pShaderSet = saved;
}

TEST_F(ShadowMapTest, ShortWindowsBlurWithFourTaps) {
    Build(1280, 700);
    CShadowMap::BeginPass(4);
    CShadowMap::EndPass(4);
    EXPECT_EQ(s_->m_lastBlurTaps, 4);
    float sum = s_->m_lastBlurWeights[0];
    for (int k = 1; k < 8; ++k) sum += 2.0f * s_->m_lastBlurWeights[k];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_EQ(s_->m_lastBlurWeights[4], 0.0f);
    EXPECT_GT(s_->m_lastBlurWeights[0], s_->m_lastBlurWeights[3]);
    EXPECT_EQ(std::memcmp(c_->ps_registers[208].v, s_->m_lastBlurWeights, 32), 0);
}

// The blur binds the short-window pixel shader for a window of fewer than 720 rows and the full one
// from 720 rows on; the shader set here gives every pixel slot a handle of its own.
TEST_F(ShadowMapTest, TheBlurBindsThePixelShaderOfItsWindowHeight) {
    CShaderSet shaders;
    CShaderSet* saved = g_pShaderSet;
    g_pShaderSet = &shaders;
    for (uint32_t slot = 0; slot < kShaderSetPixelShaders; ++slot) shaders.m_pixelShaders[slot] = int32_t((slot + 1) << 16);
    struct Case {
        uint32_t rows;
        const char* pixel;
    };
    const Case cases[] = {{700, "ps_shadowmap_blur_sd"}, {720, "ps_shadowmap_blur"}};
    for (const Case& k : cases) {
        Build(1280, k.rows);
        const int32_t slot = ShaderSetFindSlot(2, k.pixel);
        ASSERT_GE(slot, 0) << k.pixel;
        ASSERT_EQ(CShadowMap::BeginPass(4), 1) << k.rows;
        c_->ps_index = 0;
        CShadowMap::EndPass(4);
        EXPECT_EQ(c_->ps_index, uint32_t(slot + 1)) << k.rows << " rows: " << k.pixel;
    }
    for (int32_t& h : shaders.m_pixelShaders) h = 0;
    g_pShaderSet = saved;
}

TEST_F(ShadowMapTest, ReceiverRowsFollowTheFlagsAndNameShaderSetShaders) {
    EXPECT_EQ(ShadowShaderRowIndex(0, 1, 1, 2), 11);
    EXPECT_STREQ(kShadowShaderRows[11].skinned[2], "vs_shadow_skin_pt_pj[mvc]");
    EXPECT_STREQ(kShadowShaderRows[12].pixel, "ps_shadow_full[fp32]");
    EXPECT_STREQ(kShadowShaderRows[21].rigid, "vs_shadow_normal_full_pt_pj");
    // Every name of the table is a shader of the set.
    auto in_set = [](const char* name, bool vertex) {
        const uint32_t n = vertex ? kShaderSetVertexShaders : kShaderSetPixelShaders;
        for (uint32_t s = 0; s < n; ++s) {
            const char* v = vertex ? ShaderSetVertexName(s) : ShaderSetPixelName(s);
            if (v != nullptr && std::strcmp(v, name) == 0) return true;
        }
        return false;
    };
    for (const ShadowShaderRow& r : kShadowShaderRows) {
        EXPECT_TRUE(in_set(r.pixel, false)) << r.pixel;
        EXPECT_TRUE(in_set(r.rigid, true)) << r.rigid;
        for (const char* sk : r.skinned) EXPECT_TRUE(in_set(sk, true)) << sk;
    }
    // A point-light row sets mesh parameter word 7 while the screen shadow is drawn; a plain row 0.
    s_->m_screenShadowActive[0] = 1;
    s_->m_receiverVariant[0] = 1;
    CShadowMap::ApplyState();
    EXPECT_EQ(c_->draw_params[2], 7u);
    s_->m_receiverVariant[0] = 0;
    CShadowMap::ApplyState();
    EXPECT_EQ(c_->draw_params[2], 0u);
    EXPECT_FLOAT_EQ(c_->vs_registers[224].v[0], 1.0f / 64.0f);
    s_->m_screenShadowActive[0] = 0;
}

// A mesh choosing its receiver and skin variants: a change of either one is stored and drives the next
// state applied; the same pair again reports no change.
TEST_F(ShadowMapTest, AVariantChangeOfEitherHalfIsStoredAndApplied) {
    s_->m_screenShadowActive[0] = 1;
    CShadowMap::SetVariant(0, 0);
    struct Step {
        int32_t receiver, skin;
        bool changed;
        uint32_t meshParam;  // 7 for the point-light receiver row, 0 for the plain one
    };
    const Step steps[] = {{1, 0, true, 7u}, {1, 0, false, 7u}, {1, 1, true, 7u}, {0, 1, true, 0u}, {0, 0, true, 0u}};
    for (const Step& st : steps) {
        EXPECT_EQ(CShadowMap::SetVariant(st.receiver, st.skin), st.changed) << st.receiver << "," << st.skin;
        CShadowMap::SlotRows rows{};
        s_->SaveSlotRows(0, &rows);
        EXPECT_EQ(rows.receiverVariant, st.receiver);
        EXPECT_EQ(rows.skinVariant, st.skin);
        CShadowMap::ApplyState();
        EXPECT_EQ(c_->draw_params[2], st.meshParam) << st.receiver << "," << st.skin;
    }
    s_->m_screenShadowActive[0] = 0;
}

TEST_F(ShadowMapTest, ProjectorMapsAroundItsPosition) {
    const float pos[3] = {10, 2, -4};
    CShadowMap::SetProjector(5, pos, 8.0f);
    EXPECT_EQ(s_->m_projectorOn, 1u);
    const float(&m)[4][4] = s_->m_projectorMatrix;
    auto map = [&](float x, float y, float z, int j) { return x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j]; };
    EXPECT_FLOAT_EQ(map(10, 2, -4, 0), 0.5f);
    EXPECT_FLOAT_EQ(map(10, 2, -4, 1), 0.5f);
    EXPECT_FLOAT_EQ(map(14, 2, -4, 0), 1.5f);   // u = d (x - p.x) + 0.5 with d = 2 / 8
    EXPECT_FLOAT_EQ(map(10, 2, 0, 1), -0.5f);   // v = -d (z - p.z) + 0.5
    EXPECT_FLOAT_EQ(map(10, 6, -4, 2), 1.0f);
    EXPECT_EQ(c_->ps_textures[7], 4u);  // handle 5 is texture id 4, on its own slot
    CShadowMap::SetProjector(0, pos, 8.0f);
    EXPECT_EQ(s_->m_projectorOn, 0u);
}

// The reflection pass leaves the mirrored image on pixel slot 12 and the receiving passes put the screen
// shadow on slot 13: a projector set after either takes neither slot.
TEST_F(ShadowMapTest, TheProjectorKeepsOffTheReflectionAndScreenShadowSlots) {
    WaterState::EnableReflection(0);
    struct Drop {
        ~Drop() { WaterState::DisableReflection(0); }
    } drop;
    const float pos[3] = {0, 0, 0};
    CSceneReflection reflection(6);
    reflection.Render();
    const uint32_t mirrored = uint32_t(CRenderTarget::GetTextureId(9));
    ASSERT_EQ(c_->ps_textures[12], mirrored);
    CShadowMap::SetProjector(5, pos, 8.0f);
    EXPECT_EQ(c_->ps_textures[12], mirrored);
    EXPECT_EQ(c_->ps_textures[7], 4u);
    CShadowMap::SetProjector(0, pos, 8.0f);

    ASSERT_EQ(CShadowMap::BeginPass(10), 1);
    const uint32_t screenShadow = uint32_t(CRenderTarget::GetTextureId(3));
    ASSERT_EQ(c_->ps_textures[13], screenShadow);
    CShadowMap::SetProjector(5, pos, 8.0f);
    EXPECT_EQ(c_->ps_textures[13], screenShadow);
    EXPECT_EQ(c_->ps_textures[7], 4u);
    CShadowMap::SetProjector(0, pos, 8.0f);
    CShadowMap::EndPass(10);
}

// The screen-shadow passes read both layer depths and, with a projector, the projector texture in the same
// draw: binding the projector there must leave the two layer slots alone.
TEST_F(ShadowMapTest, AProjectorKeepsBothLayerDepthsOfTheScreenShadowPass) {
    const float p[3] = {0, 0, -10};
    CShadowMap::AddUnitCaster(p, 3);
    ASSERT_EQ(CShadowMap::BeginPass(2), 1);
    CShadowMap::EndPass(2);
    ASSERT_EQ(CShadowMap::BeginPass(3), 1);
    CShadowMap::EndPass(3);
    const float pos[3] = {0, 0, 0};
    CShadowMap::SetProjector(5, pos, 8.0f);
    ASSERT_EQ(s_->m_twoLayers, 1u);
    ASSERT_EQ(CShadowMap::BeginPass(4), 1);
    EXPECT_EQ(s_->m_projectorOn, 1u);
    EXPECT_EQ(c_->ps_textures[14], uint32_t(s_->m_layerDepth[0]));
    EXPECT_EQ(c_->ps_textures[15], uint32_t(s_->m_layerDepth[1]));
    EXPECT_NE(c_->ps_textures[7], uint32_t(s_->m_layerDepth[1]));  // the projector (id 4) sits on its own slot
    EXPECT_EQ(c_->ps_textures[7], 4u);
    CShadowMap::EndPass(4);
    CShadowMap::SetProjector(0, pos, 8.0f);
}

TEST_F(ShadowMapTest, ClassifyScreenSizeByProjectedRadius) {
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_view_matrix(view);
    vqd::gs_set_perspective_radians(0.8726646f, 1.0f, 1000.0f, 16.0f / 9.0f);
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float behind[4] = {0, 0, 5, 100};
    const float far_small[4] = {0, 0, -100, 0.5f};
    const float near_big[4] = {0, 0, -5, 2};
    const float no_radius[4] = {0, 0, -100, 0};  // counts as 1
    EXPECT_EQ(CShadowMap::ClassifyScreenSize(behind, world), 2);
    EXPECT_EQ(CShadowMap::ClassifyScreenSize(far_small, world), 1);
    EXPECT_EQ(CShadowMap::ClassifyScreenSize(near_big, world), 2);
    EXPECT_EQ(CShadowMap::ClassifyScreenSize(no_radius, world), 1);
}

TEST_F(ShadowMapTest, CastersRegisterOnlyWhenTheirShadowCanBeSeen) {
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_view_matrix(view);  // camera at the origin looking along -z
    const float half[4] = {1, 1, 1, 0}, q[4] = {0, 0, 0, 1};
    const float nearBox[4] = {0, 1, -10, 1.8f};
    const float farBox[4] = {0, 1, -80, 1.8f};  // more than 64 from the camera
    CShadowMap::AddCasterBoundsIfSeen(farBox, half, q, 1);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 0u);
    CShadowMap::AddCasterBoundsIfSeen(nearBox, half, q, 1);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 2u);
    // Out of the view volume (behind the camera) with the volume in place: skipped.
    CCullingFOV fov;
    fov.SetPerspective(0x2000, 1.0f, 1000.0f, 16.0f / 9.0f);
    CCullingFOV* saved = g_pCullingFOV;
    g_pCullingFOV = &fov;
    const float behindBox[4] = {0, 1, 30, 1.8f};
    CShadowMap::AddCasterBoundsIfSeen(behindBox, half, q, 1);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 2u);
    CShadowMap::AddCasterBoundsIfSeen(nearBox, half, q, 1);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 4u);
    g_pCullingFOV = saved;
}

TEST(ShadowMapAbsent, StaticOperationsDoNothingWithoutTheInstance) {
    ASSERT_FALSE(CShadowMap::Exists());
    EXPECT_EQ(CShadowMap::BeginPass(2), 1);
    CShadowMap::EndPass(4);
    CShadowMap::ApplyState();
    CShadowMap::ApplyDepthState();
    CShadowMap::SetStrength(1, 1, 1, 1, 1);
    const float p[3] = {0, 0, 0};
    CShadowMap::AddUnitCaster(p, 1);
    CShadowMap::BeginFrame();
    EXPECT_EQ(CShadowMap::GetCoverage(), 0.0f);
    ShadowMapSetSize(1024);
    EXPECT_EQ(ShadowMapWidth, 1024);
    EXPECT_EQ(ShadowMapHeight, 1024);
    ShadowMapSetSize(2048);
}

// ---- the stage's shadow mesh groups

// A group of meshes as the shadow map sees it: boxes and draw flags, and a log of what was asked of it.
struct FakeShadowGroup {
    std::vector<std::array<float, 8>> boxes;  // centre (radius in w), half extents
    std::vector<uint32_t> drawFlags;
    std::vector<std::string> log;
    float limitAtPrepare = 0.0f;
};

FakeShadowGroup* AsGroup(void* g) { return static_cast<FakeShadowGroup*>(g); }

const StageShadowGroupOps kFakeGroupOps = {
    [](void* g) { AsGroup(g)->log.push_back("layers"), AsGroup(g)->limitAtPrepare = g_StageCasterDepthLimit; },
    [](void* g) { AsGroup(g)->log.push_back("volumes"), AsGroup(g)->limitAtPrepare = g_StageCasterDepthLimit; },
    [](void* g) { AsGroup(g)->log.push_back("update"); },
    [](void* g) { return uint32_t(AsGroup(g)->boxes.size()); },
    [](void* g, uint32_t i, float* centre, float* half) {
        std::memcpy(centre, AsGroup(g)->boxes[i].data(), 16);
        std::memcpy(half, AsGroup(g)->boxes[i].data() + 4, 16);
    },
    [](void* g, uint32_t i) { return AsGroup(g)->drawFlags[i]; },
    [](void* g, uint32_t i, uint32_t flag) { AsGroup(g)->log.push_back("volume " + std::to_string(i) + " flag " + std::to_string(flag)); },
    [](void* g, uint32_t i) { AsGroup(g)->log.push_back("rigid " + std::to_string(i)); },
};

std::vector<void*> g_fakeLists[2];

class ShadowStageCastersTest : public ShadowMapTest {
protected:
    void SetUp() override {
        ShadowMapTest::SetUp();
        savedMission = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        g_StageShadowGroupOps = kFakeGroupOps;
        g_StageShadowGroupList = [](int32_t which) -> void* const* { return g_fakeLists[which].data(); };
        for (auto& list : g_fakeLists) list.assign(1, nullptr);
    }
    void TearDown() override {
        g_StageShadowGroupOps = {};
        g_StageShadowGroupList = nullptr;
        MissionAttributeStandIn = savedMission;
        ShadowMapTest::TearDown();
    }
    void SetList(int which, std::vector<FakeShadowGroup*> groups) {
        g_fakeLists[which].clear();
        for (FakeShadowGroup* g : groups) g_fakeLists[which].push_back(g);
        g_fakeLists[which].push_back(nullptr);
    }
    uint32_t savedMission = 0;
};

TEST_F(ShadowStageCastersTest, CollectionTakesAtMost32GroupsPerListAndPreparesEachUnderItsDepthLimit) {
    struct Case {
        uint32_t mission;
        float layerLimit, volumeLimit;
    };
    const Case cases[] = {{0, -30.0f, -64.0f}, {1u << 29, -FLT_MAX, -1000.0f}};
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.mission;
        std::vector<FakeShadowGroup> groups(35);
        std::vector<FakeShadowGroup*> a;
        for (auto& g : groups) a.push_back(&g);
        SetList(0, a);
        SetList(1, {&groups[0]});
        CShadowMap::CollectStageCasters();
        EXPECT_EQ(s_->m_stageCasterCount[0], kShadowStageCasterLists) << "groups past 32 are left out";
        EXPECT_EQ(s_->m_stageCasterCount[1], 1u);
        EXPECT_TRUE(groups[33].log.empty());
        EXPECT_EQ(groups[5].log, (std::vector<std::string>{"layers"}));
        EXPECT_EQ(groups[5].limitAtPrepare, c.layerLimit);
        EXPECT_EQ(groups[0].log, (std::vector<std::string>{"layers", "volumes"}));
        EXPECT_EQ(groups[0].limitAtPrepare, c.volumeLimit);
        EXPECT_EQ(g_StageCasterDepthLimit, -FLT_MAX) << "no limit once the groups are prepared";
    }
}

TEST_F(ShadowStageCastersTest, LayerZeroRegistersFlaggedMeshesAndDrawsThoseNearTheCamera) {
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    ASSERT_NE(g_pActionCameraManager, nullptr);
    ASSERT_NE(g_pActionCameraManager->CameraAt(1), nullptr);
    FakeShadowGroup group;
    group.boxes = {{0, 0, -10, 1.8f, 1, 1, 1, 0},     // near, in view, flagged
                   {0, 0, -100, 1.8f, 1, 1, 1, 0},    // flagged, but farther than 64 from the camera
                   {2, 0, -12, 1.8f, 1, 1, 1, 0}};    // near, not flagged
    group.drawFlags = {1, 1, 0};
    SetList(0, {&group});
    CShadowMap::CollectStageCasters();
    group.log.clear();
    ASSERT_EQ(CShadowMap::BeginPass(2), 1);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 2u) << "the flagged meshes are the layer's casters";
    EXPECT_EQ(group.log, (std::vector<std::string>{"update", "rigid 0", "rigid 2"}));
    CShadowMap::EndPass(2);
    actions->DestroyAll();
    delete actions;
    g_pActionManager = nullptr;
}

TEST_F(ShadowStageCastersTest, PassFiveDrawsTheFlaggedVolumesAndDarkensTheScreenOnlyWhenOneWasDrawn) {
    FakeShadowGroup group;
    group.boxes = {{0, 0, -10, 1.8f, 1, 1, 1, 0}, {0, 0, -20, 1.8f, 1, 1, 1, 0}};
    struct Case {
        std::vector<uint32_t> flags;
        std::vector<std::string> log;
        size_t screenDraws;
    };
    const Case cases[] = {
        {{0, 1}, {"update", "volume 1 flag 13"}, 1},
        {{0, 0}, {"update"}, 0},
    };
    SetList(1, {&group});
    CShadowMap::CollectStageCasters();
    CShadowMap::SetMode(0);
    for (const Case& c : cases) {
        group.drawFlags = c.flags;
        group.log.clear();
        const uint32_t before = s_->m_volumeDraws;
        dc_->immediate->enable_call_log(true);
        dc_->immediate->clear_call_log();
        CShadowMap::EndPass(5);
        const size_t draws = Calls("draw");
        EXPECT_EQ(group.log, c.log);
        EXPECT_EQ(s_->m_volumeDraws - before, uint32_t(c.screenDraws));
        EXPECT_EQ(draws, c.screenDraws) << "no volume meshes are drawn by the fakes: only the screen triangle counts";
        EXPECT_EQ(Calls("begin"), c.screenDraws) << "the screen triangle is drawn inside the coverage query";
        EXPECT_EQ(Calls("end"), c.screenDraws);
        dc_->immediate->enable_call_log(false);
        EXPECT_EQ(c_->depth_stencil_key & 0x80, 0u) << "the stencil is off again";
        EXPECT_EQ(c_->blend_key & 0xF0u, 0xF0u) << "all colour writes are on again";
    }
}


// The darkening of the volumes' stencil covers the screen shadow's target in its pixels, at the depth
// just above 0 that keeps it in front of everything.
TEST_F(ShadowStageCastersTest, TheVolumeDarkeningCoversTheScreenShadowTarget) {
    FakeShadowGroup group;
    group.boxes = {{0, 0, -10, 1.8f, 1, 1, 1, 0}};
    group.drawFlags = {1};
    SetList(1, {&group});
    CShadowMap::CollectStageCasters();
    CShadowMap::SetMode(0);
    zelk_test::recording_context recording;
    ASSERT_EQ(CShadowMap::BeginPass(5), 1);
    const float width = CRenderTarget::GetCurrentWidth(), height = CRenderTarget::GetCurrentHeight();
    EXPECT_EQ(width, CRenderTarget::GetWidth(3));
    EXPECT_EQ(height, CRenderTarget::GetHeight(3));
    recording.clear();
    // A mesh drawn before left its vertex format set: the triangle is read as the 2-D stage's own.
    static const uint32_t kMeshFormat[4] = {};
    recording.context()->vertex_format = reinterpret_cast<const vqd::cgs_vertex_decl*>(kMeshFormat);
    CShadowMap::EndPass(5);
    EXPECT_EQ(recording.context()->vertex_format, nullptr);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u) << "the fakes draw no volume meshes: only the darkening";
    ExpectCoversTarget(draws[0], width, height, "darkening");
    const CoverTriangle t = ReadCoverTriangle(draws[0]);
    for (float z : t.z) EXPECT_EQ(z, 1.1754944e-38f);
    EXPECT_EQ(recording.context()->vs_index, vqd::kSys2dVertexShader);
}

}  // namespace

