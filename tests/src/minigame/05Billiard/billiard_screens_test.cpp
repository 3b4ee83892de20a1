// The billiards screens over their three layout projects, checked through the layout objects' play states
// and nodes and through the shared font's record of what it printed.
#include "src/minigame/05Billiard/billiard_screens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "port/graphics_settings.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_match_screens.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mt_random.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_layouts.h"
#include "tests/support/cse_projects.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mng_billiard;
using Manager = CBilliardCSEManager;

// Builds a loaded-on-demand billiards scene for each test. SetUp leaves the projects unloaded, so
// a test can look at the state before loading; a test that needs layout objects calls Ready first.
class BilliardScreens : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        Flag(103);  // a hostess visit: no free-play sheets
        // The font is global and may already exist. The fixture makes its own only when there is
        // none, and TearDown puts the old pointer back, so the global does not go on pointing at a
        // font that dies with the fixture.
        savedFont = g_pFont;
        if (g_pFont == nullptr) {
            font = std::make_unique<CFont>();
            g_pFont = font.get();
        }
        // The layout projects have to be in place before the scene is built, since the scene's
        // constructor sets up its projects. TearDown therefore goes the other way: scene first,
        // then layouts.
        layouts = std::make_unique<zelk_test::CseProjects>(zelk_test::billiard_screen_projects());
        scene = std::make_unique<CBilliardScene>(1);
        screens = scene->m_screens;
    }
    void TearDown() override {
        scene.reset();
        layouts.reset();
        g_pFont = savedFont;
        BilliardHallTest::TearDown();
    }
    // Loads the projects and builds their objects.
    void Ready() {
        // Pumping completes the loads that the scene has asked for. SetupScreens works on the
        // objects of loaded projects, so it comes after the readiness check.
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(screens->AreProjectsReady());
        screens->SetupScreens();
    }
    static CSEObj* Obj(const CBilliardCSEScene& s) { return s.GetObj(); }
    // A node that the layout lacks counts as hidden. An expectation of "not hidden" thus also
    // proves that the node exists.
    static bool NodeHidden(const CBilliardCSEScene& s, uint32_t node) {
        const CSENodeRecord* r = s.GetObj()->FindNode(node);
        return r == nullptr || (r->flags & kCseNodeForcedHidden) != 0;
    }
    // Gives the frame only for a node that is frozen on it, and -1 for one that runs freely or is
    // missing. Comparing with a frame number, even 0, therefore also checks that the screen has
    // pinned the node.
    static float NodeFrame(const CBilliardCSEScene& s, uint32_t node) {
        const CSENodeRecord* r = s.GetObj()->FindNode(node);
        EXPECT_NE(r, nullptr) << std::hex << node;
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
    }
    // A running total over the font's life, which may be longer than the test's. Tests take the
    // value first and compare differences.
    int32_t Prints() const { return g_pFont->m_prints; }

    std::unique_ptr<CFont> font;
    CFont* savedFont = nullptr;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    std::unique_ptr<CBilliardScene> scene;
    // Owned by the scene; it is valid only until TearDown resets the scene.
    Manager* screens = nullptr;
};

TEST_F(BilliardScreens, ProjectsBecomeReadyOnceAndTheSetUpHidesTheScreens) {
    EXPECT_STREQ(scene->m_projects[0]->m_name, "pjs_mg_billiards01");
    EXPECT_STREQ(scene->m_projects[2]->m_name, "pjs_win");
    EXPECT_EQ(screens->m_msgBG.m_owner, scene->m_projects[1]);
    EXPECT_EQ(screens->m_msgBG.m_index, 7);
    EXPECT_EQ(screens->m_result.m_mode, 4);
    EXPECT_EQ(screens->m_jyoumenTable.m_kind, 4);
    Ready();
    EXPECT_TRUE(scene->IsLoaded());
    const std::vector<const CBilliardCSEScene*> hidden = {&screens->m_reward, &screens->m_msgBG, &screens->m_result,
                                                          &screens->m_rotationFrame, &screens->m_yourBall};
    for (const CBilliardCSEScene* s : hidden)
        EXPECT_TRUE(Obj(*s)->IsHidden()) << s->m_index;
    // The labels are clones of one layout object, one per numbered ball. All must exist and be
    // hidden after set-up, or numbers would show before any ball has been looked up.
    for (CSEObj* clone : screens->m_suuji.m_clones) {
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->IsHidden());
        EXPECT_EQ(clone->GetIndex(), 3);
    }
    EXPECT_NE(screens->m_tech.m_clones[2], nullptr);
    EXPECT_NE(screens->m_pocket.m_clones[2], nullptr);
    EXPECT_NE(Obj(screens->m_tech)->m_flags & kCseHeld, 0u);
}

TEST_F(BilliardScreens, NothingIsDrawnBeforeTheProjectsAreReadyAndEmptyTextsDrawNothing) {
    // Both texts are set before anything is loaded. They are kept, but Draw prints neither of them
    // yet.
    screens->m_msgBG.Open("Foul!", 28);
    screens->m_reward.SetLine(0, "A prize");
    const int32_t before = Prints();
    screens->Draw();
    EXPECT_EQ(Prints(), before) << "the projects have not loaded";
    Ready();
    // Only the message is opened again after the set-up. The reward line is not set a second time,
    // yet it is one of the two prints below, so a line given before loading survives the set-up.
    screens->m_msgBG.Open("Foul!", 28);
    screens->Draw();
    EXPECT_EQ(Prints(), before + 2) << "the message and the reward line; empty texts print nothing";
    screens->m_msgBG.Close();
    screens->m_reward.SetLine(0, "");
    const int32_t closed = Prints();
    screens->Draw();
    EXPECT_EQ(Prints(), closed);
    // Closing stops the text at once, while the box itself still plays its leave animation, number
    // 2.
    EXPECT_EQ(Obj(screens->m_msgBG)->m_animIndex, 2);
}

