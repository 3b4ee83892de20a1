/*
 * Splits paths into lower-cased components, mounts small archives from memory and checks which
 * archive, if any, answers a path. A lookup with vfs_find gives 0 when an archive holds the file,
 * 1 when the path is refused and -1 when it is left to the disk. The fixture owns the archive
 * bytes and the handles still mounted, so a test may end with mounts in place: TearDown removes
 * them and then expects the tree's root to be gone. Folder reference counts are read straight from
 * the tree that hangs off the library context.
 */
#include "engine/system/virtual_file_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "tests/support/par_writer.h"

namespace {

using zelk_test::ParMember;

// An archive's bytes in 16-byte aligned memory that outlives its mount.
struct VfsBlock {
    // Rounds up to whole words with at least 8 bytes to spare: 17 bytes take (17 + 15) / 8 = 4
    // words, or 32 bytes. An empty string still gets one word.
    explicit VfsBlock(const std::string& bytes) : words((bytes.size() + 15) / 8), size(bytes.size()) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    void* data() { return words.data(); }
    std::vector<uint64_t> words;
    // The exact byte count to hand to archive_mount, since words is larger.
    size_t size;
};

class VirtualFileTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vqd::handle_table_init(4096), 0u); }
    void TearDown() override {
        // The blocks are members, destroyed only after TearDown, so the bytes are still there
        // while the archives are unmounted.
        for (uint32_t h : handles_) vqd::archive_unmount(h);
        EXPECT_EQ(vqd::g_library_context->vfs_root, nullptr);
        vqd::handle_table_release();
    }
    // Returns 0 when the mount is refused, and then records no handle. The block is stored before
    // the mount and stays until the fixture ends, even after an unmount.
    uint32_t mount(const std::string& path, const std::vector<ParMember>& members, uint32_t flags = 0) {
        blocks_.push_back(std::make_unique<VfsBlock>(zelk_test::write_par(members)));
        const uint32_t h = vqd::archive_mount(path.c_str(), blocks_.back()->data(), blocks_.back()->size, 0,
                                              vqd::kArchiveOnMemory | flags);
        if (h != 0) handles_.push_back(h);
        return h;
    }
    // Takes the handle off the list so that TearDown doesn't unmount it a second time. The handle
    // must come from mount() and still be listed, because erasing end() is undefined.
    void unmount(uint32_t h) {
        EXPECT_EQ(vqd::archive_unmount(h), 0u);
        handles_.erase(std::find(handles_.begin(), handles_.end(), h));
    }
    std::vector<std::unique_ptr<VfsBlock>> blocks_;
    std::vector<uint32_t> handles_;
};

// Walks down from the root one name at a time; an empty list gives the root itself. Names are not
// lower-cased here, so tests pass them as path_split would store them. Only the last name may be
// missing in the calls below, so no child is ever looked up under a null node.
vqd::mount_node* folder(const std::vector<const char*>& names) {
    auto* node = static_cast<vqd::mount_node*>(vqd::g_library_context->vfs_root);
    for (const char* n : names) {
        char cell[64] = {};
        std::strncpy(cell, n, 63);
        node = vqd::vfs_child(node, cell);
    }
    return node;
}

TEST(PathSplit, SkipsEmptyAndDotComponentsAndLowerCases) {
    vqd::path_components parts{};
    EXPECT_EQ(vqd::path_split(&parts, "/Data//./Stage/A.BIN/"), 3);
    EXPECT_STREQ(parts.names[0], "data");
    EXPECT_STREQ(parts.names[1], "stage");
    EXPECT_STREQ(parts.names[2], "a.bin");
    const std::string long_name(80, 'X');
    vqd::path_components one{};
    EXPECT_EQ(vqd::path_split(&one, long_name.c_str()), 1);
    // The 80 characters are cut to 63, and the name still counts as one component.
    EXPECT_EQ(std::strlen(one.names[0]), 63u);
}

