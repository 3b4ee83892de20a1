/*
 * Parses small texts into a document and checks which cells come out, then drives the calls that
 * set, find, count, name and remove cells directly. Cells are addressed as column, then row, both
 * from zero. The Csv holder owns one document for the length of a scope and hands its bytes to the
 * parser with a terminator behind them; tests about reading past the end call csv_parse themselves
 * on exact buffers. A parse adds to what the document already holds, so a test that wants nothing
 * but its own cells starts with a fresh holder.
 */
#include "engine/system/csv_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A document released at the end of the test.
class Csv {
public:
    Csv() : doc_(vqd::csv_create(nullptr)) {}
    ~Csv() {
        // A failed ASSERT returns from the test body at once; releasing in the destructor covers
        // that path too.
        if (doc_ != nullptr) vqd::csv_release(doc_);
    }
    vqd::csv_document* get() const { return doc_; }

    // Parses bytes, followed by two zero bytes outside the counted size as a file load leaves them.
    uint32_t parse(const std::string& bytes, uint32_t flags) {
        // The copy makes room for the zeros while the size passed on stays that of the input: for
        // "a,b\n" the buffer holds 6 bytes and the parser is told 4. Two zero bytes also make one
        // whole UTF-16 terminator.
        std::string data = bytes;
        data.push_back('\0');
        data.push_back('\0');
        return vqd::csv_parse(doc_, data.data(), bytes.size(), flags);
    }
    // A missing cell and an empty one both come back as "", so a test that must tell them apart
    // asks has() as well.
    std::string utf8(uint32_t column, uint32_t row) const {
        char out[512];
        vqd::csv_get_utf8(doc_, out, sizeof(out), column, row);
        return out;
    }
    bool has(uint32_t column, uint32_t row) const { return vqd::csv_find_cell(doc_, column, row) != nullptr; }

private:
    vqd::csv_document* doc_;
};

std::string utf16_bytes(const std::u16string& text) {
    // The units are copied in the host's byte order, so on a little-endian machine the mark U+FEFF
    // becomes FF FE. The explicit length keeps the zero bytes that ASCII letters have in UTF-16.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST(CsvDocument, FinalLineWithoutLineFeedLosesItsLastField) {
    Csv with_lf;
    ASSERT_EQ(with_lf.parse("a,b\n", vqd::kCsvComma), 0u);
    EXPECT_EQ(with_lf.utf8(0, 0), "a");
    EXPECT_EQ(with_lf.utf8(1, 0), "b");

    Csv without_lf;
    // The comma ends "a", so it is stored; nothing ends "b", so it never becomes a cell and the
    // column count stays at 1.
    ASSERT_EQ(without_lf.parse("a,b", vqd::kCsvComma), 0u);
    EXPECT_EQ(without_lf.utf8(0, 0), "a");
    EXPECT_FALSE(without_lf.has(1, 0));
    EXPECT_EQ(vqd::csv_column_count(without_lf.get()), 1u);
}

