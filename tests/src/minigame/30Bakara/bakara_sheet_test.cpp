// A customer's score sheet: entries, wins, the two run counters, its capacity and the win ratio.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/minigame/30Bakara/bakara_record_sheet.h"

using namespace mng_bakara;

TEST(BakaraSheetCounters, RunsOfWinsAndLossesAreCountedFromTheSecondEntry) {
    struct Row {
        std::string lost;  // one char per push: '0' won, '1' lost
        uint32_t wins, winRepeat, lossRepeat;
    };
    const Row rows[] = {
        {"0", 1, 0, 0},      {"1", 0, 0, 0},        // the first push never touches a run counter
        {"0001", 3, 2, 0},   {"1101", 1, 0, 0},     // a loss after a win starts again at 0
        {"00011", 3, 2, 1},  {"000110", 4, 0, 1},   // a counter keeps its run until the next one starts
        {"11111", 0, 0, 4},
    };
    for (const Row& row : rows) {
        auto sheet = std::make_unique<CScoreSheet>();
        for (char c : row.lost) sheet->Push(1, c - '0');
        EXPECT_EQ(sheet->entryCount, row.lost.size()) << row.lost;
        EXPECT_EQ(sheet->winCount, row.wins) << row.lost;
        EXPECT_EQ(sheet->winRepeat, row.winRepeat) << row.lost;
        EXPECT_EQ(sheet->lossRepeat, row.lossRepeat) << row.lost;
    }
}

TEST(BakaraSheetCounters, EntriesKeepResultLossAndNumberAndEmptyOnesAreMarked) {
    auto sheet = std::make_unique<CScoreSheet>();
    EXPECT_EQ(sheet->WinRatio(), 0.0f);
    EXPECT_EQ(sheet->GetEntry(0).result, 3);
    EXPECT_EQ(sheet->GetEntry(0).lost, 2);
    EXPECT_EQ(sheet->GetEntry(0).number, -1);
    sheet->Push(2, 0);
    sheet->Push(0, 1);
    sheet->Push(1, 0);
    sheet->Push(1, 0);
    EXPECT_EQ(sheet->GetEntry(1).result, 0);
    EXPECT_EQ(sheet->GetEntry(1).lost, 1);
    EXPECT_EQ(sheet->GetEntry(3).number, 3);
    EXPECT_FLOAT_EQ(sheet->WinRatio(), 0.75f);
}

TEST(BakaraSheetCounters, HoldsAtMost999Entries) {
    auto sheet = std::make_unique<CScoreSheet>();
    for (int i = 0; i < kSheetCapacity; ++i) sheet->Push(0, 0);
    EXPECT_EQ(sheet->Count(), 999);
    sheet->Push(2, 1);
    EXPECT_EQ(sheet->Count(), 999);
    EXPECT_EQ(sheet->winCount, 999u);
    EXPECT_EQ(sheet->entries[999].number, -1) << "the last entry is never written";
}
