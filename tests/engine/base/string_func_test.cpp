/*
 * Runs the in-place case and reversal functions, the formatted-print entries and the number
 * parsers against fixed results. The exhaustive case tests compare with a per-character rule
 * written out in the test, so an error at one position or value cannot hide. The print entries
 * take a va_list, so small variadic wrappers stand between them and the tests. The print and
 * number tests also pin what the size argument counts and in which order the arguments come.
 */
#include "engine/base/string_func.h"

#include "engine/base/number_parse.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(StrLower, ChangesOnlyAsciiCapitals) {
    char text[] = "File.PAR";
    EXPECT_EQ(vqd::str_lower(text), text);
    EXPECT_STREQ(text, "file.par");
    // The direct neighbours of the letter ranges: 0x40 and 0x5B lie around 'A'-'Z', 0x60 and 0x7B
    // around 'a'-'z'. A range check that is off by one changes one of them.
    char edges[] = "\x40\x5B\x60\x7B";
    vqd::str_lower(edges);
    EXPECT_STREQ(edges, "\x40\x5B\x60\x7B");
    char empty[] = "";
    EXPECT_STREQ(vqd::str_lower(empty), "");
    // 0x83 0x61 is one Shift-JIS character whose trail byte equals 'a', so the upper-casing turns
    // it into 0x41.
    char upper[] = "File.par\x83\x61";
    vqd::str_upper(upper);
    EXPECT_STREQ(upper, "FILE.PAR\x83\x41");  // no double-byte protection
}

// Every start alignment and length around the 16-byte blocks: the whole text is converted, bytes
// behind the terminator are never written, and bytes before the text are never touched.
TEST(StrLower, ConvertsEveryLengthAndAlignmentWithoutWritingPastTheTerminator) {
    alignas(16) char area[96];
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t length = 0; length <= 40; ++length) {
            // The filler is a capital letter, so lowering a byte outside the text would show up as
            // 'q'.
            std::memset(area, 'Q', sizeof area);
            char* text = area + offset;
            // 7 and 26 share no factor, so the letters run A, H, O, V, C and so on, and 26
            // positions in a row cover the whole alphabet.
            for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + (i * 7) % 26);
            text[length] = '\0';
            vqd::str_lower(text);
            for (size_t i = 0; i < offset; ++i) ASSERT_EQ(area[i], 'Q');
            for (size_t i = 0; i < length; ++i) ASSERT_EQ(text[i], static_cast<char>('a' + (i * 7) % 26)) << offset << " " << length;
            ASSERT_EQ(text[length], '\0');
            for (size_t i = offset + length + 1; i < sizeof area; ++i) ASSERT_EQ(area[i], 'Q') << offset << " " << length;
            vqd::str_upper(text);
            for (size_t i = 0; i < length; ++i) ASSERT_EQ(text[i], static_cast<char>('A' + (i * 7) % 26));
            for (size_t i = offset + length + 1; i < sizeof area; ++i) ASSERT_EQ(area[i], 'Q');
        }
    }
}

TEST(StrLower, EveryByteValueMapsLikeTheScalarRule) {
    alignas(16) char text[257];
    // Position i holds the value i + 1, because a 0 byte would end the text early.
    for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
    text[255] = '\0';
    vqd::str_lower(text);
    for (int i = 0; i < 255; ++i) {
        const int b = i + 1;
        const int want = (b >= 'A' && b <= 'Z') ? b + 0x20 : b;
        // The cast is needed where char is signed: byte 0xE9 would otherwise compare as -23.
        ASSERT_EQ(static_cast<unsigned char>(text[i]), want) << b;
    }
}

TEST(WstrLower, ChangesOnlyAsciiUnits) {
    // U+00C9 has its small form 0x20 higher, just like the ASCII letters, yet must stay as it is.
    char16_t text[] = u"Data\u00C9X";
    vqd::wstr_lower(text);
    EXPECT_EQ(std::u16string(text), u"data\u00C9x");
    vqd::wstr_upper(text);
    EXPECT_EQ(std::u16string(text), u"DATA\u00C9X");
}

TEST(WstrLower, CoversEveryUnitOfTheLatinLetters) {
    std::u16string text;
    for (char16_t u = 1; u < 0x100; ++u) text += u;
    vqd::wstr_lower(text.data());
    for (char16_t u = 1; u < 0x100; ++u) {
        const char16_t want = (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 0x20) : u;
        ASSERT_EQ(text[u - 1], want) << static_cast<int>(u);
    }
    // The first pass changed the capitals in place, so the text is filled again before the
    // opposite direction is tried.
    for (char16_t u = 1; u < 0x100; ++u) text[u - 1] = u;
    vqd::wstr_upper(text.data());
    for (char16_t u = 1; u < 0x100; ++u) {
        const char16_t want = (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 0x20) : u;
        ASSERT_EQ(text[u - 1], want) << static_cast<int>(u);
    }
}

