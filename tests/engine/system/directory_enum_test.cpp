#include "engine/system/directory_enum.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/base/library_context.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::TempDir;

struct FindSeen {
    uint32_t kind;
    uint32_t attributes;
    int64_t size;
};

class DirectoryEnum : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vqd::handle_table_init(64), 0u); }
    void TearDown() override { vqd::handle_table_release(); }

    // Every entry the search hands out, by name; checks each entry's own length field.
    static std::map<std::string, FindSeen> read_all(uint32_t handle) {
        std::map<std::string, FindSeen> seen;
        vqd::find_entry e;
        while (vqd::find_read(handle, &e) == 0) {
            EXPECT_EQ(e.name_length, std::strlen(e.name));
            EXPECT_TRUE(seen.emplace(e.name, FindSeen{e.kind, e.attributes, e.size}).second) << e.name;
        }
        return seen;
    }

    static uint32_t free_slots() { return vqd::g_library_context->handle_free_count; }
};

TEST_F(DirectoryEnum, ListsMatchingFilesAndFolders) {
    TempDir dir;
    dir.write("a.txt", "hello");
    dir.write("b.TXT", "");
    dir.write("c.bin", "1234");
    ASSERT_EQ(mkdir(dir.file("d.txt").c_str(), 0755), 0);
    dir.write("sub/e.txt", "x");  // not listed: only the folder itself

    const uint32_t handle = vqd::find_open((dir.path() + "/*.txt").c_str());
    ASSERT_NE(handle, 0u);
    const auto seen = read_all(handle);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.at("a.txt").kind, 1u);
    EXPECT_EQ(seen.at("a.txt").size, 5);
    EXPECT_EQ(seen.at("a.txt").attributes, 1u);
    EXPECT_EQ(seen.at("b.TXT").kind, 1u);
    EXPECT_EQ(seen.at("b.TXT").size, 0);
    EXPECT_EQ(seen.at("d.txt").kind, 2u);
    EXPECT_EQ(seen.at("d.txt").size, 0);

    // Past the last entry: a failure and an empty entry left behind.
    vqd::find_entry e{};
    EXPECT_EQ(vqd::find_read(handle, &e), vqd::kFindFail);
    vqd::find_close(handle);
    EXPECT_EQ(vqd::find_read(handle, &e), vqd::kFindFail);  // closed
}

TEST_F(DirectoryEnum, NeverReturnsDotEntries) {
    TempDir dir;
    dir.write("only", "1");
    // Both patterns match "." and ".." as names; the search itself leaves them out.
    const uint32_t all = vqd::find_open((dir.path() + "/*.*").c_str());
    ASSERT_NE(all, 0u);
    const auto seen = read_all(all);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.count("only"), 1u);
    vqd::find_close(all);
    EXPECT_EQ(vqd::find_open((dir.path() + "/.*").c_str()), 0u);
}

TEST_F(DirectoryEnum, NoMatchGivesNullHandleAndKeepsNothing) {
    TempDir dir;
    dir.write("a.txt", "1");
    const uint32_t before = free_slots();
    EXPECT_EQ(vqd::find_open((dir.path() + "/*.bin").c_str()), 0u);
    EXPECT_EQ(vqd::find_open((dir.path() + "/missing/*").c_str()), 0u);
    EXPECT_EQ(vqd::find_open(nullptr), 0u);
    EXPECT_EQ(free_slots(), before);

    const uint32_t handle = vqd::find_open((dir.path() + "/a.*").c_str());
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(free_slots(), before - 1);
    vqd::find_close(handle);
    EXPECT_EQ(free_slots(), before);
}

TEST_F(DirectoryEnum, RefusesHandlesOfOtherKinds) {
    alignas(16) static char object[16];
    const uint32_t other = vqd::handle_alloc(object, vqd::kHandleTypeEvent);
    ASSERT_NE(other, 0u);
    vqd::find_entry e;
    EXPECT_EQ(vqd::find_read(other, &e), vqd::kFindFail);
    EXPECT_EQ(vqd::find_read(0, &e), vqd::kFindFail);
    vqd::find_close(other);  // does nothing to it
    EXPECT_EQ(vqd::handle_lookup(other, vqd::kHandleTypeEvent), object);
    vqd::handle_free(other);
}

