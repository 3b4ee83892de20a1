/*
 * Checks the CSV reader by building small tables as text, parsing them from memory or loading them
 * from temporary files, and comparing the answers with expected values. Held flattens a table into
 * strings, so one comparison covers lines, cells and numbers. The other tests cover the flat
 * index, out-of-range access, bounded copies and quote stripping. A failed parse or load must
 * leave the earlier table in place.
 */
#include "src/tool_src/csv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_csv_writer.h"

namespace {

using zelk_test::tool_csv_text;

// What the reader holds, as one string per row: the line (or "-" for none), then each cell's text ("-" for
// an empty cell) and value.
std::vector<std::string> Held(const CCsv& csv) {
    std::vector<std::string> out;
    for (uint32_t r = 0; r < csv.GetRowCount(); ++r) {
        const char* line = csv.GetLine(r);
        std::string row = line != nullptr ? line : "-";
        // A row without a line has zero columns and comes out as a bare "-", while an empty cell
        // of a real row adds "|-=0".
        for (uint32_t c = 0; c < csv.GetColumnCount(r); ++c) {
            const char* cell = csv.GetCell(r, c);
            row += "|" + std::string(cell != nullptr ? cell : "-") + "=" + std::to_string(csv.GetCellValue(r, c));
        }
        out.push_back(row);
    }
    return out;
}

// The row count is the number of CR LF pairs plus one, yet a lone LF also ends a row's text. In
// the mixed case "a", LF, "b", CR LF, "c" there is one pair, so two rows exist: they take "a" and
// "b", and "c" finds no row left.
TEST(ToolCsv, RowsEndAtLineFeedsAndAreCountedByCrLfPairs) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> rows;
        uint32_t total;
    };
    // A value is the leading number of its cell: "12ab" gives 12, text without digits gives 0, and
    // a number too large stops at 2147483647. The total counts empty cells too, so ",," holds
    // three.
    const Case cases[] = {
        {"empty", "", {"-"}, 0},
        {"two rows", tool_csv_text({{"x", "y"}, {"12ab", " -7", "zz"}}), {"x,y|x=0|y=0", "12ab, -7,zz|12ab=12| -7=-7|zz=0"}, 5},
        {"LF only: the first line alone", tool_csv_text({{"a"}, {"b"}, {"c"}}, "\n"), {"a|a=0"}, 1},
        {"last row ended", tool_csv_text({{"x", "y"}}, "\r\n", true), {"x,y|x=0|y=0", "-"}, 2},
        {"mixed ends", tool_csv_text({{"a"}}, "\n", true) + tool_csv_text({{"b"}, {"c"}}), {"a|a=0", "b|b=0"}, 2},
        {"an empty middle cell", tool_csv_text({{"a", "", "b"}}), {"a,,b|a=0|-=0|b=0"}, 3},
        {"commas alone", tool_csv_text({{"", "", ""}}), {",,|-=0|-=0|-=0"}, 3},
        {"a quoted comma splits", tool_csv_text({{"\"p", "q\"", "9"}}), {"\"p,q\",9|\"p=0|q\"=0|9=9"}, 3},
        {"saturated value", tool_csv_text({{"99999999999"}}), {"99999999999|99999999999=2147483647"}, 1},
    };
    for (const Case& c : cases) {
        CCsv csv;
        ASSERT_TRUE(csv.Parse(c.text.c_str())) << c.what;
        EXPECT_EQ(Held(csv), c.rows) << c.what;
        EXPECT_EQ(csv.GetCellTotal(), c.total) << c.what;
    }
}

// The CR that ends a row's last cell is cut from the stored line too.
TEST(ToolCsv, TheLineLosesTheCrThatEndedIt) {
    CCsv csv;
    ASSERT_TRUE(csv.Parse(tool_csv_text({{"x", "y"}, {"z"}}).c_str()));
    EXPECT_STREQ(csv.GetLine(0), "x,y");
    EXPECT_EQ(std::strlen(csv.GetLine(0)), 3u);
}

// A row holding only the CR of its line end still has a line, and one empty cell.
TEST(ToolCsv, TheFlatIndexRunsOverEveryCellRowByRow) {
    CCsv csv;
    ASSERT_TRUE(csv.Parse(tool_csv_text({{"1", "", "3"}, {}, {"4"}}).c_str()));
    ASSERT_EQ(csv.GetCellTotal(), 5u);
    // Row 0 takes indices 0 to 2, the empty cell of row 1 takes 3, and row 2 starts at 4. A null
    // pointer alone cannot tell an empty cell from an index past the end.
    const char* want[] = {"1", nullptr, "3", nullptr, "4"};
    for (uint32_t i = 0; i < 5; ++i) {
        if (want[i] == nullptr)
            EXPECT_EQ(csv.GetCellByIndex(i), nullptr) << i;
        else
            EXPECT_STREQ(csv.GetCellByIndex(i), want[i]) << i;
    }
    EXPECT_EQ(csv.GetCellValueByIndex(4), 4);
    EXPECT_EQ(csv.GetCellByIndex(5), nullptr);
    EXPECT_EQ(csv.GetCellValueByIndex(5), 0);
    EXPECT_EQ(csv.GetColumnCount(1), 1u);
    EXPECT_STREQ(csv.GetLine(1), "");
}

