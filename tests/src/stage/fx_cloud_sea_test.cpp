/*
 * Tests the two shared actions that run the sky effects and the sea: one updates and draws the
 * cloud layers and the sky, the other does so for the sea. Small subclasses stand in for the real
 * effects and write a line to a log instead of rendering, so the order of calls can be compared as
 * text. The two actions live by different rules: the cloud action stays when its effects go, while
 * the sea action counts its users and goes with the last one. The fixture installs its own action
 * manager, because both actions are created through the global one.
 */
#include "src/stage/cloud_sea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_cloud.h"
#include "src/effect/effect_sea.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace fx_cloud_sea {

using Log = std::vector<std::string>;

// A cloud layer that records its calls and the time step it was given. The log is borrowed and has
// to outlive the layer.
class LoggingCloud : public EffectCloud {
public:
    // A layer joins the list as initialisation does, without building its textures.
    LoggingCloud(Log* log, std::string name) : m_log(log), m_name(std::move(name)) {
        EnsureCloudAction();
        // Joins the list the cloud action walks, in order of height. Without this the layer would
        // get neither updates nor draws.
        InsertByHeight();
    }
    void Update(float dt) override {
        m_log->push_back("update " + m_name);
        lastDt = dt;
    }
    void Draw() override { m_log->push_back("draw " + m_name); }
    // Starts negative, a step no case expects, so an update that never came can't pass for a real
    // one.
    float lastDt = -1.0f;

private:
    Log* m_log;
    std::string m_name;
};

// Records when the sky is drawn. Unlike a layer it is not inserted anywhere here; constructing it
// is enough for the cloud action to draw it.
class LoggingSky : public EffectSkyScatter {
public:
    explicit LoggingSky(Log* log) : m_log(log) { EnsureCloudAction(); }
    void Draw() override { m_log->push_back("draw sky"); }

private:
    Log* m_log;
};

// A sea that takes its use of the sea action as its set-up does, with the default block in force.
class LoggingSea : public EffectSea {
public:
    // Takes one use of the sea action, which Release gives back. The tests therefore create it
    // with new and end it with Release, not by scope or delete.
    explicit LoggingSea(Log* log) : m_log(log) {
        m_current = GetDefaultSeaParams();
        DeriveParameters();
        m_action = AcquireSeaAction();
    }
    CActEffectSea* Action() const { return m_action; }
    void Update() override { m_log->push_back("update sea"); }
    void Draw() override { m_log->push_back("draw sea"); }

private:
    Log* m_log;
};

class FxCloudSeaTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        // The current pass is global state that the sea drawing test changes, so it is kept here
        // and put back in TearDown.
        savedPass = SceneCameras.currentPass;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        SceneCameras.currentPass = savedPass;
    }
    // Hands over the lines gathered so far and leaves the log empty, so each check sees only the
    // calls made since the previous one.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    int32_t savedPass = -1;
    Log log;
};

TEST_F(FxCloudSeaTest, TheCloudActionAdvancesEveryLayerAndDrawsTheSkyFirst) {
    ASSERT_EQ(EnsureCloudAction(), 1);
    CActEffectCloud* clouds = CActEffectCloud::Instance();
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(clouds->GetId(), kCloudActionId);
    EXPECT_EQ(EnsureCloudAction(), 1);
    EXPECT_EQ(CActEffectCloud::Instance(), clouds);  // one at a time

    LoggingCloud a(&log, "a"), b(&log, "b");  // equal heights keep their creation order
    clouds->Update();
    EXPECT_EQ(Take(), (Log{"update a", "update b"}));
    clouds->Draw();
    EXPECT_EQ(Take(), (Log{"draw a", "draw b"}));
    {
        // Created after both layers yet drawn before them: the sky's place does not depend on
        // creation order.
        LoggingSky sky(&log);
        clouds->Draw();
        EXPECT_EQ(Take(), (Log{"draw sky", "draw a", "draw b"}));
    }
    clouds->CreateDrawNode();
    CDrawBase* node = clouds->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), 1u << 10);
    EXPECT_EQ(node->GetVisible(), nullptr);
    EXPECT_EQ(node->m_sortKeyOpaque, 2);

    // Both layers are still alive here; they do not keep the action, and the instance pointer is
    // cleared at once.
    clouds->DestroyNow();
    EXPECT_EQ(CActEffectCloud::Instance(), nullptr);
}

