/*
 * Tests the massage minigame from its course table up to whole runs that end in a mission result.
 * Small tests step a gauge, heart or timer by hand, while longer ones feed pad input through the
 * input device manager into the game's update and watch its state number: 2 is the massage, 3 the
 * finish phase, 4 the success picture, 5 the failure picture, 6 the result and 7 the way out. The
 * tests share process-wide state (action manager, save data, scenario flags, keyboard and font
 * pointers), so fixtures and tests put back what they change. A second fixture builds on the first
 * with an idle heat-action manager, a recording mission and screen effects, which lets a run go
 * past the massage.
 */
#include "src/minigame/03Massage/action_mssg_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/fighter/fighter.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/effect/screen_effect_base.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/screen_effect_params.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/input_device_manager.h"
#include "src/minigame/03Massage/mini03_massage.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/minigame/03Massage/mssg_stand_gauge.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/massage_records.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/mssg_course_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/recording_mission.h"

namespace {

// Course values: points per beat, bonus per second, finish seconds, stroke tiers, evaluation thresholds.
constexpr zelk_test::MssgCourseValues kStandard = {7, 100, 10, 100, 200, 300, 1000, 2000, 3000, 4000, 0, 0};

// The fill picture of the first protagonist's finish gauge: texture 7, rectangle 0x34.
constexpr CsbRect kFillRect = {0.25f, 0.2f, 0.75f, 1.0f};

// The play layout: 25 plain items, the first protagonist's finish gauge (item 12) with its pad pictures,
// prompt nodes and fill anchors (node n at (10 n, 5 n)), and the fill picture's texture.
zelk_test::CsbProjectSpec MassagePlayLayout() {
    // Item 12 replaces one of the plain items, and its nodes are later addressed as 0xC0000 plus
    // the node number, so 0xC0005 is node 5 of item 12.
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(25);
    spec.objects[12] = zelk_test::csb_tree({0x5, 0x6, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xF, 0x10});
    spec.textures.resize(8, spec.textures[0]);
    // Index 0x34 needs 0x35 rectangles. The others span the whole texture, so only the fill
    // picture has left 0.25 and right 0.75, and the drawing test finds the fill's quads by those
    // two values.
    spec.textures[7].assign(0x35, CsbRect{0.0f, 0.0f, 1.0f, 1.0f});
    spec.textures[7][0x34] = kFillRect;
    return spec;
}

// Gives a test a fresh action manager, save data, pads and a massage manager holding four standard
// courses. No heat-action manager, mission or layouts exist here; a test that needs them makes
// them itself or uses the derived fixture.
class MassageGame : public ::testing::Test {
protected:
    // The order matters: the global pointers are set before the first action is created, and the
    // pad table is in place before the input device manager is made. The course table is taken
    // once here, which is the count of 1 that a later test relies on.
    void SetUp() override {
        g_pActionManager = &actions;
        g_pSaveData = &save;
        // Scenario flags are static and outlive a test, so they are cleared both before and after
        // it. The range covers the highest flag used below, 1410.
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The result is not kept: the object is reached through g_pInputDeviceManager, and
        // TearDown deletes it there.
        new CActInputDeviceManager();
        manager = static_cast<CActionMssgMan*>(CreateAction(kActionIdMssgMan, nullptr));
        ASSERT_NE(manager, nullptr);
        const std::string member = zelk_test::write_mssg_course_member({kStandard, kStandard, kStandard, kStandard});
        ASSERT_TRUE(manager->SetCourseTable(member.data(), member.size()));
    }
    // Actions go first, while the input manager, save data and flags they may use are still there.
    // The flags are cleared after that because destroying a massage manager can itself set one
    // (566). The global pointers are nulled last, since they point at members of this fixture.
    void TearDown() override {
        actions.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
    }
    // Returns the running game or makes one, so repeated calls give the same object. Loops that
    // want a fresh game per case call DestroyNow at the end of the case, and the next call here
    // then creates a new one.
    CActionMssgGame* Game() {
        auto* game = dynamic_cast<CActionMssgGame*>(GetActionById(kActionIdMssgGame));
        return game != nullptr ? game : dynamic_cast<CActionMssgGame*>(CreateAction(kActionIdMssgGame, nullptr));
    }
    // Builds the manager's two layouts as the loading step does.
    void BuildLayouts() {
        // The names must match the keys of the projects member. Slot 0 is the play layout, whose
        // items 8 and 12 are read by tests; slot 1 is the finish layout.
        manager->m_layouts[0] = new CCSEObjAll("pjs_mg_massage", 0);
        manager->m_layouts[1] = new CCSEObjAll("pjs_mg_massage_finish", 0);
        zelk_test::CseProjects::Pump();
        for (CCSEObjAll* layout : manager->m_layouts) layout->Setup(1);
        ASSERT_NE(manager->GetLayout(0), nullptr);
    }
    // Runs one frame of the game action alone: the pads are sampled, the game updates, and the
    // input frame is closed. Other actions, such as the heat-action manager, do not move unless
    // the test steps them. The buttons are cleared afterwards so they do not leak into the next
    // frame.
    void Frame(CActionMssgGame* game, uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        game->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // Different n give different keys, since n fills the first and last fields; the same n gives
    // an equal key, which is how the duplicate test makes its repeat.
    static MssgPushKey Key(int32_t n) { return MssgPushKey{{n, 0, 0, n}}; }

    CActionManager actions;
    CSaveData save;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    zelk_test::CseProjects projects{
        {{"pjs_mg_massage", MassagePlayLayout()}, {"pjs_mg_massage_finish", zelk_test::simple_csb(4)}}};
    // Borrowed, not owned: the action manager destroys it with the other actions. A test that
    // causes it to be replaced must store the new pointer here.
    CActionMssgMan* manager = nullptr;
};

TEST(MassageCourseTable, ReadsFourBigEndianCoursesAndRefusesAShortMember) {
    zelk_test::MssgCourseValues last = kStandard;
    // A negative number in the last value of the last course shows that the sign survives and that
    // the read reaches the end of the table.
    last[11] = -5;
    // Four different bytes expose a wrong byte order: swapped, this would read as 0x04030201.
    last[0] = 0x01020304;
    const std::string member = zelk_test::write_mssg_course_member({kStandard, kStandard, kStandard, last});
    MassageCourseRecord courses[kMssgCourses] = {};
    ASSERT_TRUE(MssgReadCourseTable(member.data(), member.size(), courses));
    EXPECT_EQ(courses[0].v[1], 100);
    EXPECT_EQ(courses[3].v[0], 0x01020304);
    EXPECT_EQ(courses[3].v[11], -5);
    struct Case {
        int length;
    };
    // The lengths run from nothing to 207 bytes. A refusal must also leave the output alone, so
    // v[1] stays 0 where an accepted table would have put 100.
    for (const Case c : {Case{0}, Case{15}, Case{16}, Case{207}}) {
        const std::string cut = zelk_test::write_mssg_course_member({kStandard, kStandard, kStandard, last}, c.length);
        MassageCourseRecord untouched[kMssgCourses] = {};
        EXPECT_FALSE(MssgReadCourseTable(cut.data(), cut.size(), untouched)) << c.length;
        EXPECT_EQ(untouched[0].v[1], 0) << c.length;
    }
    // The size given is larger than the refused lengths above, so here it is the null pointer that
    // has to cause the refusal.
    EXPECT_FALSE(MssgReadCourseTable(nullptr, 400, courses));
}

TEST_F(MassageGame, AShortMemberKeepsTheTableTheManagerHas) {
    const std::string cut = zelk_test::write_mssg_course_member({kStandard, kStandard, kStandard, kStandard}, 100);
    EXPECT_FALSE(manager->SetCourseTable(cut.data(), cut.size()));
    // The counter rises only for an accepted table, so it still holds the 1 from SetUp, and the
    // points per beat are still the 7 of the standard course.
    EXPECT_EQ(manager->m_tableTakes, 1);
    EXPECT_EQ(manager->GetCourseRecord().v[kMssgPointsPerBeat], 7);
}

TEST_F(MassageGame, TheLevelMovesWithTheCosineOfTheTilt) {
    struct Case {
        int32_t tilt;
        float strength;
        int32_t change;
    };
    // A full turn is 0x10000, and one step adds half the strength times the cosine of the tilt. At
    // a quarter turn (0x4000) the cosine is 0 and the level stands still; at 0 a strength of 1000
    // gives +500; at a half turn (0x8000) it gives -500.
    for (const Case c : {Case{0x4000, 1000.0f, 0}, Case{0, 1000.0f, 500}, Case{0x8000, 1000.0f, -500},
                         Case{0, 2000.0f, 1000}}) {
        CMssgStandGauge gauge;
        gauge.Prime(c.strength, 0, 0);
        gauge.m_tilt = c.tilt;
        gauge.m_level = 50000;
        gauge.Step(nullptr);
        EXPECT_EQ(gauge.m_level - 50000, c.change) << c.tilt;
        EXPECT_EQ(gauge.m_tilt, c.tilt) << "no listener, no tilt change";
    }
}

TEST_F(MassageGame, ButtonsTiltByHalfAStepAndDriftActsWhenNoneIsPressed) {
    CActionMssgGame* game = Game();
    ASSERT_NE(game, nullptr);
    CMssgStandGauge& gauge = *game->m_standGauge;
    // Strength 0 keeps the level still, so only the tilt moves. The step is 1274 and the drift
    // -45; both are halved in whole numbers, giving 637 and -22.
    gauge.Prime(0.0f, 1274, -45);
    struct Case {
        uint32_t buttons;
        int32_t tilt;
    };
    // With button bit 2 the tilt rises by 637 and with bit 1 it falls by 637. The exact 637 shows
    // that drift is left out while a button is down; added in, it would give 615. With both held,
    // bit 2 wins. With none, the halved drift of -22 is applied.
    for (const Case c : {Case{2u, 0x4000 + 637}, Case{1u, 0x4000 - 637}, Case{0u, 0x4000 - 22}, Case{3u, 0x4000 + 637}}) {
        gauge.m_tilt = 0x4000;
        pads[0].held = pads[0].pressed = c.buttons;
        g_pInputDeviceManager->PreUpdate();
        // The gauge is stepped directly with the game's listener, between the two halves of the
        // input frame, so the rest of the game's update cannot disturb the tilt.
        gauge.Step(game->m_listener);
        g_pInputDeviceManager->PostUpdate();
        EXPECT_EQ(gauge.m_tilt, c.tilt) << c.buttons;
    }
}

TEST_F(MassageGame, InTheMenuContextTheTiltButtonsCountOnTheirRelease) {
    CActionMssgGame* game = Game();
    ASSERT_NE(game, nullptr);
    CMssgStandGauge& gauge = *game->m_standGauge;
    // Drift is 0 here, so a tilt that stays at 0x4000 means the press was ignored and not that
    // something cancelled it.
    gauge.Prime(0.0f, 1274, 0);
    InputKeyboard keyboard(0);
    InputKeyboard* saved = g_pInputKeyboard.load();
    // The global points at a local object from here on. The saved pointer has to be stored back
    // before the test returns, or later code would read a dead keyboard.
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(0);
    keyboard.m_context = kInputContextUI;
    struct Case {
        uint32_t pressed, released;
        int32_t tilt;
    };
    // The same button bits as in normal play, but a press alone does nothing and the half step of
    // 637 comes on the frame of the release.
    for (const Case c : {Case{2u, 0u, 0x4000}, Case{0u, 2u, 0x4000 + 637}, Case{0u, 1u, 0x4000 - 637}}) {
        gauge.m_tilt = 0x4000;
        pads[0].pressed = c.pressed;
        pads[0].released = c.released;
        g_pInputDeviceManager->PreUpdate();
        gauge.Step(game->m_listener);
        g_pInputDeviceManager->PostUpdate();
        EXPECT_EQ(gauge.m_tilt, c.tilt) << c.pressed << " " << c.released;
    }
    pads[0].pressed = pads[0].released = 0;
    g_pInputKeyboard.store(saved);
}

TEST_F(MassageGame, APushTakesHoldAfterItsDelay) {
    CMssgStandGauge gauge;
    gauge.Prime(1000.0f, 1274, -45);
    ASSERT_TRUE(gauge.QueuePush(2000.0f, 182, 113));
    // Thirty steps still run on the old strength. The thirty-first applies strength, step and
    // drift together and sets the slot's delay to -1, which marks it as free.
    for (int32_t i = 0; i < 30; ++i) gauge.Step(nullptr);
    EXPECT_FLOAT_EQ(gauge.m_strength, 1000.0f);
    gauge.Step(nullptr);
    EXPECT_FLOAT_EQ(gauge.m_strength, 2000.0f);
    EXPECT_EQ(gauge.m_step, 182);
    EXPECT_EQ(gauge.m_drift, 113);
    EXPECT_EQ(gauge.m_pending[0].delay, -1);
}

TEST_F(MassageGame, EachTimelineKeyPushesOnceAndAFifthPendingPushShowsNothing) {
    // The play layout is needed because the test watches item 8, whose animation must stay
    // untouched by a dropped push.
    BuildLayouts();
    CActionMssgGame* game = Game();
    ASSERT_NE(game, nullptr);
    // A push is identified by its key alone: the second call carries other parameters and is still
    // refused, and the key count stays at 1.
    EXPECT_EQ(game->RegisterPush(Key(1), {0, 0, 0}), 1);
    EXPECT_EQ(game->RegisterPush(Key(1), {4, 4, 9}), 0) << "the same key twice";
    EXPECT_EQ(game->m_pushKeyCount, 1);
    // Together with key 1 this fills the four pending slots, so the next push finds no room.
    for (int32_t k = 2; k <= 4; ++k) EXPECT_EQ(game->RegisterPush(Key(k), {1, 1, 1}), 1);
    CSEObj* bar = manager->GetLayout(0)->GetObj(8);
    ASSERT_NE(bar, nullptr);
    // Puts the item into a known state, so that an animation or speed set by the dropped push
    // would show up in the checks below.
    bar->SetAnim(0, 4);
    bar->m_speed = 1.0f;
    // The indices {4, 4, 9} stand for a strength of 2000, which none of the queued pushes has. Its
    // absence from the pending slots is the proof that the push was dropped.
    game->RegisterPush(Key(5), {4, 4, 9});
    for (const CMssgStandGauge::Push& p : game->m_standGauge->m_pending) EXPECT_NE(p.strength, 2000.0f);
    EXPECT_EQ(bar->m_animIndex, 0) << "a dropped push plays no item animation";
    EXPECT_FLOAT_EQ(bar->m_speed, 1.0f);
}

TEST_F(MassageGame, PushIndicesOutsideTheirTablesAreRefused) {
    CActionMssgGame* game = Game();
    ASSERT_NE(game, nullptr);
    struct Case {
        MssgPushParams params;
        int32_t taken;
    };
    // The first two indices run from 0 to 4 and the third from 0 to 9. Four cases step just
    // outside one limit, and the last uses the highest valid entry of each table.
    const Case cases[] = {{{5, 0, 0}, 0}, {{0, 5, 0}, 0}, {{0, 0, 10}, 0}, {{-1, 0, 0}, 0}, {{4, 4, 9}, 1}};
    int32_t n = 0;
    // Every case gets its own key, so a refusal cannot come from the duplicate check. By the time
    // the message prints, n has already been raised, so it shows the case number counted from 1.
    for (const Case& c : cases) EXPECT_EQ(game->RegisterPush(Key(100 + n++), c.params), c.taken) << n;
    // Refused pushes must not use up a key entry; only the valid one is counted, and it lands in
    // pending slot 0.
    EXPECT_EQ(game->m_pushKeyCount, 1);
    EXPECT_FLOAT_EQ(game->m_standGauge->m_pending[0].strength, 2000.0f);
    EXPECT_EQ(game->m_standGauge->m_pending[0].drift, -113);
}

TEST_F(MassageGame, TheHeartBeatsAtItsBandsPace) {
    struct Case {
        int32_t band;
        int32_t period;
    };
    // The period is the number of frames between two beats: 15 in band 0 and 121 in band 4. The 0
    // for band 2 means that no fixed interval is checked there, only that beats occur.
    for (const Case c : {Case{0, 15}, Case{2, 0}, Case{4, 121}}) {
        CMssgHeart heart;
        std::vector<int32_t> beats;
        // 400 frames leave room for at least two beats even at 121 frames apart, so there is an
        // interval to measure.
        for (int32_t f = 0; f < 400; ++f) {
            heart.Step(c.band, false);
            if (heart.IsBeat()) beats.push_back(f);
        }
        ASSERT_GE(beats.size(), 2u) << c.band;
        if (c.period != 0) {
            for (size_t i = 1; i < beats.size(); ++i) EXPECT_EQ(beats[i] - beats[i - 1], c.period) << c.band;
        }
    }
}

// A stick starting left, swung right and held there for some frames, then swung left and back right.
TEST_F(MassageGame, HoldingASideForSixteenFramesMovesTheStrokeAnchor) {
    // The hold counts the frames after the swing to the right, not the swing itself.
    struct Case {
        int32_t hold;
        int32_t speedAfterLeft;
        int32_t speedAfterRight;
    };
    // A stroke counts when the stick comes back to its anchor side, left at first. After 15 held
    // frames the anchor is still left, so the swing left adds 10 and the swing right adds nothing.
    // After 16 the anchor has moved to the right: now the swing left is the one that leaves it and
    // adds nothing, and the swing back right adds the 10.
    for (const Case c : {Case{15, 10, 10}, Case{16, 0, 10}}) {
        CMssgFinishGauge gauge;
        const int32_t tiers[3] = {0, 100, 200};
        // 500 points pass all three tiers, which gives the strongest stroke, 10.
        gauge.SetStrength(500, tiers);
        ASSERT_EQ(gauge.m_strokeStrength, 10);
        gauge.StepStick(0, -1.0f, 0.0f);
        gauge.StepStick(0, 1.0f, 0.0f);
        EXPECT_EQ(gauge.m_speed, 0) << "leaving the anchor side is no stroke";
        for (int32_t i = 0; i < c.hold; ++i) gauge.StepStick(0, 1.0f, 0.0f);
        gauge.StepStick(0, -1.0f, 0.0f);
        EXPECT_EQ(gauge.m_speed, c.speedAfterLeft) << c.hold;
        gauge.StepStick(0, 1.0f, 0.0f);
        EXPECT_EQ(gauge.m_speed, c.speedAfterRight) << c.hold;
    }
}

TEST_F(MassageGame, StrokeStrengthFollowsTheHighestTierReached) {
    const int32_t tiers[3] = {100, 200, 300};
    struct Case {
        int32_t points;
        int32_t strength;
    };
    // A tier counts from its exact value on: 99 is below the first, 100 reaches it, 250 has passed
    // the second but not the third, and 300 reaches the last.
    for (const Case c : {Case{99, 0}, Case{100, 3}, Case{250, 6}, Case{300, 10}}) {
        CMssgFinishGauge gauge;
        gauge.SetStrength(c.points, tiers);
        EXPECT_EQ(gauge.m_strokeStrength, c.strength) << c.points;
    }
}

TEST_F(MassageGame, TheTimerStopsAtZeroAndTicksOnlyOnChange) {
    CMssgFinishTimer timer;
    // Starts with one second, 60 frames. After one step 59 are left, and the last two digits show
    // hundredths: 59 x 100 / 60 is 98, rounded down.
    timer.Start(0, 1);
    timer.Step();
    EXPECT_EQ(timer.GetRemainingFrames(), 59);
    EXPECT_EQ(timer.m_digits[2] * 10 + timer.m_digits[3], 98);
    // This is far more than the 59 frames left, so a timer that failed to stop would go negative
    // and spoil the digits.
    for (int32_t i = 0; i < 100; ++i) timer.Step();
    EXPECT_EQ(timer.GetRemainingFrames(), 0);
    for (int32_t d : timer.m_digits) EXPECT_EQ(d, 0);
    EXPECT_EQ(timer.GetRemainingSeconds(), 0);
}

// The bonus is paid only for a run to its end: whole seconds left plus one, times 100. The other
// outcomes get bonus 0 and evaluation 0, yet their points still count towards the best total. Thus
// 1500 points with 600 frames left give 1500 + 11 x 100 = 2600, while 800 points with an empty
// level stay 800.
TEST_F(MassageGame, TheResultAddsTheBonusOnSuccessAndKeepsTheUncappedBest) {
    struct Case {
        int32_t outcome;
        int32_t points;
        int32_t remainingFrames;
        int32_t bonus;
        int32_t evaluation;
        int32_t best;
    };
    const Case cases[] = {
        {kMssgRanToEnd, 1500, 600, 1100, 1, 2600},          // 10 seconds left: 11 x 100
        {kMssgRanToEnd, 500, 59, 100, 0, 600},              // under a second left still counts one
        {kMssgFinishTimeout, 9000, 0, 0, 0, 9000},          // points alone pass every threshold
        {kMssgLevelEmpty, 800, 600, 0, 0, 800},
        {kMssgRanToEnd, 99999, 600, 1100, 3, 101099},       // the best is not capped
    };
    for (const Case& c : cases) {
        // The saved bests carry over from case to case, so they are reset; otherwise the smaller
        // totals after 2600 would not be a new best.
        MassageSetBestTotal(0, 0);
        MassageSetBestEvaluation(0, 0);
        CActionMssgGame* game = Game();
        // Outcome, points and remaining time are written straight into the game, so the result can
        // be checked without playing a run.
        game->m_outcome = c.outcome;
        game->m_score->m_points = c.points;
        game->m_finishTimer->m_remaining = c.remainingFrames;
        game->ShowResult();
        // ShowResult only requests state 6; the state itself changes on a later update.
        EXPECT_EQ(game->m_nextState, 6);
        EXPECT_EQ(game->m_result->m_bonus, c.bonus) << c.points;
        EXPECT_EQ(game->m_result->m_evaluation, c.evaluation) << c.points;
        EXPECT_EQ(MassageBestTotal(0), c.best) << c.points;
        EXPECT_EQ(MassageBestEvaluation(0), c.evaluation) << c.points;
        EXPECT_TRUE(game->m_newBest);
        EXPECT_EQ(MassagePlayedCourses() & 1u, 1u);
        game->DestroyNow();
    }
}

TEST_F(MassageGame, ALowerTotalLeavesTheBestAndAnnouncesNothing) {
    // The new total is far below this: 1000 points plus at most 100 for one counted second.
    MassageSetBestTotal(0, 5000);
    MassageSetBestEvaluation(0, 3);
    CActionMssgGame* game = Game();
    game->m_outcome = kMssgRanToEnd;
    game->m_score->m_points = 1000;
    game->m_finishTimer->m_remaining = 0;
    game->ShowResult();
    EXPECT_FALSE(game->m_newBest);
    EXPECT_EQ(MassageBestTotal(0), 5000);
    EXPECT_EQ(MassageBestEvaluation(0), 3);
    EXPECT_EQ(game->m_result->m_flags & 6u, 0u);
}

TEST_F(MassageGame, TheLevelLeavingItsRangeEndsThePlayWithItsOutcome) {
    struct Case {
        int32_t drift;
        int32_t outcome;
        int32_t flag;
    };
    // With no button held, a drift of 45 adds 22 to the tilt per frame. Beyond 0x4000 the cosine
    // is negative, so the level sinks until it is empty. A drift of -45 turns the tilt the other
    // way and the level climbs to its top.
    for (const Case c : {Case{45, kMssgLevelEmpty, 565}, Case{-45, kMssgLevelTop, 566}}) {
        CActionMssgGame* game = Game();
        game->RequestStart();
        EXPECT_EQ(CScenarioState::TestNamedFlag(599, 1), 1) << "the first visit is recorded";
        game->m_standGauge->Prime(1000.0f, 1274, c.drift);
        Frame(game);
        ASSERT_EQ(game->m_state, 1);
        // The limit of 2000 frames keeps a level that never leaves its range from hanging the
        // test; the state check after the loop then fails instead.
        for (int32_t f = 0; f < 2000 && game->m_state < 5; ++f) Frame(game);
        EXPECT_EQ(game->m_state, 5) << c.drift;
        EXPECT_EQ(game->m_outcome, c.outcome);
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.flag, 1), 1);
        for (int32_t f = 0; f < 121; ++f) Frame(game);
        EXPECT_EQ(game->m_state, 6) << "the failure picture shows for 121 frames";
        game->DestroyNow();
        // Clears the ending flags, so the next case passes only if it sets its own.
        for (int32_t n : {565, 566}) CScenarioState::SetNamedFlag(n, 0);
    }
}

