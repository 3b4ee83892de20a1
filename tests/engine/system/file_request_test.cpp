/*
 * Exercises file handles both through calls that return when the work is done and through requests
 * that report to a callback. The callbacks are plain functions that store what they are told in
 * global atomics, and the tests wait on a counter there before they read the rest. A status word
 * holds the command above bit 16, the state in the next byte and the result in the low byte, so
 * 0x10184 is an open that is done with result 132. Tests that need a request to stay pending
 * install an access object that holds a read until it is released.
 */
#include "engine/system/file_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/file_access.h"
#include "engine/system/file_async.h"
#include "engine/system/par_archive.h"
#include "engine/base/path.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::eventually;
using zelk_test::pattern_bytes;

// Completions seen by the callbacks of one test, in order.
struct Seen {
    // Written last by the callback, so a test that has seen the count rise can read the file and
    // status of that completion.
    std::atomic<int> count{0};
    std::atomic<uint32_t> file{0};
    std::atomic<uint32_t> status{0};
};
// Global because the callback is a plain function without captures; the fixture clears it before
// each test, as the tests of one run share it.
Seen g_seen;

// The order matters: were the count raised first, a waiting test could wake and read the file or
// status of the completion before this one.
void remember(uint32_t file, uint32_t status, uint64_t) {
    g_seen.file = file;
    g_seen.status = status;
    ++g_seen.count;
}

class FileRequest : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        g_seen.count = 0;
        g_seen.file = 0;
        g_seen.status = 0;
        // 5000 bytes from seed 3; the tests call pattern_bytes with the same arguments again to
        // get the expected content.
        path_ = dir_.write("data.bin", pattern_bytes(5000, 3));
    }
    zelk_test::TempDir dir_;
    std::string path_;
};

