/*
 * Checks splitting a path into parts, bringing it to a normal form, turning backslashes into
 * slashes and building a full path from a format text. Normalising a path that begins with a dot
 * and building a full path both read the current directory from the global library context. The
 * fixture therefore saves that directory, sets a known one before each test and restores the old
 * one after it. The small helpers hand a local buffer to the code under test, so the cases can be
 * written as plain strings.
 */
#include "engine/base/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/library_context.h"
#include "engine/base/packed_string.h"

namespace {

// Sets the library context's current directory for one test (the file-system start does it in
// the program) and restores the old one afterwards.
class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_length_ = vqd::g_library_context->current_dir_length;
        // The whole buffer is saved, not just the text, so the restore puts back every byte along
        // with the length.
        std::memcpy(saved_, vqd::g_library_context->current_dir, sizeof saved_);
        set_current_dir("C:/game");
    }
    void TearDown() override {
        vqd::g_library_context->current_dir_length = saved_length_;
        std::memcpy(vqd::g_library_context->current_dir, saved_, sizeof saved_);
    }
    // The text and its stored length must change together. The limit leaves room for the
    // terminator in the 260-byte buffer, which the copy includes.
    static void set_current_dir(const std::string& dir) {
        ASSERT_LT(dir.size(), 260u);
        std::memcpy(vqd::g_library_context->current_dir, dir.c_str(), dir.size() + 1);
        vqd::g_library_context->current_dir_length = static_cast<uint32_t>(dir.size());
    }

private:
    uint32_t saved_length_ = 0;
    char saved_[260] = {};
};

// The buffer is filled with '#' first, so output that was never written shows up in the
// comparison. The size passed on may be smaller than the buffer but not larger.
std::string part(const char* path, int32_t mode, int32_t size = 260) {
    char out[260];
    std::memset(out, '#', sizeof out);
    vqd::path_get_part(out, size, path, mode);
    return std::string(out);
}

// The size must be at least 1: with 0 nothing is written, and the returned string would be built
// from an uninitialised buffer.
std::string normalize(const char* path, int32_t size = 260) {
    char out[260];
    vqd::path_normalize(out, size, path);
    return std::string(out);
}

// The low bits of mode pick the part: 0 is the name up to its first '.', 1 what follows the last
// '.', 2 the name with its extensions, 3 the directory with its separator, 4 everything before the
// last '.'. Case flags are or-ed in.
struct PartCase {
    const char* path;
    int32_t mode;
    const char* want;
};

TEST_F(PathTest, GetPartSelectsEachPart) {
    // A ':' ends the directory as a slash does, so "c:file.txt" splits after the colon. A '.' at
    // the very start does not cut in mode 4, which keeps ".profile" whole. With both case flags
    // set, lower case wins.
    const PartCase cases[] = {
        {"data/model/body.tex.dds", 0, "body"},
        {"data/model/body.tex.dds", 1, "dds"},
        {"data/model/body.tex.dds", 2, "body.tex.dds"},
        {"data/model/body.tex.dds", 3, "data/model/"},
        {"data/model/body.tex.dds", 4, "data/model/body.tex"},
        {"readme", 0, "readme"},
        {"readme", 1, ""},
        {"readme", 2, "readme"},
        {"readme", 3, ""},
        {"readme", 4, "readme"},
        {".profile", 0, ""},
        {".profile", 1, "profile"},
        {".profile", 4, ".profile"},
        {"c:file.txt", 3, "c:"},
        {"c:file.txt", 2, "file.txt"},
        {"data\\model.dds", 2, "model.dds"},
        {"data/model/", 2, ""},
        {"data/model/", 3, "data/model/"},
        {"archive.tar.gz", 0, "archive"},
        {"dir.old/readme", 1, "old/readme"},  // the last '.' is searched over the whole path
        {"dir.old/readme", 4, "dir"},
        {"Data/Model.DDS", 2 | vqd::kPathLowerCase, "model.dds"},
        {"Data/Model.DDS", 2 | vqd::kPathUpperCase, "MODEL.DDS"},
        {"Data/Model.DDS", 2 | vqd::kPathLowerCase | vqd::kPathUpperCase, "model.dds"},
        {"Data/\xC3\x89T\xC3\xA9.DDS", 2 | vqd::kPathLowerCase, "\xC3\x89t\xC3\xA9.dds"},  // every ASCII byte
        {"data/x.dds", 7, ""},  // modes 5-15 select nothing
    };
    for (const PartCase& c : cases) EXPECT_EQ(part(c.path, c.mode), c.want) << c.path << " mode " << c.mode;
}

