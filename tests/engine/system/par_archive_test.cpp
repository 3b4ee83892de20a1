/*
 * Exercises PAR archives end to end: parsing and refusing blocks, finding members by path,
 * mounting into the virtual file tree, listing, and loading from files. Images come from
 * write_par, and some tests patch single 32-bit words in them to provoke a refusal. The ParArchive
 * tests mostly mount a block held in memory, while the ParArchiveFiles tests write the image to a
 * temporary directory and load it as a standard, on-memory or compact archive. Both groups share
 * expect_finds_every_member, and a reference from archive_acquire is given back with release
 * before the archive is unmounted.
 */
#include "engine/system/par_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/system/directory_enum.h"
#include "engine/system/disk_file_access.h"
#include "engine/system/facade.h"
#include "engine/system/file_request.h"
#include "engine/system/handle.h"
#include "engine/system/shell_hooks.h"
#include "engine/system/virtual_file_tree.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::ParLayout;
using zelk_test::ParMember;
using zelk_test::ParOptions;

// Copies an image into 64-bit words, so the block starts on an 8-byte boundary as its tables
// require. The word count is the size rounded up to whole words plus one: 31 bytes give 5 words,
// and an empty string still gives one, so data() is not null.
struct Block {
    explicit Block(const std::string& bytes) : words((bytes.size() + 15) / 8), size(bytes.size()) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    void* data() { return words.data(); }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(words.data()), size); }
    std::vector<uint64_t> words;
    // The length in bytes as given, not the rounded length of words, so that bytes() compares
    // exactly the image and not the padding.
    size_t size;
};

class ParArchive : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running without a handle table.
    void SetUp() override { ASSERT_EQ(vqd::handle_table_init(4096), 0u); }
    void TearDown() override {
        // Each test must take its archives out of the tree again. An entry left behind shows here
        // as a root that is not null, and the check comes before the handles are released.
        EXPECT_EQ(vqd::g_library_context->vfs_root, nullptr);
        vqd::handle_table_release();
    }
};

// Chosen for variety: names of 1 to 63 characters, with and without a dot, in both cases. "Stage"
// and "stage" must end up as one folder, so the set makes five folders with the root (long, stage,
// area1, area2) and eight files.
const std::vector<ParMember> kMixedNames = {
    {"Stage/Area1/A.bin", "a"},       {"Stage/Area1/b", "bb"},  {"Stage/Zz", "zz"},
    {"Stage/Area1/Abcd", "four"},     {"Top.TXT", "top"},       {"X", "x"},
    {std::string("Long/") + std::string(63, 'N'), "long name"},  {"stage/area2/c.dat", "c"},
};

// A case-insensitive search of every member by its path, inside one archive.
void expect_finds_every_member(vqd::csl_archive* archive, const std::vector<ParMember>& members) {
    // Looks each member up twice, as written and in upper case, and requires the same index both
    // times.
    for (const ParMember& m : members) {
        uint32_t index = 0xFFFF;
        ASSERT_EQ(archive->find(m.path.c_str(), &index), 0u) << m.path;
        EXPECT_EQ(archive->file_size(index), m.data.size()) << m.path;
        std::string upper = m.path;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Starts from a value other than the index just found, so a find that reports success
        // without writing the index fails the next comparison.
        uint32_t again = 0xFFFF;
        EXPECT_EQ(archive->find(upper.c_str(), &again), 0u) << upper;
        EXPECT_EQ(again, index);
    }
    // A miss returns 1. The three probes are a shortened form of a stored name, a folder that does
    // not exist and a missing top-level name, so no member list given to this function may contain
    // them.
    uint32_t index = 0;
    EXPECT_EQ(archive->find("stage/area1/a.bi", &index), 1u);
    EXPECT_EQ(archive->find("stage/area3/a.bin", &index), 1u);
    EXPECT_EQ(archive->find("nothing", &index), 1u);
}

TEST_F(ParArchive, FindsMembersOfBothByteOrdersWhateverTheirCase) {
    for (bool big : {false, true}) {
        ParOptions options;
        options.big_endian = big;
        Block block(zelk_test::write_par(kMixedNames, options));
        const uint32_t h = vqd::archive_mount("mem/p", block.data(), block.size, 0, vqd::kArchiveOnMemory);
        ASSERT_NE(h, 0u);
        // archive_acquire adds a reference to the one the mount holds, and the release below gives
        // it back before the unmount.
        vqd::csl_archive* a = vqd::archive_acquire(h);
        expect_finds_every_member(a, kMixedNames);
        a->release();
        EXPECT_EQ(vqd::archive_unmount(h), 0u);
    }
}

TEST_F(ParArchive, BigEndianBlockMountedTwiceIsParsedOnce) {
    ParOptions options;
    options.big_endian = true;
    Block block(zelk_test::write_par(kMixedNames, options));
    const uint32_t first = vqd::archive_mount("mem/one", block.data(), block.size, 0, vqd::kArchiveOnMemory);
    ASSERT_NE(first, 0u);
    // Taken after the first mount, because parsing changes the block in place. This is the state
    // that a second attach must leave untouched.
    const std::string parsed = block.bytes();
    EXPECT_EQ(static_cast<uint8_t>(parsed[7]), 0xFF);
    EXPECT_EQ(parsed[5], 0);
    // Attaches directly to the block that the first archive has already parsed, without a mount,
    // so the result of attach_header can be checked.
    vqd::csl_archive_on_memory again("mem/two");
    EXPECT_EQ(again.attach_header(block.data(), block.size, 0), 1u);
    EXPECT_TRUE(block.bytes() == parsed);  // nothing swapped a second time
    expect_finds_every_member(&again, kMixedNames);
    // Both archives point at one block that belongs to the test, so this one drops its pointer
    // before either of them is torn down.
    again.header = nullptr;
    EXPECT_EQ(vqd::archive_unmount(first), 0u);
}

