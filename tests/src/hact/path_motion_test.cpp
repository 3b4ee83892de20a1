// A path node's motion element plays its motion file's transform animation into the top of the thread's
// matrix stack, so the path's set and children move along it; a file that did not load, is no motion file
// or lacks the record's motion number leaves the node where its parent put it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/model/matrix_stack.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_element.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_register.h"
#include "src/hact/hact_table.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_tev_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace path_motion_test {

class PathMotion : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        RegisterHActObjectSets();
        ownContext = vqd::g_gs_context == nullptr;
        if (ownContext) vqd::g_gs_context = &context;
        // Motion 0 moves node "root" from (0, 0, 0) at frame 0 to (10, 20, 30) at frame 10.
        zelk_test::gmt_motion m;
        m.name = "slide";
        m.length = 10;
        m.key_times = {{0, 10}};
        m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 10, 20, 30})}}}};
        zelk_test::gmt_spec spec;
        spec.name = "hactpath";
        spec.motions = {m};
        const std::vector<uint8_t> file = zelk_test::gmt_build(spec);
        dir_.write("data/hact/hact_all/0078/path.gmt", std::string(file.begin(), file.end()));
        dir_.write("data/hact/hact_all/0078/junk.gmt", std::string(64, '\x5a'));
        // Motion 0 of "lift.gmt" already stands at (4, 5, 6) on its first frame.
        m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({4, 5, 6, 10, 20, 30})}}}};
        spec.motions = {m};
        const std::vector<uint8_t> lift = zelk_test::gmt_build(spec);
        dir_.write("data/hact/hact_all/0078/lift.gmt", std::string(lift.begin(), lift.end()));
    }
    void TearDown() override {
        delete play;
        vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
        if (stack != nullptr) stack->load_identity();
        if (ownContext) vqd::g_gs_context = nullptr;
        SoundCoreTest::TearDown();
    }
    // A play data of archive 78 whose path node has a path motion (frames 0-60, speed 1) of the file.
    HActMotionSimple* Load(const char* file, uint32_t motionNo) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "row";
        e.archiveNo = 78;
        spec.entries.push_back(e);
        const std::string t = zelk_test::write_hact_table(spec);
        table.assign(t.size() / 4 + 2, 0);
        std::memcpy(table.data(), t.data(), t.size());
        auto* tableBytes = reinterpret_cast<uint8_t*>(table.data());
        EXPECT_TRUE(HactCsvPrepare(tableBytes, uint32_t(t.size())));
        zelk_test::TevSpec tev;
        zelk_test::TevNodeSpec path;
        path.id = 1;
        path.kind = kHActNodePath;
        zelk_test::TevElementSpec motion;
        motion.type = kHActElemPathMotion;
        motion.fileName = file;
        motion.motionNo = motionNo;
        motion.end = 60.0f;
        path.elements.push_back(motion);
        tev.nodes.push_back(path);
        const std::string v = zelk_test::write_tev(tev);
        event.assign(v.size() / 4 + 2, 0);
        std::memcpy(event.data(), v.data(), v.size());
        auto* eventBytes = reinterpret_cast<uint8_t*>(event.data());
        EXPECT_TRUE(HactTevPrepare(eventBytes, uint32_t(v.size())));
        // The path node keeps its children's scale (its node scale is 1 on every axis).
        int32_t nodeOffset = 0;
        std::memcpy(&nodeOffset, eventBytes + 16, 4);
        const float one = 1.0f;
        for (uint32_t at : {324u, 328u, 332u}) std::memcpy(eventBytes + 16 + nodeOffset + at, &one, 4);
        delete play;
        play = new CHActPlayData(0, nullptr, nullptr);
        play->SetClock(HActClockRef{&current, &next, &previous, &whole, &flags, &conditions, &pending, &active});
        const HActTableView view(tableBytes, uint32_t(t.size()));
        play->SetTable(tableBytes, uint32_t(t.size()), view.GetEntry(0));
        play->SetEventData(eventBytes, uint32_t(v.size()));
        play->CreateSets();
        play->SetupSets();
        const HActEventBase* set = play->FindSet(HActSetKind::kPath, 1);
        if (set == nullptr || set->GetElementCount() == 0) return nullptr;
        return dynamic_cast<HActMotionSimple*>(set->GetElement(0));
    }
    // The stack top after the element's update at frame f, starting from a translation by (1, 2, 3).
    std::vector<float> TopAt(HActMotionSimple* motion, float f) {
        vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
        const float start[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        stack->load(start);
        current = f;
        previous = f - 1.0f;
        motion->Update();
        return std::vector<float>(stack->top, stack->top + 16);
    }

    vqd::gs_context context;
    bool ownContext = false;
    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    std::vector<uint32_t> table, event;
    CHActPlayData* play = nullptr;
};