TEST_F(FxCloudSeaTest, CloudsAdvanceByTheFrameTimeTimesTheGameSteps) {
    ASSERT_EQ(EnsureCloudAction(), 1);
    LoggingCloud c(&log, "c");
    manager->m_groupScale[0] = 0.5f;
    struct Case {
        uint32_t steps;
        float dt;
    };
    // The step is group 0's scale times the number of game steps: with a scale of 0.5, three steps
    // give 1.5. Zero steps count as one and still give 0.5.
    const Case cases[] = {{1, 0.5f}, {2, 1.0f}, {3, 1.5f}, {0, 0.5f}};
    for (const Case& k : cases) {
        manager->m_gameSpeed = k.steps;
        CActEffectCloud::Instance()->Update();
        EXPECT_FLOAT_EQ(c.lastDt, k.dt) << k.steps;
    }
}

TEST_F(FxCloudSeaTest, TheCloudActionHangsUnderActionOneWhenThereIsOne) {
    CActionBase* root = CreateAction(1, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(EnsureCloudAction(), 1);
    EXPECT_EQ(CActEffectCloud::Instance()->GetParent(), root);
    // The cloud action goes down with its parent, and the next one is made without a parent
    // because action 1 no longer exists.
    root->DestroyNow();
    EXPECT_EQ(CActEffectCloud::Instance(), nullptr);
    ASSERT_EQ(EnsureCloudAction(), 1);
    EXPECT_EQ(CActEffectCloud::Instance()->GetParent(), nullptr);
}

TEST_F(FxCloudSeaTest, TheEffectsBringTheirActions) {
    {
        LoggingCloud layer(&log, "c");
        ASSERT_NE(CActEffectCloud::Instance(), nullptr);
    }
    // The action has outlived its layer. It is removed by hand so that the sky below has to bring
    // a new one itself.
    CActEffectCloud::Instance()->DestroyNow();
    {
        LoggingSky sky(&log);
        ASSERT_NE(CActEffectCloud::Instance(), nullptr);
    }
    auto* sea = new LoggingSea(&log);
    ASSERT_NE(sea->Action(), nullptr);
    EXPECT_EQ(sea->Action(), CActEffectSea::Instance());
    CActEffectSea* action = sea->Action();
    EXPECT_EQ(action->UseCount(), 1);
    sea->Release();
    // The sea gives its use back: the last one takes the action down, and the next sea brings a new one.
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
    EXPECT_EQ(GetActionById(kSeaActionId), nullptr);
    auto* next = new LoggingSea(&log);
    ASSERT_NE(next->Action(), nullptr);
    EXPECT_EQ(next->Action(), CActEffectSea::Instance());
    EXPECT_EQ(next->Action()->UseCount(), 1);
    next->Release();
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
}

TEST_F(FxCloudSeaTest, WithoutAnActionManagerNeitherActionIsMade) {
    // Only the global pointer is cleared; the fixture's manager stays alive and is put back before
    // the instance checks and TearDown.
    g_pActionManager = nullptr;
    EXPECT_EQ(EnsureCloudAction(), 0);
    EXPECT_EQ(AcquireSeaAction(), nullptr);
    g_pActionManager = manager;
    EXPECT_EQ(CActEffectCloud::Instance(), nullptr);
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
}

TEST_F(FxCloudSeaTest, TheSeaActionIsSharedAndCountsItsUsers) {
    // Created first, because the sea action hangs under the stage action only if that exists when
    // the sea action is made.
    CActionBase* stage = CreateAction(kStageActionId, nullptr);
    ASSERT_NE(stage, nullptr);
    CActEffectSea* sea = AcquireSeaAction();
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->GetId(), kSeaActionId);
    EXPECT_EQ(sea->GetParent(), stage);
    EXPECT_EQ(sea->UseCount(), 1);
    EXPECT_EQ(AcquireSeaAction(), sea);
    EXPECT_EQ(sea->UseCount(), 2);
    // Two uses are still held at this point: the count does not protect the action from its
    // parent's destruction.
    stage->DestroyNow();  // the stage takes the sea action with it
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
    sea = AcquireSeaAction();
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->GetParent(), nullptr);
    EXPECT_EQ(sea->UseCount(), 1);
    // An action on its way out is not handed out: null until its deletion, then a new one.
    sea->Kill();
    EXPECT_EQ(AcquireSeaAction(), nullptr);
    // Reading the killed action is still valid, as it is only queued until the flush below. The
    // refused request has not raised its count.
    EXPECT_EQ(sea->UseCount(), 1);
    manager->FlushDestroyQueue();
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
    CActEffectSea* again = AcquireSeaAction();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->UseCount(), 1);
    EXPECT_EQ(GetActionById(kSeaActionId), again);
}

