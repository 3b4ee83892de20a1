/*
 * Drives reader 0 of the asynchronous file system with a file access that records its calls and
 * can hold a read. A request enters a numbered queue, the reader thread carries it out in pieces
 * through the current access, sets the file's event, and the callback thread then runs the
 * callback. Most tests that depend on order hold a long read first, so that the reader is known to
 * be busy while other requests are queued, cancelled or drained, and release it afterwards. The
 * checks compare the recorded calls, the status word and the number of bytes done.
 */
#include "engine/system/file_async.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/file_access.h"
#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/lock_word.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::AccessCall;
using zelk_test::eventually;
using zelk_test::pattern_bytes;
using zelk_test::RecordingAccess;

// The callback is a plain function that runs on another thread, so its results go to atomic
// globals, which SetUp clears for each test.
std::atomic<int> g_calls{0};
std::atomic<uint32_t> g_last_status{0};
void count_callback(uint32_t, uint32_t status, uint64_t) {
    // The status is stored before the count, so whoever sees the new count also sees the status
    // that belongs to it.
    g_last_status = status;
    ++g_calls;
}

class FileAsync : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        g_calls = 0;
        g_last_status = 0;
        big_path_ = dir_.write("big.bin", pattern_bytes(200000, 7));
        small_path_ = dir_.write("small.bin", pattern_bytes(1000, 8));
        late_path_ = dir_.write("late.bin", pattern_bytes(1000, 9));
        // The recording access goes in only after the base class has started the file system and
        // with it the regular access.
        saved_ = vqd::file_access_set(access_.get());
    }
    void TearDown() override {
        // The regular access must be back before the base class stops the file system, since the
        // stop destroys whichever access is current. The recording one belongs to access_ and
        // would be freed twice.
        vqd::file_access_set(saved_);
        FileSystemTest::TearDown();
    }
    vqd::file_async_reader* reader0() { return vqd::g_library_context->async_reader0; }
    // Picks out the calls for one file and keeps their order, so other requests in the same test
    // do not disturb the count.
    std::vector<AccessCall> calls_of(uint32_t file) {
        std::vector<AccessCall> out;
        for (const AccessCall& c : access_->calls())
            if (c.file == file) out.push_back(c);
        return out;
    }

    zelk_test::TempDir dir_;
    std::string big_path_, small_path_, late_path_;
    std::unique_ptr<RecordingAccess> access_ = std::make_unique<RecordingAccess>();
    vqd::isl_file_access* saved_ = nullptr;
};

TEST_F(FileAsync, ALongReadGoesInPiecesAndLowerQueuesCutIn) {
    const uint32_t big = vqd::file_open_read(big_path_.c_str());
    const uint32_t small = vqd::file_open_read(small_path_.c_str());
    const uint32_t late = vqd::file_open_read(late_path_.c_str());
    ASSERT_NE(big, 0u);
    ASSERT_NE(small, 0u);
    ASSERT_NE(late, 0u);
    std::vector<char> big_buffer(200000), small_buffer(1000), late_buffer(1000);

    access_->hold(big);
    ASSERT_EQ(vqd::file_request_read(big, big_buffer.data(), 200000, &count_callback, 0, 3), 0u);
    // Without this wait the reader might not have begun the long read, and the requests queued
    // below could be served first.
    ASSERT_TRUE(access_->wait_held());
    vqd::file_reader_state state{};
    ASSERT_EQ(vqd::file_reader_status(&state, 0), 0u);
    // The reader reports the size of the whole request, not that of the piece it is working on.
    EXPECT_EQ(state.size, 200000u);
    EXPECT_EQ(std::string(state.path), big_path_);
    EXPECT_EQ(vqd::file_status_state(vqd::file_request_status(big)), vqd::kFileStateRunning);

    ASSERT_EQ(vqd::file_request_read(late, late_buffer.data(), 1000, &count_callback, 0, 4), 0u);
    ASSERT_EQ(vqd::file_request_read(small, small_buffer.data(), 1000, &count_callback, 0, 0), 0u);
    EXPECT_EQ(vqd::file_request_status(small), 0x40200u);
    access_->release();
    for (uint32_t f : {big, small, late}) vqd::file_request_sync(f);
    // The sync returns once the event is set, which can be before the callback has run, so the
    // count is waited for separately.
    ASSERT_TRUE(eventually([] { return g_calls.load() == 3; }));

    const std::vector<AccessCall> calls = access_->calls();
    // 200000 bytes are 3 pieces of 65536 and a rest of 3392. The reader looks at its queues
    // between pieces: the read in queue 0 gets in after the first piece of the one in queue 3,
    // while the read in queue 4 waits for all of it although it was submitted before the small
    // one.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {big, 65536}, {small, 1000}, {big, 65536}, {big, 65536}, {big, 3392}, {late, 1000}};
    ASSERT_EQ(calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(calls[i].file, want[i].first) << i;
        EXPECT_EQ(calls[i].count, want[i].second) << i;
    }
    EXPECT_EQ(std::string(big_buffer.data(), big_buffer.size()), pattern_bytes(200000, 7));
    EXPECT_EQ(std::string(small_buffer.data(), small_buffer.size()), pattern_bytes(1000, 8));
    EXPECT_EQ(vqd::file_request_status(big), 0x40100u);
    EXPECT_EQ(zelk_test::done_of(vqd::file_object_get(big)), 200000u);
    for (uint32_t f : {big, small, late}) EXPECT_EQ(vqd::file_close(f), 0u);
}

