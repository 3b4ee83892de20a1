/*
 * Exercises the in-memory side of the game's save record: what a reset writes, and how levels,
 * counters, bag entries, equipment and tallies clamp or refuse values. The fixture installs a
 * freshly reset CSaveData as g_pSaveData with protagonist 0 being played. Tests then change it
 * through its methods or poke raw bytes in m_image, and read the result back by the other route,
 * which pins down the byte layout as well as the behaviour. Trophies are observed through the
 * global bit mask g_UnlockedTrophies. Free functions such as GetLevel and IsBattleStyleOpen go
 * through the same globals, so those must be set before such calls.
 */
#include "src/save_data/save_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/file/file_item.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/equipment_durability.h"
#include "src/save_data/game_data.h"
#include "src/save_data/protagonist_record.h"
#include "tests/support/save_record_writer.h"
#include "tests/support/scenario_tables_scope.h"

namespace {

using namespace game_data;

// The offset counts from the start of the image, not from a section. The bytes are copied out, so
// the offset needs no particular alignment.
uint32_t Word(const CSaveData& d, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, d.m_image + at, 4);
    return v;
}

class SaveDataTest : public ::testing::Test {
protected:
    // The story flag tables start empty, as in a fresh process, and are put back at the end.
    zelk_test::ScenarioTablesScope tables{true};
    // The old globals are kept before they are replaced, and the new object is installed before it
    // is reset, so code that reaches the save data through g_pSaveData during the reset finds this
    // one.
    void SetUp() override {
        saved = g_pSaveData;
        savedProtagonist = ProtagonistStandIn;
        data = std::make_unique<CSaveData>();
        g_pSaveData = data.get();
        ProtagonistStandIn = 0;
        data->ResetGameData();
    }
    // The global pointer goes back before the fixture's unique_ptr frees the object, so it never
    // dangles. The trophy mask outlives the test, so it is cleared here or the next test would
    // start with bits already set.
    void TearDown() override {
        g_pSaveData = saved;
        ProtagonistStandIn = savedProtagonist;
        g_UnlockedTrophies = 0;
    }
    // Copies a built record straight over the image without going through slot loading. What a
    // load would adjust therefore stays exactly as described in desc.
    void Load(const zelk_test::SaveRecordDesc& desc) {
        const std::vector<uint8_t> r = zelk_test::write_save_record(desc);
        std::memcpy(data->m_image, r.data(), r.size());
    }
    // Trophy n is bit n of the mask, so trophy 38 is read by shifting right 38 places.
    bool Trophy(int n) const { return (g_UnlockedTrophies >> n) & 1u; }

    CSaveData* saved = nullptr;
    int32_t savedProtagonist = 0;
    std::unique_ptr<CSaveData> data;
};

TEST_F(SaveDataTest, ResetGivesEverySectionItsVersionAndTheNewGameValues) {
    // The format word at offset 0 belongs to no section reset. The value 3 is planted so that a
    // reset which cleared the whole image would show.
    data->m_image[0] = 3;
    data->m_playTime = 90000;  // counted by the missions; the next save writes it into the record
    data->m_image[22188] = 0xAB;  // the gap between sections 1 and 2 is no section's
    data->ResetGameData();
    EXPECT_EQ(Word(*data, 0), 3u);
    EXPECT_EQ(data->m_image[22188], 0xAB);
    for (int i = 0; i < kSections; ++i) EXPECT_EQ(Word(*data, kSectionInfo[i].offset), kSectionInfo[i].version) << i;
    // The end of section 45 is compared with a literal, so a changed size or offset in the table
    // cannot shift the record layout unnoticed.
    EXPECT_EQ(kSectionInfo[45].offset + kSectionInfo[45].size, 121448u);
    EXPECT_EQ(data->m_sectionTable[1], 520);
    EXPECT_EQ(data->m_sectionTable[43], 81256);
    EXPECT_EQ(data->m_image[kDifficultyAt], 1);
    EXPECT_EQ(data->m_image[kStartDifficultyAt], 1);
    EXPECT_EQ(Word(*data, kPlayTimeAt), 0u);
    EXPECT_EQ(data->GetPlayTime(), 0u) << "a restarted story saves a play time of its own";
    // The starting money differs by protagonist, so a reset that filled every column with one
    // amount would fail here.
    const int32_t money[4] = {40000, 60000, 15000, 40000};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(data->GetCounterFor(0, p), money[p]);
    // Sections 15 and 31 hold only their version.
    for (int s : {15, 31})
        for (uint32_t b = 4; b < kSectionInfo[s].size; ++b) ASSERT_EQ(data->Section(s)[b], 0) << s;
    EXPECT_EQ(data->Section(13)[3976], 2);
    EXPECT_EQ(data->Section(44)[4041], 5);
    EXPECT_EQ(data->Section(21)[49], 7);  // first karaoke ranking song
    // Every equipment slot is empty, hands are empty, nothing is equipped.
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 6; ++s) EXPECT_EQ(data->GetProtagonistEquip(s, p), data->Bag(kEmptySlotEntry));
    EXPECT_EQ(data->GetHeldMask(), kHeldEmpty);
    EXPECT_FALSE(data->IsItemEquipped(0));
    // The record pointer refers into the live image, so these reads see what the reset wrote.
    // Index 4 is accepted by other tests here, while 5 gives null.
    const CProtagonistRecord* r0 = data->GetProtagonistRecord(0);
    EXPECT_EQ(r0->health, 1000);
    EXPECT_EQ(r0->byte39, 2);
    EXPECT_EQ(data->GetProtagonistRecord(2)->maxHeat, 12000.0f);
    EXPECT_EQ(data->GetProtagonistRecord(5), nullptr);
    // The record's words and entries are read in place: the record must start aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data->m_image) % 16, 0u);
}

