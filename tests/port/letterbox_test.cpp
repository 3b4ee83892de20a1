/*
 * Checks when the display needs bars around a 16:9 picture, how page coordinates move to fit
 * between them, and what is drawn. The geometry and drawing tests set a display size, call the
 * functions and read the draws back from a recording context, with frame time supplied by a test
 * clock. The decision tests create actions, flags and a mission, then ask letterbox_needed and
 * look at the active mark and the fade ramp. Much of this state is global, so the fixtures and the
 * table loops reset it before the next case.
 */
#include "port/letterbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gs/gs_immediate.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/action/action_home_window.h"
#include "src/action/action_pause.h"
#include "src/action/action_revelation.h"
#include "src/action/action_shop.h"
#include "src/action/action_title.h"
#include "src/activity/if7.h"
#include "src/colosseum/arena_info.h"
#include "src/colosseum/colosseum_select.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/cse/sprite_manager.h"
#include "src/file/load_game.h"
#include "src/file/loading.h"
#include "src/menu/item_exchange.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/msg_picture.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_result.h"
#include "src/scene/render_target_table.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/recording_context.h"

namespace {

using namespace Brix;

// Frame time returned by the clock hook, in microseconds. It is a global so that the hook's lambda
// can read it without a capture, and a test can change it between two draws.
uint64_t g_frame_us = 0;

// The test's recording context (one per test) and the bars drawn into it since the last reset, each with
// the texture set before it.
zelk_test::recording_context* g_recording = nullptr;

// Clears the draws and the texture log together. drawn() pairs them by index, so clearing just one
// would give later bars the wrong textures.
void reset_drawn() {
    if (g_recording != nullptr) g_recording->clear();
    vqd::gs_reset_texture_log();
}

// Turns the recorded draws back into bars and checks on the way that each is a list of two
// triangles. It suits only draws made of bars: the four-vertex scene picture would fail these
// expectations.
std::vector<letterbox_bar> drawn() {
    std::vector<letterbox_bar> bars;
    if (g_recording == nullptr) return bars;
    const std::vector<zelk_test::recorded_draw> draws = g_recording->draws();
    for (size_t i = 0; i < draws.size(); ++i) {
        const zelk_test::recorded_draw& d = draws[i];
        letterbox_bar bar{};
        EXPECT_EQ(d.kind, 4u);  // a triangle list
        EXPECT_EQ(d.count, 6u);
        EXPECT_EQ(d.stride, sizeof(bar_vertex));
        // A draw with too few bytes is left out, as the copy below would read past its end. The
        // texture lookup uses the draw's index and not the bar count, so the bars after it still
        // find their own textures.
        if (d.vertices.size() < sizeof bar.vertices) continue;
        std::memcpy(bar.vertices, d.vertices.data(), sizeof bar.vertices);
        // The index is checked against both the 16 log entries and the number logged; a draw
        // beyond either gets texture 0.
        bar.texture = i < 16 && i < vqd::gs_immediate_detail::texture_log_count ? vqd::gs_immediate_detail::texture_log[i] : 0;
        bars.push_back(bar);
    }
    return bars;
}

class Letterbox : public ::testing::Test {
protected:
    void SetUp() override {
        letterbox() = letterbox_state{};
        recording_ = std::make_unique<zelk_test::recording_context>();
        // Must be set before reset_drawn, which skips the context while this pointer is null.
        g_recording = recording_.get();
        reset_drawn();
        letterbox_frame_microseconds = [] { return g_frame_us; };
        // 0.1 s per frame, which moves the fade ramp by 0.5 at its rate of 5 per second.
        g_frame_us = 100000;
    }
    void TearDown() override {
        letterbox_frame_microseconds = nullptr;
        RenderTargetsBarsFlag = 0;
        letterbox() = letterbox_state{};
        record_display_size(1920, 1080);
        get_graphics_settings()->set_ui_scale(1.0f, 1.0f, false);
        get_graphics_settings()->set_ui_offset(0.0f, 0.0f, false);
        // The context is still alive here. The global pointer is cleared before the context is
        // destroyed, so it never points at a freed one.
        reset_drawn();
        g_recording = nullptr;
        recording_.reset();
    }
    std::unique_ptr<zelk_test::recording_context> recording_;
};

TEST_F(Letterbox, AWideDisplayGetsPillars) {
    // A 16:9 picture 1080 high is 1920 wide, which leaves 640, or 320 on each side. With the last
    // argument true the result is in units of a 720-high page: 320 * 720 / 1080 = 213.3.
    record_display_size(2560, 1080);
    float x = 0, y = 0;
    get_letterbox_size(&x, &y, false);
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_EQ(y, 0.0f);
    get_letterbox_size(&x, &y, true);
    EXPECT_FLOAT_EQ(x, 320.0f * 720.0f / 1080.0f);

    // The page shrinks in x by (16 / 9) / (2560 / 1080) = 0.75 about its centre, so x = 0 lands at
    // 640 - 640 * 0.75 = 160. adjust_xy maps a size, which is scaled but not shifted: 1280 becomes
    // 960.
    float px = 0, py = 0;
    adjust_point(&px, &py);
    EXPECT_FLOAT_EQ(px, 160.0f);
    EXPECT_FLOAT_EQ(py, 0.0f);
    float w = 1280, h = 720;
    adjust_xy(&w, &h);
    EXPECT_FLOAT_EQ(w, 960.0f);
    EXPECT_FLOAT_EQ(h, 720.0f);
}

TEST_F(Letterbox, ANarrowDisplayGetsBarsAboveAndBelow) {
    // A 16:9 picture 1280 wide is 720 high, which leaves 304, or 152 above and below. On the
    // 720-high page one such bar is 152 * 720 / 1024 = 106.875, and that is where y = 0 lands.
    record_display_size(1280, 1024);
    float x = 0, y = 0;
    get_letterbox_size(&x, &y, false);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 152.0f, 0.01f);
    float px = 640, py = 0;
    adjust_point(&px, &py);
    EXPECT_FLOAT_EQ(px, 640.0f);
    EXPECT_NEAR(py, 106.875f, 0.001f);
}

