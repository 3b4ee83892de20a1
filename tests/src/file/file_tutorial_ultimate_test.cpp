// The tutorial table and the ultimate-challenge table: conversion in place, text offsets made relative to
// their fields, and refusal of files whose counts or offsets leave the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_tutorial.h"
#include "src/file/file_ultimate.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/tutorial_ultimate_writer.h"

namespace {

class TutorialUltimateTables : public table_test::Tables {};

TEST_F(TutorialUltimateTables, TutorialRecordsAreConvertedWithTheirTexts) {
    // Row a sets both texts and row b sets none, so one load covers filled and absent text
    // offsets.
    zelk_test::TutorialRow a;
    a.triggerGroup = 7;
    a.triggerBit = 3;
    a.finishGroup = 8;
    a.finishBit = 1;
    a.mainText = "tut_main_0";
    a.requiredCount = 3;
    a.countText = "left %d";
    a.points = 1200;
    a.timeLimit = 600;
    a.openDelay = 100;
    zelk_test::TutorialRow b;
    b.triggerGroup = -2;
    // 0x1FF needs nine bits, so a read of one byte would lose the top bit.
    b.quiet = 0x1FF;
    auto t = Load<CFileTutorial>(zelk_test::write_tutorial_table({a, b}), 2u, 0u, 0);
    ASSERT_NE(t->data, nullptr);
    ASSERT_EQ(t->RecordCount(), 2u);
    // The word is read in the host's byte order, so 16 shows that the header was converted along
    // with the records. memcpy avoids assuming that the address is aligned.
    uint32_t recordsAt;
    std::memcpy(&recordsAt, t->data + 4, 4);
    EXPECT_EQ(recordsAt, 16u);
    const TutorialRecord* r = t->GetRecord(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->triggerGroup, 7);
    EXPECT_EQ(r->finishBit, 1);
    EXPECT_EQ(r->points, 1200);
    EXPECT_EQ(r->openDelay, 100);
    EXPECT_STREQ(r->MainText(), "tut_main_0");
    EXPECT_STREQ(r->CountText(), "left %d");
    // The offsets are relative to their fields: a copy of the record finds the same texts through them.
    EXPECT_EQ(reinterpret_cast<const char*>(&r->mainText) + r->mainText, r->MainText());
    // The second record must keep its negative group through the conversion, and its absent texts
    // must read as null rather than as a pointer to the field itself.
    const TutorialRecord* q = t->GetRecord(1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->triggerGroup, -2);
    EXPECT_EQ(q->quiet, 0x1FF);
    EXPECT_EQ(q->MainText(), nullptr);
    EXPECT_EQ(q->CountText(), nullptr);
    // Two records make 0 and 1 the valid indices. Both 2 and -1 give null, so callers have to
    // check the result.
    EXPECT_EQ(t->GetRecord(2), nullptr);
    EXPECT_EQ(t->GetRecord(-1), nullptr);
}

TEST_F(TutorialUltimateTables, BadTutorialTablesAreRefusedLikeAFailedRead) {
    zelk_test::TutorialRow a;
    a.mainText = "text";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The bad counts and offsets cover different checks. Count 2 with one row written runs just
    // past the data, while 0x4000000 times a record of 64 bytes or more no longer fits 32 bits, so
    // a size check done in 32 bits could wrap and pass.
    const std::vector<Case> cases = {
        {"count beyond the bytes", zelk_test::write_tutorial_table({a}, {.count = 2})},
        {"huge count", zelk_test::write_tutorial_table({a}, {.count = 0x4000000})},
        {"text offset past the end", zelk_test::write_tutorial_table({a}, {.badTextOffset = 100000})},
        {"text without its zero", zelk_test::write_tutorial_table({a}, {.unterminatedLast = true})},
        // A text inside the records would change under the conversion.
        {"text inside the records", zelk_test::write_tutorial_table({a}, {.badTextOffset = 20})},
        {"short header", std::string(12, '\0')},
    };
    for (const Case& c : cases) {
        auto t = Load<CFileTutorial>(c.bytes, 2u, 0u, 0);
        // A refused table still counts as loaded, because the request has ended. Callers must look
        // at data or the result of GetRecord, not at IsLoaded, before using it.
        EXPECT_TRUE(t->IsLoaded()) << c.what;
        EXPECT_EQ(t->result, 0) << c.what;
        EXPECT_EQ(t->data, nullptr) << c.what;
        EXPECT_EQ(t->RecordCount(), 0u) << c.what;
        EXPECT_EQ(t->GetRecord(0), nullptr) << c.what;
    }
    auto missing = LoadMissing<CFileTutorial>(2u, 0u, 0);
    EXPECT_EQ(missing->data, nullptr);
}

// Three rows of kinds 0, 1 and 2 for the ultimate-table tests. The thresholds rise for kinds 0 and
// 2, where lower is better, and fall for kind 1, where higher is better. Row 1 is left without a
// title so that a null text can be checked.
std::vector<zelk_test::UltimateRow> UltimateRows() {
    std::vector<zelk_test::UltimateRow> rows(3);
    rows[0].kind = 0;
    rows[0].thresholds = {600, 1200, 1800, 2400};
    rows[0].title = "title0";
    rows[0].description = "desc0";
    rows[0].recoveryPercent = 25;
    rows[1].kind = 1;
    rows[1].thresholds = {5000, 4000, 3000, 2000};
    rows[1].timeLimit = 6000;
    // 0x10065 does not fit 16 bits, so reading it back shows that the item fields are converted at
    // full width.
    rows[1].items = {100, 0, 0x10065};
    rows[2].kind = 2;
    rows[2].thresholds = {1, 2, 3, 4};
    rows[2].title = "t2";
    return rows;
}

TEST_F(TutorialUltimateTables, UltimateRecordsRunUpToTheirTexts) {
    auto t = Load<CFileUltimate>(zelk_test::write_ultimate_table(UltimateRows()), 2u, 0u, 0);
    ASSERT_TRUE(t->IsReady());
    // The record count follows from where the first text starts, so three rows must give 3 even
    // though text bytes come after them.
    EXPECT_EQ(t->RecordCount(), 3u);
    EXPECT_EQ(t->GetRecord(1).timeLimit, 6000);
    EXPECT_EQ(t->GetRecord(1).items[2], 0x10065);
    EXPECT_STREQ(t->GetRecord(0).Title(), "title0");
    EXPECT_STREQ(t->GetRecord(0).Description(), "desc0");
    EXPECT_STREQ(t->GetRecord(2).Title(), "t2");
    EXPECT_EQ(t->GetRecord(1).Title(), nullptr);
    // Beyond the count: the first record.
    EXPECT_EQ(t->GetRecord(40).thresholds[0], 600);

    // Texts long enough to hold whole records are still texts: the records stop at the first of them.
    std::vector<zelk_test::UltimateRow> rows = UltimateRows();
    // A description of three record lengths would give six records or more if the count came from
    // the file size. The load must still find 3.
    rows[0].description = std::string(3 * kUltimateRecordBytes, 'd');
    auto longText = Load<CFileUltimate>(zelk_test::write_ultimate_table(rows), 2u, 0u, 0);
    ASSERT_TRUE(longText->IsReady());
    EXPECT_EQ(longText->RecordCount(), 3u);
    EXPECT_EQ(longText->GetRecord(0).Description(), rows[0].description);
    EXPECT_STREQ(longText->GetRecord(2).Title(), "t2");
}

TEST_F(TutorialUltimateTables, BadUltimateTablesReadAsNotLoaded) {
    const std::string good = zelk_test::write_ultimate_table(UltimateRows());
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The title offset is relative to its field, so a bad one can point before the record, into it
    // or past the file. Dropping the last byte leaves the final text cut short, and 63 zero bytes
    // are less than one record.
    const std::vector<Case> cases = {
        {"title offset past the end", zelk_test::write_ultimate_table(UltimateRows(), {.badTitleOffset = 100000})},
        {"title offset before its record", zelk_test::write_ultimate_table(UltimateRows(), {.badTitleOffset = -60})},
        {"title offset inside its record", zelk_test::write_ultimate_table(UltimateRows(), {.badTitleOffset = 8})},
        {"text cut off", zelk_test::write_ultimate_table(UltimateRows(), {.truncateTo = good.size() - 1})},
        {"less than a record", std::string(63, '\0')},
    };
    for (const Case& c : cases) {
        auto t = Load<CFileUltimate>(c.bytes, 2u, 0u, 0);
        EXPECT_FALSE(t->IsReady()) << c.what;
        EXPECT_EQ(t->result, 0) << c.what;
        // GetRecord still gives a usable record when nothing is loaded: kind 0 with no title.
        // Callers can read it without a null check.
        EXPECT_EQ(t->GetRecord(0).kind, 0) << c.what;
        EXPECT_EQ(t->GetRecord(0).Title(), nullptr) << c.what;
        // By the kind 0 rule a value of 10 against zero thresholds would rank 1. Getting the
        // failed rank shows that Rate does not simply rate the empty record.
        EXPECT_EQ(t->Rate(0, 10), kUltimateRankFailed) << c.what;
    }
}

// Rank by kind: kind 0 lower is better and never fails past the last threshold; kind 1 higher is better;
// kinds 2 and 3 lower is better and fail past the last threshold; kind 4 always 4; -1 always fails.
TEST(UltimateRating, RanksFollowTheKindAndTheThresholds) {
    struct Case {
        int32_t kind;
        int32_t value;
        int32_t rank;
    };
    // Ranks run from 4, the best, down to 1, and 5 is a failure. With limits 600, 1200, 1800 and
    // 2400, a kind 0 value of 601 misses the first limit but meets the second, so it ranks 3. For
    // kind 1, 4999 is below 5000 but reaches 4000 and also ranks 3. The pairs on either side of a
    // limit show that the limit itself still counts as met.
    const Case cases[] = {
        {0, 100, 4},  {0, 600, 4},  {0, 601, 3},  {0, 2400, 1}, {0, 99999, 1}, {0, -1, 5},
        {1, 5000, 4}, {1, 4999, 3}, {1, 2000, 1}, {1, 1999, 5}, {1, -1, 5},
        {2, 600, 4},  {2, 2400, 1}, {2, 2401, 5}, {3, 2401, 5}, {3, 1200, 3},
        {4, 99999, 4}, {4, -1, 5},
    };
    for (const Case& c : cases) {
        UltimateRecord r{};
        r.kind = c.kind;
        // Kind 1 gets falling limits because higher values are better there. The other kinds share
        // the rising set, which kind 4 ignores: 99999 still ranks 4.
        const int32_t t[4] = {c.kind == 1 ? 5000 : 600, c.kind == 1 ? 4000 : 1200, c.kind == 1 ? 3000 : 1800,
                              c.kind == 1 ? 2000 : 2400};
        std::memcpy(r.thresholds, t, sizeof t);
        EXPECT_EQ(RateUltimateRecord(r, c.value), c.rank) << "kind " << c.kind << " value " << c.value;
    }
}

}  // namespace

