#include "src/action/screen_fade.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/gs/gs_render.h"
#include "port/display_info_request.h"
#include "port/letterbox.h"
#include "src/cse/font.h"
#include "src/file/file_environment.h"
#include "src/mission/scenario_state.h"
#include "src/stage/draw2d.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"

namespace {

class ScreenFade : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        ScreenFadeReset();
    }
    // A fade left running would hold back whatever waits for the screen in later tests.
    void TearDown() override {
        ScreenFadeReset();
        ActionManagerTest::TearDown();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) ScreenFadeUpdate();
    }
};

TEST_F(ScreenFade, ThirtyFramesToOpaqueEndExactlyOnTheTarget) {
    EXPECT_EQ(ScreenFadeStart(30, 1.0f, -1), 30.0f);
    EXPECT_EQ(g_ScreenFade.mode, 2);
    EXPECT_FLOAT_EQ(g_ScreenFade.step, 1.0f / 30.0f);
    EXPECT_EQ(g_ScreenFade.priority, 0x3000);
    Run(29);
    EXPECT_FALSE(ScreenFadeIsDone());
    Run(1);
    EXPECT_EQ(g_ScreenFade.alpha, 1.0f);
    EXPECT_TRUE(ScreenFadeIsDone());
    EXPECT_TRUE(ScreenFadeIsOpaque());
    Run(5);
    EXPECT_EQ(g_ScreenFade.mode, 2);  // stays covered
}

TEST_F(ScreenFade, FadeToZeroEndsByItselfAndPartialFadeStays) {
    ScreenFadeSetAlpha(1.0f);
    ScreenFadeStart(10, 0.5f, 7);
    EXPECT_EQ(g_ScreenFade.mode, 1);
    EXPECT_EQ(g_ScreenFade.priority, 7);
    Run(10);
    EXPECT_EQ(g_ScreenFade.alpha, 0.5f);
    EXPECT_TRUE(ScreenFadeIsLowerDone());
    ScreenFadeStart(4, 0.0f, -1);
    Run(4);
    EXPECT_EQ(g_ScreenFade.mode, 0);
    EXPECT_TRUE(ScreenFadeIsClear());
}

TEST_F(ScreenFade, StartingAtTheShownAlphaChangesNothing) {
    ScreenFadeSetAlpha(0.25f);
    EXPECT_EQ(ScreenFadeStart(20, 0.25f, -1), 0.25f);
    EXPECT_FALSE(ScreenFadeIsActive());
}

TEST_F(ScreenFade, GameSpeedShortensTheFade) {
    manager->m_gameSpeed = 2;
    EXPECT_EQ(ScreenFadeStart(0, 1.0f, -1), 1.0f);  // 0 frames at speed 2 takes one frame
    Run(1);
    EXPECT_TRUE(ScreenFadeIsDone());
    ScreenFadeReset();
    EXPECT_EQ(ScreenFadeStart(1, 1.0f, -1), 0.0f);  // fewer ticks than a frame: arrives at once
    Run(1);
    EXPECT_EQ(g_ScreenFade.alpha, 1.0f);
    ScreenFadeReset();
    ScreenFadeStart(31, 1.0f, -1);  // 31 ticks at 2 a frame: 16 frames
    Run(15);
    EXPECT_EQ(g_ScreenFade.remaining, 1);
    Run(1);
    EXPECT_EQ(g_ScreenFade.remaining, 0);
    EXPECT_TRUE(ScreenFadeIsDone());
}

TEST_F(ScreenFade, NoStepInModeNineteen) {
    ScreenFadeStart(2, 1.0f, -1);
    manager->m_gameMode = 19;
    Run(3);
    EXPECT_EQ(g_ScreenFade.alpha, 0.0f);
}

TEST_F(ScreenFade, ColourIsKeptDuringAFadeUnlessForced) {
    ScreenFadeSetColor(1, 2, 3, 0);
    EXPECT_FALSE(ScreenFadeIsBlack());
    ScreenFadeStart(10, 1.0f, -1);
    ScreenFadeSetColor(0, 0, 0, 0);
    EXPECT_EQ(g_ScreenFade.c3, 3);
    ScreenFadeSetColor(0, 0, 0, 1);
    EXPECT_TRUE(ScreenFadeIsBlack());
    EXPECT_EQ(ScreenFadeReset(), 0x3000);
}