TEST(PathSplit, RefusesMoreComponentsThanTheArrayHolds) {
    std::string path;
    for (int i = 0; i < 33; ++i) path += "d/";
    vqd::path_components parts{};
    EXPECT_EQ(vqd::path_split(&parts, path.c_str()), -1);
    // The split fails on the 33rd component, with the count left at the 32 that fit.
    EXPECT_EQ(parts.count, 32u);
    vqd::path_record record{};
    // Here the 33 d are all folders and f is the last name, so it is the folder list that
    // overflows.
    EXPECT_FALSE(vqd::path_record_build(&record, (path + "f").c_str()));
}

TEST(PathRecord, TakesTheLastComponentAfterOneTrailingSlash) {
    vqd::path_record record{};
    ASSERT_TRUE(vqd::path_record_build(&record, "Data/Stage/A/"));
    EXPECT_STREQ(record.last, "a");
    ASSERT_EQ(record.folders.count, 2u);
    EXPECT_STREQ(record.folders.names[1], "stage");
    ASSERT_TRUE(vqd::path_record_build(&record, "alone"));
    EXPECT_STREQ(record.last, "alone");
    // The same record is built a second time, so the 2 folders of the first path must not linger.
    EXPECT_EQ(record.folders.count, 0u);
}

TEST_F(VirtualFileTree, AbsentPathBelowAnArchiveIsRefusedUnlessTransparent) {
    const uint32_t a = mount("data/stage/a", {{"g.bin", "x"}});
    ASSERT_NE(a, 0u);
    uint32_t archive = 0, index = 99;
    EXPECT_EQ(vqd::vfs_find(&archive, &index, "data/stage/a/f.bin"), 1);
    // A refusal also reports the archive that caused it.
    EXPECT_EQ(archive, a);
    EXPECT_EQ(vqd::vfs_find(&archive, &index, "data/stage/a/g.bin"), 0);
    EXPECT_EQ(index, 0u);
    unmount(a);

    // The same path can be mounted again only because the first archive has been unmounted. The
    // calls below also show that both output pointers may be null.
    const uint32_t t = mount("data/stage/a", {{"g.bin", "x"}}, vqd::kArchiveTransparent);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "data/stage/a/f.bin"), -1);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "data/stage/a/g.bin"), 0);
}

// A path of more components than the tree's array holds is never served; it is refused where the walk
// ends at an archive that is not transparent, and goes to the disk where the walk leaves the tree.
TEST_F(VirtualFileTree, APathTooDeepToHoldIsRefusedBelowAnOpaqueArchive) {
    std::string deep;
    for (int i = 0; i < 33; ++i) deep += "d/";
    deep += "f.bin";
    // The deepest mount a path can name: 32 folders (data, a and 30 of d) and its own name.
    std::string deepest_mount = "data/a/";
    for (int i = 0; i < 30; ++i) deepest_mount += "d/";
    deepest_mount += "z";
    struct Case {
        const char* name;
        uint32_t flags;
        std::string deeper_mount;  // a second mount below data/a, or empty
        const char* below;         // what follows data/a/ in the path
        int32_t want;
    };
    // With data/a in front, the first 32 components are data, a and 30 d. In the third case folder
    // a has only the child x, so y leaves the tree at once and the path goes to the disk, although
    // archive a is opaque. In the last two, the folders made for the deepest mount match all 32
    // held components, so the walk runs out while still inside the tree and the path is refused
    // even when a is transparent.
    const Case cases[] = {
        {"opaque", 0, "", "", 1},
        {"transparent", vqd::kArchiveTransparent, "", "", -1},
        {"the tree goes on elsewhere", 0, "data/a/x/b", "y/", -1},
        {"the held components run out inside the tree", vqd::kArchiveTransparent, deepest_mount, "", 1},
        {"the held components run out inside the tree below an opaque archive", 0, deepest_mount, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t a = mount("data/a", {{"d/f.bin", "x"}}, c.flags);
        ASSERT_NE(a, 0u);
        const uint32_t b = c.deeper_mount.empty() ? 0 : mount(c.deeper_mount, {{"g.bin", "y"}});
        if (!c.deeper_mount.empty()) {
            ASSERT_NE(b, 0u);
        }
        uint32_t archive = 99;
        EXPECT_EQ(vqd::vfs_find(&archive, nullptr, ("data/a/" + std::string(c.below) + deep).c_str()), c.want);
        if (c.want == 1) {
            // An opaque archive is named as the one refusing; under a transparent one the initial
            // 99 must be replaced by 0.
            EXPECT_EQ(archive, c.flags == 0 ? a : 0u);
        }
        if (b != 0) unmount(b);
        unmount(a);
    }
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, ("data/a/" + deep).c_str()), -1);  // nothing mounted
}