TEST(StrReverse, ReversesBytesAndUnits) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {{"abc", "cba"}, {"ab", "ba"}, {"a", "a"}, {"", ""}, {"abcd", "dcba"}};
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_STREQ(vqd::str_reverse(text.data()), c.want);
        const std::string in = c.in, want = c.want;
        // Widening unit by unit is enough here because the cases are plain ASCII.
        std::u16string wide(in.begin(), in.end());
        vqd::wstr_reverse(wide.data());
        EXPECT_EQ(wide, std::u16string(want.begin(), want.end()));
    }
}

}  // namespace

namespace {

// Turns a variable argument list into the va_list the entry expects. The result is kept in n so
// that va_end runs before the return.
int32_t call_vsnprintf(char* buffer, int32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

// Here size counts bytes, not char16_t units: 6 bytes are room for two characters and the
// terminator.
int32_t call_vsnwprintf_bytes(char16_t* buffer, int32_t size, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vsnwprintf_bytes(buffer, size, format, args);
    va_end(args);
    return n;
}

int32_t call_vscprintf_utf8(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vscprintf_utf8(format, args);
    va_end(args);
    return n;
}

int32_t call_vsnprintf_utf8(char* buffer, int32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vsnprintf_utf8(buffer, size, format, args);
    va_end(args);
    return n;
}

int32_t call_vsprintf_room(char* buffer, int32_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vsprintf_room(buffer, room, format, args);
    va_end(args);
    return n;
}

// Taking the array by reference keeps its length N in the type up to the vqd::vsprintf call; a
// char* parameter would lose it, and the cut to three characters in a char[4] depends on it.
template <size_t N>
int32_t call_vsprintf(char (&buffer)[N], const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vsprintf(buffer, format, args);
    va_end(args);
    return n;
}

TEST(FormatEntries, BoundedFormsCutAndTerminate) {
    char buffer[8] = "xxxxxxx";
    // A size of 1 has room for the terminator alone, so the next byte keeps its 'x'.
    EXPECT_EQ(call_vsnprintf(buffer, 1, "abc"), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[1], 'x');
    EXPECT_EQ(call_vsnprintf(buffer, 0, "abc"), 0);
    // The full text "ab-42" has five characters. The result is the 3 that were written, unlike the
    // C library's vsnprintf, which would return 5.
    EXPECT_EQ(call_vsnprintf(buffer, 4, "%s-%d", "ab", 42), 3);
    EXPECT_STREQ(buffer, "ab-");
    char16_t wide[4] = {u'y', u'y', u'y', 0};
    EXPECT_EQ(call_vsnwprintf_bytes(wide, 1, u"abc"), 0);
    EXPECT_EQ(wide[0], u'y');  // a half of 0 writes nothing
    EXPECT_EQ(call_vsnwprintf_bytes(wide, 6, u"abc"), 2);
    EXPECT_EQ(std::u16string(wide), u"ab");
    char small[4];
    EXPECT_EQ(call_vsprintf(small, "%d", 123456), 3);
    EXPECT_STREQ(small, "123");
    char none[4] = "zzz";
    // The room is signed, so a caller's subtraction can go below zero; that must act like no room
    // at all.
    for (int32_t room : {0, -1}) {
        EXPECT_EQ(call_vsprintf_room(none, room, "abc"), 0) << room;  // no room: nothing, not even a terminator
        EXPECT_STREQ(none, "zzz") << room;
    }
    EXPECT_EQ(call_vsprintf_room(none, 3, "abc"), 2);
    EXPECT_STREQ(none, "ab");
}

TEST(FormatEntries, Utf8FormsConvertAShiftJisFormat) {
    // 0x82 0xA0 is Shift-JIS for U+3042: three bytes once converted.
    EXPECT_EQ(call_vscprintf_utf8("\x82\xA0%d", 7), 4);
    char out[16];
    EXPECT_EQ(call_vsnprintf_utf8(out, 16, "\x82\xA0%d", 7), 4);
    // The literal is split because a hex escape takes in every hex digit that follows, and would
    // swallow the '7'.
    EXPECT_STREQ(out, "\xE3\x81\x82" "7");
    EXPECT_EQ(call_vsnprintf_utf8(out, 16, "\xE3\x81\x82%d", 7), 4);  // already UTF-8
    EXPECT_STREQ(out, "\xE3\x81\x82" "7");
}

TEST(NumberEntries, ForwardWithTheirOwnArgumentOrder) {
    // Base 0 picks hexadecimal from the "0x" prefix, giving 0x1F = 31. Parsing stops at '!', four
    // characters in.
    const char* text = "0x1F!";
    const char* end = nullptr;
    EXPECT_EQ(vqd::parse_int(text, 0, &end), 31);
    EXPECT_EQ(end, text + 4);
    const char* end2 = nullptr;
    // The end pointer comes before the base here, while parse_int takes the base first.
    EXPECT_EQ(vqd::str_to_int_base(text, &end2, 0), 31);
    EXPECT_EQ(end2, end);
    EXPECT_EQ(vqd::parse_uint64("ff", 16, nullptr), 255u);
    EXPECT_EQ(vqd::parse_int64("-12", 10, nullptr), -12);
    EXPECT_EQ(vqd::wparse_uint(u"17", 8, nullptr), 15u);
    EXPECT_EQ(vqd::str_to_float_end("0.5", nullptr), 0.5f);
}

}  // namespace