TEST(CsvDocument, FieldGrammar) {
    struct Case {
        const char* text;
        uint32_t flags;
        uint32_t column;
        uint32_t row;
        const char* want;  // null: no cell
    };
    // Several rows repeat one text to probe different cells of it; a null row proves that a
    // separator inside quotes did not start another column or line.
    const Case cases[] = {
        {"\"x,\"\"y\"\"\"\n", vqd::kCsvComma, 0, 0, "x,\"y\""},  // quoted comma and doubled quotes
        {"\"x,\"\"y\"\"\"\n", vqd::kCsvComma, 1, 0, nullptr},
        {"a\"b,c\"d,e\n", vqd::kCsvComma, 0, 0, "ab,cd"},          // quoting may open mid-field
        {"a\"b,c\"d,e\n", vqd::kCsvComma, 1, 0, "e"},
        {"\"a\tb\"\tc\n", 0, 0, 0, "a"},                           // tab ends a field even when quoted
        {"\"a\tb\"\tc\n", 0, 1, 0, "b"},
        {"\"a\tb\"\tc\n", 0, 2, 0, "c"},
        {"a,b\tc\n", 0, 0, 0, "a,b"},                              // comma is ordinary in TSV
        {"a\tb,c\n", vqd::kCsvComma, 0, 0, "ab"},                  // tab dropped in CSV
        {"a\r\nb\r\n", vqd::kCsvComma, 0, 1, "b"},                 // CR LF as LF
        {"\"a\r\nb\"\n", vqd::kCsvComma, 0, 0, "a\nb"},            // quoted LF kept, CR dropped
        {"\"a\r\nb\"\n", vqd::kCsvComma, 0, 1, nullptr},
        {",,x\n", vqd::kCsvComma, 1, 0, ""},                       // empty fields make empty cells
        {"a\n\nb\n", vqd::kCsvComma, 0, 1, ""},                    // an empty line makes one empty cell
        {"a\n\nb\n", vqd::kCsvComma, 0, 2, "b"},
        {"\"\"\"\"\n", vqd::kCsvComma, 0, 0, "\""},
        {"a\nb\0c\n", vqd::kCsvComma, 0, 1, nullptr},              // text ends at its zero
    };
    for (const Case& c : cases) {
        Csv csv;
        // Latin-1 is requested in each case, so a case with flags 0 still names its encoding and
        // differs from the others by being tab separated.
        ASSERT_EQ(csv.parse(c.text, c.flags | vqd::kCsvLatin1), 0u) << c.text;
        if (c.want == nullptr) {
            EXPECT_FALSE(csv.has(c.column, c.row)) << c.text;
        } else {
            // Presence is checked apart from the text, because the getter alone would also give ""
            // for a cell that was never made.
            EXPECT_TRUE(csv.has(c.column, c.row)) << c.text;
            EXPECT_EQ(csv.utf8(c.column, c.row), c.want) << c.text << " @" << c.column << "," << c.row;
        }
    }
}

TEST(CsvDocument, SettlesEncodingFromTheData) {
    struct Case {
        // A std::string rather than a char pointer, since the UTF-16 cases contain zero bytes that
        // would end a C string early.
        std::string bytes;
        uint32_t flags;
        uint32_t want_result;
        uint32_t want_encoding;
        const char* want_cell;  // UTF-8 of (0,0)
    };
    // A byte order mark decides the encoding without any flag. UTF-8 or UTF-16 requested by flag
    // but lacking its mark fails, and with neither flag nor mark the text is read as Shift-JIS, so
    // 82 A0 becomes U+3042.
    const Case cases[] = {
        {"\xEF\xBB\xBF\xC3\xA9,x\n", vqd::kCsvComma, 0, vqd::kCsvUtf8, "\xC3\xA9"},
        {"\xC3\xA9,x\n", vqd::kCsvComma | vqd::kCsvUtf8, vqd::kCsvFail, vqd::kCsvUtf8, nullptr},
        {"\xEF\xBB\xBF", 0, 0, vqd::kCsvSjis, nullptr},  // a lone mark is taken as Shift-JIS text
        {"\x82\xA0\tb\n", 0, 0, vqd::kCsvSjis, "\xE3\x81\x82"},  // U+3042
        {"\xE9\tb\n", vqd::kCsvLatin1, 0, vqd::kCsvLatin1, "\xC3\xA9"},
        {utf16_bytes(u"\xFEFF\x3042,b\n"), vqd::kCsvComma, 0, vqd::kCsvUtf16, "\xE3\x81\x82"},
        {utf16_bytes(u"\x3042,b\n"), vqd::kCsvComma | vqd::kCsvUtf16, vqd::kCsvFail, vqd::kCsvUtf16, nullptr},
    };
    for (const Case& c : cases) {
        Csv csv;
        EXPECT_EQ(csv.parse(c.bytes, c.flags), c.want_result) << c.bytes;
        // The encoding is left in the document's flags even when the parse fails: UTF-8 without
        // its mark returns kCsvFail and still reads back as kCsvUtf8.
        EXPECT_EQ(csv.get()->flags & vqd::kCsvEncodingMask, c.want_encoding) << c.bytes;
        if (c.want_cell != nullptr) {
            EXPECT_EQ(csv.utf8(0, 0), c.want_cell) << c.bytes;
        }
        if (c.want_result != 0) {
            EXPECT_EQ(vqd::csv_row_count(csv.get()), 0u);
        }
    }
}