TEST_F(BilliardScreens, ATalkWindowOverTheScreenKeepsTheHallsTextsUndrawn) {
    Ready();
    screens->m_msgBG.Open("Foul!", 28);
    screens->m_reward.SetLine(0, "A prize");
    screens->m_hitokoto.SetText("Nice shot");
    const int32_t scores[2] = {3, 2};
    // Mode 3 is four-ball, the mode in which the result prints two scores besides its text. That
    // is where three of the six prints expected below come from.
    screens->m_result.Open("Result", scores, 3);
    int32_t window = 0;
    manager.m_overlayWindow = reinterpret_cast<CActionBase*>(&window);  // only its presence is read
    const int32_t before = Prints();
    screens->Draw();
    EXPECT_EQ(Prints(), before) << "nothing prints over the window";
    // The pointer refers to a local variable, so it is cleared before the test ends and the
    // fixture is torn down. The texts were not set again: the window only suppressed their
    // drawing.
    manager.m_overlayWindow = nullptr;
    screens->Draw();
    EXPECT_EQ(Prints(), before + 6) << "message, reward line, remark, result text and its two scores";
}

TEST_F(BilliardScreens, TextsAreCutToTheirBuffers) {
    Ready();
    // Each text is longer than the buffer it goes to. The message keeps 255 of its 300 characters
    // and the result 1023 of its 2000, and reading them back as strings shows that the cut text is
    // still terminated.
    const std::string long300(300, 'x');
    screens->m_msgBG.Open(long300.c_str(), 28);
    EXPECT_EQ(std::string(screens->m_msgBG.m_text), std::string(255, 'x'));
    EXPECT_EQ(Obj(screens->m_msgBG)->m_nextAnim, 1) << "the box settles into animation 1";
    const std::string long2000(2000, 'y');
    screens->m_result.Open(long2000.c_str(), nullptr, 0);
    EXPECT_EQ(std::string(screens->m_result.m_text).size(), 1023u);
    // The remaining texts share one limit: 400 characters go in and 255 stay, for a reward line,
    // the remark and an eight-ball player name.
    for (const char* cut : {"reward", "hitokoto", "name"}) {
        const std::string text(400, 'z');
        char* buffer = nullptr;
        if (std::string(cut) == "reward") {
            screens->m_reward.SetLine(3, text.c_str());
            buffer = screens->m_reward.m_lines[3];
        } else if (std::string(cut) == "hitokoto") {
            screens->m_hitokoto.SetText(text.c_str());
            buffer = screens->m_hitokoto.m_text;
        } else {
            screens->m_eightballBack.SetName(1, text.c_str());
            buffer = screens->m_eightballBack.m_names[1];
        }
        EXPECT_EQ(std::string(buffer).size(), 255u) << cut;
    }
}

TEST_F(BilliardScreens, TheResultDrawsBothFourBallScoresTheHigherOneInColour) {
    Ready();
    struct Case {
        // A tie leaves both scores white. With 12:7 the first is coloured and with 0:15 the
        // second, so the colour follows the higher score and not the side.
        int32_t scores[2];
        uint32_t colours[2];
    } cases[] = {{{3, 3}, {0xFFFFFFFFu, 0xFFFFFFFFu}}, {{12, 7}, {0xFF00FFFFu, 0xFFFFFFFFu}}, {{0, 15}, {0xFFFFFFFFu, 0xFF00FFFFu}}};
    for (const Case& c : cases) {
        screens->m_result.Open("Game over", c.scores, 3);
        const int32_t before = Prints();
        screens->m_result.Draw();
        ASSERT_EQ(Prints(), before + 3);
        for (int32_t i = 0; i < 2; ++i) {
            // The font keeps its last eight prints in a ring, indexed by print number modulo 8.
            // The result text is print number `before`, so the scores are the next two: with
            // `before` at 7 the text is in entry 7 and the scores in entries 0 and 1.
            const CFont::PrintRecord& r = g_pFont->m_recent[(before + 1 + i) % 8];
            EXPECT_EQ(std::string(r.text), std::to_string(c.scores[i]));
            EXPECT_EQ(r.x, i == 0 ? 528 : 752);
            EXPECT_EQ(r.colour, c.colours[i]) << c.scores[0] << ":" << c.scores[1];
        }
    }
    screens->m_result.Open("", cases[1].scores, 3);
    const int32_t before = Prints();
    screens->m_result.Draw();
    EXPECT_EQ(Prints(), before) << "an empty result text shows no scores";
    // The same scores are passed with mode 0. Since the empty result above printed nothing,
    // `before` still holds and the one new print is the text.
    screens->m_result.Open("Nine-ball", cases[1].scores, 0);
    screens->m_result.Draw();
    EXPECT_EQ(Prints(), before + 1) << "only four-ball shows scores";
}

TEST_F(BilliardScreens, PanelsSwitchOnceAndPlayTheirAnimations) {
    Ready();
    screens->ShowNineballPanel(0);
    EXPECT_EQ(screens->m_panelFlags, kPanelNineball);
    CSEObj* frame = Obj(screens->m_nineball);
    EXPECT_FALSE(frame->IsHidden());
    EXPECT_EQ(frame->m_flags & kCseHeld, 0u);
    EXPECT_EQ(frame->m_animIndex, 0);
    // Animation 3 serves as a marker: had the second show replayed the opening, the index would be
    // back at 0.
    frame->SetAnim(3, kCseAnimRawIndex);
    screens->ShowNineballPanel(1);
    EXPECT_EQ(frame->m_animIndex, 3) << "a second show plays nothing";
    // Only the nine-ball flag is set at this point, so the rotation panel's hide has nothing to
    // act on and must leave its frame hidden.
    screens->HideRotationPanel(0);
    EXPECT_TRUE(Obj(screens->m_rotationFrame)->IsHidden()) << "hiding a panel not shown does nothing";
    screens->HideNineballPanel(0);
    EXPECT_EQ(frame->m_animIndex, 2);
    EXPECT_EQ(screens->m_panelFlags, 0);

    struct Tags {
        // The expected animation numbers for each call. The back follows `play`. The two tags
        // mirror each other when the side changes: with play on, side 1 gives 3 and 2 where side 0
        // gives 2 and 3; with play off they are 1 and 0 against 0 and 1.
        int32_t play, side, back, tag1, tag2;
    } tags[] = {{1, 1, 1, 3, 2}, {1, 0, 1, 2, 3}, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 1}};
    for (const Tags& t : tags) {
        screens->ShowEightballPanel(t.play, t.side);
        EXPECT_EQ(Obj(screens->m_eightballBack)->m_animIndex, t.back);
        EXPECT_EQ(Obj(screens->m_eightballNext01)->m_animIndex, t.tag1);
        EXPECT_EQ(Obj(screens->m_eightballNext02)->m_animIndex, t.tag2);
        // Hiding takes the side as well, and the tags leave by different animations: for side 1
        // the first tag plays 5 and the second 4, for side 0 the reverse. It also clears the way
        // for the next pass, which shows the panel again.
        screens->HideEightballPanel(0, t.side);
        EXPECT_EQ(Obj(screens->m_eightballNext01)->m_animIndex, t.side != 0 ? 5 : 4);
        EXPECT_EQ(Obj(screens->m_eightballNext02)->m_animIndex, t.side != 0 ? 4 : 5);
    }
    screens->ShowFourballScore(1);
    // Passing 1 hides the score right away. The nine-ball panel above was hidden with 0 and played
    // its leave animation instead.
    screens->HideFourballScore(1);
    EXPECT_TRUE(Obj(screens->m_fourballScore)->IsHidden());
}

