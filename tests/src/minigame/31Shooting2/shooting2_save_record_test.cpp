// The second gallery's ranking record: the preset table, placing and inserting runs, the counters and the
// completion query that validates the record first.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "src/minigame/31Shooting2/shooting2_save_record.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "tests/support/shooting2_record_writer.h"

using namespace MGShooting;
namespace w = shooting2_record_writer;

namespace {

// Digit 0 is the low one and digit 1 the high one. Both are stored raw, with no carry and no range
// check.
MGShooting2Score Score2(uint32_t low, uint32_t high = 0) {
    MGShooting2Score s;
    s.m_digit[0] = low, s.m_digit[1] = high;
    return s;
}

// Every test runs on a fresh CSaveData put in place of the global one. SetUp must swap the pointer
// before it calls Get, because the record's address is computed from g_pSaveData. TearDown puts
// the old pointer back while data is still alive, so the global does not dangle once the fixture
// is destroyed.
class Shooting2SaveRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pSaveData;
        data = std::make_unique<CSaveData>();
        g_pSaveData = data.get();
        savedRunCounted = MGShooting2SaveRecord::s_runCounted;
        // The flag is static and would carry over from an earlier test; CountRun's expected total
        // of 1 needs it to start clear.
        MGShooting2SaveRecord::s_runCounted = false;
        record = MGShooting2SaveRecord::Get();
    }
    void TearDown() override {
        g_pSaveData = saved;
        MGShooting2SaveRecord::s_runCounted = savedRunCounted;
    }
    CSaveData* saved = nullptr;
    bool savedRunCounted = false;
    std::unique_ptr<CSaveData> data;
    uint8_t* record = nullptr;
};

TEST_F(Shooting2SaveRecordTest, SitsInsideSection39AfterItsHeader) {
    // The two addresses agree only if section 39 begins at byte 78724 of the record, with a header
    // of four bytes.
    EXPECT_EQ(record, g_pSaveData->Record() + 78728);
    EXPECT_EQ(record, g_pSaveData->Section(39) + 4);
}

TEST_F(Shooting2SaveRecordTest, UnsetRecordGetsThePresetRankingAndAValidOneStays) {
    // Validity is the exact value 1, not merely nonzero: 0, 2 and all ones must each lead to the
    // preset.
    for (uint32_t validity : {0u, 2u, 0xFFFFFFFFu}) {
        // The 0xAB fill makes a field that Validate forgets to write show up, where a zero fill
        // would hide it.
        std::memset(record, 0xAB, MGShooting2SaveRecord::kSize);
        w::Put32(record, validity);
        MGShooting2SaveRecord::Validate();
        EXPECT_EQ(w::Get32(record), 1u);
        // 32 is one past the last place, 31, and stands for no place reached yet.
        EXPECT_EQ(MGShooting2SaveRecord::GetBestPlace(), 32u);
        EXPECT_EQ(MGShooting2SaveRecord::GetHighestLevel(), 0u);
        EXPECT_EQ(MGShooting2SaveRecord::GetPlayCount(), 0u);
        EXPECT_EQ(w::Get32(record + 532), 0u);
        struct Want { int32_t place; uint32_t score; int32_t level; };
        // Preset scores fall by 20000 a place, so place 9 holds 1000000 - 9 * 20000 = 820000. The
        // places are picked on both sides of a level change, such as 9 and 10, and at both ends of
        // the table.
        for (const Want& c : {Want{0, 1000000, 36}, Want{9, 820000, 36}, Want{10, 800000, 33}, Want{14, 720000, 30},
                              Want{17, 660000, 29}, Want{23, 540000, 27}, Want{30, 400000, 25}, Want{31, 380000, 25}}) {
            const w::Row row = w::Read(record, c.place);
            EXPECT_EQ(row.kind, 0) << c.place;
            EXPECT_EQ(row.low, c.score) << c.place;
            EXPECT_EQ(row.high, 0u) << c.place;
            EXPECT_EQ(row.level, c.level) << c.place;
        }
    }
    // A row is kind, level, low digit, high digit. This one differs from the preset's first place,
    // so its survival shows that Validate left the valid record alone.
    const w::Row rows[1] = {{1, 3, 5, 0}};
    w::Write(record, rows, 1, 7, 9, 2, 4);
    MGShooting2SaveRecord::Validate();
    EXPECT_EQ(w::Read(record, 0).low, 5u);
    EXPECT_EQ(MGShooting2SaveRecord::GetBestPlace(), 7u);
}

