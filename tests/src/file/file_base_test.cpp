/*
 * Loaders are built on paths below a temporary folder, their requests are stepped by Pump or
 * WaitLoaded, and the fields left in each loader are then compared with what the load should give.
 * Probe copies the loader's state while its data hook runs, which makes the order of completion
 * visible. The constructor settles the names, the choice of twin and the queueing, or reads at
 * once when its fifth argument is set; the hook, the result and the loaded mark come later, from
 * the manager. Loaders reach that manager through g_pFileManager, so the full-ring test swaps the
 * global and puts it back.
 */
#include "src/file/file_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/heap.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/par_writer.h"

namespace {

// A loader kind whose data hook records what it saw.
class Probe : public CFileBase {
public:
    using CFileBase::CFileBase;
    // Copies size, result, buffer and the loaded mark as they stand during the call. Reading them
    // after Pump could not show whether the hook ran before or after loaded was set.
    void OnLoaded(uint32_t s, int32_t r, uint32_t) override {
        ++hooks;
        hookSize = s;
        hookResult = r;
        hadBuffer = buffer != nullptr;
        loadedInHook = loaded;
    }
    int hooks = 0;
    uint32_t hookSize = 0;
    // The starting values differ from what a good load records: result goes from -1 to 1 and
    // loadedInHook from true to false. A hook that did not run therefore fails the checks instead
    // of passing by chance.
    int32_t hookResult = -1;
    bool hadBuffer = false;
    bool loadedInHook = true;
};

class FileBaseTest : public file_test::Loaders {};

// One path with the names expected from it. A number of 0 stands for a stem without digits at its
// end, so it cannot be told from a file numbered zero.
struct PathCase {
    const char* path;
    const char* fileName;
    uint32_t number;
};
// The digits must close the stem: "b_12" gives 12, while "a12b" ends in a letter and gives 0.
// Leading zeros are dropped and the value is decimal, so "007" gives 7.
constexpr PathCase kPathCases[] = {
    {"data/a/b_12.bin", "b_12.bin", 12},
    {"data/a/name.1.bin", "name.1.bin", 0},  // the stem is "name"
    {"007.bin", "007.bin", 7},
    {"data/st05.bin", "st05.bin", 5},
    {"data/a12b.bin", "a12b.bin", 0},
    {"data\\x\\y\\c9.bin", "data\\x\\y\\c9.bin", 9},  // only '/' ends fileName; the stem starts after '\'
};

TEST_F(FileBaseTest, DerivesFileNameAndTrailingNumberFromThePath) {
    // Nothing is written to disk for these paths, because the names are worked out in the
    // constructor, before a read is tried.
    for (const PathCase& c : kPathCases) {
        Probe p(c.path, 0, kFileLoadAlloc, 0);
        EXPECT_STREQ(p.fileName, c.fileName) << c.path;
        EXPECT_EQ(p.trailingNumber, c.number) << c.path;
        // Compares addresses, not text: requestedPath points at the start of the loader's own path
        // array, so it is valid just as long as the loader.
        EXPECT_EQ(p.requestedPath, p.path) << c.path;
    }
    Probe upper("Data/Up.bin", 0, kFileLoadAlloc, 0);
    EXPECT_EQ(upper.requestedPath, nullptr);  // the lower-cased caller path does not occur in it
    // The last argument takes the path as it stands. It skips the format step and leaves
    // requestedPath null.
    Probe raw("data/raw.bin", 0, kFileLoadAlloc, 0, 0, false, nullptr, 0, true);
    EXPECT_EQ(raw.requestedPath, nullptr);
    Pump();
}

TEST_F(FileBaseTest, APathIsAFormatTextWithoutArguments) {
    Probe p("data/100%%_%s.bin", 0, kFileLoadAlloc, 0);
    // Formatting turns "%%" into one '%', but "%s" stays as text. The raw form below keeps both
    // percent signs.
    EXPECT_STREQ(p.path, "data/100%_%s.bin");  // a lone '%' reads no argument
    Probe raw("data/100%%.bin", 0, kFileLoadAlloc, 0, 0, false, nullptr, 0, true);
    EXPECT_STREQ(raw.path, "data/100%%.bin");
    const std::string longPath(400, 'a');
    Probe cut(longPath.c_str(), 0, kFileLoadAlloc, 0);
    // 400 characters are cut to 259, and the terminating zero follows them; an overlong path is
    // shortened, not refused.
    EXPECT_EQ(std::strlen(cut.path), 259u);
    Pump();
}

// The twin's name puts "_hires" before the extension: "pack.par" looks for "pack_hires.par". A
// twin that is found supplies the bytes, while path keeps the name that was asked for.
TEST_F(FileBaseTest, PrefersAnExistingHighResolutionTwin) {
    dir.write("x/pack.par", "low");
    dir.write("x/pack_hires.par", "high");
    dir.write("x/file.apart", "a");
    dir.write("x/file_hires.par", "twin of apart");
    dir.write("x/file.bin", "b");
    dir.write("x/lone.par", "l");
    Probe pack(dir.file("x/pack.par").c_str(), 0, kFileLoadAlloc, 0);
    Probe apart(dir.file("x/file.apart").c_str(), 0, kFileLoadAlloc, 0);
    Probe bin(dir.file("x/file.bin").c_str(), 0, kFileLoadAlloc, 0);
    Probe lone(dir.file("x/lone.par").c_str(), 0, kFileLoadAlloc, 0);
    Pump();
    EXPECT_EQ(std::string(pack.hiresPath), dir.file("x/pack_hires.par"));
    EXPECT_EQ(std::string(pack.path), dir.file("x/pack.par"));
    EXPECT_EQ(std::string(static_cast<char*>(pack.buffer), pack.size), "high");
    EXPECT_EQ(std::string(apart.hiresPath), dir.file("x/file_hires.par"));  // "apart" contains "par"
    // "file_hires.par" lies beside "file.bin" too, yet a ".bin" request does not take it.
    EXPECT_EQ(bin.hiresPath[0], '\0');
    // Compares the whole field and not just its first byte, so remains of a candidate name that
    // was tried and dropped would show.
    const char zeros[vqd::kPathChars] = {};
    EXPECT_EQ(std::memcmp(lone.hiresPath, zeros, sizeof zeros), 0);
    EXPECT_EQ(std::string(static_cast<char*>(lone.buffer), lone.size), "l");
}

// Once a pack is mounted over a folder, the twin is looked for where the file itself would be
// read. A disk file in the folder beneath must not replace the packed one.
TEST_F(FileBaseTest, ATwinOnlyOnDiskBelowAMountedPackIsNotChosen) {
    std::string pack = zelk_test::write_par({{"inner.par", "packed"}});
    const std::string mountPath = dir.file("m");
    ASSERT_NE(MountInMemory(mountPath, pack), 0u);
    dir.write("m/inner_hires.par", "disk twin");
    Probe p((mountPath + "/inner.par").c_str(), 0, kFileLoadAlloc, 0);
    // Can be checked before Pump because the twin is chosen in the constructor; for the same
    // reason the mount and the disk twin have to exist before the loader does.
    EXPECT_EQ(p.hiresPath[0], '\0');
    Pump();
    EXPECT_EQ(std::string(static_cast<char*>(p.buffer), p.size), "packed");
}

TEST_F(FileBaseTest, CompletionStoresSizeAndResultThenRunsTheHookThenSetsLoaded) {
    const std::string path = dir.write("d.bin", "payload");
    Probe ok(path.c_str(), 0, kFileLoadAlloc, 0);
    Probe missing(dir.file("none.bin").c_str(), 0, kFileLoadAlloc, 0);
    EXPECT_FALSE(ok.IsLoaded());
    // result is -1 while the request is pending, then 1 for success or 0 for failure.
    EXPECT_EQ(ok.result, -1);
    EXPECT_EQ(ok.hooks, 0);  // never inside the constructor
    Pump();
    EXPECT_TRUE(ok.IsLoaded());
    EXPECT_EQ(ok.hooks, 1);
    EXPECT_FALSE(ok.loadedInHook);
    EXPECT_EQ(ok.hookResult, 1);
    EXPECT_EQ(ok.size, 7u);
    EXPECT_TRUE(ok.hadBuffer);
    // A failed load also ends as loaded and runs its hook once. Code that waits for IsLoaded must
    // still look at result or buffer before it uses the data.
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.size, 0u);
    EXPECT_EQ(missing.buffer, nullptr);
    EXPECT_EQ(missing.hooks, 1);
}

