/*
 * Exercises CFileManager, whose requests take slots in a ring, are stepped by Update frame by
 * frame, and end in a callback that reports size, result and file. Tests queue reads of small
 * files, or ready buffers that need no disk, then advance the manager with Pump, Update,
 * WaitRequest or Drain. The callback Record appends to a Log in completion order, and the checks
 * read that log. Buffers the manager allocates pass to the test, which frees them. Where a request
 * must be caught halfway, an access object holds its read until a second thread releases it.
 */
#include "src/file/file_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/file_request.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/file_frames.h"
#include "tests/support/par_writer.h"

namespace {

// What completions a test's requests received, in order.
struct Done {
    int tag;
    uint32_t size;
    int32_t result;
    uint32_t file;
};
struct Log {
    std::vector<Done> done;
    std::vector<void*> buffers;  // out pointers of the requests, by tag
};
// Passed as the user pointer of a request, so that the shared callback knows which log to fill and
// under which tag. It is read at completion and must outlive the request; the tests keep tickets
// on the stack and finish their requests before returning.
struct Ticket {
    Log* log;
    int tag;
};

void Record(void* user, uint32_t size, int32_t result, uint32_t file) {
    auto* t = static_cast<Ticket*>(user);
    t->log->done.push_back({t->tag, size, result, file});
}

class FileManagerTest : public file_test::Loaders {
protected:
    // Passes no buffer of its own, so the manager allocates one and stores it through out; the
    // caller has to free it.
    uint16_t Read(const std::string& path, Ticket* t, void** out, bool blocking = false, uint32_t limit = kFileSizeNoLimit,
                  bool indexOnly = false) {
        return files->RequestRead(path.c_str(), nullptr, limit, &Record, t, blocking, out, 0, false, indexOnly);
    }
    void FreeAll(std::vector<void*>& blocks) {
        for (void*& b : blocks) {
            vqd::heap_free(b);
            b = nullptr;
        }
    }
};

// Holds the first read of the file whose path ends in the given name.
class HoldByName : public zelk_test::RecordingAccess {
public:
    explicit HoldByName(std::string name) : name_(std::move(name)) {}
    bool open_read(const char* path, uint32_t file) override {
        const std::string p(path);
        // Without the length test, p.size() - name_.size() would wrap for a shorter path. Holding
        // before the base class opens the file leaves no moment in which its read could run.
        if (p.size() >= name_.size() && p.compare(p.size() - name_.size(), name_.size(), name_) == 0) hold(file);
        return RecordingAccess::open_read(path, file);
    }

private:
    std::string name_;
};

TEST_F(FileManagerTest, ReadsWholeFilesInRingOrderAndCallsBackOnce) {
    const std::string a = dir.write("a.bin", "alpha");
    const std::string b = dir.write("b.bin", "bravo!");
    Log log;
    Ticket ta{&log, 1}, tb{&log, 2};
    void* ba = nullptr;
    void* bb = nullptr;
    EXPECT_EQ(Read(a, &ta, &ba), 0);
    EXPECT_EQ(Read(b, &tb, &bb), 1);
    EXPECT_EQ(files->WriteIndex(), 2);
    Pump();
    ASSERT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[0].tag, 1);
    EXPECT_EQ(log.done[0].size, 5u);
    EXPECT_EQ(log.done[0].result, 1);
    EXPECT_EQ(log.done[0].file, 0u);  // closed: only an index-only read leaves its file open
    EXPECT_EQ(log.done[1].tag, 2);
    EXPECT_EQ(std::string(static_cast<char*>(ba), 5), "alpha");
    EXPECT_EQ(std::string(static_cast<char*>(bb), 6), "bravo!");
    std::vector<void*> blocks{ba, bb};
    FreeAll(blocks);
}

