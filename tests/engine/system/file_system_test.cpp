/*
 * Checks the engine's fixed pool of file objects: how one is taken, found by its handle,
 * completed, freed and reused, and how the file system around it starts and stops. The fixture's
 * tests work on a pool of kObjects objects, while the start tests bring up the handle table, then
 * the time base, then the file system, and stop the file system before releasing the handle table.
 * Completions reach callbacks on two paths, a callback thread for reads and the completing thread
 * for opens, so the callbacks report through global atomics that a test resets before use.
 */
#include "engine/system/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/file_async.h"
#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/handle.h"
#include "engine/system/time.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::eventually;
using zelk_test::FileSystemTest;

// A full pool answers with null instead of growing. Freeing one object makes room for exactly one
// more, which must be that same object, so the allocation after it fails again.
TEST_F(FileSystemTest, TheObjectAfterTheLastFailsUntilOneIsFreed) {
    std::vector<vqd::file_object*> taken;
    for (uint32_t i = 0; i < kObjects; ++i) {
        vqd::file_object* o = vqd::file_object_alloc("a");
        ASSERT_NE(o, nullptr) << i;
        EXPECT_EQ(o->flags, vqd::kFileInUse);
        EXPECT_EQ(vqd::file_object_get(o->handle), o);
        taken.push_back(o);
    }
    EXPECT_EQ(vqd::file_object_alloc("b"), nullptr);

    // The handle is noted before the free because the reused object gets a new one. A stale handle
    // must find nothing, or its holder would reach the file that takes the object over.
    const uint32_t old_handle = taken[5]->handle;
    vqd::file_object_free(taken[5]);
    EXPECT_EQ(vqd::file_object_get(old_handle), nullptr);
    vqd::file_object* again = vqd::file_object_alloc("c");
    ASSERT_EQ(again, taken[5]);
    EXPECT_NE(again->handle, old_handle);
    EXPECT_EQ(vqd::file_object_alloc("d"), nullptr);
    for (vqd::file_object* o : taken) vqd::file_object_free(o);
}

TEST_F(FileSystemTest, FreeingTwiceHandsTheObjectOutOnce) {
    vqd::file_object* o = vqd::file_object_alloc("a");
    vqd::file_object_free(o);
    // If a repeated free put the object on offer a second time, the loop below would collect more
    // than kObjects entries or never end. A null pointer is accepted too and changes nothing.
    vqd::file_object_free(o);
    vqd::file_object_free(nullptr);
    std::vector<vqd::file_object*> taken;
    while (vqd::file_object* next = vqd::file_object_alloc("b")) taken.push_back(next);
    EXPECT_EQ(taken.size(), kObjects);
    for (vqd::file_object* t : taken) vqd::file_object_free(t);
}

// An overlong path is cut, not refused: of 300 bytes the first 259 remain in front of the
// terminator, and file_path hands out the same shortened text.
TEST_F(FileSystemTest, APathIsCutTo259Bytes) {
    const std::string long_path(300, 'p');
    vqd::file_object* o = vqd::file_object_alloc(long_path.c_str());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(std::strlen(o->path), 259u);
    EXPECT_EQ(std::string(vqd::file_path(o->handle)), long_path.substr(0, 259));
    vqd::file_object_free(o);
}

TEST_F(FileSystemTest, AReusedObjectKeepsNothingOfItsLastFile) {
    std::vector<vqd::file_object*> all;
    // The pool is drained so that whichever object the later allocation picks has been through
    // this loop and carries stale values.
    while (vqd::file_object* o = vqd::file_object_alloc("first")) {
        o->flags |= vqd::kFileOpenRead | vqd::kFileArchiveMember;
        o->size = 99;
        o->requested = 7;
        o->error_code = 135;
        o->owner_tag = vqd::kFileOwnerTagFspc;
        all.push_back(o);
    }
    std::vector<uint32_t> events;
    // The events are noted before the frees because the reused object must still carry one of
    // them: the event stays with the object, unlike the fields that are reset.
    for (vqd::file_object* o : all) events.push_back(o->event);
    for (vqd::file_object* o : all) vqd::file_object_free(o);
    vqd::file_object* again = vqd::file_object_alloc("second");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->flags, vqd::kFileInUse);
    EXPECT_EQ(again->size, 0u);
    EXPECT_EQ(again->requested, 0u);
    EXPECT_EQ(again->error_code, 0u);
    EXPECT_EQ(again->owner_tag, 0u);
    EXPECT_STREQ(again->path, "second");
    EXPECT_NE(std::find(events.begin(), events.end(), again->event), events.end());
    vqd::file_object_free(again);
}