// Takes the furthest end of any member's stored bytes from the writer's layout and expects parsing
// to have stored it, rounded up, in the header.
TEST_F(ParArchive, ParsingRecordsTheDataEndRoundedToASector) {
    ParLayout layout;
    Block block(zelk_test::write_par({{"a", std::string(3000, 'a')}, {"b", "bb"}}, {}, &layout));
    const uint32_t h = vqd::archive_mount("mem/p", block.data(), block.size, 0, vqd::kArchiveOnMemory);
    ASSERT_NE(h, 0u);
    uint64_t end = 0;
    for (size_t i = 0; i < layout.data_offsets.size(); ++i)
        end = std::max<uint64_t>(end, layout.data_offsets[i] + layout.stored_sizes[i]);
    // Rounds up to a multiple of 2048: 3002 becomes (3002 + 2047) / 2048 * 2048 = 4096, while an
    // exact 2048 stays 2048.
    end = (end + 2047) / 2048 * 2048;
    const auto* header = static_cast<const vqd::par_header*>(block.data());
    EXPECT_EQ(header->end_low, end);
    vqd::archive_info_record info{};
    EXPECT_EQ(vqd::archive_info(h, &info), 0u);
    EXPECT_EQ(info.size, end);
    // The state sits in the low 16 bits, so the upper bits are masked off here as in the load
    // tests.
    EXPECT_EQ(info.flags & 0xFFFF, vqd::kArchiveReady);
    EXPECT_EQ(vqd::archive_unmount(h), 0u);
    // The record still holds the answer of the successful call, so the flags checked next show
    // that a failing call writes to it as well.
    EXPECT_EQ(vqd::archive_info(h, &info), vqd::kArchiveFail);
    EXPECT_EQ(info.flags, vqd::kArchiveInfoBadHandle);
    EXPECT_EQ(info.path, nullptr);
}

// Blocks whose numbers point outside themselves are refused before anything in them is changed.
TEST_F(ParArchive, RefusesBlocksWhoseOffsetsRangesOrExtentsLeaveTheBlock) {
    ParLayout layout;
    const std::vector<ParMember> members = {{"Dir/A", "aaaa"}, {"Dir/B", std::string(5000, 'b')}, {"C", "c"}};
    const std::string good = zelk_test::write_par(members, {}, &layout);
    // Folder records are 32 bytes and the root is record 0, so record 1 is the only other folder.
    const size_t folder1 = layout.folder_offset + 32;  // "dir"
    const size_t file0 = layout.file_offset;
    // One row is one damaged image: the 32-bit word at the byte offset is replaced by the value,
    // and the text names the row when a check fails.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Header words 16 and 20 are the folder count and folder table offset, 24 and 28 the same for
    // files. A folder record starts with child count, first child, file count and first file. A
    // file record has the stored size at 8, the data offset at 12 and its upper bits at 20. There
    // are two folders and three files, so first file 2 with two files would need records 2 and 3,
    // one too many. A file count of 0x04000000 times 64 name bytes is exactly 2^32, which would
    // wrap to 0.
    const Case cases[] = {
        {"bad magic", 0, 0x43524151},
        {"folder table past the end", 20, static_cast<uint32_t>(good.size())},
        {"file table past the end", 28, static_cast<uint32_t>(good.size() - 16)},
        {"folder table over the names", 20, 64},
        {"file table over the folder table", 28, layout.folder_offset},
        {"no folders", 16, 0},
        {"counts beyond 32 bits of names", 24, 0x04000000},
        {"child folders beyond the table", layout.folder_offset + 0, 5},
        {"first child beyond the table", layout.folder_offset + 4, 0xFFFFFFFF},
        {"files beyond the table", folder1 + 8, 3},
        {"first file beyond the table", folder1 + 12, 2},
        {"data past the end", file0 + 12, static_cast<uint32_t>(good.size())},
        {"stored size past the end", file0 + 8, 0x7FFFFFFF},
        {"offset bits 32-35", file0 + 20, 1},
        {"file table over the names", 28, 64},
        {"file table off its 8-byte alignment", 28, layout.file_offset + 4},
        {"one child folder too many", layout.folder_offset + 0, 2},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        zelk_test::par_set_word(bad, c.offset, c.value);
        Block block(bad);
        EXPECT_EQ(vqd::archive_mount("mem/bad", block.data(), block.size, 0, vqd::kArchiveOnMemory), 0u) << c.what;
        EXPECT_TRUE(block.bytes() == bad) << c.what;
    }
    // A block shorter than its own header.
    Block short_block(good.substr(0, 31));
    EXPECT_EQ(vqd::archive_mount("mem/bad", short_block.data(), 31, 0, vqd::kArchiveOnMemory), 0u);
    // The undamaged image must mount, which shows that the refusals above come from the changed
    // word and not from the image itself.
    Block block(good);
    const uint32_t h = vqd::archive_mount("mem/good", block.data(), block.size, 0, vqd::kArchiveOnMemory);
    EXPECT_NE(h, 0u);
    vqd::archive_unmount(h);
}

