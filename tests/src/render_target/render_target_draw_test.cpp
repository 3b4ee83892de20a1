// The render targets' drawing operations, checked through the device's recorded calls: copies, rectangles
// (one oversized triangle for a whole target, a quad otherwise), the post-effect copy and the display
// composition with its brightness and letterbox rows.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "platform/gpu/device.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/save_data/system_data.h"
#include "src/scene/render_target_table.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

class RenderTargetDraws : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        Brix::graphics_settings::instance().set_render_scale(100, false);
        Brix::graphics_settings::instance().set_temp_render_scale(100);
        c_ = vqd::gs_current_render_context();
        dc_ = vqd::g_gs_context->device_context;
        Build(1280, 720);
    }
    void TearDown() override {
        dc_->immediate->enable_call_log(false);
        RenderTargetDestroy();
        Brix::record_display_size(1920, 1080);
        g_pSystemData = nullptr;
        CurrentMissionStandIn = nullptr;
        RenderBackend::TearDown();
    }
    void Build(uint32_t w, uint32_t h) {
        Brix::record_display_size(w, h);
        RenderTargetDestroy();
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
    }
    // The vertex (or index) counts of the draws of one kind ("draw", "draw_indexed") made while f runs.
    template <typename F>
    std::vector<uint32_t> Draws(F f, const char* kind = "draw") {
        dc_->immediate->enable_call_log(true);
        dc_->immediate->clear_call_log();
        f();
        std::vector<uint32_t> out;
        for (size_t i = 0; i < dc_->immediate->call_log_size(); ++i)
            if (std::strcmp(dc_->immediate->call_log_entry(i), kind) == 0) out.push_back(dc_->immediate->call_log_arg(i, 0));
        dc_->immediate->enable_call_log(false);
        return out;
    }
    vqd::render_context* c_ = nullptr;
    vqd::cgs_device_context* dc_ = nullptr;
};

TEST_F(RenderTargetDraws, CopyDrawsTheWholeDestinationAndSelectsBack) {
    CRenderTarget::Select(2);
    EXPECT_TRUE(Draws([] { CRenderTarget::Copy(40, 43, 1, 0); }).empty());  // 43 is no target
    EXPECT_TRUE(Draws([] { CRenderTarget::Copy(38, 41, 1, 0); }).empty());
    EXPECT_EQ(Draws([] { CRenderTarget::Copy(40, 41, 1, 0); }), std::vector<uint32_t>{3});
    EXPECT_EQ(CRenderTarget::GetCurrent(), 2);
    EXPECT_EQ(c_->draw_params[2], 0u);
    CRenderTarget::Copy(40, 41, 0, 0);
    EXPECT_EQ(c_->draw_params[2], 7u);
    EXPECT_EQ(c_->ps_textures[0], uint32_t(CRenderTarget::GetTextureId(40) + 1));
}

TEST_F(RenderTargetDraws, RectanglesCoveringTheTargetAreOneTriangle) {
    CRenderTarget::Select(2);  // 1280 x 720
    EXPECT_EQ(Draws([] { CRenderTarget::DrawQuad(0, 0, 1280, 720, 41); }), std::vector<uint32_t>{3});
    // A smaller rectangle is a quad: drawn as two indexed triangles, no plain triangle.
    EXPECT_TRUE(Draws([] { CRenderTarget::DrawQuad(10, 20, 100, 50, 41); }).empty());
    EXPECT_EQ(Draws([] { CRenderTarget::DrawQuad(10, 20, 100, 50, 41); }, "draw_indexed"), std::vector<uint32_t>{6});
    EXPECT_EQ(Draws([] { CRenderTarget::DrawFull(0xFFFFFFFF); }), std::vector<uint32_t>{3});
    EXPECT_EQ(Draws([] { CRenderTarget::DrawPostEffect(); }), std::vector<uint32_t>{3});
    EXPECT_EQ(g_pRenderTarget->m_textureId, kRenderTargetMain);
}

TEST_F(RenderTargetDraws, DisplayBrightnessFollowsOptionSeven) {
    CSystemData data;
    g_pSystemData = &data;
    struct Case {
        uint8_t option;
        float factor;
    };
    for (const Case& k : {Case{0, 0.25f}, Case{100, 1.0f}, Case{250, 1.75f}, Case{255, 1.75f}}) {
        data.m_options[7] = k.option;
        EXPECT_FLOAT_EQ(CRenderTarget::DisplayBrightness(), k.factor) << int(k.option);
    }
    data.m_options[7] = 100;
    c_->draw_params[1] |= 8u;
    EXPECT_EQ(Draws([] { CRenderTarget::DrawToDisplay(2); }), std::vector<uint32_t>{3});
    EXPECT_FLOAT_EQ(c_->ps_registers[208].v[0], 1.0f);
    EXPECT_FLOAT_EQ(c_->ps_registers[208].v[3], 0.0f);
    EXPECT_EQ(c_->draw_params[1] & 8u, 0u);
    g_pSystemData = nullptr;
    CRenderTarget::DrawToDisplay(2);
    EXPECT_FLOAT_EQ(c_->ps_registers[208].v[1], 0.25f);  // no system data: option 0
}

}  // namespace
