// The 2-D draw actions: their nodes and passes, the screen saver's counting, resets and dimming quad, the
// debug text held while paused, and the order of the foreground and background 2-D work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/app/app_display.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/main/system_state.h"
#include "src/mission/mission_flags.h"
#include "port/display_info_request.h"
#include "src/stage/draw2d.h"
#include "src/render_target/render_target.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "engine/gs/render_context.h"
#include "tests/support/recording_context.h"

namespace {
namespace twod_draw2d {

class Draw2D : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        g_pFont = &font;
        action = dynamic_cast<CActionDraw2D*>(CreateAction(kDraw2DActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        g_pFont = nullptr;
        AppDisplayFlags = 0;
        CurrentMissionStandIn = nullptr;
        ClearSystemState();
    }
    // The node of `mask` with 2-D key `key` (null when none).
    CDrawBase* Node(uint32_t mask, int32_t key) {
        for (CDrawBase* n = action->DrawList().next_owner(); n != nullptr; n = n->OwnerLink().next_owner())
            if (n->GetPassMask() == mask && n->m_sortKey2D == key) return n;
        return nullptr;
    }
    // The quads drawn at once so far.
    std::vector<zelk_test::DrawnQuad> DirectQuads() const { return zelk_test::immediate_quads(recorder); }

    CActionManager* manager = nullptr;
    CActionDraw2D* action = nullptr;
    CFont font;
    zelk_test::recording_context recorder;
    zelk_test::ScopedBatchList batch;
};

TEST(ScreenSaverAlpha, RisesFromZeroPastFifteenMinutesToItsCeiling) {
    struct Case {
        uint32_t counter;
        int32_t alpha;
    };
    const Case cases[] = {
        {0, -1},        {54000, -1},      {54001, 0},   {54002, 1},  {54003, 2},
        {54208, 176},   {54207, 175},     {54300, 176},
        {16843010, 176},  // counter x 255 no longer fits 32 bits
        {0xFFFFFFFFu, 176},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenSaverAlpha(c.counter), c.alpha) << c.counter;
}

TEST_F(Draw2D, CreatesItsFiveNodesWithTheirPassesAndKeys) {
    action->CreateDrawNode();
    const std::tuple<uint32_t, int32_t> want[] = {
        {0x1000, 0}, {0x1, 2}, {0x400000, 2}, {0x400000, 3}, {0x400000, 6}};
    int count = 0;
    for (CDrawBase* n = action->DrawList().next_owner(); n != nullptr; n = n->OwnerLink().next_owner()) ++count;
    EXPECT_EQ(count, 5);
    for (const auto& [mask, key] : want) {
        CDrawBase* n = Node(mask, key);
        ASSERT_NE(n, nullptr) << mask << " " << key;
        EXPECT_TRUE(n->IsRegistered());
        EXPECT_EQ(n->GetVisible(), nullptr);
    }
    EXPECT_NE(dynamic_cast<CDrawScreenSaver*>(Node(0x400000, 6)), nullptr);
    EXPECT_NE(dynamic_cast<CDrawAfter2D*>(Node(0x400000, 3)), nullptr);
    EXPECT_NE(dynamic_cast<CDrawBGFlush2D*>(Node(0x1, 2)), nullptr);

    auto* depth = dynamic_cast<CActionDraw2dDepth*>(CreateAction(kDraw2dDepthActionId, nullptr));
    ASSERT_NE(depth, nullptr);
    depth->CreateDrawNode();
    ASSERT_NE(depth->DrawList().next_owner(), nullptr);
    EXPECT_EQ(depth->DrawList().next_owner()->GetPassMask(), kDraw2dDepthPassMask);
}

TEST_F(Draw2D, ScreenSaverDimsAfterFifteenMinutesAndStopsAtItsCeiling) {
    action->CreateDrawNode();
    CDrawBase* saver = Node(0x400000, 6);
    ASSERT_NE(saver, nullptr);
    action->m_screenSaverCounter = kScreenSaverFrames - 1;
    saver->Draw();  // 54,000: still nothing
    EXPECT_TRUE(DirectQuads().empty());
    // On a display wider than 16:9 an adjusted quad would be pulled in; the dimming covers the whole target.
    Brix::record_display_size(2560, 1080);
    saver->Draw();  // 54,001: a quad of alpha 0, drawn at once with blend mode 3
    Brix::record_display_size(1920, 1080);
    ASSERT_EQ(DirectQuads().size(), 1u);
    const zelk_test::DrawnQuad q = DirectQuads()[0];
    EXPECT_EQ(q.colour[0], 0u);
    EXPECT_EQ(recorder.context()->blend_key & 0xF, 3u);
    EXPECT_EQ(q.left(), 0.0f);  // anchored at its top-left corner (UV mode 0)
    EXPECT_EQ(q.top(), 0.0f);
    EXPECT_EQ(q.width(), CRenderTarget::GetWidth(2));
    EXPECT_EQ(q.height(), CRenderTarget::GetHeight(2));
    recorder.clear();
    for (int i = 0; i < 299; ++i) saver->Draw();
    EXPECT_EQ(action->m_screenSaverCounter, 54300u);
    EXPECT_EQ(DirectQuads().back().colour[0], 176u << 24);  // black, alpha capped at 176

    action->m_screenSaverCounter = UINT32_MAX - 1;
    manager->m_gameSpeed = 3;
    saver->Draw();
    EXPECT_EQ(action->m_screenSaverCounter, UINT32_MAX);  // saturates instead of wrapping to 0
    saver->Draw();
    EXPECT_EQ(action->m_screenSaverCounter, UINT32_MAX);
}

TEST_F(Draw2D, ScreenSaverCountsByGameSpeedAndIsResetByTheScreenOrTheMission) {
    CMission mission;
    struct Case {
        const char* what;
        uint32_t displayFlags;
        bool withMission;
        int32_t type;
        bool notFinishing;
        uint32_t speed;
        uint32_t want;  // counter after one step from 100
    };
    const Case cases[] = {
        {"no mission", 0, false, 0, false, 1, 101},
        {"double speed", 0, false, 0, false, 2, 102},
        {"paused counts one", 0, false, 0, false, 0, 101},
        {"display flags", 4, false, 0, false, 1, 0},
        {"mission running", 0, true, 5, true, 1, 0},
        {"mission finishing", 0, true, 5, false, 1, 101},
        {"exempt type 1000", 0, true, 1000, false, 1, 0},
        {"exempt type 131", 0, true, 131, false, 1, 0},
        {"other type 130", 0, true, 130, false, 1, 101},
    };
    for (const Case& c : cases) {
        AppDisplayFlags = c.displayFlags;
        mission.m_kind = c.type;
        mission.m_state = c.notFinishing ? 5 : 3;  // in its start sequence, or running without a fade
        CurrentMissionStandIn = c.withMission ? &mission : nullptr;
        manager->m_gameSpeed = c.speed;
        action->m_screenSaverCounter = 100;
        action->StepScreenSaver();
        EXPECT_EQ(action->m_screenSaverCounter, c.want) << c.what;
    }
    // A reset takes the dimming away at once.
    AppDisplayFlags = 0;
    CurrentMissionStandIn = nullptr;
    action->m_screenSaverCounter = 60000;
    action->StepScreenSaver();
    EXPECT_EQ(DirectQuads().size(), 1u);
    AppDisplayFlags = 1;
    action->StepScreenSaver();
    EXPECT_EQ(DirectQuads().size(), 1u);
}

TEST_F(Draw2D, DebugTextIsDrawnAndEmptiedUnlessPaused) {
    action->CreateDrawNode();
    CDrawBase* text = Node(0x400000, 3);
    ASSERT_NE(text, nullptr);
    font.DebugPrintf("a");
    font.DebugPrintf("b");
    SetSystemStateBits(0x2, true);  // a pause bit
    text->Draw();
    EXPECT_EQ(font.m_debugLinesDrawn, 0);
    EXPECT_EQ(font.DebugLineCount(), 2);  // kept for a later frame
    ClearSystemState();
    text->Draw();
    EXPECT_EQ(font.m_debugLinesDrawn, 2);
    EXPECT_EQ(font.DebugLineCount(), 0);
}

TEST_F(Draw2D, BackgroundAndForegroundQueueTheirLayoutLayers) {
    // A background layout (kind 2) and a normal one, told apart by their node's colour.
    zelk_test::CsbProjectSpec background = zelk_test::simple_csb(1), normal = zelk_test::simple_csb(1);
    background.kind = kCsbKindBackground;
    background.objects[0].nodes[0].colour = 0xFF0000FFu;
    normal.objects[0].nodes[0].colour = 0xFF00FF00u;
    zelk_test::CseProjects projects{{{"pjs_bg", background}, {"pjs_fg", normal}}};
    CCSEObjAll bg("pjs_bg", 0), fg("pjs_fg", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(bg));
    ASSERT_TRUE(fg.Setup(1) == 1);
    CseUpdatePlayStates();
    action->CreateDrawNode();
    Node(0x1, 2)->Draw();
    std::vector<zelk_test::DrawnQuad> drawn = DirectQuads();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].colour[0], 0xFF0000FFu);
    recorder.clear();
    Node(0x400000, 2)->Draw();
    drawn = DirectQuads();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].colour[0], 0xFF00FF00u);
}

