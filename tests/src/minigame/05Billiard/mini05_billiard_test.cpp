/*
 * Creates the billiards action through the game's action factory and checks what it sets up, what
 * it changes elsewhere while it lives, and what it gives back when destroyed. The tests reach the
 * tasks through the action's scene, then drive them directly or through the action's pause answer
 * and Draw. Several game globals are replaced or altered on the way, and each test restores them
 * itself.
 */
#include "src/minigame/05Billiard/mini05_billiard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_soundsys_manager.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"

namespace {

using mng_billiard::CBilliardTask;

class BilliardAction : public BilliardHallTest {
protected:
    // The pointer is kept so that TearDown can destroy the action. It is null if the factory
    // returned nothing or an action of another type, so callers check it before use.
    CActionMini05Billiard* Create() {
        action = dynamic_cast<CActionMini05Billiard*>(CreateAction(kBilliardActionId, nullptr));
        return action;
    }
    // The action goes before the hall it was built in. A test that destroys it earlier has to set
    // `action` to null, or it would be destroyed a second time here.
    void TearDown() override {
        if (action != nullptr) action->DestroyNow();
        BilliardHallTest::TearDown();
    }
    CActionMini05Billiard* action = nullptr;
};

// A task whose handlers write into a log, and that may say it is blocking.
class ProbeTask final : public CBilliardTask<ProbeTask> {
public:
    explicit ProbeTask(std::vector<std::string>* log) : CBilliardTask(4242, 3), m_log(log) {}
    bool IsBlocking() override { return m_blocking; }
    void Draw10() { m_log->push_back("draw10"); }
    void Draw12() { m_log->push_back("draw12"); }
    void Draw22() { m_log->push_back("draw22"); }
    std::vector<std::string>* m_log;
    bool m_blocking = false;
};

TEST_F(BilliardAction, TheFactoryBuildsTheSceneAndTheMainTaskWithItsGameTasks) {
    Flag(103);
    ASSERT_NE(Create(), nullptr) << "action 255 is the billiards action";
    CBilliardScene* scene = action->GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(GetCurrentBilliardScene(), scene);
    // The groups add up as 9 + 1 + 12 + 3 + 1 + 3 = 29. A change in the number of tasks also moves
    // the last index, 28, used below.
    EXPECT_EQ(scene->m_tasks->Count(), 29u)
        << "nine window tasks, the main task, its twelve game tasks, the match's replay, screen and ball-guide "
           "tasks, the result's choice window and the reward's three windows";
    EXPECT_NE(scene->m_tasks->Find(mng_billiard::kTaskReplay), nullptr);
    // Precedence 5 first, in the order added: the main task's constructor adds the input updater before
    // the action adds the main task.
    EXPECT_EQ(scene->m_tasks->At(0)->GetId(), mng_billiard::kTaskInputUpdater);
    EXPECT_EQ(scene->m_tasks->At(1)->GetId(), mng_billiard::kTaskMain);
    EXPECT_EQ(scene->m_tasks->At(28)->GetId(), mng_billiard::kTaskCamera) << "precedence 1 last";
    EXPECT_EQ(scene->m_tasks->Find(mng_billiard::kTaskMain), action->GetMainTask());
    EXPECT_TRUE(action->IsReady());
    EXPECT_TRUE(action->IsTableIdle());
    EXPECT_FALSE(action->IsRewardPresenting());
    if (action != nullptr) action->DestroyNow();
    action = nullptr;
    EXPECT_EQ(GetCurrentBilliardScene(), nullptr);
}

// While the game runs its heat actions speak with the voice of the protagonist at the table (1-4); when it
// ends the voice is chosen automatically again.
TEST_F(BilliardAction, TheGameHoldsThePlayerVoiceOfTheProtagonistAtTheTableWhileItRuns) {
    // The sound manager has to exist before the action is created, since the action writes the
    // voice into it at that moment.
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    // The reference binds to the mission manager's field if there is a manager and to the fallback
    // variable if not, so the loop sets, and the end restores, whichever one is in use.
    int32_t& protagonist = g_pMissionManager != nullptr ? g_pMissionManager->m_protagonist : ProtagonistStandIn;
    const int32_t saved = protagonist;
    for (int32_t p : {0, 2, 3}) {
        protagonist = p;
        ASSERT_NE(Create(), nullptr) << p;
        // The protagonist counts from 0 and the voice from 1, which keeps 0 free for the automatic
        // choice: protagonist 2 gives voice 3.
        EXPECT_EQ(sys->m_playerVoiceOverride, p + 1) << p;
        action->DestroyNow();
        action = nullptr;
        EXPECT_EQ(sys->m_playerVoiceOverride, 0) << p;
    }
    protagonist = saved;
    sys->DestroyNow();
}

TEST_F(BilliardAction, ThePingPongRequestIsGivenBackAsItWas) {
    CRenderTarget targets;
    CRenderTarget* saved = g_pRenderTarget;
    g_pRenderTarget = &targets;
    // Both starting values are tried because an action that simply wrote 0 at its end would pass
    // with the first one alone.
    for (uint32_t before : {0u, 1u}) {
        targets.m_pingPongRequest = before;
        ASSERT_NE(Create(), nullptr);
        EXPECT_EQ(targets.m_pingPongRequest, 1u) << "ping-pong rendering on while the hall is visited";
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
        EXPECT_EQ(targets.m_pingPongRequest, before);
    }
    g_pRenderTarget = saved;
}

TEST_F(BilliardAction, PauseAnswers) {
    Flag(103);
    ASSERT_NE(Create(), nullptr);
    CBilliardTaskList* tasks = action->GetScene()->m_tasks;
    mng_billiard::CBilliardTaskMain* main = action->GetMainTask();
    EXPECT_EQ(action->GetKind(), kPauseBlocked) << "the main task starts with its no-pause flag";
    // While this flag is set it decides the answer by itself, so it has to be cleared before the
    // result and the things covering it can show any effect.
    main->noPause = 0;
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion) << "no result on screen";
    main->result->Start({});
    EXPECT_EQ(action->GetKind(), kPauseBlocked) << "a result on screen, nothing covering it";
    std::vector<std::string> log;
    auto* probe = new ProbeTask(&log);
    ASSERT_TRUE(tasks->Add(probe));
    probe->m_blocking = true;
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion) << "a blocking task lets the pause system decide";
    probe->m_blocking = false;
    tasks->Remove(probe);
    // With the manager present but idle the answer must stay blocked; its mere existence is not
    // enough, only its playing state counts.
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(hact, nullptr);
    EXPECT_EQ(action->GetKind(), kPauseBlocked) << "no heat action plays over the result";
    hact->m_state = eHActPlay;
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion) << "a heat action plays";
    hact->DestroyNow();
    // The manager must be gone before the result is reset, so that the final answer depends on the
    // result alone.
    EXPECT_EQ(GetActionById(kHActManagerAction), nullptr);
    main->result->ResetHandlers();
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion);
}

