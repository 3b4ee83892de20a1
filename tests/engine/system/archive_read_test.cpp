// Member reads of mounted archives through the engine's file calls: plain and KVLZ members, the sector
// cache, 64 KB pieces of the archive file, archives inside archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/archive_file_access.h"
#include "engine/system/file_async.h"
#include "engine/system/file_access.h"
#include "engine/system/file_request.h"
#include "engine/system/par_archive.h"
#include "engine/system/virtual_file_tree.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::ParLayout;
using zelk_test::ParMember;

constexpr int64_t kBoundaryStart = 2 * 65536 - 1000;

std::vector<ParMember> game_members() {
    return {
        {"Big/Plain.bin", zelk_test::pattern_bytes(100000, 3), 0, kBoundaryStart},
        {"small/a.txt", std::string(100, 'a')},
        {"small/b.txt", std::string(200, 'b')},
        {"kvlz/v1.bin", zelk_test::compressible_bytes(50000, 1), 1},
        {"kvlz/v2.bin", zelk_test::compressible_bytes(300000, 2), 2},
        {"kvlz/tiny.bin", zelk_test::compressible_bytes(3000, 4), 1},
        {"plain/mid.bin", zelk_test::pattern_bytes(5000, 9)},
    };
}

std::string data_of(const std::vector<ParMember>& members, const std::string& path) {
    for (const ParMember& m : members)
        if (m.path == path) return m.data;
    return {};
}

class ArchiveRead : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        members = game_members();
        bytes = zelk_test::write_par(members, {}, &layout);
        archive_path = dir.write("game.par", bytes);
        recording = new zelk_test::RecordingAccess();
        delete vqd::file_access_set(recording);
    }
    void TearDown() override {
        for (uint32_t h : mounted) vqd::archive_unmount(h);
        FileSystemTest::TearDown();
    }
    uint32_t mount(uint32_t flags = 0) {
        const uint32_t h = vqd::archive_load_sync(archive_path.c_str(), flags, nullptr, nullptr);
        if (h != 0) mounted.push_back(h);
        return h;
    }
    std::string member(const std::string& path) const { return dir.file("game/" + path); }
    // Reads a whole member through a synchronous open and read: the bytes, or "<failed>".
    static std::string read_all(const std::string& path, uint32_t count) {
        const uint32_t f = vqd::file_open_read(path.c_str());
        if (f == 0) return "<no file>";
        std::string out(count, '\0');
        const int64_t got = vqd::file_read(f, out.data(), count);
        vqd::file_close(f);
        if (got < 0) return "<failed>";
        out.resize(static_cast<size_t>(got));
        return out;
    }
    uint32_t archive_file(uint32_t h) {
        vqd::csl_archive* a = vqd::archive_acquire(h);
        const uint32_t f = a->file;
        a->release();
        return f;
    }
    std::vector<uint32_t> reads_of(uint32_t file, size_t from) {
        std::vector<uint32_t> counts;
        const auto calls = recording->calls();
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].file == file) counts.push_back(calls[i].count);
        return counts;
    }

    zelk_test::TempDir dir;
    std::vector<ParMember> members;
    ParLayout layout;
    std::string bytes;
    std::string archive_path;
    zelk_test::RecordingAccess* recording = nullptr;
    std::vector<uint32_t> mounted;
};

TEST_F(ArchiveRead, EveryMemberReadsBackFromEveryKind) {
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
        const uint32_t h = mount(kind);
        ASSERT_NE(h, 0u) << kind;
        for (const ParMember& m : members) {
            const uint32_t f = vqd::file_open_read(member(m.path).c_str());
            EXPECT_EQ(vqd::file_get_size(f), static_cast<int64_t>(m.data.size())) << m.path;
            vqd::file_close(f);
            EXPECT_TRUE(read_all(member(m.path), static_cast<uint32_t>(m.data.size()) + 10) == m.data) << kind << " " << m.path;
        }
        vqd::archive_unmount(h);
        mounted.clear();
    }
}

TEST_F(ArchiveRead, AbsentMemberBelowTheArchiveIsNotLookedForOnDisk) {
    ASSERT_NE(mount(), 0u);
    dir.write("game/small/c.txt", "on disk");
    EXPECT_EQ(vqd::file_open_read(member("small/c.txt").c_str()), 0u);
    EXPECT_FALSE(vqd::file_exists(member("small/c.txt").c_str()));
    EXPECT_TRUE(vqd::file_exists(member("SMALL/A.TXT").c_str()));
}