TEST_F(FileBaseTest, CallerBuffersAreHandedOverOrFilledAndNeverFreed) {
    // Static memory here and stack memory below: a loader that freed either one in its destructor
    // would bring the test down.
    static char ready[6] = "ready";
    // A buffer passed with kFileLoadAlloc is taken as the finished data. No file of this name
    // exists and no handle is opened, yet the result is 1.
    Probe handed("any/path.bin", 0, kFileLoadAlloc, 0, 0, false, ready, 5);
    const std::string path = dir.write("e.bin", "0123456789");
    char into[4] = {};
    // The buffer size limits the read: 4 of the 10 bytes arrive, and that still counts as success.
    Probe filled(path.c_str(), 0, kFileLoadCallerBuffer, 0, 0, false, into, sizeof into);
    Pump();
    EXPECT_EQ(handed.result, 1);
    EXPECT_EQ(handed.size, 5u);
    EXPECT_EQ(handed.buffer, ready);
    EXPECT_TRUE(handed.externalBuffer);
    EXPECT_EQ(handed.fileHandle, 0u);
    EXPECT_EQ(filled.result, 1);
    EXPECT_EQ(filled.size, 4u);
    EXPECT_EQ(std::string(into, 4), "0123");
}

// Tables asked for with the caller-buffer mode but no buffer still arrive whole.
TEST_F(FileBaseTest, ACallerBufferLoadWithoutABufferReadsTheWholeFile) {
    const std::string path = dir.write("t.bin", "table body");
    Probe queued(path.c_str(), 2, kFileLoadCallerBuffer, 0);
    Probe now(path.c_str(), 2, kFileLoadCallerBuffer, 0, 1);
    Pump();
    EXPECT_EQ(queued.result, 1);
    for (const Probe* p : {&queued, &now}) {
        ASSERT_NE(p->buffer, nullptr);
        // The loader allocated this memory itself, so the caller-buffer mode alone does not make a
        // buffer external; a buffer must have been passed.
        EXPECT_FALSE(p->externalBuffer);
        EXPECT_EQ(std::string(static_cast<const char*>(p->buffer), p->size), "table body");
    }
}