TEST_F(MassageGame, LeavingWithoutAnOutcomeRecordsTheOtherEnding) {
    // No game was made and no outcome was set, so the manager falls back to flag 566 as it goes,
    // the same flag that the level reaching its top records.
    manager->DestroyNow();
    EXPECT_EQ(CScenarioState::TestNamedFlag(566, 1), 1);
}

TEST_F(MassageGame, TheShellPicksTheFirstOfferedCourseAndStartsLoading) {
    struct Case {
        int32_t flag;
        int32_t course;
    };
    // With none of the flags set the course is 0. Flags 563, 1409 and 1410 offer courses 1, 2 and
    // 3, and the lowest offered course is taken.
    for (const Case c : {Case{0, 0}, Case{563, 1}, Case{1409, 2}, Case{1410, 3}}) {
        for (int32_t n : {562, 563, 1409, 1410}) CScenarioState::SetNamedFlag(n, 0);
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        if (c.flag == 1409) CScenarioState::SetNamedFlag(1410, 1);  // the first offered wins
        // Creating the shell also replaces the manager made in SetUp. That one had taken a table
        // once, so a count of 0 below shows that the manager is a new object.
        CActionBase* shell = CreateAction(kMini03MassageActionId, nullptr);
        ASSERT_NE(dynamic_cast<CActionMini03Massage*>(shell), nullptr);
        CActionMssgMan* made = GetMssgManager();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_tableTakes, 0) << "a leftover manager is replaced by a fresh one";
        // The old pointer is no longer valid after the replacement.
        manager = made;
        EXPECT_EQ(made->m_course, c.course);
        EXPECT_EQ(made->m_nextState, 1);
        EXPECT_NE(made->m_pack, nullptr);
        EXPECT_NE(dynamic_cast<CActionMssgGame*>(GetActionById(kActionIdMssgGame)), nullptr);
        // Manager and game belong to the shell's run, so destroying the shell has to take both
        // with it.
        shell->DestroyNow();
        EXPECT_EQ(GetMssgManager(), nullptr);
        EXPECT_EQ(GetActionById(kActionIdMssgGame), nullptr);
    }
}