TEST_F(ArchiveRead, PlainMemberAcrossA64KBoundaryIsReadInAlignedPieces) {
    const uint32_t h = mount();
    ASSERT_EQ(layout.data_offsets[static_cast<size_t>(zelk_test::par_file_index(layout, "Big/Plain.bin"))],
              static_cast<uint64_t>(kBoundaryStart));
    const size_t before = recording->calls().size();
    EXPECT_TRUE(read_all(member("big/plain.bin"), 100000) == data_of(members, "Big/Plain.bin"));
    EXPECT_EQ(reads_of(archive_file(h), before), (std::vector<uint32_t>{1000, 65536, 33464}));
}

// The pieces a read of [from, to) of the archive file must arrive in: cut at every 64 KB boundary.
std::vector<uint32_t> boundary_pieces(uint64_t from, uint64_t to) {
    std::vector<uint32_t> pieces;
    while (from < to) {
        const uint64_t end = std::min(to, (from / 65536 + 1) * 65536);
        pieces.push_back(static_cast<uint32_t>(end - from));
        from = end;
    }
    return pieces;
}

// Long plain members go to the disk reader as runs of many pieces at once; the archive file still sees
// exactly the 64 KB-bounded pieces, whatever the start, the length and the reads before.
TEST_F(ArchiveRead, LongPlainMembersArriveInBoundaryPiecesWhateverTheirStart) {
    struct Case {
        int64_t offset;             // of the member in the archive file
        uint32_t size;
        std::vector<uint32_t> reads;  // successive read lengths from the member's start
    };
    const Case cases[] = {
        {2 * 65536 - 1000, 2300000, {2300000}},     // past the run length of one request
        {3 * 65536, 1048576, {1048576}},            // starting on a boundary
        {65536 + 2048, 1048576, {1048576}},         // a sector after a boundary
        {2 * 65536 - 1000, 400000, {70000, 200000, 130000}},
        {5 * 65536 + 4096, 300000, {1, 65535, 234464}},
    };
    for (const Case& c : cases) {
        const std::vector<ParMember> one = {{"long/plain.bin", zelk_test::pattern_bytes(c.size, 7), 0, c.offset}};
        const std::string path = dir.write("long.par", zelk_test::write_par(one));
        const uint32_t h = vqd::archive_load_sync(path.c_str(), 0, nullptr, nullptr);
        ASSERT_NE(h, 0u) << c.offset;
        const uint32_t f = vqd::file_open_read(dir.file("long/long/plain.bin").c_str());
        ASSERT_NE(f, 0u);
        uint64_t at = 0;
        for (uint32_t length : c.reads) {
            const size_t before = recording->calls().size();
            std::string out(length, '\0');
            ASSERT_EQ(vqd::file_read(f, out.data(), length), static_cast<int64_t>(length)) << c.offset << " at " << at;
            EXPECT_TRUE(out == one[0].data.substr(at, length)) << c.offset << " at " << at;
            EXPECT_EQ(reads_of(archive_file(h), before),
                      boundary_pieces(static_cast<uint64_t>(c.offset) + at, static_cast<uint64_t>(c.offset) + at + length))
                << c.offset << " at " << at;
            at += length;
        }
        vqd::file_close(f);
        vqd::archive_unmount(h);
    }
}

// Bytes that KVLZ shrinks by about a third only, so that a modest member still stores many bytes.
std::string partly_compressible(size_t n, uint32_t seed) {
    std::string s;
    for (uint32_t block = 0; s.size() < n; ++block) {
        const std::string fresh = zelk_test::pattern_bytes(512, seed * 1000 + block);
        s += fresh;
        s += fresh.substr(0, 256);
    }
    s.resize(n);
    return s;
}

