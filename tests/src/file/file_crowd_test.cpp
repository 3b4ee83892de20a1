/*
 * Checks the crowd loader, which reads a pack of motions and binds them to one skeleton. The
 * fixture loads the skeleton model, the tests pack members under motion names, and Pump drives the
 * asynchronous load to its end. The results are then read from the loader's motion slots, its
 * binding and its controller.
 */
#include "src/file/file_crowd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_resource.h"
#include "src/mesh.h"
#include "tests/src/file/human_fixture.h"

namespace {
namespace crowd_test {

class CrowdMotions : public file_test::HumanData {
protected:
    void SetUp() override {
        HumanData::SetUp();
        const std::string model = Model("c_crowd_bone");
        const int32_t slot = LoadModelFile(model.data(), model.size(), nullptr, 1, -1, 4);
        ASSERT_GT(slot, 0);
        skeleton = new CMesh(slot);
        // The mesh keeps using the model after the reference taken by loading is given back here,
        // so it must hold the model itself.
        ReleaseModelSlotRef(slot);
    }
    void TearDown() override {
        delete skeleton;
        HumanData::TearDown();
    }
    CMesh* skeleton = nullptr;
};

TEST_F(CrowdMotions, BindsEveryKnownMotionToTheSkeleton) {
    const std::string path = Pack("chara/crowd_motion.par",
                                  {
                                      {"SetF_nml_cheer_sitchr_hakusyu.gmt", Motion("hakusyu")},
                                      {"SetF_nml_cheer_stand_look.gmt", "no motion file"},
                                      {"setm_nml_cheer_stand_yaji.gmt", Motion("yaji")},  // names fold to lower case
                                      {"SetYoroi_stand_yari.gmt", Motion("yari")},       // walked later: takes slot 0
                                      {"unknown_motion.gmt", Motion("unknown")},
                                  });
    CFileCrowdASync crowd(skeleton, path.c_str());
    EXPECT_EQ(crowd.binding, nullptr);
    Pump();
    ASSERT_TRUE(crowd.IsLoaded());
    EXPECT_EQ(crowd.buffer, nullptr);
    ASSERT_NE(crowd.motions[0], nullptr);
    ASSERT_NE(crowd.motions[35], nullptr);
    // Both members name slot 0: the one registered later holds it.
    EXPECT_TRUE(crowd.motions[0]->name == vqd::gs_make_name_key("yari"));
    EXPECT_TRUE(crowd.motions[35]->name == vqd::gs_make_name_key("yaji"));
    // Five members fill two slots: two compete for slot 0, one is not a motion file and one has a
    // name that belongs to no slot.
    uint32_t filled = 0;
    for (vqd::cgs_gmt_resource* m : crowd.motions) filled += m != nullptr ? 1 : 0;
    EXPECT_EQ(filled, 2u);
    ASSERT_NE(crowd.binding, nullptr);
    EXPECT_EQ(crowd.binding->model, skeleton->model);
    EXPECT_EQ(crowd.binding->slot_count, kCrowdMotions);
    EXPECT_EQ(crowd.binding->slots()[0].motion, crowd.motions[0]->motions[0]);
    EXPECT_EQ(crowd.binding->slots()[35].motion, crowd.motions[35]->motions[0]);
    EXPECT_EQ(crowd.binding->slots()[8].motion, nullptr);  // a member that could not be read leaves its layer unset
    ASSERT_NE(crowd.controller, nullptr);
    EXPECT_EQ(crowd.controller->binding, crowd.binding);
    EXPECT_EQ(crowd.controller->layer_count, 2u);
}

TEST_F(CrowdMotions, ALoaderDestroyedWhileLoadingMakesNothing) {
    auto* crowd = new CFileCrowdASync(skeleton, Pack("c.par", {{"SetF_nml_cheer_stand_yaji.gmt", Motion()}}).c_str());
    // The load is still pending when the loader goes, so Pump must not call back into freed
    // memory. The second loader survives but finds no file, and it too must leave binding and
    // controller null.
    delete crowd;
    Pump();
    CFileCrowdASync missing(skeleton, dir.file("none.par").c_str());
    Pump();
    EXPECT_EQ(missing.binding, nullptr);
    EXPECT_EQ(missing.controller, nullptr);
}

}  // namespace crowd_test
}  // namespace
