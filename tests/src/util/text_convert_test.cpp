#include "src/util/text_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "engine/base/heap.h"

using namespace Brix;

// Every code of the code page but ASCII and the user-defined area converts, and each unit goes back to a
// code of the same unit that is not larger (the first in code order).
TEST(Cp932Table, CoversTheCodePageWithoutTheUserArea) {
    int known = 0;
    auto check = [&known](int code, const char* in, int want) {
        char16_t unit = 0;
        if (sjis_char_to_utf16(&unit, in) != want) return;
        ++known;
        EXPECT_FALSE(code >= 0xF040 && code <= 0xF9FC) << std::hex << code;
        char back[3] = {};
        const int length = utf16_char_to_sjis(back, unit);
        ASSERT_GT(length, 0) << std::hex << code;
        const int backCode = length == 1 ? static_cast<uint8_t>(back[0])
                                         : (static_cast<uint8_t>(back[0]) << 8) | static_cast<uint8_t>(back[1]);
        EXPECT_LE(backCode, code) << std::hex << code;
        char16_t again = 0;
        EXPECT_EQ(sjis_char_to_utf16(&again, back), length);
        EXPECT_EQ(again, unit) << std::hex << code;
    };
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char in[2] = {static_cast<char>(b), 0};
        check(b, in, 1);
    }
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x01; trail <= 0xFF; ++trail) {
            const char in[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
            check((lead << 8) | trail, in, 2);
        }
    }
    EXPECT_EQ(known, kCp932CharacterCount);
}

struct SjisCase {
    const char* in;
    int want_result;
    char16_t want_unit;
};

TEST(SjisCharToUtf16, ConvertsOneCharacter) {
    const SjisCase cases[] = {
        {"A", 1, u'A'},
        {"\x82\xA0", 2, 0x3042},         // HIRAGANA A
        {"\xB1", 1, 0xFF71},              // one-byte half-width katakana
        {"\xFA\x40", 2, 0x2170},          // an IBM extension row
        {"\x81\x40", 2, 0x3000},
        {"\x82", -1, 0},                  // lead byte before the terminator
        {"\xF0\x40", -1, 0},              // user-defined area
        {"\x80", -1, 0},
    };
    for (const SjisCase& c : cases) {
        char16_t unit = 0;
        EXPECT_EQ(sjis_char_to_utf16(&unit, c.in), c.want_result) << c.in;
        if (c.want_result > 0) {
            EXPECT_EQ(unit, c.want_unit) << c.in;
        }
    }
}

TEST(Utf16CharToSjis, WritesLeadByteFirst) {
    char out[2] = {};
    EXPECT_EQ(utf16_char_to_sjis(out, 0x3042), 2);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x82);
    EXPECT_EQ(static_cast<uint8_t>(out[1]), 0xA0);
    EXPECT_EQ(utf16_char_to_sjis(out, 0xFF71), 1);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 0xB1);
    EXPECT_EQ(utf16_char_to_sjis(out, u'z'), 1);
    EXPECT_EQ(out[0], 'z');
    EXPECT_EQ(utf16_char_to_sjis(out, 0x00E9), -1);  // e acute is not in the code page
    // NOT EQUAL TO has two codes: the first in code order wins.
    EXPECT_EQ(utf16_char_to_sjis(out, 0x2252), 2);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x81);
    EXPECT_EQ(static_cast<uint8_t>(out[1]), 0xE0);
}

TEST(SjisCharToUtf8, EncodesOneToThreeBytes) {
    char out[3];
    int length = -1;
    EXPECT_EQ(sjis_char_to_utf8("a", out, &length), 1);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(sjis_char_to_utf8("\x81\x98", out, &length), 2);  // SECTION SIGN, U+00A7
    EXPECT_EQ(length, 2);
    EXPECT_EQ(std::string(out, 2), "\xC2\xA7");
    EXPECT_EQ(sjis_char_to_utf8("\x82\xA0", out, &length), 2);
    EXPECT_EQ(std::string(out, 3), "\xE3\x81\x82");
    EXPECT_EQ(sjis_char_to_utf8("\xF0\x40", out, &length), 0);
    EXPECT_EQ(length, 0);
}

TEST(Utf8CharToSjis, DecodesAndRefusesBadLeads) {
    struct Case {
        const char* in;
        int want_result;
        int want_length;
        const char* want_bytes;
    };
    const Case cases[] = {
        {"\xE3\x81\x82", 3, 2, "\x82\xA0"},
        {"\xEF\xBD\xB1", 3, 1, "\xB1"},
        {"Q", 1, 1, "Q"},
        {"\xC3\xA9", 2, 0, ""},       // not in the table: consumed, nothing written
        {"\x80", -1, 0, ""},
        {"\xF0\x9F\x98\x80", -1, 0, ""},
        {"\xE3\x81", -1, 0, ""},      // cut short by the terminator
    };
    for (const Case& c : cases) {
        char out[2] = {'x', 'x'};
        int length = -1;
        EXPECT_EQ(utf8_char_to_sjis(c.in, out, &length), c.want_result) << c.in;
        EXPECT_EQ(length, c.want_length) << c.in;
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.want_bytes) << c.in;
        if (length < 2) {
            EXPECT_EQ(out[1], '\0') << "zero-padded " << c.in;
        }
    }
}