// A compressed member that spans several 64 KB pieces of the archive file: the stored bytes arrive in
// boundary pieces (the next one read into the other buffer while one decodes), and the decoder is fed each
// piece as read, chunks cut at the piece edges included.
TEST_F(ArchiveRead, CompressedMembersAcrossPiecesDecodeFromBoundaryPieces) {
    struct Case {
        int64_t offset;  // of the member in the archive file
        std::string data;
        int version;
        size_t pieces;
    };
    const Case cases[] = {
        {2 * 65536 - 2048, partly_compressible(120000, 11), 1, 3},  // a sector before a boundary
        {2 * 65536 - 2048, partly_compressible(60000, 12), 2, 2},
        {3 * 65536 - 4096, partly_compressible(100000, 13) + zelk_test::compressible_bytes(200000, 5), 2, 3},
        {4 * 65536, partly_compressible(180000, 14), 1, 3},         // starting on a boundary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " version " << c.version);
        const std::vector<ParMember> one = {{"packed/member.bin", c.data, c.version, c.offset}};
        ParLayout one_layout;
        const std::string path = dir.write("pieces.par", zelk_test::write_par(one, {}, &one_layout));
        const uint64_t stored = one_layout.stored_sizes[0];
        ASSERT_NE(stored, c.data.size()) << "the member is not stored compressed";
        const uint32_t h = vqd::archive_load_sync(path.c_str(), 0, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        const size_t before = recording->calls().size();
        EXPECT_TRUE(read_all(dir.file("pieces/packed/member.bin"), static_cast<uint32_t>(c.data.size())) == c.data);
        const uint64_t from = static_cast<uint64_t>(c.offset);
        const std::vector<uint32_t> pieces = boundary_pieces(from, from + (stored + 2047) / 2048 * 2048);
        EXPECT_EQ(pieces.size(), c.pieces) << "stored " << stored;
        EXPECT_EQ(reads_of(archive_file(h), before), pieces);
        vqd::archive_unmount(h);
    }
}

// Only the archive's own file object cuts at boundaries: the same file opened as a plain file keeps the
// disk reader's pieces of 64 KB from wherever the read starts.
TEST_F(ArchiveRead, TheArchiveFileOpenedAsAPlainFileKeepsWholePieces) {
    const uint32_t h = mount();
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(read_all(member("big/plain.bin"), 100000) == data_of(members, "Big/Plain.bin"));
    const uint32_t f = vqd::file_open_read(archive_path.c_str());
    ASSERT_NE(f, 0u);
    ASSERT_EQ(vqd::file_seek(f, kBoundaryStart, 0), kBoundaryStart);
    const size_t before = recording->calls().size();
    std::string out(100000, '\0');
    ASSERT_EQ(vqd::file_read(f, out.data(), 100000), 100000);
    EXPECT_TRUE(out == data_of(members, "Big/Plain.bin"));
    EXPECT_EQ(reads_of(f, before), (std::vector<uint32_t>{65536, 34464}));
    vqd::file_close(f);
}

TEST_F(ArchiveRead, TwoSmallMembersOfOneSectorCostOneSectorRead) {
    const uint32_t h = mount();
    const size_t a = static_cast<size_t>(zelk_test::par_file_index(layout, "small/a.txt"));
    const size_t b = static_cast<size_t>(zelk_test::par_file_index(layout, "small/b.txt"));
    ASSERT_EQ(layout.data_offsets[a] / 2048, layout.data_offsets[b] / 2048);
    const size_t before = recording->calls().size();
    EXPECT_EQ(read_all(member("small/a.txt"), 500), std::string(100, 'a'));
    EXPECT_EQ(read_all(member("small/b.txt"), 500), std::string(200, 'b'));
    EXPECT_EQ(reads_of(archive_file(h), before), (std::vector<uint32_t>{2048}));
    // The sector just hit is the next one to be replaced.
    vqd::csl_file_access_archive* access = vqd::archive_file_access();
    EXPECT_EQ(access->slots[access->last_slot].offset, layout.data_offsets[a] / 2048 * 2048);
    EXPECT_EQ(access->slots[access->last_slot].file, archive_file(h));
}

// A handle value comes back once enough others were made: a file opened later may carry the very value
// of an archive file that was closed. The sectors kept of the closed file are not that file's bytes.
TEST_F(ArchiveRead, ASectorOfAClosedArchiveFileIsNotServedForANewFileWithTheSameHandle) {
    const uint32_t first = mount();
    ASSERT_NE(first, 0u);
    const uint32_t old_file = archive_file(first);
    EXPECT_EQ(read_all(member("small/a.txt"), 100), std::string(100, 'a'));
    vqd::archive_unmount(first);
    mounted.clear();

    std::vector<ParMember> changed = game_members();
    for (ParMember& m : changed)
        if (m.path == "small/a.txt") m.data = std::string(100, 'z');
    ParLayout changed_layout;
    dir.write("game.par", zelk_test::write_par(changed, {}, &changed_layout));
    // Bring the closed file's handle slot to the head of the free list and its generation round again,
    // as happens after 2,048 further file handles.
    vqd::library_context& c = *vqd::g_library_context;
    int dummy = 0;
    for (uint32_t i = 0; i < c.handle_capacity && c.handle_free_head - 1 != (old_file & 0xFFFFF); ++i)
        vqd::handle_free(vqd::handle_alloc(&dummy, 200));
    c.handle_type_counters[vqd::kHandleTypeFile] = (old_file >> 21) & 0x7FF;

    const uint32_t second = mount();
    ASSERT_NE(second, 0u);
    ASSERT_EQ(archive_file(second), old_file) << "the new archive file did not get the old handle value";
    EXPECT_EQ(read_all(member("small/a.txt"), 100), std::string(100, 'z'));
}

TEST_F(ArchiveRead, CompressedMembersAreReadOnlyWholeFromTheStart) {
    mount();
    for (const char* path : {"kvlz/v1.bin", "kvlz/v2.bin", "kvlz/tiny.bin"}) {
        const std::string expected = data_of(members, path);
        const uint32_t f = vqd::file_open_read(member(path).c_str());
        ASSERT_NE(f, 0u) << path;
        EXPECT_EQ(vqd::file_get_size(f), static_cast<int64_t>(expected.size()));
        std::string part(expected.size() - 1, '\0');
        EXPECT_EQ(vqd::file_read(f, part.data(), static_cast<uint32_t>(part.size())), -1) << path;
        EXPECT_EQ(vqd::file_seek(f, 10, 0), -1);
        std::string whole(expected.size(), '\0');
        EXPECT_EQ(vqd::file_read(f, whole.data(), static_cast<uint32_t>(whole.size())),
                  static_cast<int64_t>(expected.size()));
        EXPECT_TRUE(whole == expected) << path;
        vqd::file_close(f);
    }
}

TEST_F(ArchiveRead, StoredStreamsThatDoNotDecodeFailTheRead) {
    // Damage each compressed member's payload in the archive file itself.
    for (const char* path : {"kvlz/v1.bin", "kvlz/v2.bin", "kvlz/tiny.bin"}) {
        const size_t i = static_cast<size_t>(zelk_test::par_file_index(layout, path));
        for (uint32_t k = 16; k < layout.stored_sizes[i]; k += 7) bytes[layout.data_offsets[i] + k] ^= 0x5A;
    }
    ASSERT_TRUE(zelk_test::write_file_bytes(archive_path, bytes));
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t h = mount(kind);
        for (const char* path : {"kvlz/v1.bin", "kvlz/v2.bin", "kvlz/tiny.bin"}) {
            const std::string got = read_all(member(path), static_cast<uint32_t>(data_of(members, path).size()));
            EXPECT_TRUE(got == "<failed>" || got != data_of(members, path)) << path;
            EXPECT_NE(got, data_of(members, path)) << path;
        }
        vqd::archive_unmount(h);
        mounted.clear();
    }
}