TEST(CsvDocument, FixedFormsParseZeroTerminatedText) {
    Csv csv;
    EXPECT_EQ(vqd::csv_parse_tsv_latin1(csv.get(), "a\tb\n"), 0u);
    EXPECT_EQ(csv.utf8(1, 0), "b");
    // The leading line feed makes row 0 a single empty cell, so only (0,0) is overwritten. The "b"
    // at (1,0) survives from the first parse, and the new text continues in row 1.
    EXPECT_EQ(vqd::csv_parse_csv_sjis(csv.get(), "\n\x82\xA0,c\n"), 0u);
    EXPECT_EQ(csv.utf8(0, 0), "");  // the second text's empty first line replaced "a"
    EXPECT_EQ(csv.utf8(1, 0), "b");
    EXPECT_EQ(csv.utf8(0, 1), "\xE3\x81\x82");
    EXPECT_EQ(vqd::csv_parse_csv_utf8(csv.get(), "x\n"), vqd::kCsvFail);
    // After the mark come two empty lines, then a tab before "y", which puts it in column 1 of row
    // 2.
    EXPECT_EQ(vqd::csv_parse_tsv_utf8(csv.get(), "\xEF\xBB\xBF\n\n\ty\n"), 0u);
    EXPECT_EQ(csv.utf8(1, 2), "y");
    EXPECT_EQ(vqd::csv_parse_csv_utf16(csv.get(), u"\xFEFF,,z\n"), 0u);
    EXPECT_EQ(csv.utf8(2, 0), "z");
    EXPECT_EQ(vqd::csv_parse_tsv_utf16(csv.get(), u"z\n"), vqd::kCsvFail);
    // Row 2 was the last one filled, by the UTF-8 text; the UTF-16 text touched row 0 and the
    // failed parse left the count alone.
    EXPECT_EQ(vqd::csv_row_count(csv.get()), 3u);
}

TEST(CsvDocument, OverlongFieldKeepsItsFirst8191Characters) {
    Csv csv;
    const std::string longest(20000, 'q');
    ASSERT_EQ(csv.parse(longest + ",tail\n", vqd::kCsvComma | vqd::kCsvLatin1), 0u);
    // Room for 10000 units, so the 8191 below is the parser's limit on a field and not a cut made
    // by the getter.
    char16_t out[10000];
    EXPECT_EQ(vqd::csv_get_utf16(csv.get(), out, sizeof(out), 0, 0), 8191);
    // The surplus characters are skipped up to the comma, so the next field still lands in column
    // 1.
    EXPECT_EQ(csv.utf8(1, 0), "tail");

    Csv wide;
    // The limit counts UTF-16 units here, not bytes: 9000 units are cut to 8191, although the
    // field takes 18000 bytes.
    const std::u16string wide_text = u"\xFEFF" + std::u16string(9000, u'w') + u"\tx\n";
    ASSERT_EQ(wide.parse(utf16_bytes(wide_text), 0), 0u);
    EXPECT_EQ(vqd::csv_get_utf16(wide.get(), out, sizeof(out), 0, 0), 8191);
}

TEST(CsvDocument, ParseStopsAtTheGivenSize) {
    // No terminator inside the buffer: parsing must stop at its end (checked under the address sanitizer).
    auto* bytes = new char[4]{'a', ',', 'b', '\n'};
    Csv csv;
    // Calls the parser directly, because Csv::parse would append the zeros that this buffer must
    // lack.
    EXPECT_EQ(vqd::csv_parse(csv.get(), bytes, 4, vqd::kCsvComma | vqd::kCsvLatin1), 0u);
    EXPECT_EQ(csv.utf8(1, 0), "b");
    delete[] bytes;

    auto* wide = new char[5]{'\xFF', '\xFE', 'a', '\0', '\n'};  // odd size: the half unit is ignored
    Csv csv16;
    EXPECT_EQ(vqd::csv_parse(csv16.get(), wide, 5, 0), 0u);
    // Dropping the half unit also drops the line feed, which leaves 'a' as an unfinished last
    // field that is not stored.
    EXPECT_FALSE(csv16.has(0, 0));
    delete[] wide;
}