TEST_F(BilliardScreens, TheSettingsPanelLightsItsChoices) {
    Ready();
    Manager::CSetting& s = screens->m_setting;
    // The first argument picks the setting and the second its value. The values are all written
    // first and the lamps are read after one Update of the screens.
    s.SetValue(3, 0);
    s.SetValue(4, 7);  // group 2: the last entry
    s.SetValue(5, 1);  // group 3 dimmed
    s.SetValue(6, 2);
    s.SetValue(8, 1);
    screens->Update();
    for (uint32_t node : {0xd001cu, 0xd001du, 0xd001eu, 0xd001fu}) EXPECT_EQ(NodeFrame(s, node), 1.0f) << std::hex << node;
    // These lamps are dark but still pinned: a free-running node would read as -1 and fail here.
    for (uint32_t node : {0xd0014u, 0xd0015u, 0xd001au, 0xd001bu}) EXPECT_EQ(NodeFrame(s, node), 0.0f) << std::hex << node;
    EXPECT_EQ(NodeFrame(s, 0xd002c), 2.0f) << "dimmed and chosen";
    EXPECT_EQ(NodeFrame(s, 0xd0024), 1.0f) << "dimmed";
    EXPECT_EQ(NodeFrame(s, 0xd0027), 1.0f) << "a dimmed group's lamps are all lit";
    EXPECT_EQ(NodeFrame(s, 0xd0012), 2.0f);
    EXPECT_EQ(NodeFrame(s, 0xd0011), 1.0f);
    EXPECT_TRUE(NodeHidden(s, 0xd0035));
    EXPECT_FALSE(NodeHidden(s, 0xd0036));
}

TEST_F(BilliardScreens, PromptsFollowTheActiveDevice) {
    Ready();
    Manager::CSetting& s = screens->m_setting;
    // The panel has been set up but not shown, so its prompts must not print. Showing it below
    // makes the same call print two.
    const int32_t before = Prints();
    s.DrawPrompts();
    EXPECT_EQ(Prints(), before) << "the panel is not playing";
    screens->ShowSettingsPanel(true);
    s.DrawPrompts();
    EXPECT_EQ(Prints(), before + 2);
    EXPECT_STREQ(g_pFont->m_lastText, "<Action:Button_Triangle,UI>");
    // No keyboard: a pad.
    EXPECT_FALSE(NodeHidden(s, 0xd000a));
    EXPECT_FALSE(NodeHidden(s, 0xd000b));
    EXPECT_TRUE(NodeHidden(s, 0xd000c));
    EXPECT_TRUE(NodeHidden(s, 0xd000d));
    screens->ShowSettingsPanel(false);
    EXPECT_TRUE(Obj(s)->IsHidden());
}

TEST_F(BilliardScreens, OnePointNoticeShowsItsSideAndLeavesOnce) {
    Ready();
    Manager::CGetOnePoint& p = screens->m_getOnePoint;
    p.ShowForSide(1);
    EXPECT_TRUE(NodeHidden(p, 0xf0001));
    EXPECT_FALSE(NodeHidden(p, 0xf0002));
    // Leaving names its own side, which need not be the one shown. Here side 0 replaces side 1, so
    // node 0xf0001 comes back as the leave animation starts.
    p.LeaveForSide(0);
    EXPECT_EQ(Obj(p)->m_animIndex, 2);
    EXPECT_FALSE(NodeHidden(p, 0xf0001));
    // Had this second leave been taken, it would have switched to side 1 and hidden 0xf0001, as
    // ShowForSide(1) did above. The visible node is the proof that it was ignored.
    p.LeaveForSide(1);
    EXPECT_FALSE(NodeHidden(p, 0xf0001)) << "already leaving: nothing changes";
}

TEST_F(BilliardScreens, TheOneLineMessageStaysBusyUntilItsScreenHasLeft) {
    Ready();
    CBilliardWindowSet* set = scene->m_windowSets[0];
    mng_billiard::CBilliardInput input;
    CSEObj* obj = Obj(screens->m_hitokoto);
    // The object is held on purpose, so that the check below can only pass if ShowText itself
    // releases it.
    obj->m_flags |= kCseHeld;
    set->ShowText(&input, 1, "Nice cut");
    EXPECT_EQ(obj->m_flags & kCseHeld, 0u) << "the screen's time runs again";
    EXPECT_FALSE(obj->IsHidden());
    EXPECT_EQ(obj->m_animIndex, 0);
    EXPECT_STREQ(screens->m_hitokoto.m_text, "Nice cut");
    const int32_t before = Prints();
    screens->Draw();
    EXPECT_EQ(Prints(), before + 1);
    EXPECT_STREQ(g_pFont->m_lastText, "Nice cut");
    set->CloseText();
    EXPECT_EQ(obj->m_animIndex, 2) << "the leave animation";
    // PostUpdate is run once straight after closing to show that the text does not count as idle
    // while its leave animation is still playing.
    scene->m_tasks->PostUpdate();
    EXPECT_FALSE(set->IsTextIdle()) << "still leaving";
    // Each pass advances the layouts by one frame and then lets the tasks look at the result. The
    // limit of 20 frames turns a leave animation that never ends into a failed expectation and not
    // an endless loop.
    for (int f = 0; f < 20 && !set->IsTextIdle(); ++f) {
        zelk_test::CseProjects::Frames(1);
        scene->m_tasks->PostUpdate();
    }
    EXPECT_TRUE(set->IsTextIdle());
}

}  // namespace

