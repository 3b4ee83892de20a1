/*
 * Feeds hand-built lesson tables to the loader, checks the effects read from them, then applies
 * lessons to a set of stats and checks the arithmetic. A table travels from Row through the grid
 * and table writers into Deliver, which runs the loader's own arrival step, and then into Read,
 * which turns it into effects indexed by hostess and lesson. The later tests skip the table and
 * fill the effects directly. SetUp puts the shared random generator at 0, so draws repeat from run
 * to run.
 */
#include "src/minigame/02CabaIkusei/cabaiku_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/file/file_cabaiku.h"
#include "src/file/file_csv.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/wanderer/random15.h"
#include "tests/support/bin_table_writer.h"

namespace {

// Builds the 13 cells of one table row: the hostess, a filler, the lesson name and ten rising
// numbers. The first five numbers become outcome a and the last five outcome b, so a row starting
// at 10 gives a[0] = 10, b[0] = 15 and b[4] = 19.
std::vector<std::string> Row(const std::string& hostess, const char* lesson, int first) {
    std::vector<std::string> row = {hostess, "-", lesson};
    for (int k = 0; k < 10; ++k) row.push_back(std::to_string(first + k));
    return row;
}

class CabaikuTraining : public ::testing::Test {
protected:
    // A lesson may draw from the global generator, so a state left by an earlier test would change
    // its outcome.
    void SetUp() override { g_Random15State = 0; }
    // The lesson table as the loader takes it when the file arrives.
    static std::unique_ptr<CFileCabaikuTrainingParam> Deliver(std::string& bytes) {
        // The loader object points straight into the caller's string and makes no copy here, so
        // the string must outlive it and must not be resized while it is in use.
        auto param = std::make_unique<CFileCabaikuTrainingParam>(kCabaikuTrainingParamPath, 2, 0);
        param->externalBuffer = true;
        param->buffer = bytes.data();
        param->size = uint32_t(bytes.size());
        param->result = 1;
        param->loaded = true;
        param->OnLoaded(param->size, 1, 0);
        return param;
    }
    static void Read(std::unique_ptr<CFileCabaikuTrainingParam> param, CabaikuLessonEffect (&effects)[4][kCabaikuLessons]) {
        CabaikuReadTrainingEffects(*param, effects);
        // The bytes belong to the test's string, so the pointer is dropped before the loader
        // object is destroyed at the end of this function.
        param->buffer = nullptr;
    }
    CActionCabaikuManager clock;  // the club clock whose stress the lessons feed
};

// The array is left uninitialised on purpose of the last check: a zero for a lesson without a row
// has to be written by the reader. Hostess "3" with a first value of -20 gives a[1] = -20 + 1 =
// -19.
TEST_F(CabaikuTraining, TheEffectsComeFromTheFirstMatchingRowInEitherByteOrder) {
    const std::vector<std::vector<std::string>> rows = {
        Row("1", "雑学", 10), Row("1", "雑学", 500), {"", "", ""}, Row("x", "会話", 70), Row("3", "励ます", -20),
        Row("0", "身だしな", 90)};
    for (const bool bigEndian : {true, false}) {
        std::string bytes = zelk_test::write_bin_table(zelk_test::bin_text_grid(rows, 13), uint32_t(rows.size()),
                                                       bigEndian);
        CabaikuLessonEffect effects[4][kCabaikuLessons];
        Read(Deliver(bytes), effects);
        EXPECT_EQ(effects[1][1].a[0], 10) << "the first of two rows";
        EXPECT_EQ(effects[1][1].b[4], 19);
        EXPECT_EQ(effects[3][6].a[1], -19) << "rows after one holding neither key still count";
        EXPECT_EQ(effects[0][2].a[0], 70) << "a level cell that is no number reads as level 0";
        EXPECT_EQ(effects[0][0].a[0], 0) << "a name is compared whole";
        EXPECT_EQ(effects[2][3].b[0], 0) << "a missing row gives zeros";
    }
}

TEST_F(CabaikuTraining, ARefusedTableGivesZeros) {
    std::string bytes = zelk_test::write_bin_table(zelk_test::bin_text_grid({Row("0", "雑学", 1)}, 13), 1);
    // Cutting the file to 40 bytes leaves less than its header describes, so the loader keeps no
    // table.
    bytes.resize(40);
    CabaikuLessonEffect effects[4][kCabaikuLessons];
    // The 0x55 fill makes stale memory visible: the zeros expected below must come from the reader
    // even when there is no table at all.
    std::memset(effects, 0x55, sizeof effects);
    auto param = Deliver(bytes);
    EXPECT_EQ(param->table, nullptr);
    Read(std::move(param), effects);
    EXPECT_EQ(effects[3][6].b[4], 0);
    EXPECT_EQ(effects[0][1].a[0], 0);
}

TEST_F(CabaikuTraining, AHugeRowCountInTheHeaderIsRefusedRatherThanWalked) {
    const auto grid = zelk_test::bin_text_grid({Row("2", "会話", 40)}, 13);
    // The grid holds one row while the header claims billions. The second value is the largest
    // positive signed 32-bit number, so a check that merely catches negative counts would let it
    // through.
    for (const uint32_t claimed : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        std::string bytes = zelk_test::write_bin_table(grid, claimed);
        CabaikuLessonEffect effects[4][kCabaikuLessons];
        Read(Deliver(bytes), effects);
        EXPECT_EQ(effects[2][2].a[0], 0) << claimed;
    }
    // The same grid with an honest count of 1 is read normally, which shows that the count alone
    // caused the zeros above.
    std::string bytes = zelk_test::write_bin_table(grid, 1);
    CabaikuLessonEffect effects[4][kCabaikuLessons];
    Read(Deliver(bytes), effects);
    EXPECT_EQ(effects[2][2].a[0], 40);
}

TEST_F(CabaikuTraining, RepeatingTheLastLessonGivesOutcomeBAndItsLastTalk) {
    CabaikuLessonEffect effects[kCabaikuLessons] = {};
    // Outcomes a and b differ in sign for motivation, so the final stats show which one was
    // applied.
    effects[2] = {{100, 0, 0, 0, 10}, {-100, 0, 0, 0, 20}};
    for (int32_t lesson : {0, 2, 4, 6}) {
        CabaikuLessonStats stats = {10000, 0, 0, 0, 0, 10000};  // outcome A whenever a draw is made
        uint8_t last = uint8_t(lesson);
        const CabaikuLessonResult r = CabaikuApplyLesson(lesson, effects, &stats, &last);
        EXPECT_TRUE(r.outcomeB) << lesson;
        // The talk number depends on the result of the lesson, so the flags are rebuilt from what
        // CabaikuApplyLesson returned.
        const uint32_t flags = kCabTrainOutcomeB | (r.throughEntry ? kCabTrainThroughEntry : 0u);
        EXPECT_EQ(CabaikuLessonTalkNumber(lesson, 2, flags), CabaikuLessonTalkBase(lesson) + 2) << lesson;
        EXPECT_EQ(CabaikuLessonTalkNumber(lesson, 1, flags), 25) << lesson;
    }
    // Lesson 2 repeats the last one, so outcome b applies: motivation 5000 - 100 = 4900 and talk
    // 5000 + 20 = 5020.
    CabaikuLessonStats stats = {5000, 0, 0, 0, 5000, 10000};
    uint8_t last = 2;
    CabaikuApplyLesson(2, effects, &stats, &last);
    EXPECT_EQ(stats.motivation, 4900);
    EXPECT_EQ(stats.talk, 5020);
}

TEST_F(CabaikuTraining, FreeTimeAndRelaxationLeadToTalk24) {
    CabaikuLessonEffect effects[kCabaikuLessons] = {};
    struct Case {
        int32_t lesson;
        int32_t secondTalk;
    };
    for (const Case c : {Case{3, 24}, Case{5, 24}, Case{0, 25}, Case{6, 25}}) {
        CabaikuLessonStats stats = {5000, 5000, 0, 0, 0, 0};
        // 255 matches no lesson, so none of these cases counts as a repeat.
        uint8_t last = 255;
        const CabaikuLessonResult r = CabaikuApplyLesson(c.lesson, effects, &stats, &last);
        EXPECT_EQ(last, c.lesson);
        EXPECT_EQ(CabaikuLessonTalkNumber(c.lesson, 1, r.throughEntry ? kCabTrainThroughEntry : 0u), c.secondTalk);
    }
}

TEST_F(CabaikuTraining, ASkillAtTheTopStaysAndStressFeedsTheClock) {
    CabaikuLessonEffect effects[kCabaikuLessons] = {};
    // Both outcomes are equal, so the result does not depend on which is chosen. Looks and
    // intelligence stand at 10000 and ignore the -500, while talk at 9000 drops to 8500.
    effects[0] = {{-300, 1000, -500, -500, -500}, {-300, 1000, -500, -500, -500}};
    effects[4] = {{0, -4000, 0, 0, 0}, {0, -4000, 0, 0, 0}};
    CabaikuLessonStats stats = {5000, 2000, 10000, 10000, 9000, 0};
    uint8_t last = 0;
    CabaikuApplyLesson(0, effects, &stats, &last);
    EXPECT_EQ(stats.looks, 10000);
    EXPECT_EQ(stats.intelligence, 10000);
    EXPECT_EQ(stats.talk, 8500);
    EXPECT_EQ(stats.motivation, 4700);
    // 1000 + trunc(1000 / 10000 x 10000 x -0.1) = 900.
    EXPECT_EQ(stats.stress, 2900);
    // The clock is not passed to CabaikuApplyLesson, yet it receives the same scaled 900 that was
    // added to the hostess's stress.
    EXPECT_EQ(clock.GetStressToday(), 900);
    last = 4;
    // The -4000 exceeds both the 2900 of the hostess and the 900 of the clock, so each stops at 0
    // instead of going negative.
    CabaikuApplyLesson(4, effects, &stats, &last);
    EXPECT_EQ(stats.stress, 0);
    EXPECT_EQ(clock.GetStressToday(), 0) << "the clock's stress never drops below 0";
}

TEST_F(CabaikuTraining, ALessonAboveSixChangesNothingButIsRecorded) {
    CabaikuLessonEffect effects[kCabaikuLessons] = {};
    CabaikuLessonStats stats = {1, 2, 3, 4, 5, 6};
    uint8_t last = 0;
    // Lesson 9 has no effects to look up, so the stats must stay as they are, but the last lesson
    // is still overwritten and a following repeat check would compare with 9.
    CabaikuApplyLesson(9, effects, &stats, &last);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(stats.motivation, 1);
    EXPECT_EQ(stats.talk, 5);
}

}  // namespace
