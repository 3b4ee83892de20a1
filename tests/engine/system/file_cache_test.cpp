#include "engine/system/file_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/file_request.h"
#include "engine/system/handle.h"
#include "engine/system/time.h"
#include "engine/system/par_archive.h"
#include "engine/system/virtual_file_tree.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint64_t kBlock = 65536;

TEST(FileCacheOff, NoCacheMeansNoEntriesAndNoPatterns) {
    ASSERT_EQ(vqd::handle_table_init(4096), 0u);
    ASSERT_EQ(vqd::time_init(), 0u);
    ASSERT_EQ(vqd::file_system_start(16, 0), 0u);
    EXPECT_EQ(vqd::filecache_start(0), 1u);
    EXPECT_EQ(vqd::filecache_acquire("data/a.bin"), nullptr);
    EXPECT_EQ(vqd::filecache_exclude("*.bin", 0), 0x80004005u);
    EXPECT_EQ(vqd::filecache_preload_file("data/a.bin", 0), 0x80004005u);
    vqd::file_system_stop();
    vqd::handle_table_release();
}

// A file system with a cache of eight 64 KB blocks (seven hold data) and a reader-0 access that records.
class FileCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(4096), 0u);
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 8 * kBlock), 0u);
        ASSERT_NE(vqd::g_library_context->cache_memory, nullptr);
        recording = new zelk_test::RecordingAccess();
        delete vqd::file_access_set(recording);
    }
    void TearDown() override {
        vqd::file_system_stop();
        EXPECT_EQ(vqd::g_library_context->cache_memory, nullptr);
        vqd::handle_table_release();
    }
    // Reads count bytes at offset through a fresh handle; also how many block loads that took.
    std::string read_at(const std::string& path, uint64_t offset, uint32_t count, size_t* loads = nullptr) {
        const size_t before = recording->calls().size();
        const uint32_t f = vqd::file_open_read(path.c_str());
        EXPECT_NE(f, 0u);
        EXPECT_EQ(vqd::file_seek(f, static_cast<int64_t>(offset), 0), static_cast<int64_t>(offset));
        std::string out(count, '\0');
        const int64_t got = vqd::file_read(f, out.data(), count);
        vqd::file_close(f);
        if (loads != nullptr) *loads = recording->calls().size() - before;
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return out;
    }
    zelk_test::TempDir dir;
    zelk_test::RecordingAccess* recording = nullptr;
};

TEST_F(FileCache, ReadAcrossABlockBoundaryIsServedFromTwoBlocks) {
    const std::string bytes = zelk_test::pattern_bytes(3 * kBlock, 5);
    const std::string path = dir.write("big.bin", bytes);
    size_t loads = 0;
    EXPECT_EQ(read_at(path, kBlock - 30, 100, &loads), bytes.substr(kBlock - 30, 100));
    ASSERT_EQ(loads, 2u);
    const auto calls = recording->calls();
    EXPECT_EQ(calls[calls.size() - 2].offset, 0u);
    EXPECT_EQ(calls[calls.size() - 2].count, kBlock);
    EXPECT_EQ(calls.back().offset, kBlock);
    // The same bytes again come from memory.
    EXPECT_EQ(read_at(path, kBlock - 30, 100, &loads), bytes.substr(kBlock - 30, 100));
    EXPECT_EQ(loads, 0u);
    // The last block is short.
    EXPECT_EQ(read_at(path, 3 * kBlock - 10, 100, &loads), bytes.substr(3 * kBlock - 10));
    EXPECT_EQ(loads, 1u);
}

// While reader 0 loads a block from disk no cache lock is held: other threads find and make entries
// meanwhile, and the block's bytes are served once the load is done.
TEST_F(FileCache, ABlockLoadsWithTheCacheLocksFree) {
    const std::string bytes = zelk_test::pattern_bytes(2 * kBlock, 4);
    const std::string path = dir.write("slow.bin", bytes);
    const uint32_t f = vqd::file_open_read(path.c_str());
    ASSERT_NE(f, 0u);
    recording->hold(f);
    std::string out(100, '\0');
    int64_t got = 0;
    std::thread reader([&] { got = vqd::file_read(f, out.data(), 100); });
    ASSERT_TRUE(recording->wait_held());
    const uint32_t tree = vqd::g_library_context->cache_tree_lock.word;
    const uint32_t chunks = vqd::g_library_context->cache_chunk_lock.word;
    EXPECT_EQ(tree, 0u);
    EXPECT_EQ(chunks, 0u);
    if (tree == 0 && chunks == 0) {  // with a lock held these would wait for the load
        vqd::filecache_entry* other = vqd::filecache_acquire("data/other.bin");
        EXPECT_NE(other, nullptr);
        vqd::filecache_release_entry(other);
    }
    recording->release();
    reader.join();
    EXPECT_EQ(got, 100);
    EXPECT_EQ(out, bytes.substr(0, 100));
    vqd::file_close(f);
}

