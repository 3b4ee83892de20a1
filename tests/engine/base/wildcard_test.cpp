/*
 * Checks wildcard comparison of whole texts and of file names, then the last-occurrence search and
 * in-place character replacement that go with it. A comparison returns 0 for a match, and most
 * cases run through a narrow and a wide form that must agree. The tables also fix the matcher's
 * limits: it does not backtrack, and texts too long for its fixed work space do not match.
 */
#include "engine/base/wildcard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/string_func.h"

namespace {

// Copies byte by byte, which is right only for ASCII; a signed char from 0x80 up would be
// sign-extended. The tests with U+00E9 therefore write a wide literal directly.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct MatchCase {
    const char* text;
    const char* pattern;
    bool match;
};

TEST(WildcardCompare, MatchesWithoutBacktracking) {
    // In "abcab" against "*ab?ab" the star goes to the "ab" at position 3. '?' then matches
    // nothing and the next 'a' meets the end, so it fails, though starting from the first "ab"
    // would succeed.
    const MatchCase cases[] = {
        {"Data.PAR", "*.par", true},
        {"abc", "ABC", true},
        {"abc", "ab", false},
        {"abc", "abc?", true},  // '?' at the end of the text matches nothing
        {"abcb", "*b?", true},
        {"abcbd", "*b", false},
        {"xaybyc", "*a*c", true},
        {"anything at all", "*", true},
        {"", "", true},
        {"", "*", true},
        {"abc", "", false},
        {"", "a", false},
        {"a.b.a.c", "*a.c", true},
        {"abcab", "*ab?ab", false},  // jumps to the last 'ab' and never tries an earlier one
        // runs of '*' and '?' after a '*'
        {"abc", "**c", true},
        {"abc", "*?", true},
        {"abc", "*?c", true},
        {"c", "*?c", false},
        {"abc", "a**", true},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(vqd::wildcard_compare(c.text, c.pattern) == 0, c.match) << c.text << " / " << c.pattern;
        EXPECT_EQ(vqd::wwildcard_compare(widen(c.text).c_str(), widen(c.pattern).c_str()) == 0, c.match)
            << c.text << " / " << c.pattern;
        // Compares the full results, not only whether both are 0, so the two forms must also agree
        // on the value of a mismatch.
        EXPECT_EQ(vqd::wildcard_compare_b(c.text, c.pattern), vqd::wildcard_compare(c.text, c.pattern));
    }
}

TEST(WildcardCompare, OverLongTextsDoNotMatch) {
    // 259 characters and a terminator fill 260 places. One character more gives -1 even against
    // "*", which matches any shorter text.
    const std::string text259(259, 'a'), text260(260, 'a');
    EXPECT_EQ(vqd::wildcard_compare(text259.c_str(), "*"), 0);
    EXPECT_EQ(vqd::wildcard_compare(text260.c_str(), "*"), -1);
    EXPECT_EQ(vqd::wildcard_compare("a", text260.c_str()), -1);
    EXPECT_EQ(vqd::wwildcard_compare(widen(text260).c_str(), u"*"), -1);
}

TEST(WildcardCompare, MismatchGivesTheCharacterDifference) {
    EXPECT_EQ(vqd::wildcard_compare("abd", "abc"), 'd' - 'c');
    // The text ends first, so its terminator is compared with 'c': 0 - 'c'.
    EXPECT_EQ(vqd::wildcard_compare("ab", "abc"), -'c');
    // As a signed byte 0xE9 is 233 - 256 = -23, while the wide form below keeps 233, so the two
    // forms differ in sign here.
    EXPECT_EQ(vqd::wildcard_compare("\xE9", "a"), -23 - 'a');  // signed 8-bit
    EXPECT_EQ(vqd::wwildcard_compare(u"\u00E9", u"a"), 0xE9 - 'a');
}

TEST(FilenameWildcardCompare, ComparesBaseAndExtensionApart) {
    // Names split at the last dot, so "a.b.c" has the base "a.b". A name without a dot passes
    // "*.*" and "read*." but not "*", so the pattern itself needs a dot.
    const MatchCase cases[] = {
        {"readme", "*.*", true},   {"readme", "*", false},     {"a.b.c", "a.b.*", true},
        {"file.txt", ".txt", false}, {".txt", ".txt", true},   {"Model.DDS", "*.dds", true},
        {"model.dds", "*.tex", false}, {"model.dds", "mod*.d?s", true}, {"readme", "read*.", true},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(vqd::filename_wildcard_compare(c.text, c.pattern) == 0, c.match) << c.text << " / " << c.pattern;
        EXPECT_EQ(vqd::wfilename_wildcard_compare(widen(c.text).c_str(), widen(c.pattern).c_str()) == 0, c.match)
            << c.text << " / " << c.pattern;
        EXPECT_EQ(vqd::filename_wildcard_compare_b(c.text, c.pattern) == 0, c.match);
    }
    EXPECT_EQ(vqd::filename_wildcard_compare("readme", "*"), 1);
    const std::string long_name(272, 'a');
    EXPECT_NE(vqd::filename_wildcard_compare(long_name.c_str(), "*.*"), 0);
}

