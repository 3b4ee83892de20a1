/*
 * Takes save records through the slot files of a storage set up in a temporary folder and back.
 * Tests usually write a slot from one CSaveData and load it into a second, freshly reset one, so
 * that matching values can only have come from the file. Others place malformed files directly,
 * make the storage full or cut its reads short, and check that the record in memory and the files
 * on disk stay as they were. A successful write also writes the system data, whose m_writes count
 * shows whether that point was reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/store.h"
#include "src/action/action_manager.h"
#include "src/file/file_item.h"
#include "src/menu/action_ability.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/action/gallery_scene_list.h"
#include "src/save_data/system_data.h"
#include "src/msg/scenario_state.h"
#include "tests/support/save_record_writer.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/gallery_scenarios.h"

namespace {

namespace ps = plat::store;

class SaveSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The storage settings are cleared and the folder chosen before init, so the storage
        // starts on this test's own directory and not on one left by an earlier test.
        ps::control().reset();
        ps::control().set_folder(dir.path());
        ps::init();
        savedData = g_pSaveData;
        savedSystem = g_pSystemData;
        data = std::make_unique<CSaveData>();
        g_pSaveData = data.get();
        g_pSystemData = &system;
        data->ResetGameData();
    }
    // The globals are restored before the members they point to are destroyed. The storage is shut
    // down while its folder still exists, and its settings are cleared so that a full disk or a
    // fixed clock does not reach the next test.
    void TearDown() override {
        g_pSaveData = savedData;
        g_pSystemData = savedSystem;
        ps::shutdown();
        ps::control().reset();
    }
    // Writes bytes under any name without the checks of WriteSlot, which is how malformed and
    // out-of-range files get there. A failed ASSERT here leaves only this function, so the calling
    // test goes on.
    static void Put(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(ps::remote_storage()->file_write(name, bytes.data(), int32_t(bytes.size())));
    }
    static bool Exists(const char* name) { return ps::remote_storage()->file_exists(name); }
    static std::vector<uint8_t> Get(const char* name) {
        // The size comes from the storage, so a file of the wrong length is returned at that
        // length. An empty file gives an empty vector and is not read.
        std::vector<uint8_t> bytes(size_t(ps::remote_storage()->file_size(name)));
        if (!bytes.empty()) ps::remote_storage()->file_read(name, bytes.data(), int32_t(bytes.size()));
        return bytes;
    }
    static uint32_t SlotWord(const std::vector<uint8_t>& bytes, size_t at) {
        uint32_t v = 0;
        // A word that does not lie fully inside the file gives 0 instead of reading past the end,
        // so a cut file fails the comparison.
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }

    // Declared first and therefore destroyed last, so the folder outlasts the other members.
    zelk_test::TempDir dir;
    CSystemData system;
    CSaveData* savedData = nullptr;
    CSystemData* savedSystem = nullptr;
    std::unique_ptr<CSaveData> data;
};

TEST_F(SaveSlotTest, SlotFilesAreNamedByKindAndSlot) {
    struct Case {
        int32_t kind, slot;
        const char* name;  // null: refused
    };
    // Kind 0 gives .sav, while 1 and 5 both give .clr. Slots 0 to 99 are accepted, so -1 and 100
    // are the nearest refused ones.
    for (const Case& c : {Case{0, 0, "savegame0.sav"}, Case{1, 17, "savegame17.clr"}, Case{5, 99, "savegame99.clr"},
                          Case{0, 100, nullptr}, Case{1, -1, nullptr}}) {
        char name[32] = {};
        EXPECT_EQ(CSaveData::SlotFileName(c.kind, c.slot, name, sizeof(name)), c.name != nullptr) << c.slot;
        if (c.name != nullptr) { EXPECT_STREQ(name, c.name); }
    }
    // A name that does not fit the buffer is refused rather than cut short to another file's name.
    char exact[14];
    EXPECT_TRUE(CSaveData::SlotFileName(0, 5, exact, sizeof exact));
    EXPECT_FALSE(CSaveData::SlotFileName(0, 5, exact, sizeof exact - 1));
}

TEST_F(SaveSlotTest, AWrittenSlotLoadsBackWithItsPlayTimeAndWritesTheSystemData) {
    data->m_playTime = 123456;
    data->Record()[0] = 0;  // the write stores the format word itself
    // A marker byte that must survive the way through the file.
    data->Record()[500] = 0x5A;
    // Dress colours already set, so that the load's filling of unset ones leaves the record as written.
    ApplyDefaultDressColours(data->Section(17));
    // One opened movie scene of a gallery group: the write records it in the system data first.
    CScenarioManager scenarios;
    zelk_test::AddOpenGalleryMovie(scenarios);
    CScenarioManager* savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    const int32_t written = data->WriteSlot(0, 5);
    // The pointer is put back before the ASSERT, which may leave the test while the local manager
    // is being destroyed.
    g_pScenarioManager = savedScenarios;
    ASSERT_EQ(written, 0);
    EXPECT_EQ(system.m_writes, 1);
    EXPECT_EQ(system.m_viewed[0], 0x80000000u);
    const std::vector<uint8_t> file = Get("savegame5.sav");
    ASSERT_EQ(file.size(), size_t(game_data::kRecordSize));
    EXPECT_EQ(SlotWord(file, 0), 3u);
    // m_playTime is kept outside the record while playing, so this shows that the write copied it
    // in.
    EXPECT_EQ(SlotWord(file, game_data::kPlayTimeAt), 123456u);
    EXPECT_EQ(data->ReadSlotFile(0, 0, 5), 0);
    EXPECT_EQ(data->ReadSlotFile(1, 0, 5), -1);  // the other kind has no file

    CSaveData other;
    other.ResetGameData();
    // The flag is static and may already be set by an earlier call, so it is cleared to show that
    // this load sets it.
    CSaveData::s_saveFileSeen = false;
    EXPECT_EQ(other.LoadSlot(0, 0, 5), 0);
    EXPECT_TRUE(CSaveData::s_saveFileSeen);
    EXPECT_EQ(other.m_playTime, 123456u);
    EXPECT_EQ(other.Record()[500], 0x5A);
    // The whole record is compared, so a load that changed a byte not checked above would still
    // fail.
    EXPECT_EQ(std::memcmp(other.Record(), file.data(), file.size()), 0);
}

TEST_F(SaveSlotTest, WhatTheMissionsAndTheRecordsListKeepComesBackFromTheSlot) {
    // The resume block lies inside the mission layer's section, clear of the header and the general section.
    const game_data::SectionInfo& missions = game_data::kSectionInfo[2];
    // The first four bytes of the section are its version word, so the 116-byte block may start
    // only after them and must end inside the section.
    EXPECT_GE(data->m_resumeBlockOffset, missions.offset + 4);
    EXPECT_LE(data->m_resumeBlockOffset + 116, missions.offset + missions.size);
    // The whole block gets one pattern. Its last byte is read after the load, since a copy that
    // stopped early would lose that one first.
    std::memset(data->m_image + data->m_resumeBlockOffset, 0x6B, 116);
    data->SetChosenPlayLevel(3);
    data->SetDifficulty(2);
    data->CountTally(game_data::kTallyContinues);
    data->CountTally(game_data::kTallyEasyContinues);
    data->CountTally(game_data::kTallyBattles);
    // The request is part of the saved record, so it has to come back from the slot and still be
    // answered only once.
    data->RequestModelRefresh();
    data->CountHeatFinish();
    data->SetOdometer(2500.5f);
    data->CountBowlingGame();
    data->RecordBowlingTotal(10, 187);
    ApplyDefaultDressColours(data->Section(17));
    ASSERT_EQ(data->WriteSlot(0, 0), 0);
    EXPECT_EQ(SlotWord(Get("savegame0.sav"), 0), 3u) << "the resume block left the format word alone";

    CSaveData other;
    other.ResetGameData();
    ASSERT_EQ(other.LoadSlot(0, 0, 0), 0);
    EXPECT_EQ(other.GetChosenPlayLevel(), 3);
    EXPECT_EQ(other.GetDifficulty(), 2);
    EXPECT_EQ(other.GetTally(game_data::kTallyContinues), 1);
    EXPECT_EQ(other.GetLoweredRetries(), 1);
    EXPECT_EQ(other.GetTally(game_data::kTallyBattles), 1);
    EXPECT_EQ(other.GetHeatFinishes(), 1);
    EXPECT_FLOAT_EQ(other.GetOdometer(), 2500.5f);
    EXPECT_EQ(other.GetBowlingGamesPlayed(), 1);
    EXPECT_EQ(other.GetBowlingBest(10), 187);
    EXPECT_EQ(other.m_image[other.m_resumeBlockOffset + 115], 0x6B);
    EXPECT_TRUE(other.TakeModelRefreshRequest());
    EXPECT_FALSE(other.TakeModelRefreshRequest()) << "the request is taken once";
    // A new game starts every one of them again.
    other.ResetGameData();
    EXPECT_EQ(other.GetChosenPlayLevel(), 1);
    EXPECT_EQ(other.GetLoweredRetries(), 0);
    EXPECT_EQ(other.GetBowlingGamesPlayed(), 0);
    EXPECT_FLOAT_EQ(other.GetOdometer(), 0.0f);
}

// The flags of the group that named flag 597 belongs to last for one play only: a load clears them all and
// leaves every other group as the slot holds it.
TEST_F(SaveSlotTest, ALoadClearsTheGroupOfTheOnePlayFlags) {
    zelk_test::ScenarioStateDesc desc;
    for (int g = 0; g < 3; ++g) {
        zelk_test::ScenarioStateDesc::Group group;
        group.name = "GROUP" + std::to_string(g);
        for (int b = 0; b < 4; ++b) group.flags.push_back("G" + std::to_string(g) + "_" + std::to_string(b));
        desc.groups.push_back(group);
    }
    // The list must reach past index 597. The other entries point at flag 0 of group 0, and 597
    // points at flag 2 of group 1, which makes group 1 the one a load clears.
    desc.namedFlags.assign(600, {0, 0});
    desc.namedFlags[597] = {1, 2};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    // Destroys the scenario state on every way out, including a failed ASSERT. Being declared
    // after image, it runs before that buffer is freed.
    struct Story {
        ~Story() { CScenarioState::Destroy(); }
    } story;
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < 4; ++b) CScenarioState::SetFlag(g, b, 1);
    ASSERT_EQ(data->WriteSlot(0, 7), 0);
    ASSERT_EQ(data->LoadSlot(0, 0, 7), 0);
    // The four flags of group 1 must be clear, not just flag 2 that the named flag points at,
    // while groups 0 and 2 keep their ones.
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(CScenarioState::TestFlag(g, b, 1), g == 1 ? 0 : 1) << g << " " << b;
}

TEST_F(SaveSlotTest, ALoadFillsTheUnsetDressColoursOnly) {
    uint8_t* training = data->Section(17);
    const uint16_t kept[4] = {1, 2, 3, 4};
    // A hostess record is 192 bytes and its colours start at 8, with four 16-bit values to a slot.
    // Hostess 3, slot 0 is therefore at 584.
    std::memcpy(training + 192 * 3 + 8, kept, 8);  // hostess 3, slot 0: set by the player
    ASSERT_EQ(data->WriteSlot(0, 6), 0);
    CSaveData other;
    other.ResetGameData();
    ASSERT_EQ(other.LoadSlot(0, 0, 6), 0);
    const uint8_t* loaded = other.Section(17);
    struct Case {
        uint32_t hostess, slot;
        uint16_t expect[4];
    };
    // Covers a slot filled with defaults, the player's own 1 to 4 left alone, defaults that set
    // only the fourth value, and slots such as 8 of hostess 0 that have no default and stay zero.
    const Case cases[] = {
        {0, 0, {1622, 6673, 2085, 16684}}, {3, 0, {1, 2, 3, 4}},        {2, 2, {0, 0, 0, 11678}},
        {3, 2, {0, 0, 0, 16684}},          {3, 6, {1019, 7507, 1584, 16684}}, {1, 7, {1204, 13847, 2502, 16684}},
        {3, 10, {1853, 1668, 2919, 16684}}, {0, 8, {0, 0, 0, 0}},          {3, 9, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint16_t v[4];
        std::memcpy(v, loaded + 192 * c.hostess + 8 + 8 * c.slot, 8);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k], c.expect[k]) << c.hostess << "/" << c.slot << "/" << k;
    }
}

TEST_F(SaveSlotTest, OutOfRangeSlotsAreRefusedBeforeAnythingIsDeleted) {
    // Files of those names can only come from elsewhere; nothing here may touch them.
    const std::vector<uint8_t> record = zelk_test::write_save_record({});
    // Valid contents are used, so a refusal can only be due to the slot number.
    Put("savegame100.sav", record);
    Put("ScenarioStateString100.bin", {1, 2, 3});
    EXPECT_EQ(data->WriteSlot(0, 100), -1);
    EXPECT_EQ(data->ReadSlotFile(0, 0, 100), -1);
    EXPECT_EQ(data->LoadSlot(0, 0, 100), -1);
    EXPECT_EQ(data->GetSlotTimestamp(0, 100), -1);
    data->DeleteSlot(0, 100);
    EXPECT_TRUE(Exists("savegame100.sav"));
    EXPECT_TRUE(Exists("ScenarioStateString100.bin"));
    EXPECT_EQ(data->WriteSlot(1, -1), -1);
    // Neither refused write got as far as the system data.
    EXPECT_EQ(system.m_writes, 0);
}

TEST_F(SaveSlotTest, AFailedWriteKeepsTheOldFileAndItsCompanion) {
    data->Record()[500] = 1;
    ASSERT_EQ(data->WriteSlot(0, 3), 0);
    // The companion is placed after the first write, so only the failing one could have removed
    // it.
    Put("ScenarioStateString3.bin", {7});
    // The record now differs from the file, so the 1 read back below proves that the old contents
    // were kept.
    data->Record()[500] = 2;
    ps::control().set_remote_storage_full(true);
    EXPECT_EQ(data->WriteSlot(0, 3), -1);
    EXPECT_EQ(system.m_writes, 1);  // only the first write went on to the system data
    ps::control().set_remote_storage_full(false);
    const std::vector<uint8_t> file = Get("savegame3.sav");
    ASSERT_EQ(file.size(), size_t(game_data::kRecordSize));
    EXPECT_EQ(file[500], 1);
    EXPECT_TRUE(Exists("ScenarioStateString3.bin"));
}

TEST_F(SaveSlotTest, TheCompanionFileGoesWithTheSaveItBelongsTo) {
    struct Case {
        const char* what;
        int32_t kind;
        bool overwrite;  // else delete
        bool companionGone;
    };
    // Overwriting either kind removes the companion file, and so does deleting a .sav. Deleting a
    // .clr leaves it in place.
    for (const Case& c : {Case{"sav overwritten", 0, true, true}, Case{"clr overwritten", 1, true, true},
                          Case{"sav deleted", 0, false, true}, Case{"clr deleted", 1, false, false}}) {
        // The first write makes the file exist, so the second one in the overwrite cases replaces
        // something. A first save alone does not remove a companion.
        ASSERT_EQ(data->WriteSlot(c.kind, 8), 0) << c.what;
        Put("ScenarioStateString8.bin", {7});
        if (c.overwrite)
            ASSERT_EQ(data->WriteSlot(c.kind, 8), 0) << c.what;
        else
            data->DeleteSlot(c.kind, 8);
        EXPECT_EQ(!Exists("ScenarioStateString8.bin"), c.companionGone) << c.what;
        EXPECT_EQ(data->ReadSlotFile(c.kind, 0, 8), c.overwrite ? 0 : -1) << c.what;
        // The cases share slot 8, so both files are removed or the next case would begin with an
        // overwrite.
        data->DeleteSlot(c.kind, 8);
        ps::remote_storage()->file_delete("ScenarioStateString8.bin");
    }
}

TEST_F(SaveSlotTest, AFirstSaveIntoASlotLeavesACompanionFileItDidNotReplace) {
    Put("ScenarioStateString6.bin", {7});
    ASSERT_EQ(data->WriteSlot(0, 6), 0);
    EXPECT_TRUE(Exists("ScenarioStateString6.bin"));
}

TEST_F(SaveSlotTest, OnlyOneWholeRecordOfTheCurrentFormatIsApplied) {
    struct Case {
        const char* what;
        int32_t size;
        uint32_t format;
        int32_t shortRead;  // -1: whole reads
        int32_t probe;      // what ReadSlotFile answers
    };
    // ReadSlotFile looks only at whether a whole record can be read, and answers -2 if not. A
    // full-sized record of format 2 therefore passes it with 0, but LoadSlot still refuses it.
    const int32_t whole = int32_t(game_data::kRecordSize);
    for (const Case& c : {Case{"one byte short", whole - 1, 3, -1, -2}, Case{"one byte long", whole + 1, 3, -1, -2},
                          Case{"empty", 0, 3, -1, -2}, Case{"older format", whole, 2, -1, 0},
                          Case{"short read", whole, 3, 1000, -2}}) {
        zelk_test::SaveRecordDesc desc;
        desc.formatVersion = c.format;
        std::vector<uint8_t> bytes = zelk_test::write_save_record(desc);
        // Cuts the record or pads it with 0x77. For the case one byte long, the first kRecordSize
        // bytes are a valid record, so only the length gives it away.
        bytes.resize(size_t(c.size), 0x77);
        if (!bytes.empty()) bytes[500] = 0x42;
        Put("savegame4.sav", bytes);
        ps::control().set_short_read(c.shortRead);
        // The play time and byte 500 differ from what the file holds, so a load that copied
        // anything before refusing would show in one of them.
        data->m_playTime = 99;
        data->Record()[500] = 0;
        EXPECT_EQ(data->ReadSlotFile(0, 0, 4), c.probe) << c.what;
        EXPECT_EQ(data->LoadSlot(0, 0, 4), -1) << c.what;
        EXPECT_EQ(data->Record()[500], 0) << c.what;  // the record stays as it was
        EXPECT_EQ(data->m_playTime, 99u) << c.what;
        // Whole reads are restored for the next case.
        ps::control().set_short_read(-1);
    }
}

TEST_F(SaveSlotTest, TimestampsComeFromTheStorage) {
    // The storage's clock is set by hand, so the times can be compared exactly. The second write
    // shows that overwriting renews the time, and kind 0 has no file in slot 2 and answers -1.
    ps::control().set_file_clock(1000);
    ASSERT_EQ(data->WriteSlot(1, 2), 0);
    EXPECT_EQ(data->GetSlotTimestamp(1, 2), 1000);
    ps::control().set_file_clock(2000);
    ASSERT_EQ(data->WriteSlot(1, 2), 0);
    EXPECT_EQ(data->GetSlotTimestamp(1, 2), 2000);
    EXPECT_EQ(data->GetSlotTimestamp(0, 2), -1);
    data->DeleteSlot(1, 2);
    EXPECT_EQ(data->GetSlotTimestamp(1, 2), -1);
}

// A load takes the weapon models that the loaded record equips, and lets go of one the slot no longer equips.
TEST_F(SaveSlotTest, ALoadHoldsTheWeaponModelsTheLoadedSlotEquips) {
    constexpr uint16_t kLiveWeapon = 70, kSavedWeapon = 71;
    std::vector<const char*> texts(size_t(100) * CFileItem::kTextColumnsStandIn, nullptr);
    // Column 28 holds the model name of an item. The table has 100 rows so that items 70 and 71
    // lie within it.
    texts[kLiveWeapon * CFileItem::kTextColumnsStandIn + 28] = "wpn_live";
    texts[kSavedWeapon * CFileItem::kTextColumnsStandIn + 28] = "wpn_saved";
    CFileItem table{"", 2, 0};
    CFileItem* savedItems = g_pFileItem;
    CFileItem::TextsStandIn = texts.data();
    CFileItem::TextRowsStandIn = 100;
    g_pFileItem = &table;
    // Starts from a reset bag, so the added item is expected in entry 0, which is then equipped in
    // slot 0. Item 0 stands for no weapon and leaves the slot empty.
    const auto equip = [](CSaveData& d, uint16_t item) {
        d.ResetGameData();
        if (item == 0) return;
        d.AddInventoryItem(0, 0, item, 0xFFFF, 0xFFFF, 1, 4);
        d.SetEquipSlot(0, d.GetInventoryEntry(kInventoryBag, 0, 0, 4), 4);
    };
    struct Case { uint16_t saved, live; const char* held; };
    const Case kCases[] = {
        {kSavedWeapon, 0, "wpn_saved"},
        {kSavedWeapon, kLiveWeapon, "wpn_saved"},
        {0, kLiveWeapon, ""},
    };
    for (const Case& c : kCases) {
        equip(*data, c.saved);
        ASSERT_EQ(data->WriteSlot(0, 8), 0);
        CSaveData other;
        equip(other, c.live);
        // Confirms what is held before the load, so the check after it shows a change and not a
        // value that was there from the start.
        ASSERT_STREQ(other.m_weaponModels[0], c.live != 0 ? "wpn_live" : "");
        ASSERT_EQ(other.LoadSlot(0, 0, 8), 0);
        EXPECT_STREQ(other.m_weaponModels[0], c.held) << c.saved << " over " << c.live;
    }
    // The text table points into a local vector and must be detached before the test returns.
    g_pFileItem = savedItems;
    CFileItem::TextsStandIn = nullptr;
    CFileItem::TextRowsStandIn = 0;
}

// A level-up notice still handing out its three ability points gives the rest to the protagonist being played
// when the game is saved, so that the slot holds them.
TEST_F(SaveSlotTest, ASaveHandsTheLevelUpNoticesRemainingPointsToThePlayedProtagonist) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 2;
    struct Case { bool notice; int32_t awarded; int32_t added; };
    // The notice hands out 3 - awarded: with 2 already given, 1 point is added and 10 becomes 11.
    // Without a notice nothing is added.
    constexpr Case kCases[] = {{true, 0, 3}, {true, 2, 1}, {true, 3, 0}, {false, 0, 0}};
    for (const Case& c : kCases) {
        data->ResetGameData();
        // All four protagonists start from the same 10, so points given to the wrong one would
        // show.
        for (int p = 0; p < 4; ++p) data->GetProtagonistRecord(p)->abilityPoints = 10;
        CActionAbility* notice = nullptr;
        if (c.notice) {
            notice = new CActionAbility(kAbilityActionId, 11, 2, kActionNoParent);
            notice->m_pointsAwarded = c.awarded;
        }
        ASSERT_EQ(data->WriteSlot(0, 9), 0);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(data->GetProtagonistRecord(p)->abilityPoints, p == 2 ? 10 + c.added : 10) << c.awarded << " " << p;
        if (notice != nullptr) {
            // The write moves the count on to 3, which is why a second save adds nothing.
            EXPECT_EQ(notice->m_pointsAwarded, 3);
            ASSERT_EQ(data->WriteSlot(0, 9), 0);  // nothing is left to hand out
            EXPECT_EQ(data->GetProtagonistRecord(2)->abilityPoints, 10 + c.added);
            // The notice was made with new and is ended through its own DestroyNow, before the
            // next case creates another.
            notice->DestroyNow();
        }
        CSaveData other;
        other.ResetGameData();
        ASSERT_EQ(other.LoadSlot(0, 0, 9), 0);
        EXPECT_EQ(other.GetProtagonistRecord(2)->abilityPoints, 10 + c.added) << "the slot holds the award";
    }
    // Remaining actions are destroyed while this manager is still the installed one, and only then
    // is the old pointer put back.
    actions.DestroyAll();
    g_pActionManager = savedActions;
    ProtagonistStandIn = savedProtagonist;
}

}  // namespace