// A new game gives the cabaret, cabaret-training and golf sections their starting values over whatever the last
// game left in them.
TEST_F(SaveDataTest, ResetGivesTheCabaretTrainingAndGolfSectionsTheirStartingValues) {
    // The filler 0x11 appears in none of the expected values, so a byte the reset skips is told
    // apart from one it writes. It also overwrites the version words.
    for (int s : {16, 17, 34}) std::memset(data->Section(s), 0x11, kSectionInfo[s].size);
    data->ResetGameData();
    // One expected field: at counts from the start of the section and width is the number of bytes
    // compared.
    struct Value { int section; uint32_t at; uint32_t width; uint32_t value; };
    std::vector<Value> want = {
        {34, 8, 4, 99}, {34, 40, 4, 0xFFFFFFFFu}, {17, 1888, 2, 1}, {17, 817, 1, 255},
    };
    for (uint32_t i = 0; i < 10; ++i) {
        // Ten entries of 72 bytes start at offset 8. Entry 2, for example, starts at 152, and its
        // last checked field is the four bytes at 216.
        const uint32_t e = 8 + 72 * i;
        want.push_back({16, e, 2, 0x2800});
        want.push_back({16, e + 40, 2, 0xFF00});
        want.push_back({16, e + 64, 4, 0x00FF0000});
    }
    // Four records lie 192 bytes apart, so the byte at 106 in the first one is at 298 in the
    // second and 682 in the fourth.
    for (uint32_t g = 0; g < 4; ++g) {
        for (uint32_t at : {106u, 112u, 114u, 119u, 124u}) want.push_back({17, at + 192 * g, 1, 255});
        for (uint32_t at : {116u, 121u}) want.push_back({17, at + 192 * g, 2, 0xFFFF});
    }
    // These seven offsets are 152 bytes apart.
    for (uint32_t at : {946u, 1098u, 1250u, 1402u, 1554u, 1706u, 1858u}) want.push_back({17, at, 1, 255});
    // Marks the bytes of section 16 that have an expected value. What stays unmarked must be zero,
    // so a stray write or a leftover 0x11 is caught as well.
    std::vector<bool> cabaretSet(kSectionInfo[16].size, false);
    for (int b = 0; b < 4; ++b) cabaretSet[size_t(b)] = true;  // the version word
    for (const Value& v : want) {
        // Clearing got first matters for narrow fields: only width bytes are copied in, and the
        // higher ones must be zero for the comparison to hold on a little-endian machine.
        uint32_t got = 0;
        std::memcpy(&got, data->Section(v.section) + v.at, v.width);
        EXPECT_EQ(got, v.value) << "section " << v.section << " at " << v.at;
        if (v.section == 16)
            for (uint32_t b = 0; b < v.width; ++b) cabaretSet[v.at + b] = true;
    }
    // The filler destroyed these words too, so a match shows that the reset wrote the versions
    // again.
    for (int s : {16, 17, 34}) EXPECT_EQ(Word(*data, kSectionInfo[s].offset), kSectionInfo[s].version) << s;
    // Every other cabaret byte is zero.
    for (uint32_t b = 0; b < kSectionInfo[16].size; ++b)
        if (!cabaretSet[b]) {
            ASSERT_EQ(data->Section(16)[b], 0) << b;
        }
}

// A new game's fourth hostess carries her built-in name in her record, whatever the last game named her.
TEST_F(SaveDataTest, ResetWritesTheFourthHostesssBuiltInName) {
    // The old name takes 38 bytes with its terminator, more than the 32 checked below, so no byte
    // of that range is zero beforehand. Offset 712 is 136 bytes into the fourth 192-byte record (3
    // * 192 + 136).
    std::strcpy(reinterpret_cast<char*>(data->Section(17) + 712), "A much longer name from the last game");
    data->ResetGameData();
    const char* name = reinterpret_cast<const char*>(data->Section(17) + 712);
    // The null check must stop the test, because the string is read next. The check against an
    // empty string keeps the comparison from passing on a name that was merely cleared.
    ASSERT_NE(CabaikuGirlDefaultName(3), nullptr);
    EXPECT_STRNE(CabaikuGirlDefaultName(3), "");
    EXPECT_STREQ(name, CabaikuGirlDefaultName(3));
    // Checks from the terminator to the end of the 32 bytes. A plain string copy would leave the
    // tail of the longer old name there and still compare equal.
    for (size_t b = std::strlen(name); b < 32; ++b) EXPECT_EQ(name[b], 0) << b;
}

