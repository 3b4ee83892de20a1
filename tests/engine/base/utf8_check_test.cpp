#include "engine/base/utf8_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* text;
    bool want;
};

const Case kCases[] = {
    {"", true},
    {"plain ascii", true},
    {"\xE3\x81\x82", true},           // a three-byte lead with two good trail bytes
    {"\xE3\x81", false},              // cut three-byte sequence
    {"\xE3\x41\x82", false},
    {"\xF0\x01", true},               // 0xF0-0xFD decide at once
    {"\xFD", true},
    {"\x82\xA0", false},              // Shift-JIS lead 0x82: 0x80-0x9F fails
    {"\x80", false},
    {"a\x9F", false},
    {"\xA0", true},                   // 0xA0-0xC1, 0xFE, 0xFF are passed over
    {"\xC1\xFE\xFF", true},
    {"\xFE\x80", false},             // passed over, not taken as a four-byte lead
    {"\xFF\x9F", false},
    {"\xB1\xB2", true},               // half-width katakana alone read as UTF-8
    {"\xC3\xA9", true},
    {"\xC3\x41", false},              // two-byte lead without a trail byte
    {"\xC3", false},
    {"\xC3\xA9\x80", false},          // the pair passes, the rest does not
    {"\xC3\xA0\xC3\xA0\xC3\xA0\x41", true},
    {"\xDF\xBF\xE3\x81\x82", true},
};

TEST(IsValidUtf8, DecidesByTheFirstTellingByte) {
    for (const Case& c : kCases) EXPECT_EQ(IsValidUtf8(c.text), c.want) << testing::PrintToString(std::string(c.text));
}

// A long run of two-byte pairs that fails only at its end is decided in one pass.
TEST(IsValidUtf8, LongRunOfPairsEndsQuickly) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "\xC3\xA0";
    EXPECT_TRUE(IsValidUtf8(text.c_str()));
    text += "\x80";
    EXPECT_FALSE(IsValidUtf8(text.c_str()));
}

}  // namespace