TEST_F(FileManagerTest, MissingEmptyAndBlockingFiles) {
    const std::string empty = dir.write("empty.bin", "");
    const std::string solid = dir.write("solid.bin", "12345678");
    Log log;
    Ticket t1{&log, 1}, t2{&log, 2}, t3{&log, 3};
    // The value 1 is a mark and is never dereferenced: it shows whether the manager wrote the out
    // pointer. For the empty file it must still be there afterwards.
    void* b1 = reinterpret_cast<void*>(1);
    void* b2 = reinterpret_cast<void*>(1);
    void* b3 = nullptr;
    Read(dir.file("missing.bin"), &t1, &b1);
    Read(empty, &t2, &b2);
    Read(solid, &t3, &b3, /*blocking=*/true);
    Pump();
    ASSERT_EQ(log.done.size(), 3u);
    EXPECT_EQ(log.done[0].result, 0);
    EXPECT_EQ(log.done[0].size, 0u);
    EXPECT_EQ(log.done[1].result, 1);  // an empty file is delivered, with nothing allocated
    EXPECT_EQ(log.done[1].size, 0u);
    EXPECT_EQ(b2, reinterpret_cast<void*>(1));
    EXPECT_EQ(log.done[2].result, 1);
    EXPECT_EQ(log.done[2].size, 8u);
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(std::memcmp(b3, "12345678", 8), 0);
    vqd::heap_free(b3);
}

TEST_F(FileManagerTest, CallerBufferGetsTheSmallerOfFileAndBuffer) {
    const std::string path = dir.write("c.bin", "0123456789");
    Log log;
    Ticket t1{&log, 1}, t2{&log, 2};
    char small[4] = {};
    char large[32] = {};
    // The limit doubles as the size of the caller's buffer. The file has 10 bytes: with 4 offered,
    // 4 are read and reported; with 32 offered, the report is 10, the file's own size.
    files->RequestRead(path.c_str(), small, sizeof small, &Record, &t1, false, nullptr, kFileNoHeapCategory, false, false);
    files->RequestRead(path.c_str(), large, sizeof large, &Record, &t2, true, nullptr, kFileNoHeapCategory, false, false);
    Pump();
    ASSERT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[0].size, 4u);
    EXPECT_EQ(std::string(small, 4), "0123");
    EXPECT_EQ(log.done[1].size, 10u);
    EXPECT_EQ(std::string(large, 10), "0123456789");
}

TEST_F(FileManagerTest, NormalFramesFinishOneRequestAndStopAtAYield) {
    // Ready buffers wait for no disk, yet under the normal limit one of them completes per Update.
    // Two updates leave the third buffer queued, and the next part of the test counts on finding
    // it there.
    files->m_stepsPerFrame = kFileManagerNormalSteps;
    Log log;
    Ticket t[3] = {{&log, 0}, {&log, 1}, {&log, 2}};
    char data[2] = {};
    for (Ticket& x : t) files->QueueReadyBuffer("ready", data, 2, &Record, &x);
    files->Update();
    EXPECT_EQ(log.done.size(), 1u);
    files->Update();
    EXPECT_EQ(log.done.size(), 2u);

    // A completion that raises the yield flag ends the frame's stepping.
    files->m_stepsPerFrame = kFileManagerNoStepLimit;
    struct Yield {
        CFileManager* files;
        int calls = 0;
    } y{files};
    files->QueueReadyBuffer("ready", data, 2,
                            [](void* u, uint32_t, int32_t, uint32_t) {
                                auto* p = static_cast<Yield*>(u);
                                ++p->calls;
                                // Set from inside the callback, the flag stops the loop after this
                                // request although no step limit is in force, so t[0] has to wait
                                // for the following Update. The log then holds three entries and
                                // not four, because the yielding request counts in y instead.
                                p->files->m_yieldFlag = 1;
                            },
                            &y);
    files->QueueReadyBuffer("ready", data, 2, &Record, &t[0]);
    files->Update();  // the third ready buffer, then the yielding one
    EXPECT_EQ(log.done.size(), 3u);
    EXPECT_EQ(y.calls, 1);
    EXPECT_EQ(files->m_yieldFlag, 0);  // cleared for the next frame
    files->Update();
    EXPECT_EQ(log.done.size(), 4u);
    EXPECT_EQ(log.done[2].size, 2u);
}

