// The ultimate challenge's overlay: the clock counts the frames of play (down for a timed challenge) and
// shows 99:59:99 past 99 minutes, a heat action or a decided chase holds it, the banners report their end,
// success and failure store the challenge's value, and a finish closes the overlay over two updates.
#include "src/action/action_ultimate_result.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_ultimate.h"
#include "src/file/file_ultimate.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/scenario_manager/scenario_manager.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/challenge_record.h"
#include "tests/support/cse_projects.h"
#include "src/mission/mission_compare.h"

namespace {
namespace ultimate_result_test {

// Objects 0-3 with the animations the overlay plays (0, 1, 3, 4), two frames each.
zelk_test::CsbProjectSpec Layout(int objects) {
    // Every object gets the same texture, tree and animations, so a layout differs from another
    // only in its object count: three for the game project, four for the background one.
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int o = 0; o < objects; ++o) {
        p.objects.push_back(zelk_test::csb_tree({1, 2, 3, 4, 5}));
        p.objects.back().anims = {zelk_test::CsbAnimSpec{0, 0, 2, {}}, zelk_test::CsbAnimSpec{1, 0, 2, {}},
                                  zelk_test::CsbAnimSpec{3, 0, 2, {}}, zelk_test::CsbAnimSpec{4, 0, 2, {}}};
    }
    return p;
}

class UltimateResult : public ::testing::Test {
protected:
    // Points the globals at the fixture's own members. The table holds just `record`, so a test
    // that writes `record.kind` or `record.timeLimit` changes the challenge under test, even after
    // the overlay is open.
    void SetUp() override {
        g_pActionManager = &manager;
        g_pScenarioManager = &scenarios;
        scenarios.ready_files[4] = &table;
        table.records = &record;
        table.count = 1;
        mission.m_state = eMissionRunning;
        CurrentMissionStandIn = &mission;
        // The fixture keeps this raw pointer for its counters and never deletes it; teardown
        // leaves that to the action manager, so the manager pointer has to be installed first.
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    }
    void TearDown() override {
        // Actions go first, while the mission, the table and both manager pointers are still in
        // place for whatever their destruction touches. Only then are the globals cleared.
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        CurrentMissionStandIn = nullptr;
        // `record` is declared after `table` and therefore dies before it. Detaching it here keeps
        // the table's destructor from meeting a pointer to a dead member.
        table.records = nullptr;
        g_pScenarioManager = nullptr;
        g_pActionManager = nullptr;
    }
    // A helper that returns a value cannot use ASSERT, so a failed creation is reported and null
    // still comes back. The pump follows the creation, which asks for the layouts.
    CActionUltimateResult* Open() {
        auto* a = dynamic_cast<CActionUltimateResult*>(CreateAction(kUltimateResultActionId, nullptr));
        EXPECT_NE(a, nullptr);
        zelk_test::CseProjects::Pump();
        return a;
    }

    // The table is made before the layouts' file manager exists, so nothing loads into it.
    CFileUltimate table{"ultimate.bin", 0u, 0u, 0};
    // Declared before `manager`, and members are destroyed in reverse order, so the projects
    // outlive the action manager.
    zelk_test::CseProjects projects{{{"pjs_kyukyokutougi_game", Layout(3)}, {"pjs_kyukyokutougi_bg", Layout(4)}}};
    CActionManager manager;
    CScenarioManager scenarios;
    UltimateRecord record{};
    CMission mission;
    // Group 1, index 0 is the default challenge. A test that needs another one calls `Set` before
    // it opens the overlay.
    ScopedChallengeRecord challenge{1, 0};
    CActionFighterManager* fighters = nullptr;
};

TEST(UltimateClock, DigitsShowMinutesSecondsAndHundredthsAndStopAtNinetyNineMinutes) {
    // Sixty frames make a second and the last two digits are hundredths: 30 frames give 50, and 59
    // give 5900 / 60 = 98, rounded down. Hundredths of 99 therefore appear only through the cap,
    // which starts at 100 * 3600 = 360000 frames; one frame less still shows 99:59:98.
    struct Case {
        uint32_t frames;
        int32_t digits[6];
    } const cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {61 * 3600 + 1 * 60 + 30, {6, 1, 0, 1, 5, 0}},
        {99 * 3600 + 59 * 60 + 59, {9, 9, 5, 9, 9, 8}},
        {100 * 3600, {9, 9, 5, 9, 9, 9}},
        {6000 * 60 + 12345, {9, 9, 5, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        int32_t d[6];
        CActionUltimateResult::ClockDigits(c.frames, d);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], c.digits[i]) << c.frames << " digit " << i;
    }
}