TEST_F(FileAsync, AReadPastTheEndStopsAfterOneShortPiece) {
    const uint32_t f = vqd::file_open_read(small_path_.c_str());
    // From 960 only 40 of the 1000 bytes are left. The read still ends with the status of a
    // complete one, so the shortfall shows only in the number of bytes done.
    ASSERT_EQ(vqd::file_seek(f, 960, 0), 960);
    char buffer[100];
    ASSERT_EQ(vqd::file_request_read(f, buffer, 100, nullptr, 0, 0), 0u);
    vqd::file_request_sync(f);  // (the read may have ended already)
    EXPECT_EQ(vqd::file_request_status(f), 0x40100u);
    EXPECT_EQ(zelk_test::done_of(vqd::file_object_get(f)), 40u);
    // The short piece ends the request; the reader does not read again just to be told that it is
    // at the end.
    EXPECT_EQ(calls_of(f).size(), 1u);
    EXPECT_EQ(std::memcmp(buffer, pattern_bytes(1000, 8).data() + 960, 40), 0);
    vqd::file_close(f);
}

TEST_F(FileAsync, AFileThatShrankAfterItsOpenEndsTheReadAtItsNewEnd) {
    const uint32_t f = vqd::file_open_read(small_path_.c_str());
    // The file had 1000 bytes when it was opened. The end comes from what the read delivers, so
    // 500 bytes are done and the request ends without an error.
    std::filesystem::resize_file(small_path_, 500);
    char buffer[1000];
    ASSERT_EQ(vqd::file_request_read(f, buffer, 1000, nullptr, 0, 0), 0u);
    vqd::file_request_sync(f);  // (the read may have ended already)
    EXPECT_EQ(vqd::file_request_status(f), 0x40100u);
    EXPECT_EQ(zelk_test::done_of(vqd::file_object_get(f)), 500u);
    vqd::file_close(f);
}