TEST_F(FileManagerTest, CancelledRequestsEndWithNothing) {
    const std::string path = dir.write("x.bin", "data");
    Log log;
    Ticket t1{&log, 1}, t2{&log, 2};
    void* b1 = nullptr;
    char data[2] = {};
    const uint16_t r1 = Read(path, &t1, &b1);
    const uint16_t r2 = files->QueueReadyBuffer("ready", data, 2, &Record, &t2);
    // Cancelling does not swallow the callback: both tickets are still reported once, with result
    // 0, so code that cleans up in its completion is reached either way.
    EXPECT_TRUE(files->CancelRequest(r1));
    EXPECT_TRUE(files->CancelRequest(r2));
    EXPECT_FALSE(files->CancelRequest(64));  // outside the ring
    EXPECT_TRUE(files->CancelRequest(30));   // a free slot: nothing to cancel
    Pump();
    ASSERT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[0].result, 0);
    EXPECT_EQ(log.done[0].size, 0u);
    EXPECT_EQ(b1, nullptr);
    EXPECT_EQ(log.done[1].result, 0);
}

TEST_F(FileManagerTest, ACancelDuringAReadEndsItAndFreesTheBuffer) {
    auto* access = new HoldByName("big.bin");
    delete vqd::file_access_set(access);
    const std::string path = dir.write("big.bin", zelk_test::pattern_bytes(300000));
    Log log;
    Ticket t{&log, 1};
    void* b = nullptr;
    // With loading mode off, Update returns while a read is pending. One that waited for the held
    // read would never come back.
    files->m_loadingMode = 0;
    const uint16_t r = Read(path, &t, &b);
    // The out pointer is filled when the buffer is allocated, before the data has arrived, so a
    // pointer other than null shows that the request is under way. The contents must not be used
    // yet.
    ASSERT_TRUE(zelk_test::eventually([&] {
        files->Update();
        return b != nullptr;
    }));  // allocated, and its read is held in the reader
    ASSERT_TRUE(access->wait_held());
    files->Update();  // a normal frame stops at the pending read
    EXPECT_TRUE(log.done.empty());
    EXPECT_TRUE(files->CancelRequest(r));
    // WaitRequest blocks this thread until the request ends, and the held read has to return
    // first, so the release must come from another thread. The sleep gives the wait time to begin.
    std::thread releaser([access] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        access->release();
    });
    EXPECT_TRUE(files->WaitRequest(r));
    releaser.join();
    ASSERT_EQ(log.done.size(), 1u);
    EXPECT_EQ(log.done[0].result, 0);
    EXPECT_EQ(log.done[0].size, 0u);
    EXPECT_EQ(b, nullptr);  // freed and cleared
    Pump();
}

TEST_F(FileManagerTest, WaitRequestStepsOutOfOrderAndDrainFinishesTheHead) {
    auto* access = new HoldByName("a.bin");
    delete vqd::file_access_set(access);
    const std::string a = dir.write("a.bin", "aa");
    const std::string b = dir.write("b.bin", "bbb");
    Log log;
    Ticket ta{&log, 1}, tb{&log, 2};
    void* ba = nullptr;
    void* bb = nullptr;
    Read(a, &ta, &ba);
    const uint16_t second = Read(b, &tb, &bb);
    // Only the named request is stepped: a was queued earlier but has not started and is not in
    // the log.
    EXPECT_TRUE(files->WaitRequest(second));
    ASSERT_EQ(log.done.size(), 1u);
    EXPECT_EQ(log.done[0].tag, 2);
    EXPECT_FALSE(files->WaitRequest(second));  // completed: nothing to wait for
    EXPECT_FALSE(files->Drain());              // a head not yet started is left alone
    files->m_loadingMode = 0;
    ASSERT_TRUE(zelk_test::eventually([&] {
        files->Update();
        return ba != nullptr;
    }));
    ASSERT_TRUE(access->wait_held());  // the head's read waits in the reader
    std::thread releaser([access] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        access->release();
    });
    EXPECT_TRUE(files->Drain());  // steps the head until it completes
    releaser.join();
    EXPECT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[1].tag, 1);
    // Both callbacks have run, yet the slots stay occupied until they are freed, so requests still
    // count as pending. Each further Drain frees one slot, first a's, then b's, and the one after
    // that finds the ring empty.
    EXPECT_TRUE(files->HasPendingRequests());
    EXPECT_TRUE(files->Drain());  // frees the head
    EXPECT_TRUE(files->Drain());  // frees the completed second
    EXPECT_FALSE(files->Drain());
    EXPECT_FALSE(files->HasPendingRequests());
    std::vector<void*> blocks{ba, bb};
    FreeAll(blocks);
}