TEST_F(FileBaseTest, LoadNowReadsOnTheSpotWithoutARequestOrAHook) {
    const std::string path = dir.write("n.bin", "now");
    Probe now(path.c_str(), 0, kFileLoadAlloc, 0, 1);
    EXPECT_EQ(now.requestIndex, kFileRequestNone);
    // A load on the spot does not set the loaded mark. Its outcome is read from buffer and size,
    // which are null and 0 when the file is absent.
    EXPECT_FALSE(now.IsLoaded());
    EXPECT_EQ(now.size, 3u);
    EXPECT_EQ(std::string(static_cast<char*>(now.buffer), 3), "now");
    Probe none(dir.file("absent.bin").c_str(), 0, kFileLoadAlloc, 0, 1);
    EXPECT_EQ(none.buffer, nullptr);
    EXPECT_EQ(none.size, 0u);
    char into[2] = {};
    Probe callers(path.c_str(), 0, kFileLoadCallerBuffer, 0, 1, false, into, sizeof into);
    EXPECT_EQ(callers.size, 2u);
    EXPECT_EQ(callers.buffer, into);
    now.WaitLoaded();  // no request: nothing to step
    EXPECT_FALSE(now.IsLoaded());
    EXPECT_FALSE(files->HasPendingRequests());
    EXPECT_EQ(now.hooks + none.hooks + callers.hooks, 0);
}

// A loader given a category that does not exist reads under the caller's category and gives the caller's
// category and stack depth back, whether it reads at once or queues its request.
TEST_F(FileBaseTest, AnUnknownCategoryLeavesTheCallersCategory) {
    const std::string path = dir.write("u.bin", "under");
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    // Two different categories are stacked so that an extra pop would show INSTANCE on top, and an
    // extra push would show as a greater depth.
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);
    const uint32_t depth = vqd::g_heap_category_stack.top;
    for (int32_t loadNow : {1, 0}) {
        SCOPED_TRACE(loadNow);
        Probe p(path.c_str(), 16, kFileLoadAlloc, 0, loadNow);
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_STAGE);
        EXPECT_EQ(vqd::g_heap_category_stack.top, depth);
        // Completing the queued request must leave the stack alone as well. For the load on the
        // spot this call does nothing.
        p.WaitLoaded();
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_STAGE);
        EXPECT_EQ(vqd::g_heap_category_stack.top, depth);
    }
    vqd::heap_pop_category();
    EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_INSTANCE);
    vqd::heap_pop_category();
}