TEST_F(Shooting2SaveRecordTest, PlacesGoBelowEqualScoresAndCompareDigitsUnsigned) {
    w::Row rows[32];
    // The low digits lie above 2^31 on purpose, so that a signed compare or a signed difference
    // would order them wrongly.
    for (int32_t i = 0; i < 32; ++i) rows[i] = {0, 0, 3000000000u - 10u * uint32_t(i), 0};
    rows[0] = {0, 0, 5, 1};  // a high digit beats every low one
    w::Write(record, rows, 32);
    struct Case { uint32_t low, high, want; };
    // Place 0 is now (5, high 1) and place i holds 3000000000 - 10i, down to 2999999690 at place
    // 31. For a score of 100, the 32-bit difference to place 31 read as signed is +1294967706,
    // which would rank it; the unsigned compare returns 32.
    constexpr Case kCases[] = {
        {6, 1, 0},
        {5, 1, 1},                     // equal to place 0: below it
        {4, 1, 1},
        {3000000000u - 10u, 0, 2},     // tie with place 1 goes below it
        {3000000000u - 310u, 0, 32},   // tie with place 31: not ranked
        {3000000000u - 309u, 0, 31},
        {100, 0, 32},                  // 2^31 or more below: unsigned compare keeps it last
        {0, 2, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(MGShooting2SaveRecord::FindPlace(Score2(c.low, c.high)), c.want) << c.low;
}

TEST_F(Shooting2SaveRecordTest, InsertShiftsDownAndPlace31OnlyOverwrites) {
    w::Row rows[32];
    // Level and score both encode the original place, so a shifted row can be recognised: 998 is
    // old place 2 and 970 is old place 30.
    for (int32_t i = 0; i < 32; ++i) rows[i] = {0, i, uint32_t(1000 - i), 0};
    w::Write(record, rows, 32);
    MGShooting2RankEntry e;
    MGShooting2SaveRecord::MakeEntry(e, 12, Score2(777, 3), 1);
    EXPECT_TRUE(MGShooting2SaveRecord::InsertEntry(2, e));
    EXPECT_EQ(w::Read(record, 1).low, 999u);
    const w::Row put = w::Read(record, 2);
    EXPECT_EQ(put.kind, 1);
    EXPECT_EQ(put.level, 12);
    EXPECT_EQ(put.low, 777u);
    EXPECT_EQ(put.high, 3u);
    EXPECT_EQ(w::Read(record, 3).low, 998u);
    EXPECT_EQ(w::Read(record, 31).low, 970u);  // old place 31 (969) fell out

    // Nothing lies below place 31, so no row moves: place 30 keeps 971, which the first insert had
    // brought down from place 29.
    EXPECT_TRUE(MGShooting2SaveRecord::InsertEntry(31, e));
    EXPECT_EQ(w::Read(record, 30).low, 971u);
    EXPECT_EQ(w::Read(record, 31).low, 777u);
    EXPECT_FALSE(MGShooting2SaveRecord::InsertEntry(32, e));
    // Entries start after the 4-byte validity word and take 16 bytes each, which puts place 31 at
    // offset 500. The place is unsigned, so -1 arrives as 0xFFFFFFFF and is refused by the same
    // upper limit as 32.
    EXPECT_EQ(MGShooting2SaveRecord::GetEntry(31), record + 4 + 16 * 31);
    EXPECT_EQ(MGShooting2SaveRecord::GetEntry(32), nullptr);
    EXPECT_EQ(MGShooting2SaveRecord::GetEntry(0xFFFFFFFFu), nullptr);
}

TEST_F(Shooting2SaveRecordTest, CountersNoteAndSaturate) {
    // The play count starts one below its maximum: the first CountPlay reaches it and the second
    // must hold it there instead of wrapping to 0.
    w::Write(record, nullptr, 0, 32, 0xFFFFFFFEu, 0, 10);
    EXPECT_EQ(MGShooting2SaveRecord::CountPlay(), 0xFFFFFFFFu);
    EXPECT_EQ(MGShooting2SaveRecord::CountPlay(), 0xFFFFFFFFu);
    // Two calls count one run, since a run may be counted once until s_runCounted is cleared.
    MGShooting2SaveRecord::CountRun();
    MGShooting2SaveRecord::CountRun();
    EXPECT_EQ(MGShooting2SaveRecord::GetRunCount(), 1u);
    // A smaller place is better, so 5 replaces 32 and the later 9 changes nothing. NoteLevel below
    // works the other way and keeps the larger value.
    EXPECT_EQ(MGShooting2SaveRecord::NoteBestPlace(32), 32u);
    EXPECT_EQ(MGShooting2SaveRecord::NoteBestPlace(5), 5u);
    EXPECT_EQ(MGShooting2SaveRecord::NoteBestPlace(9), 5u);
    EXPECT_EQ(MGShooting2SaveRecord::NoteLevel(3), 10u);
    EXPECT_EQ(MGShooting2SaveRecord::NoteLevel(11), 11u);
    EXPECT_EQ(MGShooting2SaveRecord::GetHighestLevel(), 11u);
}

TEST_F(Shooting2SaveRecordTest, CompletionQueryValidatesBeforeReadingTheLevel) {
    std::memset(record, 0, MGShooting2SaveRecord::kSize);
    // Offset 528 is the level field. The zeroed validity word marks the record as unset, so this
    // 40 must be wiped before it is read.
    w::Put32(record + 528, 40);  // garbage in an unset record
    EXPECT_EQ(GetGalleryCountB(), 0u);
    EXPECT_EQ(w::Get32(record), 1u);
    EXPECT_EQ(w::Read(record, 0).low, 1000000u);
    // The record is valid by now, so the next query must return the stored level rather than apply
    // the preset again.
    MGShooting2SaveRecord::NoteLevel(23);
    EXPECT_EQ(GetGalleryCountB(), 23u);
    EXPECT_TRUE(HasGalleryCountB());
}

}  // namespace