TEST_F(MassageGame, TheGameBlocksThePauseOnlyOnTheResult) {
    CActionMssgGame* game = Game();
    game->m_state = 6;
    EXPECT_EQ(game->GetKind(), kPauseBlocked);
    game->m_state = 2;
    EXPECT_EQ(game->GetKind(), kPauseNoOpinion);
}

}  // namespace

TEST_F(MassageGame, TheFinishAnimationStartsAgainOncePastItsEnd) {
    auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    CActionMssgGame* game = Game();
    game->RequestStart();
    game->StartFinish();
    // A heat action playing with no camera chosen is past its end at once.
    hact->m_state = eHActPlay;
    hact->m_clockNext = 40.0f;
    auto* play = new CHActPlayData(0, nullptr, hact);
    hact->m_playData = play;
    // The jump flag is cleared and the clock set to 40 beforehand, so the flag set and the clock
    // at 0 can only come from UpdateFinish rewinding the animation.
    hact->m_flags &= ~kHActFlagClockJump;
    game->UpdateFinish();
    EXPECT_NE(hact->m_flags & kHActFlagClockJump, 0u);
    EXPECT_FLOAT_EQ(hact->m_clockNext, 0.0f);
    // Detaches the play data before deleting it, so the manager is not left with a dangling
    // pointer when it is destroyed later.
    hact->m_playData = nullptr;
    delete play;
    hact->m_state = eHActIdle;
    game->DestroyNow();
}