TEST_F(PathMotion, TheNodeMovesAlongItsAnimationUnderTheParentMatrix) {
    HActMotionSimple* motion = Load("path.gmt", 0);
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(motion->m_nodeMotion, nullptr);
    // Frame 5 is half way: (5, 10, 15) on top of the parent's (1, 2, 3).
    std::vector<float> top = TopAt(motion, 5.0f);
    EXPECT_NEAR(top[12], 6.0f, 1e-4f);
    EXPECT_NEAR(top[13], 12.0f, 1e-4f);
    EXPECT_NEAR(top[14], 18.0f, 1e-4f);
    top = TopAt(motion, 10.0f);
    EXPECT_NEAR(top[12], 11.0f, 1e-4f);
    EXPECT_NEAR(top[14], 33.0f, 1e-4f);
    EXPECT_EQ(HActThreadMatrixStack()->depth, 1u) << "the element writes the top, it pushes nothing";
}

// The path set's frame loop takes the start branch on the motion's first frame; that frame is posed too.
TEST_F(PathMotion, TheStartFrameIsPosedByThePathSetsFrame) {
    HActMotionSimple* motion = Load("lift.gmt", 0);
    ASSERT_NE(motion, nullptr);
    HActEventBase* set = play->FindSet(HActSetKind::kPath, 1);
    ASSERT_NE(set, nullptr);
    vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
    const float start[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    stack->load(start);
    current = 0.0f;
    previous = -kHActFrameEpsilon;
    ASSERT_TRUE(motion->HasStarted());
    set->Update();
    EXPECT_NEAR(stack->top[12], 5.0f, 1e-4f);
    EXPECT_NEAR(stack->top[13], 7.0f, 1e-4f);
    EXPECT_NEAR(stack->top[14], 9.0f, 1e-4f);
}

TEST_F(PathMotion, WithoutAUsableMotionTheNodeKeepsItsParentMatrix) {
    struct Case {
        const char* what;
        const char* file;
        uint32_t motionNo;
    };
    const Case cases[] = {
        {"no such file", "none.gmt", 0},
        {"not a motion file", "junk.gmt", 0},
        {"motion number past the file", "path.gmt", 1},
    };
    for (const Case& c : cases) {
        HActMotionSimple* motion = Load(c.file, c.motionNo);
        ASSERT_NE(motion, nullptr) << c.what;
        EXPECT_EQ(motion->m_nodeMotion, nullptr) << c.what;
        const std::vector<float> top = TopAt(motion, 5.0f);
        EXPECT_EQ(top[12], 1.0f) << c.what;
        EXPECT_EQ(top[14], 3.0f) << c.what;
    }
}

// Without an owner's model a bone motion element poses nothing and stays inert.
class BareBoneMotion : public HActBoneMotion {
public:
    float* GetTargetMatrices() override { return matrices; }
    uint32_t GetTargetMatrixCount() override { return 2; }
    float matrices[32] = {};
};

TEST_F(PathMotion, ABoneMotionWithoutItsOwnersModelPosesNothing) {
    HActMotionSimple* path = Load("path.gmt", 0);
    ASSERT_NE(path, nullptr);
    BareBoneMotion bones;
    HActEventBase::Bind(&bones, play, path->GetNode(), path->m_record);
    EXPECT_EQ(bones.m_boneMotion, nullptr);
    current = 5.0f;
    bones.Update();
    EXPECT_EQ(bones.matrices[12], 0.0f);
}

}  // namespace path_motion_test
}  // namespace