TEST_F(FileAsync, CancellingAQueuedReadSetsTheEventAtOnce) {
    const uint32_t big = vqd::file_open_read(big_path_.c_str());
    const uint32_t small = vqd::file_open_read(small_path_.c_str());
    std::vector<char> buffer(200000);
    char small_buffer[1000];
    access_->hold(big);
    ASSERT_EQ(vqd::file_request_read(big, buffer.data(), 200000, nullptr, 0, 0), 0u);
    ASSERT_TRUE(access_->wait_held());
    ASSERT_EQ(vqd::file_request_read(small, small_buffer, 1000, &count_callback, 0, 0), 0u);
    EXPECT_TRUE(vqd::file_object_get(small)->is_pending());

    // The reader is held in the other file, so this request is still in its queue and the cancel
    // can finish without the reader. That is why the pending state is checked right away, with no
    // wait.
    EXPECT_EQ(reader0()->cancel(small), 0u);
    EXPECT_FALSE(vqd::file_object_get(small)->is_pending());
    // The low byte 0x89 is the same as for a running read that is cancelled, 0x40189; the byte
    // above it differs, 4 here and 1 there.
    EXPECT_EQ(vqd::file_request_status(small), 0x40489u);
    EXPECT_EQ(vqd::file_request_sync(small), 1u);

    access_->release();
    vqd::file_request_sync(big);
    vqd::file_async_reader* r = reader0();
    // The request's node returns to the free list only after the reader gets going again, so the
    // count is polled, under the list's lock. A node that never came back would keep it below
    // node_count. Afterwards the reader is done with the cancelled request, and the checks that
    // follow can rely on that.
    EXPECT_TRUE(eventually([&] {
        vqd::spin_lock(&r->free_nodes.lock);
        const bool all = r->free_nodes.count == r->node_count;
        vqd::spin_unlock(&r->free_nodes.lock);
        return all;
    }));
    EXPECT_EQ(g_calls.load(), 0);
    EXPECT_TRUE(calls_of(small).empty());
    EXPECT_EQ(reader0()->cancel(small), 1u);  // no request any more
    vqd::file_close(big);
    vqd::file_close(small);
}

TEST_F(FileAsync, CancellingARunningReadWaitsUntilTheReaderStopsIt) {
    const uint32_t big = vqd::file_open_read(big_path_.c_str());
    std::vector<char> buffer(200000);
    access_->hold(big);
    ASSERT_EQ(vqd::file_request_read(big, buffer.data(), 200000, &count_callback, 0, 1), 0u);
    ASSERT_TRUE(access_->wait_held());

    std::atomic<bool> returned{false};
    std::atomic<uint32_t> result{99};
    // The cancel blocks until the reader leaves its current piece, and that piece ends only with
    // the release below. Called on the test's own thread it would never return.
    std::thread canceller([&] {
        result = reader0()->cancel(big);
        returned = true;
    });
    // Gives the cancel time to return too early, which the next check would catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    access_->release();
    canceller.join();
    EXPECT_EQ(result.load(), 0u);
    EXPECT_EQ(vqd::file_request_status(big), 0x40189u);
    // The first piece ran to its end, and the remaining three were never read.
    EXPECT_EQ(calls_of(big).size(), 1u);
    // A callback that should not come would arrive on the other thread, so it is given a moment to
    // show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_calls.load(), 0);
    vqd::file_close(big);
}

TEST_F(FileAsync, ACloseCannotBeCancelled) {
    const uint32_t big = vqd::file_open_read(big_path_.c_str());
    const uint32_t small = vqd::file_open_read(small_path_.c_str());
    std::vector<char> buffer(200000);
    access_->hold(big);
    ASSERT_EQ(vqd::file_request_read(big, buffer.data(), 200000, nullptr, 0, 0), 0u);
    ASSERT_TRUE(access_->wait_held());
    ASSERT_EQ(vqd::file_request_close(small, nullptr, 0, 0), 0u);
    // A queued close is refused and still carried out: the handle stops naming an object soon
    // after the release. From then on a cancel returns 1, as for a file with no request.
    EXPECT_EQ(reader0()->cancel(small), 0x80004005u);
    access_->release();
    vqd::file_request_sync(big);
    EXPECT_TRUE(eventually([&] { return vqd::file_object_get(small) == nullptr; }));
    EXPECT_EQ(reader0()->cancel(small), 1u);
    EXPECT_EQ(reader0()->request_status(small), 0u);
    vqd::file_close(big);
}