TEST_F(ScreenFade, AnActiveFadeQueuesOneUnmappedQuadOverTheFinalImage) {
    zelk_test::ScopedBatchList batch;
    ScreenFadeDraw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());  // no fade, nothing queued

    // On a display wider than 16:9 a mapped quad would shrink; the fade's must still cover everything.
    Brix::record_display_size(2560, 1080);
    ScreenFadeSetColor(0x11, 0x22, 0x33, 1);
    ScreenFadeStart(2, 1.0f, 0x1234);
    Run(1);
    ScreenFadeDraw();
    Brix::record_display_size(1920, 1080);
    const std::vector<zelk_test::DrawnQuad> queued = zelk_test::batched_quads();
    ASSERT_EQ(queued.size(), 1u);
    const zelk_test::DrawnQuad& quad = queued[0];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(quad.colour[k], 0x7F332211u) << k;  // alpha 0.5 x 255 truncated, then c3, c2, c1
    EXPECT_EQ(quad.left(), 0.0f);
    EXPECT_EQ(quad.top(), 0.0f);
    EXPECT_EQ(quad.width(), 1280.0f);
    EXPECT_EQ(quad.height(), 720.0f);
    EXPECT_EQ(quad.texture, -1);
    EXPECT_EQ(quad.priority, 0x1234);
    EXPECT_EQ(quad.blendSelector, 0u);  // the raw flag is taken off before the 2-D pass sees it
}

// The 2-D draw action draws the fade with its cover byte taken from the alpha held to 0 .. 1, whatever
// alpha a fade was started towards.
TEST_F(ScreenFade, TheTwoDimensionalPassDrawsAnAlphaOutsideTheRangeHeldToIt) {
    struct Case {
        float target;
        uint32_t coverByte;
    };
    const Case kCases[] = {
        {1.5f, 0xFF},
        {300.0f, 0xFF},
        {-0.5f, 0x00},
        {0.5f, 0x7F},
        {std::numeric_limits<float>::quiet_NaN(), 0x00},
    };
    CFont font;
    g_pFont = &font;
    auto* draw2d = dynamic_cast<CActionDraw2D*>(CreateAction(kDraw2DActionId, nullptr));
    ASSERT_NE(draw2d, nullptr);
    zelk_test::recording_context recorder;
    zelk_test::ScopedBatchList batch;
    for (const Case& c : kCases) {
        ScreenFadeReset();
        ScreenFadeSetColor(0x11, 0x22, 0x33, 1);
        ScreenFadeStart(1, c.target, -1);
        ScreenFadeUpdate();
        ASSERT_TRUE(ScreenFadeIsActive()) << c.target;
        recorder.clear();
        draw2d->Draw();
        const std::vector<zelk_test::DrawnQuad> drawn = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(drawn.size(), 1u) << c.target;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(drawn[0].colour[k], c.coverByte << 24 | 0x332211u) << c.target;
    }
    g_pFont = nullptr;
}

TEST(EnvironmentIndices, CreatedOnceFreedAndSetFromTheEnvironmentFile) {
    EnvironmentIndices* pair = CreateEnvironmentIndices();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(CreateEnvironmentIndices(), pair);
    EXPECT_EQ(pair->weather, 0u);
    EXPECT_EQ(pair->timeOfDay, 1u);

    // Row 0 (flag 1/0): rain in Shift-JIS, evening as UTF-8 text; row 1 (flag 1/1): an unknown weather.
    std::vector<zelk_test::BinColumn> columns = zelk_test::bin_text_grid({{"", "\x89\x4A", "夕"}, {"", "fog", ""}}, 3);
    columns[0] = zelk_test::bin_conditions({{zelk_test::bin_term(1, 0, true)}, {zelk_test::bin_term(1, 1, true)}});
    std::string bytes = zelk_test::write_bin_table(columns, 2);
    CFileEnvironment file("environment.bin", 2, 0);  // no file manager here: the test hands the bytes over
    file.externalBuffer = true;
    file.buffer = bytes.data();
    CFileBase::OnLoadComplete(&file, static_cast<uint32_t>(bytes.size()), 1, 0);
    ASSERT_NE(file.table, nullptr);
    g_pFileEnvironment = &file;
    CScenarioState::SetFlag(1, 0, true);
    ApplyEnvironmentFile(pair);
    EXPECT_EQ(pair->weather, 1u);
    EXPECT_EQ(pair->timeOfDay, 2u);
    CScenarioState::SetFlag(1, 1, true);  // unknown weather: unchanged; the time comes from row 0 again
    ApplyEnvironmentFile(pair);
    EXPECT_EQ(pair->weather, 1u);
    EXPECT_EQ(pair->timeOfDay, 2u);
    CScenarioState::SetFlag(1, 0, false);
    CScenarioState::SetFlag(1, 1, false);
    g_pFileEnvironment = nullptr;

    FreeEnvironmentIndices();
    EXPECT_EQ(g_pEnvironmentIndices, nullptr);
}

}  // namespace