TEST_F(FileRequest, SynchronousCallsReadSeekAndSize) {
    const uint32_t f = vqd::file_open_read(path_.c_str());
    ASSERT_NE(f, 0u);
    EXPECT_EQ(vqd::file_get_size(f), 5000);
    char buffer[100];
    EXPECT_EQ(vqd::file_read(f, buffer, 100), 100);
    EXPECT_EQ(std::memcmp(buffer, pattern_bytes(5000, 3).data(), 100), 0);
    // The second read continues where the first ended, so it is compared from byte 100 and leaves
    // the position at 200.
    EXPECT_EQ(vqd::file_read(f, buffer, 100), 100);
    EXPECT_EQ(std::memcmp(buffer, pattern_bytes(5000, 3).data() + 100, 100), 0);

    struct Case {
        int64_t offset;
        uint32_t origin;
        int64_t want;
    };
    // Origin 0 counts from the start, 1 from the current position, and the unlisted value 7 acts
    // like 1. The rows depend on their order: 4000, then -100 gives 3900, then 200 gives 4100.
    // Results are clamped to the range 0 to 5000, so 5010 gives 5000 and -9999 gives 0.
    const Case cases[] = {{-10, 0, 0}, {5010, 0, 5000}, {4000, 0, 4000}, {-100, 1, 3900}, {200, 7, 4100}, {-9999, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(vqd::file_seek(f, c.offset, c.origin), c.want) << c.offset;
    EXPECT_EQ(vqd::file_seek(f, 4990, 0), 4990);
    // Only 10 bytes lie between 4990 and the end at 5000, so the read is cut to them and does not
    // fail.
    EXPECT_EQ(vqd::file_read(f, buffer, 100), 10);
    EXPECT_EQ(vqd::file_write(f, buffer, 10), -1);  // not open for writing
    EXPECT_EQ(vqd::file_close(f), 0u);
    // The handle value is stale from here on: a second close reports an error, and read, size and
    // seek give -1.
    EXPECT_EQ(vqd::file_close(f), 0x80004005u);
    EXPECT_EQ(vqd::file_read(f, buffer, 1), -1);
    EXPECT_EQ(vqd::file_get_size(f), -1);
    EXPECT_EQ(vqd::file_seek(f, 0, 0), -1);
    EXPECT_EQ(vqd::file_open_read(dir_.file("missing").c_str()), 0u);
}

// A path deeper than the tree's component array, lying on disk below a mounted pack: the pack refuses it
// unless it was mounted transparent, and with nothing mounted the disk serves it.
TEST_F(FileRequest, APathDeeperThanTheTreeHoldsIsRefusedBelowAPack) {
    std::string below;
    for (int i = 0; i < 34; ++i) below += "d/";
    const std::string deep = dir_.write("pack/" + below + "f.bin", "on disk");
    char mount_path[vqd::kPathChars];
    vqd::path_normalize(mount_path, vqd::kPathChars, dir_.file("pack").c_str());
    std::string pack = zelk_test::write_par({{"g.bin", "in pack"}});
    // Words of 64 bits give the pack an aligned buffer, with its size rounded up to whole words:
    // 20 bytes take (20 + 7) / 8 = 3 words. It is declared ahead of the loop and so outlives each
    // mount.
    std::vector<uint64_t> block((pack.size() + 7) / 8);
    std::memcpy(block.data(), pack.data(), pack.size());

    struct Case {
        bool mounted;
        uint32_t flags;
        bool from_disk;
    };
    // The same path is tried with nothing mounted, below an opaque pack, and below a transparent
    // one; only the opaque pack hides the file on disk.
    const Case cases[] = {{false, 0, true}, {true, 0, false}, {true, vqd::kArchiveTransparent, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mounted " << c.mounted << " flags " << c.flags);
        uint32_t archive = 0;
        if (c.mounted) {
            archive = vqd::archive_mount(mount_path, block.data(), pack.size(), 0, vqd::kArchiveOnMemory | c.flags);
            ASSERT_NE(archive, 0u);
            ASSERT_TRUE(vqd::file_exists(dir_.file("pack/g.bin").c_str()));  // served by the pack
        }
        EXPECT_EQ(vqd::file_exists(deep.c_str()), c.from_disk);
        const uint32_t f = vqd::file_open_read(deep.c_str());
        EXPECT_EQ(f != 0, c.from_disk);
        if (f != 0) {
            EXPECT_EQ(vqd::file_close(f), 0u);
        }
        // Cleared in each round, because the wait below looks for a count of exactly 1.
        g_seen.count = 0;
        const uint32_t a = vqd::file_request_open(deep.c_str(), &remember, 0, 0);
        ASSERT_TRUE(eventually([] { return g_seen.count.load() == 1; }));
        if (c.from_disk) {
            EXPECT_EQ(g_seen.status.load(), 0x10100u);
            ASSERT_NE(a, 0u);
            vqd::file_request_close(a, nullptr, 0, 0);
        } else {
            // This refusal gives back no handle, so there is nothing to close, yet the callback is
            // still told. 65921 is 0x10181: an open, done, with result 129.
            EXPECT_EQ(a, 0u);
            EXPECT_EQ(g_seen.status.load(), 65921u);  // not found below the pack, the disk untried
        }
        // Unmounted within the round, so that the next case starts without this pack over the
        // directory.
        if (archive != 0) {
            EXPECT_EQ(vqd::archive_unmount(archive), 0u);
        }
    }
}

TEST_F(FileRequest, WritingCreatesExistsAndRemoves) {
    const std::string out = dir_.file("out.bin");
    EXPECT_FALSE(vqd::file_exists(out.c_str()));
    const uint32_t f = vqd::file_create_for_write(out.c_str());
    ASSERT_NE(f, 0u);
    EXPECT_EQ(vqd::file_write(f, "hello world", 11), 11);
    EXPECT_EQ(vqd::file_get_size(f), 11);
    // A write handle seeks within what has been written, and writes there.
    EXPECT_EQ(vqd::file_seek(f, 100, 0), 11);
    // Offset 6 is the start of "world"; the five bytes written there replace it and leave the
    // length at 11.
    EXPECT_EQ(vqd::file_seek(f, 6, 0), 6);
    EXPECT_EQ(vqd::file_write(f, "WORLD", 5), 5);
    char buffer[4];
    EXPECT_EQ(vqd::file_read(f, buffer, 4), -1);  // not open for reading
    EXPECT_EQ(vqd::file_close(f), 0u);
    EXPECT_EQ(dir_.read("out.bin"), "hello WORLD");
    EXPECT_TRUE(vqd::file_exists(out.c_str()));
    EXPECT_TRUE(vqd::file_remove(out.c_str()));
    EXPECT_FALSE(vqd::file_exists(out.c_str()));

    const std::string sub = dir_.file("sub");
    EXPECT_TRUE(vqd::dir_create(sub.c_str()));
    EXPECT_TRUE(vqd::dir_create(sub.c_str()));  // already there
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    EXPECT_TRUE(vqd::dir_remove(sub.c_str()));
    // Removing a directory that is gone fails, while creating one that exists succeeds; creating
    // also fails when the parent is missing, as no intermediate directories are made.
    EXPECT_FALSE(vqd::dir_remove(sub.c_str()));
    EXPECT_FALSE(vqd::dir_create(dir_.file("no/such/parent").c_str()));
}

TEST_F(FileRequest, AsynchronousOpenReadAndClose) {
    const uint32_t f = vqd::file_request_open(path_.c_str(), &remember, 0, 2);
    ASSERT_NE(f, 0u);
    // The result is not checked, because the open may already have ended and left nothing to wait
    // for. The callback is awaited separately.
    vqd::file_request_sync(f);
    ASSERT_TRUE(eventually([] { return g_seen.count.load() == 1; }));
    EXPECT_EQ(g_seen.file.load(), f);
    EXPECT_EQ(g_seen.status.load(), 0x10100u);
    EXPECT_EQ(vqd::file_get_size(f), 5000);

    std::vector<char> buffer(5000);
    ASSERT_EQ(vqd::file_request_read(f, buffer.data(), 5000, &remember, 0, 2), 0u);
    ASSERT_TRUE(eventually([] { return g_seen.count.load() == 2; }));
    EXPECT_EQ(g_seen.status.load(), 0x40100u);
    EXPECT_EQ(std::string(buffer.data(), 5000), pattern_bytes(5000, 3));

    ASSERT_EQ(vqd::file_request_close(f, &remember, 0, 2), 0u);
    ASSERT_TRUE(eventually([] { return g_seen.count.load() == 3; }));
    EXPECT_EQ(g_seen.status.load(), 0x30100u);
    // The close callback can run before the object is released, so the handle is polled until it
    // no longer resolves.
    EXPECT_TRUE(eventually([&] { return vqd::file_object_get(f) == nullptr; }));
}

TEST_F(FileRequest, AFailedAsynchronousOpenHandsBackTheLiveHandle) {
    const uint32_t f = vqd::file_request_open(dir_.file("missing").c_str(), &remember, 0, 0);
    // Unlike an open that finds no free object, an open of a missing file still yields a handle,
    // and the failure arrives in the status: 0x10184 carries result 132.
    ASSERT_NE(f, 0u);
    ASSERT_TRUE(eventually([] { return g_seen.count.load() == 1; }));
    EXPECT_EQ(g_seen.status.load(), 0x10184u);
    EXPECT_EQ(g_seen.file.load(), f);
    // The caller closes it; nothing was open, so the close completes at once.
    EXPECT_EQ(vqd::file_request_close(f, &remember, 0, 0), 0u);
    // Read without waiting: the callback has run by the time the request returns, and the object
    // is already gone.
    EXPECT_EQ(g_seen.status.load(), 0x30100u);
    EXPECT_EQ(vqd::file_object_get(f), nullptr);
}

TEST_F(FileRequest, RefusalsReachTheCallback) {
    auto access = std::make_unique<zelk_test::RecordingAccess>();
    // The previous access object is kept and put back below, before the unique_ptr destroys the
    // recording one.
    vqd::isl_file_access* saved = vqd::file_access_set(access.get());
    const uint32_t f = vqd::file_open_read(path_.c_str());
    char buffer[16];
    // A second read while one is pending is refused; the first completes normally.
    access->hold(f);
    ASSERT_EQ(vqd::file_request_read(f, buffer, 16, &remember, 0, 0), 0u);
    ASSERT_TRUE(access->wait_held());
    EXPECT_EQ(vqd::file_request_read(f, buffer, 16, &remember, 0, 0), 0x80004005u);
    // The refusal is reported during the call itself, with result 134, so the count is 1 while the
    // first read is still held. Its own completion then makes it 2.
    EXPECT_EQ(g_seen.status.load(), 0x40100u | 134u);
    EXPECT_EQ(g_seen.count.load(), 1);
    access->release();
    ASSERT_TRUE(eventually([] { return g_seen.count.load() == 2; }));
    EXPECT_EQ(g_seen.status.load(), 0x40100u);
    EXPECT_EQ(std::memcmp(buffer, pattern_bytes(5000, 3).data(), 16), 0);
    vqd::file_access_set(saved);

    // Result 133 covers a handle that cannot serve the request: here one opened for reading only,
    // further down one that is already closed.
    EXPECT_EQ(vqd::file_request_write(f, buffer, 16, &remember, 0, 0), 0x80004005u);
    EXPECT_EQ(g_seen.status.load(), 0x50100u | 133u);
    EXPECT_EQ(vqd::file_close(f), 0u);
    EXPECT_EQ(vqd::file_request_read(f, buffer, 16, &remember, 0, 0), 0x80004005u);
    EXPECT_EQ(g_seen.status.load(), 0x40100u | 133u);
    EXPECT_EQ(vqd::file_request_close(f, &remember, 0, 0), 0x80004005u);
    EXPECT_EQ(g_seen.status.load(), 0x30185u);
    // The callback gets the stale handle value as the caller passed it, not zero.
    EXPECT_EQ(g_seen.file.load(), f);
    EXPECT_EQ(vqd::file_request_sync(f), 0x80004005u);
    EXPECT_EQ(vqd::file_request_wait(f), 0x80004005u);
    EXPECT_EQ(vqd::file_request_status(f), 0u);
    EXPECT_EQ(vqd::file_wait_idle(f), nullptr);
    EXPECT_FALSE(vqd::file_callbacks_suppressed(f));
}

TEST_F(FileRequest, NoFreeFileObjectGives130) {
    // Opens until a handle of 0 shows that the objects have run out; the handles are kept so that
    // they stay in use for the checks below.
    std::vector<uint32_t> open;
    while (uint32_t f = vqd::file_open_read(path_.c_str())) open.push_back(f);
    EXPECT_EQ(open.size(), kObjects);
    EXPECT_EQ(vqd::file_request_open(path_.c_str(), &remember, 0, 0), 0u);
    EXPECT_EQ(g_seen.status.load(), 0x10182u);
    EXPECT_EQ(g_seen.file.load(), 0u);
    // Starts at 1 so that the check can tell that the failed call wrote a zero handle.
    uint32_t out = 1;
    EXPECT_EQ(vqd::file_request_open_rc(&out, path_.c_str(), &remember, 0, 0), 0x80004005u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(vqd::file_request_open_write(dir_.file("w").c_str(), &remember, 0, 0), 0u);
    EXPECT_EQ(g_seen.status.load(), 0x20182u);
    for (uint32_t f : open) vqd::file_close(f);
}

TEST_F(FileRequest, AsynchronousWrite) {
    const std::string out = dir_.file("async.bin");
    const uint32_t f = vqd::file_request_open_write(out.c_str(), &remember, 0, 1);
    ASSERT_NE(f, 0u);
    ASSERT_TRUE(eventually([] { return g_seen.count.load() == 1; }));
    EXPECT_EQ(g_seen.status.load(), 0x20100u);
    const std::string text = pattern_bytes(70000, 5);
    ASSERT_EQ(vqd::file_request_write(f, text.data(), 70000, &remember, 0, 1), 0u);
    ASSERT_TRUE(eventually([] { return g_seen.count.load() == 2; }));
    EXPECT_EQ(g_seen.status.load(), 0x50100u);
    // The callback has already run twice; waiting on a request that has finished still returns 0,
    // and the handle stays open for the close.
    EXPECT_EQ(vqd::file_request_wait(f), 0u);
    EXPECT_EQ(vqd::file_close(f), 0u);
    EXPECT_EQ(dir_.read("async.bin"), text);
}

// Closing from inside the file's own read callback completes and frees the object only afterwards.
struct CloseInside {
    // 99 is a value the test does not expect from the close, so a callback that never ran cannot
    // pass for a success of 0.
    std::atomic<uint32_t> close_result{99};
    std::atomic<bool> object_alive_during{false};
    std::atomic<int> closes{0};
    std::atomic<uint32_t> close_status{0};
};
CloseInside g_inside;

void close_status_callback(uint32_t, uint32_t status, uint64_t) {
    // Stored before the counter rises, because the test reads the status as soon as it sees one
    // close.
    g_inside.close_status = status;
    ++g_inside.closes;
}
void close_from_read(uint32_t file, uint32_t, uint64_t) {
    g_inside.close_result = vqd::file_request_close(file, &close_status_callback, 0, 0);
    // Looked up after the close request has returned: the object must still resolve, since the
    // running callback belongs to it.
    g_inside.object_alive_during = vqd::file_object_get(file) != nullptr;
}

TEST_F(FileRequest, ACloseInsideTheReadCallbackDoesNotDeadlock) {
    // A file on disk (reader 0) and a member of a mounted archive (reader 1).
    const std::string par = dir_.write("closing.par", zelk_test::write_par({{"m.bin", pattern_bytes(3000, 8)}}));
    const uint32_t archive = vqd::archive_load_sync(par.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, 0u);
    const std::string member = dir_.file("closing/m.bin");
    for (const std::string& path : {path_, member}) {
        SCOPED_TRACE(path);
        g_inside.closes = 0;
        g_inside.close_status = 0;
        g_inside.close_result = 99;
        g_inside.object_alive_during = false;
        const uint32_t f = vqd::file_open_read(path.c_str());
        ASSERT_NE(f, 0u);
        // Proves that the two rounds really take different routes: the flag must be set for the
        // archive member and clear for the file on disk.
        EXPECT_EQ((zelk_test::flags_of(vqd::file_object_get(f)) & vqd::kFileArchiveMember) != 0, path == member);
        char buffer[64];
        ASSERT_EQ(vqd::file_request_read(f, buffer, 64, &close_from_read, 0, 0), 0u);
        // Waiting for the close callback is enough to read what the read callback stored, because
        // the close completes only after that callback has returned.
        ASSERT_TRUE(eventually([] { return g_inside.closes.load() == 1; }));
        EXPECT_EQ(g_inside.close_result.load(), 0u);
        EXPECT_EQ(g_inside.close_status.load(), 0x30100u);
        EXPECT_TRUE(g_inside.object_alive_during.load());
        EXPECT_TRUE(eventually([&] { return vqd::file_object_get(f) == nullptr; }));
    }
    EXPECT_EQ(vqd::archive_unmount(archive), 0u);
}

// request_wait cancels a read held in the reader and keeps its callback from running.
std::atomic<int> g_wait_calls{0};
void count_only(uint32_t, uint32_t, uint64_t) { ++g_wait_calls; }

TEST_F(FileRequest, WaitCancelsAndSuppresses) {
    g_wait_calls = 0;
    const std::string big = dir_.write("big.bin", pattern_bytes(300000, 2));
    auto access = std::make_unique<zelk_test::RecordingAccess>();
    vqd::isl_file_access* saved = vqd::file_access_set(access.get());
    const uint32_t f = vqd::file_open_read(big.c_str());
    std::vector<char> buffer(300000);
    access->hold(f);
    ASSERT_EQ(vqd::file_request_read(f, buffer.data(), 300000, &count_only, 0, 0), 0u);
    ASSERT_TRUE(access->wait_held());
    // The main thread is about to block in the wait, so another thread must let the held read go.
    // The 20 ms give the wait time to ask for the cancel first; a read released earlier could end
    // normally.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        access->release();
    });
    EXPECT_EQ(vqd::file_request_wait(f), 0u);
    later.join();
    // The wait ends the request but not the handle: the object still resolves, holds the cancelled
    // result 137, and needs its own close.
    EXPECT_FALSE(vqd::file_object_get(f)->is_pending());
    EXPECT_EQ(vqd::file_status_result(vqd::file_request_status(f)), 137u);
    EXPECT_EQ(vqd::file_close(f), 0u);
    // Checked after the close as well as the wait, so a callback that came late from either would
    // be counted.
    EXPECT_EQ(g_wait_calls.load(), 0);
    vqd::file_access_set(saved);
}

// Many threads open, read and close their own files at once, synchronously and by request.
TEST_F(FileRequest, ManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::vector<std::string> paths;
    for (int t = 0; t < kThreads; ++t)
        paths.push_back(dir_.write("t" + std::to_string(t) + ".bin", pattern_bytes(70000 + t * 100, t + 1)));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own length and seed, 70000 bytes for thread 0 up to 70700 for
            // thread 7, so data that reached the wrong buffer shows up as a mismatch.
            const std::string want = pattern_bytes(70000 + t * 100, t + 1);
            std::vector<char> buffer(want.size());
            for (int round = 0; round < kRounds; ++round) {
                uint32_t f;
                // Odd rounds open by request, and rounds divisible by 3 close by request, so all
                // four pairings occur: round 0 opens directly and closes by request, 1 the
                // reverse, 2 does both directly, 3 both by request.
                if (round & 1) {
                    f = vqd::file_request_open(paths[t].c_str(), nullptr, 0, static_cast<uint32_t>(t % 6));
                    // The open must have ended before the read below uses the handle.
                    vqd::file_request_sync(f);
                } else {
                    f = vqd::file_open_read(paths[t].c_str());
                }
                if (f == 0) {
                    ++failures;
                    continue;
                }
                const int64_t got = vqd::file_read(f, buffer.data(), static_cast<uint32_t>(buffer.size()));
                // The length is compared first, so a failed or short read counts as a failure
                // without looking at the buffer.
                if (got != static_cast<int64_t>(want.size()) || std::memcmp(buffer.data(), want.data(), want.size()))
                    ++failures;
                if (round % 3 == 0) {
                    // Nobody waits for this close, so its object may still be in use when the
                    // thread ends.
                    vqd::file_request_close(f, nullptr, 0, static_cast<uint32_t>(t % 6));
                } else {
                    vqd::file_request_wait(f);
                    if (vqd::file_close(f) != 0) ++failures;
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    // Every object comes back once the queued closes have run.
    std::vector<uint32_t> all;
    // Each attempt opens as many files as it can and keeps them in the list, so the total grows as
    // queued closes give objects back. Reaching kObjects shows that none was lost.
    EXPECT_TRUE(eventually([&] {
        while (uint32_t f = vqd::file_open_read(path_.c_str())) all.push_back(f);
        return all.size() == kObjects;
    }));
    for (uint32_t f : all) vqd::file_close(f);
}

}  // namespace
