#include "engine/base/string_func.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(StrLower, ChangesOnlyAsciiCapitals) {
    char text[] = "File.PAR";
    EXPECT_EQ(vqd::str_lower(text), text);
    EXPECT_STREQ(text, "file.par");
    char edges[] = "\x40\x5B\x60\x7B";
    vqd::str_lower(edges);
    EXPECT_STREQ(edges, "\x40\x5B\x60\x7B");
    char empty[] = "";
    EXPECT_STREQ(vqd::str_lower(empty), "");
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
            std::memset(area, 'Q', sizeof area);
            char* text = area + offset;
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
    for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
    text[255] = '\0';
    vqd::str_lower(text);
    for (int i = 0; i < 255; ++i) {
        const int b = i + 1;
        const int want = (b >= 'A' && b <= 'Z') ? b + 0x20 : b;
        ASSERT_EQ(static_cast<unsigned char>(text[i]), want) << b;
    }
}

TEST(WstrLower, ChangesOnlyAsciiUnits) {
    char16_t text[] = u"Data\u00C9X";
    vqd::wstr_lower(text);
    EXPECT_EQ(std::u16string(text), u"data\u00C9x");
    vqd::wstr_upper(text);
    EXPECT_EQ(std::u16string(text), u"DATA\u00C9X");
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
        std::u16string wide(in.begin(), in.end());
        vqd::wstr_reverse(wide.data());
        EXPECT_EQ(wide, std::u16string(want.begin(), want.end()));
    }
}

}  // namespace
