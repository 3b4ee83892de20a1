/*
 * Checks the UTF-8 path functions by running them on real files. Each test that touches the disk
 * makes its own TempDir and builds absolute paths from it, so tests share no state. Calls that act
 * on a path report 1 or 0, while opening a file or starting a search reports failure as
 * kInvalidHandleValue. A search fills a caller-owned record, is advanced with the same handle and
 * is closed at the end. The last two tests also cover path text: folding, temporary names and
 * bounded formatting.
 */
#include "port/utf8_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using namespace Brix;

TEST(Utf8File, ExistsAcceptsEitherSeparator) {
    zelk_test::TempDir dir;
    dir.write("sub/a.txt", "x");
    std::string back = dir.path() + "\\sub\\a.txt";
    EXPECT_TRUE(file_exists_utf8((dir.path() + "/sub/a.txt").c_str()));
    EXPECT_TRUE(file_exists_utf8(back.c_str()));
    EXPECT_FALSE(file_exists_utf8((dir.path() + "/sub/b.txt").c_str()));
    EXPECT_FALSE(file_exists_utf8(nullptr));
}

TEST(Utf8File, RemoveFileOnlyActsOnExistingFiles) {
    zelk_test::TempDir dir;
    const std::string path = dir.write("gone.ini", "[A]\n");
    EXPECT_EQ(remove_file_utf8((dir.path() + "/missing.ini").c_str()), 0);
    EXPECT_EQ(remove_file_utf8(path.c_str()), 1);
    EXPECT_FALSE(file_exists_utf8(path.c_str()));
}

TEST(Utf8File, FindReturnsNonAsciiNamesUnchanged) {
    zelk_test::TempDir dir;
    // Three bytes per kana make nine, plus ".sav". The dot also ends the last hex escape, which
    // would swallow a following hex digit.
    const std::string name = "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96.sav";  // three kana
    dir.write(name, "1");
    dir.write("other.txt", "2");
    find_data_utf8 r{};
    const file_handle h = find_first_file_utf8((dir.path() + "/*.sav").c_str(), &r);
    ASSERT_NE(h, kInvalidHandleValue);
    EXPECT_EQ(std::string(r.file_name), name);
    EXPECT_EQ(r.size_low, 1u);
    EXPECT_EQ(r.attributes, kFileAttributeNormal);
    // The pattern leaves out other.txt, so the second step finds nothing. That does not close the
    // handle, and find_close still returns 1.
    EXPECT_EQ(find_next_file_utf8(h, &r), 0);
    EXPECT_EQ(find_close(h), 1);
}

TEST(Utf8File, FindListsEveryMatchAndLeavesRecordOnFailure) {
    zelk_test::TempDir dir;
    for (const char* n : {"a1.dat", "a2.dat", "b1.dat"}) dir.write(n, "");
    find_data_utf8 r{};
    // A set keeps the comparison independent of the order in which the directory lists its
    // entries.
    std::set<std::string> seen;
    const file_handle h = find_first_file_utf8((dir.path() + "/a?.dat").c_str(), &r);
    ASSERT_NE(h, kInvalidHandleValue);
    // The first match is already in the record when the search opens, so it must be stored before
    // the next step overwrites it.
    do seen.insert(r.file_name);
    while (find_next_file_utf8(h, &r) != 0);
    find_close(h);
    EXPECT_EQ(seen, (std::set<std::string>{"a1.dat", "a2.dat"}));

    // A non-zero fill shows that a failed search writes nothing: four 0x5A bytes read back as
    // 0x5A5A5A5A, whereas a zeroed record could not be told from a cleared one.
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_EQ(find_first_file_utf8((dir.path() + "/*.none").c_str(), &r), kInvalidHandleValue);
    EXPECT_EQ(r.attributes, 0x5A5A5A5Au);
}

