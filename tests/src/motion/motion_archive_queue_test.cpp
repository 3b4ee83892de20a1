// The motion manager's pack queue while several packs are loaded at once: a pack whose scan outlasts a step
// keeps asking for its members after a smaller pack ahead of it in the queue has finished and gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "src/motion/motion_manager.h"
#include "src/motion/motion_resource_manager.h"
#include "src/motion/motion_tables.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/par_writer.h"

namespace {

class MotionPackQueue : public file_test::Loaders {};

// A short motion of one node, the data every member of the common pack holds.
std::string ShortMotionData(const std::string& name) {
    zelk_test::gmt_spec data;
    data.name = name;
    zelk_test::gmt_motion m;
    m.name = name;
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 0})}}}};
    data.motions = {m};
    const std::vector<uint8_t> bytes = zelk_test::gmt_build(data);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(MotionPackQueue, ACommonPackScannedOverSeveralStepsLoadsEveryMemberAfterThePatternPackHasGone) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // More members than one step scans, and the single-member pattern pack ahead of the common pack in the
    // queue: the pattern pack is done and destroyed while the common pack's scan goes on. (The file manager
    // here has 64 requests.)
    const int32_t members[] = {Motion::kMembersPerStep + 1, 60};
    for (int32_t count : members) {
        SCOPED_TRACE(count);
        zelk_test::motion_property_spec spec;
        spec.data_names.push_back("none");
        spec.motions.push_back(zelk_test::motion_playing("none", 0));
        std::vector<zelk_test::ParMember> common;
        for (int32_t i = 1; i <= count; ++i) {
            const std::string name = "m" + std::to_string(i);
            spec.motions.push_back(zelk_test::motion_playing(name, uint16_t(spec.data_names.size())));
            spec.data_names.push_back(name);
            common.push_back(zelk_test::ParMember{name + ".gmt", ShortMotionData(name), 0, -1});
        }
        dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
        dir.write("data/motion/Common.par", zelk_test::write_par(common));
        dir.write("data/motion/Pattern.par", zelk_test::write_par({{"about.txt", "pattern\n"}}));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        int32_t resident = 0, commonState = -1;
        bool idle = false;
        {
            zelk_test::ScopedGraphics graphics(false);
            MotionManager manager(4, 15, 5, 315);
            Pump();
            manager.Update();
            for (int frame = 0; frame < 20 && !manager.IsIdle(); ++frame) {
                Pump();
                manager.Update();
            }
            for (int32_t id = 1; id <= count; ++id) resident += manager.IsMotionSetResident(id) != 0 ? 1 : 0;
            commonState = manager.GetArchiveState(Motion::kArchiveCommon);
            idle = manager.IsIdle();
        }
        ASSERT_EQ(chdir(cwd), 0);
        EXPECT_EQ(commonState, Motion::kArchiveResident);
        EXPECT_EQ(resident, count) << "every motion of the common pack is in memory";
        EXPECT_TRUE(idle);
    }
}