TEST_F(MassageGame, EachQueuedPushShowsItsParticleInTheDriftsColourUntilTheGaugeIsReset) {
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    // Registers a body for the push particle's number, so that the pushes below can start it.
    zelk_test::add_ptc_bodies(*ptc, {int32_t(kMssgPushParticle)});
    CMssgStandGauge gauge;
    // The sign of the drift, the third argument, picks the colour: negative gives blue and
    // positive gives red.
    ASSERT_TRUE(gauge.QueuePush(1000.0f, 10, -5));
    ASSERT_NE(gauge.m_particles[0].get(), nullptr);
    EXPECT_FLOAT_EQ(gauge.m_particles[0]->m_colour[2], 1.0f) << "an easing push is blue";
    EXPECT_FLOAT_EQ(gauge.m_particles[0]->m_colour[0], 0.392157f);
    // Fills the remaining slots 1 to 3. Particles share their index with the pending pushes, so
    // the last of these is found at index 3.
    for (int32_t n = 1; n < 4; ++n) ASSERT_TRUE(gauge.QueuePush(1000.0f, 10, 5));
    EXPECT_FLOAT_EQ(gauge.m_particles[3]->m_colour[0], 1.0f) << "a pressing push is red";
    EXPECT_FLOAT_EQ(gauge.m_particles[3]->m_colour[2], 0.0f);
    EXPECT_FALSE(gauge.QueuePush(1000.0f, 10, 5));
    EXPECT_EQ(ptc->CountLive(kMssgPushParticle), 4) << "a dropped push starts no particle";
    gauge.Reset();
    for (const PtcLink& link : gauge.m_particles) EXPECT_EQ(link.get(), nullptr);
}