// SetLevel takes the maxima from tables by level and limits the level to 1 to 20. Maximum health
// is 1025 at level 2 and 1050 at level 3, while maximum heat is still 8000 at level 3 and becomes
// 9200 at level 4.
TEST_F(SaveDataTest, LevelsFollowTheHealthAndHeatTables) {
    CProtagonistRecord* r = data->GetProtagonistRecord(0);
    r->SetLevel(3);
    EXPECT_EQ(r->maxHealth, 1050);
    EXPECT_EQ(r->health, 1050);
    EXPECT_EQ(r->maxHeat, 8000.0f);
    r->SetLevel(4);
    EXPECT_EQ(r->maxHeat, 9200.0f);
    r->health = 10;
    r->SetLevel(2);  // lowering sets health to the new maximum
    EXPECT_EQ(r->health, 1025);
    r->health = 10;
    r->SetLevel(2);  // the same level refills
    EXPECT_EQ(r->health, 1025);
    r->SetLevel(0);
    EXPECT_EQ(r->level, 1);
    r->SetLevel(25);
    EXPECT_EQ(r->level, 20);
    CProtagonistRecord* r2 = data->GetProtagonistRecord(2);
    // Each bonus counts once. Protagonist 2 starts at 12000, bonuses 0 and 3 add 1200 each, and
    // the second call with 3 adds nothing, which gives 14400.
    r2->AddHeatBonus(0);
    r2->AddHeatBonus(3);
    r2->AddHeatBonus(3);
    EXPECT_EQ(r2->maxHeat, 14400.0f);
    // Setting the level works out maximum heat again, and the bonuses already earned must survive
    // that.
    r2->SetLevel(1);
    EXPECT_EQ(r2->maxHeat, 14400.0f);
}

TEST_F(SaveDataTest, ExperienceAndMeterStayInTheirRanges) {
    CProtagonistRecord* r = data->GetProtagonistRecord(4);
    // 245000 + 10000 would be 255000, so the total stops at 248000, where the experience within
    // the level reads 10000.
    r->experience = 245000;
    r->AddPoints(10000);
    EXPECT_EQ(r->GetExperience(), 248000u);
    EXPECT_EQ(r->GetLevelExperience(), 10000u);
    // With named flag 627 set, further points still leave the level experience at its top of
    // 10000.
    CScenarioState::SetNamedFlag(627, 1);
    r->AddPoints(5);
    EXPECT_EQ(r->GetLevelExperience(), 10000u);
    // The meter runs from 0 to 1000: 30 - 50 ends at 0 and 800 + 500 at 1000. Once it is full, a
    // step upwards is refused even for an amount of 0.
    r->meter = 30;
    EXPECT_EQ(r->AddMeter(-50), 0);
    r->meter = 800;
    EXPECT_EQ(r->AddMeter(500), 1000);
    EXPECT_FALSE(r->CanAddMeter(1, 0));
    EXPECT_EQ(r->AddAbilityPoints(150), 99);
    // Either end of the meter refuses a step onto it in its own direction.
    struct Case {
        uint16_t meter;
        int32_t direction, amount;
        bool can;
    };
    // From 500, a step of -500 would land on 0 and one of 500 on 1000, so both are refused. Steps
    // of -499 and 499 stop at 1 and 999 and are allowed.
    for (const Case& c : {Case{500, -1, -500, false}, Case{500, -1, -499, true}, Case{500, 1, 500, false},
                          Case{500, 1, 499, true}}) {
        r->meter = c.meter;
        EXPECT_EQ(r->CanAddMeter(c.direction, c.amount), c.can) << c.direction << "/" << c.amount;
    }
}

TEST_F(SaveDataTest, CountsAreRefusedAtTheTopAndAnEmptiedEntryIsUnequipped) {
    // The entry is written as item 500 with durability 100 and value 0. Writing an item into an
    // entry also marks its id as obtained.
    InventoryEntry* e = data->GetInventoryEntry(kInventoryBag, 2, 0, 0);
    data->SetInventoryEntry(e, 500, 100, 0);
    EXPECT_TRUE(data->IsItemObtained(500));
    // An id past the obtained bits marks nothing (its bit would lie in the counters section).
    const std::vector<uint8_t> counters(data->Section(8), data->Section(8) + kSectionInfo[8].size);
    data->SetInventoryEntry(data->GetInventoryEntry(kInventoryBag, 5, 0, 0), 9300, 0xFFFF, 0);
    EXPECT_FALSE(data->IsItemObtained(9300));
    EXPECT_EQ(std::vector<uint8_t>(data->Section(8), data->Section(8) + kSectionInfo[8].size), counters);
    e->SetCount(99);
    // At 99 nothing more fits, so the call answers false and leaves the count alone.
    EXPECT_FALSE(e->AddCount(1));
    EXPECT_EQ(e->count, 99);
    e->SetCount(3);
    // The entry is equipped before it is emptied, because the case of interest is a slot still
    // pointing at it. Taking 5 from 3 clears item and count, and the slot goes back to the shared
    // empty entry.
    data->SetEquipSlot(1, e, 0);
    EXPECT_TRUE(data->IsItemEquipped(500));
    EXPECT_TRUE(e->AddCount(-5));
    EXPECT_EQ(e->item, 0);
    EXPECT_EQ(e->count, 0);
    EXPECT_EQ(data->GetProtagonistEquip(1, 0), data->Bag(kEmptySlotEntry));  // the player's slot was unequipped
    e->SetCount(300);
    EXPECT_EQ(e->count, 99);
}