TEST_F(FileManagerTest, AFullRingRefusesTheNextRequest) {
    // A separate manager with two slots. The third request is refused with kFileRequestNone, takes
    // no slot and never calls back: two completions are logged, not three.
    CFileManager small(2);
    char data[1] = {};
    Log log;
    Ticket t{&log, 1};
    EXPECT_EQ(small.QueueReadyBuffer("a", data, 1, &Record, &t), 0);
    EXPECT_EQ(small.QueueReadyBuffer("b", data, 1, &Record, &t), 1);
    EXPECT_EQ(small.QueueReadyBuffer("c", data, 1, &Record, &t), kFileRequestNone);
    EXPECT_EQ(small.ActiveRequestCount(), 2);
    small.m_stepsPerFrame = kFileManagerNoStepLimit;
    small.Update();
    EXPECT_FALSE(small.HasPendingRequests());
    EXPECT_EQ(log.done.size(), 2u);
    // The write index wrapped to 0.
    EXPECT_EQ(small.QueueReadyBuffer("d", data, 1, &Record, &t), 0);
    small.CancelAll();
    EXPECT_TRUE(small.WaitAll());
    EXPECT_EQ(log.done.back().result, 0);
}

// The frame-counting tests' helper completes the request the next frame step starts with, and that one
// alone, also once the ring has wrapped.
TEST_F(FileManagerTest, TheOldestRequestCompletesAloneAlsoAfterTheRingWrapped) {
    CFileManager small(4);
    char data[1] = {};
    Log log;
    Ticket skipped{&log, 0}, a{&log, 1}, b{&log, 2}, c{&log, 3};
    // Three finished requests push the write index to 3, the last of the four slots. The next
    // three then land in 3, 0 and 1, so the oldest request has the highest index, and a helper
    // that took the lowest one would complete b.
    for (int i = 0; i < 3; ++i) small.QueueReadyBuffer("x", data, 1, &Record, &skipped);
    small.WaitAll();
    EXPECT_FALSE(zelk_test::CompleteOldestRequest(small));
    EXPECT_EQ(small.QueueReadyBuffer("a", data, 1, &Record, &a), 3);
    EXPECT_EQ(small.QueueReadyBuffer("b", data, 1, &Record, &b), 0);
    EXPECT_EQ(small.QueueReadyBuffer("c", data, 1, &Record, &c), 1);
    log.done.clear();
    EXPECT_TRUE(zelk_test::CompleteOldestRequest(small));
    ASSERT_EQ(log.done.size(), 1u);
    EXPECT_EQ(log.done[0].tag, 1);
    small.Update();  // one request a frame: the completed head goes
    EXPECT_EQ(small.ActiveRequestCount(), 2);
    EXPECT_TRUE(zelk_test::CompleteOldestRequest(small));
    ASSERT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[1].tag, 2);
    small.WaitAll();
}