TEST_F(Draw2D, TheForegroundDimsTheScreenWhileTheSystemStateAsksForIt) {
    action->CreateDrawNode();
    CDrawBase* foreground = Node(0x400000, 2);
    ASSERT_NE(foreground, nullptr);
    CMission mission;
    struct Case {
        const char* what;
        uint32_t state;
        uint32_t alternate;
        int32_t missionKind;  // -1: no mission
        int32_t alpha;        // -1: no dimming
    };
    const Case cases[] = {
        {"no system state", 0, 0, -1, -1},
        {"a system pause", 0x2, 0, -1, 200},
        {"state bit 2 without a mission", 0x4, 0, -1, 255},
        {"state bit 2 in another mission", 0x4, 0, 7, 255},
        {"state bit 2 in mission type 104", 0x4, 0, 104, 200},
        {"a bit that refreshes without dimming", 0x100, 0, -1, -1},
        {"bit 0x80 alone", 0x80, 0, -1, -1},
        {"bit 0x80 in the alternate mode", 0x80, 1, -1, -1},
        {"unrelated bits", 0x201, 0, -1, -1},
    };
    for (const Case& c : cases) {
        ClearSystemState();
        SetSystemStateBits(c.state, true);
        SetSystemAlternateMode(c.alternate);
        mission.m_kind = c.missionKind;
        CurrentMissionStandIn = c.missionKind >= 0 ? &mission : nullptr;
        recorder.clear();
        foreground->Draw();
        std::vector<zelk_test::DrawnQuad> dims;
        for (const zelk_test::DrawnQuad& q : DirectQuads())
            if ((q.colour[0] & 0x00FFFFFFu) == 0 && q.width() == CRenderTarget::GetWidth(2) &&
                q.height() == CRenderTarget::GetHeight(2))
                dims.push_back(q);
        if (c.alpha < 0) {
            EXPECT_TRUE(dims.empty()) << c.what;
        } else {
            ASSERT_EQ(dims.size(), 1u) << c.what;
            EXPECT_EQ(dims[0].colour[0] >> 24, uint32_t(c.alpha)) << c.what;
        }
    }
    SetSystemAlternateMode(0);
}