// A load that brings in fewer bytes than the read needs fails the read and is not served later: the next
// read of the block loads it again.
TEST_F(FileCache, AShortBlockLoadFailsAndLoadsAgainNextTime) {
    const std::string bytes = zelk_test::pattern_bytes(1000, 6);
    const std::string path = dir.write("shrinking.bin", bytes);
    const uint32_t f = vqd::file_open_read(path.c_str());  // its size is taken now: 1000
    ASSERT_NE(f, 0u);
    dir.write("shrinking.bin", bytes.substr(0, 5));
    std::string out(10, '\0');
    EXPECT_LT(vqd::file_read(f, out.data(), 10), 10);
    dir.write("shrinking.bin", bytes);
    const size_t before = recording->calls().size();
    ASSERT_EQ(vqd::file_seek(f, 0, 0), 0);
    EXPECT_EQ(vqd::file_read(f, out.data(), 10), 10);
    EXPECT_EQ(out, bytes.substr(0, 10));
    EXPECT_EQ(recording->calls().size() - before, 1u);
    vqd::file_close(f);
}

TEST_F(FileCache, PatternsKeepPathsOutOfTheCache) {
    EXPECT_EQ(vqd::filecache_exclude("*.bin", 0), 0u);
    EXPECT_EQ(vqd::filecache_exclude("Data/Movie/", 0), 0u);
    EXPECT_EQ(vqd::filecache_exclude("data/movie/sub/", 0), 0u);  // already covered: the list stays
    EXPECT_EQ(vqd::filecache_exclude("cut", 2), 0u);              // substring by flag
    int patterns = 0;
    for (void* p = vqd::g_library_context->cache_pattern_first; p != nullptr; p = *reinterpret_cast<void**>(static_cast<char*>(p) + 16))
        ++patterns;
    EXPECT_EQ(patterns, 3);
    struct Case {
        const char* path;
        bool cached;
    };
    const Case cases[] = {
        {"data/a.bin", false},        {"data/a.bin.txt", true}, {".bin", true},
        {"data/movie/x.dat", false},  {"data/movies", true},    {"data/Movie/deeper/y", false},
        {"stage/cutscene.dat", false}, {"stage/scene.dat", true},
    };
    for (const Case& c : cases) {
        vqd::filecache_entry* e = vqd::filecache_acquire(c.path);
        EXPECT_EQ(e != nullptr, c.cached) << c.path;
        vqd::filecache_release_entry(e);
    }
}

TEST_F(FileCache, WritingAFileDropsItsCachedBlocks) {
    const std::string path = dir.write("w.bin", std::string(1000, 'a'));
    EXPECT_EQ(read_at(path, 0, 10), std::string(10, 'a'));
    const uint32_t w = vqd::file_create_for_write(path.c_str());
    ASSERT_NE(w, 0u);
    EXPECT_EQ(vqd::file_write(w, std::string(1000, 'b').data(), 1000), 1000);
    vqd::file_close(w);
    size_t loads = 0;
    EXPECT_EQ(read_at(path, 0, 10, &loads), std::string(10, 'b'));
    EXPECT_EQ(loads, 1u);
}

