/*
 * Checks how an index becomes the game's data folder and when that folder is created, then a list
 * that owns storage blocks, a draw node made for an action, and small record initialisers.
 * GetKnownFolderPath() answers with the bare known folder and may cut it to the buffer.
 * GetAppDataFolderPath() adds the game's two folders, and GetAppDataFolder() also creates them;
 * both refuse a path that does not fit whole. The known folder root is shared by the process, so
 * the fixture sets it for each test and clears it afterwards.
 */
#include "port/input_guide/app_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/known_folder.h"
#include "src/action/action_base.h"
#include "src/scene/draw_node.h"
#include "port/utf8_file.h"
#include "tests/support/temp_dir.h"

namespace {

// The known folders below a temporary root: roaming data in "config", local data in "data".
class AppDataFolder : public ::testing::Test {
protected:
    void SetUp() override { plat::os::set_known_folder_root(dir_.path()); }
    void TearDown() override { plat::os::set_known_folder_root(""); }
    std::string under(const char* folder) const { return dir_.path() + "/" + folder + "/Orvo/Varnel4"; }
    zelk_test::TempDir dir_;
};

TEST_F(AppDataFolder, EachIndexNamesItsKnownFolderAndTheGameFoldersAreMade) {
    struct Case {
        int32_t index;
        const char* folder;
    };
    // Several indices share a folder: 1, 2 and 4 lead to the roaming one, 0 and 5 to the local
    // one. From the second index of a folder on, even the first call finds it already made.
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
    // The first level is the one checked, since nothing deeper can exist without it.
    EXPECT_FALSE(Brix::file_exists_utf8((dir_.path() + "/data/Orvo").c_str()));
}

TEST_F(AppDataFolder, AnIndexOutsideTheTableLeavesTheBufferAlone) {
    // -1 and 6 lie just outside the table on either side. The index is checked before anything is
    // written, so a caller's earlier text survives a refusal.
    for (const int32_t index : {-1, 6, 1000}) {
        char buffer[16] = "untouched";
        EXPECT_FALSE(GetKnownFolderPath(index, buffer, sizeof buffer)) << index;
        EXPECT_FALSE(GetAppDataFolder(index, buffer, sizeof buffer)) << index;
        EXPECT_STREQ(buffer, "untouched") << index;
    }
}

TEST_F(AppDataFolder, AKnownFolderTooLongToConvertIsRefusedAndNothingIsMade) {
    // The root alone is longer than 260 characters while the buffer below holds 600, so the
    // refusal comes from converting the known folder and not from the caller's capacity.
    const std::string deep = dir_.path() + "/" + std::string(260, 'd');
    plat::os::set_known_folder_root(deep);
    char buffer[600] = "untouched";
    EXPECT_FALSE(GetKnownFolderPath(0, buffer, sizeof buffer));
    EXPECT_FALSE(GetAppDataFolder(0, buffer, sizeof buffer));
    EXPECT_FALSE(Brix::file_exists_utf8((deep.substr(0, 259)).c_str())) << "no folder of a cut name";
}

TEST_F(AppDataFolder, ANarrowBufferIsCutAndStillTerminated) {
    char buffer[8];
    // Filled with a character other than zero, so the length below is right only if the function
    // writes the terminator itself. Eight bytes leave room for seven characters, and the cut path
    // still counts as success.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(GetKnownFolderPath(2, buffer, sizeof buffer));
    EXPECT_EQ(std::strlen(buffer), sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer), (dir_.path() + "/config").substr(0, sizeof buffer - 1));
}

// A path that does not fit whole is refused and no folder of it is made, not even its first level.
TEST_F(AppDataFolder, APathThatDoesNotFitCreatesNoCutFolder) {
    const std::string config = dir_.path() + "/config";
    // The whole path needs 14 bytes beyond the known folder: 5 for "/Orvo", 8 for "/Varnel4" and 1
    // for the terminator. Each capacity stops at another point before that, so the length has to
    // be checked before the first folder is made.
    const size_t capacities[] = {
        config.size() - 2,   // the known folder itself cut
        config.size() + 3,   // "/Or" would be a folder of another name
        config.size() + 5,   // "/Orvo" and no room for the terminator
        config.size() + 6,   // "/Orvo" fits, "/Varnel4" does not: nothing is made
        config.size() + 13,  // one byte short of the whole
    };
    for (const size_t capacity : capacities) {
        std::string buffer(capacity, 'x');
        EXPECT_FALSE(GetAppDataFolder(2, buffer.data(), capacity)) << capacity;
        EXPECT_FALSE(Brix::file_exists_utf8((config + "/Or").c_str())) << capacity;
        EXPECT_FALSE(Brix::file_exists_utf8((config + "/Orvo").c_str())) << capacity;
        EXPECT_FALSE(Brix::file_exists_utf8((config + "/Orvo/Varn").c_str())) << capacity;
        EXPECT_FALSE(Brix::file_exists_utf8((config + "/Orvo/Varnel4").c_str())) << capacity;
        EXPECT_FALSE(GetAppDataFolderPath(2, buffer.data(), capacity)) << capacity;
    }
    char exact[260];
    // The capacity passed next is computed and not taken from the array, so the array must be
    // known to be larger.
    ASSERT_LT(config.size() + 13, sizeof exact);
    EXPECT_TRUE(GetAppDataFolder(2, exact, config.size() + 14));
    EXPECT_EQ(std::string(exact), config + "/Orvo/Varnel4");
}