TEST(StringConverters, RoundTripMixedText) {
    const char* utf8 = "A\xE3\x81\x82\xEF\xBD\xB1z";  // A, HIRAGANA A, half-width A, z
    char sjis[16];
    EXPECT_EQ(utf8_to_sjis(sjis, sizeof sjis, utf8), 5);
    EXPECT_STREQ(sjis, "A\x82\xA0\xB1z");

    char16_t wide[16];
    EXPECT_EQ(sjis_to_utf16(wide, 16, sjis), 4);
    EXPECT_EQ(std::u16string(wide), (std::u16string{u'A', 0x3042, 0xFF71, u'z'}));

    char back[16];
    EXPECT_EQ(utf16_to_sjis(back, sizeof back, wide), 5);
    EXPECT_STREQ(back, sjis);

    char again[16];
    EXPECT_EQ(sjis_to_utf8(again, sizeof again, sjis), 8);
    EXPECT_STREQ(again, utf8);
}

TEST(StringConverters, SkipMissingCharactersAndStopAtTheTerminator) {
    char sjis[16];
    EXPECT_EQ(utf8_to_sjis(sjis, sizeof sjis, "a\xC3\xA9\x80" "b"), 2);
    EXPECT_STREQ(sjis, "ab");
    char16_t wide[8];
    // A lead byte whose partner is the terminator is dropped without reading past the end.
    EXPECT_EQ(sjis_to_utf16(wide, 8, "x\x82"), 1);
    EXPECT_EQ(wide[0], u'x');
    char utf8[8];
    EXPECT_EQ(sjis_to_utf8(utf8, sizeof utf8, "\xF0\x40y\x82"), 1);
    EXPECT_STREQ(utf8, "y");
}

TEST(StringConverters, StayWithinTheOutputSize) {
    char small[4];
    std::memset(small, 0x55, sizeof small);
    // Two 3-byte characters do not fit 3 bytes and a terminator: the second is left out whole.
    EXPECT_EQ(sjis_to_utf8(small, sizeof small, "\x82\xA0\x82\xA2"), 3);
    EXPECT_STREQ(small, "\xE3\x81\x82");
    char16_t wide[3];
    EXPECT_EQ(sjis_to_utf16(wide, 3, "abcdef"), 2);
    EXPECT_EQ(wide[2], 0);
    char two[2];
    EXPECT_EQ(utf16_to_sjis(two, 2, u"\x3042"), 0);  // a two-byte code does not fit one byte
    EXPECT_EQ(two[0], '\0');
}

TEST(SjisToUtf8, TurnsRInParenthesesIntoTheRegisteredSign) {
    char out[16];
    EXPECT_EQ(sjis_to_utf8(out, sizeof out, "X(R)(r)"), 6);
    EXPECT_STREQ(out, "X\xC2\xAE(r)");
}

TEST(DupUtf8AsSjis, AllocatesTheConvertedCopy) {
    EXPECT_EQ(dup_utf8_as_sjis(nullptr), nullptr);
    char* copy = dup_utf8_as_sjis("\xE3\x81\x82!");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "\x82\xA0!");
    delete[] copy;
}

TEST(DupUtf8AsSjis, AFailedCopyLeavesTheHeapCategoryAsItWas) {
    // A game heap of one megabyte has no room for the instance category: the copy cannot be made.
    const std::string text(64 * 1024, 'a');
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, 0x100000), 0u);
    const uint32_t depth = vqd::g_heap_category_stack.top;
    bool refused = false;
    try {
        delete[] dup_utf8_as_sjis(text.c_str());
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    const uint32_t depth_after = vqd::g_heap_category_stack.top;
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    EXPECT_TRUE(refused);
    EXPECT_EQ(depth_after, depth);
}

TEST(ToFullwidth, ConvertsAsciiAndKatakanaAndCombinesVoicing) {
    const char16_t in[] = {u'A', u' ', u'"', u'\'', u'~', 0xFF76, 0xFF9E, 0xFF8A, 0xFF9F, 0xFF73, 0xFF9E,
                           0xFF71, 0xFF9E, 0xFF9E, 0x3042, 0};
    const char16_t want[] = {0xFF21, 0x3000, 0x201D, 0x2019, 0xFF5E, 0x30AC, 0x30D1, 0x30F4,
                             0x30A2, 0x309B, 0x309B, 0x3042, 0};
    char16_t out[32];
    EXPECT_EQ(to_fullwidth(out, 32, in), 12);
    EXPECT_EQ(std::u16string(out), std::u16string(want));
}

TEST(ToFullwidth, CopiesAtMostCapacityLessOne) {
    char16_t out[3] = {1, 1, 1};
    EXPECT_EQ(to_fullwidth(out, 3, u"abcd"), 2);
    EXPECT_EQ(out[0], 0xFF41);
    EXPECT_EQ(out[1], 0xFF42);
    EXPECT_EQ(out[2], 0);
}