// The size is 32 header bytes plus 96 for each folder and file: 64 for the name and 32 for the
// record. It is worked out from the first 32 bytes alone, in either byte order, and -1 stands for
// no usable answer.
TEST_F(ParArchive, HeaderSizeCountsNameAndRecordForEveryEntry) {
    ParLayout layout;
    std::string bytes = zelk_test::write_par(kMixedNames, {}, &layout);
    EXPECT_EQ(vqd::par_header_size(bytes.data(), 32), layout.header_size);
    // One byte less than the header leaves the counts incomplete, so no size is given.
    EXPECT_EQ(vqd::par_header_size(bytes.data(), 31), -1);
    ParOptions big;
    big.big_endian = true;
    const std::string swapped = zelk_test::write_par(kMixedNames, big);
    EXPECT_EQ(vqd::par_header_size(swapped.data(), 32), layout.header_size);
    std::string huge = bytes;
    // 0x7FFFFFF folders need about 8.6 billion bytes for names alone, already beyond 32 bits.
    zelk_test::par_set_word(huge, 16, 0x7FFFFFF);
    EXPECT_EQ(vqd::par_header_size(huge.data(), 32), -1);
    // 50000000 * 64 is 3.2 billion, below 2^32, but 50000000 * 96 is 4.8 billion. A check of the
    // names alone would miss this case.
    zelk_test::par_set_word(huge, 16, 50000000);  // the names fit 32 bits, names and records do not
    EXPECT_EQ(vqd::par_header_size(huge.data(), 32), -1);
    bytes[0] = 'Q';
    EXPECT_EQ(vqd::par_header_size(bytes.data(), 32), -1);
}

TEST_F(ParArchive, SecondMountUnderTheSamePathFailsAndLeavesTheFirstAlone) {
    Block block(zelk_test::write_par(kMixedNames));
    Block other(zelk_test::write_par({{"x", "1"}}));
    const uint32_t first = vqd::archive_mount("Data/P", block.data(), block.size, 0, vqd::kArchiveOnMemory);
    ASSERT_NE(first, 0u);
    // Mount paths are compared without regard to case, so this is the path already taken.
    EXPECT_EQ(vqd::archive_mount("data/p", other.data(), other.size, 0, vqd::kArchiveOnMemory), 0u);
    vqd::csl_archive* a = vqd::archive_acquire(first);
    // One reference is the mount's and one is from the acquire above. The failed mount must not
    // have added another.
    EXPECT_EQ(a->reference_count, 2);
    a->release();
    // A standard archive needs the file its members are read from.
    EXPECT_EQ(vqd::archive_mount("data/q", other.data(), other.size, 0, 0), 0u);
    EXPECT_EQ(vqd::archive_unmount(first), 0u);
    // The handle is stale after the first unmount, and a second one must report failure instead of
    // releasing again.
    EXPECT_EQ(vqd::archive_unmount(first), vqd::kArchiveFail);
}

TEST_F(ParArchive, DetachedArchiveLeavesTheTreeUntilRemounted) {
    Block block(zelk_test::write_par({{"f", "1"}}));
    const uint32_t h = vqd::archive_mount("d/p", block.data(), block.size, 0, vqd::kArchiveOnMemory);
    ASSERT_EQ(vqd::archive_detach(h), 0u);
    // vfs_find returns -1 when no archive covers the path, 0 when the member is found, and 1 when
    // an archive covers the path but has no such member.
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "d/p/f"), -1);
    // A detached archive keeps its handle and can be given a block address, here the same one,
    // before it returns to the tree.
    EXPECT_EQ(vqd::archive_rebase(h, block.data()), 0u);
    EXPECT_EQ(vqd::archive_remount(h), 0u);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "d/p/f"), 0);
    // The archive is back in the tree by now, so a second remount has nothing to do and reports
    // failure.
    EXPECT_EQ(vqd::archive_remount(h), vqd::kArchiveFail);
    EXPECT_EQ(vqd::archive_unmount(h), 0u);
}

TEST_F(ParArchive, DeletionThatKeepsTheMemoryStillDestroysTheArchive) {
    // A mounted on-memory archive that owns its block: the destructor must leave the tree, free the handle
    // and the block, and leave the object's memory to its owner.
    const std::string bytes = zelk_test::write_par({{"f", "1"}});
    // The archive is mounted with kArchiveOwns and frees this block itself, so the block comes
    // from mem_alloc and not from a Block, whose vector would free it again.
    void* block = vqd::mem_alloc(bytes.size(), 16);
    std::memcpy(block, bytes.data(), bytes.size());
    const uint32_t mounted =
        vqd::archive_mount("d/keep", block, bytes.size(), 0, vqd::kArchiveOnMemory | vqd::kArchiveOwns);
    ASSERT_NE(mounted, 0u);
    ASSERT_EQ(vqd::vfs_find(nullptr, nullptr, "d/keep/f"), 0);
    // The on-memory archive is fetched from the tree by path with an extra reference, the other
    // two are newly made and never mounted. All three are destroyed directly, without going
    // through release.
    struct Kind {
        const char* name;
        vqd::csl_archive* (*make)();
    };
    const Kind kinds[] = {
        {"on-memory", [] { return static_cast<vqd::csl_archive*>(vqd::archive_acquire(
                               vqd::vfs_archive_of("d/keep/f"))); }},
        {"standard", [] { return static_cast<vqd::csl_archive*>(new vqd::csl_archive_standard("d/standard")); }},
        {"compact", [] { return static_cast<vqd::csl_archive*>(new vqd::csl_archive_compact("d/compact")); }},
    };
    for (const Kind& k : kinds) {
        vqd::csl_archive* a = k.make();
        ASSERT_NE(a, nullptr) << k.name;
        // Read before the destroy, because the object may not be used afterwards.
        const uint32_t handle = a->handle;
        ASSERT_EQ(vqd::handle_lookup(handle, vqd::kHandleTypeArchive), a) << k.name;
        a->destroy(vqd::kDeleteKeepMemory);
        EXPECT_EQ(vqd::handle_lookup(handle, vqd::kHandleTypeArchive), nullptr) << k.name;
        // Still the test's memory: had the destroy freed it, this would be a double free.
        vqd::mem_free(a);
    }
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "d/keep/f"), -1);
}

