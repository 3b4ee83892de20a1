#include "src/file/file_gmt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_object.h"
#include "tests/src/file/human_fixture.h"
#include "tests/support/gmt_writer.h"

namespace {
namespace gmt_test {

// A one-motion file: one node with one translation track of two keys.
std::string MotionHeader() {
    zelk_test::gmt_motion m;
    m.length = 10;
    m.key_times = {{0, 10}};
    m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 2, 3})}}}};
    zelk_test::gmt_spec spec;
    spec.motions = {m};
    const std::vector<uint8_t> bytes = zelk_test::gmt_build(spec, true);
    return std::string(bytes.begin(), bytes.end());
}

// Motion objects live in the graphics layer: the character-data fixture starts it.
class GmtLoader : public file_test::HumanData {};

TEST_F(GmtLoader, BuildsMotionsOnlyFromADeliveredMotionFile) {
    const std::string good = dir.write("m/good.gmt", MotionHeader());
    const std::string other = dir.write("m/other.gmt", std::string(32, 'x'));
    CFileGmt g(good.c_str(), 5, kFileLoadAlloc);
    CFileGmt o(other.c_str(), 5, kFileLoadAlloc);
    CFileGmt missing(dir.file("m/none.gmt").c_str(), 5, kFileLoadAlloc);
    EXPECT_EQ(g.CreateMotion(), nullptr);  // not loaded yet
    Pump();
    vqd::cgs_motion* motion = g.CreateMotion();
    ASSERT_NE(motion, nullptr);
    vqd::cgs_motion_release(motion);
    EXPECT_EQ(o.CreateMotion(), nullptr);
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.CreateMotion(), nullptr);
    // A caller's buffer: prepared data gives a motion, anything else none.
    std::string held = MotionHeader();
    EXPECT_EQ(CFileGmt::CreateMotionFromBuffer(held.data(), held.size(), 12), nullptr);  // not prepared
    ASSERT_EQ(vqd::cgs_gmt_link(held.data(), held.size()), 0);
    motion = g.CreateMotionFromBuffer(held.data(), held.size());
    ASSERT_NE(motion, nullptr);
    vqd::cgs_motion_release(motion);
    EXPECT_EQ(CFileGmt::CreateMotionFromBuffer(nullptr, 0, 12), nullptr);
}

// A motion made under a category that does not exist leaves the caller's category and stack depth as
// they were.
TEST_F(GmtLoader, AMotionUnderAnUnknownCategoryLeavesTheCallersCategory) {
    std::string held = MotionHeader();
    ASSERT_EQ(vqd::cgs_gmt_link(held.data(), held.size()), 0);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);
    const uint32_t depth = vqd::g_heap_category_stack.top;
    vqd::cgs_motion* motion = CFileGmt::CreateMotionFromBuffer(held.data(), held.size(), 16);
    EXPECT_NE(motion, nullptr);
    EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_STAGE);
    EXPECT_EQ(vqd::g_heap_category_stack.top, depth);
    if (motion != nullptr) vqd::cgs_motion_release(motion);
    vqd::heap_pop_category();
    EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_INSTANCE);
    vqd::heap_pop_category();
}

}  // namespace gmt_test
}  // namespace