TEST_F(Letterbox, ASixteenByNineDisplayNeedsNothing) {
    record_display_size(1920, 1080);
    // Starting from 1 shows that the zeros are written by the call and not left over from before
    // it.
    float x = 1, y = 1;
    get_letterbox_size(&x, &y, false);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_FALSE(letterbox_needed());
    float px = 12, py = 700;
    adjust_point(&px, &py);
    EXPECT_FLOAT_EQ(px, 12.0f);
    EXPECT_FLOAT_EQ(py, 700.0f);
    draw_letterbox_bars(0, 0, 1920, 1080);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Letterbox, SmallDisplaysCountAsEightHundredBySixHundred) {
    record_display_size(640, 480);
    EXPECT_FLOAT_EQ(get_render_aspect(), 800.0f / 600.0f);
    float x = 0, y = 0;
    get_letterbox_size(&x, &y, false);
    // The aspect 4 / 3 is 0.75 of 16 / 9, so the picture takes 450 of the 600 rows and each bar
    // gets 75.
    EXPECT_NEAR(y, 600.0f * (1.0f - 0.75f) * 0.5f, 0.001f);
}

TEST_F(Letterbox, OffsetAndScaleSettingsMoveThePage) {
    record_display_size(1920, 1080);
    get_graphics_settings()->set_ui_scale(0.5f, 2.0f, false);
    get_graphics_settings()->set_ui_offset(10.0f, -4.0f, false);
    // The scale works about the page centre (640, 360) and the offset is added afterwards,
    // unscaled. So x is 640 - 640 * 0.5 + 10 = 330 and y is 360 - 360 * 2 - 4 = -364.
    float px = 0, py = 0;
    adjust_point(&px, &py);
    EXPECT_FLOAT_EQ(px, 640.0f - 320.0f + 10.0f);
    EXPECT_FLOAT_EQ(py, 360.0f - 720.0f - 4.0f);
}