// Lists one folder inside a mounted archive, then asks which archives a path belongs to or
// contains.
TEST_F(ParArchive, EnumeratesFoldersThenFilesWithSizes) {
    Block block(zelk_test::write_par(kMixedNames));
    const uint32_t h = vqd::archive_mount("data/pack", block.data(), block.size, 0, vqd::kArchiveOnMemory);
    const uint32_t dir = vqd::archive_dir_open(h, "data/pack/stage");
    ASSERT_NE(dir, 0u);
    std::vector<std::string> seen;
    vqd::archive_dir_entry e{};
    while (vqd::archive_dir_read(dir, &e) == 0) {
        // Packs kind, name and size into one string so that the order can be compared as well.
        // Kind 2 is a folder, listed with size 0, and kind 1 is a file.
        seen.push_back(std::to_string(e.kind) + ":" + e.name + ":" + std::to_string(e.size));
        EXPECT_EQ(e.attributes, 3u);
        EXPECT_EQ(e.name_length, std::strlen(e.name));
    }
    // Folders come before files and the names come back in lower case: "Zz" with its two bytes of
    // data reads as 1:zz:2.
    EXPECT_EQ(seen, (std::vector<std::string>{"2:area1:0", "2:area2:0", "1:zz:2"}));
    EXPECT_EQ(vqd::archive_dir_close(dir), 0u);
    EXPECT_EQ(vqd::archive_dir_open(h, "data/pack/nothing"), 0u);

    vqd::archive_handle_array list{};
    // A path inside an archive returns that archive's handle and leaves the list empty. A folder
    // above archives returns 0 and fills the list instead.
    EXPECT_EQ(vqd::archive_list_at("data/pack/stage", &list), h);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(vqd::archive_list_at("data", &list), 0u);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.items[0], h);
    // The array belongs to the caller and goes back to the allocator it came from.
    vqd::g_library_context->current_allocator->free(list.items);

    {
        vqd::par_file_entry record{};
        EXPECT_EQ(vqd::archive_file_entry(h, 0, &record), 0u);
        // Index 1000 is far past the eight files. The record was filled by the call before, so the
        // zero size below shows that a failed call clears it.
        EXPECT_EQ(vqd::archive_file_entry(h, 1000, &record), vqd::kArchiveFail);
        EXPECT_EQ(record.unpacked_size, 0u);
    }
    EXPECT_EQ(vqd::archive_unmount(h), 0u);
}

// Mounts twenty archives in descending order and expects them back in ascending order, so the
// order of mounting cannot pass for the order of names.
TEST_F(ParArchive, ListsEveryArchiveOfAFolderInNameOrderAndGrowsTheArray) {
    // The mounted archives point into these blocks, so the blocks stay at fixed addresses and live
    // until after the unmounts.
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<uint32_t> handles;
    for (int i = 19; i >= 0; --i) {
        blocks.push_back(std::make_unique<Block>(zelk_test::write_par({{"f", "1"}})));
        char path[32];
        // Two digits make the order of the names the same as the order of the numbers; without the
        // zero, p10 would sort before p2.
        std::snprintf(path, sizeof path, "lib/p%02d", i);
        handles.push_back(vqd::archive_mount(path, blocks.back()->data(), blocks.back()->size, 0, vqd::kArchiveOnMemory));
        ASSERT_NE(handles.back(), 0u);
    }
    vqd::archive_handle_array list{};
    vqd::archive_list_at("lib", &list);
    ASSERT_EQ(list.count, 20u);
    EXPECT_EQ(list.capacity, 32u);
    // Number i was mounted as entry 19 - i: p00 is the last handle in the vector and p19 the
    // first.
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(list.items[i], handles[19 - i]);
    vqd::g_library_context->current_allocator->free(list.items);
    for (uint32_t h : handles) vqd::archive_unmount(h);
}

// archive_bsearch takes no record size. It works on records of 32 bytes, here eight words with the
// key in the first.
TEST_F(ParArchive, BinarySearchOverRecordsIsAscending) {
    uint32_t records[8 * 5] = {};
    for (uint32_t i = 0; i < 5; ++i) records[i * 8] = i * 10;
    // The key is the first argument and the record the second. Swapping them would reverse the
    // sign and send the search the wrong way.
    auto compare = [](const void* key, const void* record) {
        const uint32_t k = *static_cast<const uint32_t*>(key);
        const uint32_t r = *static_cast<const uint32_t*>(record);
        return k < r ? -1 : k > r ? 1 : 0;
    };
    for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t key = i * 10;
        EXPECT_EQ(vqd::archive_bsearch(records, 5, &key, compare), &records[i * 8]);
        // The missing keys 5, 15, 25 and 35 fall between records, and 45 lies past the last one.
        const uint32_t missing = i * 10 + 5;
        EXPECT_EQ(vqd::archive_bsearch(records, 5, &missing, compare), nullptr);
    }
}

