/*
 * Checks that a path is built from a folder and a printf-style tail: slashes become forward ones,
 * the tail but not the folder is put in lower case, and a result too long for the buffer is
 * refused. Below packs its arguments into the va_list that MakeAbsolutePathIn takes, so a test can
 * name the folder; the last test starts at the real one.
 */
#include "src/util/absolute_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

char* Below(char* buffer, size_t size, const char* folder, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* r = MakeAbsolutePathIn(buffer, size, folder, format, args);
    va_end(args);
    return r;
}

TEST(AbsolutePath, FolderSlashesAndALowerCaseTail) {
    char buffer[kAbsolutePathBytes];
    EXPECT_EQ(Below(buffer, sizeof buffer, "C:\\Games\\Demo", "data/profile.ini"), buffer);
    EXPECT_STREQ(buffer, "C:/Games/Demo/data/profile.ini");
    EXPECT_NE(Below(buffer, sizeof buffer, "/srv/Game", "DATA/%s_%d.INI", "Profile", 3), nullptr);
    EXPECT_STREQ(buffer, "/srv/Game/data/profile_3.ini");
}

TEST(AbsolutePath, APathThatDoesNotFitIsRefusedWholly) {
    char buffer[24];
    EXPECT_EQ(Below(buffer, sizeof buffer, "/a/long/folder", "data/profileuser.ini"), nullptr);
    // The path needs 14 + 1 + 20 characters and a zero, 36 bytes against 24, and no part of it may
    // stay behind.
    EXPECT_STREQ(buffer, "");
    const std::string folder(250, 'f');
    char profile[kAbsolutePathBytes];
    // 250 characters, a slash, "data/profileuser.ini" and the zero just fit the profile loader's buffer.
    EXPECT_NE(Below(profile, sizeof profile, folder.c_str(), "data/profileuser.ini"), nullptr);
    const std::string longer(251, 'f');
    EXPECT_EQ(Below(profile, sizeof profile, longer.c_str(), "data/profileuser.ini"), nullptr);
}

TEST(AbsolutePath, StartsAtTheCurrentFolder) {
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char buffer[1024];
    ASSERT_NE(MakeAbsolutePath(buffer, sizeof buffer, "data/profile.ini"), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(cwd) + "/data/profile.ini");
}

}  // namespace