TEST_F(FileAsync, ADeferredOpenWaitsAboutASecond) {
    // The object is set up by hand, because the deferred flag and the callback have to be in place
    // before the reader sees the command.
    vqd::file_object* o = vqd::file_object_alloc(small_path_.c_str());
    const uint32_t f = o->handle;
    o->flags |= vqd::kFileDeferred;
    o->set_callback(0, &count_callback, 0);
    // The reset must come before the submit. Done later, it could wipe out a completion that had
    // already been signalled, and the wait would not end.
    o->reset_event();
    const auto start = std::chrono::steady_clock::now();
    reader0()->submit(f, vqd::kFileCmdOpen, 0);
    o->wait();
    const auto waited = std::chrono::steady_clock::now() - start;
    // The bound lies a little under a second to leave room for timer inaccuracy.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    // The event is set before the callback runs.
    EXPECT_TRUE(eventually([] { return g_last_status.load() == 0x10100u; }));
    EXPECT_NE(zelk_test::flags_of(o) & vqd::kFileOpenRead, 0u);

    // Once a wait has run out, the next deferred command runs at once: a missing path gives 129.
    vqd::file_object* missing = vqd::file_object_alloc(dir_.file("none.bin").c_str());
    missing->flags |= vqd::kFileDeferred;
    missing->reset_event();
    // Comparing this count before and after tells whether the command was held back without
    // measuring time, which would be unreliable under load. The reader thread changes the field,
    // hence the atomic access to it.
    const uint32_t windows = std::atomic_ref<uint32_t>(reader0()->hold_windows).load(std::memory_order_acquire);
    reader0()->submit(missing->handle, vqd::kFileCmdOpen, 0);
    missing->wait();
    // No second hold window began: the command was served without being held back.
    EXPECT_EQ(std::atomic_ref<uint32_t>(reader0()->hold_windows).load(std::memory_order_acquire), windows);
    // The low byte 0x81 is the error 129; the rest equals the 0x10100 of the open that succeeded.
    EXPECT_EQ(zelk_test::status_of(missing), 0x10181u);
    vqd::file_object_free(missing);
    vqd::file_close(f);
}

TEST_F(FileAsync, AQueueIndexPastTheLastTakesTheLast) {
    const uint32_t f = vqd::file_open_read(small_path_.c_str());
    char buffer[1000];
    // An index that is too large is not an error: the request is accepted and completes normally.
    ASSERT_EQ(vqd::file_request_read(f, buffer, 1000, nullptr, 0, 77), 0u);
    vqd::file_request_sync(f);  // (the read may have ended already)
    EXPECT_EQ(vqd::file_request_status(f), 0x40100u);
    vqd::file_close(f);
}

TEST_F(FileAsync, TheStopDrainsQueuedRequests) {
    const uint32_t big = vqd::file_open_read(big_path_.c_str());
    const uint32_t small = vqd::file_open_read(small_path_.c_str());
    std::vector<char> buffer(200000);
    char small_buffer[1000];
    access_->hold(big);
    ASSERT_EQ(vqd::file_request_read(big, buffer.data(), 200000, &count_callback, 0, 0), 0u);
    ASSERT_TRUE(access_->wait_held());
    // This read waits in a later queue behind the held one, so it has not begun when the stop is
    // called.
    ASSERT_EQ(vqd::file_request_read(small, small_buffer, 1000, &count_callback, 0, 5), 0u);
    // The stop waits for the reader, which is stuck in the held read, so the release has to come
    // from another thread.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        access_->release();
    });
    vqd::file_access_set(saved_);  // the stop destroys the current file access, not the test's
    // Reader 0 reads its file access afresh per command: the rest of the work goes through the disk's.
    vqd::file_system_stop();
    release.join();
    // Both buffers are full, so the stop finished the running read and the queued one instead of
    // dropping them.
    EXPECT_EQ(std::string(small_buffer, 1000), pattern_bytes(1000, 8));
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), pattern_bytes(200000, 7));
    EXPECT_EQ(g_calls.load(), 2);  // the callback thread ran both before it ended
    ASSERT_EQ(vqd::file_system_start(kObjects, 0), 0u);  // for the tear-down
    // The stop destroyed the access that saved_ pointed to. TearDown installs saved_ again, so it
    // has to name the one made by the new start.
    saved_ = vqd::file_access_get();
}

}  // namespace