// ---- asynchronous and synchronous loads from files

class ParArchiveFiles : public zelk_test::FileSystemTest {
protected:
    zelk_test::TempDir dir;
};

// Filled in by the completion callback while the test polls, hence the atomics.
struct LoadResult {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> handle{0};
};

void on_archive_loaded(uint32_t archive, uint32_t flags, uint64_t user) {
    auto* r = reinterpret_cast<LoadResult*>(user);
    r->handle = archive;
    r->flags = flags;
    // Raised last: a test that sees a non-zero count can rely on the handle and flags already
    // being stored.
    r->calls.fetch_add(1);
}

// Starts a load and waits for its callback. The result is passed as a raw pointer and must stay
// alive until then. The handle is also returned for a load that failed, so the caller still has to
// unmount it.
uint32_t load_async(const std::string& path, uint32_t flags, LoadResult* result, const char* mount = nullptr) {
    const uint32_t h = vqd::archive_open_async(path.c_str(), flags, &on_archive_loaded, reinterpret_cast<uint64_t>(result), 0,
                                               nullptr, mount);
    EXPECT_TRUE(zelk_test::eventually([&] { return result->calls.load() != 0; }));
    return h;
}

TEST_F(ParArchiveFiles, ThirtyOneByteFileFailsItsLoadWith138) {
    // Four bytes of magic and 27 zeros make 31, one short of the 32-byte header.
    const std::string path = dir.write("short.par", std::string("PARC") + std::string(27, '\0'));
    // Zero is the standard kind, which reads its members from the file; the other two are the
    // on-memory and compact kinds.
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
        LoadResult r;
        const uint32_t h = load_async(path, kind, &r);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(r.calls.load(), 1);
        EXPECT_EQ(r.flags & 0xFFFF, vqd::kArchiveFailed | 138) << kind;
        vqd::archive_info_record info{};
        EXPECT_EQ(vqd::archive_info(h, &info), 0u);  // a failed archive lives until released
        EXPECT_EQ(info.header, nullptr);
        EXPECT_EQ(vqd::archive_unmount(h), 0u);
    }
    LoadResult missing;
    const uint32_t h = load_async(dir.file("absent.par"), 0, &missing);
    // An absent file carries the code of the failed open in place of 138, so the two failures can
    // be told apart.
    EXPECT_EQ(missing.flags & 0xFFFF, vqd::kArchiveFailed | vqd::kFileResultOpenFailed);
    vqd::archive_unmount(h);
}

TEST_F(ParArchiveFiles, BadMagicAndBadTablesFailWith138) {
    std::string bad_magic = zelk_test::write_par({{"f", "1"}});
    bad_magic[3] = 'X';
    std::string bad_table = zelk_test::write_par({{"f", "1"}});
    // Moves the file table offset far beyond the end of this small file.
    zelk_test::par_set_word(bad_table, 28, 0x10000000);
    for (const std::string& bytes : {bad_magic, bad_table}) {
        for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
            const std::string path = dir.write("bad.par", bytes);
            LoadResult r;
            const uint32_t h = load_async(path, kind, &r);
            EXPECT_EQ(r.flags & 0xFFFF, vqd::kArchiveFailed | 138) << kind;
            vqd::archive_unmount(h);
            // The synchronous load gives no handle on failure, so there is nothing to unmount,
            // unlike the asynchronous load above.
            EXPECT_EQ(vqd::archive_load_sync(path.c_str(), kind, nullptr, nullptr), 0u);
        }
    }
}

// Twenty files and the root folder are 21 entries, and 32 + 21 * 96 = 2048. A header of exactly
// this size must not cause a second read.
TEST_F(ParArchiveFiles, HeaderOfExactly2048BytesNeedsOneRead) {
    std::vector<ParMember> members;
    for (int i = 0; i < 20; ++i) members.push_back({"m" + std::to_string(100 + i), "data" + std::to_string(i)});
    ParLayout layout;
    const std::string path = dir.write("exact.par", zelk_test::write_par(members, {}, &layout));
    ASSERT_EQ(layout.header_size, 2048u);
    auto* recording = new zelk_test::RecordingAccess();
    // file_access_set returns the access that was in place, which the test deletes. The recording
    // one must be installed before the load starts.
    delete vqd::file_access_set(recording);
    LoadResult r;
    // The explicit mount name replaces the path derived from the file name, so the members appear
    // under "exact".
    const uint32_t h = load_async(path, 0, &r, "exact");
    EXPECT_EQ(r.flags & 0xFFFF, vqd::kArchiveReady);
    EXPECT_EQ(recording->calls().size(), 1u);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "exact/m105"), 0);
    vqd::archive_unmount(h);
}