// Nothing is opened here. Callers may use these functions without first checking for an overlay,
// and the three queries then answer 0.
TEST_F(UltimateResult, WithoutTheOverlayEveryCallDoesNothing) {
    StartUltimateClock();
    SucceedUltimateChallenge();
    FinishUltimateChallenge();
    EXPECT_EQ(IsUltimateTimeUp(), 0);
    EXPECT_EQ(IsUltimateSuccessDone(), 0);
    EXPECT_EQ(IsUltimateFailureDone(), 0);
}

// With a limit of 3, two updates leave 3 - 2 = 1 on show, and the third reaches the limit. The
// fourth goes past it, where an unsigned 3 - 4 would wrap to a huge time if nothing held it at
// zero.
TEST_F(UltimateResult, ATimedChallengeCountsDownAndIsUpAtItsLimit) {
    record.kind = 1;
    record.timeLimit = 3;
    CActionUltimateResult* a = Open();
    a->Update();
    EXPECT_EQ(a->elapsed, 0u) << "the clock waits for its start";
    StartUltimateClock();
    a->Update();
    a->Update();
    EXPECT_EQ(a->ShownTime(), 1u);
    EXPECT_EQ(IsUltimateTimeUp(), 0);
    a->Update();
    EXPECT_EQ(IsUltimateTimeUp(), 1);
    a->Update();
    EXPECT_EQ(a->ShownTime(), 0u) << "never below zero";
    EXPECT_EQ(GetUltimateCurrentValue(), 0);
    // Time is up only while the clock runs: stopping it turns the answer back to 0 although the
    // limit was reached.
    StopUltimateClock();
    EXPECT_EQ(IsUltimateTimeUp(), 0);
}

// The mission conditions 9 and 10 of the scenario data hold once the challenge's clock has reached the limit
// of its record (the scenario manager's checks ask them through the compare-condition table).
TEST_F(UltimateResult, TheChallengeConditionsHoldOnceTheLimitIsReached) {
    EXPECT_FALSE(EvaluateCompareCondition(9)) << "no overlay";
    record.kind = 1;
    record.timeLimit = 2;
    CActionUltimateResult* a = Open();
    a->Update();
    StartUltimateClock();
    for (const int32_t c : {9, 10}) EXPECT_FALSE(EvaluateCompareCondition(c)) << c << ": the clock just started";
    // The bound of ten turns a clock that never arrives into a failed assertion rather than an
    // endless loop; a limit of 2 needs far fewer updates.
    for (int32_t i = 0; i < 10 && IsUltimateTimeUp() == 0; ++i) a->Update();
    ASSERT_EQ(IsUltimateTimeUp(), 1);
    for (const int32_t c : {9, 10}) EXPECT_TRUE(EvaluateCompareCondition(c)) << c << ": the limit is reached";
}

// Kind 3 measures a counter: starting the clock leaves the running bit clear, and the current
// value is read from the fighter manager's first challenge counter.
TEST_F(UltimateResult, ClocksOfCountersDoNotStartAndPausedPlayHoldsTheClock) {
    record.kind = 3;
    CActionUltimateResult* a = Open();
    StartUltimateClock();
    EXPECT_EQ(a->state & kUltimateClockRunning, 0u);
    fighters->challengeCounters[0] = 7;
    EXPECT_EQ(GetUltimateCurrentValue(), 7);
    // The overlay stays open across this change, so the kind is looked up when the clock is
    // started and not remembered from the opening.
    record.kind = 0;
    StartUltimateClock();
    a->Update();
    EXPECT_EQ(a->elapsed, 1u);
    mission.m_state = eMissionRunning + 1;  // out of play
    a->Update();
    EXPECT_EQ(a->elapsed, 1u);
    mission.m_state = eMissionRunning;
    HideUltimateDisplay();
    a->Update();
    EXPECT_EQ(a->elapsed, 1u) << "a hidden overlay runs nothing";
}

// Five updates after the start give a stored value of 5. The sixth comes after the success and
// must not be counted.
TEST_F(UltimateResult, SuccessStoresTheMeasuredValueAndFailureMinusOne) {
    record.kind = 0;
    CActionUltimateResult* a = Open();
    StartUltimateClock();
    for (int i = 0; i < 5; ++i) a->Update();
    SucceedUltimateChallenge();
    UltimateHandOver r{};
    // Copies the record out and leaves it in place, so the same record can be inspected again
    // after the failure below.
    std::memcpy(&r, GetHandOverRecord(kUltimateHandOverRecord), sizeof r);
    EXPECT_EQ(r.value, 5);
    EXPECT_EQ(r.started, 1);
    a->Update();
    EXPECT_EQ(a->elapsed, 5u) << "a decided outcome stops the clock";
    EXPECT_EQ(IsUltimateSuccessDone(), 0) << "the banner still plays";
    // The banner's animation is two frames long, and moving the layouts past it is not enough: the
    // overlay reports the end only after its own next update.
    zelk_test::CseProjects::Frames(4);
    a->Update();
    EXPECT_EQ(IsUltimateSuccessDone(), 1);

    // Names the challenge again before the second outcome. The overlay is the same one, so a
    // failure after a success also replaces the current value by -1.
    challenge.Set(1, 0);
    FailUltimateChallenge();
    std::memcpy(&r, GetHandOverRecord(kUltimateHandOverRecord), sizeof r);
    EXPECT_EQ(r.value, -1);
    EXPECT_EQ(GetUltimateCurrentValue(), -1);
}