TEST_F(FileCache, FullCacheEvictsTheLeastRecentlyUsedBlockOfAnyFile) {
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) paths.push_back(dir.write("f" + std::to_string(i), std::string(100, static_cast<char>('a' + i))));
    size_t loads = 0;
    for (int i = 0; i < 7; ++i) read_at(paths[static_cast<size_t>(i)], 0, 10);
    read_at(paths[0], 0, 10, &loads);  // file 0 becomes the most recent
    EXPECT_EQ(loads, 0u);
    read_at(paths[7], 0, 10, &loads);  // the eighth block takes the least recent: file 1's
    EXPECT_EQ(loads, 1u);
    read_at(paths[0], 0, 10, &loads);
    EXPECT_EQ(loads, 0u);
    EXPECT_EQ(read_at(paths[1], 0, 10, &loads), std::string(10, 'b'));
    EXPECT_EQ(loads, 1u);
}

// Entry blocks come from the cache's metadata area (214 of them with eight blocks of cache); when those
// run out, a chunk is retired for good and its data block becomes 214 more. Entries thus cost data blocks:
// here 429 held entries leave five of the seven chunks for data.
TEST_F(FileCache, EntriesBeyondTheMetadataAreaRetireOneDataBlockPer214) {
    const std::string bytes = zelk_test::pattern_bytes(6 * kBlock, 3);
    const std::string path = dir.write("six.bin", bytes);
    const uint32_t f = vqd::file_open_read(path.c_str());  // its entry is the first
    ASSERT_NE(f, 0u);
    std::vector<vqd::filecache_entry*> held;
    for (int i = 1; i < 429; ++i) {
        held.push_back(vqd::filecache_acquire(("held/" + std::to_string(i)).c_str()));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    // Block loads of the file's six blocks and of its first block again.
    auto read_block = [&](uint64_t index) {
        const size_t before = recording->calls().size();
        EXPECT_EQ(vqd::file_seek(f, static_cast<int64_t>(index * kBlock), 0), static_cast<int64_t>(index * kBlock));
        std::string out(16, '\0');
        EXPECT_EQ(vqd::file_read(f, out.data(), 16), 16);
        EXPECT_EQ(out, bytes.substr(index * kBlock, 16));
        return recording->calls().size() - before;
    };
    for (uint64_t b = 0; b < 5; ++b) EXPECT_EQ(read_block(b), 1u) << b;
    EXPECT_EQ(read_block(0), 0u);  // five chunks hold five blocks
    EXPECT_EQ(read_block(5), 1u);  // the sixth block takes the least recent one: block 1
    EXPECT_EQ(read_block(1), 1u);
    vqd::file_close(f);
    for (vqd::filecache_entry* e : held) vqd::filecache_release_entry(e);
}

TEST_F(FileCache, FlushDropsEveryBlock) {
    const std::string path = dir.write("x.bin", std::string(100, 'x'));
    read_at(path, 0, 10);
    vqd::filecache_flush();
    EXPECT_EQ(vqd::g_library_context->cache_lru_first, nullptr);
    size_t loads = 0;
    read_at(path, 0, 10, &loads);
    EXPECT_EQ(loads, 1u);
}

TEST_F(FileCache, ManyThreadsReadThroughASmallCache) {
    std::vector<std::string> data;
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        data.push_back(zelk_test::pattern_bytes(3 * kBlock, static_cast<uint32_t>(i + 1)));
        paths.push_back(dir.write("t" + std::to_string(i), data.back()));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 12; ++round) {
                const size_t i = static_cast<size_t>((t + round) % 4);
                const uint64_t at = static_cast<uint64_t>((round * 7919) % (3 * kBlock - 5000));
                if (read_at(paths[i], at, 5000) != data[i].substr(at, 5000)) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FileCache, PreloadFillsTheBlocksOfAFileAndOfAnArchiveMember) {
    const std::string bytes = zelk_test::pattern_bytes(2 * kBlock, 9);
    const std::string path = dir.write("pre.bin", bytes);
    ASSERT_EQ(vqd::filecache_preload_file(path.c_str(), 0), 0u);
    // The preload waits behind other work for about a second, then loads both blocks.
    ASSERT_TRUE(zelk_test::eventually([&] {
        size_t loads = 0;
        for (const auto& c : recording->calls()) loads += c.count == kBlock ? 1 : 0;
        return loads == 2;
    }));
    size_t loads = 0;
    EXPECT_EQ(read_at(path, 1000, 70000, &loads), bytes.substr(1000, 70000));
    EXPECT_EQ(loads, 0u);

    // A member of a mounted archive is preloaded as a range of the archive's own file.
    zelk_test::ParLayout layout;
    const std::string member = zelk_test::pattern_bytes(100000, 4);
    const std::string par = dir.write("p.par", zelk_test::write_par({{"m.bin", member, 0, 3 * 65536}}, {}, &layout));
    const uint32_t archive = vqd::archive_load_sync(par.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, 0u);
    const size_t before = recording->calls().size();
    ASSERT_EQ(vqd::filecache_preload_file(dir.file("p/m.bin").c_str(), 0), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return recording->calls().size() >= before + 2; }));
    EXPECT_EQ(read_at(dir.file("p/m.bin"), 0, 100000, &loads), member);
    EXPECT_EQ(loads, 0u);
    vqd::archive_unmount(archive);
    // Members of archives held in memory have no file to cache.
    const uint32_t in_memory = vqd::archive_load_sync(par.c_str(), vqd::kArchiveOnMemory, nullptr, nullptr);
    EXPECT_EQ(vqd::filecache_preload_file(dir.file("p/m.bin").c_str(), 0), 0x80004005u);
    vqd::archive_unmount(in_memory);
}