TEST_F(ParArchiveFiles, LoadsEveryKindAndServesItsPaths) {
    std::vector<ParMember> members = kMixedNames;
    // Forty files in one folder, added in an order that is not the sorted one: entry10 sorts
    // before entry2.
    for (int i = 0; i < 40; ++i) members.push_back({"many/entry" + std::to_string(i), std::string(10, 'e')});
    const std::string path = dir.write("game.par", zelk_test::write_par(members));
    // Without a mount name the archive appears under its file path less the extension, so game.par
    // serves paths below game.
    const std::string mount = dir.file("game");
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
        for (bool sync : {false, true}) {
            uint32_t h = 0;
            if (sync) {
                h = vqd::archive_load_sync(path.c_str(), kind, nullptr, nullptr);
            } else {
                LoadResult r;
                h = load_async(path, kind, &r);
                EXPECT_EQ(r.flags & 0xFFFF, vqd::kArchiveReady) << kind;
                EXPECT_EQ(r.handle.load(), h);
            }
            ASSERT_NE(h, 0u) << kind << sync;
            vqd::csl_archive* a = vqd::archive_acquire(h);
            expect_finds_every_member(a, members);
            if (kind == vqd::kArchiveCompact) {
                // The compact form keeps no separate name table, and its block must be smaller
                // than the ordinary header. With 6 folders and 48 files that limit is 32 + 96 * 54
                // = 5216 bytes.
                EXPECT_EQ(a->names, nullptr);
                EXPECT_EQ(a->size, a->block_size);
                EXPECT_LT(a->size, 32u + 96u * (a->folder_total + a->file_total));
            }
            char name[64];
            // Names come back whole, also from the compact form: 1-4 characters and 63.
            const uint32_t root_folders = a->folder_count(0);
            std::vector<std::string> names;
            for (uint32_t i = 0; i < root_folders; ++i) {
                a->child_folder_name(0, i, name, sizeof name);
                names.push_back(name);
            }
            EXPECT_EQ(names, (std::vector<std::string>{"long", "many", "stage"}));
            uint32_t long_folder = 0;
            vqd::path_components parts{};
            vqd::path_split(&parts, "long");
            ASSERT_EQ(a->find_folder(&parts, 0, 1, &long_folder), 0u);
            EXPECT_EQ(a->child_file_name(long_folder, 0, name, sizeof name), 63u);
            EXPECT_EQ(std::string(name), std::string(63, 'n'));
            // The return value is the full length of the name even when the buffer is too small.
            // Three bytes hold two characters and the terminator, yet the result is still 63.
            char tiny[3];
            EXPECT_EQ(a->child_file_name(long_folder, 0, tiny, sizeof tiny), 63u);
            EXPECT_STREQ(tiny, "nn");
            a->release();
            EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, (mount + "/STAGE/area1/abcd").c_str()), 0);
            EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, (mount + "/x").c_str()), 0);
            EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, (mount + "/y").c_str()), 1);
            // The next round mounts the same path again, which would be refused while this archive
            // still holds it.
            EXPECT_EQ(vqd::archive_unmount(h), 0u);
        }
    }
}

TEST_F(ParArchiveFiles, AsyncLoadWithoutTreeEntryStaysOutOfTheTree) {
    const std::string path = dir.write("quiet.par", zelk_test::write_par({{"f", "1"}}));
    LoadResult r;
    const uint32_t h = load_async(path, vqd::kArchiveNoTree, &r);
    EXPECT_EQ(r.flags & 0xFFFF, vqd::kArchiveReady);
    // The load succeeded, but the path answers -1 because no archive covers it in the tree.
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, dir.file("quiet/f").c_str()), -1);
    vqd::archive_unmount(h);
}

// Holds the first read that reaches the disk until the test lets it go; counts reads that ended.
class HoldFirstRead : public vqd::csl_file_access {
public:
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override {
        // The exchange lets exactly one read through to the wait, even if several arrive together.
        // Later reads go straight to the disk.
        if (!held_.exchange(true)) {
            arrived_ = true;
            while (!go_) std::this_thread::yield();
        }
        const int64_t got = vqd::csl_file_access::read_at(file, buffer, count, offset);
        // Counted after the real read has returned, so a count of 1 means the held read is
        // finished and not merely let go.
        ++ended_;
        return got;
    }
    std::atomic<bool> held_{false}, arrived_{false}, go_{false};
    std::atomic<int> ended_{0};
};

TEST_F(ParArchiveFiles, ReleasingALoadingArchiveWaitsForItsReadBeforeClosing) {
    const std::string path = dir.write("slow.par", zelk_test::write_par({{"f", std::string(100, 'f')}}));
    auto* access = new HoldFirstRead();
    delete vqd::file_access_set(access);
    LoadResult r;
    // Called directly because load_async would wait for a callback that cannot come while the read
    // is held.
    const uint32_t h = vqd::archive_open_async(path.c_str(), vqd::kArchiveCloseSync, &on_archive_loaded,
                                               reinterpret_cast<uint64_t>(&r), 0, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    // The release must begin while the read is inside read_at, otherwise the test would not cover
    // the wait.
    ASSERT_TRUE(zelk_test::eventually([&] { return access->arrived_.load(); }));
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        vqd::archive_unmount(h);
        released = true;
    });
    // The release waits for the read the reader is serving, not for a callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(released.load());
    access->go_ = true;
    releaser.join();
    EXPECT_EQ(access->ended_.load(), 1);
    EXPECT_EQ(vqd::archive_acquire(h), nullptr);
    EXPECT_EQ(r.calls.load(), 0);  // the late completion finds no archive
}