// A fade half way to black reaches the screen in the 2-D pass: one quad over the whole final image.
TEST_F(Draw2D, AHalfBlackScreenFadeIsDrawnAsOneQuadOverTheWholeImage) {
    ScreenFadeReset();
    ScreenFadeSetColor(0, 0, 0, 1);
    ScreenFadeStart(2, 1.0f, -1);
    ScreenFadeUpdate();
    recorder.clear();
    action->Draw();
    ScreenFadeReset();
    const std::vector<zelk_test::DrawnQuad> drawn = DirectQuads();
    ASSERT_EQ(drawn.size(), 1u);
    const zelk_test::DrawnQuad& q = drawn[0];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q.colour[k], 0x7F000000u) << k;
    EXPECT_EQ(q.left(), 0.0f);
    EXPECT_EQ(q.top(), 0.0f);
    EXPECT_EQ(q.right(), CRenderTarget::GetWidth(2));
    EXPECT_EQ(q.bottom(), CRenderTarget::GetHeight(2));
    EXPECT_TRUE(zelk_test::batched_quads().empty());  // the pass empties the list it drew
}

// While the system state refreshes the picture, the overlay draws the kept text lines again over it (and
// keeps them for the next paused frame); a pause state that does not refresh draws no text.
TEST_F(Draw2D, TheRefreshingOverlayRedrawsTheKeptTextLines) {
    action->CreateDrawNode();
    CDrawBase* foreground = Node(0x400000, 2);
    ASSERT_NE(foreground, nullptr);
    struct Case {
        const char* what;
        uint32_t state;
        int32_t linesDrawn;
    };
    const Case cases[] = {
        {"a refreshing pause", 0x2, 2},
        {"bit 0x80 alone", 0x80, 0},
    };
    for (const Case& c : cases) {
        font.ClearDebugLines();
        font.m_debugLinesDrawn = 0;
        font.DebugPrintf("Tester");
        font.DebugPrintf("line");
        ClearSystemState();
        SetSystemStateBits(c.state, true);
        recorder.clear();
        foreground->Draw();
        EXPECT_EQ(font.m_debugLinesDrawn, c.linesDrawn) << c.what;
        EXPECT_EQ(font.DebugLineCount(), 2) << c.what;
        if (c.linesDrawn == 0) continue;
        // The text is on screen under the dimming quad, which comes last.
        const std::vector<zelk_test::DrawnQuad> drawn = DirectQuads();
        ASSERT_GE(drawn.size(), 2u) << c.what;
        EXPECT_EQ(drawn.back().width(), CRenderTarget::GetWidth(2)) << c.what;
        EXPECT_EQ(drawn.back().colour[0] & 0x00FFFFFFu, 0u) << c.what;
    }
    font.ClearDebugLines();
}

}  // namespace twod_draw2d
}  // namespace