namespace {

// The massage heat action ends at once (an idle heat-action manager), then the player swings the left stick
// from side to side until the finish gauge is full.
class MassageRun : public MassageGame {
protected:
    // Builds on the base set-up, then adds what a whole run needs. The idle heat-action manager is
    // what makes the massage end at once. The second course table replaces the standard one, and
    // the screen fade is reset because its state is not part of this fixture.
    void SetUp() override {
        MassageGame::SetUp();
        // Remembers whether this fixture made the effect manager, so that TearDown destroys only
        // its own.
        madeEffects = GetScreenEffectManager() == nullptr;
        if (madeEffects) CreateScreenEffectManager();
        CurrentMissionStandIn = &mission;
        // Stroke tiers at 0: every stroke adds the strongest speed, whatever the score.
        zelk_test::MssgCourseValues course = kStandard;
        course[3] = course[4] = course[5] = 0;
        const std::string member = zelk_test::write_mssg_course_member({course, course, course, course});
        ASSERT_TRUE(manager->SetCourseTable(member.data(), member.size()));
        hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        ScreenFadeReset();
    }
    // The base TearDown destroys the actions while the effect manager still exists, since the game
    // keeps slots of its effects; only after that may the effect manager go.
    void TearDown() override {
        CurrentMissionStandIn = nullptr;
        // A mission queues its edition flag when it is made; the queue would hold up the next test's talks.
        CScenarioState::DiscardQueuedFlags();
        ScreenFadeReset();
        MassageGame::TearDown();
        if (madeEffects) DestroyScreenEffectManager();
    }
    std::string hactTable;  // a heat-action table a test installs: outlives the manager reading it
    // Holds the left stick at leftX for a single frame of the game and then centres it again.
    void StickFrame(CActionMssgGame* game, float leftX) {
        pads[0].left_x = leftX;
        Frame(game);
        pads[0].left_x = 0.0f;
    }
    // Runs the game into its finish phase.
    CActionMssgGame* IntoFinish() {
        CActionMssgGame* game = Game();
        game->RequestStart();
        // Three frames are enough: the first enters state 1, the second starts the massage, and
        // the third finds the heat-action manager idle and moves to the finish. The helper does
        // not check this itself, so callers assert state 3.
        for (int32_t f = 0; f < 3 && game->m_state != 3; ++f) Frame(game);
        return game;
    }
    // Swings the stick until the gauge has at least `progress`, or the phase ends.
    void Rub(CActionMssgGame* game, int32_t progress) {
        float x = -1.0f;
        // Changing sides on each frame brings the stick back to its anchor side on every second
        // frame, which is a stroke. Progress is read before a swing, so it may end somewhat above
        // the value asked for. The 600 frames equal the course's 10 finish seconds.
        for (int32_t f = 0; f < 600 && game->m_state == 3 && game->m_finishGauge->m_progress < progress; ++f) {
            StickFrame(game, x);
            x = -x;
        }
    }

