#include "src/stage/cloud_sea.h"

#include <gtest/gtest.h>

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

class LoggingCloud : public EffectCloud {
public:
    // A layer joins the list as initialisation does, without building its textures.
    LoggingCloud(Log* log, std::string name) : m_log(log), m_name(std::move(name)) {
        EnsureCloudAction();
        InsertByHeight();
    }
    void Update(float dt) override {
        m_log->push_back("update " + m_name);
        lastDt = dt;
    }
    void Draw() override { m_log->push_back("draw " + m_name); }
    float lastDt = -1.0f;

private:
    Log* m_log;
    std::string m_name;
};

class LoggingSky : public EffectSkyScatter {
public:
    explicit LoggingSky(Log* log) : m_log(log) { EnsureCloudAction(); }
    void Draw() override { m_log->push_back("draw sky"); }

private:
    Log* m_log;
};

class LoggingSea : public EffectSea {
public:
    explicit LoggingSea(Log* log) : m_log(log) {}
    void Update() override { m_log->push_back("update sea"); }
    void Draw() override { m_log->push_back("draw sea"); }
    float GetViewDepth(const float* view) const override {
        m_log->push_back("depth sea");
        return view[14] + m_viewDepth;
    }

private:
    Log* m_log;
};

class FxCloudSeaTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedPass = SceneCameras.currentPass;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        SceneCameras.currentPass = savedPass;
    }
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
    CActEffectCloud::Instance()->DestroyNow();
    {
        LoggingSky sky(&log);
        ASSERT_NE(CActEffectCloud::Instance(), nullptr);
    }
    auto* sea = new LoggingSea(&log);
    ASSERT_NE(sea->Action(), nullptr);
    EXPECT_EQ(sea->Action(), CActEffectSea::Instance());
    EXPECT_EQ(sea->Action()->UseCount(), 1);
    sea->Release();
    EXPECT_NE(CActEffectSea::Instance(), nullptr);  // the action stays with the stage
}

TEST_F(FxCloudSeaTest, WithoutAnActionManagerNeitherActionIsMade) {
    g_pActionManager = nullptr;
    EXPECT_EQ(EnsureCloudAction(), 0);
    EXPECT_EQ(AcquireSeaAction(), nullptr);
    g_pActionManager = manager;
    EXPECT_EQ(CActEffectCloud::Instance(), nullptr);
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
}

TEST_F(FxCloudSeaTest, TheSeaActionIsSharedAndCountsItsUsers) {
    CActionBase* stage = CreateAction(kStageActionId, nullptr);
    ASSERT_NE(stage, nullptr);
    CActEffectSea* sea = AcquireSeaAction();
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->GetId(), kSeaActionId);
    EXPECT_EQ(sea->GetParent(), stage);
    EXPECT_EQ(sea->UseCount(), 1);
    EXPECT_EQ(AcquireSeaAction(), sea);
    EXPECT_EQ(sea->UseCount(), 2);
    stage->DestroyNow();  // the stage takes the sea action with it
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
    sea = AcquireSeaAction();
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->GetParent(), nullptr);
    EXPECT_EQ(sea->UseCount(), 1);
}

TEST_F(FxCloudSeaTest, TheSeaIsDrawnInTheSortedPassAtTheDepthOfPassOne) {
    CActEffectSea* action = AcquireSeaAction();
    ASSERT_NE(action, nullptr);
    action->CreateDrawNode();
    CDrawBase* node = action->DrawNode();
    ASSERT_NE(node, nullptr);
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
    sea->m_viewDepth = 7.0f;
    const int32_t camera = kScenePassTable[1].camera;
    const float savedZ = SceneCameras.view[camera][14];
    SceneCameras.view[camera][14] = 3.0f;
    action->Update();
    SceneCameras.currentPass = 1;
    action->Draw();
    SceneCameras.currentPass = 12;
    action->Draw();
    EXPECT_EQ(Take(), (Log{"update sea", "depth sea", "draw sea"}));
    EXPECT_EQ(node->m_cameraDepth[0], -10.0f);
    SceneCameras.view[camera][14] = savedZ;
    sea->Release();
    EXPECT_EQ(EffectSea::Instance(), nullptr);
}

}  // namespace fx_cloud_sea
}  // namespace