// The work copies hold 272 narrow or 264 wide characters with the terminator; a longer name does not
// match even when its base name and extension would each pass the pattern comparison.
TEST(FilenameWildcardCompare, ANameBeyondTheWorkCopyDoesNotMatch) {
    struct LengthCase {
        size_t length;  // a 200-character base name, a '.', and the extension
        bool narrow_match;
        bool wide_match;
    };
    // With the terminator, 263 characters fill the 264 wide places exactly and 271 fill the 272
    // narrow ones. The extension has at most 71 characters, so neither part reaches the pattern
    // comparison's own limit of 259.
    const LengthCase cases[] = {{263, true, true}, {264, true, false}, {271, true, false}, {272, false, false}};
    for (const LengthCase& c : cases) {
        const std::string name = std::string(200, 'a') + "." + std::string(c.length - 201, 'b');
        ASSERT_EQ(name.size(), c.length);
        EXPECT_EQ(vqd::filename_wildcard_compare(name.c_str(), "*.*") == 0, c.narrow_match) << c.length;
        EXPECT_EQ(vqd::wfilename_wildcard_compare(widen(name).c_str(), u"*.*") == 0, c.wide_match) << c.length;
    }
}

TEST(StrRfind, FindsTheLastOccurrence) {
    const char* text = "abcabc";
    EXPECT_EQ(vqd::str_rfind(text, "bc"), text + 4);
    EXPECT_EQ(vqd::str_rfind(text, "c"), text + 5);
    EXPECT_EQ(vqd::str_rfind(text, "x"), nullptr);
    EXPECT_EQ(vqd::str_rfind(text, "abcabc"), text);
    // A substring longer than the text must be refused before a last start position is worked out,
    // as that would lie in front of the text.
    EXPECT_EQ(vqd::str_rfind("ab", "abc"), nullptr);
    EXPECT_EQ(vqd::str_rfind("a", "abcd"), nullptr);  // far shorter than the substring
    EXPECT_EQ(vqd::wstr_rfind(u"a", u"abcd"), nullptr);
    EXPECT_EQ(vqd::str_rfind(text, "bd"), nullptr);
    // An empty substring is found at the terminator, the last place where it fits.
    EXPECT_EQ(vqd::str_rfind(text, ""), text + 6);
    const char16_t* wide = u"abcabc";
    EXPECT_EQ(vqd::wstr_rfind(wide, u"bc"), wide + 4);
    EXPECT_EQ(vqd::wstr_rfind(wide, u"x"), nullptr);
}

TEST(StrReplaceChar, ReplacesInPlace) {
    std::string path = "data\\model\\a.dds";
    EXPECT_EQ(vqd::str_replace_char(path.data(), '\\', '/'), path.data());
    EXPECT_EQ(path, "data/model/a.dds");
    char same[] = "a,b,c";
    // Searching for '\0' must change nothing; replacing the terminator would leave the text
    // without an end.
    vqd::str_replace_char(same, '\0', 'x');
    EXPECT_STREQ(same, "a,b,c");
    // Replacing with '\0' cuts the text at the first comma, so "a,b,c" reads as "a".
    vqd::str_replace_char(same, ',', '\0');
    EXPECT_STREQ(same, "a");
    char16_t wide[] = u"a\\b\\c";
    vqd::wstr_replace_char(wide, u'\\', u'/');
    EXPECT_EQ(std::u16string(wide), u"a/b/c");
    vqd::wstr_replace_char(wide, u'/', 0);
    EXPECT_EQ(std::u16string(wide), u"a");
    // The cut is at the first occurrence only: what lies after it is left as it was.
    char cut[] = "a,b,c";
    vqd::str_replace_char(cut, ',', '\0');
    // The explicit length of 5 makes the bytes behind the new terminator part of the comparison.
    EXPECT_EQ(std::string(cut, 5), std::string("a\0b,c", 5));
    char16_t wide_cut[] = u"a,b,c";
    vqd::wstr_replace_char(wide_cut, u',', 0);
    EXPECT_EQ(std::u16string(wide_cut, 5), std::u16string(u"a\0b,c", 5));
}

TEST(StrReplaceChar, CoversEveryBlockPositionAndStopsAtTheTerminator) {
    alignas(16) char area[80];
    for (size_t offset = 0; offset < 16; ++offset) {
        // Up to 48 characters from each of 16 offsets cover starts and ends at every position in a
        // 16-byte block. The furthest terminator is at 15 + 48 = 63, well inside the area.
        for (size_t length = 0; length <= 48; ++length) {
            std::string expect;
            for (size_t i = 0; i < length; ++i) expect += (i % 3 == 0) ? '\\' : 'k';
            // The filler is the very character being replaced, so a replacement outside the text
            // would show up as '/'.
            std::memset(area, '\\', sizeof area);
            // The extra byte copies the terminator, without which the text would run on into the
            // filler.
            std::memcpy(area + offset, expect.c_str(), length + 1);
            vqd::str_replace_char(area + offset, '\\', '/');
            for (char& ch : expect) ch = ch == '\\' ? '/' : ch;
            ASSERT_EQ(std::string(area + offset), expect);
            for (size_t i = 0; i < offset; ++i) ASSERT_EQ(area[i], '\\');
            for (size_t i = offset + length + 1; i < sizeof area; ++i) ASSERT_EQ(area[i], '\\');
        }
    }
}

}  // namespace
