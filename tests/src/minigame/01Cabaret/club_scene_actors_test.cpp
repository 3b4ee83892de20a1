// The club's scene actors with real humans: their motions play on the test skeleton's bank, and the
// cabaret manager finds them through the entity registry by the ids of its parameters.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/motion/bone_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/look_solver.h"
#include "tests/src/human_motion_fixture.h"

namespace {

class ClubActorsOnStage : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        LiveHumanList = {nullptr, nullptr, 0};
        g_pActionManager = &actions;
        cabaret = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
        ASSERT_NE(cabaret, nullptr);
        cabaret->param.club = 0;
        // The player (role 0) and the waiter (role 2) of the first club.
        for (int32_t i = 0; i < 2; ++i) {
            actors[i] = new Human(EntityVec4{float(i), 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
            actors[i]->CreateRenderPasses();  // the set-up makes its motion
            actors[i]->SetIdFromValue(0x640010u + uint32_t(i));
            registry.RegisterId(actors[i]);
            ASSERT_NE(actors[i]->m_motion, nullptr);
        }
        cabaret->param.clubRoles[0][0] = int32_t(0x640010u);
        cabaret->param.clubRoles[0][2] = int32_t(0x640011u);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = nullptr;
        for (Human*& h : actors) {
            delete h;
            h = nullptr;
        }
        g_pEntityManager = nullptr;
        LiveHumanList = {nullptr, nullptr, 0};
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    // The scene's actor list: the roles given.
    void SceneOf(int32_t scene, std::initializer_list<int32_t> roles) {
        CabaretSceneSetting& s = cabaret->param.scenes[scene];
        s.actorCount = 0;
        for (int32_t role : roles) s.actors[s.actorCount++].role = role;
        cabaret->currentScene = scene;
    }
    static bool Shown(const Human* h) { return (h->GetFlags() & kEntityFlagHidden) == 0; }

    HumanMotionServices saved_;
    CActEntityManager registry;
    CActionManager actions;
    CActCabaretManager* cabaret = nullptr;
    Human* actors[2] = {};
};

TEST_F(ClubActorsOnStage, TheScenesActorsAreShownTheOthersHiddenAndNoOldRequestCutsIn) {
    Human* player = actors[0];
    Human* waiter = actors[1];
    player->SetHidden(0);
    waiter->SetHidden(1);
    player->m_motion->requestFlags |= Motion::kRequestCut | Motion::kRequestSubBlend;
    player->m_motion->pendingId = 3;
    waiter->m_motion->pendingId = 3;
    SceneOf(kSceneNormalTalk, {0});
    ASSERT_TRUE(CabaretSetUpSceneActors(*cabaret));
    EXPECT_TRUE(Shown(player));
    EXPECT_FALSE(Shown(waiter)) << "an actor the scene leaves out is switched off";
    EXPECT_EQ(player->m_motion->requestFlags & (Motion::kRequestCut | Motion::kRequestSubBlend), 0u);
    EXPECT_EQ(player->m_motion->pendingId, 0);
    EXPECT_EQ(waiter->m_motion->pendingId, 3) << "only the scene's own actors drop their requests";

    // The next scene takes the waiter in and leaves the player out.
    SceneOf(kSceneOrderBoy, {2});
    ASSERT_TRUE(CabaretSetUpSceneActors(*cabaret));
    EXPECT_FALSE(Shown(player));
    EXPECT_TRUE(Shown(waiter));
    // A scene that names an actor who is not there cannot be set up.
    SceneOf(kSceneNormalTalk, {0, 3});
    EXPECT_FALSE(CabaretSetUpSceneActors(*cabaret));
}

TEST_F(ClubActorsOnStage, TheLookWeightReachesTheMotionsUpperController) {
    Human* player = actors[0];
    struct Case {
        int32_t kind;
        float value;
        float kind1After;
    };
    // Kinds outside 0-3 change nothing.
    for (const Case& c : {Case{1, 0.2f, 0.2f}, Case{1, 1.01f, 1.01f}, Case{4, 9.0f, 1.01f}, Case{-1, 9.0f, 1.01f}}) {
        player->SetMotionBlendValue(c.kind, c.value);
        EXPECT_FLOAT_EQ(player->m_motion->upperBlendValues[1], c.kind1After) << c.kind;
    }
    player->SetMotionBlendValue(3, 0.5f);
    EXPECT_FLOAT_EQ(player->m_motion->upperBlendValues[3], 0.5f);
    EXPECT_FLOAT_EQ(player->m_motion->upperBlendValues[1], 1.01f) << "each kind has its own value";

    // The look weight is the head look's rate: the player's full weight keeps about the usual pace, a
    // hostess's glance of 0.2 eases in slowly.
    auto* head = dynamic_cast<Motion::LookSolver*>(player->m_motion->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    for (float weight : {1.01f, 0.2f}) {
        player->SetMotionBlendValue(1, weight);
        EXPECT_FLOAT_EQ(head->stiffness, weight / 8.0f) << weight;
    }
}

}  // namespace