// Without named flag 2, a storage index counts within the protagonist's own part. Protagonist 3's
// part starts at entry 600, so index 150 is entry 750 of the whole list. With the flag set, the
// four share one list of 800 and the protagonist no longer matters.
TEST_F(SaveDataTest, ListIndexesAreCheckedPerProtagonist) {
    InventoryEntry* storage0 = data->GetInventoryEntry(kInventoryStorage, 0, 0, 0);
    EXPECT_EQ(data->GetInventoryEntry(kInventoryStorage, 150, 0, 3) - storage0, 750);
    EXPECT_EQ(data->GetInventoryEntry(kInventoryStorage, 500, 0, 1), nullptr);
    EXPECT_EQ(data->GetInventoryEntry(kInventoryBag, 20, 0, 0), nullptr);
    // Both a far too large index and an unknown list number give null, so callers must check the
    // result.
    EXPECT_EQ(data->GetInventoryEntry(kInventoryKindList, 0xFFFF, 0, 0), nullptr);
    EXPECT_EQ(data->GetInventoryEntry(7, 0, 0, 0), nullptr);
    CScenarioState::SetNamedFlag(2, 1);  // shared storage
    for (int p = 0; p < 4; ++p) EXPECT_EQ(data->GetInventoryEntry(kInventoryStorage, 500, 0, p) - storage0, 500);
    EXPECT_EQ(data->GetInventoryCapacity(kInventoryStorage, 0, 0), 800);
    EXPECT_EQ(data->GetInventoryEntryIndex(kInventoryStorage, storage0 + 500, 1, 3), 500);
    CScenarioState::SetNamedFlag(2, 0);
    // The third argument chooses how the index is counted: 0 counts within the protagonist's part
    // and gives 150, while 1 counts from the start of the whole storage and gives 750.
    EXPECT_EQ(data->GetInventoryEntryIndex(kInventoryStorage, storage0 + 750, 0, 3), 150);
    EXPECT_EQ(data->GetInventoryEntryIndex(kInventoryStorage, storage0 + 750, 1, 3), 750);
}

// A loaded record's slot index is used only within the bag.
TEST_F(SaveDataTest, ALoadedSlotOutsideTheBagGivesNoEntry) {
    zelk_test::SaveRecordDesc d;
    d.bag = {{3, 700, 0xFFFF, 0, 1}};
    // The last number of each triple is the bag entry. Entry 3 is filled above, while 81, -1 and
    // 100000 lie outside the bag, so the range check has to cover both ends.
    d.slots = {{0, 0, 3}, {0, 1, 81}, {0, 2, -1}, {0, 3, 100000}};
    Load(d);
    ASSERT_NE(data->GetProtagonistEquip(0, 0), nullptr);
    EXPECT_EQ(data->GetProtagonistEquip(0, 0)->item, 700);
    EXPECT_EQ(data->GetProtagonistEquip(1, 0), nullptr);
    EXPECT_EQ(data->GetProtagonistEquip(2, 0), nullptr);
    EXPECT_EQ(data->GetProtagonistEquip(3, 0), nullptr);
    EXPECT_TRUE(data->IsItemEquipped(700));
    EXPECT_EQ(data->AddEquipDurability(0, -50), 0xFFFF);  // unbreakable
    EXPECT_TRUE(data->IsEquipSlotFilled(1));              // no entry counts as filled
    // A setter refuses an entry outside the bag.
    InventoryEntry outside{};
    data->SetEquipSlot(4, &outside, 0);
    EXPECT_EQ(data->GetProtagonistEquip(4, 0), data->Bag(kEmptySlotEntry));
}

