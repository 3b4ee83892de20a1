// The gallery's ranking record: placing and inserting runs, the preset table, the counters and the
// completion query that validates the record first.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/minigame/26Shooting/shooting_save_record.h"
#include "src/minigame/shooting_record.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"

using namespace MGShooting;

namespace {

// The bytes are joined lowest first, so the result doesn't depend on the host's byte order or on
// the alignment of p. Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
uint32_t LoadWord(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Digit 3 weighs most and digit 0 least, so a score given by d0 alone is a plain 32-bit number
// with the higher digits at zero.
MGShootingScore ScoreOf(uint32_t d0, uint32_t d1 = 0, uint32_t d2 = 0, uint32_t d3 = 0) {
    MGShootingScore s;
    s.m_digit[0] = d0, s.m_digit[1] = d1, s.m_digit[2] = d2, s.m_digit[3] = d3;
    return s;
}

class ShootingSaveRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pSaveData;
        data = std::make_unique<CSaveData>();
        // The global has to point at the fresh data before Get() runs below, since the record lies
        // inside the save data. The record pointer is borrowed and lives only as long as data
        // does.
        g_pSaveData = data.get();
        savedRunCounted = MGShootingSaveRecord::s_runCounted;
        // This flag is static and outlives a test. Left set, it would keep CountRun from counting.
        MGShootingSaveRecord::s_runCounted = false;
        record = MGShootingSaveRecord::Get();
    }
    void TearDown() override {
        g_pSaveData = saved;
        MGShootingSaveRecord::s_runCounted = savedRunCounted;
    }
    CSaveData* saved = nullptr;
    bool savedRunCounted = false;
    std::unique_ptr<CSaveData> data;
    uint8_t* record = nullptr;
};

TEST_F(ShootingSaveRecordTest, SitsInsideSection36AfterItsHeader) {
    EXPECT_EQ(record, g_pSaveData->Record() + 75880);
    // Both checks together put the start of section 36 at byte 75876 of the save record.
    EXPECT_EQ(record, g_pSaveData->Section(36) + 4);
}

TEST_F(ShootingSaveRecordTest, FreshOrOldRecordGetsThePresetRankingAndOthersStay) {
    for (uint32_t validity : {0u, 1u}) {
        // The filler makes any field that the rebuild skips read back as 0xABABABAB instead of a
        // believable zero.
        std::memset(record, 0xAB, MGShootingSaveRecord::kSize);
        std::memset(record, 0, 4);
        record[0] = uint8_t(validity);
        MGShootingSaveRecord::Validate();
        EXPECT_EQ(LoadWord(record), 2u);
        // 32 is one past the last place, 31, and means that no place has been reached yet.
        EXPECT_EQ(MGShootingSaveRecord::GetBestPlace(), 32);
        EXPECT_EQ(MGShootingSaveRecord::GetPlayCount(), 0);
        EXPECT_EQ(MGShootingSaveRecord::GetHighestLevel(), 0);
        // These are the first and last places of each level band. Scores fall by 20000 a place:
        // place 13 holds 1000000 - 13 * 20000 = 740000.
        const struct { int32_t place, level; uint32_t score; } rows[] = {
            {0, 36, 1000000}, {9, 36, 820000}, {10, 33, 800000}, {13, 33, 740000}, {14, 30, 720000},
            {16, 30, 680000}, {17, 29, 660000}, {22, 29, 560000}, {23, 27, 540000}, {29, 27, 420000},
            {30, 25, 400000}, {31, 25, 380000}};
        for (const auto& row : rows) {
            // A 4-byte validity word comes first, then 24 bytes an entry: kind, level and four
            // score digits. Place 31 starts at 748 and ends at 772, where the best place is kept.
            const uint8_t* at = record + 4 + 24 * row.place;
            EXPECT_EQ(LoadWord(at), 0u) << row.place;
            EXPECT_EQ(LoadWord(at + 4), uint32_t(row.level)) << row.place;
            EXPECT_EQ(LoadWord(at + 8), row.score) << row.place;
            EXPECT_EQ(LoadWord(at + 12) | LoadWord(at + 16) | LoadWord(at + 20), 0u) << row.place;
        }
    }
    // Only the low byte changes, so the validity word goes from 2 to 7. A rebuild would set the
    // play count back to 0, so the 5 surviving shows that none took place.
    record[0] = 7;
    record[776] = 5;
    MGShootingSaveRecord::Validate();
    EXPECT_EQ(record[0], 7);
    EXPECT_EQ(MGShootingSaveRecord::GetPlayCount(), 5);
}