TEST_F(FxCloudSeaTest, TheSeaIsDrawnInTheSortedPassAtTheDepthOfPassOne) {
    CActEffectSea* action = AcquireSeaAction();
    ASSERT_NE(action, nullptr);
    action->CreateDrawNode();
    CDrawBase* node = action->DrawNode();
    ASSERT_NE(node, nullptr);
    // The node takes part in two passes: pass 1 supplies the camera for the sort depth, and pass
    // 12 is where the sea itself would be drawn.
    EXPECT_EQ(node->GetPassMask(), (1u << 1) | (1u << 12));
    EXPECT_EQ(node->GetVisible(), nullptr);
    EXPECT_EQ(node->m_cameraDepth[0], 0.0f);

    // No sea: nothing happens in any pass.
    action->Update();
    for (int32_t pass : {1, 12}) {
        SceneCameras.currentPass = pass;
        action->Draw();
    }
    EXPECT_TRUE(Take().empty());

    auto* sea = new LoggingSea(&log);
    // Pass 1's camera: level, 3 units above the rest surface; the sort depth is minus the distance at which
    // the lower frustum corners meet the sea, 3 x P[1][1].
    const int32_t camera = kScenePassTable[1].camera;
    // The matrices are global. Only EXPECT checks stand between here and the restore, so a failing
    // check can't skip it.
    float savedView[16], savedProjection[16];
    std::memcpy(savedView, SceneCameras.view[camera], sizeof savedView);
    std::memcpy(savedProjection, SceneCameras.projection[camera], sizeof savedProjection);
    // The -3 in the translation row moves world height 0 to -3 in view space, which puts the
    // camera 3 units up.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -3, 0, 1};
    // P[1][1] is 2.0, so the expected sort depth is -(3 x 2.0) = -6.
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
    std::memcpy(SceneCameras.view[camera], view, sizeof view);
    std::memcpy(SceneCameras.projection[camera], projection, sizeof projection);
    action->Update();
    SceneCameras.currentPass = 1;
    action->Draw();
    SceneCameras.currentPass = 12;
    action->Draw();
    // Not ready yet (no file, no textures): the sorted pass draws nothing.
    EXPECT_EQ(Take(), (Log{"update sea"}));
    EXPECT_FLOAT_EQ(node->m_cameraDepth[0], -6.0f);
    std::memcpy(SceneCameras.view[camera], savedView, sizeof savedView);
    std::memcpy(SceneCameras.projection[camera], savedProjection, sizeof savedProjection);
    sea->Release();
    EXPECT_EQ(EffectSea::Instance(), nullptr);
}

}  // namespace fx_cloud_sea
}  // namespace