TEST_F(FileSystemTest, LocationPathAndErrorOfAHandle) {
    vqd::file_object* o = vqd::file_object_alloc("x/y");
    const uint32_t h = o->handle;
    EXPECT_EQ(vqd::file_location(h), 1u);
    o->flags |= vqd::kFileArchiveMember;
    EXPECT_EQ(vqd::file_location(h), 2u);
    // Both marks are set from here on, and memory backing wins over archive membership: the
    // location goes from 1 with neither mark, to 2, to 3.
    o->flags |= vqd::kFileMemoryBacked;
    EXPECT_EQ(vqd::file_location(h), 3u);
    vqd::file_set_error(h, 200);
    EXPECT_EQ(vqd::file_error(h), 200u);
    vqd::file_object_free(o);
    EXPECT_EQ(vqd::file_location(h), 0u);
    EXPECT_EQ(vqd::file_path(h), nullptr);
    EXPECT_EQ(vqd::file_error(h), 0u);
    vqd::file_set_error(h, 1);  // stale: nothing happens
}

TEST_F(FileSystemTest, TheEventStartsSignalledAndFollowsTheRequest) {
    vqd::file_object* o = vqd::file_object_alloc("e");
    EXPECT_FALSE(o->is_pending());
    o->wait();  // returns at once
    o->reset_event();
    EXPECT_TRUE(o->is_pending());
    // Signalling also clears the request slot, so the 3 stored here must read 0 after set_event.
    o->request_slot = 3;
    o->set_event();
    EXPECT_FALSE(o->is_pending());
    EXPECT_EQ(o->request_slot, 0u);
    o->wait();
    vqd::file_object_free(o);
}

// Slots 0 and 1 match the numbers the two readers carry after a start, and 2 lies past them; all
// three get the same failure code.
TEST_F(FileSystemTest, ReaderStatusIsRefusedWhileIdle) {
    vqd::file_reader_state state{};
    EXPECT_EQ(vqd::file_reader_status(&state, 0), 0x80004005u);
    EXPECT_EQ(vqd::file_reader_status(&state, 1), 0x80004005u);
    EXPECT_EQ(vqd::file_reader_status(&state, 2), 0x80004005u);
}

// A read completion whose file is freed before the callback thread reaches it runs no callback.
std::atomic<int> g_blocker_state{0};
std::atomic<int> g_late_calls{0};

// Occupies the callback thread on purpose. It moves the state from 0 to 1 to tell that it is
// running, then spins until the test sets 2, so read completions issued meanwhile have to queue
// behind it.
void blocking_callback(uint32_t, uint32_t, uint64_t) {
    g_blocker_state = 1;
    while (g_blocker_state.load() != 2) std::this_thread::yield();
}
void late_callback(uint32_t, uint32_t, uint64_t) { ++g_late_calls; }

TEST_F(FileSystemTest, ACompletionOfAFreedFileRunsNoCallback) {
    g_blocker_state = 0;
    g_late_calls = 0;
    vqd::file_object* blocker = vqd::file_object_alloc("blocker");
    // Callbacks are registered and completed under the command value minus one, and the two must
    // agree for the callback to run.
    blocker->set_callback(vqd::kFileCmdRead - 1, &blocking_callback, 0);
    blocker->complete(vqd::kFileCmdRead - 1, 0x40100);
    // Without this wait the late completion could be handled before the blocker holds the thread,
    // and the free would then come too late to matter.
    ASSERT_TRUE(eventually([] { return g_blocker_state.load() == 1; }));

    vqd::file_object* late = vqd::file_object_alloc("late");
    late->set_callback(vqd::kFileCmdRead - 1, &late_callback, 0);
    late->complete(vqd::kFileCmdRead - 1, 0x40100);
    vqd::file_object_free(late);
    g_blocker_state = 2;

    // A third completion behind it shows the queue has been worked through.
    vqd::file_object* probe = vqd::file_object_alloc("probe");
    // The probe counts through the same callback as the freed file: a total of 1 means the probe
    // alone ran, and 2 would mean the freed file's completion ran as well.
    probe->set_callback(vqd::kFileCmdRead - 1, &late_callback, 0);
    probe->complete(vqd::kFileCmdRead - 1, 0x40100);
    ASSERT_TRUE(eventually([] { return g_late_calls.load() == 1; }));
    EXPECT_TRUE(eventually([&] { return (zelk_test::flags_of(probe) & vqd::kFileCallbackPending) == 0; }));
    EXPECT_EQ(g_late_calls.load(), 1);
    vqd::file_object_free(blocker);
    vqd::file_object_free(probe);
}

// Open-type completions run on the completing thread; a completion of another command runs nothing.
std::atomic<uint64_t> g_seen_status{0};
// Packs both arguments into one atomic so that a single load checks them together: status in the
// upper 32 bits, value below, which holds as long as the value fits in 32 bits, as 42 does.
void record_status(uint32_t, uint32_t status, uint64_t value) { g_seen_status = uint64_t{status} << 32 | value; }

