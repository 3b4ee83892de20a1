// The render-target table: screen sizes and letterbox rows, the ids the table makes, the special ids and
// the ping-pong pair, selection that binds only on change, and the rebuild that a resize runs.
#include "src/render_target/render_target.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/packet.h"
#include "engine/gs/post_process.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "platform/gpu/device.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/scene/render_target_table.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

class RenderTargets : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        Brix::graphics_settings::instance().set_render_scale(100, false);
        Brix::graphics_settings::instance().set_temp_render_scale(100);
    }
    void TearDown() override {
        RenderTargetDestroy();
        g_ScreenSizes.mahjongWanted = g_ScreenSizes.seaWanted = g_ScreenSizes.golfWanted = 0;
        Brix::record_display_size(1920, 1080);
        RenderBackend::TearDown();
    }
    void Build(uint32_t w, uint32_t h) {
        Brix::record_display_size(w, h);
        RenderTargetDestroy();
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
    }
    static uint32_t BoundTexture() { return uint32_t(vqd::gs_current_render_context()->bound_target_key >> 32); }
};

// The front end's target set-up makes the backend's sharpening and ambient-occlusion sets, after which
// the graphics settings offer them: the sharpening type is kept instead of forced off, and occlusion is
// active while the settings and the screen effect want it.
TEST_F(RenderTargets, TheTargetSetUpMakesSharpeningAndOcclusionAvailable) {
    Brix::cas_available = Brix::AmbientOcclusionAvailable = 0;
    const uint8_t savedSwitch = Brix::SceneAmbientOcclusionSwitch;
    Brix::graphics_settings& g = Brix::graphics_settings::instance();
    Build(1280, 720);
    EXPECT_EQ(Brix::cas_available, 1);
    EXPECT_EQ(Brix::AmbientOcclusionAvailable, 1);
    g.set_cas_type(1, false);
    EXPECT_EQ(g.get_cas_type(false), 1);
    g.set_ssao_quality(1, false);
    Brix::SceneAmbientOcclusionSwitch = 1;
    EXPECT_TRUE(g.is_ssao_active());
    RenderTargetDestroy();
    vqd::gs_release_postfx_targets();  // what the render shutdown runs
    EXPECT_EQ(Brix::cas_available, 0);
    EXPECT_FALSE(g.is_ssao_active());
    g.set_cas_type(1, false);
    EXPECT_EQ(g.get_cas_type(false), 0) << "no sharpening without its set";
    g.set_ssao_quality(0, false);
    Brix::SceneAmbientOcclusionSwitch = savedSwitch;
}

TEST_F(RenderTargets, LetterboxRowsKeepA16By9Picture) {
    struct Case {
        uint32_t w, h;
        float top, bottom;
    };
    const Case cases[] = {{1280, 1024, 152.0f, 872.0f}, {1920, 1080, 0.0f, 1080.0f}, {1280, 721, 0.0f, 720.0f}};
    for (const Case& c : cases) {
        Build(c.w, c.h);
        EXPECT_FLOAT_EQ(RenderTargetPictureEdges[0], c.top) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(RenderTargetPictureEdges[1], c.bottom) << c.w << "x" << c.h;
    }
}

TEST_F(RenderTargets, ScreenSizesFollowTheWindow) {
    Build(1024, 600);
    EXPECT_EQ(g_ScreenSizes.smallWindow, 1);
    EXPECT_FLOAT_EQ(g_ScreenSizes.size2D[0], 1280.0f);
    EXPECT_FLOAT_EQ(g_ScreenSizes.size2D[1], 720.0f);
    EXPECT_FLOAT_EQ(g_ScreenSizes.renderSize[0], 1024.0f);
    EXPECT_EQ(g_ScreenSizes.tallWindow, 0);
    Brix::graphics_settings::instance().set_render_scale(50, false);
    Build(1600, 2200);
    EXPECT_EQ(g_ScreenSizes.smallWindow, 0);
    EXPECT_EQ(g_ScreenSizes.tallWindow, 1);
    EXPECT_FLOAT_EQ(g_ScreenSizes.renderSize[0], 800.0f);
    EXPECT_FLOAT_EQ(g_ScreenSizes.renderSize[1], 1100.0f);
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(0), 800.0f);
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(5), 1600.0f);  // the window size itself
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(2), 1600.0f);
    // The post-processing base size is the window's; its sets are made at the applied scale.
    EXPECT_EQ(vqd::g_render.post_size[0], 1600u);
    EXPECT_EQ(vqd::g_render.post_size[1], 2200u);
    EXPECT_EQ(vqd::g_postfx.sizes.scaled_width, 800u);
    EXPECT_NE(vqd::g_render.display_texture, 0u);
}

