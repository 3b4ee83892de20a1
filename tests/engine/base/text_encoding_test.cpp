/*
 * Checks conversions between Shift-JIS (code page 932), UTF-16, UTF-8 and Latin-1, both into
 * caller buffers and into packed strings. In the buffer forms the size includes the terminator,
 * and the result leaves it out. A null buffer with size 0 turns the same call into a measurement.
 * The helpers at the top run one conversion and return exactly the reported number of units, so
 * the tests can compare whole strings. Other tests cover the code tables, replacement of bad input
 * and cuts at the end of the room.
 */
#include "engine/base/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/cp932_table.h"
#include "engine/base/packed_string.h"

namespace {

using std::string;
using std::u16string;

// The buffer has one unit more than the size passed on. The string is built from the returned
// count, not up to a terminator, so a 0 unit produced for an undefined code stays visible.
u16string sjis16(const string& in, int size = 64) {
    std::vector<char16_t> out(static_cast<size_t>(size) + 1, u'#');
    const int n = vqd::sjis_to_utf16(out.data(), size, in.c_str());
    return u16string(out.data(), static_cast<size_t>(n));
}

string to_sjis(const u16string& in, int size = 64) {
    std::vector<char> out(static_cast<size_t>(size) + 1, '#');
    const int n = vqd::utf16_to_sjis(out.data(), size, in.c_str());
    // The terminator must sit right behind the counted bytes; the '#' filler makes a missing one
    // show.
    EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    return string(out.data(), static_cast<size_t>(n));
}

string to_utf8(const u16string& in, int size = 64) {
    std::vector<char> out(static_cast<size_t>(size) + 1, '#');
    const int n = vqd::utf16_to_utf8(out.data(), size, in.c_str());
    EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    return string(out.data(), static_cast<size_t>(n));
}

u16string utf8_16(const string& in, int size = 64) {
    std::vector<char16_t> out(static_cast<size_t>(size) + 1, u'#');
    const int n = vqd::utf8_to_utf16(out.data(), size, in.c_str());
    EXPECT_EQ(out[static_cast<size_t>(n)], 0);
    return u16string(out.data(), static_cast<size_t>(n));
}

TEST(CodePage932Tables, HaveTheirSizesAndSortedKeys) {
    int zeros = 0;
    for (int i = 0; i < vqd::kCp932ForwardCount; ++i) zeros += vqd::cp932_forward[i] == 0;
    // A 0 in the forward table marks a code without a character, so the entries left over must
    // number exactly kCp932PairCount.
    EXPECT_EQ(vqd::kCp932ForwardCount - zeros, vqd::kCp932PairCount);
    // Equal neighbours are allowed; the keys only have to be in ascending order.
    for (int i = 1; i < vqd::kCp932PairCount; ++i) ASSERT_LE(vqd::cp932_keys[i - 1], vqd::cp932_keys[i]) << i;
}

struct SjisCase {
    const char* in;
    // A u16string, not a pointer, because some expected results contain a 0 unit that would end a
    // plain text.
    u16string want;
};

TEST(SjisToUtf16, ConvertsEachKindOfByte) {
    const SjisCase cases[] = {
        {"\x82\xA0", u"\u3042"},
        {"\xB1", u"\uFF71"},
        {"\x81\x5F", u"\uFF3C"},
        {"\x87\x40", u"\u2460"},
        {"\x85\x40", u16string(1, u'\0')},  // undefined code gives a 0 unit
        {"\xF0\x41", u"A"},                 // 0xF0 is dropped alone
        {"a\x80" "b\xA0" "c", u"abc"},
        {"\xED\x40", u"\u7E8A"},            // NEC-selected IBM extension row
        {"\x82\x30", u16string(1, u'\0')},  // trail byte below 0x40 is undefined, not the row before
        {"x\x82", u"x"},                    // lead byte before the terminator ends the text
    };
    for (const SjisCase& c : cases) EXPECT_EQ(sjis16(c.in), c.want) << c.in;
}

TEST(SjisToUtf16, StopsAtTheRoomAndMeasuresNoLessThanItWrites) {
    // Room for 4 units means three characters and the terminator.
    EXPECT_EQ(sjis16("abcdef", 4), u"abc");
    EXPECT_EQ(sjis16("\x82\xA0\x82\xA2", 2), u"\u3042");
    const char* texts[] = {"", "abc", "\x82\xA0x", "\x80\x41", "\xF0", "\xB1\xB2", "\x82", "\xFF\x82\xA0"};
    for (const char* t : texts) {
        char16_t buf[64];
        const int written = vqd::sjis_to_utf16(buf, 64, t);
        // Measuring may count too much but never too little: "ab\xF0" counts as 3, though the
        // conversion drops 0xF0 and writes 2. A buffer sized from the count, plus a terminator, is
        // therefore large enough for these texts.
        EXPECT_GE(vqd::sjis_to_utf16(nullptr, 0, t), written) << t;
        // Either a size of 0 or a null buffer is enough to select measuring.
        EXPECT_EQ(vqd::sjis_to_utf16(buf, 0, t), vqd::sjis_to_utf16(nullptr, 64, t)) << t;
    }
    EXPECT_EQ(vqd::sjis_to_utf16(nullptr, 0, "\x80" "A"), 1);  // counted as a lead with its trail
    EXPECT_EQ(vqd::sjis_to_utf16(nullptr, 0, "ab\xF0"), 3);    // a final non-character counts alone
    // A lead byte right before the terminator counts alone: the count never reads past the terminator.
    const char lead_at_end[] = {'a', '\x82', '\0', 'b', 'c', '\0'};
    EXPECT_EQ(vqd::sjis_to_utf16(nullptr, 0, lead_at_end), 2);
}

TEST(Utf16ToSjis, ConvertsAndReplaces) {
    // U+2252 has two codes, 0x8790 and 0x81E0; the first is the one produced.
    EXPECT_EQ(to_sjis(u"\u2252"), "\x87\x90");
    EXPECT_EQ(to_sjis(u"\u3042"), "\x82\xA0");
    EXPECT_EQ(to_sjis(u"\u00E9"), "?");
    EXPECT_EQ(to_sjis(u"\uFF71"), "\xB1");
    EXPECT_EQ(to_sjis(u"\uFF61"), "\xA1");  // both ends of the half-width katakana range
    EXPECT_EQ(to_sjis(u"\uFF9F"), "\xDF");
    // A split literal again: 'b' is a hex digit and would otherwise become part of the escape.
    EXPECT_EQ(to_sjis(u"a\xD800" "b"), "a?b");  // surrogates are never found
    // 1 byte for 'a', 2 for U+3042, 1 for the '?' and 1 for the half-width katakana.
    EXPECT_EQ(vqd::utf16_to_sjis(nullptr, 0, u"a\u3042\u00E9\uFF71"), 5);
}

TEST(Utf16ToSjis, EndsWhenADoubleByteCharacterDoesNotFit) {
    // After 'a' two bytes are left. The double-byte character would fill both and leave no place
    // for the terminator, so it is left out whole.
    EXPECT_EQ(to_sjis(u"a\u3042", 3), "a");
    EXPECT_EQ(to_sjis(u"a\u3042", 4), "a\x82\xA0");
    // The 'a' would fit, but the conversion ends at the first character that does not, and does
    // not skip ahead.
    EXPECT_EQ(to_sjis(u"\u3042a", 2), "");
}

TEST(Utf16ToSjis, ValuesWithTwoCodesGiveTheChosenOne) {
    // One UTF-16 unit with two Shift-JIS codes: produced is what the encoder must choose, other is
    // a code that is only read.
    struct Dup {
        char16_t unit;
        uint16_t produced;
        uint16_t other;
    };
    const Dup dups[] = {
        {0x221A, 0x8795, 0x81E3}, {0x2220, 0x81DA, 0x8797}, {0x2229, 0x879B, 0x81BF}, {0x222A, 0x879C, 0x81BE},
        {0x222B, 0x81E7, 0x8792}, {0x2235, 0x879A, 0x81E6}, {0x2252, 0x8790, 0x81E0}, {0x2261, 0x81DF, 0x8791},
        {0x22A5, 0x81DB, 0x8796}, {0xFFE2, 0x81CA, 0xEEF9},
    };
    for (const Dup& d : dups) {
        const string got = to_sjis(u16string(1, d.unit));
        ASSERT_EQ(got.size(), 2u);
        // The casts to uint8_t stop bytes from 0x80 up from being sign-extended before they are
        // joined.
        EXPECT_EQ((static_cast<uint8_t>(got[0]) << 8) | static_cast<uint8_t>(got[1]), d.produced) << std::hex << static_cast<int>(d.unit);
        const char other[] = {static_cast<char>(d.other >> 8), static_cast<char>(d.other & 0xFF), 0};
        // Decoding accepts the other code as well, so two codes lead to one unit while the way
        // back has a single answer.
        EXPECT_EQ(sjis16(other), u16string(1, d.unit));
    }
}

TEST(Utf16ToSjis, RoundTripsEveryDefinedCodeButTheTenOthers) {
    const uint16_t others[] = {0x81E3, 0x8797, 0x81BF, 0x81BE, 0x8792, 0x81E6, 0x81E0, 0x8791, 0x8796, 0xEEF9};
    int round_trips = 0;
    int differ = 0;
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
        // 0xA0 to 0xDF are not lead bytes: 0xA1 to 0xDF stand alone as half-width katakana.
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFF; ++trail) {
            const char in[] = {static_cast<char>(lead), static_cast<char>(trail), 0};
            const u16string unit = sjis16(in);
            // Skips pairs that do not form one defined character, such as those that decode to a 0
            // unit.
            if (unit.size() != 1 || unit[0] == 0) continue;
            const string back = to_sjis(unit);
            const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
            bool is_other = false;
            for (uint16_t o : others) is_other |= o == code;
            // A code listed in others must come back as its partner: 0x81E3 decodes to U+221A,
            // which encodes as 0x8795, so it lands in the else branch.
            if (back == string(in, 2)) {
                ++round_trips;
                EXPECT_FALSE(is_other) << std::hex << code;
            } else {
                ++differ;
                EXPECT_TRUE(is_other) << std::hex << code;
            }
        }
    }
    // Together the two counts equal the number of defined table entries, so no defined code was
    // missed by the loops.
    EXPECT_EQ(round_trips, vqd::kCp932PairCount - 10);
    EXPECT_EQ(differ, 10);
}