TEST_F(FileSystemTest, OnlyTheRegisteredCommandCallsBack) {
    g_seen_status = 0;
    vqd::file_object* o = vqd::file_object_alloc("cb");
    o->set_callback(vqd::kFileCmdOpen - 1, &record_status, 42);
    // The close completion still stores its status in the object, although no callback runs for
    // it.
    o->complete(vqd::kFileCmdClose - 1, 0x30100);
    EXPECT_EQ(g_seen_status.load(), 0u);
    EXPECT_EQ(o->status, 0x30100u);
    o->complete(vqd::kFileCmdOpen - 1, 0x10100);
    EXPECT_EQ(g_seen_status.load(), (uint64_t{0x10100} << 32) | 42);
    EXPECT_EQ(o->flags & (vqd::kFileCallbackPending | vqd::kFileCallbackRunning), 0u);
    EXPECT_EQ(o->callback_thread, 0u);

    // A cancel mark swallows one callback.
    g_seen_status = 0;
    o->flags |= vqd::kFileCancelled;
    o->complete(vqd::kFileCmdOpen - 1, 0x10100);
    EXPECT_EQ(g_seen_status.load(), 0u);
    EXPECT_EQ(o->flags & vqd::kFileCancelled, 0u);
    vqd::file_object_free(o);
}

TEST(FileSystemStart, BackslashesInTheCurrentDirectoryBecomeSlashes) {
    zelk_test::TempDir dir;
    const std::string odd = dir.file("one\\two");
    // On POSIX a backslash is an ordinary character in a name, so this is one directory called
    // one\two, not two nested ones.
    std::filesystem::create_directories(odd);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(odd);
    ASSERT_EQ(vqd::handle_table_init(512), 0u);
    ASSERT_EQ(vqd::time_init(), 0u);
    ASSERT_EQ(vqd::file_system_start(8, 0), 0u);
    // The start has read the current directory by now, so this process-wide setting can be put
    // back before the checks.
    std::filesystem::current_path(before);
    const std::string held = vqd::g_library_context->current_dir;
    EXPECT_EQ(held.substr(held.size() - 8), "/one/two");
    EXPECT_EQ(vqd::g_library_context->current_dir_length, held.size());
    vqd::file_system_stop();
    vqd::handle_table_release();
}

TEST(FileSystemStart, StopThenStartAgainLeavesNoThreadOrHandle) {
    ASSERT_EQ(vqd::handle_table_init(4096), 0u);
    ASSERT_EQ(vqd::time_init(), 0u);
    vqd::library_context& c = *vqd::g_library_context;
    const uint32_t free_handles = c.handle_free_count;
    // The main thread registers on its first engine call and stays registered; count from after that.
    (void)vqd::thread_current_index();
    const uint32_t threads = zelk_test::engine_thread_count();
    // The iterator holds a descriptor of its own while it walks the directory. It is counted in
    // the baseline and in later calls alike, so it cancels out.
    auto open_descriptors = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    const size_t descriptors = open_descriptors();
    zelk_test::TempDir dir;
    const std::string path = dir.write("f.bin", zelk_test::pattern_bytes(1000));
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(vqd::file_system_start(16, 0), 0u) << round;
        EXPECT_NE(c.async_reader0, nullptr);
        EXPECT_NE(c.async_reader1, nullptr);
        EXPECT_NE(c.archive_file_access, nullptr);
        EXPECT_NE(c.decompress_scratch, nullptr);
        EXPECT_EQ(c.async_reader0->number, 0u);
        EXPECT_EQ(c.async_reader1->number, 1u);
        // A file left open, and a request left queued, are both taken down by the stop.
        const uint32_t open_file = vqd::file_open_read(path.c_str());
        ASSERT_NE(open_file, 0u);
        char buffer[1000];
        // The buffer lives on this round's stack, so the stop must be done with the queued read
        // before it returns.
        EXPECT_EQ(vqd::file_request_read(open_file, buffer, sizeof buffer, nullptr, 0, 2), 0u);
        vqd::file_system_stop();
        EXPECT_EQ(c.file_object_block, nullptr);
        EXPECT_EQ(c.async_reader0, nullptr);
        EXPECT_EQ(c.decompress_scratch, nullptr);
        EXPECT_EQ(c.handle_free_count, free_handles) << round;
        EXPECT_EQ(open_descriptors(), descriptors) << round;
        // The thread count is polled, since an ending thread may take a moment to disappear;
        // handles and descriptors must be back at once.
        EXPECT_TRUE(eventually([&] { return zelk_test::engine_thread_count() == threads; })) << round;
    }
    vqd::file_system_stop();  // a second stop does nothing
    vqd::handle_table_release();
}

}  // namespace