TEST_F(FileBaseTest, WaitLoadedKeepsAFailureAFailure) {
    const std::string path = dir.write("w.bin", "waited");
    Probe ok(path.c_str(), 0, kFileLoadAlloc, 0);
    Probe bad(dir.file("missing.bin").c_str(), 0, kFileLoadAlloc, 0);
    // Waits for the later request first. Waiting has to end on a failed load too, and must not
    // turn it into a success.
    bad.WaitLoaded();
    EXPECT_TRUE(bad.IsLoaded());
    EXPECT_EQ(bad.result, 0);
    EXPECT_EQ(bad.size, 0u);
    ok.WaitLoaded();
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(ok.size, 6u);
    ok.WaitLoaded();  // already loaded: nothing happens
    EXPECT_EQ(ok.hooks, 1);
    Pump();
}

TEST_F(FileBaseTest, CancelLoadLeavesBlockingAndLoadedLoadersAlone) {
    const std::string path = dir.write("c.bin", "cancel me");
    Probe plain(path.c_str(), 0, kFileLoadAlloc, 0);
    Probe blocking(path.c_str(), 0, kFileLoadAlloc, 1);
    Probe done(path.c_str(), 0, kFileLoadAlloc, 0);
    // plain was queued earlier but must still be pending after this wait, since a loader that had
    // finished would ignore the cancel and keep result 1.
    done.WaitLoaded();
    plain.CancelLoad();
    // A fourth argument of 1 makes the request blocking. Its cancel is ignored and the read still
    // ends with result 1.
    blocking.CancelLoad();
    done.CancelLoad();
    Pump();
    EXPECT_EQ(plain.result, 0);
    EXPECT_EQ(blocking.result, 1);
    EXPECT_EQ(done.result, 1);
    EXPECT_EQ(done.size, 9u);
}

TEST_F(FileBaseTest, DestroyingAPendingLoaderCancelsWaitsAndRunsNoDerivedHook) {
    const std::string path = dir.write("p.bin", "pending");
    struct Counted : Probe {
        using Probe::Probe;
    };
    auto* pending = new Counted(path.c_str(), 0, kFileLoadAlloc, 0);
    // The index is kept because the loader is gone when the state of its request is looked up.
    const uint16_t index = pending->requestIndex;
    files->m_loadingMode = 0;
    files->Update();  // the request is under way
    delete pending;
    // No longer under way: completed and waiting to be freed in ring order, or already freed.
    const uint32_t state = files->RequestState(index);
    EXPECT_TRUE(state == 0 || state >= 8u) << state;
    auto* blocking = new Probe(path.c_str(), 0, kFileLoadAlloc, 1);
    delete blocking;  // not cancelled: run to its end, then its buffer is freed
    Pump();
}

// With one slot in the ring, first takes it and second gets no request. The constructor then ends
// second as loaded with result 0, so nobody waits for a completion that cannot come.
TEST_F(FileBaseTest, AFullRingFailsTheLoaderAtOnce) {
    CFileManager tiny(1);
    g_pFileManager = &tiny;
    Probe first("first.bin", 0, kFileLoadAlloc, 0);
    Probe second("second.bin", 0, kFileLoadAlloc, 0);
    EXPECT_EQ(second.requestIndex, kFileRequestNone);
    EXPECT_TRUE(second.IsLoaded());
    EXPECT_EQ(second.result, 0);
    second.WaitLoaded();
    EXPECT_EQ(second.result, 0);
    // The request of first has to end in tiny before the global is put back: both loaders are
    // destroyed at the end of the scope, when g_pFileManager already points to the other manager.
    tiny.CancelAll();
    tiny.WaitAll();
    g_pFileManager = files;
}

}  // namespace