    bool madeEffects = false;
    zelk_test::RecordingMission mission;
    CActionHActManager* hact = nullptr;
};

TEST_F(MassageRun, AMassageRunToItsEndIsFinishedByStrokesAndEndsTheMissionAfterTheResult) {
    BuildLayouts();
    CActionMssgGame* game = IntoFinish();
    ASSERT_EQ(game->m_state, 3) << "the heat action ended: the finish phase follows, not the result";
    EXPECT_EQ(game->m_outcome, kMssgRanToEnd);
    Rub(game, kMssgFinishFull);
    ASSERT_EQ(game->m_state, 4) << "a full gauge succeeds";
    EXPECT_EQ(CScenarioState::TestNamedFlag(564, 1), 1);
    // Read at the moment of success. The bonus checked 181 frames later uses the same seconds, so
    // the clock must stand still while the picture shows.
    const int32_t secondsLeft = game->m_finishTimer->GetRemainingSeconds();
    EXPECT_GT(secondsLeft, 0);
    for (int32_t f = 0; f < 181; ++f) Frame(game);
    ASSERT_EQ(game->m_state, 6) << "the success picture shows for 181 frames";
    EXPECT_EQ(game->m_result->m_bonus, (secondsLeft + 1) * kStandard[kMssgBonusPerSecond]);
    // Confirm is sent on every frame because the result may need some frames before it accepts it;
    // the loop stops as soon as the state changes.
    for (int32_t f = 0; f < 60 && game->m_state == 6; ++f) Frame(game, 1u << ConfirmButtonIndex);
    ASSERT_EQ(game->m_state, 7);
    for (int32_t f = 0; f < 60 && mission.finishes == 0; ++f) Frame(game);
    EXPECT_EQ(mission.finishes, 1) << "the exit fade ends the mission";
    EXPECT_TRUE(mission.lastSuccess);
    // Further updates after the exit must not report the end of the mission a second time.
    for (int32_t f = 0; f < 5; ++f) Frame(game);
    EXPECT_EQ(mission.finishes, 1) << "once";
}

TEST_F(MassageRun, TheMassageLastsWhileItsRequestedHeatActionWaitsAndPlays) {
    // The standard course's massage heat action, one actor taken from a free slot: a request reserves it and
    // the manager's next frames load and play it.
    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry entry;
    entry.name = "MGM_22310";
    entry.kind = 6;
    entry.archiveNo = 22310;
    zelk_test::HActCsvActor actor;
    actor.AnyKind();
    // Selector 3 takes the actor from a free slot, so no fighter has to exist for the request to
    // succeed.
    actor.selector = 3;
    entry.actors.push_back(actor);
    spec.entries.push_back(entry);
    // The manager reads the table in place until the fixture destroys it.
    hactTable = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, hactTable));
    // Frame updates only the game, so this test moves the heat-action manager by hand:
    // ApplyStateChange enters a requested state and Update runs it.
    hact->ApplyStateChange();  // idle
    hact->m_flags |= kHActFlagEnabled;
    CActionMssgGame* game = Game();
    game->RequestStart();
    Frame(game);
    Frame(game);  // the start requests the heat action
    ASSERT_NE(hact->m_flags & kHActFlagReserved, 0u) << "the request is reserved, not yet running";
    ASSERT_FALSE(hact->IsActive());
    // The request is reserved but not active at this point. A game that looked only at active heat
    // actions would take this for the end and go to the finish before anything had played.
    Frame(game);
    EXPECT_EQ(game->m_state, 2) << "a reserved heat action keeps the massage going";
    hact->ApplyStateChange();
    hact->Update();  // the idle frame takes the reservation and asks for the load
    hact->ApplyStateChange();
    ASSERT_TRUE(hact->IsActive());
    for (int32_t f = 0; f < 5; ++f) Frame(game);
    EXPECT_EQ(game->m_state, 2) << "the heat action runs: the massage goes on";
    // Stands in for the heat action playing to its end, so that the game's next frame finds it
    // neither active nor reserved.
    hact->m_nextState = eHActIdle;  // the heat action has ended
    hact->ApplyStateChange();
    hact->ReleasePause();
    ASSERT_FALSE(hact->IsActiveOrReserved());
    Frame(game);
    EXPECT_EQ(game->m_state, 3) << "once it has ended the finish phase follows";
    EXPECT_EQ(game->m_outcome, kMssgRanToEnd);
}