TEST_F(VirtualFileTree, OuterArchiveServesFirstAndDeeperMountTakesWhatItLacks) {
    // The name x under data ends up as both an archive and, through the deeper mount, a folder.
    const uint32_t outer = mount("data/x", {{"y/z/f", "outer"}, {"y/only_outer", "o"}});
    const uint32_t inner = mount("data/x/y/z", {{"f", "inner"}, {"g", "inner"}});
    ASSERT_NE(outer, 0u);
    ASSERT_NE(inner, 0u);
    struct Case {
        const char* path;
        int32_t result;
        uint32_t archive;
    };
    const Case cases[] = {
        {"data/x/y/z/f", 0, outer},        // the outer archive holds y/z/f
        {"data/x/y/z/g", 0, inner},        // only the deeper mount has it
        {"data/x/y/only_outer", 0, outer},
        {"data/x/y/f", -1, 0},             // the tree has folder x: the walk goes on, then reaches the disk
        {"DATA/X/Y/Z/G", 0, inner},        // case of ASCII letters does not matter
        {"data/f", -1, 0},
    };
    for (const Case& c : cases) {
        uint32_t archive = 0;
        EXPECT_EQ(vqd::vfs_find(&archive, nullptr, c.path), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_EQ(archive, c.archive) << c.path;
        }
    }
}

TEST_F(VirtualFileTree, RepeatedComponentsAreWalkedOnce) {
    // The first data is a folder, the second the archive's name and the third a folder inside the
    // archive. With one data fewer, only f is left to look up inside, which the archive lacks.
    const uint32_t a = mount("data/data", {{"data/f", "1"}});
    ASSERT_NE(a, 0u);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "data/data/data/f"), 0);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "data/data/f"), 1);
}

TEST_F(VirtualFileTree, SecondArchiveOfTheSameNameIsRefusedAndCountsStay) {
    const uint32_t first = mount("data/stage/a", {{"f", "1"}});
    ASSERT_NE(first, 0u);
    const int32_t data_count = folder({"data"})->reference_count;
    const int32_t stage_count = folder({"data", "stage"})->reference_count;
    // archive_mount refuses an occupied path before entering; the tree itself refuses too.
    EXPECT_EQ(mount("data/stage/a", {{"g", "2"}}), 0u);
    auto block = std::make_unique<VfsBlock>(zelk_test::write_par({{"g", "2"}}));
    // This archive gets a handle but no place in the tree, and its own name is a, so entering it
    // under data/stage collides with the first. It bypasses mount(), so the test must unmount it
    // itself before the local block is destroyed.
    const uint32_t second =
        vqd::archive_mount("other/a", block->data(), block->size, 0, vqd::kArchiveOnMemory | vqd::kArchiveNoTree);
    ASSERT_NE(second, 0u);
    vqd::csl_archive* archive = vqd::archive_acquire(second);
    vqd::path_components folders{};
    vqd::path_split(&folders, "data/stage");
    EXPECT_EQ(vqd::vfs_enter(archive, &folders), vqd::kVfsFail);
    // A refused entry must leave the counts of the folders on its path as they were.
    EXPECT_EQ(folder({"data"})->reference_count, data_count);
    EXPECT_EQ(folder({"data", "stage"})->reference_count, stage_count);
    // Entering under a fresh path makes folders; a refusal there would have freed them again.
    vqd::path_components fresh{};
    vqd::path_split(&fresh, "p/q");
    EXPECT_EQ(vqd::vfs_enter(archive, &fresh), 0u);
    EXPECT_EQ(vqd::vfs_enter(archive, &fresh), vqd::kVfsFail);  // already in the tree
    EXPECT_EQ(vqd::vfs_leave(archive), 0u);
    EXPECT_EQ(vqd::vfs_leave(archive), vqd::kVfsFail);
    // Folder p existed only for this archive and goes when it leaves; the root stays because the
    // first archive is still mounted.
    EXPECT_EQ(folder({"p"}), nullptr);
    archive->release();
    vqd::archive_unmount(second);
}