namespace {

// A table of balls for the labels: ball n at (0.1 n, 0.769, 0) with the flags given.
class BallTable : public mng_billiard::IBilliardBallSource {
public:
    // Ball numbers from 16 up are refused and leave the outputs untouched; callers have to check
    // the return value before they use them.
    bool GetBallView(uint32_t ball, float position[4], uint8_t* flags) const override {
        if (ball >= 16) return false;
        position[0] = 0.1f * float(ball);
        position[1] = 0.769f;
        position[2] = 0.0f;
        position[3] = 0.0f;
        *flags = ballFlags[ball];
        return true;
    }
    // Tests write the raw flag bytes: 0x10 is a ball in play, 0x30 one that went down in the
    // current shot and still counts as in play, 0x20 one that went down earlier, and 0 one that is
    // off the table. An entry left alone is thus off the table.
    uint8_t ballFlags[16] = {};
};

TEST_F(BilliardScreens, BallNumberDisplaysUseTheirRowsAndFrames) {
    Ready();
    Manager::CEightballBall& eight = screens->m_eightballBall;
    eight.HideAllBalls();
    // Each row has seven entries. Row 1 starts at 0x10000d and takes balls 1 to 7, so ball 3 is
    // entry 3 - 1 = 2, node 0x10000f. Row 0 starts at 0x100006 and takes balls 9 to 15, so ball 12
    // is entry 12 - 9 = 3, node 0x100009. The frame is the ball number less one in both rows.
    eight.SetBallShown(3, 1, 1);
    EXPECT_FALSE(NodeHidden(eight, 0x10000f)) << "entry 2 of row 1";
    EXPECT_EQ(NodeFrame(eight, 0x10000f), 2.0f);
    eight.SetBallShown(12, 1, 1);
    EXPECT_FALSE(NodeHidden(eight, 0x100009)) << "entry 3 of row 0";
    EXPECT_EQ(NodeFrame(eight, 0x100009), 11.0f);
    // Ball 8 belongs to neither row. The loop checks that showing it lights none of the other
    // twelve entries.
    eight.SetBallShown(8, 1, 1);
    for (uint32_t node = 0x100006; node <= 0x100013; ++node)
        if (node != 0x10000f && node != 0x100009) { EXPECT_TRUE(NodeHidden(eight, node)) << std::hex << node; }
    // Ball number 0 means no next ball and hides the node. A real number shows it on the frame one
    // below: ball 5 gives frame 4.
    eight.SetNextBall(1, 0);
    EXPECT_TRUE(NodeHidden(eight, 0x100004));
    eight.SetNextBall(1, 5);
    EXPECT_FALSE(NodeHidden(eight, 0x100004));
    EXPECT_EQ(NodeFrame(eight, 0x100004), 4.0f);

    Manager::CNineballBall& nine = screens->m_nineballBall;
    nine.SetBallShown(9, 0, 0);
    EXPECT_TRUE(NodeHidden(nine, 0xc000c));
    nine.SetBallShown(10, 0, 0);  // outside nine-ball: nothing
    // Kind 3, four-ball, has no display of numbered balls, so callers must be ready for null; kind
    // 1 gives the rotation display.
    EXPECT_EQ(screens->BallDisplay(3), nullptr);
    EXPECT_EQ(screens->BallDisplay(1), &screens->m_rotationBall);
}

TEST_F(BilliardScreens, ScoreBoardsShowTwoDigits) {
    Ready();
    // The score is capped at 99, so 123 reads as 9 and 9. Without the cap the two digits would be
    // 2 and 3.
    screens->m_rotationScore.SetScore(1, 123, 61);
    EXPECT_EQ(NodeFrame(screens->m_rotationScore, 0x8000b), 9.0f);
    EXPECT_EQ(NodeFrame(screens->m_rotationScore, 0x8000c), 9.0f);
    // Each number is split into units first and tens second: 7 gives 7 and 0. The target of 123
    // loses its hundreds and gives 3 and 2.
    screens->m_fourballScore.SetScore(0, 7, 123);
    EXPECT_EQ(NodeFrame(screens->m_fourballScore, 0x110006), 7.0f);
    EXPECT_EQ(NodeFrame(screens->m_fourballScore, 0x110007), 0.0f);
    EXPECT_EQ(NodeFrame(screens->m_fourballScore, 0x110008), 3.0f) << "the target is not capped";
    EXPECT_EQ(NodeFrame(screens->m_fourballScore, 0x110009), 2.0f);
    screens->m_fourballScore.SetName(1, "Player two");
    // An empty name is skipped, so only the other player's name is printed.
    screens->m_fourballScore.SetName(0, "");
    const int32_t before = Prints();
    screens->m_fourballScore.DrawNames();
    EXPECT_EQ(Prints(), before + 1);
    EXPECT_STREQ(g_pFont->m_lastText, "Player two");
}

TEST_F(BilliardScreens, OverheadMarkersStayOnTheCloth) {
    Ready();
    Manager::CJyoumenParts& parts = screens->m_jyoumenParts;
    struct Case {
        // The cases sit close to the limits: x is accepted at 1.42 and refused at 1.43, z is
        // accepted at 0.75 and refused at -0.76. The last case is well inside the cloth but is
        // asked not to show.
        float x, z;
        int32_t shown;
        bool hidden;
    } cases[] = {{1.43f, 0.0f, 1, true}, {1.42f, 0.75f, 1, false}, {0.0f, -0.76f, 1, true}, {0.0f, 0.0f, 0, true}};
    for (const Case& c : cases) {
        const float p[4] = {c.x, 0.769f, c.z, 0.0f};
        parts.SetBallMarker(5, p, c.shown, 0);
        EXPECT_EQ(NodeHidden(parts, 0x20b00), c.hidden) << c.x << " " << c.z;
    }
    const float p[4] = {1.42f, 0.769f, 0.75f, 0.0f};
    parts.SetBallMarker(5, p, 1, 0);
    const CSENodeRecord* r = Obj(parts)->FindNode(0x20b00);
    // Table coordinates are scaled about the map's centre at (1050, 134). For x, 1.42 / 1.3060675
    // * 119.5 is about 129.92, so the marker stands near 1179.92; for z, 0.75 / 0.6420308 * 59.5
    // is about 69.51, which gives about 203.51.
    EXPECT_NEAR(r->offsetX, 1050.0f + 1.42f / 1.3060675f * 119.5f, 1e-3f);
    EXPECT_NEAR(r->offsetY, 134.0f + 0.75f / 0.6420308f * 59.5f, 1e-3f);
    // The last argument selects the four-ball row. Placing a ball there also has to clear the
    // marker that ball 5 left in the pool row, since both rows lie on the same map.
    parts.SetBallMarker(2, p, 1, 1);
    EXPECT_TRUE(NodeHidden(parts, 0x20b00)) << "four-ball hides the pool row";
    EXPECT_FALSE(NodeHidden(parts, 0x21800));
    parts.SetBallMarker(7, p, 1, 1);  // row 1 has no ball 7: nothing

    parts.ShowPocketFocus(1);
    parts.SetPocketFocus(3);
    for (int32_t i = 0; i < 6; ++i) {
        // The node numbers do not follow the pocket numbers all the way: the last three run
        // backwards, so pocket 3 is 0x20500 and pocket 5 is 0x20300. A plain "first node plus
        // index" would light the wrong pocket.
        constexpr uint32_t kPockets[6] = {0x20000, 0x20100, 0x20200, 0x20500, 0x20400, 0x20300};
        EXPECT_EQ(NodeHidden(parts, kPockets[i]), i != 3) << i;
    }
    const float cue[4] = {0.0f, 0.769f, 0.0f, 0.0f};
    parts.SetCueDirection(cue, 0.0f);
    // Rotations are 16-bit with 65536 steps to a full turn, so 10430.378 is the number of steps
    // per radian. A direction of 0 points the arrow half a turn round. The expected value uses the
    // same float product and truncation, so rounding cannot cause a mismatch.
    EXPECT_EQ(Obj(parts)->FindNode(0x21a00)->rotation, uint16_t(int32_t(3.1415927f * 10430.378f)));
    // The arrow has its own origin: with the cue ball at x = 0 it stands at 1058, while ball
    // markers are measured from 1050.
    EXPECT_FLOAT_EQ(Obj(parts)->FindNode(0x21a00)->offsetX, 1058.0f);

    Manager::CJyoumenTable& table = screens->m_jyoumenTable;
    table.SetShown(1, 3);
    EXPECT_FALSE(Obj(table)->IsHidden());
    EXPECT_TRUE(NodeHidden(table, 0x10001)) << "the carom table has no pockets";
    EXPECT_FALSE(NodeHidden(table, 0x10002));
    table.SetShown(0, 0);
    EXPECT_EQ(Obj(table)->m_animIndex, 2);
}

TEST_F(BilliardScreens, BallMarkersKeepTheirSideAndPark) {
    Ready();
    Manager::CYourball& marker = screens->m_yourBall;
    // A frame count of -1 means no limit: the marker stays until it is told otherwise, as the
    // hundred updates below confirm.
    marker.SetShown(1, -1);
    const float south[4] = {0.0f, 0.769f, -0.4f, 0.0f};
    marker.SetGuidePosition(south, 1);
    EXPECT_TRUE(marker.SideFlag());
    EXPECT_EQ(Obj(marker)->m_time, 1.0f);
    // The side changes only when the ball has moved clearly across: z = -0.4 sets the flag, 0
    // keeps it and 0.36 clears it. Without such a band the marker would flip back and forth for a
    // ball near the middle line.
    const float middle[4] = {0.0f, 0.769f, 0.0f, 0.0f};
    marker.SetGuidePosition(middle, 1);
    EXPECT_TRUE(marker.SideFlag()) << "inside the band the side stays";
    const float north[4] = {0.0f, 0.769f, 0.36f, 0.0f};
    marker.SetGuidePosition(north, 1);
    EXPECT_FALSE(marker.SideFlag());
    for (int i = 0; i < 100; ++i) marker.Update();
    EXPECT_NE(Obj(marker)->m_x, 2560.0f) << "no limit: never parked";
    // With a count of 2 the marker survives two updates and the third parks it at (2560, 1600),
    // the position that other tests take as the sign of a marker put away.
    marker.SetShown(1, 2);
    marker.Update();
    marker.Update();
    EXPECT_NE(Obj(marker)->m_x, 2560.0f);
    marker.Update();
    EXPECT_EQ(Obj(marker)->m_x, 2560.0f) << "parked when its frames run out";
    EXPECT_EQ(Obj(marker)->m_y, 1600.0f);
}

// A render context whose view-projection shrinks the world by ten, over a 1,280 x 720 picture; the render
// scale of the settings and of the screen mapping are put back afterwards.
class ScaledPicture {
public:
    ScaledPicture() : savedScale_(Brix::graphics_settings::instance().get_render_scale(false)) {
        vqd::render_context* c = rc_.context();
        // Only the diagonal is filled: 0.1 for x, y and z, and 1 for w. Since w stays 1 there is
        // no perspective, so x = 0.3 becomes 0.03 whatever the ball's depth. Being diagonal, the
        // matrix is also the same by rows or by columns.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) c->transform.view_projection.m[i][j] = i == j ? (i == 3 ? 1.0f : 0.1f) : 0.0f;
        c->transform.screen_size_2d = vqd::float4{{1280.0f, 720.0f, 1.0f / 1280.0f, 1.0f / 720.0f}};
        c->transform.viewport_origin = vqd::float4{{0.0f, 0.0f, 0.0f, 0.0f}};
    }
    ~ScaledPicture() {
        // The hooks are global and read the render scale of the settings, so they are taken out
        // before the saved scale is put back.
        vqd::gs_set_screen_hooks(nullptr);
        Brix::graphics_settings::instance().set_render_scale(savedScale_, false);
    }
    // Renders at `percent` of the picture, as the shell does.
    void SetRenderScale(int32_t percent) {
        Brix::graphics_settings::instance().set_render_scale(percent, false);
        // Static because the hooks are handed over by address and are used after this function has
        // returned.
        static const vqd::gs_screen_hooks hooks{nullptr, nullptr,
                                                [] { return Brix::graphics_settings::instance().get_render_scale_factor(false); }};
        vqd::gs_set_screen_hooks(&hooks);
    }

private:
    zelk_test::recording_context rc_;
    int32_t savedScale_;
};

TEST_F(BilliardScreens, TheGuidedBallsMarkerKeepsItsLayoutSpotAtAnyRenderScale) {
    Ready();
    ScaledPicture picture;
    CBilliardCSEManager::CMyBall& marker = screens->m_yourBall;
    marker.SetShown(1, -1);
    const float ball[4] = {0.3f, 0.769f, 0.1f, 0.0f};
    // Full scale gives the reference position; the smaller scales must land on the same spot,
    // because the layout's coordinates do not shrink with the rendered picture.
    picture.SetRenderScale(100);
    marker.SetGuidePosition(ball, 0);
    const float x = Obj(marker)->m_x, y = Obj(marker)->m_y;
    // A marker parked in every case would also compare equal, so the reference must first be a
    // real position.
    ASSERT_NE(x, 2560.0f) << "the marker is placed, not parked";
    for (int32_t percent : {50, 75}) {
        picture.SetRenderScale(percent);
        marker.SetGuidePosition(ball, 0);
        EXPECT_FLOAT_EQ(Obj(marker)->m_x, x) << percent;
        EXPECT_FLOAT_EQ(Obj(marker)->m_y, y) << percent;
    }
}

TEST_F(BilliardScreens, TechniqueNoticesStackThreeAtMost) {
    Ready();
    Manager::CTech& tech = screens->m_tech;
    // Each notice takes the next clone. The first is of kind 1, so clone 0 shows node 0xa0003 and
    // keeps kind 0's node 0xa0001 hidden.
    tech.ShowNotice(1);
    tech.ShowNotice(0);
    tech.ShowNotice(2);
    tech.ShowNotice(0);
    EXPECT_EQ(tech.m_count, 3) << "a fourth notice in a shot does nothing";
    EXPECT_EQ(tech.m_clones[1]->m_y, 490.0f);
    const CSENodeRecord* kind1 = tech.m_clones[0]->FindNode(0xa0003);
    const CSENodeRecord* kind0 = tech.m_clones[0]->FindNode(0xa0001);
    EXPECT_EQ(kind1->flags & kCseNodeForcedHidden, 0u);
    EXPECT_NE(kind0->flags & kCseNodeForcedHidden, 0u);
    tech.LeaveNotices();
    EXPECT_EQ(tech.m_clones[0]->m_animIndex, 2);
    // After the notices have left, the count starts over and clone 0 is used again, this time for
    // kind 0. Its old node choice must be replaced, or it would show the kind it had in the last
    // shot.
    tech.ShowNotice(0);
    EXPECT_EQ(tech.m_clones[0]->FindNode(0xa0001)->flags & kCseNodeForcedHidden, 0u)
        << "a clone reused for another kind shows that kind";
}

TEST_F(BilliardScreens, NumberLabelsShowBallsInPlayOnly) {
    Ready();
    BallTable table;
    for (uint8_t& f : table.ballFlags) f = 0x10;
    table.ballFlags[4] = 0x30;  // pocketed
    table.ballFlags[6] = 0x00;  // off the table
    // With no camera and mode 0 nothing can be judged to be in front, so even balls in play stay
    // hidden. Mode 1 skips that test and shows them.
    screens->m_suuji.UpdateBallLabels(&table, nullptr, 0);
    for (CSEObj* clone : screens->m_suuji.m_clones) EXPECT_TRUE(clone->IsHidden()) << "no camera: nothing is in front";
    screens->m_suuji.UpdateBallLabels(&table, nullptr, 1);
    // Ball c uses clone c - 1, as the cue ball has no label. Ball 4 still has the in-play bit in
    // 0x30 but is hidden because it has gone down. Ball 10 is clone 9 and shows frame 9.
    for (uint32_t c = 1; c <= 15; ++c) EXPECT_EQ(screens->m_suuji.m_clones[c - 1]->IsHidden(), c == 4 || c == 6) << c;
    EXPECT_EQ(screens->m_suuji.m_clones[9]->FindNode(0x30000)->frame, 9.0f);
    screens->m_suuji.HideLabels();
    EXPECT_TRUE(screens->m_suuji.m_clones[0]->IsHidden());
}

}  // namespace