TEST_F(SaveDataTest, DurabilityAndHeldSwitches) {
    InventoryEntry* e = data->GetInventoryEntry(kInventoryBag, 0, 0, 0);
    // 9990 + 50 would be 10040, so the durability stops at 10000.
    data->SetInventoryEntry(e, 42, 9990, 5);
    data->SetEquipSlot(0, e, 0);
    EXPECT_EQ(data->AddEquipDurability(0, 50), 10000);
    EXPECT_TRUE(data->CanSwitchHeld(kHeldSlot0));
    EXPECT_FALSE(data->CanSwitchHeld(kHeldSlot1));  // the slot holds the empty entry
    // Durability 0 makes the entry broken although it is still equipped. The refused switch then
    // leaves the held mask at kHeldEmpty, and switching to empty hands stays possible.
    data->SetEquipDurability(0, 0);
    EXPECT_TRUE(IsEntryBroken(e));
    EXPECT_FALSE(data->CanSwitchHeld(kHeldSlot0));
    data->SwitchHeld(kHeldSlot0);
    EXPECT_EQ(data->GetHeldMask(), kHeldEmpty);
    EXPECT_TRUE(data->CanSwitchHeld(kHeldEmpty));
    // The fighters ask the same of the battle styles.
    EXPECT_EQ(IsBattleStyleOpen(kHeldSlot0), 0) << "a broken weapon's style is closed";
    EXPECT_EQ(IsBattleStyleOpen(kHeldSlot1), 0) << "an empty slot's style is closed";
    EXPECT_EQ(IsBattleStyleOpen(kHeldEmpty), 1);
    g_pSaveData = nullptr;
    EXPECT_EQ(IsBattleStyleOpen(kHeldSlot0), 1) << "every style is open without save data";
    g_pSaveData = data.get();
}

TEST_F(SaveDataTest, AccessoriesThatNameEachOtherAddTheirSetBonus) {
    // Items 1, 2, 3 name each other: 1's partners are 2 then 3, 2's are 1 then 3; 3 names none.
    std::vector<const char*> texts(4 * CFileItem::kTextColumnsStandIn, nullptr);
    // The table is one flat array, item rows by text columns. Here column 0 is the name, 31 the
    // item's own bonus, 36 and 37 the partners' names, and 38 the set bonus.
    auto put = [&](uint32_t item, uint32_t column, const char* t) { texts[item * CFileItem::kTextColumnsStandIn + column] = t; };
    const char* names[4] = {"", "RING", "BAND", "PIN"};
    for (uint32_t i = 1; i < 4; ++i) {
        put(i, 0, names[i]);
        put(i, 31, "10");
        put(i, 38, "100");
    }
    put(1, 36, "BAND");
    put(1, 37, "PIN");
    put(2, 36, "RING");
    put(2, 37, "PIN");
    // The table holds pointers into a local vector, so it has to be taken out again before this
    // test returns.
    CFileItem::TextsStandIn = texts.data();
    CFileItem::TextRowsStandIn = 4;
    CFileItem* savedItems = g_pFileItem;
    // An item table that never loads: GetText reads only the installed texts.
    CFileItem items("", 2, 0);
    g_pFileItem = &items;
    // Items 1 to 3 go into bag entries 0 to 2 and equipment slots 3 to 5.
    for (int s = 0; s < 3; ++s) {
        InventoryEntry* e = data->GetInventoryEntry(kInventoryBag, uint32_t(s), 0, 0);
        data->SetInventoryEntry(e, uint16_t(s + 1), 0xFFFF, 0xFFFF);
        data->SetEquipSlot(3 + s, e, 0);
    }
    // Three items give 10 each. Items 1 and 2 find both partners worn and add 100 each, while item
    // 3 names no partner and adds no set bonus.
    EXPECT_EQ(data->GetAccessoryBonus(0), 30 + 200);
    // Names must match exactly, and one missing partner costs item 2 its whole bonus. The total
    // changes without equipping anything again, so the texts are read on each call.
    put(2, 37, "PIN ");  // one byte off: no bonus for item 2
    EXPECT_EQ(data->GetAccessoryBonus(0), 30 + 100);
    g_pFileItem = savedItems;
    CFileItem::TextsStandIn = nullptr;
    CFileItem::TextRowsStandIn = 0;
}

// AddCounter limits the sum to 0 and the counter's own cap, and returns the stored result. Counter
// 5 ends at 99999000, so 99998995 + 10 is cut. An unknown counter such as -1 answers 0, and its
// read-back is skipped.
TEST_F(SaveDataTest, CountersClampToTheirCapsAndFollowTheColumnRule) {
    struct Case {
        int32_t counter, start, amount;
        uint32_t flags;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 300, -500, 0, 0},
        {0, 300, 2000000000, 0, 999999999},
        {0, 999000000, 2000000000, 0, 999999999},  // wraps in 32 bits
        {5, 99998995, 10, 0, 99999000},
        {3, 5, -4, 0x80000000u, 1},
        {-1, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        data->SetCounterFor(c.counter, c.start, 0);
        EXPECT_EQ(data->AddCounter(c.counter, c.amount, c.flags, 0, 0), c.expected) << c.counter << " " << c.amount;
        if (c.counter >= 0) { EXPECT_EQ(data->GetCounterFor(c.counter, 0), c.expected); }
    }
    EXPECT_TRUE(Trophy(38));
    // With the single switch on, the columns act as one: 100 added for protagonist 2 lands in
    // column 0. Column 2 still holds its starting 15000 once the switch is off again.
    data->m_image[kCountersAt + kSingleSwitchAt] = 1;
    data->SetCounterFor(0, 0, 0);
    data->AddCounter(0, 100, 0, 0, 2);
    EXPECT_EQ(data->GetCounterFor(0, 0), 100);
    data->ResetCounter(0);
    data->m_image[kCountersAt + kSingleSwitchAt] = 0;
    EXPECT_EQ(data->GetCounterFor(0, 0), 0);
    EXPECT_EQ(data->GetCounterFor(0, 2), 15000);
}