TEST_F(Letterbox, TwoVertexAndRawPrimitivesAreNotMapped) {
    record_display_size(2560, 1080);
    im2d_descriptor d{0, 0, 1280, 720, {}};
    // Three floats per vertex, x, y and z: the first vertex is (0, 0, 0) and the second (1280,
    // 720, 0).
    const float v[12] = {0, 0, 0, 1280, 720, 0, 0, 0, 0, 0, 0, 0};
    im2d_descriptor out{};
    float ov[12] = {};
    uint32_t flags = 0;
    // A false result means that nothing was mapped, yet the flags are still written, with the raw
    // bit taken out. In the mapped call below it is the keep bit that is taken out.
    EXPECT_FALSE(adjust_im2d(d, v, kIm2dTwoVertices | kIm2dRaw, &out, ov, &flags));
    EXPECT_EQ(flags, kIm2dTwoVertices);
    ASSERT_TRUE(adjust_im2d(d, v, kIm2dFourVertices | kIm2dKeepY, &out, ov, &flags));
    EXPECT_FLOAT_EQ(ov[0], 160.0f);
    EXPECT_FLOAT_EQ(ov[3], 1120.0f);
    EXPECT_FLOAT_EQ(ov[4], 720.0f);  // y kept
    EXPECT_FLOAT_EQ(out.width, 960.0f);
    EXPECT_EQ(flags, kIm2dFourVertices);
}

TEST_F(Letterbox, FlagHelpersAndTheSixteenByteTwinsReadTheFlags) {
    struct Case {
        uint32_t flags;
        uint32_t count;
        bool raw, keep_x, keep_y;
        bool sized;          // the twin hands on a widened, size-scaled copy
        uint32_t out_flags;  // flags handed on
    };
    // The keep bits are consumed when a sized copy is made, but a raw primitive hands them on and
    // loses only the raw bit. Two vertices are refused even without the raw bit, and a bit
    // unrelated to these flags, 0x1, passes through.
    const Case cases[] = {
        {0, 1, false, false, false, true, 0},
        {kIm2dFourVertices, 4, false, false, false, true, kIm2dFourVertices},
        {kIm2dTwoVertices, 2, false, false, false, false, kIm2dTwoVertices},
        {kIm2dFourVertices | kIm2dKeepX | kIm2dKeepY, 4, false, true, true, true, kIm2dFourVertices},
        {kIm2dRaw | kIm2dFourVertices | kIm2dKeepX, 4, true, true, false, false, kIm2dFourVertices | kIm2dKeepX},
        {kIm2dKeepY | 0x1, 1, false, false, true, true, 0x1},
    };
    record_display_size(2560, 1080);
    const im2d_descriptor d{7, 9, 1280, 720, {1, 2, 3, 4}};
    const float v[12] = {0, 0, 0.5f, 1280, 0, 0.5f, 0, 720, 0.5f, 1280, 720, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(im2d_vertex_count(c.flags), c.count);
        EXPECT_EQ(im2d_is_raw(c.flags), c.raw);
        EXPECT_EQ(im2d_keeps_x(c.flags), c.keep_x);
        EXPECT_EQ(im2d_keeps_y(c.flags), c.keep_y);
        float copied[12];
        // No input value is -1, so a -1 that survives marks a float the copy did not touch.
        std::fill(std::begin(copied), std::end(copied), -1.0f);
        EXPECT_EQ(im2d_copy_vertices(copied, v, c.flags), c.count);
        EXPECT_EQ(std::memcmp(copied, v, sizeof(float) * 3 * c.count), 0);
        // With four vertices the index would be 12, one past the end of the array, so the check is
        // made for smaller counts only.
        if (c.count < 4) {
            EXPECT_EQ(copied[3 * c.count], -1.0f);  // nothing past the count
        }

        im2d_descriptor out{};
        im2d_vertex16 wide[4] = {};
        // A start value that no case expects, so a call that leaves the flags unwritten fails in
        // every row.
        uint32_t flags = 0xFFFFFFFF;
        ASSERT_EQ(size_im2d16(d, v, c.flags, &out, wide, &flags), c.sized);
        EXPECT_EQ(flags, c.out_flags);
        if (!c.sized) continue;
        // Positions stay where they were, only the size follows the display's aspect.
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(wide[i].x, v[3 * i]);
            EXPECT_EQ(wide[i].y, v[3 * i + 1]);
            EXPECT_EQ(wide[i].z, v[3 * i + 2]);
            EXPECT_EQ(wide[i].w, 0.0f);
        }
        // The width is 1280 * 0.75 even in the rows with a keep bit: those bits do not hold back
        // the size here. The remaining fields of the descriptor are copied through.
        EXPECT_FLOAT_EQ(out.width, 960.0f);
        EXPECT_FLOAT_EQ(out.height, 720.0f);
        EXPECT_EQ(out.a, 7);
        EXPECT_EQ(out.rest[3], 4.0f);
    }
}