TEST(Utf8File, FilesAndFoldersAreCreatedCopiedAndRemoved) {
    zelk_test::TempDir dir;
    const std::string folder = dir.path() + "/Orvo";
    EXPECT_EQ(create_directory_utf8(folder.c_str(), nullptr), 1);
    EXPECT_EQ(create_directory_utf8(folder.c_str(), nullptr), 0);  // already there
    EXPECT_EQ(get_file_attributes_utf8(folder.c_str()), kFileAttributeDirectory);

    const std::string file = folder + "/a.bin";
    const file_handle h = create_file_utf8(file.c_str(), kGenericWrite, 0, nullptr, kCreateNew, 0, 0);
    ASSERT_NE(h, kInvalidHandleValue);
    // Closed first, so the refusal below comes from the file existing and not from an open handle.
    EXPECT_EQ(close_file_handle(h), 1);
    EXPECT_EQ(create_file_utf8(file.c_str(), kGenericWrite, 0, nullptr, kCreateNew, 0, 0), kInvalidHandleValue);

    const std::string copy = folder + "/b.bin";
    EXPECT_EQ(copy_file_utf8(file.c_str(), copy.c_str(), 1), 1);
    EXPECT_EQ(copy_file_utf8(file.c_str(), copy.c_str(), 1), 0);  // fail-if-exists
    EXPECT_EQ(copy_file_utf8(file.c_str(), copy.c_str(), 0), 1);
    EXPECT_EQ(remove_directory_utf8(folder.c_str()), 0);  // not empty
    EXPECT_EQ(delete_file_utf8(file.c_str()), 1);
    EXPECT_EQ(delete_file_utf8(copy.c_str()), 1);
    EXPECT_EQ(remove_directory_utf8(folder.c_str()), 1);
    EXPECT_EQ(get_file_attributes_utf8(folder.c_str()), kInvalidFileAttributes);
}

// Copying a file onto itself, however the two paths are spelt, fails and leaves the file as it was.
TEST(Utf8File, CopyOntoItselfFailsAndKeepsTheFile) {
    zelk_test::TempDir dir;
    const std::string file = dir.write("keep/a.bin", "contents");
    // Overwriting is allowed here (last argument 0), so the refusal must come from recognising the
    // same file behind a "..", or behind backslashes.
    for (const std::string& target : {file, dir.path() + "/keep/../keep/a.bin", dir.path() + "\\keep\\a.bin"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(copy_file_utf8(file.c_str(), target.c_str(), 0), 0);
        // The contents are read back because opening the target for writing could empty the source
        // before the copy fails.
        EXPECT_EQ(dir.read("keep/a.bin"), "contents");
    }
}

TEST(Utf8File, FullPathNameFoldsDotsAndPointsAtTheFilePart) {
    char buffer[64];
    char* part = nullptr;
    const uint32_t n = get_full_path_name_utf8("/a/b/../c/./d.ini", sizeof buffer, buffer, &part);
    EXPECT_EQ(std::string(buffer), "/a/c/d.ini");
    // On success the count leaves out the terminator: "/a/c/d.ini" is 10 characters. When the
    // buffer is too small, as below, the result includes it, hence 11.
    EXPECT_EQ(n, 10u);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "d.ini");
    char small[4];
    EXPECT_EQ(get_full_path_name_utf8("/a/c/d.ini", sizeof small, small, nullptr), 11u);  // size needed
}

TEST(Utf8File, TempNamesAndFormattedPaths) {
    zelk_test::TempDir dir;
    char name[kWidePathBufferSize];
    // Number 0 asks for a free number to be chosen and the file to be created. A non-zero number
    // is used as given and written in upper-case hex, so 0x1F ends up as "ab1F.tmp".
    const uint32_t number = get_temp_file_name_utf8(dir.path().c_str(), "zlkx", 0, name);
    ASSERT_NE(number, 0u);
    EXPECT_TRUE(file_exists_utf8(name));
    EXPECT_NE(std::string(name).find("/zlk"), std::string::npos);
    EXPECT_EQ(get_temp_file_name_utf8(dir.path().c_str(), "ab", 0x1F, name), 0x1Fu);
    EXPECT_EQ(std::string(name), dir.path() + "/ab1F.tmp");

    char path[kPathBufferSize];
    EXPECT_EQ(FormatPathBuffer(path, "data/%s/%03d.bin", "stage", 7), path);
    EXPECT_STREQ(path, "data/stage/007.bin");
    const std::string longer(400, 'x');
    FormatPathBuffer(path, "%s", longer.c_str());
    // The 400 characters are cut to leave room for the terminator. The input must stay at least
    // kPathBufferSize - 1 long for this to test the cut.
    EXPECT_EQ(std::strlen(path), size_t(kPathBufferSize - 1));
    // With nothing to format the text is copied: "%%" gives "%", and a lone '%' reads no argument.
    struct Case {
        const char* text;
        const char* copied;
    } const cases[] = {{"data/boot/a.bin", "data/boot/a.bin"}, {"100%%.bin", "100%.bin"}, {"boot%s.par", "boot%s.par"},
                       {"%d%%%", "%d%%"}, {"", ""}, {nullptr, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPathBuffer(path, c.text), path);
        EXPECT_STREQ(path, c.copied) << (c.text != nullptr ? c.text : "null");
    }
    // Here the long text is itself the format, so the copying path is held to the same limit as
    // the formatting one.
    FormatPathBuffer(path, longer.c_str());
    EXPECT_EQ(std::strlen(path), size_t(kPathBufferSize - 1));
}

}  // namespace