TEST_F(RenderTargets, TheTableMakesIdsZeroToTwentyEight) {
    Build(1280, 720);
    for (int32_t id = 0; id <= 28; ++id) EXPECT_EQ(CRenderTarget::IsValid(id), 1) << id;
    for (int32_t id : {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 43, -1}) EXPECT_EQ(CRenderTarget::IsValid(id), 0) << id;
    EXPECT_EQ(CRenderTarget::IsValid(39), 1);
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(26), 1.0f);
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(18), 32.0f);
    EXPECT_EQ(CRenderTarget::GetTextureId(33), -1);
    // Shared depth surfaces.
    EXPECT_EQ(CRenderTarget::GetDepthSurface(1), CRenderTarget::GetDepthSurface(0));
    EXPECT_EQ(CRenderTarget::GetDepthSurface(4), CRenderTarget::GetDepthSurface(0));
    EXPECT_EQ(CRenderTarget::GetDepthSurface(8), CRenderTarget::GetDepthSurface(7));
    EXPECT_EQ(CRenderTarget::GetDepthSurface(9), CRenderTarget::GetDepthSurface(12));
    EXPECT_NE(CRenderTarget::GetDepthSurface(0), nullptr);
    // Targets made on request survive a rebuild while wanted.
    EXPECT_EQ(CRenderTarget::CreateSeaTarget(), 1);
    EXPECT_EQ(CRenderTarget::CreateMahjongTargets(), 1);
    CRenderTarget::Rebuild();
    EXPECT_EQ(CRenderTarget::IsValid(32), 1);
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(35), 1280.0f);
    CRenderTarget::ReleaseSeaTarget();
    EXPECT_EQ(CRenderTarget::IsValid(32), 0);
}

TEST_F(RenderTargets, SpecialIdsAndThePingPongPair) {
    Build(1280, 720);
    EXPECT_EQ(CRenderTarget::GetTarget(40), CRenderTarget::GetTarget(7));
    EXPECT_EQ(CRenderTarget::GetTarget(41), CRenderTarget::GetTarget(1));  // flip 0, ping-pong off
    EXPECT_EQ(CRenderTarget::GetTarget(42), CRenderTarget::GetTarget(8));
    EXPECT_EQ(CRenderTarget::SetPingPong(1), 0u);
    EXPECT_EQ(CRenderTarget::GetTarget(40), CRenderTarget::GetTarget(7));  // until the next frame start
    CRenderTarget::BeginFrame(false, true);
    EXPECT_EQ(CRenderTarget::GetTarget(40), CRenderTarget::GetTarget(1));  // flip 1
    EXPECT_EQ(CRenderTarget::GetTarget(41), CRenderTarget::GetTarget(0));
    EXPECT_EQ(CRenderTarget::GetTarget(42), CRenderTarget::GetTarget(4));
    EXPECT_EQ(CRenderTarget::GetCurrent(), 40);
    EXPECT_EQ(BoundTexture(), uint32_t(CRenderTarget::GetTextureId(1)));
}