struct Done {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> status{0};
    std::atomic<uint32_t> file{0};
};

void on_done(uint32_t file, uint32_t status, uint64_t user) {
    auto* d = reinterpret_cast<Done*>(user);
    d->file = file;
    d->status = status;
    d->calls.fetch_add(1);
}

TEST_F(ArchiveRead, AsynchronousRequestsOnMembersRunOnTheArchiveReader) {
    mount();
    Done opened;
    const uint32_t f = vqd::file_request_open(member("kvlz/v2.bin").c_str(), &on_done, reinterpret_cast<uint64_t>(&opened), 1);
    ASSERT_NE(f, 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return opened.calls.load() == 1; }));
    EXPECT_EQ(vqd::file_status_result(opened.status), 0u);
    const std::string expected = data_of(members, "kvlz/v2.bin");
    std::string out(expected.size(), '\0');
    Done read;
    ASSERT_EQ(vqd::file_request_read(f, out.data(), static_cast<uint32_t>(out.size()), &on_done,
                                     reinterpret_cast<uint64_t>(&read), 1),
              0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return read.calls.load() == 1; }));
    EXPECT_EQ(read.status.load(), vqd::file_status(vqd::kFileCmdRead, vqd::kFileStateDone, 0));
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(vqd::file_request_close(f, nullptr, 0, 1), 0u);
}

TEST_F(ArchiveRead, ArchiveInsideAnArchiveFollowsTheParentLinks) {
    const std::vector<ParMember> inner_members = {
        {"deep/x.bin", zelk_test::pattern_bytes(70000, 5)},
        {"deep/s.txt", "small one"},
        {"deep/z.bin", zelk_test::compressible_bytes(90000, 6), 2},
    };
    ParLayout inner_layout;
    const std::string inner = zelk_test::write_par(inner_members, {}, &inner_layout);
    const std::vector<ParMember> outer_members = {{"lead.bin", std::string(3000, 'l')}, {"nest/inner.par", inner}};
    ParLayout outer_layout;
    archive_path = dir.write("outer.par", zelk_test::write_par(outer_members, {}, &outer_layout));
    const uint64_t inner_at = outer_layout.data_offsets[static_cast<size_t>(zelk_test::par_file_index(outer_layout, "nest/inner.par"))];
    const uint64_t x_at = inner_layout.data_offsets[static_cast<size_t>(zelk_test::par_file_index(inner_layout, "deep/x.bin"))];
    for (uint32_t outer_kind : {vqd::kArchiveOnMemory, 0u}) {
        const uint32_t outer = vqd::archive_load_sync(archive_path.c_str(), outer_kind, nullptr, nullptr);
        ASSERT_NE(outer, 0u);
        const std::string inner_path = dir.file("outer/nest/inner.par");
        const uint32_t in = vqd::archive_load_sync(inner_path.c_str(), 0, nullptr, dir.file("in").c_str());
        ASSERT_NE(in, 0u) << outer_kind;
        for (const ParMember& m : inner_members)
            EXPECT_TRUE(read_all(dir.file("in/" + m.path), static_cast<uint32_t>(m.data.size())) == m.data)
                << outer_kind << " " << m.path;
        // The location of a member is the outermost file and the sum of the offsets.
        const uint32_t f = vqd::file_open_read(dir.file("in/deep/x.bin").c_str());
        uint32_t final_file = 0;
        uint64_t offset = 0;
        vqd::isl_file_access* access = nullptr;
        ASSERT_EQ(vqd::archive_member_location(f, &final_file, &offset, &access), 0u);
        if (outer_kind == 0) {
            EXPECT_EQ(final_file, archive_file(outer));
            EXPECT_EQ(offset, inner_at + x_at);
            EXPECT_EQ(access, vqd::file_access_get());
        } else {
            // The walk ends at the inner archive's file, a member held in memory.
            EXPECT_EQ(offset, x_at);
            EXPECT_EQ(access, vqd::archive_file_access());
        }
        vqd::file_close(f);
        vqd::archive_unmount(in);
        vqd::archive_unmount(outer);
    }
}