TEST_F(FileCache, PreloadedArchiveStaysMountedUntilPreloadsAreCancelled) {
    const std::string par = dir.write("arc.par", zelk_test::write_par({{"x.txt", "x"}}));
    ASSERT_EQ(vqd::filecache_preload_archive(par.c_str(), nullptr, 0), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return vqd::vfs_find(nullptr, nullptr, dir.file("arc/x.txt").c_str()) == 0; }));
    vqd::filecache_cancel_preloads();
    EXPECT_TRUE(zelk_test::eventually([&] { return vqd::vfs_find(nullptr, nullptr, dir.file("arc/x.txt").c_str()) == -1; }));
    // Left mounted at the stop, it is taken down with the file system.
    ASSERT_EQ(vqd::filecache_preload_archive(par.c_str(), dir.file("again").c_str(), 0), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return vqd::vfs_find(nullptr, nullptr, dir.file("again/x.txt").c_str()) == 0; }));
}

// Queues file preloads until the request pool has no block left.
size_t use_up_the_request_pool(const std::string& path) {
    size_t queued = 0;
    while (vqd::filecache_preload_file(path.c_str(), 0) == 0) ++queued;
    return queued;
}

// Runs what() on its own thread and reports whether it ended within the time; a call that never returns ends
// the program, since no other cleanup can run behind it.
template <typename What>
bool returns_within(std::chrono::seconds limit, What what) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done, what] {
        what();
        done->store(true);
    }).detach();
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done->load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done->load()) return true;
    ADD_FAILURE() << "the call did not return";
    std::fflush(nullptr);
    std::_Exit(1);
}

// Reader 0 is kept busy on a held read, so the preloads queued behind it keep their request blocks while the
// test asks for a cancel and for the stop.
TEST_F(FileCache, StopAndCancelWorkWithTheRequestPoolUsedUp) {
    const std::string path = dir.write("held.bin", zelk_test::pattern_bytes(kBlock, 2));
    const std::string par = dir.write("kept.par", zelk_test::write_par({{"k.txt", "k"}}));
    // An archive kept mounted holds its block the whole time.
    ASSERT_EQ(vqd::filecache_preload_archive(par.c_str(), nullptr, 0), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return vqd::vfs_find(nullptr, nullptr, dir.file("kept/k.txt").c_str()) == 0; }));

    const uint32_t busy = vqd::file_open_read(path.c_str());
    ASSERT_NE(busy, 0u);
    std::string out(100, '\0');
    auto hold_reader = [&] {
        recording->hold(busy);
        ASSERT_EQ(vqd::file_request_read(busy, out.data(), 100, nullptr, 0, 0), 0u);
        ASSERT_TRUE(recording->wait_held());
    };
    hold_reader();
    ASSERT_GE(use_up_the_request_pool(path), 500u);
    vqd::filecache_cancel_preloads();
    recording->release();
    vqd::file_request_wait(busy);
    // The cancel gave every block back, the mounted archive's too.
    EXPECT_TRUE(zelk_test::eventually([&] { return vqd::vfs_find(nullptr, nullptr, dir.file("kept/k.txt").c_str()) == -1; }));
    EXPECT_TRUE(zelk_test::eventually([&] { return vqd::filecache_preload_file(path.c_str(), 0) == 0; }));

    ASSERT_EQ(vqd::filecache_preload_archive(par.c_str(), nullptr, 0), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return vqd::vfs_find(nullptr, nullptr, dir.file("kept/k.txt").c_str()) == 0; }));
    vqd::file_seek(busy, 0, 0);
    vqd::filecache_forget(path.c_str());
    hold_reader();
    ASSERT_GE(use_up_the_request_pool(path), 500u);
    std::thread let_go([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        recording->release();
    });
    EXPECT_TRUE(returns_within(std::chrono::seconds(20), [] { vqd::filecache_stop(); }));
    let_go.join();
    EXPECT_EQ(vqd::g_library_context->preload_thread, 0u);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, dir.file("kept/k.txt").c_str()), -1);
    vqd::file_request_wait(busy);
    vqd::file_close(busy);
}