TEST_F(ParArchiveFiles, DirectoryEnumerationListsArchiveFoldersAndMountedArchives) {
    const std::string path = dir.write("pack.par", zelk_test::write_par({{"Sub/File.bin", "123"}, {"other", "4"}}));
    const uint32_t h = vqd::archive_load_sync(path.c_str(), vqd::kArchiveOnMemory, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    std::vector<std::string> inside;
    vqd::find_entry found{};
    // Opens a folder that exists only inside the archive, through the same search call that is
    // used for folders on disk.
    const uint32_t search = vqd::find_open((dir.file("pack/sub") + "/*.*").c_str());
    ASSERT_NE(search, 0u);
    while (vqd::find_read(search, &found) == 0) inside.push_back(found.name);
    vqd::find_close(search);
    EXPECT_EQ(inside, (std::vector<std::string>{"file.bin"}));
    // The folder that holds the archive lists it as a folder beside what the disk holds.
    std::vector<std::string> outer;
    const uint32_t top = vqd::find_open((dir.path() + "/*.*").c_str());
    ASSERT_NE(top, 0u);
    while (vqd::find_read(top, &found) == 0) outer.push_back(std::to_string(found.kind) + ":" + found.name);
    vqd::find_close(top);
    // The archive shows up twice, as folder "pack" and as its own file "pack.par". Only presence
    // is checked, since the listing mixes tree and disk entries.
    EXPECT_NE(std::find(outer.begin(), outer.end(), "2:pack"), outer.end());
    EXPECT_NE(std::find(outer.begin(), outer.end(), "1:pack.par"), outer.end());
    vqd::archive_unmount(h);
}

// The tables of a block may come in either order. With long names and many folders the compact form's
// moved folder table reaches past the end of the name area, where a file table placed first still lies:
// the compact kind must refuse such a block or serve it whole, never serve it with its records mixed up.
TEST_F(ParArchiveFiles, FileTableBeforeTheFolderTableIsServedOrRefusedButNeverMixedUp) {
    std::vector<ParMember> members;
    for (int i = 0; i < 20; ++i) {
        // Folder names are 60 + 3 and file names 59 + 4 characters, 63 each, so hardly any name
        // space is saved by the compact form.
        const std::string folder = std::string(60, static_cast<char>('a' + i)) + std::to_string(100 + i);
        members.push_back({folder + "/" + std::string(59, 'f') + std::to_string(1000 + i), std::string(10 + i, 'd')});
    }
    ParLayout layout;
    const std::string straight = zelk_test::write_par(members, {}, &layout);
    ASSERT_EQ(layout.folder_count, 21u);
    // The same tables, the file table first.
    std::string swapped = straight;
    const size_t folder_bytes = 32 * layout.folder_count;
    const size_t file_bytes = 32 * layout.file_count;
    // Both copies read from the untouched image, because the first one overwrites the folder table
    // in the swapped image. This relies on the file table following directly after the folder
    // table: 640 bytes of files now come first, then 672 bytes of folders.
    swapped.replace(layout.folder_offset, file_bytes, straight, layout.file_offset, file_bytes);
    swapped.replace(layout.folder_offset + file_bytes, folder_bytes, straight, layout.folder_offset, folder_bytes);
    // The header must name the new places: folders start 640 bytes later, and files start where
    // the folders did.
    zelk_test::par_set_word(swapped, 20, static_cast<uint32_t>(layout.folder_offset + file_bytes));
    zelk_test::par_set_word(swapped, 28, layout.folder_offset);
    const std::string path = dir.write("swapped.par", swapped);
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
        const uint32_t h = vqd::archive_load_sync(path.c_str(), kind, nullptr, nullptr);
        // Only the compact kind may refuse this layout. If it does load, it has to pass the same
        // search as the others.
        if (kind != vqd::kArchiveCompact) {
            ASSERT_NE(h, 0u) << kind;
        }
        if (h == 0) continue;
        vqd::csl_archive* a = vqd::archive_acquire(h);
        expect_finds_every_member(a, members);
        a->release();
        vqd::archive_unmount(h);
    }
}