namespace {

TEST_F(BilliardScreens, AJudgedFoulIsAnnouncedAndItsPocketedBallShowsOnThePanel) {
    Ready();
    Manager::CNineballBall& nine = screens->m_nineballBall;
    CBilliardTaskTable table;
    CBilliardTaskMatch match(&table, nullptr);
    match.Start(0, 0, 0);
    match.Update();
    EXPECT_TRUE(NodeHidden(nine, 0xc0006)) << "a new game has no ball down";
    EXPECT_EQ(screens->m_panelFlags & kPanelNineball, 0) << "the panel waits for the break introduction";
    // The break introduction takes a number of updates, so the match is run until the panel flag
    // appears. The limit keeps a panel that never comes from hanging the test.
    for (int32_t frame = 0; frame < 1000 && (screens->m_panelFlags & kPanelNineball) == 0; ++frame) match.Update();
    EXPECT_NE(screens->m_panelFlags & kPanelNineball, 0) << "the game's panel is shown for the first turn";
    BilliardShotFacts facts;
    // The balls of nine-ball, 0 to 9, start in play. Ball 1, the lowest, is touched first and a
    // cushion is reached, so it is the cue ball going down that makes this shot a foul.
    for (uint32_t b = 0; b <= 9; ++b) facts.inPlayAtStart[b] = true;
    facts.pocketed[0] = true;  // the cue ball goes down
    facts.pocketed[3] = true;
    facts.firstContact = 1;
    facts.anyCushion = true;
    EXPECT_TRUE(Obj(screens->m_foul)->IsHidden());
    match.JudgeShot(facts, BilliardStoryChallenges{});
    EXPECT_NE(match.m_rules.foulBits, 0u);
    EXPECT_FALSE(Obj(screens->m_foul)->IsHidden()) << "the foul announcement plays";
    // On this panel ball n has node 0xc0003 + n, so 0xc0006 is ball 3 and 0xc0007 is ball 4, which
    // stayed up. A ball that goes down in a foul still counts as down.
    EXPECT_FALSE(NodeHidden(nine, 0xc0006)) << "ball 3 is down";
    EXPECT_TRUE(NodeHidden(nine, 0xc0007));
}

}  // namespace

