#include "src/file/file_gmt.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/motion_services.h"
#include "tests/src/file/file_fixture.h"

namespace {
namespace gmt_test {

// The smallest data the motion preparation takes: its header with the "GSGT" magic.
std::string MotionHeader() {
    std::string b(32, '\0');
    b.replace(0, 4, "GSGT");
    return b;
}

class GmtLoader : public file_test::Loaders {};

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
    ASSERT_EQ(vqd::cgs_gmt_prepare(held.data(), held.size()), 0);
    motion = g.CreateMotionFromBuffer(held.data(), held.size());
    ASSERT_NE(motion, nullptr);
    vqd::cgs_motion_release(motion);
    EXPECT_EQ(CFileGmt::CreateMotionFromBuffer(nullptr, 0, 12), nullptr);
}

}  // namespace gmt_test
}  // namespace
