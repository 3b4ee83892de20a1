/*
 * Checks how the particle list is read from the file named by the global PtcCsvPath and filed into
 * a three-level table keyed by the first three characters of each code. The fixture points that
 * path at a temporary list, which has to happen before a PtcCsv is constructed, since construction
 * does the reading. Groups turns the table into text for comparison, and the recorded message box
 * calls show whether a failure was reported.
 */
#include "src/tool_src/ptc_csv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/message_box.h"
#include "tests/support/ptc_list_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::PtcRowSpec;

class PtcCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(saved, PtcCsvPath, sizeof saved);
        plat::os::message_box_control().clear();
    }
    void TearDown() override {
        std::memcpy(PtcCsvPath, saved, sizeof saved);
        plat::os::message_box_control().clear();
    }
    void UseList(const std::string& text) {
        const std::string path = dir.write("ptc.csv", text);
        // Strictly less leaves room for the terminator that strcpy writes.
        ASSERT_LT(path.size(), sizeof PtcCsvPath);
        std::strcpy(PtcCsvPath, path.c_str());
    }
    // The table as text: per group "ABC:group[number=name/comment#id ...]".
    static std::vector<std::string> Groups(const PtcCsv& p) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < p.GetCount(); ++i) {
            const PtcCategory1& l1 = p.GetTable()[i];
            for (int32_t j = 0; j < l1.count; ++j) {
                const PtcCategory2& l2 = l1.entries[j];
                for (int32_t k = 0; k < l2.count; ++k) {
                    const PtcCategory3& g = l2.entries[k];
                    std::string s = {char(l1.character), char(l2.character), char(g.character)};
                    s += ":" + std::string(g.groupText != nullptr ? g.groupText : "(null)") + "[";
                    for (int32_t n = 0; n < g.itemCount; ++n) {
                        const PtcItem& it = g.items[n];
                        s += (n ? " " : "") + std::to_string(it.number) + "=" + it.name + "/" + it.comment + "#" +
                             std::to_string(it.id);
                    }
                    out.push_back(s + "]");
                }
            }
        }
        return out;
    }
    zelk_test::TempDir dir;
    // Holds the old bytes of the shared path so that later tests get them back. Both copies use
    // this array's size, which must therefore not exceed that of PtcCsvPath.
    char saved[260];
};

// The first three characters are weighted by 676, 26 and 1 as raw byte values, less 45727, then
// multiplied by 10000 before the number is added. "ABH" gives 65 x 676 + 66 x 26 + 72 - 45727 = 1,
// so ABH0012 is 10012. "ABC" gives -4, so a valid id can be negative and -1 is not the only value
// below zero.
TEST(PtcCodeToId, FollowsTheParticleIdRule) {
    struct Case {
        const char* code;
        int32_t id;
    };
    const Case cases[] = {
        {"ABG0012", 12}, {"ABH0012", 10012}, {"ACA0000", 200000}, {"ABC0001", -39999},
        {"ABG001", -1},   // six characters
        {"ABG00123", -1}, // eight
        {"", -1},         {nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PtcCsv::CodeToId(c.code), c.id) << (c.code ? c.code : "null");
}

TEST_F(PtcCsvTest, ParticlesAreFiledByTheirFirstThreeCharactersInByteOrderAndByNumber) {
    // The rows are deliberately out of order. The text of group ABA comes from the row read first,
    // ABA0007, although its item is filed last.
    UseList(zelk_test::ptc_list_text({
        {"BAA0001", "b", "c1", "gB"},
        {"ABZ0002", "z", "c2", "gZ"},
        {"ABA0007", "seven", "c7", "first text"},
        {"ABA0003", "three", "c3", "later text is ignored"},
        {"ABA0003", "again", "c3b", "x"},  // a second 3 goes after the first
    }));
    PtcCsv p;
    ASSERT_NE(p.GetTable(), nullptr);
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_EQ(p.GetTable()[0].character, 'A');
    EXPECT_EQ(p.GetTable()[1].character, 'B');
    const std::vector<std::string> want = {
        "ABA:first text[3=three/c3#-59997 3=again/c3b#-59997 7=seven/c7#-59993]",
        "ABZ:gZ[2=z/c2#190002]",
        "BAA:gB[1=b/c1#6440001]",  // (66 x 676 + 65 x 26 + 65 - 45727) x 10000 + 1
    };
    EXPECT_EQ(Groups(p), want);
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
}

TEST_F(PtcCsvTest, QuotesAreRemovedAndShortRowsCodesAndEmptyColumnsAreHandled) {
    PtcRowSpec quoted{"ABA0001", "name", "note", "group", true};
    PtcRowSpec fewCells{"ABA0002", "n", "c", "g"};
    fewCells.cells = 5;
    UseList(zelk_test::ptc_list_text({
        quoted,
        fewCells,                                // fewer than six cells: passed over
        {"AB", "short", "", ""},                 // a code of two characters: passed over
        {"ABB12", "", "", ""},                   // empty columns store ""
        {"ACA0000123456789XYZ", "long", "", ""}, // the code is cut at 15 characters
    }));
    PtcCsv p;
    // An id needs a code of exactly seven characters, so ABB12 and the cut code are still filed
    // under their numbers but with id -1.
    const std::vector<std::string> want = {
        "ABA:group[1=name/note#-59999]",
        "ABB:[12=/#-1]",
        "ACA:[12345678=long/#-1]",  // "ACA000012345678": the number past the third character
    };
    EXPECT_EQ(Groups(p), want);
}

TEST_F(PtcCsvTest, ALevelTakesThirtyTwoCharactersAndARowNeedingAThirtyThirdIsSkippedWhole) {
    std::vector<PtcRowSpec> rows;
    // The second character runs from 'A' to 'A' + 32, which is 'a', so AaA0001 is the row that
    // finds no room.
    for (int c = 0; c < 33; ++c) rows.push_back({std::string("A") + char('A' + c) + "A0001", "n", "", ""});
    rows.push_back({"BAA0001", "fits", "", ""});  // a new first-level character still has room
    UseList(zelk_test::ptc_list_text(rows));
    PtcCsv p;
    ASSERT_EQ(p.GetCount(), 2);
    const PtcCategory1& a = p.GetTable()[0];
    EXPECT_EQ(a.count, 32);
    EXPECT_EQ(a.entries[31].character, uint8_t('A' + 31));
    // The skipped row must not end up in a group that already exists.
    for (int32_t j = 0; j < a.count; ++j) EXPECT_EQ(a.entries[j].count, 1) << j;
    EXPECT_EQ(p.GetTable()[1].entries[0].entries[0].itemCount, 1);
}

TEST_F(PtcCsvTest, AMissingListShowsTheMessageAndAHeaderOnlyListGivesAnEmptyTable) {
    std::strcpy(PtcCsvPath, (dir.path() + "/none.csv").c_str());
    {
        // A null table marks a list that could not be read; a list without rows still gives a
        // table, with count 0.
        PtcCsv p;
        EXPECT_EQ(p.GetTable(), nullptr);
        EXPECT_EQ(p.GetCount(), 0);
        const auto calls = plat::os::message_box_control().calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, kPtcCsvUnreachableMessage);
        EXPECT_EQ(calls[0].type, plat::os::kMbOk);
    }
    UseList(zelk_test::ptc_list_text({}));
    PtcCsv p;
    EXPECT_NE(p.GetTable(), nullptr);
    EXPECT_EQ(p.GetCount(), 0);
    p.Release();
    EXPECT_EQ(p.GetTable(), nullptr);
}

}  // namespace
