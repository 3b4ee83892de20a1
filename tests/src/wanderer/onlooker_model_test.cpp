#include <gtest/gtest.h>

#include <string>

#include "src/human_preload.h"
#include "src/mesh_human.h"
#include "src/mission/mission_flags.h"
#include "src/wanderer/onlooker_world.h"
#include "tests/src/file/file_fixture.h"

namespace {
namespace onlooker_model_test {

class OnlookerModel : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        savedCommon = g_HumanCommonFiles;
        // Only whether the common loaders exist is read.
        g_HumanCommonFiles.info = reinterpret_cast<CFileHumanInfoASync*>(&commonStandIn);
        g_HumanCommonFiles.lists = reinterpret_cast<CFileHumanListASync*>(&commonStandIn);
        CurrentMissionStandIn = &mission;
        MissionAttributeStandIn = 1u << 31;
    }
    void TearDown() override {
        DestroyStageHumanPreload();
        CurrentMissionStandIn = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        g_HumanCommonFiles = savedCommon;
        Loaders::TearDown();
    }
    HumanCommonFiles savedCommon;
    int commonStandIn = 0;
    CMission mission;
};

// A passer-by that becomes an onlooker takes the stage preload's audience model: the district's audience
// set while the preload holds the district pack, the generic model otherwise.
TEST_F(OnlookerModel, TheOnlookerModelFollowsTheStagePreload) {
    OnlookerWorld world;
    EXPECT_EQ(std::string(world.DefaultAudienceModelName()), "c_em_default");  // no preload at all
    CreateStageHumanPreload();
    g_pStageHumanPreload->Update(1, CStageHumanPreload::kDistrictStage);
    ASSERT_NE(g_pStageHumanPreload->Pack(CStageHumanPreload::kDistrict), nullptr);
    EXPECT_EQ(std::string(world.DefaultAudienceModelName()), "HAZURO_AUDIENCE");
    g_pStageHumanPreload->Update(0, CStageHumanPreload::kDistrictStage);
    EXPECT_EQ(std::string(world.DefaultAudienceModelName()), "c_em_default");
}

}  // namespace onlooker_model_test
}  // namespace