TEST(ToolCsv, OutOfRangeAndEmptyAnswersAreEmpty) {
    CCsv csv;
    ASSERT_TRUE(csv.Parse(tool_csv_text({{"ab", ""}}).c_str()));
    EXPECT_EQ(csv.GetCell(0, 2), nullptr);
    EXPECT_EQ(csv.GetCell(1, 0), nullptr);
    EXPECT_EQ(csv.GetCellValue(5, 5), 0);
    EXPECT_EQ(csv.GetColumnCount(9), 0u);
    EXPECT_EQ(csv.GetLine(1), nullptr);
    char out[8];
    // The plus turns each captureless lambda into a plain function pointer, which gives the list
    // one element type; the table therefore comes in as a parameter.
    for (const auto& copy : {+[](const CCsv& c, char* d) { c.CopyCell(d, 8, 0, 1); },
                             +[](const CCsv& c, char* d) { c.CopyCell(d, 8, 3, 0); },
                             +[](const CCsv& c, char* d) { c.CopyCellByIndex(d, 8, 7); },
                             +[](const CCsv& c, char* d) { c.CopyLine(d, 8, 2); }}) {
        std::memset(out, 'x', sizeof out);
        copy(csv, out);
        EXPECT_STREQ(out, "");
    }
    csv.CopyCell(nullptr, 8, 0, 0);  // nothing at all
    csv.CopyLine(nullptr, 8, 0);
    EXPECT_FALSE(csv.Parse(nullptr));
    EXPECT_STREQ(csv.GetCell(0, 0), "ab");  // a refused parse keeps the table
}

// A destination smaller than the text takes what fits and stays terminated; the bytes after it are left.
TEST(ToolCsv, CopiesStopAtTheDestinationSize) {
    CCsv csv;
    ASSERT_TRUE(csv.Parse(tool_csv_text({{"abcdef", "g"}}).c_str()));
    struct Case {
        uint32_t size;
        const char* cell;
        const char* line;
    };
    constexpr Case kCases[] = {{1, "", ""}, {4, "abc", "abc"}, {7, "abcdef", "abcdef"}, {16, "abcdef", "abcdef,g"}};
    for (const Case& c : kCases) {
        // The largest size is 16, so out[16] is the last byte checked for '#', and the zero in
        // out[17] ends the string if a copy did not.
        char out[18];
        std::memset(out, '#', sizeof out);
        out[17] = '\0';
        csv.CopyCell(out, c.size, 0, 0);
        EXPECT_STREQ(out, c.cell) << c.size;
        EXPECT_EQ(out[c.size], '#') << c.size;
        // The buffer is not refilled between copies. At size 16 the line leaves "abcdef,g", so the
        // next cell copy must write its own terminator to read "abcdef".
        csv.CopyLine(out, c.size, 0);
        EXPECT_STREQ(out, c.line) << c.size;
        csv.CopyCellByIndex(out, c.size, 0);
        EXPECT_STREQ(out, c.cell) << c.size;
    }
    char untouched[2] = "z";
    csv.CopyCell(untouched, 0, 0, 0);
    EXPECT_STREQ(untouched, "z");
}

TEST(ToolCsv, StripQuotesRemovesOnlyTheOuterPair) {
    struct Case {
        const char* in;
        bool stripped;
        const char* out;
    };
    // A lone quote is both the first and the last character but not a pair, so it stays. Quotes
    // inside the outer pair are kept.
    constexpr Case kCases[] = {
        {"\"", false, "\""},           {"\"\"", true, ""},        {"\"a\"b\"\"", true, "a\"b\""},
        {"\"open", false, "\"open"},   {"plain", false, "plain"}, {"", false, ""},
    };
    for (const Case& c : kCases) {
        char text[16];
        std::strcpy(text, c.in);
        EXPECT_EQ(CCsv::StripQuotes(text), c.stripped) << c.in;
        EXPECT_STREQ(text, c.out) << c.in;
    }
    EXPECT_FALSE(CCsv::StripQuotes(nullptr));
}

TEST(ToolCsv, LoadingReadsTheWholeFileAndReplacesTheTable) {
    zelk_test::TempDir dir;
    const std::string first = dir.write("first.csv", tool_csv_text({{"a", "1"}, {"b", "2"}}));
    const std::string second = dir.write("second.csv", tool_csv_text({{"z"}}, "\r\n", true));
    const std::string empty = dir.write("empty.csv", "");
    std::string withZero = tool_csv_text({{"k", "v"}});
    withZero.insert(1, 1, '\0');  // the text ends at a zero byte
    const std::string zero = dir.write("zero.csv", withZero);

    CCsv csv(first.c_str());
    EXPECT_EQ(Held(csv), (std::vector<std::string>{"a,1|a=0|1=1", "b,2|b=0|2=2"}));
    EXPECT_FALSE(csv.Load(dir.file("missing.csv").c_str()));
    EXPECT_EQ(csv.GetRowCount(), 2u);  // kept
    EXPECT_TRUE(csv.Load(second.c_str()));
    EXPECT_EQ(Held(csv), (std::vector<std::string>{"z|z=0", "-"}));
    // An empty file loads successfully and replaces the table with one row that has no line,
    // whereas a missing file changes nothing.
    EXPECT_TRUE(csv.Load(empty.c_str()));
    EXPECT_EQ(Held(csv), (std::vector<std::string>{"-"}));
    EXPECT_EQ(csv.GetCellTotal(), 0u);
    EXPECT_TRUE(csv.Load(zero.c_str()));
    EXPECT_EQ(Held(csv), (std::vector<std::string>{"k|k=0"}));

    // A null path leaves no rows at all, unlike the empty file with its one row.
    CCsv none(nullptr);
    EXPECT_EQ(none.GetRowCount(), 0u);
    EXPECT_EQ(none.GetCellByIndex(0), nullptr);
}

}  // namespace