TEST_F(BilliardAction, PassesReachTheTasksAndTheDrawNodeListsPassesTenTwelveAndTwentyTwo) {
    Flag(103);
    ASSERT_NE(Create(), nullptr);
    std::vector<std::string> log;
    auto* probe = new ProbeTask(&log);
    action->GetScene()->m_tasks->Add(probe);
    probe->Bind(mng_billiard::kBindDraw10, &ProbeTask::Draw10);
    probe->Bind(mng_billiard::kBindDraw12, &ProbeTask::Draw12);
    probe->Bind(mng_billiard::kBindDraw22, &ProbeTask::Draw22);
    const int32_t savedPass = SceneCameras.currentPass;
    for (int32_t pass : {10, 12, 22, 13}) {
        // Draw takes no argument and reads the pass from this global. Pass 13 has no handler bound
        // and must add nothing to the log.
        SceneCameras.currentPass = pass;
        action->Draw();
    }
    SceneCameras.currentPass = savedPass;
    EXPECT_EQ(log, (std::vector<std::string>{"draw10", "draw12", "draw22"}));

    action->CreateDrawNode();
    CDrawBase* node = action->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), kBilliardDrawPassMask);
    // The bits are 0x400, 0x1000 and 0x400000, together 0x401400. The node has to list the same
    // passes the tasks draw in.
    EXPECT_EQ(node->GetPassMask(), (1u << 10) | (1u << 12) | (1u << 22));
    EXPECT_NE(node->GetVisible(), nullptr);
}

}  // namespace