// Requests queued for the preload thread and not yet taken off the queue.
uint32_t queued_requests() { return std::atomic_ref<uint32_t>(vqd::g_library_context->cache_counter).load(); }

// Holds the first read of the file opened from a path that ends with the given name.
class HoldingByName : public zelk_test::RecordingAccess {
public:
    explicit HoldingByName(std::string name) : name_(std::move(name)) {}
    bool open_read(const char* path, uint32_t file) override {
        const std::string p = path;
        if (p.size() >= name_.size() && p.compare(p.size() - name_.size(), name_.size(), name_) == 0) hold(file);
        return RecordingAccess::open_read(path, file);
    }

private:
    std::string name_;
};

// A cancel-all that comes after the stop is queued stays on the queue when the thread ends. The block it
// took, kept for a cancel while the pool is used up, must serve a cancel again once the file system restarts.
TEST_F(FileCache, ACancelLeftQueuedBehindTheStopDoesNotKeepItsBlockPastARestart) {
    const std::string slow = dir.write("slow.bin", zelk_test::pattern_bytes(kBlock, 3));
    const std::string other = dir.write("other.bin", zelk_test::pattern_bytes(kBlock, 4));
    // The preload of slow.bin is held in its first block load, so the preload thread waits on it in every
    // cleanup and no request block comes back meanwhile; the rest of the pool is used up behind it.
    auto hold_a_preload_and_use_up_the_pool = [&] {
        auto* access = new HoldingByName("slow.bin");
        delete vqd::file_access_set(access);
        recording = access;
        ASSERT_EQ(vqd::filecache_preload_file(slow.c_str(), 0), 0u);
        ASSERT_TRUE(recording->wait_held());
        ASSERT_GE(use_up_the_request_pool(other), 500u);
    };
    hold_a_preload_and_use_up_the_pool();
    vqd::filecache_cancel_preloads();
    ASSERT_TRUE(zelk_test::eventually([] { return queued_requests() == 0; }));
    std::thread stop([] { vqd::filecache_stop(); });
    ASSERT_TRUE(zelk_test::eventually([] { return queued_requests() == 1; }));
    EXPECT_TRUE(returns_within(std::chrono::seconds(20), [] { vqd::filecache_cancel_preloads(); }));
    EXPECT_EQ(queued_requests(), 2u);
    recording->release();
    EXPECT_TRUE(returns_within(std::chrono::seconds(20), [&stop] { stop.join(); }));
    EXPECT_EQ(vqd::g_library_context->preload_thread, 0u);

    vqd::file_system_stop();
    ASSERT_EQ(vqd::file_system_start(64, 8 * kBlock), 0u);
    ASSERT_NE(vqd::g_library_context->preload_thread, 0u);
    hold_a_preload_and_use_up_the_pool();
    EXPECT_TRUE(returns_within(std::chrono::seconds(20), [] { vqd::filecache_cancel_preloads(); }));
    recording->release();
    // The cancel reached the thread: the pool's blocks come back.
    EXPECT_TRUE(zelk_test::eventually([&] { return vqd::filecache_preload_file(other.c_str(), 0) == 0; }));
}