// Counters 8 and 9 total the income of counters 0 and 1. An amount enters them only when it is
// positive and carries the flag 0x10000000.
TEST_F(SaveDataTest, IncomeTotalsNeedTheIncomeFlagAndAPositiveAmount) {
    ProtagonistStandIn = 1;
    data->AddCounter(0, 500, 0, 0, 4);
    EXPECT_EQ(data->GetCounterFor(8, 4), 0);
    data->AddCounter(0, -100, 0x10000000u, 0, 4);
    EXPECT_EQ(data->GetCounterFor(8, 4), 0);
    data->AddCounter(0, 1000000, 0x10000000u, 0, 4);
    EXPECT_EQ(data->GetCounterFor(8, 4), 1000000);
    EXPECT_TRUE(Trophy(41));
    ProtagonistStandIn = 3;
    // Two amounts of 65000 make 130000, more than the 16-bit tally can hold. It stays at 65535
    // instead of wrapping to 64464, while counter 9 keeps the full sum.
    data->AddCounter(1, 65000, 0x10000000u, 0, 4);
    data->AddCounter(1, 65000, 0x10000000u, 0, 4);
    uint16_t tally;
    std::memcpy(&tally, data->m_image + kCompletionAt + kChipIncomeTallyAt, 2);
    EXPECT_EQ(tally, 0xFFFF);  // saturates
    EXPECT_TRUE(Trophy(43));
    EXPECT_EQ(data->GetCounterFor(9, 4), 130000);
}

TEST_F(SaveDataTest, MergingAddsTheColumnsIntoColumnZero) {
    // The other three columns bring 95000 of starting money, so the sum passes the cap and is cut
    // to 999999999. A second merge must leave that total as it is.
    data->SetCounterFor(0, 999999000, 1);
    data->MergeCounters();
    EXPECT_EQ(data->m_image[kCountersAt + kSingleSwitchAt], 1);
    EXPECT_EQ(data->GetCounterFor(0, 3), 999999999);
    EXPECT_TRUE(Trophy(38));
    data->MergeCounters();
    EXPECT_EQ(data->GetCounterFor(0, 0), 999999999);
}

TEST_F(SaveDataTest, MergingSumsTheColumnsOfAllFourProtagonists) {
    // The columns hold 1, 8, 64 and 512. The total of 585 comes out only if each is added once,
    // since a missed or doubled column would give a different sum.
    for (int32_t p = 0; p < 4; ++p) data->SetCounterFor(1, int32_t(1) << (3 * p), p);
    data->MergeCounters();
    EXPECT_EQ(data->GetCounterFor(1, 0), 1 + 8 + 64 + 512);
}

TEST_F(SaveDataTest, EventTalliesStopAtAHundredAndTheLastItemTakenEmptiesItsEntry) {
    // 300 calls would overflow nothing visible if the tally merely wrapped back near its start, so
    // the exact value 100 is checked on one more call of each.
    for (int i = 0; i < 300; ++i) {
        data->CountFlaggedObject();
        data->CountFighterEvent();
    }
    EXPECT_EQ(data->CountFlaggedObject(), 100);
    EXPECT_EQ(data->CountFighterEvent(), 100);

    InventoryEntry* e = data->GetInventoryEntry(kInventoryBag, 4, 0, 0);
    data->SetInventoryEntry(e, 500, 100, 0);
    e->SetCount(2);
    e->TakeOne();
    EXPECT_EQ(e->item, 500);
    EXPECT_EQ(e->count, 1);
    e->TakeOne();
    EXPECT_EQ(e->item, 0);
    EXPECT_EQ(e->count, 0);
}

TEST_F(SaveDataTest, SharedStorageEndsAtItsLastEntry) {
    CScenarioState::SetNamedFlag(2, 1);  // shared storage
    // Shared storage has 800 entries, so 799 is the last index accepted and 800 the first refused.
    InventoryEntry* storage0 = data->GetInventoryEntry(kInventoryStorage, 0, 0, 0);
    EXPECT_EQ(data->GetInventoryEntry(kInventoryStorage, 799, 0, 2) - storage0, 799);
    EXPECT_EQ(data->GetInventoryEntry(kInventoryStorage, 800, 0, 2), nullptr);
    CScenarioState::SetNamedFlag(2, 0);
}

TEST_F(SaveDataTest, ALowerLevelCutsHeatToItsMaximumAndOnlyFiveHeatBonusesExist) {
    CProtagonistRecord* r = data->GetProtagonistRecord(0);
    // Heat has to be above 8000 first, otherwise the cut made by the lower level would not show.
    r->SetMaxLevel();
    ASSERT_GT(r->heat, 8000.0f);
    r->SetLevel(1);
    EXPECT_FLOAT_EQ(r->maxHeat, 8000.0f);
    EXPECT_FLOAT_EQ(r->heat, 8000.0f);
    // Bonuses are numbered 0 to 4. Number 5 must neither raise the maximum nor leave a bit behind.
    r->AddHeatBonus(5);
    EXPECT_FLOAT_EQ(r->maxHeat, 8000.0f);
    EXPECT_EQ(r->heatBonusBits, 0u);
}