// The same through the action manager's frames: the root enters the heat-action manager's requested state
// first, then every action updates by its priority (the game before the fighters and the heat-action
// manager). The game's start requests the heat action, reserved at once from a free slot or started by the
// protagonist, and the frames load it (its archive has arrived), set it up and play it to its end: the massage
// lasts on every one of those frames and gives way to the finish on the first frame the heat action is gone.
TEST_F(MassageRun, TheMassageLastsThroughItsHeatActionAsTheFramesRunIt) {
    struct Case {
        const char* what;
        int32_t selector;  // the actor's selector: 3 a free slot, 0 the requesting fighter
        bool protagonist;
    };
    for (const Case c : {Case{"reserved from a free slot", 3, false}, Case{"started by the protagonist", 0, true}}) {
        SCOPED_TRACE(c.what);
        // The fixture's manager has to go first, because one with the same action id is created
        // below, this time next to a root that drives it.
        hact->DestroyNow();
        // Keeps the root from starting its boot load when it is created; the switch is set back
        // right after.
        CActionRoot::s_startBootLoad = false;
        CActionBase* root = CreateAction(0, nullptr);
        CActionRoot::s_startBootLoad = true;
        ASSERT_NE(root, nullptr);
        hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
        ASSERT_NE(hact, nullptr);
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry entry;
        entry.name = "MGM_22310";
        entry.kind = 6;
        entry.archiveNo = 22310;
        zelk_test::HActCsvActor actor;
        actor.AnyKind();
        actor.selector = c.selector;
        entry.actors.push_back(actor);
        spec.entries.push_back(entry);
        hactTable = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(hact, hactTable));
        hact->Reinitialize();  // as the minigame mission hands the stage over
        CActionFighterManager* fighters = nullptr;
        Fighter* protagonist = nullptr;
        // Only the second case needs a fighter. It is entered into the fighter manager by hand as
        // the living, active player in slot 0, so that the request with selector 0 can start on
        // it.
        if (c.protagonist) {
            fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
            FighterSpawnRecord r{};
            r.role = kRolePlayer;
            r.slot = 0;
            r.baseValueA = 100;
            r.position[3] = 1.0f;
            protagonist = new Fighter(r, fighters);
            protagonist->kind = 4;
            protagonist->OnSetup();
            fighters->aliveMask |= SlotBit(0);
            fighters->activeMask |= SlotBit(0);
            fighters->roles[0] = kRolePlayer;
            fighters->playerSlot = 0;
        }
        CActionMssgGame* game = Game();
        game->RequestStart();
        // Unlike Frame, this runs the whole action manager, so the order of the actions is part of
        // what is tested.
        auto frame = [&] {
            g_pInputDeviceManager->PreUpdate();
            actions.RunFrame();
            g_pInputDeviceManager->PostUpdate();
        };
        for (int32_t f = 0; f < 5 && game->m_state < 2; ++f) frame();
        ASSERT_EQ(game->m_state, 2) << "the massage has started";
        ASSERT_TRUE(hact->IsActiveOrReserved()) << "and asked for its heat action";
        if (c.protagonist) {
            EXPECT_EQ(protagonist->state, kStateHeatAction) << "the protagonist took the start";
        }
        // The slot exists only once the request has been made. The loader is then marked as done
        // by hand, as no archive is read here; without that the heat action would wait for its
        // data.
        HActArchiveSlot* slot = hact->GetResources()->FindSlot(22310);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->loader, nullptr);
        slot->loader->loaded = true;
        slot->loader->result = 1;
        std::vector<int32_t> states;  // the heat-action manager's state on each frame of the massage
        for (int32_t f = 0; f < 120 && game->m_state == 2; ++f) {
            frame();
            // Recorded after the frame, so the last entry belongs to the very frame on which the
            // game left state 2.
            states.push_back(hact->m_state);
        }
        ASSERT_EQ(game->m_state, 3) << "the finish follows the heat action";
        EXPECT_EQ(game->m_outcome, kMssgRanToEnd);
        ASSERT_GE(states.size(), 2u);
        // The manager enters its idle state at the start of a frame, before the game updates, so
        // the game reacts within that frame. The entry before it must still be the heat action's
        // finish state, which shows that no idle frame was lost in between.
        EXPECT_EQ(states.back(), int32_t(eHActIdle)) << "the massage ends on the frame the heat action has gone";
        EXPECT_EQ(states[states.size() - 2], int32_t(eHActFinish));
        EXPECT_NE(std::find(states.begin(), states.end(), int32_t(eHActPlay)), states.end()) << "it played first";
        game->DestroyNow();
        root->DestroyNow();
        delete fighters;  // with the protagonist, whose module leaves the heat-action manager
    }
}

TEST_F(MassageRun, TheStartAndFinishEffectsCarryTheirOwnLooks) {
    CScreenEffectManager* effects = GetScreenEffectManager();
    ASSERT_NE(effects, nullptr);
    CActionMssgGame* game = Game();
    game->RequestStart();
    Frame(game);
    Frame(game);  // the start
    // A slot number of 0 or more means the effect is running; the finish effect below uses the
    // same rule.
    ASSERT_GE(game->m_startEffect, 0);
    FadeParams fade;
    effects->Effect(7)->Slot(game->m_startEffect)->GetParams(&fade);
    EXPECT_EQ(fade.alpha, 255u);
    EXPECT_EQ(fade.red, 255u) << "a white fade";
    EXPECT_EQ(fade.green, 255u);
    EXPECT_EQ(fade.blue, 255u);
    Frame(game);  // the heat action has ended: the finish starts
    ASSERT_EQ(game->m_state, 3);
    ASSERT_GE(game->m_finishEffect, 0);
    GradationParams g;
    effects->Effect(8)->Slot(game->m_finishEffect)->GetParams(&g);
    EXPECT_EQ(g.flags, 3);
    // Both ends of the gradation carry the same band values, so the bands do not move while the
    // effect runs.
    for (const GradationBands* bands : {&g.from, &g.to}) {
        EXPECT_FLOAT_EQ(bands->bandStart, 2000.0f);
        EXPECT_FLOAT_EQ(bands->bandEnd, 2000.0f);
        EXPECT_EQ(bands->colour1[0], 255);
    }
}

