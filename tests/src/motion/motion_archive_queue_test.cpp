// The motion manager's pack queue while several packs are loaded at once: a pack whose scan outlasts a step
// keeps asking for its members after a smaller pack ahead of it in the queue has finished and gone.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "src/file/file_archive.h"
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

// A pack whose loader cannot be made (the heap is full when it is asked for) never arrives: its request goes
// as a failed pack's does, so that the queue empties and the archive can be asked for again later.
TEST_F(MotionPackQueue, APackWhoseLoaderCannotBeMadeLeavesTheQueueAndCanBeAskedForAgain) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    zelk_test::motion_property_spec spec;
    spec.data_names = {"none", "walk"};
    spec.motions.push_back(zelk_test::motion_playing("none", 0));
    spec.motions.push_back(zelk_test::motion_playing("walk", 1));
    dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
    dir.write(std::string("data/motion/") + Motion::ArchiveTableName(2),
              zelk_test::write_par({{"walk.gmt", ShortMotionData("walk")}}));
    dir.write("data/motion/Common.par", zelk_test::write_par({{"about.txt", "common\n"}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The request fits the one hole left in the heap; the pack's loader does not.
    ASSERT_GT(sizeof(CFileArchiveMotion), sizeof(Motion::LoadRequestArchive) + 64);
    int32_t stateAfterFailure = -1, stateAgain = -1;
    bool idleAfterFailure = false, walkIn = false;
    size_t fillers = 0;
    // Bookkeeping made before the heap comes up, so that filling the heap cannot touch it.
    std::vector<void*> filler;
    filler.reserve(8192);
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        Pump();
        manager.Update();
        ASSERT_TRUE(manager.IsIdle());
        // The game heap stays up until the manager has gone: the request is made in it.
        const uint32_t depth = vqd::g_heap_category_stack.top;
        ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x400000), 0u);
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        // Only around the request does this thread count as the game's main thread, whose `new` takes the
        // game heap.
        vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
        void* hole = ::operator new(sizeof(Motion::LoadRequestArchive), std::nothrow);
        for (size_t size : {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12, size_t(1) << 8, size_t(16)})
            while (filler.size() < filler.capacity())
                if (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
                else break;
        ::operator delete(hole);
        manager.RequestArchive(2, false, false);
        vqd::g_library_context->main_thread_id = 0;
        fillers = filler.size();
        for (void* p : filler) ::operator delete(p);
        while (vqd::g_heap_category_stack.top > depth) vqd::heap_pop_category();
        ASSERT_NE(hole, nullptr);
        for (int frame = 0; frame < 5; ++frame) {
            Pump();
            manager.Update();
        }
        stateAfterFailure = manager.GetArchiveState(2);
        idleAfterFailure = manager.IsIdle();
        manager.RequestArchiveIfAbsent(2);
        for (int frame = 0; frame < 20 && manager.GetArchiveState(2) != Motion::kArchiveResident; ++frame) {
            Pump();
            manager.Update();
        }
        stateAgain = manager.GetArchiveState(2);
        walkIn = manager.IsMotionSetResident(1) != 0;
    }
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_GT(fillers, 0u);
    EXPECT_EQ(stateAfterFailure, Motion::kArchiveIdle) << "the pack that could not start is not loading for ever";
    EXPECT_TRUE(idleAfterFailure) << "its request has left the queue";
    EXPECT_EQ(stateAgain, Motion::kArchiveResident);
    EXPECT_TRUE(walkIn);
}