TEST_F(FileManagerTest, IndexOnlyReadsThePackIndexAndLeavesTheFileOpen) {
    zelk_test::ParLayout layout;
    const std::string pack = zelk_test::write_par({{"one.bin", std::string(5000, 'x')}, {"sub/two.bin", "two"}}, {}, &layout);
    const std::string path = dir.write("p.par", pack);
    const std::string notPack = dir.write("q.par", std::string(64, 'z'));
    // The four letters are right, but the file ends before the rest of a header, so its request
    // fails like the one for the file without them.
    const std::string shortFile = dir.write("s.par", "PARC");
    Log log;
    Ticket t1{&log, 1}, t2{&log, 2}, t3{&log, 3}, t4{&log, 4};
    void* b1 = nullptr;
    void* b2 = nullptr;
    void* b3 = nullptr;
    void* b4 = nullptr;
    Read(path, &t1, &b1, false, kFileSizeNoLimit, true);
    Read(path, &t4, &b4, true, kFileSizeNoLimit, true);
    Read(notPack, &t2, &b2, false, kFileSizeNoLimit, true);
    Read(shortFile, &t3, &b3, false, kFileSizeNoLimit, true);
    Pump();
    ASSERT_EQ(log.done.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(log.done[i].result, 1);
        // The size covers the index alone; the 5000 data bytes of one.bin are not part of it. The
        // open file now belongs to the receiver of the callback, which has to close it.
        EXPECT_EQ(log.done[i].size, layout.header_size);
        EXPECT_NE(log.done[i].file, 0u);
        EXPECT_EQ(vqd::file_close(log.done[i].file), 0u);
    }
    EXPECT_EQ(std::memcmp(b1, pack.data(), layout.header_size), 0);
    EXPECT_EQ(std::memcmp(b4, pack.data(), layout.header_size), 0);
    EXPECT_EQ(log.done[2].result, 0);  // no "PARC": the request fails
    EXPECT_EQ(log.done[2].file, 0u);
    EXPECT_EQ(log.done[3].result, 0);
    EXPECT_EQ(b2, nullptr);
    std::vector<void*> blocks{b1, b4};
    FreeAll(blocks);
}

TEST_F(FileManagerTest, APathBelowAMountedPackThatLacksItIsNotReadFromDisk) {
    std::string pack = zelk_test::write_par({{"here.bin", "in the pack"}});
    const std::string mountPath = dir.file("pk");
    ASSERT_NE(MountInMemory(mountPath, pack), 0u);
    // Written to disk at a path the mount covers. A manager that fell back to disk after missing
    // the name in the pack would deliver this text, so result 0 shows that the mount hides the
    // folder beneath it.
    dir.write("pk/there.bin", "on disk");
    Log log;
    Ticket t1{&log, 1}, t2{&log, 2};
    void* b1 = nullptr;
    void* b2 = nullptr;
    Read(mountPath + "/here.bin", &t1, &b1);
    Read(mountPath + "/there.bin", &t2, &b2);
    Pump();
    ASSERT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[0].result, 1);
    EXPECT_EQ(std::string(static_cast<char*>(b1), log.done[0].size), "in the pack");
    EXPECT_EQ(log.done[1].result, 0);
    int32_t size = 7;
    EXPECT_EQ(files->LoadWholeFile((mountPath + "/there.bin").c_str(), 0, false, false, nullptr, kFileSizeNoLimit, &size,
                                   true),
              nullptr);
    EXPECT_EQ(size, 0);
    std::vector<void*> blocks{b1};
    FreeAll(blocks);
}

TEST_F(FileManagerTest, LoadWholeFileReadsAtOnce) {
    const std::string path = dir.write("w.bin", "whole file");
    int32_t size = -5;
    // No Update or Pump is needed: the file is read inside the call, and the returned block is the
    // caller's to free.
    void* block = files->LoadWholeFile(path.c_str(), 0, false, false, nullptr, kFileSizeNoLimit, &size, false);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(std::string(static_cast<char*>(block), 10), "whole file");
    vqd::heap_free(block);

    char small[5] = {};
    // Given a buffer, the call returns that same pointer, so there is no block to free. Five of
    // the file's ten bytes fit and fill the buffer completely, leaving no terminator, which is why
    // the check builds its string with an explicit length.
    EXPECT_EQ(files->LoadWholeFile(path.c_str(), 0, false, true, small, sizeof small, &size, true), small);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::string(small, 5), "whole");

    EXPECT_EQ(files->LoadWholeFile(dir.file("none").c_str(), 0, false, false, nullptr, kFileSizeNoLimit, &size, true),
              nullptr);
    EXPECT_EQ(size, 0);
}

}  // namespace
