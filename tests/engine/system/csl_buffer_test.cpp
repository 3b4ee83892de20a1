/*
 * Writes small files and archives into a temporary directory, loads them through csl_buffer, and
 * checks the bytes, size, path pointer, state and reference count that come back. Immediate loads
 * are checked as soon as the call returns. Background loads are polled through an atomic view of
 * the state until it leaves pending, and the other fields are read after that. A shared callback
 * stores what it was given in a small record, so tests can tell whether, when and with what result
 * it ran. After each test the fixture also waits for the library's file objects to be back in
 * their ring.
 */
#include "engine/system/csl_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/disk_file_access.h"
#include "engine/system/file_access.h"
#include "engine/system/handle.h"
#include "engine/system/kvlz.h"
#include "engine/system/par_archive.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

class CslBuffer : public zelk_test::FileSystemTest {
protected:
    // The order matters: archives listed in mounted go first, then the count is checked while the
    // library context is still in use, and the base teardown comes last.
    void TearDown() override {
        for (uint32_t h : mounted) vqd::archive_unmount(h);
        // Every file object is back: no load left a file open.
        EXPECT_TRUE(zelk_test::eventually([] {
            vqd::library_context& c = *vqd::g_library_context;
            // The count is copied out under the ring's lock, so the comparison happens after the
            // lock is free again.
            vqd::spin_lock(&c.file_ring_lock);
            const uint32_t free_objects = c.file_ring_count;
            vqd::spin_unlock(&c.file_ring_lock);
            return free_objects == kObjects;
        }));
        FileSystemTest::TearDown();
    }
    zelk_test::TempDir dir;
    std::vector<uint32_t> mounted;
};

// Takes an explicit length, so zeros inside the data survive the copy. Callers pass more than size
// when they want to see terminators, which lie past it; n must stay within the allocation.
std::string bytes_of(const vqd::csl_buffer* b, size_t n) { return std::string(reinterpret_cast<const char*>(b->data), n); }