TEST_F(Letterbox, BarsFadeInAndOut) {
    record_display_size(2560, 1080);
    DefaultTextures[1] = 77;
    RenderTargetsBarsFlag = 1;
    draw_letterbox_bars(0, 0, 2560, 1080);  // 0.1 s at 5 per second
    EXPECT_FLOAT_EQ(letterbox().ramp, 0.5f);
    EXPECT_EQ(is_letterbox_active(), 1);
    std::vector<letterbox_bar> bars = drawn();
    ASSERT_EQ(bars.size(), 2u);
    // The top byte is the alpha: a ramp of 0.5 gives 0.5 * 255 = 127.5, cut to 127, over white.
    EXPECT_EQ(bars[0].vertices[0].colour, 127u << 24 | 0xFFFFFFu);
    EXPECT_FLOAT_EQ(letterbox().last_pillar_width, 320.0f);
    EXPECT_FLOAT_EQ(bars[1].vertices[0].x, 2560.0f - 320.0f);
    EXPECT_EQ(bars[0].texture, 77u);  // no sprite manager: the renderer's plain texture
    // Five more frames would take the ramp to 0.5 + 5 * 0.5 = 3.0, but it stops at 2.0. Alpha is
    // already full at that point, and the surplus is what delays the fade-out.
    for (int i = 0; i < 5; ++i) {
        reset_drawn();
        draw_letterbox_bars(0, 0, 2560, 1080);
    }
    EXPECT_FLOAT_EQ(letterbox().ramp, 2.0f);
    EXPECT_EQ(drawn()[0].vertices[0].colour, 0xFFFFFFFFu);

    // With the flag off the request alone must keep the answer true. Once it is cleared as well,
    // nothing asks for bars and the next draws count down.
    RenderTargetsBarsFlag = 0;
    set_letterbox_request();
    EXPECT_TRUE(letterbox_needed());
    clear_letterbox_request();
    // A frame of 0.3 s takes off 1.5, so the ramp goes from 2.0 to 0.5. The following frame would
    // go below zero and is held at 0, where no bar is drawn and the stored pillar width is
    // cleared.
    g_frame_us = 300000;
    draw_letterbox_bars(0, 0, 2560, 1080);  // still fully shown 0.2 s after the need ends
    EXPECT_FLOAT_EQ(letterbox().ramp, 0.5f);
    reset_drawn();
    draw_letterbox_bars(0, 0, 2560, 1080);
    EXPECT_EQ(letterbox().ramp, 0.0f);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(letterbox().last_pillar_width, 0.0f);
    // The fixture does not restore this global, so the test does it itself.
    DefaultTextures[1] = 0;
}

}  // namespace