TEST_F(RenderTargets, AFrameStartClearsTheReflectionAndTheMainTargetAndTheResolveTurnsPingPongOn) {
    Build(1280, 720);
    vqd::render_context* c = vqd::gs_current_render_context();
    // The packets recorded from `from` on: (kind, first field).
    const auto recorded = [c](const uint8_t* from) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        while (from < c->cursor) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(from);
            uint32_t field = 0;
            std::memcpy(&field, from + sizeof(vqd::cpacket), 4);
            out.emplace_back(static_cast<uint32_t>(p->class_word), field);
            if (p->next_offset == 0) break;
            from += p->next_offset;
        }
        return out;
    };
    const auto clears = [&](const uint8_t* from) {
        std::vector<uint32_t> colours;
        const uint8_t* at = from;
        for (const auto& [kind, field] : recorded(from)) {
            (void)field;
            if (kind == vqd::kPacketClear) colours.push_back(reinterpret_cast<const vqd::cpacket_cmd_clear*>(at)->colour);
            at += reinterpret_cast<const vqd::cpacket*>(at)->next_offset;
        }
        return colours;
    };
    CRenderTarget::SetClearColour(0xFF204060u);
    const uint8_t* before = c->cursor;
    CRenderTarget::BeginFrame(false, false);
    // The reflection image is cleared to 0, then the main target with the asked colour; the colour is
    // opaque black again for the next frame.
    EXPECT_EQ(clears(before), (std::vector<uint32_t>{0u, 0xFF204060u}));
    EXPECT_EQ(BoundTexture(), uint32_t(CRenderTarget::GetTextureId(7)));
    before = c->cursor;
    CRenderTarget::BeginFrame(false, false);
    EXPECT_EQ(clears(before), (std::vector<uint32_t>{0u, 0xFF000000u}));

    // Without ping-pong the passes drew into entry 7: the resolve copies it into the current half (entry 0
    // with flip 0), with the depth that half shares, and turns ping-pong on for the rest of the frame.
    before = c->cursor;
    CRenderTarget::ResolveMain(1);
    const auto packets = recorded(before);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].first, uint32_t{vqd::kPacketRtResolve});
    EXPECT_EQ(packets[1].first, uint32_t{vqd::kPacketResolveDepth});
    const auto* resolve = reinterpret_cast<const vqd::cpacket_cmd_rt_resolve*>(before);
    EXPECT_EQ(resolve->destination, uint32_t(CRenderTarget::GetTextureId(0)));
    EXPECT_EQ(int32_t(packets[1].second), CRenderTarget::GetTarget(0)->m_depthId);
    EXPECT_GE(CRenderTarget::GetTarget(0)->m_depthId, 0);
    EXPECT_EQ(CRenderTarget::GetTarget(40), CRenderTarget::GetTarget(0));
    // The next frame start latches the request again (0): entry 7 is the main target once more.
    CRenderTarget::BeginFrame(false, false);
    EXPECT_EQ(CRenderTarget::GetTarget(40), CRenderTarget::GetTarget(7));
}

TEST_F(RenderTargets, SelectBindsOnlyWhatExistsAndChanged) {
    Build(1280, 720);
    CRenderTarget::ResetFrameSelectors();
    EXPECT_EQ(CRenderTarget::Select(2), 39);
    EXPECT_EQ(BoundTexture(), uint32_t(CRenderTarget::GetTextureId(2)));
    EXPECT_EQ(CRenderTarget::Select(38), 2);
    EXPECT_EQ(CRenderTarget::Select(43), 2);
    EXPECT_EQ(CRenderTarget::GetCurrent(), 2);
    EXPECT_EQ(CRenderTarget::Select(2), 2);  // already bound
    EXPECT_EQ(CRenderTarget::Select(42), 2);
    EXPECT_EQ(BoundTexture(), uint32_t(CRenderTarget::GetTextureId(8)));
    EXPECT_FLOAT_EQ(CRenderTarget::GetCurrentWidth(), 1280.0f);
}

// A resize through the port layer rebuilds an existing table at the new size.
TEST_F(RenderTargets, ResizeRebuildsTheTable) {
    Build(1280, 720);
    RenderTargetTable table{};
    Brix::record_display_size(1600, 900);
    RenderTargetsResize(&table, 0);
    EXPECT_EQ(table.resizes, 1u);
    EXPECT_NE(g_pRenderTarget, nullptr);
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(0), 1600.0f);
    EXPECT_EQ(vqd::g_render.post_size[0], 1600u);
}