// The output buffer is as large as the input, so this suits data that does not grow when packed. A
// result of zero or less gives an empty string, which callers can test for.
std::string kvlz_of(const std::string& plain, uint32_t version) {
    std::string out(plain.size(), '\0');
    const int32_t n = vqd::kvlz_compress_into(out.data(), static_cast<uint32_t>(out.size()), plain.data(),
                                              static_cast<uint32_t>(plain.size()), version);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

TEST_F(CslBuffer, EmptyFileWithTwoZerosKeepsTheZerosThenThePath) {
    const std::string path = dir.write("empty.bin", "");
    vqd::csl_buffer* b = vqd::csl_buffer_load(path.c_str(), vqd::kBufferTwoZeros, nullptr);
    ASSERT_NE(b, nullptr);
    // The two zeros are not counted: size stays 0, they sit at offsets 0 and 1, and the path
    // starts at offset 2.
    EXPECT_EQ(b->size, 0u);
    EXPECT_EQ(b->state, vqd::kBufferReady);
    EXPECT_EQ(bytes_of(b, 2), std::string(2, '\0'));
    EXPECT_EQ(b->path, reinterpret_cast<char*>(b->data) + 2);
    EXPECT_STREQ(b->path, path.c_str());
    EXPECT_EQ(vqd::csl_buffer_release(b), 0);
}

TEST_F(CslBuffer, TerminatorsAndPathFollowTheData) {
    const std::string path = dir.write("t.bin", "abc");
    struct Case {
        uint32_t flags;
        size_t zeros;
        bool path;
    };
    // For the three bytes "abc", one zero puts the path at offset 4. Asking for both one and two
    // zeros gives two, not three, so the path is at offset 5. Without a path the pointer is null.
    const Case cases[] = {{0, 0, true}, {vqd::kBufferOneZero, 1, true}, {vqd::kBufferTwoZeros | vqd::kBufferOneZero, 2, true},
                          {vqd::kBufferNoPath | vqd::kBufferOneZero, 1, false}};
    for (const Case& c : cases) {
        vqd::csl_buffer* b = vqd::csl_buffer_load(path.c_str(), c.flags, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->size, 3u);
        EXPECT_EQ(bytes_of(b, 3 + c.zeros), "abc" + std::string(c.zeros, '\0'));
        if (c.path) {
            EXPECT_EQ(b->path, reinterpret_cast<char*>(b->data) + 3 + c.zeros);
        } else {
            EXPECT_EQ(b->path, nullptr);
        }
        vqd::csl_buffer_release(b);
    }
    // An immediate load of a missing file gives no buffer at all, while a background load gives
    // one that later turns failed.
    EXPECT_EQ(vqd::csl_buffer_load(dir.file("missing").c_str(), 0, nullptr), nullptr);
}

// Text terminators count towards size, unlike the zeros of the plain flags. "hello" behind its
// three-byte mark is 8 bytes on disk and ends as size 6: the mark is dropped and one zero added.
// The path then begins exactly at data + size.
TEST_F(CslBuffer, TextIsConvertedToTheTargetWithItsTerminatorCounted) {
    // The final x is not a hex digit, so it ends the escape before it and stands as a character of
    // its own.
    const std::string sjis = "\x82\xA0\x82\xA2x";  // two double-byte characters and one single
    struct Case {
        const char* what;
        std::string file;
        uint32_t target;
        std::string expected;  // including the counted terminator
    };
    // Expected values with zeros inside need explicit lengths, or the string would stop at the
    // first zero. In the first UTF-16 case three characters take 6 bytes and the terminator 2
    // more, giving 8; the UTF-8 and Shift-JIS targets end in a single zero byte.
    const Case cases[] = {
        {"utf-8 bom to utf-8", "\xEF\xBB\xBFhello", vqd::kBufferTextUtf8, std::string("hello") + '\0'},
        {"utf-8 to utf-8", "plain", vqd::kBufferTextUtf8, std::string("plain") + '\0'},
        {"sjis to utf-16", sjis, vqd::kBufferTextUtf16, std::string("\x42\x30\x44\x30x\0\0\0", 8)},
        {"utf-16 bom to utf-16", std::string("\xFF\xFEh\0i\0", 6), vqd::kBufferTextUtf16, std::string("h\0i\0\0\0", 6)},
        {"utf-16 to utf-8", std::string("\xFF\xFE\x42\x30", 4), vqd::kBufferTextUtf8, std::string("\xE3\x81\x82\0", 4)},
        {"sjis to utf-8", sjis, vqd::kBufferTextUtf8, std::string("\xE3\x81\x82\xE3\x81\x84x\0", 8)},
        {"utf-8 to sjis", "\xE3\x81\x82", vqd::kBufferTextSjis, std::string("\x82\xA0\0", 3)},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("text.txt", c.file);
        // The flags name the target alone, so the source encoding has to be found from the byte
        // order mark or the bytes themselves.
        vqd::csl_buffer* b = vqd::csl_buffer_load(path.c_str(), c.target, nullptr);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(b->size, c.expected.size()) << c.what;
        EXPECT_EQ(bytes_of(b, b->size), c.expected) << c.what;
        ASSERT_NE(b->path, nullptr);
        EXPECT_EQ(b->path, reinterpret_cast<char*>(b->data) + b->size) << c.what;
        EXPECT_STREQ(b->path, path.c_str());
        vqd::csl_buffer_release(b);
    }
}

// The members are atomic because a background load may run the callback on another thread. The
// record lives on the test's stack, so it must outlast any callback that could still arrive.
struct Outcome {
    std::atomic<int> calls{0};
    std::atomic<int> result{0};
    std::atomic<int> state_seen{-1};
};

// The count is raised last, so whoever sees a call counted also sees its result and state. The
// buffer is dereferenced here, so it must be live during the callback, even for a load that fails.
void on_loaded(int32_t result, vqd::csl_buffer* b, void* argument) {
    auto* o = static_cast<Outcome*>(argument);
    o->result = result;
    o->state_seen = b->state;
    o->calls.fetch_add(1);
}

TEST_F(CslBuffer, KvlzFilesAreDecodedAndUndecodableOnesKeptAsRead) {
    const std::string plain = zelk_test::compressible_bytes(70000, 3);
    for (uint32_t version : {1u, 2u}) {
        const std::string packed = kvlz_of(plain, version);
        ASSERT_FALSE(packed.empty());
        const std::string path = dir.write("packed.kv", packed);
        vqd::csl_buffer* b = vqd::csl_buffer_load(path.c_str(), vqd::kBufferDecodeKvlz | vqd::kBufferOneZero, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->size, plain.size());
        // The terminator follows the decoded bytes, at index 70000, not the packed ones.
        EXPECT_TRUE(bytes_of(b, plain.size() + 1) == plain + '\0');
        vqd::csl_buffer_release(b);
        // Without the flag the packed bytes are the data.
        b = vqd::csl_buffer_load(path.c_str(), 0, nullptr);
        EXPECT_EQ(b->size, packed.size());
        vqd::csl_buffer_release(b);
    }
    // A stream cut short does not decode: an immediate load keeps the bytes as they were read, terminated and
    // followed by the path; a background load fails on it.
    const std::string cut = kvlz_of(plain, 2).substr(0, 400);
    const std::string path = dir.write("cut.kv", cut);
    {
        vqd::csl_buffer* kept = vqd::csl_buffer_load(path.c_str(), vqd::kBufferDecodeKvlz | vqd::kBufferOneZero, nullptr);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->state, vqd::kBufferReady);
        EXPECT_EQ(kept->size, cut.size());
        EXPECT_TRUE(bytes_of(kept, cut.size() + 1) == cut + '\0');
        EXPECT_STREQ(kept->path, path.c_str());
        vqd::csl_buffer_release(kept);
        Outcome outcome;
        vqd::csl_buffer* late = nullptr;
        // Zero means the load was started, not that it will succeed; the decoding failure shows up
        // later in the state and the callback.
        ASSERT_EQ(vqd::csl_buffer_load_notify(&late, path.c_str(), vqd::kBufferBackground | vqd::kBufferDecodeKvlz,
                                              nullptr, &on_loaded, &outcome),
                  0u);
        ASSERT_TRUE(
            zelk_test::eventually([&] { return std::atomic_ref<int32_t>(late->state).load() != vqd::kBufferPending; }));
        EXPECT_EQ(late->state, vqd::kBufferFailed);
        EXPECT_EQ(outcome.result.load(), -1);
        // A failed background load leaves no data, but the caller still holds a reference and must
        // release it.
        EXPECT_EQ(late->data, nullptr);
        vqd::csl_buffer_release(late);
    }
    // Sixteen bytes or fewer are never decoded, even with a KVLZ header.
    const std::string header_only = kvlz_of(plain, 1).substr(0, 16);
    const std::string small = dir.write("small.kv", header_only);
    vqd::csl_buffer* b = vqd::csl_buffer_load(small.c_str(), vqd::kBufferDecodeKvlz, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bytes_of(b, 16), header_only);
    vqd::csl_buffer_release(b);
}

