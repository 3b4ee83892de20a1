// The particle manager's frame: the tick clock (doubled for a slowed manager under a heat action), retiring
// finished instances, the game modes that hold the clocks, and the draw list the passes share.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/pib_writer.h"

namespace {

// Points the global action manager at a fresh one before the particle manager is built, and puts
// the saved pointer back once the actions are destroyed, so no test leaves its state to the next.
struct PtcFrameTest : ::testing::Test {
    CActionManager* saved = g_pActionManager;
    CActionManager* actions = nullptr;
    CActionPtcMan* man = nullptr;
    PtcFrameTest() {
        actions = new CActionManager();
        g_pActionManager = actions;
        // At normal speed this frame length is worth 50 ticks, the unit behind the time values
        // expected below.
        actions->m_frameLength = 1.0f / 60.0f;
        man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        actions->RunPendingFirstFrames();
    }
    ~PtcFrameTest() override {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
    // Plays body `id`, building and adding its source only on first use, so repeated calls give
    // separate instances of one body.
    CPtcInstance* PlayBody(int32_t id) {
        if (man->FindBody(id) == nullptr) {
            zelk_test::PibBody body;
            body.id = id;
            // Far beyond what the tests play: at 50 ticks a frame it takes 20000 frames to reach,
            // so no instance ends by itself.
            body.endTime = 1000000;
            body.emitters.emplace_back();
            const std::string bytes = zelk_test::write_pib(body);
            man->AddSource(bytes.data(), uint32_t(bytes.size()), 0);
        }
        CPtcInstance* p = man->Play(uint32_t(id));
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(p->GetBodyCount(), 1);
        return p;
    }
};

TEST_F(PtcFrameTest, TicksFollowTheManagersSpeedDoubledOnlyWhenSlowedUnderAHeatAction) {
    struct Case {
        bool heat;
        float speed;
        int32_t ticks;
    };
    // Half speed gives 25 ticks, and an active heat action doubles that to 50. At full speed the
    // heat action changes nothing, so the last case stays at 50 rather than 100.
    const Case cases[] = {{false, 1.0f, 50}, {false, 0.5f, 25}, {true, 0.5f, 50}, {true, 1.0f, 50}};
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    for (const Case& c : cases) {
        heat->m_state = c.heat ? eHActPlay : eHActIdle;
        // Clears the fraction kept from the previous case, which could otherwise tip the count by
        // one.
        man->m_tickRemainder = 0.0f;
        EXPECT_EQ(man->AdvanceClock(1.0f / 60.0f, c.speed), c.ticks) << c.heat << " " << c.speed;
    }
    // The update advances the instances by the frame's ticks at the action's own speed.
    heat->m_state = eHActIdle;
    CPtcInstance* p = PlayBody(1);
    man->m_tickRemainder = 0.0f;
    man->Update();
    EXPECT_EQ(p->GetRawTime(0), 50);
}

TEST_F(PtcFrameTest, FractionsOfATickCarryOver) {
    int32_t total = 0;
    // The remainder runs 0.5, 1.0, 0.5, 1.0, so whole ticks come out on every second call.
    // Dropping the fraction each time would leave the total at 0.
    for (int i = 0; i < 4; ++i) total += man->AdvanceClock(1.0f / 60.0f, 0.01f);  // half a tick a frame
    EXPECT_EQ(total, 2);
}

TEST_F(PtcFrameTest, FinishedInstancesGoWithoutAdvancingAndPausedModesHoldAllButKeepRunningOnes) {
    CPtcInstance* done = PlayBody(1);
    CPtcInstance* held = PlayBody(1);
    CPtcInstance* running = PlayBody(1);
    running->m_insFlags |= kPtcInsUpdatesInPause;
    done->m_insFlags |= kPtcInsFinished;
    // The mode is set directly and Update is called by hand, so this checks the manager's own
    // handling of the modes, apart from the action frame's.
    actions->m_gameMode = 3;
    man->Update();
    EXPECT_EQ(man->LiveCount(), 3u) << "a finished instance waits while paused modes skip it";
    EXPECT_EQ(held->GetRawTime(0), 0);
    EXPECT_EQ(running->GetRawTime(0), 50);
    actions->m_gameMode = 0;
    man->Update();
    EXPECT_EQ(man->LiveCount(), 2u);
    // All three share body 1, so with the finished one gone the lookup lands on the earlier
    // survivor.
    EXPECT_EQ(man->FindInstanceById(1, 0), held);
    EXPECT_EQ(held->GetRawTime(0), 50);
    actions->m_gameMode = 4;
    man->Update();
    EXPECT_EQ(held->GetRawTime(0), 50) << "mode 4 holds it as mode 3 does";
    // Three updates of 50 ticks each, in modes 3, 0 and 4, while the held instance gained only the
    // middle one.
    EXPECT_EQ(running->GetRawTime(0), 150);
}

TEST_F(PtcFrameTest, TheActionFrameRunsTheManagerUnderAPopupAndThePauseButNotInOtherHeldModes) {
    struct Case {
        uint32_t mode;
        bool runs;
    };
    const Case cases[] = {{0, true}, {3, true}, {4, true}, {12, false}, {17, false}, {20, true}};
    for (const Case& c : cases) {
        CPtcInstance* p = PlayBody(1);
        // Without this flag the instance would stay at 0 in modes 3 and 4 even when the manager
        // runs, and the check could not tell the two apart.
        p->m_insFlags |= kPtcInsUpdatesInPause;
        actions->SetGameMode(c.mode);
        actions->RunFrame();
        EXPECT_EQ(p->GetRawTime(0) > 0, c.runs) << c.mode;
        man->KillAll();
    }
    actions->SetGameMode(0);
}

TEST_F(PtcFrameTest, DrawListSortsShownInstancesByDepthAndTheLatePassAlwaysEmptiesIt) {
    CPtcInstance* far = PlayBody(1);
    CPtcInstance* near = PlayBody(1);
    CPtcInstance* hidden = PlayBody(1);
    CPtcInstance* selfDrawn = PlayBody(1);
    selfDrawn->m_insFlags |= kPtcInsCutin | kPtcInsUpdatesInPause;
    // The two instances that must be left out are the nearest, so either would head the list if it
    // were let in.
    const float at[4] = {9.0f, 2.0f, 1.0f, 0.0f};
    CPtcInstance* all[4] = {far, near, hidden, selfDrawn};
    for (int i = 0; i < 4; ++i) {
        // The translation sits in the last row, so `at[i]` is the z position.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, at[i], 1};
        all[i]->SetMatrix(m);
    }
    hidden->m_group = 7;
    man->SetGroupHidden(0, 7);
    man->m_view.camera[2][2] = 1.0f;  // depth = world z
    for (int32_t flag : {1, 0}) {
        man->DrawOpaquePass();
        // Stops before the list entries are read if the count is off. On the second round, a count
        // of 2 also shows that nothing was left from the first.
        ASSERT_EQ(man->m_drawCount, 2) << flag;
        EXPECT_EQ(man->m_drawList[0], near);
        EXPECT_EQ(man->m_drawList[1], far);
        man->DrawLatePass(flag);
        EXPECT_EQ(man->m_drawCount, 0) << flag;
    }
}

TEST_F(PtcFrameTest, AViewOverrideReachesExactlyOneFramesViewRecord) {
    man->SetViewOverride(0.25f, 4.0f);
    man->DrawOpaquePass();
    EXPECT_NE(man->GetViewParams().flags & kPtcViewGlobalOverride, 0u);
    EXPECT_EQ(man->GetViewParams().globalOverride[0], 0.25f);
    EXPECT_EQ(man->GetViewParams().globalOverride[1], 4.0f);
    EXPECT_EQ(man->GetViewParams().fade, 1.0f);
    // No new override was set, so this pass builds its view record with the flag clear.
    man->DrawOpaquePass();
    EXPECT_EQ(man->GetViewParams().flags & kPtcViewGlobalOverride, 0u);
}

}  // namespace