#include "src/file/file_tenkei_blog.h"
#include "tests/support/bin_table_writer.h"

namespace {

// Runs the table test below once for each byte order.
class RevelationTable : public table_test::TablesBothOrders {};

TEST_P(RevelationTable, RowsReadTheirColumnsAndMissingCellsReadEmpty) {
    // The grid is given row by row and turned into eight columns. Column 3 is left blank here
    // because it is replaced by conditions next.
    auto columns = zelk_test::bin_text_grid({{"owner0", "", "", "", "title0", "body0", "pic0", "_a"},
                                             {"", "", "", "", "title1", "body1", "", ""}},
                                            8);
    // Row 0 is unlocked from the start, while row 1 waits for the flag given by the term (2, 5),
    // which the test sets later.
    columns[3] = zelk_test::bin_conditions({{table_test::kAlways}, {zelk_test::bin_term(2, 5, true)}});
    auto t = Load<CFileTenkeiBlog>(zelk_test::write_bin_table(columns, 2, big()), 2u, 0u);
    ASSERT_TRUE(t->IsReady());
    EXPECT_STREQ(t->GetOwnerName(0), "owner0");
    EXPECT_STREQ(t->GetTitle(1), "title1");
    EXPECT_STREQ(t->GetBody(0), "body0");
    EXPECT_STREQ(t->GetPictureName(0), "pic0");
    EXPECT_STREQ(t->GetPictureSuffix(0), "_a");
    EXPECT_STREQ(t->GetOwnerName(1), "");
    // The suffix falls back to "0" for a row that does not exist, while the other texts fall back
    // to an empty string.
    EXPECT_STREQ(t->GetPictureSuffix(7), "0");  // no such row
    EXPECT_STREQ(t->GetTitle(7), "");
    EXPECT_EQ(t->CountUnlockedRows(), 1u);
    // Setting the flag after the first count shows that the conditions are evaluated again on the
    // next call. The latest result is also kept in unlockedRows.
    Flag(2, 5, true);
    EXPECT_EQ(t->CountUnlockedRows(), 2u);
    EXPECT_EQ(t->unlockedRows, 2u);

    // A missing file must give the same fallbacks as a missing row, and a count of 0.
    auto missing = LoadMissing<CFileTenkeiBlog>(2u, 0u);
    EXPECT_FALSE(missing->IsReady());
    EXPECT_STREQ(missing->GetOwnerName(0), "");
    EXPECT_STREQ(missing->GetPictureSuffix(0), "0");
    EXPECT_EQ(missing->CountUnlockedRows(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, RevelationTable, ::testing::Bool());

}  // namespace