TEST_F(CslBuffer, CreatedBySizeIsReadyAndZeroFilledOnRequest) {
    vqd::csl_buffer* b = vqd::csl_buffer_create(64, vqd::kBufferZeroFill, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, vqd::kBufferReady);
    EXPECT_EQ(bytes_of(b, 64), std::string(64, '\0'));
    EXPECT_EQ(vqd::csl_buffer_from_handle(b->handle), b);
    // Creation gives one reference, and both ways of adding one return the new count, so it goes
    // 1, 2, 3. Release returns what remains.
    EXPECT_EQ(vqd::csl_buffer_add_ref(b), 2);
    EXPECT_EQ(vqd::csl_buffer_add_ref_nolock(b), 3);
    // Copied now because the buffer must not be read after its last release. The old handle then
    // resolves to null.
    const uint32_t h = b->handle;
    EXPECT_EQ(vqd::csl_buffer_release(b), 2);
    EXPECT_EQ(vqd::csl_buffer_release(b), 1);
    EXPECT_EQ(vqd::csl_buffer_release(b), 0);
    EXPECT_EQ(vqd::csl_buffer_from_handle(h), nullptr);
}

TEST_F(CslBuffer, RebaseMovesDataAndPathTogether) {
    const std::string path = dir.write("r.bin", "12345");
    vqd::csl_buffer* b = vqd::csl_buffer_load(path.c_str(), 0, nullptr);
    ASSERT_NE(b, nullptr);
    // Room for the five data bytes, the path and its closing zero; the flags are 0, so nothing
    // lies between data and path.
    std::vector<uint8_t> copy(5 + path.size() + 1);
    std::memcpy(copy.data(), b->data, copy.size());
    uint8_t* old = b->data;
    // Rebase moves pointers, not bytes, so the contents were copied beforehand. The path pointer
    // keeps its offset of 5 from the new base.
    EXPECT_EQ(vqd::csl_buffer_rebase(b, copy.data()), 0u);
    EXPECT_STREQ(b->path, path.c_str());
    EXPECT_EQ(b->path, reinterpret_cast<char*>(copy.data()) + 5);
    // The copy is owned by the vector, so the buffer is pointed back at its own memory before it
    // is released.
    EXPECT_EQ(vqd::csl_buffer_rebase(b, old), 0u);
    vqd::csl_buffer_set_result(b, -1);
    EXPECT_EQ(b->state, vqd::kBufferFailed);
    // Once the result has marked the buffer failed, rebasing is refused.
    EXPECT_EQ(vqd::csl_buffer_rebase(b, copy.data()), vqd::kBufferFail);
    vqd::csl_buffer_release(b);
}

