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
#include "port/letterbox.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/save_data/system_data.h"
#include "src/scene/render_target_table.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/recording_context.h"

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
    EXPECT_EQ(c_->ps_textures[0], uint32_t(CRenderTarget::GetTextureId(40)));  // the render state keeps ids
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

// The colour grading of the screen effects replaces the plain copy only while both managers exist and the
// colour-correction look-up texture (effect-file row 9, column 0) is loaded.
class FakeEffectFiles : public CEffectFileManager {
public:
    bool IsLoaded(int32_t row, int32_t column) const override { return row == loadedRow && column == 0; }
    int32_t loadedRow = -1;
};
class FakeScreenEffects : public CScreenEffectManager {
public:
    void DrawColorGrading() override { ++graded; }
    int graded = 0;
};

TEST_F(RenderTargetDraws, ThePostEffectIsTheColourGradingOnceItsLookUpTextureIsLoaded) {
    FakeEffectFiles files;
    FakeScreenEffects effects;
    struct Case {
        bool files, effects;
        int32_t loadedRow;
        int graded;  // 1: the grading drew instead of the copy
    };
    const Case kCases[] = {
        {true, true, 9, 1}, {true, true, 8, 0}, {false, true, 9, 0}, {true, false, 9, 0}, {false, false, 9, 0},
    };
    CRenderTarget::Select(2);
    for (const Case& k : kCases) {
        EffectFileManagerSlot() = k.files ? &files : nullptr;
        ScreenEffectManagerSlot() = k.effects ? &effects : nullptr;
        files.loadedRow = k.loadedRow;
        effects.graded = 0;
        const std::vector<uint32_t> draws = Draws([] { CRenderTarget::DrawPostEffect(); });
        EXPECT_EQ(effects.graded, k.graded) << k.files << k.effects << k.loadedRow;
        EXPECT_EQ(draws, k.graded != 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{3}) << k.files << k.effects;
    }
    EffectFileManagerSlot() = nullptr;
    ScreenEffectManagerSlot() = nullptr;
}

// The composed picture of a too-wide display gets the shell's pillars drawn over it (two triangle lists of
// six vertices) while they are wanted; a display of the picture's own shape gets none.
TEST_F(RenderTargetDraws, TheDisplayCompositionDrawsTheShellsBarsOverThePicture) {
    Brix::letterbox() = Brix::letterbox_state{};
    Brix::letterbox_frame_microseconds = [] { return uint64_t{100000}; };
    Build(2560, 1080);
    RenderTargetsBarsFlag = 1;
    EXPECT_EQ(Draws([] { CRenderTarget::DrawToDisplay(2); }), (std::vector<uint32_t>{3, 6, 6}));
    Brix::letterbox() = Brix::letterbox_state{};
    Build(1920, 1080);
    EXPECT_EQ(Draws([] { CRenderTarget::DrawToDisplay(2); }), std::vector<uint32_t>{3});
    RenderTargetsBarsFlag = 0;
    Brix::letterbox_frame_microseconds = nullptr;
    Brix::letterbox() = Brix::letterbox_state{};
}

// The quiz crop: only with letterbox rows, the quiz mission's type code and the quiz view does the
// composition show the middle three quarters of the picture over the whole display.
TEST_F(RenderTargetDraws, TheQuizCropNeedsTheLetterboxTheQuizMissionAndItsView) {
    Build(1280, 1024);  // letterbox rows 152 and 872
    CMission mission;
    struct Case {
        int32_t kind;
        uint32_t quizView;
        bool cropped;
    };
    const Case kCases[] = {
        {217, 1, true}, {217, 0, false}, {0, 1, false}, {216, 1, false},
    };
    for (const Case& k : kCases) {
        mission.m_kind = k.kind;
        CurrentMissionStandIn = &mission;
        g_pRenderTarget->m_quizView = k.quizView;
        zelk_test::recording_context recording;
        CRenderTarget::DrawToDisplay(2);
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_FALSE(draws.empty());
        ASSERT_GE(draws[0].vertices.size(), 3 * 20u);
        float v[15];
        std::memcpy(v, draws[0].vertices.data(), sizeof v);  // x, y, z, u, v per vertex
        if (k.cropped) {
            EXPECT_FLOAT_EQ(v[1], 0.0f) << k.kind;          // from the top of the display
            EXPECT_FLOAT_EQ(v[3], 0.125f) << k.kind;        // u from an eighth in
            EXPECT_FLOAT_EQ(v[13], 1.625f) << k.kind;       // to seven eighths at the far edge
        } else {
            // The record's letterbox flag is off: the picture, made at the window's shape, covers it all.
            EXPECT_FLOAT_EQ(v[1], 0.0f) << k.kind;
            EXPECT_FLOAT_EQ(v[6], 2048.0f) << k.kind;       // twice the window's 1,024 rows
            EXPECT_FLOAT_EQ(v[3], 0.0f) << k.kind;
            EXPECT_FLOAT_EQ(v[13], 2.0f) << k.kind;
        }
    }
    // With the record's letterbox flag on, the picture keeps to the rows between the letterbox rows.
    mission.m_kind = 0;
    g_ScreenSizes.letterbox = 1;
    {
        zelk_test::recording_context recording;
        CRenderTarget::DrawToDisplay(2);
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_FALSE(draws.empty());
        float v[15];
        std::memcpy(v, draws[0].vertices.data(), sizeof v);
        EXPECT_FLOAT_EQ(v[1], 152.0f);
        EXPECT_FLOAT_EQ(v[6], 152.0f + 2.0f * 720.0f);
    }
    g_ScreenSizes.letterbox = 0;
    // Without letterbox rows the quiz view changes nothing.
    Build(1280, 720);
    mission.m_kind = 217;
    g_pRenderTarget->m_quizView = 1;
    zelk_test::recording_context recording;
    CRenderTarget::DrawToDisplay(2);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_FALSE(draws.empty());
    float v[15];
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[3], 0.0f);
}

}  // namespace