// Quitting from the select menu during a challenge fails it: the overlay is hidden and the box is handed -1.
// Outside the ultimate mode the quit leaves both alone.
TEST_F(UltimateResult, QuittingFromTheSelectMenuHidesTheOverlayAndHandsTheBoxAFailure) {
    CActionUltimateResult* a = Open();
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    const ScenarioFlagRef savedPair = CScenarioState::s_namedPairs[5];
    // Named flag 5 is what tells `Quit` that the ultimate mode is on. It is pointed at a known
    // scenario flag for the test.
    CScenarioState::s_namedPairs[5] = {40, 3};
    for (const int32_t ultimate : {0, 1}) {
        SCOPED_TRACE(ultimate);
        // Each pass starts from a visible overlay and a value of 7, so an untouched record can be
        // told from the -1 of a failure.
        a->state &= ~kUltimateHidden;
        SetUltimateResultValue(7);
        CScenarioState::SetNamedFlag(5, ultimate);
        select->Quit();
        UltimateHandOver r{};
        std::memcpy(&r, GetHandOverRecord(kUltimateHandOverRecord), sizeof r);
        EXPECT_EQ(r.value, ultimate != 0 ? -1 : 7);
        EXPECT_EQ((a->state & kUltimateHidden) != 0, ultimate != 0);
    }
    // The flag is cleared while the name still leads to the borrowed pair. Restoring the pair
    // first would clear some other flag and leave this one set.
    CScenarioState::SetNamedFlag(5, 0);
    CScenarioState::s_namedPairs[5] = savedPair;
}

// The state bits are read before the flush because the overlay is only queued for destruction
// until then; afterwards `a` must not be used.
TEST_F(UltimateResult, AFinishClosesInTheNextUpdateAndTheOverlayGoes) {
    CActionUltimateResult* a = Open();
    a->Update();
    FinishUltimateChallenge();
    a->Update();  // the request and the closing step in one update
    EXPECT_EQ(a->state & (kUltimateCloseRequested | kUltimateClosingStep), 0u);
    EXPECT_NE(a->state & kUltimateFinished, 0u);
    manager.FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kUltimateResultActionId), nullptr);
}

TEST_F(UltimateResult, TheTutorialCounterPanelCountsWhatIsLeft) {
    zelk_test::ScopedDbTextTables texts({{{1, 86}, "left ${value}"},
                                         {{1, 87}, "targets ${value}"},
                                         {{1, 88}, "${value1} down, ${value2} to go"}});
    ASSERT_TRUE(texts.Ready());
    // Single values are padded to three characters and paired ones to two, which explains the
    // double spaces. The first case counts down from 100 (100 - 30 = 70), the second from ten (10
    // - 4 = 6).
    struct Case {
        int32_t group, index;
        uint32_t counter, groupMask, tally;
        const char* want;
    } const cases[] = {
        {0, 1, 0, 0, 30, "left  70"},
        {2, 3, 4, 0, 0, "targets   6"},
        {2, 3, 11, 0, 0, "targets  10"},  // outside 0-9: ten
        {2, 0, 2, 0x3, 0, " 2 down,  3 to go"},
    };
    for (const Case& c : cases) {
        // The challenge is chosen before the overlay opens, since whether a panel exists depends
        // on it.
        challenge.Set(c.group, c.index);
        CActionUltimateResult* a = Open();
        ASSERT_NE(a->tutorial, nullptr);
        fighters->challengeCounters[0] = c.counter;
        fighters->challengeGroupMask = c.groupMask;
        a->tally = c.tally;
        char text[260];
        a->CounterText(text, sizeof text);
        EXPECT_STREQ(text, c.want) << c.group << "," << c.index;
        // Removes this overlay at once, so the next pass opens a new one for its own challenge.
        a->DestroyNow();
    }
    challenge.Set(2, 1);
    CActionUltimateResult* plain = Open();
    EXPECT_EQ(plain->tutorial, nullptr) << "other challenges have no panel";
}

}  // namespace ultimate_result_test
}  // namespace