TEST(StorageEntryList, AnEmptyListAnswersNullAndClearsOnlyItsCount) {
    StorageEntryList list;
    // Init() records the capacity but allocates no array; entries stays null until the caller sets
    // it.
    list.Init(8);
    EXPECT_EQ(list.capacity, 8u);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetEntry(0), nullptr);
    // GetEntry() has to look at the array as well as the count, or index 0 would pass as valid
    // here.
    list.count = 3;  // a count without an array
    EXPECT_EQ(list.GetEntry(0), nullptr);
    EXPECT_EQ(list.Clear(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.entries, nullptr);
}

TEST(StorageEntryList, EntriesAreFoundBelowTheCountAndFreedWithTheirBlocks) {
    StorageEntryList list;
    list.Init(4);
    // The array is handed to the list, and Clear() later frees it together with the blocks of its
    // entries.
    list.entries = StorageEntryList::NewEntries(4);
    ASSERT_NE(list.entries, nullptr);
    for (int i = 0; i < 4; ++i) {
        list.entries[i].first = ::operator new(16);
        // Only entries 0 and 2 get a second block, so releasing also meets entries where that
        // pointer is null.
        if (i % 2 == 0) list.entries[i].second = ::operator new(32);
    }
    list.count = 2;
    EXPECT_EQ(list.GetEntry(1), &list.entries[1]);
    EXPECT_EQ(list.GetEntry(2), nullptr);  // at the count
    // Releasing sets both pointers to null. That is what lets the repeated call and the later
    // Clear() pass over this entry without freeing a block twice.
    list.GetEntry(0)->ReleaseBuffers();
    EXPECT_EQ(list.entries[0].first, nullptr);
    EXPECT_EQ(list.entries[0].second, nullptr);
    list.entries[0].ReleaseBuffers();  // nothing left to free
    // Every entry of the array is released, also those past the count (the leak check sees the blocks go).
    EXPECT_EQ(list.Clear(), 0);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetEntry(0), nullptr);
}

TEST(NewDrawNode, TheNodeTakesTheOwnerVisibleNodeAndMask) {
    CActionManager manager;
    CActionManager* saved = g_pActionManager;
    // The local manager must be installed before the owner is built. The inner scope then ends the
    // owner's life while that manager is still the global one, and only afterwards is the old
    // pointer restored.
    g_pActionManager = &manager;
    {
        CActionBase owner(9, 0, 2, kActionNoParent);
        CDrawBase* node = NewDrawNode(&owner, nullptr, 0x400000u, 1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetOwner(), &owner);
        EXPECT_EQ(node->GetVisible(), nullptr);
        EXPECT_EQ(node->GetPassMask(), 0x400000u);
        EXPECT_TRUE(node->IsRegistered());
        // The node belongs to the caller and is deleted before its owner goes out of scope.
        delete node;
    }
    g_pActionManager = saved;
}

}  // namespace

namespace {
TEST(PlatformRecords, TheInitialisersClearTheirRecordsAndReturnThem) {
    // The records start with values other than zero, so a field that is not cleared shows. Each
    // initialiser returns the pointer it was given.
    ZeroPairRecord pair{{7, 9}};
    EXPECT_EQ(InitZeroPairRecord(&pair), &pair);
    EXPECT_EQ(pair.words[0], 0u);
    EXPECT_EQ(pair.words[1], 0u);
    int anything = 0;
    PointerCountRecord record{&anything, 5};
    EXPECT_EQ(InitPointerCountRecord(&record), &record);
    EXPECT_EQ(record.pointer, nullptr);
    EXPECT_EQ(record.value, 0u);
    // One true answer among the five is enough to fail, but the message does not tell which
    // function gave it.
    EXPECT_FALSE(PlatformAnswersNoA() || PlatformAnswersNoB() || PlatformAnswersNoC() || PlatformAnswersNoD() ||
                 PlatformAnswersNoE());
}
}  // namespace
