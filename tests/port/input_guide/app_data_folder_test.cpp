#include "port/input_guide/app_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/known_folder.h"
#include "port/utf8_file.h"
#include "tests/support/temp_dir.h"

namespace {

// The known folders below a temporary root: roaming data in "config", local data in "data".
class AppDataFolder : public ::testing::Test {
protected:
    void SetUp() override { plat::os::set_known_folder_root(dir_.path()); }
    void TearDown() override { plat::os::set_known_folder_root(""); }
    std::string under(const char* folder) const { return dir_.path() + "/" + folder + "\\Orvo\\Varnel4"; }
    zelk_test::TempDir dir_;
};

TEST_F(AppDataFolder, EachIndexNamesItsKnownFolderAndTheGameFoldersAreMade) {
    struct Case {
        int32_t index;
        const char* folder;
    };
    constexpr Case kCases[] = {{0, "data"}, {1, "config"}, {2, "config"}, {4, "config"}, {5, "data"}};
    for (const Case& c : kCases) {
        char buffer[260];
        ASSERT_TRUE(GetAppDataFolder(c.index, buffer, sizeof buffer)) << c.index;
        EXPECT_EQ(std::string(buffer), under(c.folder)) << c.index;
        EXPECT_TRUE(Brix::file_exists_utf8((dir_.path() + "/" + c.folder + "/Orvo/Varnel4").c_str())) << c.index;
        ASSERT_TRUE(GetAppDataFolder(c.index, buffer, sizeof buffer)) << c.index;  // already there
        EXPECT_EQ(std::string(buffer), under(c.folder)) << c.index;
    }
}

TEST_F(AppDataFolder, ThePathAloneCreatesNothing) {
    char buffer[260];
    ASSERT_TRUE(GetAppDataFolderPath(0, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), under("data"));
    EXPECT_FALSE(Brix::file_exists_utf8((dir_.path() + "/data/Orvo").c_str()));
}

TEST_F(AppDataFolder, AnIndexOutsideTheTableLeavesTheBufferAlone) {
    for (const int32_t index : {-1, 6, 1000}) {
        char buffer[16] = "untouched";
        EXPECT_FALSE(GetKnownFolderPath(index, buffer, sizeof buffer)) << index;
        EXPECT_FALSE(GetAppDataFolder(index, buffer, sizeof buffer)) << index;
        EXPECT_STREQ(buffer, "untouched") << index;
    }
}

TEST_F(AppDataFolder, ANarrowBufferIsCutAndStillTerminated) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(GetKnownFolderPath(2, buffer, sizeof buffer));
    EXPECT_EQ(std::strlen(buffer), sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer), (dir_.path() + "/config").substr(0, sizeof buffer - 1));
}

}  // namespace
