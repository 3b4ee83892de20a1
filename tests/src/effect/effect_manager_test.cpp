#include "src/effect/effect_manager.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/scene/scene_pass.h"

namespace {
namespace effect_manager_test {

// A manager with one element count: it lives while it has elements and counts its constructions and
// draws, so a fresh object after a release can be told from the old one.
class CountingMngr : public Singleton<CountingMngr>, public EffectUpdater {
public:
    CountingMngr() : m_serial(++made) {}
    ~CountingMngr() override { ++destroyed; }
    int32_t Setup() override {
        MoveEffectUpdaterToGroup(this, 3, &m_drawLinks[0]);
        MoveEffectUpdaterToGroup(this, 8, &m_drawLinks[1]);
        return 1;
    }
    int32_t IsActive() override {
        ++steps;
        if (elements > 0) --elements;
        return elements > 0 ? 1 : 0;
    }
    void RunPass(int32_t list) override { draws.push_back(list); }

    static int32_t made;
    static int32_t destroyed;
    int32_t m_serial;
    int32_t elements = 0;
    int32_t steps = 0;
    std::vector<int32_t> draws;

private:
    EffectListLink<EffectUpdater> m_drawLinks[2] = {EffectListLink<EffectUpdater>(this),
                                                    EffectListLink<EffectUpdater>(this)};
};
int32_t CountingMngr::made = 0;
int32_t CountingMngr::destroyed = 0;

class EffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedPass = SceneCameras.currentPass;
        CountingMngr::made = CountingMngr::destroyed = 0;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        SceneCameras.currentPass = savedPass;
    }
    // One frame of the effect update manager: the three update passes, then every scene pass it draws in.
    static void Frame() {
        CActEffectUpdateManager* effects = CActEffectUpdateManager::Get();
        ASSERT_NE(effects, nullptr);
        effects->Update();
        effects->PostUpdate();
        effects->LateUpdate();
        for (int32_t pass : {1, 4, 10, 12, 13, 14, 18, 19, 21}) {
            SceneCameras.currentPass = pass;
            effects->Draw();
        }
    }

    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    int32_t savedPass = -1;
};

TEST_F(EffectManagerTest, AManagerIsMadeOnceDrawsInBothItsGroupsAndGoesWithItsLastElement) {
    CountingMngr* first = CreateEffectManager<CountingMngr>(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CountingMngr::GetInstance(), first);
    EXPECT_EQ(CreateEffectManager<CountingMngr>(0), first);  // a second element finds the same manager
    EXPECT_EQ(CountingMngr::made, 1);
    first->elements = 2;

    Frame();  // registered before the update: set up and advanced in this frame
    EXPECT_EQ(first->steps, 1);
    EXPECT_EQ(first->draws, (std::vector<int32_t>{3, 8}));

    Frame();  // the last element dies in the update: deleted at once, drawn no more
    EXPECT_EQ(CountingMngr::destroyed, 1);
    EXPECT_EQ(CountingMngr::GetInstance(), nullptr);

    CountingMngr* second = CreateEffectManager<CountingMngr>(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_serial, 2);
    EXPECT_EQ(second->steps, 0);
}

TEST_F(EffectManagerTest, AManagerThatCannotRegisterIsDeletedAndLeavesNoInstance) {
    g_pActionManager = nullptr;  // the effect update manager cannot be had
    EXPECT_EQ(CreateEffectManager<CountingMngr>(1), nullptr);
    EXPECT_EQ(CountingMngr::made, 1);
    EXPECT_EQ(CountingMngr::destroyed, 1);
    EXPECT_EQ(CountingMngr::GetInstance(), nullptr);
    g_pActionManager = manager;
    ReleaseEffectUpdater(nullptr);  // releasing no manager does nothing
}

TEST_F(EffectManagerTest, TheFrameStepIsMultipliedOnlyByGameSpeedsAboveOne) {
    manager->m_groupScale[0] = 0.5f;
    const float scaled = manager->GetScaledDeltaTime(0);
    ASSERT_GT(scaled, 0.0f);
    const struct {
        uint32_t speed;
        float factor;
    } rows[] = {{0, 1.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}};
    for (const auto& row : rows) {
        manager->m_gameSpeed = row.speed;
        EXPECT_FLOAT_EQ(EffectFrameStep(), scaled * row.factor) << row.speed;
    }
    g_pActionManager = nullptr;
    EXPECT_EQ(EffectFrameStep(), 0.0f);
    g_pActionManager = manager;
}

}  // namespace effect_manager_test
}  // namespace