namespace {

TEST_F(BilliardScreens, ALabelBehindTheCameraIsHiddenUnlessAllAreAsked) {
    Ready();
    std::unique_ptr<CActionCameraManager> cameras(new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent));
    // Creating the manager makes it the global one. The lines below and the label code go through
    // that global, so the test stops here if another manager is in place.
    ASSERT_EQ(g_pActionCameraManager, cameras.get());
    auto* camera = new CBilliardCamera;
    camera->SetOrigin(kBilliardTableOrigin);
    g_pActionCameraManager->SetCurrentCamera(int32_t(g_pActionCameraManager->AddCamera(camera)));
    // The eye over x = 0.55 looking toward +x: balls 1-5 (x 0.1-0.5) are behind it, 6-15 in front.
    EntityVec4 eye;
    eye.x = 0.55f;
    eye.y = 1.5f;
    camera->SetPosition(eye);
    // The target is the table's origin moved 2.0 along x and 0.769 up, the height of the balls. It
    // is only the wanted target until the camera's Update has run, so that call has to come before
    // the labels are placed.
    for (int i = 0; i < 4; ++i) camera->m_wantLookAt[i] = kBilliardTableOrigin[i];
    camera->m_wantLookAt[0] += 2.0f;
    camera->m_wantLookAt[1] += 0.769f;
    camera->Update();
    BallTable table;
    for (uint8_t& f : table.ballFlags) f = 0x10;
    CBilliardTaskCamera task(camera);
    // Mode 0 comes first, so mode 1 must bring labels 1 to 5 back after they were hidden.
    for (int32_t mode : {0, 1}) {
        screens->m_suuji.UpdateBallLabels(&table, &task, mode);
        for (uint32_t c = 1; c <= 15; ++c)
            EXPECT_EQ(screens->m_suuji.m_clones[c - 1]->IsHidden(), mode == 0 && c <= 5) << "mode " << mode << " ball " << c;
    }
    const float scale = screens->m_suuji.m_clones[9]->m_scaleX;
    EXPECT_GE(scale, 0.45f);
    EXPECT_LE(scale, 1.0f);
}

}  // namespace