// Binding 39 empties pixel slot 0 whatever slot it names; an id without a record binds nothing and is
// not remembered; an existing target is bound to its slot and remembered.
TEST_F(RenderTargets, SetTextureBindsOnlyWhatExists) {
    struct Case {
        int32_t id, slot;
        int32_t want_slot0, want_slot1;  // target ids whose textures the slots hold, 39 for empty
        int32_t want_remembered;
    };
    constexpr Case kCases[] = {
        {kRenderTargetNone, 0, kRenderTargetNone, 11, 11},
        {kRenderTargetNone, 1, kRenderTargetNone, 11, 11},
        {kRenderTargetNone, 5, kRenderTargetNone, 11, 11},
        {29, 1, 10, 11, 11},  // never created
        {38, 0, 10, 11, 11},  // no such id
        {2, 1, 10, 2, 2},
    };
    Build(1280, 720);
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    const auto texture_of = [](int32_t id) {
        return id == kRenderTargetNone ? ~0u : uint32_t(CRenderTarget::GetTextureId(id));
    };
    for (const Case& k : kCases) {
        CRenderTarget::SetTexture(10, 0);
        CRenderTarget::SetTexture(11, 1);
        CRenderTarget::SetTexture(k.id, k.slot);
        EXPECT_EQ(c->ps_textures[0], texture_of(k.want_slot0)) << k.id << " to " << k.slot;
        EXPECT_EQ(c->ps_textures[1], texture_of(k.want_slot1)) << k.id << " to " << k.slot;
        EXPECT_EQ(g_pRenderTarget->m_textureId, k.want_remembered) << k.id << " to " << k.slot;
    }
}

// The device finishes what it was drawing before the textures behind the ids are deleted: the rebuild
// ends the device's event query and flushes, then waits for the query.
TEST_F(RenderTargets, ARebuildLetsTheDeviceFinishFirst) {
    Build(1280, 720);
    plat::gpu::context* immediate = vqd::g_gs_context->swap_chain.immediate;
    ASSERT_NE(immediate, nullptr);
    immediate->enable_call_log(true);
    Brix::record_display_size(1600, 900);
    RenderTargetTable table{};
    RenderTargetsResize(&table, 0);
    bool waited = false;
    for (size_t i = 0; i + 1 < immediate->call_log_size() && !waited; ++i)
        waited = std::string(immediate->call_log_entry(i)) == "end" &&
                 std::string(immediate->call_log_entry(i + 1)) == "flush";
    immediate->enable_call_log(false);
    EXPECT_TRUE(waited);
    EXPECT_FLOAT_EQ(CRenderTarget::GetWidth(0), 1600.0f);
}

}  // namespace

#include "src/cse/font.h"

namespace {

// A readout anchored to the screen keeps a 7.5 % margin from the edge its sign names.
TEST_F(RenderTargets, AFontAnchoredToTheScreenKeepsItsMarginFromTheEdgeItsSignNames) {
    Build(1600, 2200);
    CFont font;
    font.m_align = kFontAlignCentreX | kFontAlignCentreY;
    CFont::SetScreenAnchor(&font, 10, 20);
    EXPECT_EQ(font.m_x, 10 + 120);
    EXPECT_EQ(font.m_y, 20 + 165);
    EXPECT_EQ(font.m_align, kFontAlignLeft | kFontAlignTop);
    CFont::SetScreenAnchor(&font, -10, 0);
    EXPECT_EQ(font.m_x, 1600 - 120 - 10);
    EXPECT_EQ(font.m_y, 2200 - 165);
    EXPECT_EQ(font.m_align, kFontAlignRight | kFontAlignBottom);
    CFont::SetScreenAnchor(nullptr, 1, 1);  // nothing without a font
}

}  // namespace