TEST_F(SaveDataTest, ARaisedMaximumRaisesHealthByTheDifferenceAndMarksTheFirstProtagonist) {
    CProtagonistRecord* r = data->GetProtagonistRecord(0);
    r->SetLevel(2);
    // Raising the maximum from 1025 to 1050 adds the difference of 25, so 10 becomes 35 and health
    // is not refilled. byte39 is zeroed first, because a reset already sets it to 2.
    r->health = 10;
    r->byte39 = 0;
    r->SetLevel(3);
    EXPECT_EQ(r->maxHealth, 1050);
    EXPECT_EQ(r->health, 35);
    EXPECT_EQ(r->byte39, 2);
}

TEST_F(SaveDataTest, FixedDurabilityAndValuesNeverChangeAndCountsStopAtNinetyNine) {
    InventoryEntry* e = data->GetInventoryEntry(kInventoryBag, 2, 0, 0);
    // 0xFFFF marks a durability that never changes and 0xFFFE does the same for the value. Both
    // the adding and the setting calls must leave them alone.
    data->SetInventoryEntry(e, 500, 0xFFFF, 0xFFFE);
    data->SetEquipSlot(0, e, 0);
    EXPECT_EQ(data->AddEquipValue(0, -1), 0xFFFE);
    data->SetEquipDurability(0, 10);
    data->SetEquipValue(0, 10);
    EXPECT_EQ(data->GetEquipDurability(0), 0xFFFF);
    EXPECT_EQ(data->GetEquipValue(0), 0xFFFE);
    e->SetCount(98);
    // When part of the amount fits, the call answers true and cuts the count to 99. It answers
    // false only if the entry was full already.
    EXPECT_TRUE(e->AddCount(5));
    EXPECT_EQ(e->count, 99);
    // The first id past the obtained bits marks nothing: its bit would be the counters section's first.
    const std::vector<uint8_t> counters(data->Section(8), data->Section(8) + kSectionInfo[8].size);
    data->SetInventoryEntry(data->GetInventoryEntry(kInventoryBag, 5, 0, 0), uint16_t(kObtainedIds), 0xFFFF, 0);
    EXPECT_EQ(std::vector<uint8_t>(data->Section(8), data->Section(8) + kSectionInfo[8].size), counters);
}

TEST_F(SaveDataTest, TrophiesComeWhenTheirTotalIsReachedExactly) {
    // The amount is worked out from the current counter, so the total lands on exactly 10000000
    // and a comparison that needed more would miss the trophy.
    data->AddCounter(0, 10000000 - data->GetCounterFor(0, 4), 0x80000000u, 0, 4);
    EXPECT_EQ(data->GetCounterFor(0, 4), 10000000);
    EXPECT_TRUE(Trophy(38));
    ProtagonistStandIn = 3;
    // 0x90000000 contains the income flag 0x10000000 tested above, so the 3000 also enters the
    // income tally that trophy 43 depends on.
    data->AddCounter(1, 3000, 0x90000000u, 0, 4);
    EXPECT_TRUE(Trophy(43));
    // The first-protagonist tally counts only while he is played.
    ProtagonistStandIn = 1;
    data->CountFlaggedObjectFirst();
    EXPECT_EQ(data->m_image[kCompletionAt + kFlaggedObjectFirstTallyAt], 0);
    ProtagonistStandIn = 0;
    EXPECT_EQ(data->CountFlaggedObjectFirst(), 1);
}

TEST_F(SaveDataTest, RecordValuesAndTalliesStopAtTheirLimits) {
    data->AddRecordValue(3, 999999990);
    EXPECT_EQ(data->AddRecordValue(3, 20), 999999999);
    // Record values are numbered 0 to 39. Index 40 is refused on both adding and reading, with 0
    // as the answer.
    EXPECT_EQ(data->AddRecordValue(40, 5), 0);
    EXPECT_EQ(data->GetRecordValue(40), 0);
    data->ClearRecordValue(3);
    EXPECT_EQ(data->GetRecordValue(3), 0);
    for (int i = 0; i < 99; ++i) data->CountPlayerCollision();
    EXPECT_FALSE(Trophy(40));
    EXPECT_EQ(data->CountPlayerCollision(), 100);
    EXPECT_TRUE(Trophy(40));
    // The mask is cleared by hand to show that the trophy comes with the step from 99 to 100, not
    // with later calls while the tally rests at 100.
    g_UnlockedTrophies = 0;
    EXPECT_EQ(data->CountPlayerCollision(), 100);
    EXPECT_FALSE(Trophy(40));
    // The difficulty byte must be set before SetStartMoney, which reads it: at 3, protagonist 2
    // gets 1000 instead of 15000.
    data->m_image[kDifficultyAt] = 3;
    data->SetStartMoney();
    EXPECT_EQ(data->GetCounterFor(0, 2), 1000);
}

}  // namespace