namespace {

using namespace Brix;

// The decision with the actions that ask for bars or veto them. Without a mission manager the mission's
// attribute bits read 1, so the answer starts false and only the actions and requests make it true.
class LetterboxDecision : public ActionManagerTest {
protected:
    void SetUp() override {
        // The base fixture comes first here and last in TearDown, so the added state is set and
        // reset while the base's set-up is in force.
        ActionManagerTest::SetUp();
        letterbox() = letterbox_state{};
        record_display_size(2560, 1080);
    }
    void TearDown() override {
        letterbox() = letterbox_state{};
        record_display_size(1920, 1080);
        CScenarioState::SetFlag(ScenarioPubShowFlag.group, ScenarioPubShowFlag.bit, false);
        ActionManagerTest::TearDown();
    }

public:
    // Public because the lambdas in the case table call it through a LetterboxDecision pointer,
    // which protected access from the derived test class would not allow. The cast is unchecked: T
    // must be the class created for the id, or a base of it.
    template <typename T>
    T* make(int32_t id) {
        return static_cast<T*>(CreateAction(id, nullptr));
    }
};

TEST_F(LetterboxDecision, ActionsAndFlagsDecide) {
    struct Case {
        const char* what;
        std::function<void(LetterboxDecision*)> arrange;
        bool want;
    };
    const Case cases[] = {
        {"nothing", [](LetterboxDecision*) {}, false},
        // The pause root lives on between openings: only the open pause menu asks for bars.
        {"pause root idle", [](LetterboxDecision* t) { t->make<CActionBase>(104); }, false},
        {"pause menu open", [](LetterboxDecision* t) { t->make<CActionPauseRoot>(104)->Open(); }, true},
        {"crane game paused",
         [](LetterboxDecision* t) {
             t->make<CActionBase>(264);
             t->make<CActionBase>(105);
         },
         true},
        {"darts in play",
         [](LetterboxDecision* t) {
             // Same pair of actions as the paused crane game, so the row's outcome rests on the
             // state of the darts action: 0 leaves the bars on, while 3 in the next row turns them
             // off.
             t->make<CActionBase>(264);
             t->make<CActionBase>(105);
             t->make<CActionMini04Darts>(254)->m_state = 0;
         },
         true},
        {"darts elsewhere vetoes",
         [](LetterboxDecision* t) {
             t->make<CActionBase>(264);
             t->make<CActionBase>(105);
             t->make<CActionMini04Darts>(254)->m_state = 3;
         },
         false},
        {"pub show without its flag", [](LetterboxDecision* t) { t->make<CActionBase>(121); }, false},
        {"pub show with its flag",
         [](LetterboxDecision* t) {
             t->make<CActionBase>(121);
             CScenarioState::SetFlag(ScenarioPubShowFlag.group, ScenarioPubShowFlag.bit, true);
         },
         true},
        {"loading without the bars bit", [](LetterboxDecision* t) { t->make<CActionLoading>(65); }, false},
        {"loading with the bars bit",
         [](LetterboxDecision* t) { t->make<CActionLoading>(65)->SetRequested(true, 0); }, true},
        {"message picture in another mode",
         [](LetterboxDecision* t) { t->make<CActionMsgPicture>(137)->SetPlacement(5); }, false},
        {"message picture in 16:9", [](LetterboxDecision* t) { t->make<CActionMsgPicture>(137)->SetPlacement(6); },
         true},
    };
    for (const Case& c : cases) {
        // Actions, letterbox state and the scenario flag all outlive a row. Without these resets
        // an earlier row's pause menu or flag would decide the later ones.
        manager->DestroyAll();
        letterbox() = letterbox_state{};
        CScenarioState::SetFlag(ScenarioPubShowFlag.group, ScenarioPubShowFlag.bit, false);
        c.arrange(this);
        EXPECT_EQ(letterbox_needed(), c.want) << c.what;
        // The mission's bit 27 reads 1 without a mission manager: the bars are never marked active then.
        EXPECT_EQ(is_letterbox_active(), 0) << c.what;
    }
}

TEST_F(LetterboxDecision, ThePausedCraneGameShowsTheBarsAtOnce) {
    make<CActionBase>(264);
    make<CActionBase>(105);
    EXPECT_TRUE(letterbox_needed());
    // The ramp is set straight to 1.0 by the decision itself. No frame is drawn in this test, so
    // nothing could have faded it in.
    EXPECT_EQ(letterbox().ramp, 1.0f);
}

TEST_F(LetterboxDecision, ADisplayOfTheTargetAspectNeverNeedsBars) {
    // The pause menu and the request would each bring up the bars on the wide display, but the
    // display's shape overrules both.
    record_display_size(1920, 1080);
    make<CActionPauseRoot>(104)->Open();
    set_letterbox_request();
    EXPECT_FALSE(letterbox_needed());
}

// The decision under a running mission: its attribute bits veto the bars (31, 30) or keep them from being
// marked active (27), its type asks for the minigame pause screen, and the talk results and the screens
// that are shown in 16:9 ask for them.
class LetterboxUnderAMission : public LetterboxDecision {
protected:
    void SetUp() override {
        LetterboxDecision::SetUp();
        // The manager that was installed before is kept, so that TearDown can put it back.
        saved_ = g_pMissionManager;
        missions_ = std::make_unique<CMissionManager>();
        g_pMissionManager = missions_.get();
        missions_->m_mainMission = new CMission();
    }
    void TearDown() override {
        // The global goes back to the earlier manager before the test's own is destroyed, so it
        // never points at a deleted object.
        g_pMissionManager = saved_;
        missions_.reset();
        ClearTalkResultFlagA();
        ClearTalkResultFlagB();
        clear_letterbox_request();
        LetterboxDecision::TearDown();
    }

public:
    // Writes the two fields straight into the main mission's description, so each row of the table
    // sets them without starting a mission.
    void Mission(int32_t type, uint32_t attributes) {
        missions_->m_mainMission->m_desc.type = type;
        missions_->m_mainMission->m_desc.attributes = attributes;
    }
    // An action of the id made through the action type table; whether it is of the class T.
    template <typename T>
    bool MakeA(int32_t id) {
        // A dynamic_cast of null gives null, so false covers both an action that was not created
        // and one of another class.
        return dynamic_cast<T*>(CreateAction(id, nullptr)) != nullptr;
    }

private:
    CMissionManager* saved_ = nullptr;
    std::unique_ptr<CMissionManager> missions_;
};

constexpr uint32_t kBit27 = 1u << 27, kBit30 = 1u << 30, kBit31 = 1u << 31;

TEST_F(LetterboxUnderAMission, TheMissionTalkAndScreensDecide) {
    struct Case {
        const char* what;
        int32_t type;
        uint32_t attributes;
        std::function<bool(LetterboxUnderAMission*)> arrange;  // false: the arrangement failed
        bool want;
        uint8_t active;
        float ramp;
    };
    const auto none = [](LetterboxUnderAMission*) { return true; };
    // Most rows set bit 31, which alone makes the answer false; a true result then comes from the
    // arranged talk, request or screen. Adding bit 27 leaves that answer true but the active mark
    // at 0. Only the two crane game types with their pause screen expect a ramp of 1.0, the others
    // leave it at 0.
    const Case cases[] = {
        {"a mission with none of the bits", 100, 0, none, true, 1, 0.0f},
        {"the adventure bit vetoes", 100, kBit31, none, false, 0, 0.0f},
        {"the battle bit vetoes", 100, kBit30, none, false, 0, 0.0f},
        {"the minigame bit keeps them inactive", 100, kBit27, none, true, 0, 0.0f},
        {"a crane game without its pause screen", 229, 0, none, false, 0, 0.0f},
        {"the other crane game without its pause screen", 237, 0, none, false, 0, 0.0f},
        {"a crane game with its pause screen", 229, 0,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionPauseRootMinigame>(105); }, true, 1, 1.0f},
        {"the other crane game with its pause screen", 237, 0,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionPauseRootMinigame>(105); }, true, 1, 1.0f},
        {"a cancelled talk", 100, kBit31,
         [](LetterboxUnderAMission*) {
             SetTalkResultFlagA();
             return true;
         },
         true, 1, 0.0f},
        {"a scene's talk playing", 100, kBit31,
         [](LetterboxUnderAMission*) {
             // The talk object is gone when the lambda returns, so the decision afterwards sees
             // only the flag it left. Update also has to be cleared of its request, or the row
             // would pass without that flag.
             CMsgPlay talk(0xEE035B);  // the talk that marks its scene
             talk.Update();
             clear_letterbox_request();  // only the talk result is to ask
             return GetTalkResultFlagB() != 0;
         },
         true, 1, 0.0f},
        {"a forced request", 100, kBit31,
         [](LetterboxUnderAMission*) {
             set_letterbox_request();
             return true;
         },
         true, 1, 0.0f},
        {"a forced request in a minigame", 100, kBit31 | kBit27,
         [](LetterboxUnderAMission*) {
             set_letterbox_request();
             return true;
         },
         true, 0, 0.0f},
        {"the home window", 100, kBit31, [](LetterboxUnderAMission* t) { return t->MakeA<CActionHomeWindow>(78); },
         true, 1, 0.0f},
        {"the load screen", 100, kBit31, [](LetterboxUnderAMission* t) { return t->MakeA<CActionLoadGame>(243); },
         true, 1, 0.0f},
        {"the title", 100, kBit31, [](LetterboxUnderAMission* t) { return t->MakeA<CActionTitle>(63); }, true, 1,
         0.0f},
        {"the item exchange window", 100, kBit31,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionItemExchangeWindow>(80); }, true, 1, 0.0f},
        {"the IF7 menu", 100, kBit31, [](LetterboxUnderAMission* t) { return t->MakeA<CActionIF7>(209); }, true, 1,
         0.0f},
        {"a shop", 100, kBit31, [](LetterboxUnderAMission* t) { return t->MakeA<CActionShop>(77); }, true, 1, 0.0f},
        {"the arena choice", 100, kBit31,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionColosseumSelect>(135); }, true, 1, 0.0f},
        {"the arena fighter card", 100, kBit31,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionColosseumHumanInfo>(132); }, true, 1, 0.0f},
        {"the arena tag card", 100, kBit31,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionColosseumTagInfo>(133); }, true, 1, 0.0f},
        {"the training menu", 100, kBit31,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionFighterTrainingMain>(292); }, true, 1, 0.0f},
        {"a mail", 100, kBit31, [](LetterboxUnderAMission* t) { return t->MakeA<CActionMailDisplay>(175); }, true, 1,
         0.0f},
        {"the blog", 100, kBit31, [](LetterboxUnderAMission* t) { return t->MakeA<CActionTenkeiBlog>(203); }, true, 1,
         0.0f},
        {"a screen in a minigame", 100, kBit31 | kBit27,
         [](LetterboxUnderAMission* t) { return t->MakeA<CActionTitle>(63); }, true, 0, 0.0f},
    };
    for (const Case& c : cases) {
        manager->DestroyAll();
        letterbox() = letterbox_state{};
        ClearTalkResultFlagA();
        ClearTalkResultFlagB();
        clear_letterbox_request();
        // Comes after the resets and before the arrangement, so the actions are created under the
        // row's own mission. The talk flags and the request are cleared beforehand because the
        // arrangement may set them.
        Mission(c.type, c.attributes);
        // Stops the whole test if the screen could not be made, since the answer below would then
        // say nothing about it.
        ASSERT_TRUE(c.arrange(this)) << c.what;
        letterbox().active = 7;  // each decision writes it
        EXPECT_EQ(letterbox_needed(), c.want) << c.what;
        EXPECT_EQ(is_letterbox_active(), c.active) << c.what;
        EXPECT_EQ(letterbox().ramp, c.ramp) << c.what;
    }
}

