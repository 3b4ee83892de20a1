/*
 * Runs a two-document settings profile against real files in a temporary folder. Reads ask the
 * user document first, then the base document, then the caller's default, while writes go to the
 * user document alone. The engine has to be running while a profile exists, so the fixture starts
 * and stops it around each test.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/system/engine_start.h"
#include "src/app/profile.h"
#include "tests/support/temp_dir.h"

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override { vqd::engine_start(0x400000); }
    void TearDown() override { vqd::engine_stop(); }
    zelk_test::TempDir temp;
};

TEST_F(Profile, MissingDocumentsAreCreatedWithTheStartMission) {
    const std::string base = temp.file("profile.ini"), user = temp.file("profileuser.ini");
    {
        CProfile profile(base.c_str(), user.c_str());
        ASSERT_TRUE(profile.IsOpen());
        // The default passed is 0, so -1 can only come from the newly created documents.
        EXPECT_EQ(profile.GetInt("SystemSection", "StartMission", 0), -1);
    }
    // The profile has left its scope by now, so the files are read after it has closed them.
    EXPECT_NE(temp.read("profile.ini").find("StartMission"), std::string::npos);
    EXPECT_NE(temp.read("profileuser.ini").find("StartMission"), std::string::npos);
}

TEST_F(Profile, UserValuesOverrideUnlessZeroOrFailed) {
    temp.write("profile.ini",
               "[SystemSection]\nStartMission=5\nLevel=3\nName=base\nScale=1.5\nVolume=0.75\nNoErrorSend=1\n"
               "[MemorySection]\nCatchAddress=1F00\nCatchSize=ff\n");
    // Each user value tries one rule: 0 and "failed" give way to the base, while 9 and 0.25 win
    // over it.
    temp.write("profileuser.ini", "[SystemSection]\nStartMission=0\nLevel=9\nName=failed\nScale=0\nVolume=0.25\n");
    CProfile profile(temp.file("profile.ini").c_str(), temp.file("profileuser.ini").c_str());
    EXPECT_EQ(profile.GetInt("SystemSection", "Level", 0), 9);
    EXPECT_EQ(profile.GetInt("SystemSection", "StartMission", 0), 5);  // the user's 0 falls back
    EXPECT_FLOAT_EQ(profile.GetFloat("SystemSection", "Scale", 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(profile.GetFloat("SystemSection", "Volume", 0.0f), 0.25f);
    char text[32];
    profile.GetString("SystemSection", "Name", "none", text, sizeof text);
    EXPECT_STREQ(text, "base");  // "failed" counts as unset
    profile.GetString("SystemSection", "Missing", "none", text, sizeof text);
    EXPECT_STREQ(text, "none");
    // The catch values are hexadecimal without a prefix: "1F00" reads as 7936 and "ff" as 255.
    EXPECT_EQ(profile.CatchSettings().address, 0x1F00u);
    EXPECT_EQ(profile.CatchSettings().size, 0xFFu);
    EXPECT_EQ(profile.NoErrorSend(), 1);
    profile.SetInt("SystemSection", "Level", 4);
    EXPECT_EQ(profile.GetInt("SystemSection", "Level", 0), 4);
    // The profile is still open here, so a set value must reach the disk at once and not wait for
    // the close.
    EXPECT_NE(temp.read("profileuser.ini").find("Level=4"), std::string::npos);
    EXPECT_EQ(temp.read("profile.ini").find("Level=4"), std::string::npos);
}

}  // namespace
