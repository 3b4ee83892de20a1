#include "platform/os/registry.h"

#include <gtest/gtest.h>

#include "platform/os/known_folder.h"
#include "tests/support/temp_dir.h"

using namespace plat::os;

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override { set_known_folder_root(tmp_.path()); }
    void TearDown() override { set_known_folder_root(""); }
    zelk_test::TempDir tmp_;
};

constexpr const char* kKey = "SOFTWARE\\ORVO\\GRUE3";

}  // namespace

TEST_F(Registry, ValuesSurviveCloseAndReopen) {
    RegKey key;
    ASSERT_EQ(reg_create_key(RegRoot::LocalMachine, kKey, &key), kRegOk);
    EXPECT_EQ(reg_set_dword(key, "ChildWinExStyle", 0x40000), kRegOk);
    EXPECT_EQ(reg_set_string(key, "Name", "two\nlines \\ and [brackets]"), kRegOk);
    reg_close_key(&key);
    EXPECT_FALSE(key.open);

    RegKey again;
    ASSERT_EQ(reg_open_key(RegRoot::LocalMachine, "software\\orvo\\grue3\\", &again), kRegOk)
        << "key paths compare without case and ignore a trailing separator";
    uint32_t v = 0;
    EXPECT_EQ(reg_query_dword(again, "childwinexstyle", &v), kRegOk);
    EXPECT_EQ(v, 0x40000u);
    std::string s;
    EXPECT_EQ(reg_query_string(again, "Name", &s), kRegOk);
    EXPECT_EQ(s, "two\nlines \\ and [brackets]");
}

TEST_F(Registry, MissingKeysValuesAndWrongTypesAreReported) {
    RegKey key;
    EXPECT_EQ(reg_open_key(RegRoot::CurrentUser, kKey, &key), kRegNotFound);
    EXPECT_FALSE(key.open);
    uint32_t v = 7;
    EXPECT_EQ(reg_query_dword(key, "x", &v), kRegInvalidHandle);
    ASSERT_EQ(reg_create_key(RegRoot::CurrentUser, kKey, &key), kRegOk);
    EXPECT_EQ(reg_query_dword(key, "absent", &v), kRegNotFound);
    EXPECT_EQ(v, 7u);
    ASSERT_EQ(reg_set_string(key, "text", "abc"), kRegOk);
    EXPECT_EQ(reg_query_dword(key, "text", &v), kRegWrongType);
    EXPECT_EQ(reg_set_dword(key, "bad=name", 1), kRegInvalidParameter);
    RegKey other;
    EXPECT_EQ(reg_open_key(RegRoot::LocalMachine, kKey, &other), kRegNotFound) << "roots are separate";
}

TEST_F(Registry, CorruptStoreIsRefusedAndLeftAlone) {
    const char* kBad[] = {
        "Name=dword:00000001\n",                    // value before any key
        "[HKLM\\A]\nName=dword:123\n",              // short hex
        "[HKLM\\A]\nName=qword:0000000000000001\n", // unknown type
        "[HKXX\\A]\n",                              // unknown root
        "[HKLM\\A]\nName=sz:bad\\escape\n",         // bad escape
        "[HKLM\\A\n",                               // unclosed key
    };
    for (const char* bad : kBad) {
        tmp_.write("config/zelk4/registry.txt", bad);
        RegKey key;
        EXPECT_EQ(reg_open_key(RegRoot::LocalMachine, "A", &key), kRegCorrupt) << bad;
        EXPECT_EQ(reg_create_key(RegRoot::LocalMachine, "B", &key), kRegCorrupt) << bad;
        EXPECT_EQ(tmp_.read("config/zelk4/registry.txt"), bad) << "a corrupt store is never overwritten";
    }
}
