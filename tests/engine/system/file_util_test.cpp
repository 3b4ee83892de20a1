/*
 * Runs the engine's direct file, directory, copy, move and path helpers against real files in
 * temporary directories. An opened file is a direct_file record that the caller passes to each
 * operation and finally closes, which also frees it. The wide forms take UTF-16 text, which the
 * tests produce from UTF-8 paths with a small converter, and are expected to reach the same files
 * as the narrow ones. The full path tests depend on the process's current directory, so the one
 * that changes it puts it back at the end.
 */
#include "engine/system/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/base/packed_string.h"
#include "engine/base/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace {

using vqd::direct_file;
using zelk_test::TempDir;

// The result is built from the buffer up to its terminator, so the converted path has to fit in
// 2048 units including that terminator.
std::u16string wide(const std::string& utf8) {
    char16_t buffer[2048];
    vqd::utf8_to_utf16(buffer, 2048, utf8.c_str());
    return buffer;
}

// Asks the operating system directly, so the directory tests do not rely on the engine's own
// existence check.
bool is_dir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(DirectFile, WritesReadsSeeksAndSizes) {
    TempDir dir;
    const std::string path = dir.file("a.bin");
    direct_file* out = vqd::direct_file_create_a(path.c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(vqd::direct_file_write(out, "hello world", 11), 11);
    EXPECT_EQ(vqd::direct_file_write(out, "x", 0), 0);
    EXPECT_EQ(vqd::direct_file_flush(out), 0u);
    EXPECT_EQ(vqd::direct_file_close(out), 0u);

    direct_file* in = vqd::direct_file_open_read(path.c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(vqd::direct_file_size(in), 11);
    char buf[32] = {};
    EXPECT_EQ(vqd::direct_file_read(in, buf, 0), 0);
    EXPECT_EQ(vqd::direct_file_tell(in), 0);
    // The position is traced from here: 6, then 6 - 2 = 4, then a read of up to 32 bytes gets the
    // 11 - 4 = 7 that are left and ends at 11.
    EXPECT_EQ(vqd::direct_file_seek(in, 6, 0), 6);
    EXPECT_EQ(vqd::direct_file_seek(in, -2, 7), 4);  // any non-zero origin is relative
    EXPECT_EQ(vqd::direct_file_read(in, buf, 32), 7);
    EXPECT_EQ(std::string(buf, 7), "o world");
    EXPECT_EQ(vqd::direct_file_read(in, buf, 32), 0);  // end of file
    // A seek to before the start fails and leaves the position alone, so tell still gives 11.
    EXPECT_EQ(vqd::direct_file_seek(in, -1, 0), -1);
    EXPECT_EQ(vqd::direct_file_tell(in), 11);
    EXPECT_EQ(vqd::direct_file_close(in), 0u);
}

// Calls that return a count or position report failure as -1, while flush and close return
// kFileUtilFail. A null record and a record whose handle is -1 are refused alike.
TEST(DirectFile, RefusesNullAndInvalidRecords) {
    char buf[4];
    EXPECT_EQ(vqd::direct_file_read(nullptr, buf, 4), -1);
    EXPECT_EQ(vqd::direct_file_write(nullptr, buf, 4), -1);
    EXPECT_EQ(vqd::direct_file_seek(nullptr, 0, 0), -1);
    EXPECT_EQ(vqd::direct_file_tell(nullptr), -1);
    EXPECT_EQ(vqd::direct_file_size(nullptr), -1);
    EXPECT_EQ(vqd::direct_file_flush(nullptr), vqd::kFileUtilFail);
    EXPECT_EQ(vqd::direct_file_close(nullptr), vqd::kFileUtilFail);

    TempDir dir;
    direct_file* file = vqd::direct_file_create_a(dir.file("x").c_str());
    ASSERT_NE(file, nullptr);
    ::close(static_cast<int>(file->handle));
    // The real descriptor was closed by hand just before, because once the handle is overwritten
    // the record can no longer close it.
    file->handle = -1;
    EXPECT_EQ(vqd::direct_file_read(file, buf, 4), -1);
    EXPECT_EQ(vqd::direct_file_size(file), -1);
    EXPECT_EQ(vqd::direct_file_flush(file), vqd::kFileUtilFail);
    EXPECT_EQ(vqd::direct_file_close(file), vqd::kFileUtilFail);  // freed all the same
}

TEST(DirectFile, OpenFollowsTheCreationDisposition) {
    struct Case {
        uint32_t disposition;
        bool exists;
        bool opens;
        const char* left;  // content afterwards ("-" for no file)
    };
    // Rows give the disposition, whether a file holding "old" is there first, whether the open
    // succeeds, and what is left. Truncating a missing file fails without creating it, and 9,
    // which is no known disposition, fails and leaves the content untouched.
    constexpr Case kCases[] = {
        {vqd::kFileCreateNew, true, false, "old"},      {vqd::kFileCreateNew, false, true, ""},
        {vqd::kFileCreateAlways, true, true, ""},       {vqd::kFileCreateAlways, false, true, ""},
        {vqd::kFileOpenExisting, true, true, "old"},    {vqd::kFileOpenExisting, false, false, "-"},
        {vqd::kFileOpenAlways, true, true, "old"},      {vqd::kFileOpenAlways, false, true, ""},
        {vqd::kFileTruncateExisting, true, true, ""},   {vqd::kFileTruncateExisting, false, false, "-"},
        {9, true, false, "old"},
    };
    for (const Case& c : kCases) {
        // A fresh directory for each row keeps a file created by one case from changing the next.
        TempDir dir;
        const std::string path = dir.file("f");
        if (c.exists) dir.write("f", "old");
        direct_file* file = vqd::direct_file_open(path.c_str(), vqd::kFileGenericRead | vqd::kFileGenericWrite,
                                                  c.disposition, 1 | vqd::kFileShareTemporary);
        EXPECT_EQ(file != nullptr, c.opens) << c.disposition << " " << c.exists;
        if (file) vqd::direct_file_close(file);
        // The dash keeps a missing file apart from one that exists but is empty.
        const std::string left = vqd::path_exists(path.c_str()) ? dir.read("f") : "-";
        EXPECT_EQ(left, c.left) << c.disposition << " " << c.exists;
    }
}

TEST(DirectFile, DirectoriesAndMissingFilesDoNotOpenForReading) {
    TempDir dir;
    // POSIX lets a directory be opened read-only, so a successful system call is not enough here:
    // the engine has to turn directories down itself.
    EXPECT_EQ(vqd::direct_file_open_read(dir.path().c_str()), nullptr);
    EXPECT_EQ(vqd::direct_file_open_read(dir.file("missing").c_str()), nullptr);
    EXPECT_EQ(vqd::direct_file_open_read(nullptr), nullptr);
}

TEST(DirectFile, WideAndBackslashPathsReachTheSameFile) {
    TempDir dir;
    dir.write("sub/\xE3\x81\x82.txt", "kana");
    // The file was written under a forward slash and is opened through a backslash. The three
    // bytes E3 81 82 are one character, U+3042, so the UTF-16 path also has fewer units than the
    // UTF-8 path has bytes.
    const std::u16string w = wide(dir.file("sub\\\xE3\x81\x82.txt"));
    direct_file* file = vqd::direct_file_open_read_w(w.c_str());
    ASSERT_NE(file, nullptr);
    char buf[8] = {};
    EXPECT_EQ(vqd::direct_file_read(file, buf, 8), 4);
    EXPECT_EQ(std::string(buf), "kana");
    vqd::direct_file_close(file);
}

TEST(DirectFile, PathBeyondTheConversionRoomFails) {
    TempDir dir;
    const std::string path = dir.file(std::string(1100, 'a'));
    EXPECT_EQ(vqd::direct_file_create_a(path.c_str()), nullptr);
    EXPECT_FALSE(vqd::path_exists(path.c_str()));
}

TEST(DirMake, RecursiveCreatesMissingParentsShortestFirst) {
    TempDir dir;
    ASSERT_TRUE(vqd::dir_make((dir.path() + "/a").c_str(), false));
    const std::string deep = dir.path() + "/a/b/c";
    EXPECT_FALSE(vqd::dir_make(deep.c_str(), false));  // parent missing
    // The parent a already exists and is passed over, then b and c are made in that order, since a
    // directory cannot be created before its parent.
    EXPECT_TRUE(vqd::dir_make(deep.c_str(), true));
    EXPECT_TRUE(is_dir(dir.path() + "/a/b"));
    EXPECT_TRUE(is_dir(deep));
    // An existing parent is fine, but an existing final directory counts as failure, even in
    // recursive mode. A false result therefore does not mean that the directory is absent.
    EXPECT_FALSE(vqd::dir_make(deep.c_str(), true));  // already there
    EXPECT_TRUE(vqd::dir_make_w(wide(dir.path() + "\\x\\y").c_str(), true));
    EXPECT_TRUE(is_dir(dir.path() + "/x/y"));
}

TEST(DirMake, RecursiveFailsWhenAParentIsAFile) {
    TempDir dir;
    dir.write("f", "data");
    // The name f is taken by a plain file, so g cannot be made below it, and that failure must
    // come back to the caller.
    EXPECT_FALSE(vqd::dir_make((dir.path() + "/f/g/h").c_str(), true));
}

TEST(FileUtil, DeleteRemovesFilesAndEmptyDirectoriesOnly) {
    TempDir dir;
    dir.write("d/f", "x");
    EXPECT_FALSE(vqd::dir_delete(dir.file("d").c_str()));  // not empty
    EXPECT_FALSE(vqd::file_delete(dir.file("d").c_str()));  // a directory
    // The file goes first because the directory can be removed only once it is empty. Deleting the
    // same file again then reports false.
    EXPECT_TRUE(vqd::file_delete_w(wide(dir.file("d/f")).c_str()));
    EXPECT_FALSE(vqd::file_delete(dir.file("d/f").c_str()));
    EXPECT_TRUE(vqd::dir_delete_w(wide(dir.file("d")).c_str()));
    EXPECT_FALSE(vqd::path_exists(dir.file("d").c_str()));
}

TEST(FileUtil, CopyRefusesAnExistingDestinationUnlessOverwriting) {
    TempDir dir;
    const std::string src = dir.write("src", "new data");
    const std::string dst = dir.write("dst", "old");
    // The refusal must come before the destination is opened for writing, or its old content would
    // already be lost.
    EXPECT_FALSE(vqd::file_copy(src.c_str(), dst.c_str(), false));
    EXPECT_EQ(dir.read("dst"), "old");
    EXPECT_TRUE(vqd::file_copy(src.c_str(), dst.c_str(), true));
    EXPECT_EQ(dir.read("dst"), "new data");
    EXPECT_TRUE(vqd::file_copy_w(wide(src).c_str(), wide(dir.file("fresh")).c_str(), false));
    EXPECT_EQ(dir.read("fresh"), "new data");
    // Even with overwriting allowed, a missing source must not leave an empty destination behind.
    EXPECT_FALSE(vqd::file_copy(dir.file("missing").c_str(), dir.file("m2").c_str(), true));
    EXPECT_FALSE(vqd::path_exists(dir.file("m2").c_str()));
}

TEST(FileUtil, CopyOntoItselfKeepsTheData) {
    TempDir dir;
    const std::string src = dir.write("same", "precious");
    // Truncating the destination before noticing that it is also the source would empty the file
    // and leave nothing to copy.
    EXPECT_FALSE(vqd::file_copy(src.c_str(), src.c_str(), true));
    EXPECT_EQ(dir.read("same"), "precious");
}

TEST(FileUtil, MoveReplacesOnlyWithTheReplaceFlag) {
    TempDir dir;
    const std::string a = dir.write("a", "A");
    const std::string b = dir.write("b", "B");
    // A plain POSIX rename replaces an existing target silently, so the refusal without the flag
    // needs a check of its own.
    EXPECT_FALSE(vqd::file_move_a(a.c_str(), b.c_str(), false));
    EXPECT_EQ(dir.read("b"), "B");
    EXPECT_TRUE(vqd::file_move_a(a.c_str(), b.c_str(), true));
    EXPECT_EQ(dir.read("b"), "A");
    EXPECT_FALSE(vqd::path_exists(a.c_str()));
    EXPECT_TRUE(vqd::file_move_w(wide(b).c_str(), wide(dir.file("c")).c_str(), false));
    EXPECT_EQ(dir.read("c"), "A");
}

TEST(FileUtil, PathExistsForFilesAndDirectoriesWithinTheRoom) {
    TempDir dir;
    dir.write("f", "");
    EXPECT_TRUE(vqd::path_exists(dir.file("f").c_str()));
    EXPECT_TRUE(vqd::path_exists(dir.path().c_str()));
    EXPECT_TRUE(vqd::path_exists_w(wide(dir.path()).c_str()));
    EXPECT_FALSE(vqd::path_exists(dir.file("g").c_str()));
    EXPECT_FALSE(vqd::path_exists(""));
    EXPECT_FALSE(vqd::path_exists(nullptr));
    // A deep existing path beyond 260 units is not found by the existence test.
    std::string deep = dir.path();
    while (deep.size() < 300) deep += "/0123456789";
    ASSERT_TRUE(vqd::dir_make_w(wide(dir.path() + "/0123456789").c_str(), false));
    EXPECT_FALSE(vqd::path_exists(deep.c_str()));
}

TEST(FullPath, ResolvesRelativePathsAgainstTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    struct Case {
        const char* in;
        std::string want;
    };
    // The cases cover joining a relative path, dropping dot parts and doubled slashes, turning
    // backslashes into slashes while keeping a trailing one, and a parent step at the root, which
    // stays there: /x/../../y goes to /, then /, then /y.
    const Case kCases[] = {
        {"a/b.txt", dir.path() + "/a/b.txt"},
        {"./a/../c//d", dir.path() + "/c/d"},
        {"a\\b\\", dir.path() + "/a/b/"},
        {"/x/../../y", "/y"},
        {"/", "/"},
    };
    for (const Case& c : kCases) {
        vqd::packed_string p = vqd::full_path("%s", c.in);
        EXPECT_STREQ(p.text(), c.want.c_str()) << c.in;
        // The returned string has to be released by hand, and only after its text has been
        // compared.
        p.release_b();
        char buffer[260];
        EXPECT_STREQ(vqd::full_path_to(buffer, sizeof(buffer), "%s", c.in), c.want.c_str()) << c.in;
    }
    vqd::packed_string formatted = vqd::full_path("/data/%s_%d.bin", "map", 7);
    EXPECT_STREQ(formatted.text(), "/data/map_7.bin");
    formatted.release_b();
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(FullPath, AResultThatDoesNotFitIsEmpty) {
    // The buffer starts with text in it, so an empty result shows that it was cleared and not just
    // left alone. The 15-character path cannot fit in 8, while /a/b needs 5 with its terminator.
    char small[8] = "junk";
    EXPECT_STREQ(vqd::full_path_to(small, sizeof(small), "/long/path/here"), "");
    char fits[8];
    EXPECT_STREQ(vqd::full_path_to(fits, sizeof(fits), "/a/b"), "/a/b");
    // Fits the 260-character expansion, but not once the current directory is put in front (sized by the
    // directory the test runs in: a short one would let a fixed length fit).
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    const size_t cwd_length = std::strlen(cwd);
    ASSERT_LT(cwd_length, 259u);
    // With a current directory of 20 characters this gives 240, which fits by itself, but joined
    // it is 20 + 1 + 240 = 261. The sum is 261 for any directory length, and the result must be
    // empty, not cut short.
    const std::string relative(260 - cwd_length, 'z');
    vqd::packed_string p = vqd::full_path("%s", relative.c_str());
    EXPECT_EQ(p.length(), 0u);
    p.release_b();
}

TEST(FullPath, WideFormsGiveUtf16Text) {
    char16_t buffer[260];
    // The size is given in UTF-16 units, not bytes. The number is formatted before the path is
    // resolved: /data/5/../x becomes /data/x.
    vqd::full_path_to_w(buffer, 260, u"/data/%d/../x", 5);
    EXPECT_EQ(std::u16string(buffer), u"/data/x");
    vqd::packed_wstring p = vqd::full_path_w(u"/\u3042/b");
    EXPECT_EQ(std::u16string(p.text()), u"/\u3042/b");
    // Wide strings are given back with release, where the narrow ones above use release_b.
    p.release();
}

}  // namespace