TEST_F(CslBuffer, DirectLoadsBypassTheFileHandles) {
    const std::string path = dir.write("d.bin", "direct");
    vqd::csl_buffer* b = vqd::csl_buffer_load(path.c_str(), vqd::kBufferDirect | vqd::kBufferOneZero, nullptr);
    ASSERT_NE(b, nullptr);
    // Comparing as a C string relies on the one-zero flag, since the file itself has no
    // terminator.
    EXPECT_STREQ(reinterpret_cast<char*>(b->data), "direct");
    vqd::csl_buffer_release(b);
}

TEST_F(CslBuffer, BackgroundLoadCompletesWithItsCallbackBeforeTheStateIsSet) {
    const std::string plain = zelk_test::pattern_bytes(200000, 4);
    const std::string path = dir.write("bg.bin", plain);
    Outcome outcome;
    vqd::csl_buffer* b = nullptr;
    ASSERT_EQ(vqd::csl_buffer_load_notify(&b, path.c_str(), vqd::kBufferBackground | vqd::kBufferOneZero | (3u << 17),
                                          nullptr, &on_loaded, &outcome),
              0u);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(zelk_test::eventually([&] { return std::atomic_ref<int32_t>(b->state).load() != vqd::kBufferPending; }));
    EXPECT_EQ(b->state, vqd::kBufferReady);
    EXPECT_EQ(outcome.calls.load(), 1);
    EXPECT_EQ(outcome.result.load(), 1);
    // The callback still sees pending, so a waiter that sees ready knows the callback has already
    // stored its values. That is why the record can be checked above without a second wait.
    EXPECT_EQ(outcome.state_seen.load(), vqd::kBufferPending);
    EXPECT_EQ(b->size, plain.size());
    EXPECT_TRUE(bytes_of(b, plain.size() + 1) == plain + '\0');
    EXPECT_STREQ(b->path, path.c_str());
    // Both handles are checked straight after the state changes, so the load must clear them
    // before it publishes the state.
    EXPECT_EQ(b->load_file, 0u);
    EXPECT_EQ(b->notification, 0u);
    EXPECT_EQ(vqd::csl_buffer_release(b), 0);
}

TEST_F(CslBuffer, BackgroundLoadOfAMissingFileFailsWithMinusOne) {
    Outcome outcome;
    vqd::csl_buffer* b = nullptr;
    // A plain missing file is accepted here and fails later, unlike an absent member of a mounted
    // archive, which is refused by the call itself.
    ASSERT_EQ(vqd::csl_buffer_load_notify(&b, dir.file("missing.bin").c_str(), vqd::kBufferBackground, nullptr,
                                          &on_loaded, &outcome),
              0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return std::atomic_ref<int32_t>(b->state).load() != vqd::kBufferPending; }));
    EXPECT_EQ(b->state, vqd::kBufferFailed);
    EXPECT_EQ(b->phase, vqd::kBufferPhaseFailed);
    EXPECT_EQ(outcome.result.load(), -1);
    vqd::csl_buffer_release(b);
}

