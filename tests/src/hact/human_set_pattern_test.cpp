// The actor node's set hands its actor's draw the hand patterns of the heat-action motion: the draw's model has
// a "pattern_n" node, the motion file of the node's motion element has a "pattern_n" track, and each frame of
// the set copies that track's sample at the motion's frame into the draw's pattern rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/file_access.h"
#include "engine/model/keyframe_decode.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/file/file_manager.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_set_human.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/motion/hact_motion.h"
#include "tests/src/hact/hactc_fixture.h"
#include "tests/src/motion/human_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace human_set_pattern_test {

using zelk_test::gmt_track;

// The skeleton of the motion world (center_n > kosi_n > face, pattern_n beside the face).
zelk_test::gmd_spec PartModel(const std::string& name) {
    zelk_test::gmd_spec spec;
    spec.name = name;
    spec.meshes = 0;
    for (const char* n : {"center_n", "kosi_n", "face", "pattern_n"}) {
        zelk_test::gmd_node node;
        node.name = n;
        spec.nodes.push_back(node);
    }
    spec.nodes[0].first_child = 1;
    spec.nodes[1].first_child = 2;
    spec.nodes[2].next_sibling = 3;
    spec.bones = 4;
    return spec;
}

// Frames 0 to 10: the left hand goes from pattern 2 to 3, the right hand from pattern 5 to 6.
std::string PatternMotionFile() {
    zelk_test::gmt_spec spec;
    spec.name = "hact_hands";
    zelk_test::gmt_motion m;
    m.length = 10;
    m.key_times = {{0, 10}};
    m.nodes = {{"pattern_n", {gmt_track{4, 0, 28, 0, zelk_test::gmt_shorts({2, 2, 3, 3})},
                              gmt_track{4, 1, 28, 0, zelk_test::gmt_shorts({5, 5, 6, 6})}}}};
    spec.motions = {m};
    const std::vector<uint8_t> image = zelk_test::gmt_build(spec);
    return std::string(image.begin(), image.end());
}

class HumanSetPattern : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        access_ = new zelk_test::RootedAccess(dir_.path());
        previous_ = vqd::file_access_set(access_);
        files_ = new CFileManager(16);
        files_->m_loadingMode = 1;
        files_->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files_;
        dir_.write("data/hact/hact_all/0000/hands.gmt", PatternMotionFile());
    }
    void TearDown() override {
        if (part_ != nullptr) {
            part_->Release();
            delete part_;
        }
        files_->CancelAll();
        files_->WaitAll();
        delete files_;
        g_pFileManager = nullptr;
        vqd::file_access_set(previous_);
        delete access_;
        HumanCachesCollect();
        HumanWorld::TearDown();
    }
    // Puts one loaded part of the model into the draw (the draw's main model).
    void GiveDrawPart(CHumanDraw* draw, const zelk_test::gmd_spec& spec) {
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
        ASSERT_GT(handle, 0);
        auto* mesh = new CHumanMesh(handle);
        ReleaseModelHandle(handle);
        uint8_t key[32];
        MakeNameKey(key, spec.name.c_str());
        part_ = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        ASSERT_NE(part_->model, nullptr);
        if (part_->model->state != 3) {
            part_->model->StartLoad(2);
            part_->model->loader->mesh = mesh;
        } else {
            delete mesh;
        }
        draw->m_first = draw->m_last = part_;
        draw->m_objectCount = 1;
        for (int i = 0; i < 4 && part_->loadState != 3; ++i) part_->StepLoad(draw);
        ASSERT_NE(draw->GetMainModel(), nullptr);
    }

    zelk_test::TempDir dir_;
    zelk_test::RootedAccess* access_ = nullptr;
    vqd::isl_file_access* previous_ = nullptr;
    CFileManager* files_ = nullptr;
    human_draw::CDrawObject* part_ = nullptr;
};

}  // namespace human_set_pattern_test
}  // namespace

using human_set_pattern_test::HumanSetPattern;

// Frame by frame the set's update copies the "pattern_n" track of the heat-action motion into the actor's
// draw: at frame 0 patterns 2 and 5, at frame 10 patterns 3 and 6.
TEST_F(HumanSetPattern, EachFrameTheDrawTakesTheHeatActionMotionsHandPatterns) {
    Human actor;
    actor.m_motion = human;  // on the world's skeleton (bank 10)
    CHumanDraw* draw = actor.GetDraw();
    ASSERT_NE(draw, nullptr);
    GiveDrawPart(draw, human_set_pattern_test::PartModel("c_ft_hact_hands"));
    hactc_fixture::Element motion;
    motion.type = kHActElemObjectMotion;
    motion.start = 0.0f;
    motion.end = 20.0f;
    motion.fileName = "hands.gmt";
    const auto image = hactc_fixture::MakeNode(5, kHActNodeActor, kHActSubHuman, {motion});
    hactc_fixture::ClockedPlayData clock(image);
    HActActorSlot slot;
    slot.spawnedHuman = &actor;
    {
        CHActHumanSet set;
        set.SetActorSlot(&slot);
        set.Attach(clock.playData.get(), image.node());
        EXPECT_EQ(draw->m_patternChannel, 3) << "the model's pattern_n node";
        ASSERT_NE(set.m_motion, nullptr);
        struct Case {
            float frame;
            uint16_t left, right;
        };
        const Case cases[] = {{0.0f, 2, 5}, {10.0f, 3, 6}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.frame);
            // The frame's motion pose, then the next frame's update samples it.
            clock.StepTo(c.frame);
            set.Update();
            std::memset(draw->m_patternSample, 0, sizeof draw->m_patternSample);
            set.Update();
            vqd::cgs_key_pair_weight hands[4];
            std::memcpy(hands, draw->m_patternSample, sizeof hands);
            EXPECT_EQ(hands[0].p, c.left);
            EXPECT_EQ(hands[1].p, c.right);
        }
    }
    draw->m_first = draw->m_last = nullptr;
    draw->m_objectCount = 0;
    actor.m_motion = nullptr;  // the world's motion goes with the world
}
