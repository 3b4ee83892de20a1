/*
 * Checks the functions that turn stage ids, area folders and times of day into names and paths.
 * They write into a buffer of a given size and return false when the result does not fit, and the
 * tests look at the buffer as well as the return value. A pack path is built first from a profile
 * path and a time word, and the mount name is then derived from that pack path.
 */
#include "src/stage/stage_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/path.h"
#include "src/file/file_base.h"

namespace {

TEST(StageNames, FolderAndScenarioNames) {
    struct Case {
        int32_t id;
        const char* folder;
        const char* scenario;
    };
    // The scenario name cannot be derived from the folder: ids 19 and 20 share ST_CLUBORVO but end
    // in _01 and _02, and id 24 adds _P_03 to ST_CONV.
    const Case cases[] = {
        {0, "ST_HAZURO", "STID_ST_HAZURO"},      {19, "ST_CLUBORVO", "STID_ST_CLUBORVO_01"},
        {20, "ST_CLUBORVO", "STID_ST_CLUBORVO_02"}, {21, "ST_CONV_M", "STID_ST_CONV_M_01"},
        {24, "ST_CONV", "STID_ST_CONV_P_03"},    {48, "ST_JIMU05", "STID_ST_JIMU05"},
        {66, "ST_FELDO", "STID_ST_FELDO_2"},     {102, "ST_TOUGI", "STID_ST_TOUGI"},
        {109, "MG_QUELBO", "STID_MG_QUELBO"},    {130, "MG_GRAPPO", "STID_MG_GRAPPO_02"},
        {131, "ST_LAST_VIP", "STID_ST_LAST_VIP"}, {151, "TE_0020", "STID_TE_0020"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(stage::StageFolderName(c.id), c.folder) << c.id;
        char buf[64];
        ASSERT_TRUE(stage::StageScenarioName(c.id, buf, sizeof buf)) << c.id;
        EXPECT_STREQ(buf, c.scenario) << c.id;
    }
    // STID_ST_HAZURO needs 14 characters and a terminator, so 8 bytes are too few; the buffer is
    // left as an empty string, not a cut name.
    char small[8];
    EXPECT_FALSE(stage::StageScenarioName(0, small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_EQ(stage::StageFolderName(-1), nullptr);
    // Valid ids run from 0 to 151.
    EXPECT_EQ(stage::StageFolderName(152), nullptr);
    char buf[64];
    EXPECT_FALSE(stage::StageScenarioName(152, buf, sizeof buf));
}

// Negative results are reserved: -2 for PREP, -1 for ARCMN and -3 for a name that is not an area.
// A number too large for 32 bits also gives -3 instead of a wrapped id.
TEST(StageNames, AreaIdsFromDirectories) {
    EXPECT_EQ(stage::AreaIdFromDir("PREP/"), -2);
    EXPECT_EQ(stage::AreaIdFromDir("ARCMN/"), -1);
    EXPECT_EQ(stage::AreaIdFromDir("AR12/"), 12);
    EXPECT_EQ(stage::AreaIdFromDir("AR9/"), 9);
    EXPECT_EQ(stage::AreaIdFromDir(""), -3);
    EXPECT_EQ(stage::AreaIdFromDir("XY/"), -3);
    EXPECT_EQ(stage::AreaIdFromDir("AR99999999999999/"), -3);
}

TEST(StageNames, PackPathAndMountOfTheDistrictExample) {
    char pack[260];
    // The PROFILE folder is dropped, the rest is put in lower case, and the extension gives way to
    // the time word and .par.
    ASSERT_TRUE(stage::BuildAreaPackPath(pack, sizeof pack, "data/stage/PROFILE/ST_HAZURO/AR12/ar12.txt",
                                         stage::TimeWordOfTime(1)));
    EXPECT_STREQ(pack, "data/stage/st_hazuro/ar12/ar12_day.par");
    char mount[260];
    // The mount name keeps the folder of the pack and puts the time word in place of the file
    // name.
    ASSERT_TRUE(stage::BuildAreaMountName(mount, sizeof mount, pack, "day"));
    EXPECT_STREQ(mount, "data/stage/st_hazuro/ar12/day");
    ASSERT_TRUE(stage::BuildAreaPackPath(pack, sizeof pack, "x/data/stage/PROFILE/A/b.txt", "all"));
    EXPECT_STREQ(pack, "x/data/stage/a/b_all.par");
    // 19 + 250 + 4 = 273 characters, more than the 260 bytes of pack, which must end up empty and
    // not keep the path from the call before.
    const std::string tooLong = "data/stage/PROFILE/" + std::string(250, 'a') + ".txt";
    EXPECT_FALSE(stage::BuildAreaPackPath(pack, sizeof pack, tooLong.c_str(), "day"));
    EXPECT_STREQ(pack, "");
    // A profile path of 259 characters is read; one of 260 has no room for its terminator and is refused.
    char wide[600];
    for (size_t length : {size_t(vqd::kPathChars) - 1, size_t(vqd::kPathChars)}) {
        // The 2 characters in front and the 4 behind make up the 6 taken off. The output buffer
        // has 600 bytes, so only the length of the input can cause the refusal.
        const std::string path = "p/" + std::string(length - 6, 'a') + ".txt";
        ASSERT_EQ(path.size(), length);
        EXPECT_EQ(stage::BuildAreaPackPath(wide, sizeof wide, path.c_str(), "day"), length < size_t(vqd::kPathChars))
            << length;
    }
    EXPECT_STREQ(stage::TimeWordOfTime(0), "ngt");
    EXPECT_STREQ(stage::TimeWordOfTime(2), "eve");
    EXPECT_STREQ(stage::TimeWordOfTime(3), "spe");
    // A time outside the table falls back to "day".
    EXPECT_STREQ(stage::TimeWordOfTime(7), "day");
}

TEST(StageNames, TimeWordsAndTimeFolderNames) {
    EXPECT_STREQ(stage::FindTimeWordInPath("st/ar1/day/x.bin"), "day");
    EXPECT_STREQ(stage::FindTimeWordInPath("st/ngt/all/x.bin"), "all");  // table order, not path order
    // The word must fill a whole folder name; "daylight" merely begins with one.
    EXPECT_EQ(stage::FindTimeWordInPath("st/daylight/x.bin"), nullptr);
    EXPECT_EQ(stage::FindTimeWordInPath(nullptr), nullptr);
    // The name comes from the path the file was read from: its second path when it has one.
    struct Row {
        const char* path;
        const char* second;
        bool ok;
        const char* want;
    };
    // Only "all" is kept as a folder in the result; other time words are required in the path but
    // left out of the name. In the third and fourth rows the second path decides, even though the
    // first one names a different time.
    const Row rows[] = {
        {"data/st/all/light.bin", "", true, "all/light.lad"},
        {"data/st/eve/light.bin", "", true, "light.lad"},
        {"data/st/eve/light.bin", "data/st/all/light_hires.bin", true, "all/light_hires.lad"},
        {"data/st/all/light.bin", "data/st/ngt/light_hires.bin", true, "light_hires.lad"},
        {"data/st/light.bin", "", false, ""},  // no time folder
    };
    for (const Row& r : rows) {
        CFileBase file(nullptr, 4, 0, 0);
        std::snprintf(file.path, sizeof file.path, "%s", r.path);
        std::snprintf(file.hiresPath, sizeof file.hiresPath, "%s", r.second);
        // Starting with "x" shows that a failed call empties the buffer and does not simply leave
        // it alone.
        char out[64] = "x";
        EXPECT_EQ(stage::BuildTimeFolderFileName(out, sizeof out, &file, ".lad"), r.ok) << r.path << r.second;
        EXPECT_STREQ(out, r.want) << r.path << r.second;
    }
    CFileBase file(nullptr, 4, 0, 0);
    std::snprintf(file.path, sizeof file.path, "%s", "data/all/light.bin");
    // "all/light.lad" is 13 characters: 13 bytes leave no room for the terminator, and nothing is written past
    // the size given.
    for (size_t size : {size_t(13), size_t(14)}) {
        char out[20];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(stage::BuildTimeFolderFileName(out, size, &file, ".lad"), size == 14) << size;
        EXPECT_STREQ(out, size == 14 ? "all/light.lad" : "") << size;
        // The byte just behind the stated size must still hold its filler, which would reveal a
        // terminator written one place too far.
        EXPECT_EQ(out[size], '#') << size;
    }
    char tiny[6];
    EXPECT_FALSE(stage::BuildTimeFolderFileName(tiny, sizeof tiny, &file, ".lad"));
    EXPECT_FALSE(stage::BuildTimeFolderFileName(tiny, sizeof tiny, nullptr, ".lad"));
}

}  // namespace