// Unlike Validate, this check leaves a validity word of 0 alone.
TEST_F(ShootingSaveRecordTest, TheOldRecordCheckRebuildsOnlyAValidityWordOf1) {
    const struct {
        uint8_t validity;
        bool rebuilt;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        std::memset(record, 0xAB, MGShootingSaveRecord::kSize);
        std::memset(record, 0, 4);
        record[0] = c.validity;
        MGShootingSaveRecord::ValidateOld();
        EXPECT_EQ(LoadWord(record), c.rebuilt ? 2u : c.validity) << int(c.validity);
        EXPECT_EQ(LoadWord(record + 772), c.rebuilt ? 32u : 0xABABABABu) << int(c.validity);
    }
}

TEST_F(ShootingSaveRecordTest, AnEntryOutsideTheTableReadsAsEmptyNotTheCountersAfterIt) {
    MGShootingSaveRecord::Initialise();
    // Nonzero counters make a stray read visible: an entry 32 would start at byte 772 and show the
    // best place, 32, as its kind and the play count, 1, as its level.
    MGShootingSaveRecord::NoteLevel(9);
    MGShootingSaveRecord::CountPlay();
    for (int32_t place : {-1, 32, 33}) {
        const MGShootingRankEntry e = MGShootingSaveRecord::GetEntry(place);
        EXPECT_EQ(e.kind, 0) << place;
        EXPECT_EQ(e.level, 0) << place;
        for (uint32_t d : e.score.m_digit) EXPECT_EQ(d, 0u) << place;
    }
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(31).score.m_digit[0], 380000u);
}