TEST_F(ArchiveRead, ReadFileDeliversAWholeMemberIntoACallerBuffer) {
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t h = mount(kind);
        vqd::csl_archive* a = vqd::archive_acquire(h);
        for (const char* path : {"plain/mid.bin", "kvlz/v1.bin", "small/b.txt"}) {
            const std::string expected = data_of(members, path);
            uint32_t index = 0;
            ASSERT_EQ(a->find(path, &index), 0u);
            std::string out(expected.size(), '\0');
            EXPECT_EQ(a->read_file(index, out.data(), static_cast<uint32_t>(out.size())), expected.size()) << path;
            EXPECT_TRUE(out == expected) << kind << " " << path;
        }
        uint32_t index = 0;
        a->find("kvlz/v1.bin", &index);
        std::string small(100, '\0');
        EXPECT_EQ(a->read_file(index, small.data(), 100), 0u);  // a compressed member needs room for all of it
        a->release();
        vqd::archive_unmount(h);
        mounted.clear();
    }
}

TEST_F(ArchiveRead, CancellingAMemberReadEndsItBetweenPiecesWithoutACallback) {
    const uint32_t h = mount();
    const std::string expected = data_of(members, "kvlz/v2.bin");
    const uint32_t f = vqd::file_open_read(member("kvlz/v2.bin").c_str());
    ASSERT_NE(f, 0u);
    recording->hold(archive_file(h));
    std::string out(expected.size(), '\0');
    Done read;
    ASSERT_EQ(vqd::file_request_read(f, out.data(), static_cast<uint32_t>(out.size()), &on_done,
                                     reinterpret_cast<uint64_t>(&read), 0),
              0u);
    ASSERT_TRUE(recording->wait_held());  // the first piece of the stored bytes is on its way
    std::thread canceller([&] { EXPECT_EQ(vqd::file_request_wait(f), 0u); });
    // The piece is released only once the canceller has marked the running request (members are served by
    // the archive reader), whatever the machine's load; a bounded number of yields, never a clock.
    const auto cancel_marked = [&] {
        const vqd::file_async_reader* reader = vqd::g_library_context->async_reader1;
        if (reader == nullptr) return false;
        for (uint32_t i = 0; i < reader->node_count; ++i) {
            vqd::file_async_request& n = reader->nodes[i];
            if (std::atomic_ref<uint32_t>(n.file).load() == f && std::atomic_ref<uint32_t>(n.cancel).load() != 0)
                return true;
        }
        return false;
    };
    bool marked = false;
    for (int spin = 0; spin < 50000000 && !marked; ++spin) {
        marked = cancel_marked();
        if (!marked) std::this_thread::yield();
    }
    EXPECT_TRUE(marked);
    recording->release();
    canceller.join();
    EXPECT_EQ(vqd::file_status_result(vqd::file_request_status(f)), vqd::kFileResultCancelled);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room for a stray callback to show
    EXPECT_EQ(read.calls.load(), 0);
    // The member reads whole afterwards.
    EXPECT_EQ(vqd::file_read(f, out.data(), static_cast<uint32_t>(out.size())), static_cast<int64_t>(expected.size()));
    EXPECT_TRUE(out == expected);
    vqd::file_close(f);
}