TEST(CsvDocument, CountsFollowTheGreatestCell) {
    Csv csv;
    EXPECT_EQ(vqd::csv_row_count(csv.get()), 0u);
    EXPECT_EQ(vqd::csv_column_count(csv.get()), 0u);
    // One cell at column 3, row 9 is enough for 4 columns and 10 rows: a count is the greatest
    // index in use plus one, not the number of cells.
    vqd::csv_set_utf8(csv.get(), "x", 3, 9);
    EXPECT_EQ(vqd::csv_row_count(csv.get()), 10u);
    EXPECT_EQ(vqd::csv_column_count(csv.get()), 4u);
    vqd::csv_set_utf8(csv.get(), "y", 7, 2);
    EXPECT_EQ(vqd::csv_row_count(csv.get()), 10u);
    EXPECT_EQ(vqd::csv_column_count(csv.get()), 8u);
    vqd::csv_set_utf8(csv.get(), nullptr, 3, 9);  // null text removes the cell
    EXPECT_FALSE(csv.has(3, 9));
    // With (3,9) gone the greatest row is that of (7,2), so the count falls from 10 to 3.
    EXPECT_EQ(vqd::csv_row_count(csv.get()), 3u);
}

TEST(CsvDocument, BothTreesStayConsistentUnderManyChanges) {
    Csv csv;
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    for (uint32_t c = 0; c < 30; ++c) {
        for (uint32_t r = 0; r < 40; ++r) cells.emplace_back(c, r);
    }
    // A fixed seed, so a failure can be repeated with the same order of insertions and removals.
    std::mt19937 rng(7);
    std::shuffle(cells.begin(), cells.end(), rng);
    for (auto [c, r] : cells) {
        // Rows stay below 1000, so the number is unique to its cell, such as 5007 for column 5,
        // row 7. A cell filed under the wrong place would show up as a wrong value.
        const std::string text = std::to_string(c * 1000 + r);
        vqd::csv_set_utf8(csv.get(), text.c_str(), c, r);
    }
    EXPECT_EQ(vqd::csv_add_cell(csv.get(), 5, 5), nullptr);  // already present
    // Remove every cell with an odd column or a row above 20, in random order.
    for (auto [c, r] : cells) {
        if (c % 2 == 1 || r > 20) vqd::csv_remove_cell(csv.get(), c, r);
    }
    // The greatest even column is 28 and the greatest kept row is 20, giving 29 and 21.
    EXPECT_EQ(vqd::csv_column_count(csv.get()), 29u);
    EXPECT_EQ(vqd::csv_row_count(csv.get()), 21u);
    for (auto [c, r] : cells) {
        const bool kept = c % 2 == 0 && r <= 20;
        ASSERT_EQ(csv.has(c, r), kept) << c << "," << r;
        if (kept) {
            EXPECT_EQ(vqd::csv_get_int(csv.get(), c, r), static_cast<int32_t>(c * 1000 + r));
        }
    }
    vqd::csv_clear(csv.get());
    EXPECT_EQ(vqd::csv_row_count(csv.get()), 0u);
    // Both roots are checked, since a count of zero rows says nothing about what the column tree
    // still holds.
    EXPECT_EQ(csv.get()->column_tree, 0u);
    EXPECT_EQ(csv.get()->row_tree, 0u);
}

