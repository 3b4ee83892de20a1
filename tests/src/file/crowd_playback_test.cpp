// The arena crowd with its motion archive loaded: the forty crowd motions play on the archive's controllers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "src/action/action_crowd_manager.h"
#include "src/action/action_manager.h"
#include "src/file/file_crowd.h"
#include "src/mesh.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_state.h"
#include "tests/src/file/human_fixture.h"

namespace {
namespace crowd_playback {

class CrowdPlayback : public file_test::HumanData {
protected:
    void SetUp() override {
        HumanData::SetUp();
        const std::string model = Model("c_crowd_bone");
        const int32_t slot = LoadModelFile(model.data(), model.size(), nullptr, 1, -1, 4);
        ASSERT_GT(slot, 0);
        skeleton = new CMesh(slot);
        ReleaseModelSlotRef(slot);
        oldMale = SetSharedMesh(kBodyKindMale, skeleton);
        oldFemale = SetSharedMesh(kBodyKindFemale, skeleton);
        std::vector<zelk_test::ParMember> members;
        for (uint32_t i = 0; i < kCrowdMotions; ++i)
            members.push_back({std::string(kCrowdMotionNames[i]) + ".gmt", Motion(kCrowdMotionNames[i])});
        Pack("data/chara/crowd_motion.par", members);
        // The crowd opens its archive by its data path: run from the folder that holds "data".
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        actions = new CActionManager();
        g_pActionManager = actions;
        StageLoadedStandIn = true;
        MissionAttributeStandIn = 0;
        auto* stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = kArenaStageKind;
        crowd = new CActionCrowdManager(kCrowdManagerActionId, 14, 5, kActionNoParent);
    }
    void TearDown() override {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = nullptr;
        SetSharedMesh(kBodyKindMale, oldMale);
        SetSharedMesh(kBodyKindFemale, oldFemale);
        delete skeleton;
        EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        HumanData::TearDown();
    }
    CMesh* skeleton = nullptr;
    CMesh* oldMale = nullptr;
    CMesh* oldFemale = nullptr;
    std::string savedCwd;
    CActionManager* actions = nullptr;
    CActionCrowdManager* crowd = nullptr;
};

TEST_F(CrowdPlayback, MotionsPlayTheirClipsAndCrossFadeAtTheEnd) {
    ASSERT_NE(CActionCrowdManager::s_maleLoader, nullptr);
    crowd->PostUpdate();
    EXPECT_EQ(crowd->ready, 0);  // the archives are still loading
    Pump();
    ASSERT_TRUE(CActionCrowdManager::s_maleLoader->IsLoaded());
    ASSERT_NE(CActionCrowdManager::s_maleLoader->controller, nullptr);
    crowd->PostUpdate();
    EXPECT_EQ(crowd->ready, 1);
    CCrowdMotion* m = CActionCrowdManager::s_motions[0];  // male, phase 0, first clip 21
    ASSERT_EQ(m->started, 1);
    EXPECT_EQ(m->boneCount, skeleton->model->bone_count);
    EXPECT_EQ(m->bones != nullptr, skeleton->model->bone_count != 0);
    EXPECT_FLOAT_EQ(m->clipTime, 1.0f);  // one frame of time group 0
    CCrowdMotion* half = CActionCrowdManager::s_motions[8];  // phase 8/16 of a 10-frame clip: starts at 5
    EXPECT_FLOAT_EQ(half->clipTime, 6.0f);
    const int32_t first = m->clip;
    int frames = 1;
    while (m->clip == first && frames < 100) {
        crowd->PostUpdate();
        ++frames;
    }
    ASSERT_NE(m->clip, first) << "the clip never ended";
    EXPECT_EQ(m->prevClip, first);
    EXPECT_FLOAT_EQ(m->prevWeight, 1.0f);
    crowd->PostUpdate();
    EXPECT_FLOAT_EQ(m->prevWeight, 0.875f);  // fades out at 1/8 a frame while the new clip fades in
    EXPECT_FLOAT_EQ(m->weight, 0.125f);
    crowd->Draw();
    EXPECT_EQ(crowd->drawnLastFrame, 0u);  // no spectators
}

}  // namespace crowd_playback
}  // namespace