TEST_F(ShootingSaveRecordTest, FindPlaceRanksBelowEqualScores) {
    MGShootingSaveRecord::Initialise();
    // The place found is the first whose score is strictly lower, or 32 when there is none. Place
    // 5 holds 900000, so one point more takes that place.
    const struct { MGShootingScore score; int32_t place; } cases[] = {
        {ScoreOf(900000), 6},             // equal to place 5: goes below it
        {ScoreOf(900001), 5},
        {ScoreOf(380000), 32},            // equal to the last place: not ranked
        {ScoreOf(380001), 31},
        {ScoreOf(0), 32},
        {ScoreOf(0, 1), 0},               // a higher digit wins whatever digit 0 says
        {ScoreOf(4294967289u), 0},        // digit 0 compared unsigned, not by a signed difference
        {ScoreOf(0, 0, 0, 4294967289u), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MGShootingSaveRecord::FindPlace(c.score), c.place) << c.score.m_digit[0];
}

TEST_F(ShootingSaveRecordTest, FindPlaceComparesDigitZeroUnsignedAcrossTheSignBoundary) {
    MGShootingSaveRecord::Initialise();
    // Entry 0 holds 3,000,000,000: a signed difference with 1 would call it negative and rank 1 above it.
    MGShootingRankEntry top;
    top.score = ScoreOf(3000000000u);
    // Inserting 32 times at the top pushes out every preset entry, so the 32 expected below means
    // that the score lost to the whole table.
    for (int32_t i = 0; i < 32; ++i) MGShootingSaveRecord::InsertEntry(0, top);
    EXPECT_EQ(MGShootingSaveRecord::FindPlace(ScoreOf(1)), 32);
    EXPECT_EQ(MGShootingSaveRecord::FindPlace(ScoreOf(3000000001u)), 0);
}

TEST_F(ShootingSaveRecordTest, InsertShiftsTheRestAndDropsTheLast) {
    MGShootingSaveRecord::Initialise();
    MGShootingRankEntry run;
    run.kind = 1;
    run.level = 7;
    run.score = ScoreOf(900000);
    EXPECT_EQ(MGShootingSaveRecord::InsertEntry(6, run), 1);
    // InsertEntry moves only the places from 6 down: 880000 goes from 6 to 7, 400000 from 30 to
    // 31, and the old last score, 380000, drops out.
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(5).score.m_digit[0], 900000u);
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(6).kind, 1);
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(6).level, 7);
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(7).score.m_digit[0], 880000u);
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(31).score.m_digit[0], 400000u);

    MGShootingSaveRecord::Initialise();
    // InsertEntry compares no scores: 900000 goes in below 400000 here. Keeping the table sorted
    // is up to the caller, who gets the place from FindPlace.
    EXPECT_EQ(MGShootingSaveRecord::InsertEntry(31, run), 1);
    for (int32_t i = 0; i < 31; ++i) EXPECT_EQ(MGShootingSaveRecord::GetEntry(i).kind, 0) << i;
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(30).score.m_digit[0], 400000u);
    EXPECT_EQ(MGShootingSaveRecord::GetEntry(31).kind, 1);

    // The copy covers the counters as well as the table, so a refused place must leave every byte
    // as it was.
    std::vector<uint8_t> before(record, record + MGShootingSaveRecord::kSize);
    EXPECT_EQ(MGShootingSaveRecord::InsertEntry(32, run), 0);
    EXPECT_EQ(MGShootingSaveRecord::InsertEntry(-1, run), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), record));
}

TEST_F(ShootingSaveRecordTest, BestPlaceLevelAndCounters) {
    MGShootingSaveRecord::Initialise();
    EXPECT_EQ(MGShootingSaveRecord::NoteBestPlace(32), 32);
    EXPECT_EQ(MGShootingSaveRecord::NoteBestPlace(7), 7);
    // The best place only moves towards 0 and the highest level only upwards. Both calls return
    // the value kept, not the one passed in.
    EXPECT_EQ(MGShootingSaveRecord::NoteBestPlace(12), 7);
    EXPECT_EQ(MGShootingSaveRecord::NoteLevel(0 + 1), 1);  // a run ending on level 0 stores 1
    EXPECT_EQ(MGShootingSaveRecord::NoteLevel(4), 4);
    EXPECT_EQ(MGShootingSaveRecord::NoteLevel(2), 4);
    MGShootingSaveRecord::CountPlay();
    MGShootingSaveRecord::CountPlay();
    MGShootingSaveRecord::CountRun();
    // The second call adds nothing because s_runCounted is set by then, while CountPlay counts
    // every call.
    MGShootingSaveRecord::CountRun();
    EXPECT_EQ(MGShootingSaveRecord::GetPlayCount(), 2);
    EXPECT_EQ(MGShootingSaveRecord::GetRunCount(), 1);
    EXPECT_EQ(LoadWord(record + 776), 2u);
    EXPECT_EQ(LoadWord(record + 780), 1u);
    EXPECT_EQ(LoadWord(record + 784), 4u);
    EXPECT_EQ(LoadWord(record + 772), 7u);
}

TEST_F(ShootingSaveRecordTest, CompletionQueryValidatesBeforeReading) {
    // A fresh game data record: the query sees the preset record, whose highest level is 0.
    EXPECT_EQ(GetGalleryCountA(), 0u);
    // The query has written the preset record itself, so the level noted next lands in a valid
    // record and the second query doesn't wipe it.
    EXPECT_EQ(LoadWord(record), 2u);
    MGShootingSaveRecord::NoteLevel(12);
    EXPECT_EQ(GetGalleryCountA(), 12u);
}

}  // namespace