// Indexes one past a range give nothing: no record past the folder table, no name past a folder's
// children, in the normal and the compact form.
TEST_F(ParArchiveFiles, RecordsAndNamesPastTheirRangesAreEmpty) {
    const std::string path = dir.write("ranges.par", zelk_test::write_par(kMixedNames));
    for (uint32_t kind : {vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
        const uint32_t h = vqd::archive_load_sync(path.c_str(), kind, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        vqd::csl_archive* a = vqd::archive_acquire(h);
        // Valid indexes end at folder_total - 1, so this is the first one past the table.
        EXPECT_EQ(a->folder_record(a->folder_total), nullptr) << kind;
        EXPECT_EQ(a->folder_count(a->folder_total), 0u) << kind;
        EXPECT_EQ(a->file_count(a->folder_total), 0u) << kind;
        char name[64];
        // Filled with 'x' so that the empty string checked below must have been written by the
        // call.
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(a->child_folder_name(0, a->folder_count(0), name, sizeof name), 0u) << kind;
        EXPECT_STREQ(name, "") << kind;
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(a->child_file_name(0, a->file_count(0), name, sizeof name), 0u) << kind;
        EXPECT_STREQ(name, "") << kind;
        // The compact form marks every file record it rewrote.
        vqd::par_file_entry record{};
        ASSERT_EQ(vqd::archive_file_entry(h, 0, &record), 0u);
        EXPECT_EQ((record.flags & vqd::kParFileCompactRecord) != 0, kind == vqd::kArchiveCompact) << kind;
        a->release();
        vqd::archive_unmount(h);
    }
}

// A key that extends a stored name (by characters after the first four or after the whole of a short
// name) is another name: it finds nothing, in every kind of archive, the compact one included.
TEST_F(ParArchiveFiles, ANameThatExtendsAStoredNameIsAbsent) {
    const std::vector<ParMember> members = {{"d/abcd", "1"}, {"d/abcdefg", "22"}, {"abc/x", "333"}};
    const std::string path = dir.write("prefix.par", zelk_test::write_par(members));
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
        const uint32_t h = vqd::archive_load_sync(path.c_str(), kind, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        vqd::csl_archive* a = vqd::archive_acquire(h);
        expect_finds_every_member(a, members);
        uint32_t index = 0;
        // "d/abcde" lies between the stored "abcd" and "abcdefg", "abcd/x" extends the
        // three-letter folder "abc", and "d/abcdefg/x" uses a file as if it were a folder.
        for (const char* absent : {"d/abcde", "d/abcdefgh", "abcd/x", "d/abcdefg/x"})
            EXPECT_EQ(a->find(absent, &index), 1u) << kind << " " << absent;
        a->release();
        vqd::archive_unmount(h);
    }
}

// A member's stored bytes must lie inside the archive file: ending on its last byte loads, one byte
// further is refused, whether the archive is held in memory or read from its file, synchronously or not.
TEST_F(ParArchiveFiles, AMemberPastTheEndOfItsFileIsRefusedByEveryKind) {
    ParLayout layout;
    const std::string good = zelk_test::write_par({{"a.bin", std::string(3000, 'a')}, {"b.bin", "b"}}, {}, &layout);
    // The record's place in the table need not match the order in which members were given to the
    // writer, so it is looked up by name.
    const int a = zelk_test::par_file_index(layout, "a.bin");
    // The length from the start of a.bin to the last byte of the file. Used as the stored size it
    // is the largest that still fits, and one more byte must be refused.
    const uint32_t to_the_end = static_cast<uint32_t>(good.size() - layout.data_offsets[static_cast<size_t>(a)]);
    for (uint32_t extra : {0u, 1u}) {
        std::string bytes = good;
        zelk_test::par_set_word(bytes, layout.file_offset + 32 * static_cast<size_t>(a) + 8, to_the_end + extra);
        const std::string path = dir.write("edge.par", bytes);
        for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) {
            const uint32_t h = vqd::archive_load_sync(path.c_str(), kind, nullptr, nullptr);
            EXPECT_EQ(h != 0, extra == 0) << kind << " +" << extra;
            if (h != 0) vqd::archive_unmount(h);
            LoadResult r;
            const uint32_t async = load_async(path, kind, &r);
            EXPECT_EQ(r.flags & 0xFFFF, extra == 0 ? vqd::kArchiveReady : (vqd::kArchiveFailed | 138)) << kind << " +" << extra;
            // The asynchronous handle is unmounted in both rounds, since a failed load leaves an
            // archive to release as well.
            vqd::archive_unmount(async);
        }
    }
}

// A mount under a path that an archive already holds fails before it looks at its block: nothing of the
// block is parsed, with or without a tree entry asked for.
TEST_F(ParArchive, AMountUnderATakenPathLeavesItsBlockAsItWas) {
    Block first(zelk_test::write_par(kMixedNames));
    const uint32_t h = vqd::archive_mount("data/p", first.data(), first.size, 0, vqd::kArchiveOnMemory);
    ASSERT_NE(h, 0u);
    // The second image is big-endian, so parsing it would swap its words and the byte comparison
    // below would show it.
    ParOptions big;
    big.big_endian = true;
    const std::string second_bytes = zelk_test::write_par({{"Second/File", "2"}}, big);
    for (uint32_t flags : {vqd::kArchiveOnMemory, vqd::kArchiveOnMemory | vqd::kArchiveNoTree}) {
        Block second(second_bytes);
        EXPECT_EQ(vqd::archive_mount("data/p", second.data(), second.size, 0, flags), 0u) << flags;
        EXPECT_TRUE(second.bytes() == second_bytes) << flags;
    }
    EXPECT_EQ(vqd::archive_unmount(h), 0u);
}

// A compact archive given a moved copy of its block finds and names its members from the copy alone:
// the packed name remainders move with the block.
TEST_F(ParArchiveFiles, ACompactArchiveRebasedOntoACopyNamesItsMembersFromTheCopy) {
    const std::string path = dir.write("moved.par", zelk_test::write_par(kMixedNames));
    const uint32_t h = vqd::archive_load_sync(path.c_str(), vqd::kArchiveCompact | vqd::kArchiveNoTree, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    vqd::csl_archive* a = vqd::archive_acquire(h);
    // Kept because the rebase replaces the header pointer, after which only the test knows the old
    // block.
    void* old = a->header;
    const size_t size = a->size;
    // The copy comes from the archive's own allocator because it becomes the archive's block,
    // while the old block is left for the test to free.
    void* copy = a->allocator->allocate(size, 16);
    ASSERT_NE(copy, nullptr);
    std::memcpy(copy, old, size);
    ASSERT_EQ(vqd::archive_rebase(h, copy), 0u);
    std::memset(old, 0xA5, size);  // nothing may still be read from the old place
    expect_finds_every_member(a, kMixedNames);
    uint32_t long_folder = 0;
    vqd::path_components parts{};
    vqd::path_split(&parts, "long");
    ASSERT_EQ(a->find_folder(&parts, 0, 1, &long_folder), 0u);
    char name[64];
    // A 63-character name reaches beyond its first four characters, so reading it whole needs the
    // packed remainder in the copy.
    EXPECT_EQ(a->child_file_name(long_folder, 0, name, sizeof name), 63u);
    EXPECT_EQ(std::string(name), std::string(63, 'n'));
    // Done before the release, while the archive is still held and its allocator can be reached
    // through it.
    a->allocator->free(old);
    a->release();
    vqd::archive_unmount(h);
}

}  // namespace