TEST(CsvDocument, GettersConvertAndBoundTheirOutput) {
    Csv csv;
    // The literal is split because a hex escape takes as many hex digits as follow, and "b" and
    // "c" are hex digits.
    vqd::csv_set_utf16(csv.get(), u"\x3042" u"bc", 0, 0);
    vqd::csv_set_latin1(csv.get(), "\xE9t\xE9", 1, 0);
    vqd::csv_set_sjis(csv.get(), "\x82\xA0", 2, 0);
    vqd::csv_set_utf8(csv.get(), " 42x", 3, 0);
    vqd::csv_set_utf8(csv.get(), "2.5", 4, 0);

    char narrow[16];
    // Four bytes: two for U+3042 in Shift-JIS and one each for "b" and "c". The closing zero is
    // not counted.
    EXPECT_EQ(vqd::csv_get_sjis(csv.get(), narrow, sizeof(narrow), 0, 0), 4);
    EXPECT_STREQ(narrow, "\x82\xA0" "bc");
    EXPECT_EQ(vqd::csv_get_latin1(csv.get(), narrow, sizeof(narrow), 1, 0), 3);
    EXPECT_STREQ(narrow, "\xE9t\xE9");
    EXPECT_EQ(csv.utf8(2, 0), "\xE3\x81\x82");
    // The number is read from " 42x" by skipping the space and stopping at the "x".
    EXPECT_EQ(vqd::csv_get_int(csv.get(), 3, 0), 42);
    EXPECT_FLOAT_EQ(vqd::csv_get_float(csv.get(), 4, 0), 2.5f);
    // A missing cell reads as 0, the same as a cell holding "0", and its text is an empty string
    // that can be indexed.
    EXPECT_EQ(vqd::csv_get_int(csv.get(), 9, 9), 0);
    EXPECT_EQ(vqd::csv_get_text(csv.get(), 9, 9)[0], 0);

    char16_t wide[3] = {u'z', u'z', u'z'};
    EXPECT_EQ(vqd::csv_get_utf16(csv.get(), wide, sizeof(wide), 0, 0), 2);  // 6 bytes: 2 units and a zero
    EXPECT_EQ(wide[0], u'\x3042');
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(vqd::csv_get_utf16(csv.get(), wide, sizeof(wide), 8, 8), 0);
    EXPECT_EQ(wide[0], 0);

    // Puts a known character in the buffer, so the zero found afterwards must have been written by
    // the getter for the missing cell.
    narrow[0] = 'q';
    EXPECT_EQ(vqd::csv_get_utf8(csv.get(), narrow, sizeof(narrow), 8, 8), 0);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(vqd::csv_cell_get_utf8(nullptr, narrow, sizeof(narrow)), 0);
}

TEST(CsvDocument, FindsTextAlongColumnsAndRows) {
    Csv csv;
    ASSERT_EQ(csv.parse("id,name\n1,apple\n2,pineapple\n3,apple\n", vqd::kCsvComma | vqd::kCsvLatin1), 0u);
    // The last two arguments are a partial-match switch and the index to start from. With the
    // switch at 0 the whole cell must match, so the search from row 2 passes over "pineapple" and
    // gives 3.
    EXPECT_EQ(vqd::csv_find_in_column(csv.get(), u"apple", 1, 0, 0), 1);
    EXPECT_EQ(vqd::csv_find_in_column(csv.get(), u"apple", 1, 0, 2), 3);
    EXPECT_EQ(vqd::csv_find_in_column(csv.get(), u"neap", 1, 1, 0), 2);
    EXPECT_EQ(vqd::csv_find_in_column(csv.get(), u"neap", 1, 0, 0), -1);
    EXPECT_EQ(vqd::csv_find_in_column(csv.get(), u"apple", 1, 0, 4), -1);
    EXPECT_EQ(vqd::csv_find_in_row(csv.get(), u"name", 0, 0, 0), 1);
    // The "2" of row 2 sits in column 0, before the starting column 1, so it is not found.
    EXPECT_EQ(vqd::csv_find_in_row(csv.get(), u"2", 2, 0, 1), -1);
    EXPECT_EQ(vqd::csv_find_in_row(csv.get(), u"pine", 2, 1, 0), 1);
}

TEST(CsvDocument, NamesCells) {
    struct Case {
        uint32_t column;
        uint32_t row;
        const char* want;
    };
    // The letters work in base 25, A to Y: column 25 is 1*25+0, "BA", and 286 is 11*25+11, "LL".
    // Column 287 already gives "ERR". The row is printed one higher than its index.
    const Case cases[] = {
        {0, 0, "A1"}, {24, 0, "Y1"}, {25, 2, "BA3"}, {26, 0, "BB1"}, {286, 99, "LL100"}, {287, 0, "ERR"},
        {0xFFFFFFFF, 0, "ERR"},
    };
    for (const Case& c : cases) {
        char narrow[16];
        vqd::csv_cell_name(narrow, sizeof(narrow), c.column, c.row);
        EXPECT_STREQ(narrow, c.want) << c.column;
        char16_t wide[16];
        vqd::csv_cell_name_wide(wide, sizeof(wide), c.column, c.row);
        // The expected names are plain ASCII, so widening them char by char gives the same text in
        // UTF-16.
        EXPECT_EQ(std::u16string(wide), std::u16string(c.want, c.want + std::char_traits<char>::length(c.want)));
    }
    char narrow[3];
    // Three bytes hold "BA" and the zero; the row number is cut off.
    vqd::csv_cell_name(narrow, sizeof(narrow), 25, 0);
    EXPECT_STREQ(narrow, "BA");
    char16_t wide[3];
    vqd::csv_cell_name_wide(wide, 4, 25, 0);  // 4 bytes: one unit
    EXPECT_EQ(wide[0], u'B');
    EXPECT_EQ(wide[1], 0);
}