TEST_F(MassageRun, TheFinishEffectLastsThirtyFramesOfTheGamesTime) {
    struct Case {
        float timeScale;
        int32_t frames;  // finish frames until the effect has stopped
    };
    // The effect is gone on the frame after its 30 frames of game time have passed: 30 / 1 + 1 =
    // 31 at normal speed and 30 / 2 + 1 = 16 at double speed.
    for (const Case c : {Case{1.0f, 31}, Case{2.0f, 16}}) {
        actions.m_groupScale[0] = c.timeScale;
        CActionMssgGame* game = IntoFinish();
        ASSERT_EQ(game->m_state, 3);
        ASSERT_GE(game->m_finishEffect, 0);
        int32_t frames = 0;
        while (frames < 60 && game->m_finishEffect >= 0) {
            Frame(game);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.timeScale;
        game->DestroyNow();
        // The scale belongs to the action manager, which is kept between the cases, so it is set
        // back here.
        actions.m_groupScale[0] = 1.0f;
    }
}

TEST_F(MassageRun, TheGameLeavesTheHeatActionCountingRealFrames) {
    // Set to 1 first, so that the 0 afterwards shows the game's coming and going has cleared it.
    hact->m_wholeFrame = 1;
    Game()->DestroyNow();
    EXPECT_EQ(hact->m_wholeFrame, 0);
}

TEST_F(MassageRun, TheFinishGaugeDrawsItsFillUpToTheProgressAndTheStickPrompts) {
    BuildLayouts();
    CFont font;
    // The global points at a local font, so it is nulled at the end of the test, before TearDown
    // destroys the game.
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    CActionMssgGame* game = IntoFinish();
    ASSERT_EQ(game->m_state, 3);
    // The gauge has to be partly filled: at 0 or at full the cut in the picture could not be told
    // from its edges.
    Rub(game, 5000);
    ASSERT_EQ(game->m_state, 3);
    const int32_t progress = game->m_finishGauge->m_progress;
    ASSERT_GT(progress, 0);
    ASSERT_LT(progress, kMssgFinishFull);
    CSEObj* gauge = manager->GetLayout(0)->GetObj(12);
    ASSERT_NE(gauge, nullptr);
    // Hides the pad pictures beforehand, so that finding them shown later proves that Draw did it.
    for (uint32_t node : {0xC0005u, 0xC0006u}) gauge->SetNodeHidden(node, 1);
    // Drops whatever was batched so far, so only the quads of the next Draw are examined.
    batch.clear();
    const int32_t printed = font.m_prints;
    game->Draw();

    std::vector<zelk_test::DrawnQuad> fill;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
        if (q.uv[0] == kFillRect.left && q.uv[2] == kFillRect.right) fill.push_back(q);
    ASSERT_EQ(fill.size(), 2u) << "the fill and its soft top edge";
    // Counts the corners whose colour is white with alpha 0, which tells the fading edge from the
    // solid body whatever order they were drawn in.
    auto clearCorners = [](const zelk_test::DrawnQuad& q) {
        int32_t n = 0;
        for (uint32_t c : q.colour) n += c == 0x00FFFFFFu ? 1 : 0;
        return n;
    };
    // The edge is the quad that fades out: two of its corners are transparent white.
    const zelk_test::DrawnQuad& edge = clearCorners(fill[0]) != 0 ? fill[0] : fill[1];
    const zelk_test::DrawnQuad& body = &edge == &fill[0] ? fill[1] : fill[0];
    EXPECT_EQ(clearCorners(edge), 2);
    EXPECT_EQ(clearCorners(body), 0);
    // The fill is cut, not squeezed. With r = 0.5 the body would be 2.5 of 5 high, and its upper
    // texture row would be 1.0 - 0.5 x 0.8 = 0.6, so the visible part keeps its scale.
    const float r = float(progress) / float(kMssgFinishFull);
    // The fill's anchors: nodes 0xF (top) and 0x10 (bottom), 10 apart across and 5 down.
    float top[2] = {}, bottom[2] = {};
    // Attaching only hands over the two arrays; they are filled by Evaluate, so they must be read
    // after it.
    gauge->AttachNodePosition(0xC000F, top, 1);
    gauge->AttachNodePosition(0xC0010, bottom, 1);
    gauge->Evaluate();
    ASSERT_NEAR(bottom[0] - top[0], 10.0f, 1e-3f);
    EXPECT_NEAR(body.width(), bottom[0] - top[0], 1e-3f);
    EXPECT_NEAR(body.height(), r * (bottom[1] - top[1]), 1e-3f);
    EXPECT_NEAR(body.bottom(), bottom[1], 1e-3f);
    EXPECT_NEAR(body.right(), bottom[0], 1e-3f);
    EXPECT_NEAR(body.uv[1], kFillRect.bottom - r * (kFillRect.bottom - kFillRect.top), 1e-5f) << "the lower fraction r";
    EXPECT_FLOAT_EQ(body.uv[3], kFillRect.bottom);
    // The soft edge sits directly on top of the body, 4 high, and its lower texture row is the
    // body's upper one, so the picture goes on without a seam.
    EXPECT_NEAR(edge.height(), 4.0f, 1e-3f);
    EXPECT_NEAR(edge.bottom(), body.top(), 1e-3f);
    EXPECT_FLOAT_EQ(edge.uv[3], body.uv[1]) << "the rows just above the cut";

    ASSERT_EQ(font.m_prints - printed, 2) << "with a pad, the two stick prompts";
    // The font keeps its latest 8 prints in a ring, so a print is found by its running number
    // modulo 8.
    EXPECT_STREQ(font.m_recent[uint32_t(printed) % 8u].text, "<Action:Button_L3,Default>");
    EXPECT_STREQ(font.m_recent[uint32_t(printed + 1) % 8u].text, "<Action:Button_R3,Default>");
    for (uint32_t node : {0xC0005u, 0xC0006u})
        EXPECT_EQ(gauge->FindNode(node)->flags & kCseNodeForcedHidden, 0u) << "the pad pictures are shown";

    // With the keyboard the four keys blink in turn and the pad pictures go.
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    // Device 1 selects the keyboard, where the menu test above used 0.
    keyboard.SetActiveDevice(1);
    const int32_t before = font.m_prints;
    game->Draw();
    // The alpha is cut to a whole number before the second pair's value is taken from it, so the
    // two add up to exactly 255: with 200 for one pair, the other has 55.
    const uint32_t a = uint32_t(int32_t(game->m_finishGauge->m_promptAlpha));
    ASSERT_EQ(font.m_prints - before, 4);
    struct Prompt {
        const char* text;
        uint32_t alpha;
    };
    const Prompt keys[4] = {{"<Action:Button_LS_Left,Default>", a},
                            {"<Action:Button_DPad_Right,Default>", a},
                            {"<Action:Button_LS_Right,Default>", 255 - a},
                            {"<Action:Button_DPad_Left,Default>", 255 - a}};
    for (int32_t i = 0; i < 4; ++i) {
        const CFont::PrintRecord& r = font.m_recent[uint32_t(before + i) % 8u];
        // The font keeps the first 31 characters of each print.
        EXPECT_EQ(std::string(r.text), std::string(keys[i].text).substr(0, sizeof r.text - 1));
        // The alpha sits in the top byte over plain white.
        EXPECT_EQ(r.colour, keys[i].alpha << 24 | 0xFFFFFFu) << keys[i].text;
    }
    for (uint32_t node : {0xC0005u, 0xC0006u})
        EXPECT_NE(gauge->FindNode(node)->flags & kCseNodeForcedHidden, 0u) << "no pad pictures with the keyboard";
    // Both globals point at locals of this test and have to be put back before it returns.
    g_pInputKeyboard.store(savedKeyboard);
    g_pFont = nullptr;
}

}  // namespace
