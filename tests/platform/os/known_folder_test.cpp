#include "platform/os/known_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

using namespace plat::os;

TEST(KnownFolder, RedirectedBelowARootAndCreated) {
    zelk_test::TempDir tmp;
    set_known_folder_root(tmp.path() + "/");
    struct Case { KnownFolder folder; const char* sub; };
    constexpr Case kCases[] = {
        {KnownFolder::RoamingAppData, "/config"},
        {KnownFolder::LocalAppData, "/data"},
        {KnownFolder::Documents, "/documents"},
        {KnownFolder::Runtime, "/run"},
    };
    for (const Case& c : kCases) {
        std::string p = known_folder_path(c.folder);
        EXPECT_EQ(p, tmp.path() + c.sub);
        EXPECT_TRUE(std::filesystem::is_directory(p)) << p;
    }
    set_known_folder_root("");
}

TEST(KnownFolder, FollowsXdgVariablesAndHome) {
    zelk_test::TempDir tmp;
    set_known_folder_root("");
    ASSERT_EQ(setenv("HOME", tmp.path().c_str(), 1), 0);
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", (tmp.path() + "/cfg").c_str(), 1), 0);
    ASSERT_EQ(setenv("XDG_DATA_HOME", "relative/ignored", 1), 0);
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(known_folder_path(KnownFolder::RoamingAppData), tmp.path() + "/cfg");
    EXPECT_EQ(known_folder_path(KnownFolder::LocalAppData), tmp.path() + "/.local/share");
    EXPECT_EQ(known_folder_path(KnownFolder::Documents), tmp.path() + "/Documents");
}