TEST(CsvDocument, LoadsFilesAndReleasesByReference) {
    zelk_test::TempDir dir;
    const std::string path = dir.write("t.csv", "\xEF\xBB\xBFkey,value\r\nhp,100\r\n");
    vqd::csv_document* doc = vqd::csv_create_from_file(path.c_str(), vqd::kCsvComma, nullptr);
    ASSERT_NE(doc, nullptr);
    // The caller asked for the comma alone; the UTF-8 bit was added from the file's mark.
    EXPECT_EQ(doc->flags, vqd::kCsvComma | vqd::kCsvUtf8);
    EXPECT_EQ(vqd::csv_get_int(doc, 1, 1), 100);
    EXPECT_EQ(vqd::csv_row_count(doc), 2u);
    // Creation leaves one reference, so this makes two. Each release returns what remains, and
    // after the 0 the document must not be touched again.
    doc->reference_count++;
    EXPECT_EQ(vqd::csv_release(doc), 1);
    EXPECT_EQ(vqd::csv_release(doc), 0);

    EXPECT_EQ(vqd::csv_create_from_file(dir.file("missing.csv").c_str(), 0, nullptr), nullptr);
    const std::string no_bom = dir.write("n.csv", "a,b\n");
    EXPECT_EQ(vqd::csv_create_from_file(no_bom.c_str(), vqd::kCsvComma | vqd::kCsvUtf8, nullptr), nullptr);

    Csv csv;
    EXPECT_EQ(vqd::csv_load_file(csv.get(), dir.file("missing.csv").c_str(), 0), vqd::kCsvFail);
    // The failed load just before leaves the document usable, so the same one can load the next
    // file.
    EXPECT_EQ(vqd::csv_load_file(csv.get(), path.c_str(), vqd::kCsvComma), 0u);
    EXPECT_EQ(csv.utf8(0, 1), "hp");
}

TEST(CsvDocument, ArbitraryBytesParseWithoutHarm) {
    std::mt19937 rng(5);
    // Mostly separators, quotes, line ends and pieces of byte order marks, so that random text
    // reaches the parser's special cases often. The index below leaves out the literal's closing
    // zero.
    const char alphabet[] = "\",\t\r\nab\xEF\xBB\xBF\xFF\xFE\x82\xA0";
    const uint32_t flag_sets[] = {0, vqd::kCsvComma, vqd::kCsvSjis, vqd::kCsvLatin1 | vqd::kCsvComma,
                                  vqd::kCsvUtf8, vqd::kCsvUtf16 | vqd::kCsvComma};
    for (int round = 0; round < 300; ++round) {
        std::string bytes(rng() % 200, ' ');
        for (char& ch : bytes) ch = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % (sizeof(alphabet) - 1)];
        // This falls on flag sets 0 and 3, so a UTF-16 mark meets both a call without flags and
        // one that asks for Latin-1.
        if (round % 3 == 0 && bytes.size() >= 2) bytes[0] = '\xFF', bytes[1] = '\xFE';
        // Exactly the bytes, with no terminator after them.
        std::vector<char> exact(bytes.begin(), bytes.end());
        Csv csv;
        // The result is ignored, because failing is a valid outcome here, for example for UTF-8
        // without its mark.
        vqd::csv_parse(csv.get(), exact.data(), exact.size(), flag_sets[round % 6]);
        const uint32_t rows = vqd::csv_row_count(csv.get());
        const uint32_t columns = vqd::csv_column_count(csv.get());
        // A row or column needs at least one byte to end it, so the counts cannot outgrow the
        // input.
        EXPECT_LE(rows, bytes.size() + 1);
        EXPECT_LE(columns, bytes.size() + 1);
    }
}

}  // namespace
