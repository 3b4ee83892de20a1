/*
 * Covers the scenario flags that show each hole's area, two small course rules, and the byte
 * layout of the golf block inside the save record. The area tests work on global named flags,
 * which the fixture clears on both sides. The layout tests write through CSaveData or
 * GolfSaveBlock and read the raw record at fixed offsets, so moving a field breaks them even if
 * writer and reader still agree. Other tests put a GolfSaveBlock on a plain byte array to check
 * the limits applied on reading and counting.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {

using namespace mng_golf;

// Puts the bytes together by hand, lowest first, so the result does not depend on the byte order
// of the machine.
uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Bit i stands for hole i + 1, so hole 3 alone gives 1 << 2 = 4.
int32_t AreasSet() {
    int32_t mask = 0;
    for (int32_t i = 0; i < kGolfHoleCount; ++i)
        if (CScenarioState::IsFlagSetByName(kHoleAreaFlags[i]) != 0) mask |= 1 << i;
    return mask;
}

// The flags outlive a test, so they are cleared before it and again after it.
class GolfCourseAreas : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : kHoleAreaFlags) SetScenarioFlagByName(n, 0);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(GolfCourseAreas, EachHoleShowsOnlyItsOwnAreaAndOtherNumbersTheFirst) {
    struct Case {
        int32_t hole;
        int32_t mask;
    } cases[] = {{1, 1}, {3, 1 << 2}, {9, 1 << 8}, {0, 1}, {10, 1}, {-1, 1}};
    CGolfCourse course;
    // With all flags set first, SetHoleArea has to clear the other eight as well as set its own.
    for (int32_t i = 0; i < kGolfHoleCount; ++i) SetScenarioFlagByName(kHoleAreaFlags[i], 1);
    for (const auto& c : cases) {
        course.SetHoleArea(c.hole);
        EXPECT_EQ(AreasSet(), c.mask) << c.hole;
    }
}

TEST_F(GolfCourseAreas, TheStartAreaLeavesTheOthersAndTheCourseClearsAllWhenItGoes) {
    {
        CGolfCourse course;
        SetScenarioFlagByName(kHoleAreaFlags[4], 1);
        course.ShowStartArea();
        // Hole 5's flag survives ShowStartArea, which gives 1 + 16 = 17, whereas SetHoleArea(9)
        // then leaves 256 alone.
        EXPECT_EQ(AreasSet(), 1 | 1 << 4);
        course.SetHoleArea(9);
        EXPECT_EQ(AreasSet(), 1 << 8);
    }
    // The inner block has ended, so the course's destructor has run and must have cleared the
    // flags.
    EXPECT_EQ(AreasSet(), 0);
}

TEST(GolfCourseTables, TheParsOfTheNineHolesMakeThirtySix) {
    int32_t total = 0;
    // The table is indexed by hole number from 1, which leaves entry 0 as a filler of 0.
    for (int32_t hole = 1; hole <= kGolfHoleCount; ++hole) total += kHolePar[hole];
    EXPECT_EQ(total, 36);
    EXPECT_EQ(kHolePar[0], 0);
}

TEST(GolfEntity, TheBallShowsUpToTheScreensBoundOfTwoThousandPixels) {
    // Both ends count as inside: 0 and 2000 are shown, while -0.5 and 2000.5 are not.
    struct Case {
        float x, y;
        bool shown;
    } cases[] = {{2000.0f, 10.0f, true}, {2000.5f, 10.0f, false}, {-0.5f, 10.0f, false}, {0.0f, 0.0f, true},
                 {10.0f, 2000.0f, true}, {10.0f, 2000.5f, false}, {10.0f, -0.5f, false}};
    for (const auto& c : cases) EXPECT_EQ(IsWithinGolfScreen(c.x, c.y), c.shown) << c.x << ", " << c.y;
}

struct FieldCase {
    uint32_t at;  // in the record
    uint32_t bytes;
    uint32_t value;
};
constexpr FieldCase kNewGameFields[] = {
    {0x12018, 4, 1},           // block version
    {0x1201C, 1, 0},           {0x1201D, 1, 0}, {0x1201E, 1, 0},  // gear levels: the best of each
    {0x12020, 4, 99},          // no best score
    {0x12024, 1, 0},           {0x12028, 4, 0}, {0x12030, 4, 0}, {0x12038, 4, 0},  // no distance records
    {0x12040, 4, 0xFFFFFFFFu},  // no best points
    {0x12046, 2, 0},           {0x12048, 2, 0}, {0x1204A, 2, 0}, {0x1204C, 2, 0},
    {0x1204E, 1, 0},           {0x12050, 4, 0}, {0x12054, 4, 0},  // rental club set and ball
};

// Reads one or two bytes as asked; any other width is read as four.
uint32_t Field(const uint8_t* record, const FieldCase& f) {
    const uint8_t* p = record + f.at;
    return f.bytes == 1 ? p[0] : f.bytes == 2 ? uint32_t(p[0] | p[1] << 8) : Word(p);
}

TEST(GolfSaveBlockLayout, ANewGameStartsFromTheEmptyRecordsAndTheRentalGear) {
    CSaveData save;
    // The fill pattern makes a byte that the reset does not write show up as 0xAB instead of
    // passing as zero.
    std::memset(save.Record() + kGolfSaveBlockAt, 0xAB, kGolfSaveRegionBytes);
    save.ResetGameData();
    for (const FieldCase& f : kNewGameFields) EXPECT_EQ(Field(save.Record(), f), f.value) << std::hex << f.at;
    for (uint32_t i = kGolfSaveBlockBytes; i < kGolfSaveRegionBytes; ++i)
        ASSERT_EQ(save.Record()[kGolfSaveBlockAt + i], 0) << "reserved byte " << i;

    uint8_t region[kGolfSaveRegionBytes];
    // This pattern differs from the 0xAB above, so a byte that neither reset writes makes the
    // comparison fail.
    std::memset(region, 0xCD, sizeof(region));
    ResetGolfSaveRegion(region);
    EXPECT_EQ(std::memcmp(region, save.Record() + kGolfSaveBlockAt, sizeof(region)), 0);
}

TEST(GolfSaveBlockLayout, WritersLandOnTheirOffsetsLittleEndian) {
    CSaveData save;
    save.ResetGameData();
    CSaveData* saved = g_pSaveData;
    // GetGolfSaveBlock takes its record from this global, so it points at the local save for the
    // writes and is put back before the checks.
    g_pSaveData = &save;
    GolfSaveBlock block = GetGolfSaveBlock();
    block.SetGearLevels(1, 2, 3);
    block.SetBestScore(-7, 2);
    block.SetDistanceRecord(kGolfLongestChipIn, 12.5f, 3);
    block.SetBestPoints(1234, 1);
    block.SetGearItems(1046, 1048);
    block.CountHole(kGolfEagleAt);
    g_pSaveData = saved;
    // -7 is stored as 0xFFFFFFF9, and 12.5 as its float bits, 0x41480000. The eagle counter takes
    // two bytes, which hold 1 after a single count.
    const FieldCase written[] = {{0x1201C, 1, 1},    {0x1201D, 1, 2},    {0x1201E, 1, 3},
                                 {0x12020, 4, uint32_t(-7)}, {0x12024, 1, 2}, {0x12038, 4, 0x41480000u},
                                 {0x1203C, 1, 3},    {0x12040, 4, 1234}, {0x12044, 1, 1},
                                 {0x1204A, 2, 1},    {0x12050, 4, 1046}, {0x12054, 4, 1048}};
    for (const FieldCase& f : written) EXPECT_EQ(Field(save.Record(), f), f.value) << std::hex << f.at;
}

TEST(GolfSaveBlockLayout, SavedGearLevelsOutsideTheTablesReadAsTheFirstLevel) {
    uint8_t bytes[kGolfSaveBlockBytes] = {};
    GolfSaveBlock block(bytes);
    const struct {
        uint8_t saved;
        int32_t read;
    } cases[] = {{0, 0}, {4, 4}, {5, 0}, {200, 0}, {255, 0}};
    for (const auto& c : cases) {
        // The same byte goes into all three fields, since each reader has to apply the range 0 to
        // 4 by itself.
        bytes[kGolfClubLevelAt] = bytes[kGolfSpinLevelAt] = bytes[kGolfLieLevelAt] = c.saved;
        EXPECT_EQ(block.ClubLevel(), c.read) << int(c.saved);
        EXPECT_EQ(block.SpinLevel(), c.read) << int(c.saved);
        EXPECT_EQ(block.LieLevel(), c.read) << int(c.saved);
    }
}

TEST(GolfSaveBlockLayout, CountersStopAtTheirCaps) {
    uint8_t bytes[kGolfSaveBlockBytes] = {};
    GolfSaveBlock block(bytes);
    bytes[kGolfPlayCountAt] = 9;
    EXPECT_EQ(block.CountGame(), 10);
    EXPECT_EQ(block.CountGame(), 10);
    // 998 is 0x03E6, stored as E6 then 03. The first count reaches 999 and the second must leave
    // it there.
    bytes[kGolfBirdieAt] = 998 & 0xFF;
    bytes[kGolfBirdieAt + 1] = 998 >> 8;
    block.CountHole(kGolfBirdieAt);
    block.CountHole(kGolfBirdieAt);
    EXPECT_EQ(block.Counter(kGolfBirdieAt), 999);
    // A block without memory still answers: reads give the empty default, and counting returns 0
    // and writes nothing.
    GolfSaveBlock none(nullptr);
    EXPECT_EQ(none.BestScore(), kGolfNoBestScore);
    EXPECT_EQ(none.CountGame(), 0);
}

}  // namespace