TEST_F(CslBuffer, BuffersLoadFromMountedArchivesAndAbsentMembersFailAtOnce) {
    const std::string plain = zelk_test::compressible_bytes(90000, 8);
    const std::string path = dir.write("pack.par", zelk_test::write_par({{"Doc.txt", "in the archive"},
                                                                         {"big.kv", kvlz_of(plain, 2)},
                                                                         {"member.bin", plain, 2}}));
    // Both ways of mounting must give the same results, so the whole sequence runs once for each.
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t h = vqd::archive_load_sync(path.c_str(), kind, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        // The archive pack.par appears as the directory pack beside it, and doc.txt finds the
        // member stored as Doc.txt, so the lookup ignores case.
        vqd::csl_buffer* b = vqd::csl_buffer_load(dir.file("pack/doc.txt").c_str(), vqd::kBufferOneZero, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(reinterpret_cast<char*>(b->data), "in the archive");
        vqd::csl_buffer_release(b);
        // This member was packed before it went into the archive, so the buffer's own decode flag
        // is needed. member.bin below is loaded without that flag and must come back plain.
        b = vqd::csl_buffer_load(dir.file("pack/big.kv").c_str(), vqd::kBufferDecodeKvlz, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(bytes_of(b, b->size) == plain);
        vqd::csl_buffer_release(b);

        Outcome outcome;
        ASSERT_EQ(vqd::csl_buffer_load_notify(&b, dir.file("pack/member.bin").c_str(), vqd::kBufferBackground, nullptr,
                                              &on_loaded, &outcome),
                  0u);
        ASSERT_TRUE(zelk_test::eventually([&] { return std::atomic_ref<int32_t>(b->state).load() != vqd::kBufferPending; }));
        EXPECT_EQ(b->state, vqd::kBufferReady);
        EXPECT_TRUE(bytes_of(b, b->size) == plain);
        vqd::csl_buffer_release(b);

        // Below the archive, absent: the open fails at once, the callback has run with -1.
        Outcome refused;
        // b still holds the pointer released above, so the refused call has to overwrite it with
        // null. The callback reads the buffer's state, so a buffer exists while it runs although
        // the caller receives none.
        EXPECT_EQ(vqd::csl_buffer_load_notify(&b, dir.file("pack/absent.bin").c_str(), vqd::kBufferBackground, nullptr,
                                              &on_loaded, &refused),
                  vqd::kBufferFail);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(refused.calls.load(), 1);
        EXPECT_EQ(refused.result.load(), -1);
        EXPECT_EQ(vqd::csl_buffer_load(dir.file("pack/absent.bin").c_str(), vqd::kBufferBackground, nullptr), nullptr);
        // Unmounted inside the loop so that the next round mounts the same path afresh.
        vqd::archive_unmount(h);
    }
}

// Holds every open in the reader until the test lets it go.
class HoldOpens : public vqd::csl_file_access {
public:
    // Setting arrived_ before spinning tells the test that an open is under way. The spin ends
    // when go_ is set, so a test using this class must set it.
    bool open_read(const char* path, uint32_t file) override {
        arrived_ = true;
        while (!go_) std::this_thread::yield();
        return vqd::csl_file_access::open_read(path, file);
    }
    std::atomic<bool> arrived_{false}, go_{false};
};

TEST_F(CslBuffer, ReleasedBeforeItsOpenCompletesTheLoadEndsWithoutACallback) {
    const std::string path = dir.write("slow.bin", "slow");
    auto* access = new HoldOpens();
    // Installed before the load starts, so its open goes through the new object. The setter
    // returns the previous one, which is deleted here.
    delete vqd::file_access_set(access);
    Outcome outcome;
    vqd::csl_buffer* b = nullptr;
    ASSERT_EQ(vqd::csl_buffer_load_notify(&b, path.c_str(), vqd::kBufferBackground, nullptr, &on_loaded, &outcome), 0u);
    // From here the open is known to be blocked, so the release below cannot come after its
    // completion.
    ASSERT_TRUE(zelk_test::eventually([&] { return access->arrived_.load(); }));
    const uint32_t h = b->handle;
    // Released on another thread so that this one stays free to set go_, even if the release waits
    // for the blocked open.
    std::thread releaser([&] { EXPECT_EQ(vqd::csl_buffer_release(b), 0); });
    // Gives the releaser time to enter the release before the open goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    access->go_ = true;
    releaser.join();
    EXPECT_EQ(vqd::csl_buffer_from_handle(h), nullptr);
    // Leaves time for a stray callback to show itself while the record still exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(outcome.calls.load(), 0);
}

TEST_F(CslBuffer, ManyThreadsShareLoadAndReleaseBuffers) {
    const std::string plain = zelk_test::pattern_bytes(30000, 2);
    const std::string path = dir.write("shared.bin", plain);
    // This first reference is held until the threads are joined, so their paired add and release
    // calls never bring the count to zero.
    vqd::csl_buffer* shared = vqd::csl_buffer_load(path.c_str(), 0, nullptr);
    ASSERT_NE(shared, nullptr);
    // Threads count mismatches here, and the main thread checks the total once after joining.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                vqd::csl_buffer_add_ref(shared);
                if (shared->data[i] != static_cast<uint8_t>(plain[static_cast<size_t>(i)])) ++wrong;
                vqd::csl_buffer_release(shared);
                // Each thread loads five times; thread 1, for example, at i = 1, 9, 17, 25 and 33.
                // Steps of 8 keep i odd or even like t, so threads 0, 2 and 4 wait for their loads
                // while 1, 3 and 5 drop theirs at once.
                if (i % 8 == t % 8) {
                    vqd::csl_buffer* b = vqd::csl_buffer_load(path.c_str(), vqd::kBufferBackground, nullptr);
                    if (b == nullptr) {
                        ++wrong;
                        continue;
                    }
                    // Half are dropped while still loading.
                    if (i % 2 == 0) {
                        while (std::atomic_ref<int32_t>(b->state).load() == vqd::kBufferPending) std::this_thread::yield();
                        if (b->state != vqd::kBufferReady || b->size != plain.size()) ++wrong;
                    }
                    vqd::csl_buffer_release(b);
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Zero here shows that each reference taken by the threads was given back.
    EXPECT_EQ(vqd::csl_buffer_release(shared), 0);
}

}  // namespace