class LetterboxDrawing : public Letterbox {};

TEST_F(LetterboxDrawing, BarsTakeTheSpritePicturesWhenTattoosAreOn) {
    record_display_size(2560, 1080);
    RenderTargetsBarsFlag = 1;
    DefaultTextures[1] = 9;
    CSpriteManager sprites;
    // Each bar looks up its own picture: the first finds 40, while the second has no entry and
    // falls back to the default texture 9. With tattoos off both take the default.
    sprites.m_textures[125] = 40;  // 126 is missing
    g_pSpriteManager = &sprites;
    graphics_settings* s = get_graphics_settings();
    struct Case {
        int32_t tattoos;
        uint32_t want[2];
    };
    constexpr Case cases[] = {{1, {40, 9}}, {0, {9, 9}}};
    for (const Case& c : cases) {
        s->applied[kTattoosEnabled] = c.tattoos;
        reset_drawn();
        draw_letterbox_bars(0, 0, 2560, 1080);
        const std::vector<letterbox_bar> bars = drawn();
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].texture, c.want[0]) << c.tattoos;
        EXPECT_EQ(bars[1].texture, c.want[1]) << c.tattoos;
    }
    s->applied[kTattoosEnabled] = 1;
    // The sprite manager is a local of this test, so the global must let go of it before the
    // function returns.
    g_pSpriteManager = nullptr;
    DefaultTextures[1] = 0;
}