TEST_F(SaveDataTest, StatisticsStopAtTheirCapsAndTheOlderCounterFormIsTheCountersSection) {
    struct Case {
        int32_t tally;
        int32_t before, after;
    };
    for (const Case& c : {Case{kTallyContinues, 0, 1}, Case{kTallyEasyContinues, 9998, 9999},
                          Case{kTallyBattleStarts, 9999, 9999}, Case{8, 0, 0}}) {
        // The eight tallies are 32-bit words behind the section's version word, so tally 2 is at
        // kTallySectionAt + 12. Index 8 is past them and must not be written here.
        if (c.tally < 8) data->WriteS32(kTallySectionAt + 4 + 4 * uint32_t(c.tally), c.before);
        data->CountTally(c.tally);
        EXPECT_EQ(data->GetTally(c.tally), c.after) << c.tally;
    }
    EXPECT_EQ(data->GetTally(-1), 0);
    for (int32_t i = 0; i < 60; ++i) data->CountHeatFinish();
    EXPECT_EQ(data->GetHeatFinishes(), CSaveData::kHeatFinishMax);
    data->WriteS32(kBowlingGamesAt, kBowlingGamesMax);
    data->CountBowlingGame();
    EXPECT_EQ(data->GetBowlingGamesPlayed(), kBowlingGamesMax);
    data->RecordBowlingTotal(3, 60);
    data->RecordBowlingTotal(3, 40);  // below the best: kept
    EXPECT_EQ(data->GetBowlingBest(3), 60);
    // The first call answers true and uses the answer up, so asking is itself a change to the
    // record.
    EXPECT_TRUE(data->TakeBowlingFirstPractice());
    EXPECT_FALSE(data->TakeBowlingFirstPractice());
    data->SetOdometer(250000.0f);
    EXPECT_FLOAT_EQ(data->GetOdometer(), 100000.0f);
    // A changed costume choice asks the next mission switch to refresh the models, once.
    SetCostumeChoice(data->Section(10), 2, 255);  // unchanged
    EXPECT_FALSE(data->TakeModelRefreshRequest());
    SetCostumeChoice(data->Section(10), 2, 3);
    EXPECT_TRUE(data->TakeModelRefreshRequest());
    EXPECT_FALSE(data->TakeModelRefreshRequest());
    // The older (protagonist, counter, amount) form changes the same saved counters, clamped.
    data->AddCounter(0, 0, 500);
    // The two forms take their arguments in different order: GetCounterFor has the counter first,
    // GetCounter the protagonist.
    EXPECT_EQ(data->GetCounterFor(0, 0), data->GetCounter(0, 0));
    const int32_t money = data->GetCounter(0, 0);
    // Taking 10 more than there is would give -10, which is cut to 0.
    data->AddCounter(0, 0, -money - 10);
    EXPECT_EQ(data->GetCounterFor(0, 0), 0);
}

TEST_F(SaveDataTest, TheLevelAndThePointsOfTheFightersAreTheProtagonistRecords) {
    // The free functions take no protagonist, so the one being played decides which record they
    // reach.
    ProtagonistStandIn = 2;
    CProtagonistRecord* r = data->GetProtagonistRecord(2);
    r->SetLevel(7);
    EXPECT_EQ(GetLevel(0), 7);
    EXPECT_EQ(GetLevel(3), 7) << "every level kind reads the one level";
    const uint32_t before = r->GetExperience();
    AddProtagonistPoints(25);
    AddProtagonistPoints(-5);  // nothing is taken away
    EXPECT_EQ(r->GetExperience(), before + 25);
    EXPECT_EQ(data->GetProtagonistRecord(0)->GetExperience(), 0u) << "only the protagonist being played";
}

TEST(SaveRecordValues, TheScriptsRecordValuesAreTheGameDatasWhileItExists) {
    // This test does without the fixture, so it installs and restores the global pointer itself.
    // The functions must work on the object behind that pointer.
    auto save = std::make_unique<CSaveData>();
    CSaveData* previous = g_pSaveData;
    g_pSaveData = save.get();
    SetRecordValue(3, 1200);
    EXPECT_EQ(save->GetRecordValue(3), 1200);
    AddRecordValue(3, -5000);  // never below 0
    EXPECT_EQ(GetRecordValue(3), 0);
    AddRecordValue(3, 2000000000);
    // The value is already at its cap, and another 2000000000 would exceed a signed 32-bit sum, so
    // the limit has to hold without relying on that addition.
    AddRecordValue(3, 2000000000);  // never above 999,999,999
    EXPECT_EQ(save->GetRecordValue(3), 999999999);
    EXPECT_EQ(GetRecordValue(40), 0);  // outside the forty
    // The pointer is put back while save still exists, since the object is freed at the end of the
    // scope.
    g_pSaveData = previous;
}
