/*
 * Checks the sections of the saved game and the functions that read and write them, along with the
 * settings snapshot, the completion rate and what a new game carries over. Most tests take a
 * section's raw bytes, plant or read values at fixed offsets and call the functions on the same
 * bytes, so the offsets here pin the saved layout. The fixture gives each test freshly reset game
 * data as the global g_pSaveData. ProtagonistStandIn, changed through Play, decides whose data is
 * meant by calls that name no protagonist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/store.h"
#include "src/mission/mission_flags.h"
#include "src/string_tbl/text_tables.h"
#include "src/minigame/shooting_record.h"
#include "src/pause/completion_counts.h"
#include "src/save_data/game_records.h"
#include "src/save_data/menu_cursor.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/msg/scenario_state.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/scenario_tables_scope.h"

namespace {

// Copies the bytes instead of casting the pointer, so an offset of any alignment can be read. The
// word is in the machine's own byte order.
uint32_t RecWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void RecPutWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

class GameRecordsTest : public ::testing::Test {
protected:
    // The story flag tables start empty, as in a fresh process, and are put back at the end.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        savedData = g_pSaveData;
        savedProtagonist = ProtagonistStandIn;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        ProtagonistStandIn = 0;
        std::memcpy(savedNamed, CScenarioState::s_named, sizeof(savedNamed));
    }
    // The globals are put back before the fixture's members are destroyed, so g_pSaveData does not
    // outlive the object that data owns.
    void TearDown() override {
        g_pSaveData = savedData;
        ProtagonistStandIn = savedProtagonist;
        // Starting a new game sets story flags: the next test must not find them set.
        std::memcpy(CScenarioState::s_named, savedNamed, sizeof(savedNamed));
    }
    void Play(int32_t p) { ProtagonistStandIn = p; }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    int32_t savedProtagonist = 0;
    uint32_t savedNamed[sizeof(CScenarioState::s_named) / sizeof(uint32_t)] = {};
};

TEST_F(GameRecordsTest, FlagSetBitsAreMostSignificantFirstAndOwnedByOneProtagonist) {
    // The second argument picks the set: 1 is the one whose words start at byte 516 of section 14,
    // 0 the current protagonist's own. Bit n is in word n / 32, at bit 31 - n % 32.
    data->SetFlagBit(33, 1, true);
    EXPECT_EQ(RecWord(data->Section(14) + 516 + 4), 1u << 30);  // bit 33: bit 30 of the second word
    data->SetFlagBit(0, 1, true);
    EXPECT_EQ(RecWord(data->Section(14) + 516), 0x80000000u);
    EXPECT_EQ(data->TestBit(33), 1);
    data->SetFlagBit(33, 1, false);
    EXPECT_EQ(data->TestBit(33), 0);

    Play(1);
    data->SetFlagBit(700, 0, true);
    EXPECT_EQ(data->TestProtagonistFlag(700, 1), 1);
    EXPECT_EQ(data->TestProtagonistFlag(700, 4), 1);  // any of the four
    Play(3);
    data->SetFlagBit(700, 0, true);  // protagonist 1 holds it: refused
    EXPECT_EQ(data->TestProtagonistFlag(700, 3), 0);
    data->SetFlagBit(700, 0, false);  // clearing works on the current set only
    EXPECT_EQ(data->TestProtagonistFlag(700, 1), 1);
    struct Case {
        int32_t n, which;
    };
    // Numbers run from 0 to 1023 and the sets are 0 and 1. A call outside either range must change
    // nothing.
    for (const Case& c : {Case{-1, 1}, Case{1024, 1}, Case{5, 2}, Case{1024, 0}}) {
        data->SetFlagBit(c.n, c.which, true);
        EXPECT_EQ(data->TestBit(c.n), 0) << c.n;
    }
    EXPECT_EQ(data->TestBit(5), 0);
}

TEST_F(GameRecordsTest, MailListsShareMailAmongThreeProtagonists) {
    constexpr uint32_t kShared = CSaveData::kSharedMail;
    Play(2);
    // Protagonist 2 is the one outside the sharing: shared mail added while he is current reaches
    // no list, not even his own.
    data->AddProtagonistValue(77, kShared | 1);
    for (int32_t p = 0; p < 4; ++p) {
        Play(p);
        EXPECT_EQ(data->GetMailCount(), 0) << p;
    }
    Play(0);
    data->AddProtagonistValue(10, 0x5);
    // Added by protagonist 0, this lands in the lists of 0, 1 and 3. That is why 0 ends with two
    // mails and protagonist 1 with one.
    data->AddProtagonistValue(77, kShared | 1);
    data->AddProtagonistValue(10, 0x9);  // held already: nothing, not even the flags
    EXPECT_EQ(data->GetMailCount(), 2);
    EXPECT_EQ(data->FindProtagonistValue(10), 0x5u);
    EXPECT_EQ(data->FindProtagonistValue(11), 0u);
    Play(1);
    EXPECT_EQ(data->GetMailCount(), 1);
    EXPECT_EQ(data->GetMailId(0), 77u);
    // Handling a shared mail marks it in every list that holds it.
    data->ChangeMailFlags(0, 0x04000000u, true);
    for (int32_t p : {0, 1, 3}) {
        Play(p);
        EXPECT_EQ(data->FindProtagonistValue(77), kShared | 0x04000001u) << p;
    }
    Play(2);
    EXPECT_EQ(data->GetMailCount(), 0);
    Play(0);
    // With false the bits are removed: 0x5 without 0x4 leaves 0x1. Mail 10 was not shared, so
    // protagonist 1 still has no entry for it.
    data->ChangeMailFlagsById(10, 0x4, false);
    EXPECT_EQ(data->FindProtagonistValue(10), 0x1u);
    Play(1);
    EXPECT_EQ(data->FindProtagonistValue(10), 0u);
}

TEST_F(GameRecordsTest, AFullMailListTakesNoMoreAndALoadedCountIsBounded) {
    Play(3);
    for (uint32_t id = 1; id <= 256; ++id) data->AddProtagonistValue(id, 0);
    // The counts are four words from byte 8,196, one per protagonist. Protagonist 3's is at 8,208
    // and ends at 8,212, where the zero bytes checked below begin.
    const uint32_t countAt = 8196 + 4 * 3;
    data->AddProtagonistValue(999, 0);
    EXPECT_EQ(data->GetMailCount(), 256);
    EXPECT_EQ(data->FindProtagonistValue(999), 0u);
    EXPECT_EQ(RecWord(data->Section(12) + 8212), 0u);  // the zero bytes after the counts are untouched
    EXPECT_EQ(RecWord(data->Section(12) + countAt), 256u);
    for (uint32_t at = 8212; at < game_data::kSectionInfo[12].size; ++at) EXPECT_EQ(data->Section(12)[at], 0) << at;
    // Row 256 would be the counts: no row past the list is read.
    Play(1);
    EXPECT_EQ(data->GetMailId(256), 0u);
    EXPECT_EQ(data->GetMailFlags(256), 0u);
    Play(3);
    // This count is negative as a signed number and huge as an unsigned one. Either way it must
    // read as 256, or a search for a missing id would run out of the list.
    RecPutWord(data->Section(12) + countAt, 0xFFFFFFF0u);
    EXPECT_EQ(data->GetMailCount(), 256);
    EXPECT_EQ(data->FindProtagonistValue(12345), 0u);  // searches stop at the last row
    data->ChangeMailFlags(256, 1, true);
    EXPECT_EQ(data->GetMailFlags(-1), 0u);
}

TEST_F(GameRecordsTest, TakingACoinLockerKeyClearsItFromWhoeverHoldsIt) {
    for (int32_t holder = 0; holder < 4; ++holder) {
        Play(holder);
        data->SetCoinLockerBit(40, 0, true);
        ASSERT_EQ(data->TestProtagonistFlag(40, holder), 1) << holder;
        // The taker is the next protagonist round, so holder 3 is paired with 0 and the holder is
        // never the one who takes the key.
        Play((holder + 1) % 4);
        // Unlike SetFlagBit, whose clearing touches the current protagonist's set only, this
        // clears the bit for all four.
        data->SetCoinLockerBit(40, 0, false);
        EXPECT_EQ(data->TestProtagonistFlag(40, 4), 0) << holder;
    }
}

TEST_F(GameRecordsTest, SmallStateCostumesNamesAndCategories) {
    uint8_t* s = data->Section(10);
    for (int32_t slot = 0; slot < 7; ++slot) EXPECT_EQ(GetCostumeChoice(s, slot), 255) << slot;
    // A reset leaves 255 in all seven slots, so writing 255 again must not raise the changed mark.
    // TakeCostumeChanged returns the mark and clears it, which is why the second call after a real
    // change gives 0.
    SetCostumeChoice(s, 2, 255);
    EXPECT_EQ(TakeCostumeChanged(s), 0);  // the same value: no change
    SetCostumeChoice(s, 2, 4);
    EXPECT_EQ(TakeCostumeChanged(s), 1);
    EXPECT_EQ(TakeCostumeChanged(s), 0);
    SetCostumeChoice(s, 7, 1);  // no such slot
    EXPECT_EQ(s[75], 0);

    // Names 0-2 default to the string table's pet names, as the table binds them; the others to nothing.
    const char* const savedPet = PetNameTexts[1];
    PetNameTexts[1] = "Default one";
    EXPECT_STREQ(GetStoredName(1), "Default one");
    // Names are fields of 128 bytes from byte 80, so name 1 starts at byte 208. A text stored
    // there takes precedence over the default.
    std::strcpy(reinterpret_cast<char*>(s + 80 + 128 * 1), "Yuki");
    EXPECT_STREQ(GetStoredName(1), "Yuki");
    std::memset(s + 80 + 128 * 1, 'x', 128);  // no terminator inside the name: not read past it
    EXPECT_STREQ(GetStoredName(1), "Default one");
    EXPECT_STREQ(GetStoredName(11), "");
    std::strcpy(reinterpret_cast<char*>(s + 80 + 128 * 11), "Eleven");
    EXPECT_STREQ(GetStoredName(11), "Eleven");
    EXPECT_STREQ(GetStoredName(32), "");
    PetNameTexts[1] = savedPet;

    uint8_t* c = data->Section(11);
    SetCategoryCompleted(c, 1);
    // Category bits are numbered from the most significant end too: category 1 is bit 30 of the
    // word at byte 744.
    EXPECT_EQ(RecWord(c + 744), 0x40000000u);
    EXPECT_EQ(IsCategoryCompleted(c, 1), 1);
    EXPECT_EQ(IsCategoryCompleted(c, 0), 0);
}

// Plain functions, because the counter table holds function pointers: the first returns what is
// done, the second the total.
uint32_t Done45() { return 45; }
uint32_t Total90() { return 90; }
uint32_t Zero() { return 0; }

TEST(CompletionRate, SumsTheCategoriesCounts) {
    CompletionCategoryCounter saved[9];
    std::memcpy(saved, g_CompletionCategoryCounts, sizeof saved);
    // All totals are zero here, and the rate must come out as 0 and not as a division by zero.
    EXPECT_EQ(GetCompletionRate(), 0);  // nothing counted
    g_CompletionCategoryCounts[0] = {Done45, Total90};
    // The rate is in thousandths of a percent: 45 of 90 is 50,000.
    EXPECT_EQ(GetCompletionRate(), 50000);
    g_CompletionCategoryCounts[8] = {Done45, Total90};
    g_CompletionCategoryCounts[4] = {Zero, Total90};
    // Three counted categories give 45 + 0 + 45 = 90 of 270, which is 33,333 with the fraction
    // dropped.
    EXPECT_EQ(GetCompletionRate(), 33333);
    std::memcpy(g_CompletionCategoryCounts, saved, sizeof saved);
}

TEST(SettingsSnapshot, WritesTheSystemDataOnlyWhenASettingChanged) {
    zelk_test::TempDir dir;
    plat::store::control().reset();
    plat::store::control().set_folder(dir.path());
    plat::store::init();
    CSystemData system;
    system.SetDefaults();
    CSystemData* saved = g_pSystemData;
    g_pSystemData = &system;

    EXPECT_FALSE(HaveSettingsChanged());  // no snapshot: every operation does nothing
    uint8_t record[28] = {};
    // Hand-over records live in the snapshot, so without one the record is refused.
    EXPECT_FALSE(PutHandOverRecord(0, record));
    CreateSettingsSnapshot();
    SaveSettingsIfChanged();
    EXPECT_EQ(system.m_writes, 0);
    system.m_options[7] = 150;
    EXPECT_TRUE(HaveSettingsChanged());
    record[4] = 0x33;
    EXPECT_TRUE(PutHandOverRecord(2, record));
    // Saving writes the system data and takes the new values as the ones to compare with, so the
    // next save finds no change and the write count stays at 1.
    SaveSettingsIfChanged();
    EXPECT_EQ(system.m_writes, 1);
    EXPECT_FALSE(HaveSettingsChanged());
    EXPECT_EQ(IsHandOverRecordValid(2), 1);  // the save leaves the records alone
    SaveSettingsIfChanged();
    EXPECT_EQ(system.m_writes, 1);

    ASSERT_NE(GetHandOverRecord(2), nullptr);
    EXPECT_EQ(GetHandOverRecord(1), nullptr);
    uint8_t out[28] = {};
    // Taking a record copies it out and makes it invalid, so a second take gives 0.
    // GetHandOverRecord only looks, and answers null for a record that is not valid or an index
    // outside the table.
    EXPECT_EQ(TakeHandOverRecord(2, out), 1);
    EXPECT_EQ(out[4], 0x33);
    EXPECT_EQ(TakeHandOverRecord(2, out), 0);
    EXPECT_EQ(GetHandOverRecord(4), nullptr);
    PutHandOverRecord(3, record);
    // Refreshing the snapshot drops the records, unlike saving the settings. Clearing and
    // destroying, tested next, drop them as well.
    RefreshSettingsSnapshot();
    EXPECT_EQ(IsHandOverRecordValid(3), 0);
    PutHandOverRecord(3, record);
    ClearHandOverRecords();
    EXPECT_EQ(IsHandOverRecordValid(3), 0);
    DestroySettingsSnapshot();
    EXPECT_EQ(IsHandOverRecordValid(3), 0);
    g_pSystemData = saved;
    plat::store::shutdown();
    plat::store::control().reset();
}

TEST_F(GameRecordsTest, FighterTrainingRatingFameAndDecline) {
    uint8_t* t = data->Section(43);
    // A disciple's record is 312 bytes, and word j of disciple d is at byte 312 x d + 4 x j of the
    // section. The values checked first are those of a reset.
    EXPECT_EQ(GetTrainingWord(t, 2, 2), 40);
    EXPECT_EQ(GetTrainingWord(t, 4, 13), 2147483647);
    EXPECT_EQ(GetTrainingByte(t, 3, 269), 0);
    EXPECT_EQ(CountSkillBits(t, 2), 2);  // 0x11000000
    EXPECT_EQ(RecWord(t + 1608 + 16), 10u);

    // Word 17 above 50: the rating is capped, then shifted by 300 a step.
    auto set = [&](int32_t d, int32_t j, int32_t v) { RecPutWord(t + 312 * d + 4 * j, uint32_t(v)); };
    // These words are zeroed so that only words 15 and 17 feed the rating.
    for (int32_t j : {2, 3, 4, 6, 8, 16, 19, 20}) set(1, j, 0);
    set(1, 15, 2000);  // (3 x 2,000) x 50 = 300,000 ...
    set(1, 17, 60);    // ... - 50 x 60 = 297,000
    // 297,000 is cut to 1,799, and word 17 at 60 then takes off 9 x 300 = 2,700, which leaves
    // -901. ComputeRating also stores its result in word 66.
    EXPECT_EQ(ComputeRating(t, 1), 1799 - 2700);
    EXPECT_EQ(GetTrainingWord(t, 1, 66), -901);
    struct Case {
        int32_t shift, expect;
    };
    // With word 15 at 0 the rating is -50 x word 17 plus a bonus that shrinks as word 17 grows: 15
    // gives -750 + 1,500 = 750, 16 gives -800 + 1,000 = 200, and 50 gives -2,500 - 800 = -3,300.
    for (const Case& c : {Case{15, 1500}, Case{16, 1000}, Case{33, 0}, Case{40, -200}, Case{50, -800}}) {
        set(1, 15, 0);
        set(1, 17, c.shift);
        EXPECT_EQ(ComputeRating(t, 1), -50 * c.shift + c.expect) << c.shift;
    }
    EXPECT_EQ(GetRatingClass(t, 1), 0);

    set(0, 15, 99999);
    // Word 15 counts all wins and stops at 99,999. Word 36 + opponent, here 39, counts the wins
    // over that opponent and stops at 9,999.
    AddWin(t, 3, 0);
    EXPECT_EQ(GetTrainingWord(t, 0, 15), 99999);
    EXPECT_EQ(GetTrainingWord(t, 0, 39), 1);
    set(0, 39, 9999);
    AddWin(t, 3, 5);  // disciple 5: the current one (0)
    EXPECT_EQ(GetTrainingWord(t, 0, 39), 9999);
    AddLoss(t, 15, 0);  // no opponent 15: only the total counts
    EXPECT_EQ(GetTrainingWord(t, 0, 16), 1);
    EXPECT_EQ(GetTrainingWord(t, 0, 66), 0);

    // Fame: earnings / 10,000, facilities, opponents beaten, losses.
    AddEarnings(t, 250000, 2);
    RecPutWord(t + 1568, 1);
    RecPutWord(t + 1568 + 32, 2);
    // The sum is 1,155. Opponent 3 adds his 50 once although he was beaten 9,999 times, since the
    // number of opponents counts and not the wins.
    EXPECT_EQ(ComputeFame(t), 25 + 300 + 800 + 50 * 1 - 20 * 1);
    EXPECT_EQ(GetFameClass(t), 1);

    SetTrainingCurrentValue(t, 5000);
    EXPECT_EQ(GetTrainingWord(t, 0, 8), 800);  // within 1..word 9
    set(0, 5, 21);
    set(0, 2, 19);
    // A decline takes a tenth off and drops the fraction: 19 becomes 17 and 800 becomes 720.
    ApplyDecline(t);
    EXPECT_EQ(GetTrainingWord(t, 0, 2), 17);
    EXPECT_EQ(GetTrainingWord(t, 0, 8), 720);
    EXPECT_EQ(GetTrainingWord(t, 0, 5), 20);  // 18.9 held at 20
    EXPECT_EQ(GetTrainingWord(t, 0, 6), 0);
    // Ten steps are more than the five disciples allow. The index stops at 4 and does not wrap to
    // 0.
    for (int32_t i = 0; i < 10; ++i) NextDisciple(t);
    EXPECT_EQ(GetCurrentDisciple(t), 4);
    RecPutWord(t + 4, 9);  // a loaded current disciple outside 0-4 reaches no record
    // The write goes to the current disciple, and with 9 planted as his number there is no record
    // to take it.
    SetTrainingStat(t, 2, 1);
    EXPECT_EQ(GetTrainingWord(t, 5, 2), 0);
}

TEST_F(GameRecordsTest, OverallScoreAddsClassesAndTheTwoCompletions) {
    uint8_t* t = data->Section(43);
    auto set = [&](int32_t d, int32_t j, int32_t v) { RecPutWord(t + 312 * d + 4 * j, uint32_t(v)); };
    // The ratings sit on both sides of two class limits: 500 is still class 0 and 501 is class 1,
    // 1,800 is class 2 and 1,801 class 3.
    const int32_t ratings[5] = {500, 501, 1800, 1801, 0};  // classes 0, 1, 2, 3, 0
    for (int32_t d = 0; d < 5; ++d) set(d, 66, ratings[d]);
    RecPutWord(t + 1604, 9001);  // fame class 5
    // Classes 0 to 3 are worth 1,200, 1,800, 2,500 and 4,000, and fame class 5 another 4,000,
    // which makes 14,700 for these five disciples.
    EXPECT_EQ(ComputeOverallScore(t), 1200 + 1800 + 2500 + 4000 + 1200 + 4000);
    EXPECT_EQ(GetScoreClass(t), 2);
    // The fifteen wins are spread over all five disciples, so an opponent counts as beaten whoever
    // beat him. With all nine facilities at level 2 each completion adds 3,000, and 20,700 reaches
    // class 3.
    for (int32_t o = 0; o < 15; ++o) set(o % 5, 36 + o, 1);
    for (uint32_t i = 0; i < 9; ++i) RecPutWord(t + 1568 + 4 * i, 2);
    EXPECT_EQ(ComputeOverallScore(t), 14700 + 3000 + 3000);
    EXPECT_EQ(GetScoreClass(t), 3);

    // The shooting galleries bring their sections up to date before their counts are read.
    const int32_t updates = g_ShootingRecordUpdates;
    RecPutWord(data->Section(36) + 4, 2);
    RecPutWord(data->Section(36) + 788, 4);
    EXPECT_EQ(GetGalleryCountA(), 4u);
    EXPECT_EQ(g_ShootingRecordUpdates, updates + 1);
    EXPECT_FALSE(HasGalleryCountB());
}

TEST_F(GameRecordsTest, ChaseRecordsRankByStrictlyBetterTimes) {
    uint8_t* s = data->Section(9);
    // Each chase record keeps three ranks for each of four difficulties. The difficulty byte of
    // the game data decides which of them the calls below read and write.
    data->Record()[game_data::kDifficultyAt] = 2;
    // Times count sixtieths of a second. 359,999, one short of 100 minutes, is the answer when
    // there is no time.
    EXPECT_EQ(data->GetChaseRecordTime("nobody", 0), 359999);
    EXPECT_STREQ(reinterpret_cast<const char*>(s + 36 + 112 * 3), "empty");
    // A record is 112 bytes from byte 36: a name of 64 bytes and then 4 x 3 words of times, 12
    // bytes to a difficulty.
    EXPECT_EQ(RecWord(s + 36 + 64 + 12 * 2 + 4), 55u * 60);  // record 0, difficulty 2, rank 1

    EXPECT_EQ(data->RecordChaseTime("mine", 1000), 0);  // takes the first free record
    EXPECT_EQ(data->GetChaseRecordTime("mine", 0), 1000);
    EXPECT_EQ(data->GetChaseRecordTime("mine", 1), 359999);
    EXPECT_EQ(data->RecordChaseTime("mine", 1000), 1);  // equal to the best: the next rank
    // A new best pushes the others down one rank: 900, 1000, 1000. A time that beats none of the
    // three, such as 5000 below, returns -1.
    EXPECT_EQ(data->RecordChaseTime("mine", 900), 0);
    EXPECT_EQ(data->GetChaseRecordTime("mine", 1), 1000);
    EXPECT_EQ(data->GetChaseRecordTime("mine", 2), 1000);
    EXPECT_EQ(data->RecordChaseTime("mine", 5000), -1);  // beats none
    // A name without room for its terminator in the 64-byte field takes no free record.
    EXPECT_EQ(data->RecordChaseTime(std::string(64, 'n').c_str(), 10), -1);
    EXPECT_STREQ(reinterpret_cast<const char*>(s + 36 + 112 * 4), "empty");
    // Filling records 4 to 9 leaves the table without a free one, so a new name is turned away
    // whatever its time.
    for (int32_t r = 4; r < 10; ++r) std::strcpy(reinterpret_cast<char*>(s + 36 + 112 * r), "taken");
    EXPECT_EQ(data->RecordChaseTime("new", 10), -1);  // no free record
    EXPECT_EQ(data->RecordChaseTime(std::string(80, 'n').c_str(), 10), -1);

    // 10,001 counts are more than the tally holds; it stops at 9,999.
    for (int32_t i = 0; i < 10001; ++i) CountTally(s, 1);
    EXPECT_EQ(GetTally(s, 1), 9999);
    struct Case {
        int32_t difficulty, easy, reward;
    };
    for (const Case& c : {Case{0, 0, 1000000}, Case{1, 0, 2000000}, Case{1, 2, 1000000}, Case{3, 0, 5000000},
                          Case{4, 0, 0}})
        EXPECT_EQ(GetClearReward(c.difficulty, c.easy), c.reward);
}

TEST_F(GameRecordsTest, DartsRatingAndHistory) {
    uint8_t* s = data->Section(19);
    EXPECT_EQ(GetDartsBest(s), -1);
    EXPECT_EQ(GetDartsRating(s), 1);  // empty history
    for (int32_t i = 0; i < 10; ++i) PushDartsGame(s, 0);
    PushDartsGame(s, 2);  // no such kind
    // The average of kind 0 is a float at byte 224, and that of kind 1 follows at 228. They are
    // planted directly to reach ratings that pushed games alone do not give.
    std::memcpy(s + 224, &(const float&)95.0f, 4);
    EXPECT_EQ(GetDartsRating(s), 13);
    EXPECT_EQ(GetDartsRatingClass(s), 5);
    for (int32_t i = 0; i < 40; ++i) PushDartsGame(s, 1);
    // 10 + 40 games were pushed, but the history holds 30 and its count stops there.
    EXPECT_EQ(RecWord(s + 220), 30u);
    const float huge = 1e30f;
    // An average far beyond the scale must give the top rating of 18 instead of overflowing on its
    // way to an integer.
    std::memcpy(s + 228, &huge, 4);
    EXPECT_EQ(GetDartsRating(s), 18);
    RecPutWord(s + 220, 0x7FFFFFFF);  // a loaded count past the history
    EXPECT_EQ(GetDartsRating(s), 18);
    UpdateDartsAverage(s, 0, 126.0f);
    // The earlier average weighs as 30 games against the new one: (30 x 95 + 126) / 31 = 96.
    EXPECT_FLOAT_EQ(GetDartsAverage(s, 0), 96.0f);
    RaiseDartsBest(s, 40);
    RaiseDartsBest(s, 20);
    EXPECT_EQ(GetDartsBest(s), 40);
    ClearDartsHistory(s);
    EXPECT_EQ(GetDartsBest(s), -1);
    EXPECT_EQ(GetDartsRating(s), 1);
    for (int32_t w = 0; w < 5; ++w)
        for (int32_t b = 0; b < 3; ++b) {
            // Checked before each of the 5 x 3 bits is set, so the answer turns true with the
            // fifteenth and no earlier.
            EXPECT_FALSE(IsDartsAllCleared(s));
            SetDartsBit(s, 0, b, w);
        }
    EXPECT_TRUE(IsDartsAllCleared(s));
    SetDartsBit(s, 1, 32, 0);
    EXPECT_EQ(TestDartsBit(s, 1, 31, 7), 0);
    EXPECT_EQ(GetDartsModeIndex(1, 2), 3);
    EXPECT_EQ(GetDartsModeIndex(2, 0), 4);
    Play(2);
    // The entry has no name of its own, so the current protagonist's name is given.
    EXPECT_STREQ(GetDartsEntryName(s, 2), ProtagonistNameTexts[2]);
}

TEST_F(GameRecordsTest, LoadedDartsFieldsOutsideTheirRangesReadSafely) {
    uint8_t* s = data->Section(19);
    // The history must not be empty here, because an empty one gives rating 1 by itself and would
    // hide what the averages do.
    for (int32_t i = 0; i < 5; ++i) PushDartsGame(s, 0);
    // Averages that would rate below the scale (or not at all) give its lowest rating.
    for (float average : {0.0f, -1e30f, std::nanf("")}) {
        std::memcpy(s + 224, &average, 4);
        EXPECT_EQ(GetDartsRating(s), 1) << average;
    }
    // An entry name that fills its 32 bytes without a terminator is not read past them.
    std::memset(GetDartsEntry(s, 1), 'x', 32);
    Play(1);
    EXPECT_STREQ(GetDartsEntryName(s, 1), ProtagonistNameTexts[1]);
}

TEST_F(GameRecordsTest, TrainingReadsAndWritesStayInsideTheDisciplesRecords) {
    uint8_t* t = data->Section(43);
    // The five records start at byte 8, so word 2 of a sixth disciple would be at 8 + 5 x 312 =
    // 1,568. The 2 planted there would be returned if the current disciple were not checked.
    RecPutWord(t + 1568, 2);  // facility level 0: the word after the last disciple's record
    RecPutWord(t + 4, 5);     // a loaded current disciple past the five
    EXPECT_EQ(GetTrainingWord(t, training::kCurrentDisciple, 2), 0);
    RecPutWord(t + 4, 0);
    // Word 80 of disciple 0 would be disciple 1's word 2.
    ASSERT_NE(GetTrainingWord(t, 1, 2), 0);
    EXPECT_EQ(GetTrainingWord(t, 0, 80), 0);
    // The current value stays within 1 and its maximum.
    SetTrainingCurrentValue(t, 0);
    EXPECT_EQ(GetTrainingWord(t, 0, 8), 1);
    SetTrainingCurrentValue(t, 5000);
    EXPECT_EQ(GetTrainingWord(t, 0, 8), GetTrainingWord(t, 0, 9));
}

TEST_F(GameRecordsTest, KaraokeQuizAndRankingRecords) {
    uint8_t* k = data->Section(21);
    // The reset ranking starts 970, 950, ...; a clamped 1,200 ties nothing and ranks first.
    EXPECT_EQ(RecordKaraokeResult(k, 3, 40, 1200), 0);
    EXPECT_EQ(k[48], 17);
    // A ranking row is four bytes with the score in the last two, low byte first. The 1,200 passed
    // in was cut to 1,000.
    EXPECT_EQ(k[50] | k[51] << 8, 1000);
    EXPECT_EQ(RecordKaraokeResult(k, 4, 1, 1000), 0);  // a tie ranks above the older row
    // The tie took row 0 and moved the older row down by four bytes, its 17 along with it.
    EXPECT_EQ(k[48 + 4], 17);
    EXPECT_EQ(RecordKaraokeResult(k, 5, 1, 10), -1);
    EXPECT_EQ(RecordKaraokeResult(k, 11, 1, 999), -1);
    // A song's word packs three fields: the best score from bit 20, the last score from bit 8 and
    // the number of plays in the low eight bits. Song 3 has been played once.
    EXPECT_EQ(RecWord(k + 4 + 12), (1000u << 20) | (1000u << 8) | 1u);
    char title[8], rank[8];
    const char* labels[6] = {"S", "A", "B", "C", "D", "-"};
    const char* savedLabels[6];
    std::memcpy(savedLabels, KaraokeRankTitleTexts, sizeof savedLabels);
    const char* savedTitle = KaraokeSongTitleTexts[3];
    // The label table is replaced for the test and put back below, so the rank texts do not depend
    // on a loaded string table.
    std::memcpy(KaraokeRankTitleTexts, labels, sizeof labels);
    KaraokeSongTitleTexts[3] = "Song3";
    EXPECT_TRUE(GetKaraokeSongRank(k, 3, title, sizeof title, rank, sizeof rank));
    EXPECT_STREQ(title, "Song3");
    EXPECT_STREQ(rank, "S");
    // A song without a result returns false, yet the rank text is still filled in with the last
    // label.
    EXPECT_FALSE(GetKaraokeSongRank(k, 0, title, sizeof title, rank, sizeof rank));
    EXPECT_STREQ(rank, "-");
    std::memcpy(KaraokeRankTitleTexts, savedLabels, sizeof savedLabels);
    KaraokeSongTitleTexts[3] = savedTitle;

    uint8_t* q = data->Section(30);
    CountQuizWin(q, 2);
    CountQuizWin(q, 11);
    EXPECT_EQ(GetQuizWins(q, 6), 1);
    EXPECT_EQ(GetQuizWins(q, 5), 1);
    // The stored byte stops at 255 and does not wrap to 0, while GetQuizWins answers 250 for it.
    q[4] = 255;
    CountQuizWin(q, 0);
    EXPECT_EQ(q[4], 255);
    EXPECT_EQ(GetQuizWins(q, 0), 250);

    uint8_t* r = data->Section(42);
    EXPECT_EQ(GetRankingA(r, 5), 359999999u);
    EXPECT_EQ(GetRankingA(r, 13), 0u);
    EXPECT_EQ(GetRankingA(r, 16), 0u);
    EXPECT_EQ(RecWord(r + 64), 1u);
    EXPECT_EQ(GetBattingCourseTarget(3), 3500);
    EXPECT_EQ(GetBattingCourseTarget(4), 0);
}

TEST_F(GameRecordsTest, KaraokePlaysStopAt255TheBestStaysAndTheRankingKeepsToItsRows) {
    uint8_t* k = data->Section(21);
    // Ten rows of four bytes from byte 48 end at 88. A new top row moves the others down, and the
    // last must drop out instead of being written into these bytes.
    const std::vector<uint8_t> past(k + 88, k + 96);  // the bytes after the ten ranking rows
    ASSERT_EQ(RecordKaraokeResult(k, 1, 0, 999), 0);
    EXPECT_EQ(std::vector<uint8_t>(k + 88, k + 96), past);
    for (int32_t i = 0; i < 300; ++i) RecordKaraokeResult(k, 2, 0, 900);
    RecordKaraokeResult(k, 2, 0, 500);
    // 300 plays at 900 and then one at 500 show the three fields apart: the count stops at 255 and
    // does not run into the score above it.
    const uint32_t entry = RecWord(k + 4 + 4 * 2);
    EXPECT_EQ(entry & 0xFFu, 255u);
    EXPECT_EQ((entry >> 8) & 0xFFFu, 500u);  // the last score
    EXPECT_EQ(entry >> 20, 900u);            // the best one stays
    char title[8], rank[8];
    EXPECT_TRUE(GetKaraokeSongRank(k, 2, title, sizeof title, rank, sizeof rank));  // 900 is the top rank
}

TEST_F(GameRecordsTest, BilliardWinsBattingClearsAndTheRankingTablesReadTheirBlocks) {
    uint8_t* b = data->Section(20);
    // Games are stored backwards from byte 19, so game 3 is at byte 16. The low four bits are the
    // wins, one per level, and the high four the plays.
    b[19] = 0x11;  // game 0: won and played at level 0
    b[16] = 0x0F;  // game 3: won at every level
    EXPECT_EQ(GetBilliardStatus(b, 0), 0x11);
    EXPECT_EQ(GetBilliardStatus(b, 3), 0x0F);
    // Game 0 brings one win and game 3 four. Out of 16 possible wins each is worth 1 / 16 =
    // 0.0625.
    EXPECT_EQ(CountBilliardWins(b), 5);
    EXPECT_FLOAT_EQ(GetBilliardClearRate(b), 5 * 0.0625f);

    uint8_t* bat = data->Section(33);
    for (int32_t c = 0; c < 4; ++c) RecPutWord(bat + 12 + 4 * uint32_t(c), uint32_t(GetBattingCourseTarget(c)));
    EXPECT_TRUE(IsBattingAllCleared(bat));  // a score that reaches its target clears the course
    // Course 3 has its score at byte 12 + 4 x 3 = 24, and 3,499 is one short of its target.
    RecPutWord(bat + 24, 3499);
    EXPECT_FALSE(IsBattingAllCleared(bat));

    uint8_t* r = data->Section(42);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(GetRankingA(r, i), i >= 5 && i <= 9 ? 359999999u : 0u) << i;
    // Planted just behind table A, so that reading a row 16 would return 77 and not 0.
    const uint64_t loaded = 77;
    std::memcpy(r + 200, &loaded, 8);  // table B's first record
    EXPECT_EQ(GetRankingA(r, 16), 0u);
}

TEST_F(GameRecordsTest, ADressColourEntryWithAnyValueSetIsKept) {
    uint8_t* s = data->Section(17);
    // The zeros beside the 5 must survive as well: inside a partly set entry a zero is a value,
    // not a gap to be filled with the default.
    const uint16_t partly[4] = {0, 5, 0, 0};
    std::memcpy(s + 8, partly, 8);  // hostess 0, slot 0
    ApplyDefaultDressColours(s);
    uint16_t v[4];
    std::memcpy(v, s + 8, 8);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k], partly[k]) << k;
}

TEST_F(GameRecordsTest, RestoringTheFirstSectionBringsBackThePlayTime) {
    data->m_playTime = 5;
    data->TakeSnapshot(0);
    data->m_playTime = 9;
    // The play time is a member outside the sections. Restoring section 0 brings it back, while
    // restoring another section, such as 20, leaves it alone.
    data->RestoreSection(0, 0);
    EXPECT_EQ(data->m_playTime, 5u);
}

TEST_F(GameRecordsTest, ArenaBlocksFollowTheProtagonistAndStopAtTheirCaps) {
    EXPECT_EQ(data->GetArenaBlock(0), data->Section(13));
    EXPECT_EQ(data->GetArenaBlock(2), data->Section(44));
    EXPECT_EQ(data->GetArenaLastPicked(), 2);
    EXPECT_EQ(data->GetArenaWaitCount(49), 5);
    const uint8_t before13[4112] = {};
    uint8_t copy[4112];
    // A copy of the block from before the calls with a bad index. Comparing all 4,112 bytes also
    // catches a write that landed in a neighbouring counter.
    std::memcpy(copy, data->Section(13), sizeof copy);
    // Each of these six calls has one argument just outside its range: types end at 12, fighters
    // at 49 and entries at 19.
    data->AddArenaFighterCountA(13, 0);
    data->AddArenaFighterCountA(0, 50);
    data->AddArenaEntryCountB(0, 20);
    data->AddArenaTypeCountA(-1);
    data->SetArenaFighterFlags(50, ~0u, true);
    data->AddArenaWaitCount(50);
    EXPECT_EQ(std::memcmp(copy, data->Section(13), sizeof copy), 0);
    EXPECT_EQ(data->GetArenaFighterCountA(0, 50), 0);
    (void)before13;

    data->AddArenaFighterCountB(12, 49);
    Play(2);
    EXPECT_EQ(data->GetArenaFighterCountB(12, 49), 0);  // the other block
    Play(3);
    EXPECT_EQ(data->GetArenaFighterCountB(12, 49), 1);  // 0, 1 and 3 share one
    // The type counters are 16-bit values from byte 4. Planting the cap of 9,999 saves counting up
    // to it.
    std::memcpy(data->Section(13) + 4 + 2 * 7, &(const uint16_t&)uint16_t(9999), 2);
    data->AddArenaTypeCountA(7);
    EXPECT_EQ(data->GetArenaTypeCountA(7), 9999);
    // 1,005 runs take both the current and the best count to their cap of 999. Switching the run
    // off then clears the current count and keeps the best.
    for (int32_t i = 0; i < 1005; ++i) data->AddArenaRunCount();
    EXPECT_EQ(data->GetArenaRunCount(), 999);
    EXPECT_EQ(data->GetArenaBestRunCount(), 999);
    data->SetArenaRunSwitch(0);
    EXPECT_EQ(data->GetArenaRunCount(), 0);
    EXPECT_EQ(data->GetArenaBestRunCount(), 999);
    // This counter is a single byte without a cap, so the 256th pick brings it back to 0.
    for (int32_t i = 0; i < 256; ++i) data->AddArenaPickCount();
    EXPECT_EQ(data->GetArenaPickCount(), 0);  // wraps
    data->SetArenaEntryFlags(19, 0x30, true);
    data->SetArenaEntryFlags(19, 0x10, false);
    EXPECT_EQ(data->TestArenaEntryFlags(19, 0xFF), 0x20u);
}

TEST_F(GameRecordsTest, SnapshotsRestoreWholeOrBySection) {
    data->m_playTime = 77;
    data->Section(20)[100] = 1;
    data->Section(21)[100] = 1;
    data->TakeSnapshot(0);
    data->Section(20)[100] = 2;
    data->Section(21)[100] = 2;
    data->m_playTime = 99;
    // Sections 46 and -1 do not exist and area 2 holds no snapshot, so none of these three calls
    // may change the data.
    data->RestoreSection(0, 46);
    data->RestoreSection(0, -1);
    data->RestoreSection(2, 20);  // never taken
    EXPECT_EQ(data->Section(20)[100], 2);
    data->RestoreSection(0, 20);
    EXPECT_EQ(data->Section(20)[100], 1);
    EXPECT_EQ(data->Section(21)[100], 2);
    EXPECT_EQ(data->m_playTime, 99u);
    // The whole snapshot brings back what the single section left out: section 21 and the play
    // time.
    data->RestoreSnapshot(0);
    EXPECT_EQ(data->Section(21)[100], 1);
    EXPECT_EQ(data->m_playTime, 77u);
    data->TakeSnapshot(3);
    EXPECT_EQ(data->SnapshotRecord(3), nullptr);

    data->Section(5)[0] = 0x55;
    CSaveData::InitStorage();  // fresh game data in areas 0 and 1
    EXPECT_EQ(std::memcmp(data->SnapshotRecord(1), data->Record(), CSaveData::kImageSize), 0);
    EXPECT_EQ(std::memcmp(data->SnapshotRecord(0), data->Record(), CSaveData::kImageSize), 0);
    EXPECT_EQ(CSaveData::DeleteStorage(), 0);
    EXPECT_EQ(data->GetCurrentProtagonistMaxHealth(), data->GetProtagonistRecord(0)->maxHealth);
}

TEST_F(GameRecordsTest, CarryOverKeepsTheFinishedPlayThroughsProgress) {
    data->m_playTime = 5000;
    CProtagonistRecord* hero = data->GetProtagonistRecord(1);
    hero->level = 12;
    hero->health = 3;
    hero->heat = 500.0f;
    hero->meter = 700;
    data->AddRecordValue(0, 1234);
    uint8_t* tallies = data->Section(9);
    // Three tallies with different fates: the word at 4 is carried over, while those at 8 and 28
    // start again at 0.
    RecPutWord(tallies + 4, 7);
    RecPutWord(tallies + 8, 4);
    RecPutWord(tallies + 28, 2);
    data->GetInventoryEntry(kInventoryKindList, 3, 0, 0)->item = 55;
    SetCategoryCompleted(data->Section(11), 4);
    data->Section(17)[790] = 9;
    data->Section(20)[100] = 9;  // a section that starts over
    data->CarryOverForNewGame();
    EXPECT_EQ(data->m_playTime, 5000u);
    EXPECT_EQ(hero->level, 12);
    // The protagonist keeps his level but starts rested: health is filled to the maximum, heat and
    // meter are emptied.
    EXPECT_EQ(hero->health, hero->maxHealth);
    EXPECT_EQ(hero->heat, 0.0f);
    EXPECT_EQ(hero->meter, 0);
    EXPECT_EQ(data->GetRecordValue(0), 0);
    EXPECT_EQ(RecWord(tallies + 4), 7u);
    EXPECT_EQ(RecWord(tallies + 8), 0u);
    EXPECT_EQ(RecWord(tallies + 28), 0u);
    EXPECT_EQ(data->GetInventoryEntry(kInventoryKindList, 3, 0, 0)->item, 0);
    EXPECT_EQ(IsCategoryCompleted(data->Section(11), 4), 1);
    EXPECT_EQ(data->Section(17)[790], 9);
    EXPECT_EQ(data->Section(20)[100], 0);
    // Area 1 still holds the 9 that the live section has lost, so the finished play-through is
    // copied there before the sections are reset.
    EXPECT_EQ(data->SnapshotRecord(1)[game_data::kSectionInfo[20].offset + 100], 9);

    hero->health = 1;
    uint8_t* small = data->Section(10);
    RecPutWord(small + 76, 3);
    // Starting the premium adventure fills the health again, sets the difficulty to 1, clears the
    // word at byte 76 and puts the costume choices back to 255.
    data->PreparePremiumAdventure(true);
    EXPECT_EQ(hero->health, hero->maxHealth);
    EXPECT_EQ(data->Record()[game_data::kDifficultyAt], 1);
    EXPECT_EQ(RecWord(small + 76), 0u);
    EXPECT_EQ(GetCostumeChoice(small, 4), 255);
}

// The formation names of the string table, bound for one test and put back after it.
struct FormationTextsScope {
    const char* formations[4];
    const char* builtIn[3];
    FormationTextsScope() {
        // The tables hold pointers, so saving and restoring them copies the pointers and not the
        // texts.
        std::memcpy(formations, ChaseFormationTexts, sizeof formations);
        std::memcpy(builtIn, ChaseFormationShortTexts, sizeof builtIn);
        ChaseFormationTexts[0] = "RouteA";
        ChaseFormationTexts[1] = "RouteB";
        ChaseFormationTexts[2] = "RouteC";
        ChaseFormationTexts[3] = "RouteD";
        // The short table has three names only, so RouteD gets no built-in times.
        ChaseFormationShortTexts[0] = "RouteA";
        ChaseFormationShortTexts[1] = "RouteB";
        ChaseFormationShortTexts[2] = "RouteC";
    }
    ~FormationTextsScope() {
        std::memcpy(ChaseFormationTexts, formations, sizeof formations);
        std::memcpy(ChaseFormationShortTexts, builtIn, sizeof builtIn);
    }
};

TEST_F(GameRecordsTest, ANewGameKeepsTheBuiltInFormationTimesUnderTheirNames) {
    FormationTextsScope texts;
    // The reset must come after the names are bound, because it stores the built-in times under
    // the names it finds in the tables.
    data->ResetGameData();
    struct Case {
        const char* name;
        int32_t difficulty, rank, seconds;
    };
    for (const Case& c : {Case{"RouteA", 0, 0, 25}, Case{"RouteA", 2, 1, 55}, Case{"RouteB", 3, 2, 85},
                          Case{"RouteC", 1, 0, 40}, Case{"RouteD", 0, 0, 359999 / 60}}) {
        data->Record()[game_data::kDifficultyAt] = uint8_t(c.difficulty);
        // 359,999 / 60 is cut to 5,999, and times 60 that would be 359,940. The case therefore
        // serves as a mark for "no time" and is turned back into 359,999.
        const int32_t want = c.seconds == 359999 / 60 ? 359999 : c.seconds * 60;
        EXPECT_EQ(data->GetChaseRecordTime(c.name, c.rank), want) << c.name << " " << c.difficulty << " " << c.rank;
    }
    // A chase whose name could not be formed neither reads nor takes a formation's times.
    data->Record()[game_data::kDifficultyAt] = 0;
    EXPECT_EQ(data->GetChaseRecordTime("", 0), 359999);
    EXPECT_EQ(data->RecordChaseTime("", 60), -1);
    EXPECT_EQ(data->GetChaseRecordTime("RouteA", 0), 25 * 60);
}

TEST_F(GameRecordsTest, ABestTimeOfAFormationSetsTheStoryFlagOfItsName) {
    FormationTextsScope texts;
    zelk_test::ScenarioStateDesc d;
    // The position in the list is the bit number, so RouteB is bit 1 of group 0 and RouteD bit 2.
    d.groups.push_back({"MAIN", {"START", "RouteB", "RouteD", "OTHER"}});
    d.groups.push_back({"SPARE", {"S"}});
    d.namedFlags.assign(20, {1, 0});  // the named flags a new game sets lie elsewhere
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    ASSERT_TRUE(CScenarioState::IsReady());
    data->ResetGameData();
    data->Record()[game_data::kDifficultyAt] = 1;
    // At difficulty 1 the built-in best of RouteB is 40 seconds. 41 takes the second rank only;
    // the 30 below takes the first and sets the flag.
    EXPECT_EQ(data->RecordChaseTime("RouteB", 41 * 60), 1);  // not a best time: no flag
    EXPECT_EQ(CScenarioState::TestFlag(0, 1, 1), 0);
    EXPECT_EQ(data->RecordChaseTime("RouteB", 30 * 60), 0);
    EXPECT_EQ(CScenarioState::TestFlag(0, 1, 1), 1);
    EXPECT_EQ(CScenarioState::TestFlag(0, 2, 1), 0);
    EXPECT_EQ(data->GetChaseRecordTime("RouteB", 1), 40 * 60);  // the built-in best moved down
    // The name takes a free chase record, where any time ranks first, but no story flag belongs to
    // it.
    EXPECT_EQ(data->RecordChaseTime("Elsewhere", 60), 0);  // a formation outside the four sets nothing
    EXPECT_EQ(CScenarioState::TestFlag(0, 3, 1), 0);
    CScenarioState::Destroy();
}

TEST_F(GameRecordsTest, FreePlayStartsAtTheScenarioTheDayFlagTriggers) {
// The literal is split before each A because a hex escape takes in every hex digit that follows;
// unsplit, the letter would become part of the number.
#define PREMIUM(time) "COMMON_\x83v\x83\x8C\x83~\x83" "A\x83\x80\x83" "A\x83h\x83x\x83\x93\x83`\x83\x83\x81[" time
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"}});
    d.groups.push_back({"COMMON", {PREMIUM("\x92\x8B"), PREMIUM("\x96\xE9"), PREMIUM("\x97[")}});
#undef PREMIUM
    // The named flags all point at bit 13 of MAIN, away from the COMMON flags under test.
    d.namedFlags.assign(20, {0, 13});
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    ASSERT_TRUE(CScenarioState::IsReady());
    data->ResetGameData();
    CScenarioManager scenarios;
    // Setting flag (1, 0), the first name of COMMON, is what starts this scenario. The id set
    // below differs from it, so the change can be seen.
    scenarios.m_flagScenarios[{1, 0}] = 0x02000003;
    CScenarioManager* saved = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    CMissionStack::SetScenarioId(0x02000000);
    data->PreparePremiumAdventure(true);
    g_pScenarioManager = saved;
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000003u) << "the day flag's scenario is the current one";
    EXPECT_EQ(CScenarioState::Get()->hooksEnabled, 1u);
    CScenarioState::Destroy();  // the state reads the image this test owns
}

TEST_F(GameRecordsTest, CarryOverTakesTheListedFlagsFromTheFinishedPlayThrough) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "KEPT", "DROPPED", "EIGHT"}});
    d.groups.push_back({"CARRIED", {"X", "Y", "Z"}});
    d.groups.push_back({"SPARE", {"S"}});
    d.groups.push_back({"SEALED", {"VACT_\x95\x95\x88\xF3\x97p_1420", "OTHER"}});
    // Four names are pointed elsewhere below. Flags 0, 753 and 8 lead to bits of MAIN, and 1677 to
    // the group that is carried whole.
    d.namedFlags.assign(1700, {2, 0});  // unlisted names point at a flag nobody sets
    d.namedFlags[0] = {0, 0};
    d.namedFlags[753] = {0, 1};
    d.namedFlags[8] = {0, 3};
    d.namedFlags[1677] = {1, 0};  // one of the groups carried whole
    d.counters = {{"C0", 0, 100}, {"C1", 0, 100}};
    d.namedCounters = {{0, 0}, {1, 0}};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    ASSERT_TRUE(CScenarioState::IsReady());
    data->ResetGameData();
    for (auto [g, b] : {std::pair{0, 1}, {0, 2}, {1, 1}, {3, 0}, {3, 1}}) CScenarioState::SetFlag(g, b, 1);
    // Cleared on purpose: the case for 0/0 expects the old value, which is 0, and not merely some
    // flag left set.
    CScenarioState::SetFlag(0, 0, 0);
    CScenarioState::SetCounter(1, 42);
    CScenarioState::SetCounter(0, 7);

    data->CarryOverForNewGame();
    struct Case {
        int32_t group, bit, expect;
    };
    // Group 3 is not carried as a whole: bit 0 survives through its name, while bit 1, set just
    // the same, starts over. Bit 3 of group 0 was not set before and ends up as 1.
    const Case cases[] = {
        {0, 0, 0},  // named flag 0 keeps its value
        {0, 1, 1},  // named flag 753
        {0, 2, 0},  // not listed: starts over
        {0, 3, 1},  // named flag 8 is set
        {1, 1, 1},  // a group carried whole
        {3, 0, 1},  // found by its name
        {3, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CScenarioState::TestFlag(c.group, c.bit, 1), c.expect) << c.group << "/" << c.bit;
    // Both counters had a value, but only counter 1 is carried over; counter 0 starts again at 0.
    EXPECT_EQ(CScenarioState::GetCounter(1), 42);
    EXPECT_EQ(CScenarioState::GetCounter(0), 0);
    EXPECT_EQ(CScenarioState::Get()->useAlternate, 0u);
    CScenarioState::Destroy();
}

}  // namespace

TEST(MenuCursor, TheSlotsAreTheHandOverRecordsOfTheSettingsSnapshot) {
    CSystemData system;
    system.SetDefaults();
    CSystemData* saved = g_pSystemData;
    g_pSystemData = &system;
    // Removes a snapshot that might exist already, so that the first save really runs without one.
    DestroySettingsSnapshot();
    const int32_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SaveMenuCursor(1, values, 6);  // no snapshot: kept aside
    EXPECT_EQ(LoadMenuCursor(1)[5], 6);
    CreateSettingsSnapshot();
    // With a snapshot in place the cursor is read from its record, so the values kept aside are no
    // longer seen.
    EXPECT_EQ(LoadMenuCursor(1)[0], 0) << "the record is not valid yet";
    SaveMenuCursor(1, values, 8);  // the seventh and eighth do not fit
    EXPECT_EQ(IsHandOverRecordValid(1), 1);
    const int32_t* back = LoadMenuCursor(1);
    EXPECT_EQ(std::vector<int32_t>(back, back + kMenuCursorValues), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(IsHandOverRecordValid(1), 1) << "loading leaves the record";
    // The number of records is one past the last valid index, so the save is dropped and the load
    // answers zeros.
    SaveMenuCursor(kHandOverRecords, values, 6);  // outside the table
    EXPECT_EQ(LoadMenuCursor(kHandOverRecords)[0], 0);
    ClearHandOverRecords();
    EXPECT_EQ(LoadMenuCursor(1)[0], 0) << "a cleared record answers zeros";
    DestroySettingsSnapshot();
    g_pSystemData = saved;
}