// Bars above and below reach from the picture's edges kept by the render-target table; their texture is
// turned a quarter.
TEST_F(LetterboxDrawing, BarsAboveAndBelowFollowThePictureEdges) {
    record_display_size(1280, 1024);
    RenderTargetsBarsFlag = 1;
    // The edges match the display: 152 is the height of the upper bar and 872 is 1024 - 152.
    RenderTargetPictureEdges[0] = 152.0f;
    RenderTargetPictureEdges[1] = 872.0f;
    draw_letterbox_bars(0, 0, 1280, 1024);
    const std::vector<letterbox_bar> bars = drawn();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(letterbox().last_bar_height, 152.0f, 0.01f);
    // Vertices 0 and 4 are opposite corners of the bar's two triangles, so together they give its
    // whole extent.
    const bar_vertex& top_left = bars[0].vertices[0];
    const bar_vertex& top_right_bottom = bars[0].vertices[4];
    // A bar is drawn twice as high as its visible part, with the outer half off the display: the
    // upper one runs from -152 to 152 and the lower one from 872 to 1176.
    EXPECT_FLOAT_EQ(top_left.y, -152.0f);
    EXPECT_FLOAT_EQ(top_right_bottom.y, 152.0f);
    EXPECT_FLOAT_EQ(top_left.v, 1.0f);
    EXPECT_FLOAT_EQ(top_right_bottom.v, 0.0f);
    EXPECT_FLOAT_EQ(top_right_bottom.u, 1.0f);
    EXPECT_LT(top_left.u, 1.0f);
    EXPECT_FLOAT_EQ(bars[1].vertices[0].y, 872.0f);
    EXPECT_FLOAT_EQ(bars[1].vertices[4].y, 1024.0f + 152.0f);
    EXPECT_FLOAT_EQ(bars[1].vertices[0].u, 0.0f);
    // These edges are not reset by the fixture, so they are cleared here for the tests that
    // follow.
    RenderTargetPictureEdges[0] = RenderTargetPictureEdges[1] = 0.0f;
}