TEST_F(PathTest, GetPartCutsToTheOutputAndMayWorkInPlace) {
    // A size of 5 leaves four characters and the terminator.
    EXPECT_EQ(part("data/model.dds", 2, 5), "mode");
    char untouched[4] = "abc";
    // With size 0 not even a terminator may be written.
    vqd::path_get_part(untouched, 0, "data/model.dds", 2);
    EXPECT_STREQ(untouched, "abc");
    char in_place[] = "a/b/c.txt";
    vqd::path_get_part(in_place, sizeof in_place, in_place, 3);
    EXPECT_STREQ(in_place, "a/b/");

    vqd::packed_string s;
    vqd::path_get_part_packed(&s, "Data/Model.DDS", 0 | vqd::kPathLowerCase);
    EXPECT_STREQ(s.text(), "model");
    s.release_b();
    const std::string long_path = std::string(300, 'a') + ".dds";
    vqd::path_get_part_packed(&s, long_path.c_str(), 4);
    // The packed form cuts as well: 259 characters are what a 260-byte buffer holds beside its
    // terminator.
    EXPECT_EQ(s.length(), 259u);
    s.release_b();
}

TEST_F(PathTest, NormalizeGivesTheNormalForm) {
    struct Case {
        const char* path;
        const char* want;
    };
    // A path that begins with a dot is first put behind the current directory: "../x" becomes
    // "C:/game/../x" and then "C:/x". A ".." removes the part before it only when a slash follows,
    // so "a/b/.." stays. Runs of slashes shrink to one, except that two are kept at the very
    // start.
    const Case cases[] = {
        {"./data\\model//a.dds", "C:/game/data/model/a.dds"},
        {"a/b/..", "a/b/.."},
        {"a\\.\\b", "a/b"},
        {"//host/share//x", "//host/share/x"},
        {"///a", "//a"},
        {"a////b", "a/b"},
        {"a/b/../c", "a/c"},
        {"b/../c", "c"},
        {"/../c", "c"},
        {"a/../../b", "../b"},
        {"c:/../x", "x"},
        {"a/./././b", "a/b"},
        {"a/b/c/../../d", "a/d"},
        {"../x", "C:/x"},  // prefixed: it begins with a dot
        {"a/.", "a/."},
        {"..", "C:/game/.."},
        {"\xE3\x81\x81\\x", "\xE3\x81\x81/x"},  // UTF-8: bytes in the Shift-JIS lead ranges are no leads
    };
    for (const Case& c : cases) EXPECT_EQ(normalize(c.path), c.want) << c.path;
}

TEST_F(PathTest, NormalizeRespectsTheOutputSize) {
    // The joined text "C:/game/./data/x" is cut to nine characters, which leaves a last '.' with
    // no slash after it, so it is not removed.
    EXPECT_EQ(normalize("./data/x", 10), "C:/game/.");  // cut first, then normalised
    EXPECT_EQ(normalize("data/model/x", 6), "data/");
    char out[8] = "keep";
    vqd::path_normalize(out, 0, "./data");
    EXPECT_STREQ(out, "keep");

    char in_place[260] = "./data\\model//a.dds";
    EXPECT_EQ(vqd::path_normalize(in_place, 260, in_place), in_place);
    EXPECT_STREQ(in_place, "C:/game/data/model/a.dds");
    char in_place_small[32] = "x/./y\\z";
    // The cut to three characters comes first here too, leaving "x/." before the later parts are
    // looked at.
    vqd::path_normalize(in_place_small, 4, in_place_small);
    EXPECT_STREQ(in_place_small, "x/.");
    char same[16] = "a\\b";
    vqd::path_normalize_b(same, 16, same);
    EXPECT_STREQ(same, "a/b");
}

TEST_F(PathTest, ToSlashesConvertsEveryBackslash) {
    // A backslash stands directly before and after a three-byte UTF-8 character, so neither may be
    // mistaken for part of it.
    char text[] = "a\\b\\\xE3\x81\x81\\c";
    EXPECT_EQ(vqd::path_to_slashes(text), 0);
    EXPECT_STREQ(text, "a/b/\xE3\x81\x81/c");
}

TEST_F(PathTest, MakeFullLowerCasesDirectoryAndText) {
    set_current_dir("C:/Game");
    char out[260];
    EXPECT_EQ(vqd::path_make_full(out, 260, "Data/%s.INI", "Graphics"), out);
    EXPECT_STREQ(out, "c:/game/data/graphics.ini");
    // Eleven characters and the terminator fill the size of 12. The slash after the directory is
    // added by the function, since the stored directory has none.
    EXPECT_STREQ(vqd::path_make_full(out, 12, "Data/%s", "Long"), "c:/game/dat");

    vqd::packed_string s;
    vqd::path_make_full_packed(&s, "%s/%d.BIN", "Save", 3);
    EXPECT_STREQ(s.text(), "c:/game/save/3.bin");
    s.release_b();
}

TEST_F(PathTest, MakeFullWithNoRoomGivesTheDirectoryAlone) {
    // With its terminator this directory fills the 260-byte output, leaving no room for a slash
    // and a name.
    const std::string dir = "C:/" + std::string(256, 'D');  // 259 characters
    set_current_dir(dir);
    char out[260];
    vqd::path_make_full(out, 260, "x");
    EXPECT_EQ(std::string(out), dir);  // not lower-cased
    char small[5];
    // The directory is cut to four characters here and keeps its capitals, as in the full-size
    // case above.
    vqd::path_make_full(small, 5, "x");
    EXPECT_STREQ(small, "C:/D");
}

}  // namespace