TEST_F(ArchiveRead, SeekOfTheArchiveAccessMovesOnlyPlainMembersInMemoryAndSaysNothing) {
    mount(vqd::kArchiveOnMemory);
    vqd::csl_file_access_archive* access = vqd::archive_file_access();
    struct Case {
        const char* path;
        uint64_t position;
    };
    const Case cases[] = {{"plain/mid.bin", 10}, {"kvlz/v1.bin", 0}};
    for (const Case& c : cases) {
        const uint32_t f = vqd::file_open_read(member(c.path).c_str());
        ASSERT_NE(f, 0u);
        EXPECT_EQ(access->seek(f, 10, 0), -1) << c.path;
        EXPECT_EQ(vqd::file_object_get(f)->position, c.position) << c.path;
        EXPECT_EQ(access->seek(f, 1000000, 1), -1);
        if (c.position != 0) {
            EXPECT_EQ(vqd::file_object_get(f)->position, 5000u);
        }
        EXPECT_EQ(access->seek(f, -1000000, 1), -1);
        EXPECT_EQ(vqd::file_object_get(f)->position, 0u) << c.path;
        vqd::file_close(f);
    }
}

TEST_F(ArchiveRead, ManyThreadsReadMembersAtOnce) {
    mount();
    const uint32_t h2 = vqd::archive_load_sync(archive_path.c_str(), vqd::kArchiveCompact, nullptr, dir.file("twin").c_str());
    ASSERT_NE(h2, 0u);
    mounted.push_back(h2);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 8; ++round) {
                const ParMember& m = members[static_cast<size_t>(t + round) % members.size()];
                const std::string root = (t + round) % 2 == 0 ? "game/" : "twin/";
                if (read_all(dir.file(root + m.path), static_cast<uint32_t>(m.data.size())) != m.data) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// An archive file held inside an archive, in memory or read from its file: the outer record gives the
// inner file both its size and the stored bytes it occupies. The inner archive's members are read from
// those stored bytes only; with the outer record's stored size cut short, a member that lies past the cut,
// or runs across it, is refused instead of being served from the outer archive's bytes beyond.
TEST_F(ArchiveRead, MembersOfAnArchiveInsideAnArchiveStayWithinTheStoredBytesOfTheirParent) {
    constexpr uint32_t kCut = 4096;
    struct Case {
        const char* what;
        ParMember member;  // the inner archive's one member, placed by hand
        bool from_file_too;  // read from a file, a small member never crosses its 2 KB sector
    };
    const Case cases[] = {
        {"past the cut", {"m.bin", zelk_test::pattern_bytes(3000, 1), 0, 8192}, true},
        {"small, past the cut", {"m.bin", zelk_test::pattern_bytes(200, 5), 0, 8192 + 100}, true},
        {"small, across the cut", {"m.bin", zelk_test::pattern_bytes(200, 2), 0, kCut - 96}, false},
        {"plain, across the cut", {"m.bin", zelk_test::pattern_bytes(5000, 3), 0, 2048}, true},
        {"compressed, across the cut", {"m.bin", partly_compressible(20000, 4), 1, 2048}, true},
    };
    for (const Case& c : cases) {
        ParLayout inner_layout;
        const std::string inner = zelk_test::write_par({c.member}, {}, &inner_layout);
        ASSERT_GT(inner_layout.data_offsets[0] + inner_layout.stored_sizes[0], kCut) << c.what;
        ParLayout outer_layout;
        const std::string outer = zelk_test::write_par({{"inner.par", inner}}, {}, &outer_layout);
        for (uint32_t outer_kind : {vqd::kArchiveOnMemory, 0u}) {
            if (outer_kind == 0 && !c.from_file_too) continue;
            for (bool cut : {false, true}) {
                std::string patched = outer;
                if (cut) zelk_test::par_set_word(patched, outer_layout.file_offset + 8, kCut);  // the stored size
                archive_path = dir.write("outer.par", patched);
                const uint32_t o = vqd::archive_load_sync(archive_path.c_str(), outer_kind, nullptr, nullptr);
                ASSERT_NE(o, 0u) << c.what;
                const uint32_t in =
                    vqd::archive_load_sync(dir.file("outer/inner.par").c_str(), 0, nullptr, dir.file("in").c_str());
                ASSERT_NE(in, 0u) << c.what;
                const std::string got = read_all(dir.file("in/m.bin"), static_cast<uint32_t>(c.member.data.size()));
                if (cut) {
                    EXPECT_EQ(got, "<failed>") << c.what << " " << outer_kind;
                } else {
                    EXPECT_TRUE(got == c.member.data) << c.what << " " << outer_kind;
                }
                if (outer_kind == 0) {
                    // Nor is its place in the outer file handed to those that read it there themselves.
                    const uint32_t f = vqd::file_open_read(dir.file("in/m.bin").c_str());
                    uint32_t final_file = 0;
                    uint64_t offset = 0;
                    EXPECT_EQ(vqd::archive_member_location(f, &final_file, &offset, nullptr) == 0, !cut) << c.what;
                    vqd::file_close(f);
                }
                vqd::archive_unmount(in);
                vqd::archive_unmount(o);
            }
        }
    }
}

// The bound is the parent's stored bytes as recorded, not rounded to whole sectors: an inner archive
// stored without its padding, so that its last member ends exactly where its parent's bytes do, reads
// whole, in memory and from its file, though the reads themselves run to the end of a sector.
TEST_F(ArchiveRead, AnInnerArchiveStoredWithoutItsPaddingStillReadsItsLastMember) {
    const ParMember lasts[] = {
        {"m.bin", zelk_test::pattern_bytes(300, 6), 0, 4096 + 100},
        {"m.bin", partly_compressible(20000, 7), 1, 4096},
    };
    for (const ParMember& last : lasts) {
        ParLayout inner_layout;
        const std::string inner = zelk_test::write_par({last}, {}, &inner_layout);
        const uint64_t end = inner_layout.data_offsets[0] + inner_layout.stored_sizes[0];
        ASSERT_NE(end % 2048, 0u) << last.kvlz_version;
        ASSERT_LT(end, inner.size()) << last.kvlz_version;
        ParLayout outer_layout;
        std::string outer = zelk_test::write_par({{"inner.par", inner.substr(0, end)}}, {}, &outer_layout);
        archive_path = dir.write("outer.par", outer);
        for (uint32_t outer_kind : {vqd::kArchiveOnMemory, 0u}) {
            const uint32_t o = vqd::archive_load_sync(archive_path.c_str(), outer_kind, nullptr, nullptr);
            ASSERT_NE(o, 0u);
            const uint32_t in =
                vqd::archive_load_sync(dir.file("outer/inner.par").c_str(), 0, nullptr, dir.file("in").c_str());
            ASSERT_NE(in, 0u);
            EXPECT_TRUE(read_all(dir.file("in/m.bin"), static_cast<uint32_t>(last.data.size())) == last.data)
                << last.kvlz_version << " " << outer_kind;
            vqd::archive_unmount(in);
            vqd::archive_unmount(o);
        }
    }
}

// A small member is served from the one 2 KB sector that holds its first byte: members that share a
// sector cost one read of it wherever in the sector they start, one that ends on the sector's end is
// whole, and one that runs into the next sector is refused rather than filled from another sector.
TEST_F(ArchiveRead, SmallMembersAreServedFromTheSectorThatHoldsTheirFirstByte) {
    constexpr int64_t kSector = 2048;
    const std::vector<ParMember> smalls = {
        {"s/first.bin", zelk_test::pattern_bytes(1200, 1), 0, 4 * kSector},
        {"s/second.bin", zelk_test::pattern_bytes(500, 2), 0, 4 * kSector + 1200},
        {"s/to_the_end.bin", zelk_test::pattern_bytes(100, 3), 0, 6 * kSector - 100},
        {"s/across.bin", zelk_test::pattern_bytes(100, 4), 0, 7 * kSector - 50},
    };
    archive_path = dir.write("smalls.par", zelk_test::write_par(smalls));
    const uint32_t h = vqd::archive_load_sync(archive_path.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    const size_t before = recording->calls().size();
    EXPECT_TRUE(read_all(dir.file("smalls/s/first.bin"), 1200) == smalls[0].data);
    EXPECT_TRUE(read_all(dir.file("smalls/s/second.bin"), 500) == smalls[1].data);
    EXPECT_EQ(reads_of(archive_file(h), before), (std::vector<uint32_t>{2048}));
    EXPECT_TRUE(read_all(dir.file("smalls/s/to_the_end.bin"), 100) == smalls[2].data);
    EXPECT_EQ(read_all(dir.file("smalls/s/across.bin"), 100), "<failed>");
    vqd::archive_unmount(h);
}

// A plain member whose record claims more unpacked bytes than it stores is served no further than its
// stored bytes from an archive held in memory, as from an archive read from its file.
TEST_F(ArchiveRead, APlainMemberInMemoryIsServedNoFurtherThanItsStoredBytes) {
    const std::vector<ParMember> one = {{"last.bin", zelk_test::pattern_bytes(3000, 8)}};
    ParLayout one_layout;
    std::string patched = zelk_test::write_par(one, {}, &one_layout);
    zelk_test::par_set_word(patched, one_layout.file_offset + 4, 3000 + 70000);  // the unpacked size
    archive_path = dir.write("claims.par", patched);
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t h = vqd::archive_load_sync(archive_path.c_str(), kind, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        EXPECT_TRUE(read_all(dir.file("claims/last.bin"), 73000) == one[0].data) << kind;
        vqd::csl_archive* a = vqd::archive_acquire(h);
        std::string out(73000, '\0');
        if (kind == vqd::kArchiveOnMemory) {
            EXPECT_EQ(a->read_file(0, out.data(), 73000), 3000u);
        }
        a->release();
        vqd::archive_unmount(h);
    }
}

// A compressed member is delivered once, whole, from its start: a further read of the same handle fails
// instead of decoding the member again, from every kind of archive and both sizes of member.
TEST_F(ArchiveRead, ACompressedMemberReadWholeCannotBeReadAgainFromItsEnd) {
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t h = mount(kind);
        ASSERT_NE(h, 0u);
        for (const char* path : {"kvlz/tiny.bin", "kvlz/v1.bin"}) {
            const std::string expected = data_of(members, path);
            const uint32_t f = vqd::file_open_read(member(path).c_str());
            ASSERT_NE(f, 0u);
            std::string out(expected.size(), '\0');
            ASSERT_EQ(vqd::file_read(f, out.data(), static_cast<uint32_t>(out.size())), static_cast<int64_t>(expected.size()));
            EXPECT_EQ(vqd::file_read(f, out.data(), static_cast<uint32_t>(out.size())), -1) << kind << " " << path;
            vqd::file_close(f);
        }
        vqd::archive_unmount(h);
        mounted.clear();
    }
}

// The archive file shrinks on disk after the mount: a member whose stored bytes are no longer all there
// fails its read instead of being delivered with the missing part unfilled.
TEST_F(ArchiveRead, AMemberCutOffByTheArchiveFileShrinkingFailsItsRead) {
    for (const char* path : {"Big/Plain.bin", "kvlz/v2.bin"}) {
        dir.write("game.par", bytes);
        const uint32_t h = mount();
        ASSERT_NE(h, 0u);
        const size_t i = static_cast<size_t>(zelk_test::par_file_index(layout, path));
        ASSERT_GT(layout.stored_sizes[i], 2048u) << path;
        dir.write("game.par", bytes.substr(0, layout.data_offsets[i] + layout.stored_sizes[i] / 2));
        EXPECT_EQ(read_all(member(path), static_cast<uint32_t>(data_of(members, path).size())), "<failed>") << path;
        vqd::archive_unmount(h);
        mounted.clear();
    }
}

// An archive file stored compressed inside another archive has no offsets of its own in the outer file:
// its members cannot be read through it (rather than being served raw from the outer file's bytes).
TEST_F(ArchiveRead, MembersOfAnArchiveStoredCompressedInAnotherAreNotReadFromTheOuterBytes) {
    const std::vector<ParMember> inner_members = {{"m.txt", std::string(100, 'm'), 0, 1024}};
    const std::string inner = zelk_test::write_par(inner_members);
    ASSERT_EQ(inner.size(), 2048u);  // small enough to be read whole by the header read
    ParLayout outer_layout;
    archive_path = dir.write("outer.par", zelk_test::write_par({{"inner.par", inner, 1}}, {}, &outer_layout));
    ASSERT_LT(outer_layout.stored_sizes[0], inner.size()) << "the inner archive is not stored compressed";
    for (uint32_t outer_kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t outer = vqd::archive_load_sync(archive_path.c_str(), outer_kind, nullptr, nullptr);
        ASSERT_NE(outer, 0u);
        const uint32_t in = vqd::archive_load_sync(dir.file("outer/inner.par").c_str(), 0, nullptr, dir.file("in").c_str());
        ASSERT_NE(in, 0u) << outer_kind;
        EXPECT_EQ(read_all(dir.file("in/m.txt"), 100), "<failed>") << outer_kind;
        vqd::archive_unmount(in);
        vqd::archive_unmount(outer);
    }
}

// Fails the next read of one file, then reads as the disk does.
class FailNextRead : public zelk_test::RecordingAccess {
public:
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override {
        uint32_t armed = file;
        if (fail_.compare_exchange_strong(armed, 0)) return -1;
        return RecordingAccess::read_at(file, buffer, count, offset);
    }
    void fail(uint32_t file) { fail_ = file; }

private:
    std::atomic<uint32_t> fail_{0};
};

// A sector whose read failed is not kept: the member in it fails that once and reads whole the next time,
// from a fresh read of the sector, also for the archive file's first sector.
TEST_F(ArchiveRead, ASectorWhoseReadFailedIsReadAgainNextTime) {
    auto* failing = new FailNextRead();
    delete vqd::file_access_set(failing);
    recording = failing;
    const std::vector<ParMember> one = {{"early.txt", std::string(100, 'e'), 0, 1024}};
    archive_path = dir.write("early.par", zelk_test::write_par(one));
    const uint32_t h = vqd::archive_load_sync(archive_path.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    failing->fail(archive_file(h));
    EXPECT_EQ(read_all(dir.file("early/early.txt"), 100), "<failed>");
    const size_t before = recording->calls().size();
    EXPECT_EQ(read_all(dir.file("early/early.txt"), 100), one[0].data);
    EXPECT_EQ(reads_of(archive_file(h), before), (std::vector<uint32_t>{2048}));
    vqd::archive_unmount(h);
}

}  // namespace