// The scene picture is drawn first, into the rectangle the bars leave, with the given texture
// coordinates; the two bars follow it. Without bars it covers the whole rectangle.
TEST_F(LetterboxDrawing, ThePictureIsDrawnBesideTheBarsOrOverTheWholeRectangle) {
    // Mirrors the layout of the picture's vertices, so the recorded bytes can be copied into it.
    // The stride check below fails if the two sizes differ.
    struct PlainVertex {
        float x, y, z, u, v;
    };
    struct Case {
        uint32_t width, height;
        float left, top, right, bottom;  // where the picture lands
        size_t bars;
    };
    // For 1600 x 1200 a 16:9 picture is 900 high, which leaves 150 above and below. The last row
    // has no bars although the flag is set and the ramp has already risen.
    const Case cases[] = {
        {2560, 1080, 320.0f, 0.0f, 2240.0f, 1080.0f, 2},  // pillarbox: 320 each side
        {1600, 1200, 0.0f, 150.0f, 1600.0f, 1050.0f, 2},  // letterbox: 150 above and below
        {1920, 1080, 0.0f, 0.0f, 1920.0f, 1080.0f, 0},    // the target's shape: no bars
    };
    const float uv[4] = {0.125f, 0.0f, 0.875f, 1.0f};
    RenderTargetsBarsFlag = 1;
    for (const Case& c : cases) {
        reset_drawn();
        record_display_size(c.width, c.height);
        const float rect[4] = {0.0f, 0.0f, float(c.width), float(c.height)};
        draw_picture_with_bars(rect, uv);
        // Reads the raw draws instead of calling drawn(), which expects six vertices in every draw
        // and would reject the picture.
        const std::vector<zelk_test::recorded_draw> draws = g_recording->draws();
        ASSERT_EQ(draws.size(), 1 + c.bars) << c.width << "x" << c.height;
        const zelk_test::recorded_draw& picture = draws[0];
        ASSERT_EQ(picture.count, 4u) << c.width;
        ASSERT_EQ(picture.stride, sizeof(PlainVertex));
        PlainVertex v[4];
        // The byte count is checked before the copy, which would otherwise read past a short draw.
        ASSERT_GE(picture.vertices.size(), sizeof v);
        std::memcpy(v, picture.vertices.data(), sizeof v);
        // Top-left, bottom-left, bottom-right, top-right.
        EXPECT_FLOAT_EQ(v[0].x, c.left) << c.width;
        EXPECT_FLOAT_EQ(v[0].y, c.top) << c.width;
        EXPECT_FLOAT_EQ(v[2].x, c.right) << c.width;
        EXPECT_FLOAT_EQ(v[2].y, c.bottom) << c.width;
        EXPECT_FLOAT_EQ(v[0].u, uv[0]);
        EXPECT_FLOAT_EQ(v[0].v, uv[1]);
        EXPECT_FLOAT_EQ(v[2].u, uv[2]);
        EXPECT_FLOAT_EQ(v[2].v, uv[3]);
        for (size_t i = 1; i < draws.size(); ++i) EXPECT_EQ(draws[i].count, 6u) << c.width;
    }
}

TEST_F(LetterboxDrawing, SpritePicturesNeedTheGraphicsLayerToLoad) {
    load_letterbox_sprites();  // no graphics context: nothing loads
    EXPECT_EQ(letterbox_textures[0], 0u);
    EXPECT_EQ(letterbox_textures[1], 0u);
    // The release runs with both textures still 0, so it has to cope with a load that produced
    // nothing.
    release_letterbox_sprites();
}

}  // namespace