TEST_F(VirtualFileTree, FolderCountsFollowMountsAndTheRootGoesWithTheLast) {
    const uint32_t a = mount("data/stage/a", {{"f", "1"}});
    const uint32_t b = mount("data/b", {{"f", "1"}});
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // data: two mounts at or below it and one child folder.
    EXPECT_EQ(folder({"data"})->reference_count, 3);
    EXPECT_EQ(folder({"data", "stage"})->reference_count, 1);
    unmount(a);
    EXPECT_EQ(folder({"data", "stage"}), nullptr);
    // Unmounting a takes two counts from data, one for the mount and one for the freed folder
    // stage: 3 - 2 = 1.
    EXPECT_EQ(folder({"data"})->reference_count, 1);
    unmount(b);
    EXPECT_EQ(vqd::g_library_context->vfs_root, nullptr);
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "data/b/f"), -1);
}

TEST_F(VirtualFileTree, MountedPathIsFoundExactly) {
    const uint32_t a = mount("data/stage/a", {{"f", "1"}});
    vqd::path_record record{};
    ASSERT_TRUE(vqd::path_record_build(&record, "Data/Stage/A"));
    vqd::csl_archive* found = vqd::archive_is_mounted(&record);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->handle, a);
    ASSERT_TRUE(vqd::path_record_build(&record, "data/stage"));
    // A folder on the way to a mount is not itself a mounted archive.
    EXPECT_EQ(vqd::archive_is_mounted(&record), nullptr);
}

TEST_F(VirtualFileTree, FoldersInsideAnArchiveAreFoundBelowItsName) {
    const uint32_t a = mount("data/pack", {{"sub/deeper/f", "1"}, {"top", "2"}});
    vqd::csl_archive* archive = vqd::archive_acquire(a);
    uint32_t f = 99;
    EXPECT_EQ(vqd::archive_find_folder(archive, "data/pack", &f), 0u);
    // Folder 0 is the archive's own top folder, reached when nothing follows the archive's name.
    EXPECT_EQ(f, 0u);
    EXPECT_EQ(vqd::archive_find_folder(archive, "data/anything/sub/deeper", &f), 0u);  // name not compared
    EXPECT_EQ(archive->folder_count(f), 0u);
    EXPECT_EQ(archive->file_count(f), 1u);
    // The path must have a component in the place of the archive's name, and the folders before it
    // must match those of the mount.
    EXPECT_EQ(vqd::archive_find_folder(archive, "data", &f), vqd::kVfsFail);
    EXPECT_EQ(vqd::archive_find_folder(archive, "other/pack", &f), vqd::kVfsFail);
    EXPECT_EQ(vqd::archive_find_folder(archive, "data/pack/missing", &f), vqd::kVfsFail);
    archive->release();
}

TEST_F(VirtualFileTree, LookupInsideAnArchiveHoldingTheLockDoesNotWaitForItself) {
    const uint32_t a = mount("data/pack", {{"f", "1"}});
    ASSERT_NE(a, 0u);
    vqd::archive_lock();
    // If the lookup waited for the lock this thread already holds, the call would never return, so
    // a break here shows as a hang and not as a failed check.
    EXPECT_EQ(vqd::vfs_find(nullptr, nullptr, "data/pack/f"), 0);
    vqd::archive_unlock();
}

}  // namespace