// The archives of the virtual file tree take part in the search: a folder inside a mounted archive is
// listed from the archive, and each archive mounted in the searched folder is listed as a folder.
class DirectoryEnumArchives : public zelk_test::FileSystemTest {
protected:
    static std::map<std::string, FindSeen> list(const std::string& pattern) {
        const uint32_t handle = vqd::find_open(pattern.c_str());
        if (handle == 0) return {};
        std::map<std::string, FindSeen> seen;
        vqd::find_entry e;
        while (vqd::find_read(handle, &e) == 0) {
            EXPECT_EQ(e.name_length, std::strlen(e.name));
            EXPECT_TRUE(seen.emplace(e.name, FindSeen{e.kind, e.attributes, e.size}).second) << e.name;
        }
        vqd::find_close(handle);
        return seen;
    }
};

TEST_F(DirectoryEnumArchives, ListsMountedArchivesAsFoldersAndTheFoldersInsideThem) {
    TempDir dir;
    dir.write("loose.txt", "abc");
    const std::string par = dir.write(
        "pack.par", zelk_test::write_par({{"first.txt", "12345"}, {"sub/deep.txt", "x"}, {"other.bin", "zz"}}));
    const uint32_t archive = vqd::archive_load_sync(par.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, 0u);
    // A folder that exists only as a mount point: it lists nothing but the archive mounted in it.
    const uint32_t in_memory = vqd::archive_load_sync(par.c_str(), vqd::kArchiveOnMemory, nullptr,
                                                      dir.file("virtual/held").c_str());
    ASSERT_NE(in_memory, 0u);
    const uint32_t slots_before = vqd::g_library_context->handle_free_count;

    struct Expect {
        const char* name;
        uint32_t kind;
        uint32_t attributes;
        int64_t size;
    };
    struct Case {
        std::string pattern;
        std::vector<Expect> entries;
    };
    const Case cases[] = {
        // The disk's entries, then the archive mounted here as a folder of attribute 2.
        {dir.path() + "/*.*", {{"loose.txt", 1, 1, 3}, {"pack.par", 1, 1, -2}, {"pack", 2, 2, 0}}},
        {dir.path() + "/pack*.*", {{"pack.par", 1, 1, -2}, {"pack", 2, 2, 0}}},
        // Inside the archive: its folders and files, with attribute 2 and the member sizes.
        {dir.path() + "/pack/*.*", {{"sub", 2, 2, 0}, {"first.txt", 1, 2, 5}, {"other.bin", 1, 2, 2}}},
        {dir.path() + "/pack/*.txt", {{"first.txt", 1, 2, 5}}},
        {dir.path() + "/pack/sub/*.*", {{"deep.txt", 1, 2, 1}}},
        // Held in memory: the folder entry carries bit 0 as well, and so do the entries inside it.
        {dir.path() + "/virtual/*.*", {{"held", 2, 3, 0}}},
        {dir.path() + "/virtual/held/*.bin", {{"other.bin", 1, 3, 2}}},
        {dir.path() + "/pack/*.none", {}},
    };
    for (const Case& c : cases) {
        const auto seen = list(c.pattern);
        EXPECT_EQ(seen.size(), c.entries.size()) << c.pattern;
        for (const Expect& e : c.entries) {
            const auto it = seen.find(e.name);
            if (it == seen.end()) {
                ADD_FAILURE() << c.pattern << ": no " << e.name;
                continue;
            }
            EXPECT_EQ(it->second.kind, e.kind) << c.pattern << " " << e.name;
            EXPECT_EQ(it->second.attributes, e.attributes) << c.pattern << " " << e.name;
            if (e.size != -2) {
                EXPECT_EQ(it->second.size, e.size) << c.pattern << " " << e.name;
            }
        }
        // Every search gives back its handle and its archive directory.
        EXPECT_EQ(vqd::g_library_context->handle_free_count, slots_before) << c.pattern;
    }
    vqd::archive_unmount(in_memory);
    vqd::archive_unmount(archive);
}

}  // namespace