// A member preload loads the blocks of the member's own range of the archive file: what follows the
// member in that file is not loaded with it.
TEST_F(FileCache, PreloadOfAnArchiveMemberLoadsOnlyTheMembersBlocks) {
    const std::string member = zelk_test::pattern_bytes(100000, 4);
    const std::string after = zelk_test::pattern_bytes(3 * kBlock, 5);
    const std::string par = dir.write("q.par", zelk_test::write_par({{"m.bin", member, 0, 3 * 65536}, {"after.bin", after, 0, 6 * 65536}}));
    const uint32_t archive = vqd::archive_load_sync(par.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, 0u);
    const std::string sentinel = dir.write("sentinel.bin", std::string(123, 's'));
    const size_t before = recording->calls().size();
    ASSERT_EQ(vqd::filecache_preload_file(dir.file("q/m.bin").c_str(), 0), 0u);
    ASSERT_EQ(vqd::filecache_preload_file(sentinel.c_str(), 0), 0u);
    // Preloads run one after the other: once the next one loads its file, the member's has ended.
    auto since = [&] {
        const auto calls = recording->calls();
        return std::vector<zelk_test::AccessCall>(calls.begin() + static_cast<long>(before), calls.end());
    };
    ASSERT_TRUE(zelk_test::eventually([&] {
        for (const auto& c : since())
            if (c.count == 123) return true;
        return false;
    }));
    std::vector<uint64_t> loaded;
    for (const auto& c : since())
        if (c.count != 123) loaded.push_back(c.offset);
    EXPECT_EQ(loaded, (std::vector<uint64_t>{3 * kBlock, 4 * kBlock}));
    vqd::archive_unmount(archive);
}

// An archive preload whose load fails is finished at once: it is not kept as a mounted preload until the
// next cancel, and the preloads behind it go on.
TEST_F(FileCache, AFailedArchivePreloadIsNotKeptAsMounted) {
    std::string bad = zelk_test::write_par({{"x.txt", "x"}});
    bad[0] = 'Q';
    const std::string par = dir.write("bad.par", bad);
    const std::string sentinel = dir.write("sentinel.bin", std::string(123, 's'));
    ASSERT_EQ(vqd::filecache_preload_archive(par.c_str(), nullptr, 0), 0u);
    ASSERT_EQ(vqd::filecache_preload_file(sentinel.c_str(), 0), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] {
        for (const auto& c : recording->calls())
            if (c.count == 123) return true;
        return false;
    }));
    EXPECT_EQ(vqd::g_library_context->cache_done_first, nullptr);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, dir.file("bad/x.txt").c_str()), -1);
}

// A cached read asked for while another request of the file is still running is refused with code 134
// (the callback told) and leaves the running request alone.
TEST_F(FileCache, ACachedReadWhileARequestRunsIsRefusedAsBusy) {
    const std::string bytes = zelk_test::pattern_bytes(1000, 7);
    const std::string path = dir.write("busy.bin", bytes);
    const uint32_t f = vqd::file_open_read(path.c_str());
    ASSERT_NE(f, 0u);
    recording->hold(f);
    std::string out(100, '\0');
    ASSERT_EQ(vqd::file_request_read(f, out.data(), 100, nullptr, 0, 0), 0u);
    ASSERT_TRUE(recording->wait_held());
    struct Told {
        std::atomic<int> calls{0};
        std::atomic<uint32_t> status{0};
    } told;
    auto on_told = [](uint32_t, uint32_t status, uint64_t user) {
        auto* t = reinterpret_cast<Told*>(user);
        t->status = status;
        t->calls.fetch_add(1);
    };
    EXPECT_EQ(vqd::file_request_cached_read(f, 1000, on_told, reinterpret_cast<uint64_t>(&told), 0), 0x80004005u);
    EXPECT_EQ(told.calls.load(), 1);
    EXPECT_EQ(told.status.load(), vqd::file_status(vqd::kFileCmdCachedRead, vqd::kFileStateDone, vqd::kFileResultBusy));
    recording->release();
    // The released read may end before the sync looks: then there is nothing left to wait for (1).
    EXPECT_LE(vqd::file_request_sync(f), 1u);
    EXPECT_EQ(vqd::file_status_result(vqd::file_request_status(f)), 0u);
    EXPECT_EQ(vqd::file_object_get(f)->done, 100u);
    EXPECT_EQ(out, bytes.substr(0, 100));
    vqd::file_close(f);
}

}  // namespace