TEST(Utf16ToUtf8, EncodesAndHandlesSurrogates) {
    EXPECT_EQ(to_utf8(u"\u3042"), "\xE3\x81\x82");
    // 0xD83D gives 0x3D << 10 = 0xF400 and 0xDE00 gives 0x200; with 0x10000 added this is U+1F600,
    // which takes four bytes.
    EXPECT_EQ(to_utf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(to_utf8(u"\xDC00" "a"), "?");  // both units consumed
    EXPECT_EQ(to_utf8(u"\xDC00\xDC00" "b"), "?b");  // a low surrogate first makes no pair
    EXPECT_EQ(to_utf8(u"\xDBFF\xDFFF"), "\xF4\x8F\xBF\xBF");
    // A high surrogate right before the terminator produces nothing, not even a '?'.
    EXPECT_EQ(to_utf8(u"a\xD800"), "a");
    // U+07FF is the last value with two bytes and U+0800 the first with three.
    EXPECT_EQ(to_utf8(u"\u00E9\u07FF\u0800"), "\xC3\xA9\xDF\xBF\xE0\xA0\x80");
    // The last two terms are the '?' for 0xDC00 together with the 'x' it consumes, and the 'a'.
    // The final 0xD800 adds nothing.
    EXPECT_EQ(vqd::utf16_to_utf8(nullptr, 0, u"a\u00E9\u3042\xD83D\xDE00\xDC00xa\xD800"), 1 + 2 + 3 + 4 + 1 + 1);
}

TEST(Utf16ToUtf8, CutsAfterTheLastWholeCharacter) {
    EXPECT_EQ(to_utf8(u"\u3042", 3), "");
    EXPECT_EQ(vqd::utf16_to_utf8(nullptr, 0, u"\u3042"), 3);
    // One byte for 'a', four for the pair and one for the terminator make 6; with 5 the pair is
    // dropped whole.
    EXPECT_EQ(to_utf8(u"a\xD83D\xDE00", 5), "a");
    EXPECT_EQ(to_utf8(u"a\xD83D\xDE00", 6), "a\xF0\x9F\x98\x80");
    char out[260];
    // This form takes no size: it stops at 260 bytes with the terminator, so the buffer must be at
    // least that large.
    EXPECT_EQ(vqd::utf16_to_utf8_max(out, u16string(300, u'x').c_str()), 259);
}

TEST(Utf8ToUtf16, DecodesAndReplaces) {
    struct Case {
        const char* in;
        u16string want;
    };
    // A four-byte lead that cannot become a surrogate pair gives two '?', the same number of units
    // as a good one. Cut two- and three-byte forms give one.
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE3\x81", u"?"},
        {"\x80", u"?"},
        {"\xC0\x80z", u16string(u"\0z", 2)},  // overlong forms are not refused
        {"\xC3" "A", u"?"},                   // the non-continuation byte is consumed
        {"\xC3", u"?"},
        {"\xF0\x9F", u"??"},
        {"\xF8!", u"?!"},
        {"\xF0\x80\x80\x80", u"??"},  // below U+10000: no pair can hold it
        {"\xF4\x90\x80\x80", u"??"},  // above U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_16(c.in), c.want) << c.in;
}

TEST(Utf8ToUtf16, RoomAndMeasuring) {
    const string ascii(300, 'a');
    std::vector<char16_t> out(261, u'#');
    EXPECT_EQ(vqd::utf8_to_utf16(out.data(), 260, ascii.c_str()), 259);
    EXPECT_EQ(out[259], 0);
    // The element behind the stated room must keep its filler.
    EXPECT_EQ(out[260], u'#');
    EXPECT_EQ(vqd::utf8_to_utf16(nullptr, 0, "\xE3\x81\x82"), 1);
    // One unit for 'a', two for the surrogate pair and one for the cut sequence at the end.
    EXPECT_EQ(vqd::utf8_to_utf16(nullptr, 0, "a\xF0\x9F\x98\x80\xC3"), 4);
    EXPECT_EQ(utf8_16("a\xF0\x9F\x98\x80", 3), u"a");  // a pair needs two units of room
}

TEST(Latin1, ConvertsBothWays) {
    char16_t w[8];
    EXPECT_EQ(vqd::latin1_to_utf16(w, 8, "\xE9"), 1);
    EXPECT_EQ(w[0], 0xE9);
    char n[8];
    // U+00E9 fits in one byte; U+3042 lies above 0xFF and becomes '?'.
    EXPECT_EQ(vqd::utf16_to_latin1(n, 8, u"\u00E9\u3042"), 2);
    EXPECT_EQ(string(n), "\xE9?");
    EXPECT_EQ(vqd::latin1_to_utf16(nullptr, 0, "abc"), 3);
    EXPECT_EQ(vqd::utf16_to_latin1(nullptr, 0, u"\u3042bc"), 3);
}

// Both directions write at most size - 1 characters and the terminator, nothing past them.
TEST(Latin1, StopsAtTheRoom) {
    char16_t wide[6];
    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_EQ(vqd::latin1_to_utf16(wide, 4, "abcdef"), 3);
    // Comparing five units with an explicit length looks past the terminator and shows that the
    // filler behind it is untouched.
    EXPECT_EQ(u16string(wide, 5), u16string(u"abc\0#", 5));
    char narrow[6];
    std::fill(std::begin(narrow), std::end(narrow), '#');
    EXPECT_EQ(vqd::utf16_to_latin1(narrow, 4, u"abcdef"), 3);
    EXPECT_EQ(string(narrow, 5), string("abc\0#", 5));
}

TEST(NarrowConversions, PassThroughUtf16) {
    char out[64];
    // Each of the two characters takes three bytes in UTF-8, though the second is a single byte in
    // Shift-JIS.
    EXPECT_EQ(vqd::sjis_to_utf8(out, 64, "\x82\xA0\xB1"), 6);
    EXPECT_EQ(string(out), "\xE3\x81\x82\xEF\xBD\xB1");
    EXPECT_EQ(vqd::sjis_to_utf8(nullptr, 0, "\x82\xA0\xB1"), 6);
    EXPECT_EQ(vqd::utf8_to_sjis(out, 64, "\xE2\x89\x92x"), 3);
    EXPECT_EQ(string(out), "\x87\x90x");
    EXPECT_EQ(vqd::latin1_to_utf8(out, 64, "caf\xE9"), 5);
    EXPECT_EQ(string(out), "caf\xC3\xA9");
    // Five bytes result: "caf", 0xE9 and a '?' for U+3042, which Latin-1 cannot hold.
    EXPECT_EQ(vqd::utf8_to_latin1(out, 64, "caf\xC3\xA9\xE3\x81\x82"), 5);
    EXPECT_EQ(string(out), "caf\xE9?");
    EXPECT_EQ(vqd::utf8_to_utf8(out, 4, "abcdef"), 3);
    EXPECT_EQ(string(out), "abc");
    EXPECT_EQ(vqd::utf8_to_utf8(nullptr, 0, "abcdef"), 6);
    // Long inputs take their temporary from the heap and still convert completely.
    const string long_text(5000, 'q');
    std::vector<char> big(6000);
    EXPECT_EQ(vqd::sjis_to_utf8(big.data(), 6000, long_text.c_str()), 5000);
}

TEST(PackedConversions, MakePackedStrings) {
    vqd::packed_wstring w;
    vqd::sjis_to_utf16_packed(&w, "\x82\xA0" "a");
    EXPECT_EQ(u16string(w.text()), u"\u3042a");
    EXPECT_EQ(w.length(), 2u);
    // Release clears the handle, after which the same object serves for the next conversion.
    w.release();
    EXPECT_EQ(w.handle, 0u);

    vqd::utf8_to_utf16_packed(&w, "\xC3\xA9");
    EXPECT_EQ(u16string(w.text()), u"\u00E9");
    w.release();
    vqd::latin1_to_utf16_packed(&w, "\xE9");
    EXPECT_EQ(u16string(w.text()), u"\u00E9");
    w.release();

    // The narrow conversions in this table share one signature, so a function pointer lets a
    // single loop run them.
    struct NarrowCase {
        vqd::packed_string* (*convert)(vqd::packed_string*, const char*);
        const char* in;
        const char* want;
    };
    const NarrowCase narrow[] = {
        {vqd::latin1_to_utf8_packed, "\xE9", "\xC3\xA9"},
        {vqd::utf8_to_latin1_packed, "\xC3\xA9", "\xE9"},
        {vqd::utf8_to_sjis_packed, "\xE3\x81\x82", "\x82\xA0"},
        {vqd::utf8_to_utf8_packed, "same", "same"},
        {vqd::sjis_to_utf8_packed, "\x82\xA0", "\xE3\x81\x82"},
    };
    for (const NarrowCase& c : narrow) {
        vqd::packed_string s;
        c.convert(&s, c.in);
        EXPECT_STREQ(s.text(), c.want) << c.in;
        s.release_b();
    }
    vqd::packed_string s;
    vqd::utf16_to_utf8_packed(&s, u"\xD83D\xDE00");
    EXPECT_STREQ(s.text(), "\xF0\x9F\x98\x80");
    s.release_b();
    vqd::utf16_to_sjis_packed(&s, u"\u3042");
    EXPECT_STREQ(s.text(), "\x82\xA0");
    s.release_b();
    vqd::utf16_to_latin1_packed(&s, u"\u00E9");
    EXPECT_STREQ(s.text(), "\xE9");
    s.release_b();
}

// The output is three times as long as the input, 40 bytes becoming 120, so a buffer sized by the
// input length would cut it.
TEST(PackedConversions, HalfWidthKatakanaToUtf8IsNotCut) {
    const string katakana(40, '\xB1');  // three UTF-8 bytes per input byte
    vqd::packed_string s;
    vqd::sjis_to_utf8_packed(&s, katakana.c_str());
    EXPECT_EQ(s.length(), 120u);
    s.release_b();
}

TEST(U16BinarySearch, FindsOrReturnsNull) {
    // The key 3 occurs twice and is not looked up, so the test does not settle which of two equal
    // entries is returned.
    const uint16_t sorted[] = {1, 3, 3, 7, 9};
    const uint16_t seven = 7, four = 4, one = 1, ten = 10;
    EXPECT_EQ(vqd::u16_binary_search(sorted, 5, &seven), sorted + 3);
    EXPECT_EQ(vqd::u16_binary_search(sorted, 5, &one), sorted);
    // 4 falls into the gap between 3 and 7, and 10 lies beyond the last entry; both must end in
    // null.
    EXPECT_EQ(vqd::u16_binary_search(sorted, 5, &four), nullptr);
    EXPECT_EQ(vqd::u16_binary_search(sorted, 5, &ten), nullptr);
    EXPECT_EQ(vqd::u16_binary_search(sorted, 0, &one), nullptr);
}

}  // namespace