namespace {

// Runs an embedded task as its owner does each frame: the wait first, then the state.
void Step(CBilliardTaskBase& task, int frames) {
    // A frame spent on waiting does not run the state. A wait of 30 set by an update thus takes 30
    // steps to run down, and the next update comes on the 31st.
    for (int i = 0; i < frames; ++i) {
        if (task.m_waitTimer > 0) --task.m_waitTimer;
        else task.Update();
    }
}

TEST_F(BilliardScreens, NextBallsTakeTurnsEveryHalfSecondAndANewListStartsAgain) {
    Ready();
    CBilliardTaskUpdateNextBall next;
    next.m_kind = 1;  // rotation
    Manager::CRotationBall& panel = screens->m_rotationBall;
    CBallNumberIterator list;
    for (uint32_t b : {3u, 5u, 7u}) list.Add(b);
    next.Feed(0, list);
    std::vector<float> seen;
    // 124 frames cover four turns, with updates at frames 0, 31, 62 and 93. The timer is read
    // before the step because the update sets it again, and the frame on the panel plus one is the
    // ball number.
    for (int frame = 0; frame < 31 * 4; ++frame) {
        const bool shows = next.m_waitTimer == 0;
        Step(next, 1);
        if (shows) seen.push_back(NodeFrame(panel, 0xa0002) + 1.0f);
    }
    EXPECT_EQ(seen, (std::vector<float>{3, 5, 7, 3})) << "one ball every 31 frames: shown, then 30 frames' wait";
    next.Feed(0, list);  // the same list: nothing restarts
    // The last wait ran out exactly with the loop, so a single step is enough for the next ball.
    // Ball 5 follows 3, which shows that feeding an equal list kept the place in it.
    Step(next, 1);
    EXPECT_EQ(NodeFrame(panel, 0xa0002), 4.0f) << "the turn goes on with 5";
    CBallNumberIterator other;
    for (uint32_t b : {7u, 5u}) other.Add(b);
    next.Feed(0, other);
    // The new list does not cut the running wait short: 30 steps use it up and the 31st shows ball
    // 7, the first of the new list, on frame 6.
    Step(next, 31);  // once the running wait is over
    EXPECT_EQ(NodeFrame(panel, 0xa0002), 6.0f) << "a changed list starts again with its first ball";
    next.Clear();
    EXPECT_TRUE(NodeHidden(panel, 0xa0002));
}

TEST_F(BilliardScreens, BallsDownInTheShotBlinkOnThePanel) {
    Ready();
    BallTable table;
    for (uint8_t& f : table.ballFlags) f = 0x10;
    table.ballFlags[2] = 0x30;  // down in this shot
    table.ballFlags[4] = 0x20;  // down earlier, out of play
    // Balls that jumped off the table are reported apart from the flags. Ball 6 has no flag left
    // at all, so this array is what keeps it shown on the panel.
    bool offTable[16] = {};
    table.ballFlags[6] = 0x00;  // jumped off earlier: out of play
    offTable[6] = true;
    CBilliardTaskUpdateBallState state;
    state.m_kind = 0;
    state.Take(&table, offTable, false);
    Manager::CNineballBall& panel = screens->m_nineballBall;
    state.Update();
    EXPECT_FALSE(NodeHidden(panel, 0xc0005)) << "ball 2 blinks on";
    EXPECT_FALSE(NodeHidden(panel, 0xc0007));
    EXPECT_TRUE(NodeHidden(panel, 0xc0006)) << "ball 3 is on the table";
    // The first update shows ball 2 and fifteen more take it into the dark half of the blink. Ball
    // 6 is checked at the same moment to show that it does not blink along.
    for (int i = 0; i < 15; ++i) state.Update();
    EXPECT_TRUE(NodeHidden(panel, 0xc0005)) << "and off";
    EXPECT_FALSE(NodeHidden(panel, 0xc0009)) << "a ball that left the table stays shown";
}

TEST_F(BilliardScreens, TheMatchScreenTaskSwitchesPanelsMapAndEightBallTurns) {
    Ready();
    BallTable table;
    for (uint8_t& f : table.ballFlags) f = 0x10;
    table.ballFlags[1] = 0x30;
    CTaskCSEMatch task(&table);
    // The second argument is the kind of game: 2 is eight-ball, whose panel flag must now be set.
    task.SetPanels(1, 2, 0);
    EXPECT_NE(screens->m_panelFlags & kPanelEightball, 0);
    task.SetShooter(1);
    EXPECT_EQ(screens->m_eightballBack.m_turnFlags[1], 1);
    EXPECT_EQ(screens->m_eightballBack.m_turnFlags[0], 0);
    EXPECT_EQ(screens->m_eightballNext02.m_active, 1);
    EXPECT_EQ(Obj(screens->m_eightballNext02)->m_animIndex, 0);
    task.SetMapShown(1);
    EXPECT_FALSE(Obj(screens->m_jyoumenTable)->IsHidden());
    // The map's markers are placed by the task's update and not by SetMapShown. Ball n has node
    // 0x20600 + n * 0x100, so the first check is the cue ball and the second is ball 1.
    task.Update();
    EXPECT_FALSE(NodeHidden(screens->m_jyoumenParts, 0x20600));
    EXPECT_TRUE(NodeHidden(screens->m_jyoumenParts, 0x20700)) << "ball 1 is down";
    screens->m_eightballBack.SetName(0, "Player one");
    const int32_t before = Prints();
    task.InvokeHandler(kBindDraw22);
    EXPECT_EQ(Prints(), before + 1);
    // One call takes away both the panel and the map. The name stays stored, so the unchanged
    // print count below shows that the draw handler looks at the visibility.
    task.SetVisible(0);
    EXPECT_EQ(screens->m_panelFlags & kPanelEightball, 0);
    EXPECT_EQ(Obj(screens->m_jyoumenTable)->m_animIndex, 2);
    task.InvokeHandler(kBindDraw22);
    EXPECT_EQ(Prints(), before + 1) << "hidden panels draw no names";
}

TEST_F(BilliardScreens, TheBallGuideFollowsItsBall) {
    Ready();
    BallTable table;
    CTaskBallGuide guide;
    guide.m_table = &table;
    guide.m_viewFlag = 1;
    guide.Show(0, 9, -1);
    EXPECT_EQ(screens->m_yourBall.m_frames, -1);
    guide.InvokeHandler(kBindUpdate);
    float x = 0.0f, y = 0.0f;
    // Ball 9 of the table stands at x = 0.9 and z = 0. The guide does not point at its centre but
    // 0.0435 lower in z, and the expected layout position is worked out from that shifted point.
    const float p[4] = {0.9f, 0.769f, -0.0435f, 0.0f};
    BilliardTableToLayout(p, &x, &y);
    EXPECT_FLOAT_EQ(Obj(screens->m_yourBall)->m_x, x);
    // With a single pointer on screen, the request for player 1 must not take it over. Hiding
    // player 0's guide afterwards still parks it.
    guide.Show(1, 3, 10);  // one player: player 1 has no pointer
    guide.Hide(0);
    EXPECT_EQ(Obj(screens->m_yourBall)->m_x, 2560.0f);
}

// While the aim's first view moves in, the table indicator already points from the cue ball along the aim;
// once the view stands its mode follows the view: shown in the cue view, hidden from above.
TEST_F(BilliardScreens, TheIndicatorTakesTheAimWhileTheAimViewMovesIn) {
    Ready();
    constexpr uint32_t kArrow = 0x21a00;
    for (const uint8_t top : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int32_t(top));
        CBilliardModel model(0);
        CBilliardTaskList tasks;
        CBilliardCamera cameraView;
        auto* camera = new CBilliardTaskCamera(&cameraView);
        tasks.Add(camera);
        tasks.Add(new CBilliardTaskLive);
        tasks.Add(new CTaskCSEMatch(nullptr));
        CMtRandom random;
        CBilliardTaskTable table;
        table.Attach(&model, &tasks, &random);
        CBilliardBall& cue = table.GetBall(0);
        cue.Reset();
        // The ball stands elsewhere in each pass because the screens outlive the pass: the arrow
        // is still where the first one left it, and the same spot again could not show that it was
        // moved.
        cue.position = {top != 0 ? 0.4f : -0.5f, kRestingY, 0.2f, 0.0f};
        cue.Set(CBilliardBall::kInPlay);
        cue.Set(CBilliardBall::kCueBall);
        // The arrow is hidden first, so that a visible arrow later can only come from the table's
        // turn.
        screens->m_jyoumenParts.ShowCueDirection(0);
        const float before = Obj(screens->m_jyoumenParts)->FindNode(kArrow)->offsetX;
        uint8_t viewMode = top;
        CBallNumberIterator legal;
        TableTurnParams turn;
        turn.Mode = 2;
        turn.TargetBall = 0;
        turn.ViewMode = &viewMode;
        turn.LegalBalls = &legal;
        turn.BlendFirstCamera = 1;  // in the cue view the aim waits for the view
        table.Start(turn);
        if (top == 0) {
            table.Update();
            ASSERT_TRUE(table.IsInState(&CBilliardTaskTable::WaitCameraForAim));
            EXPECT_FALSE(NodeHidden(screens->m_jyoumenParts, kArrow));
            EXPECT_NE(Obj(screens->m_jyoumenParts)->FindNode(kArrow)->offsetX, before) << "placed at the cue ball";
            // Fifteen camera updates bring the first view to its end. Only then does the table's
            // next update leave the waiting state, and the arrow has to stay visible across that
            // change.
            for (int32_t k = 0; k < 15; ++k) camera->Update();
            table.Update();
            EXPECT_FALSE(NodeHidden(screens->m_jyoumenParts, kArrow)) << "the cue view shows it";
        } else {
            // From above nothing waits for the camera: Start alone has already placed the arrow
            // and set its mode, so no update is run before these checks.
            EXPECT_NE(Obj(screens->m_jyoumenParts)->FindNode(kArrow)->offsetX, before) << "placed at the cue ball";
            EXPECT_TRUE(NodeHidden(screens->m_jyoumenParts, kArrow)) << "the view from above hides it";
        }
    }
}

}  // namespace
