/*
 * Fixes the engine's own printf dialect, which differs from the C library in precision defaults,
 * rounding, exponent width and the handling of unknown directives. Small variadic helpers turn a
 * format and its arguments into a string or a length by calling the va_list cores. Most tests then
 * compare that text with a literal. Later tests call the public wrappers with tight buffers filled
 * with a marker, to show which bytes were written and where the text is cut. The last group covers
 * the forms that convert Shift-JIS to UTF-8.
 */
#include "engine/base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The string is built from the returned length, not from a terminator, so a wrong count shows in
// the comparison. The 0x7F fill makes bytes that were counted but not written visible. Text longer
// than 511 characters is cut.
std::string fmt(const char* format, ...) {
    char buffer[512];
    std::memset(buffer, 0x7F, sizeof buffer);
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::format_bounded(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    return std::string(buffer, static_cast<size_t>(n));
}

std::u16string wfmt(const char16_t* format, ...) {
    char16_t buffer[512];
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::wformat_bounded(buffer, 511, format, args);
    va_end(args);
    return std::u16string(buffer, static_cast<size_t>(n));
}

// A null buffer with no room is valid here: the counting core measures the text without storing
// it.
int32_t count(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::format_count(nullptr, 0, format, args);
    va_end(args);
    return n;
}

constexpr double kInfD = std::numeric_limits<double>::infinity();

// The length prefixes narrow the value before printing: 200 as a signed byte is 200 - 256 = -56,
// and 70000 as 16 bits is 70000 - 65536 = 4464. Zero padding goes between the sign and the digits,
// and the sign counts towards the width.
TEST(Format, Integers) {
    EXPECT_EQ(fmt("%d", INT32_MIN), "-2147483648");
    EXPECT_EQ(fmt("%lld", INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(fmt("%lld", INT64_MAX), "9223372036854775807");
    EXPECT_EQ(fmt("%llu", UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(fmt("%+d", 2147483647), "+2147483647");
    EXPECT_EQ(fmt("%+05d", 42), "+0042");
    EXPECT_EQ(fmt("%05d", -42), "-0042");
    EXPECT_EQ(fmt("%-5d|", 42), "42   |");
    EXPECT_EQ(fmt("% d", 7), " 7");
    EXPECT_EQ(fmt("% 05d", 7), " 0007");
    EXPECT_EQ(fmt("%+ d", 7), " 7");  // the later of '+' and ' ' counts
    EXPECT_EQ(fmt("% +d", 7), "+7");
    EXPECT_EQ(fmt("%+d", 0), "+0");
    EXPECT_EQ(fmt("%hhd", 200), "-56");
    EXPECT_EQ(fmt("%hd", 40000), "-25536");
    EXPECT_EQ(fmt("%hu", 70000), "4464");
    EXPECT_EQ(fmt("%hhu", 511), "255");
    EXPECT_EQ(fmt("%+u", 5u), "5");
    EXPECT_EQ(fmt("%.5d", 3), "3");  // precision ignored
    EXPECT_EQ(fmt("%i", -1), "-1");
}

// '%ld' reads 32 bits: the next argument is read in its own place.
TEST(Format, LongIsThirtyTwoBits) { EXPECT_EQ(fmt("%ld %d", 5, 6), "5 6"); }

TEST(Format, WidthFromArguments) {
    EXPECT_EQ(fmt("%*d|", 5, 42), "   42|");
    EXPECT_EQ(fmt("%*d|", -5, 42), "42   |");
    // The argument 2 followed by the digit 1 makes 2 * 10 + 1 = 21, so the 7 gets 20 spaces.
    EXPECT_EQ(fmt("%*1d|", 2, 7), std::string(20, ' ') + "7|");  // digits after '*' are appended
    EXPECT_EQ(fmt("%9*d|", 3, 7), "  7|");                       // '*' replaces what was read
    // The width INT32_MIN asks for left justification, but its magnitude does not fit an int32_t;
    // the output must still stop at the limit.
    EXPECT_EQ(fmt("%*d|", INT32_MIN, 7).size(), 511u) << "cut at the buffer";
}

// The prefix counts towards the width. Zeros go after it and spaces before it, and a zero value
// gets no prefix even with '#'.
TEST(Format, Hexadecimal) {
    EXPECT_EQ(fmt("%x", 255), "ff");
    EXPECT_EQ(fmt("%X", 0xABCDEFu), "ABCDEF");
    EXPECT_EQ(fmt("%#08x", 255), "0x0000ff");
    EXPECT_EQ(fmt("%#8x", 255), "    0xff");
    EXPECT_EQ(fmt("%-#8x|", 255), "0xff    |");
    EXPECT_EQ(fmt("%#x", 0), "0");
    EXPECT_EQ(fmt("%#X", 255), "0XFF");
    EXPECT_EQ(fmt("%08X", 255), "000000FF");
    EXPECT_EQ(fmt("%#03x", 255), "0xff");
    EXPECT_EQ(fmt("%llx", 0x123456789ABCDEFull), "123456789abcdef");
    EXPECT_EQ(fmt("%hhx", 0x1FF), "ff");
}

TEST(Format, Pointers) {
    EXPECT_EQ(fmt("%p", reinterpret_cast<void*>(0x1234)), "0000000000001234");
    EXPECT_EQ(fmt("%#p", nullptr), "0x0000000000000000");
    // A pointer has 16 digits of its own; the '0' flag does not widen them, so the remaining 4
    // places are spaces.
    EXPECT_EQ(fmt("%020p", reinterpret_cast<void*>(0xAB)), "    00000000000000ab");
    EXPECT_EQ(fmt("%-18p|", reinterpret_cast<void*>(1)), "0000000000000001  |");
}

// Differs from the C library in several ways: '%c' ignores its width and keeps the low byte (0x141
// becomes 0x41, 'A'), a '0' flag pads strings with zeros, precision does not shorten a string, and
// a null string prints as text.
TEST(Format, CharactersAndStrings) {
    EXPECT_EQ(fmt("%5c", 'a'), "a");
    EXPECT_EQ(fmt("%c", 0x141), "A");
    EXPECT_EQ(fmt("%s", static_cast<const char*>(nullptr)), "(nullptr)");
    EXPECT_EQ(fmt("%5s", "ab"), "   ab");
    EXPECT_EQ(fmt("%-5s|", "ab"), "ab   |");
    EXPECT_EQ(fmt("%05s", "ab"), "000ab");
    EXPECT_EQ(fmt("%05s", "-a"), "000-a");  // a string has no sign
    EXPECT_EQ(fmt("%.2s", "abcdef"), "abcdef");
}

TEST(Format, FixedPoint) {
    struct Case {
        const char* format;
        double value;
        const char* want;
    };
    const Case cases[] = {
        {"%f", 1.0, "1.000"},
        {"%.0f", 0.5, "1"},
        {"%.0f", 2.5, "3"},
        {"%.0f", -2.5, "-3"},
        {"%.0f", -0.2, "-0"},
        {"%.2f", -0.001, "-0.00"},
        {"%f", -0.0, "-0.000"},
        {"%+07.2f", 3.14159, "+003.14"},
        {"%08.3f", -1.5, "-001.500"},
        {"%8f", -kInfD, "    -inf"},
        {"%08f", kInfD, "     inf"},
        {"%f", std::nan(""), "nan"},
        {"%-6f|", -std::nan(""), "-nan  |"},
        {"%.2f", 0.999, "1.00"},
        {"%.2f", -0.999, "-1.00"},
        {"%#.0f", 3.0, "3"},
        {"% f", 1.0, " 1.000"},
        {"%.18f", 0.5, "0.500000000000000000"},
        {"%.20f", 0.5, "0.50000000000000000000"},
        {"%f", 9223372036854775808.0, "9223372036854775808.000"},
        {"%.0f", -1e20, "-100000000000000000000"},
        {"%+.1f", 1.8446744073709552e19, "+18446744073709551616.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt(c.format, c.value), c.want) << c.format << " " << c.value;
}

// A floating conversion's text never passes its 127-character area.
TEST(Format, FloatTextIsCutAtItsArea) {
    // The full text would take 302 characters, a 1, a point and 300 zeros; the returned length is
    // that of the cut text.
    EXPECT_EQ(fmt("%.300f", 1.0).size(), 127u);
    EXPECT_EQ(fmt("%f", 1e308).size(), 127u);
    EXPECT_EQ(fmt("%f", 1e308).substr(0, 10), "1000000000");
    EXPECT_EQ(fmt("%.2147483647f", 2.0).substr(0, 4), "2.00");
    EXPECT_EQ(fmt("%e", 1.0 / 3), "3.333333e-001");
}

// The exponent has at least three digits and '+' is ignored. Rounding does not renormalise the
// mantissa, so 9.9999999 with two decimals is 10.00e+000. '%g' counts its precision as decimals
// and keeps trailing zeros: in the default precision 0.0001 and 1000000 print in fixed form, while
// 0.00001, 1e7 and zero take the exponent form.
TEST(Format, ExponentForm) {
    struct Case {
        const char* format;
        double value;
        const char* want;
    };
    const Case cases[] = {
        {"%e", 0.0, "0.000000e+000"},
        {"%e", -0.0, "-0.000000e+000"},
        {"%10e", 1.0, "1.000000e+000"},
        {"%+e", 1.0, "1.000000e+000"},
        {"%E", kInfD, "inf"},
        {"%E", -kInfD, "-inf"},
        {"%e", 12345.678, "1.234568e+004"},
        {"%e", 0.00012, "1.200000e-004"},
        {"%.2e", 9.9999999, "10.00e+000"},
        {"%e", -2.5e100, "-2.500000e+100"},
        {"%.0e", 5.0, "5e+000"},
        {"%g", 3.14159, "3.141590"},
        {"%g", 1e7, "1.000000e+007"},
        {"%g", 0.00001, "1.000000e-005"},
        {"%g", 1000000.0, "1000000.000000"},
        {"%.0g", 5.0, "5e+000"},
        {"%G", 1e7, "1.000000E+007"},
        {"%G", 0.5, "0.500000"},
        {"%g", 0.0001, "0.000100"},
        {"%g", 0.0, "0.000000e+000"},
        {"%g", kInfD, "inf"},
        {"%8g", std::nan(""), "     nan"},
        {"%10g", 1e7, "1.000000e+007"},
        {"%10.2g", 1.5, "      1.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt(c.format, c.value), c.want) << c.format << " " << c.value;
}

// An unsupported directive comes out as '%' and the character that stopped the parse; flags, width
// and precision read before it are lost, and what follows is literal. So '%5o' gives '%o', and
// '%0-5d' stops at '-' and gives '%-5d'.
TEST(Format, OutsideTheDialectIsEchoed) {
    struct Case {
        const char* format;
        const char* want;
    };
    const Case cases[] = {
        {"%o", "%o"}, {"%5o", "%o"},   {"%.*s", "%*s"}, {"%zu", "%zu"},     {"%0-5d", "%-5d"},
        {"abc%", "abc%"}, {"%%", "%"}, {"%5%", "%"},    {"%-", "%"},        {"%lld%", "0%"},
        {"%S", "%S"}, {"%n", "%n"},    {"%F", "%F"},    {"%hl", "%l"},      {"%q", "%q"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt(c.format, 0LL, 0LL), c.want) << c.format;
}

// An echoed directive takes no argument: the next conversion reads the first one.
TEST(Format, EchoedDirectiveTakesNoArgument) { EXPECT_EQ(fmt("%o%d", 42), "%o42"); }

// Arguments after a '%c' are read in their own places in every core.
TEST(Format, ArgumentsAfterCharacterKeepTheirPlaces) {
    EXPECT_EQ(vqd::scprintf("%c%s", 'x', "yz"), 3);
    EXPECT_EQ(fmt("%c%s%d", 'x', "yz", 5), "xyz5");
    EXPECT_EQ(wfmt(u"%c%s%d", u'x', u"yz", 5), u"xyz5");
    EXPECT_EQ(count("%c%s%d", 'x', "yz", 5), 4);
}

TEST(Format, WideCoresMatchTheNarrowOnes) {
    EXPECT_EQ(wfmt(u"%d|%-5s|%#08x|%f|%e|%g", -7, u"ab", 255, 1.0, 12345.678, 1e7),
              u"-7|ab   |0x0000ff|1.000|1.234568e+004|1.000000e+007");
    // A wide '%c' keeps the low 16 bits, so 0x13042 prints as U+3042.
    EXPECT_EQ(wfmt(u"%c", 0x13042), u"\u3042");
    EXPECT_EQ(wfmt(u"%s", static_cast<const char16_t*>(nullptr)), u"(nullptr)");
    EXPECT_EQ(wfmt(u"%E|%o", -kInfD), u"-inf|%o");
}

// The limit counts characters, and the core adds a terminator only where one still fits: with a
// limit of 4, "abcd" has none, with 5 it has. vqd::snprintf keeps a place for it, and returns the
// length written (7), not the length wanted (10) as the C function does.
TEST(Format, BoundedCoreCutsWithoutTerminator) {
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(vqd::snprintf(buffer, 8, "%s", "abcdefghij"), 7);
    EXPECT_STREQ(buffer, "abcdefg");

    auto bounded = [](char* out, int32_t limit, const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int32_t n = vqd::format_bounded(out, limit, format, args);
        va_end(args);
        return n;
    };
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(bounded(buffer, 4, "ab%dxyz", 12345), 4);
    EXPECT_EQ(std::string(buffer, 5), "ab12Z");
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(bounded(buffer, 4, "abcd"), 4);  // exactly full: no terminator
    EXPECT_EQ(buffer[4], 'Z');
    EXPECT_EQ(bounded(buffer, 5, "abcd"), 4);
    EXPECT_EQ(buffer[4], 0);
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(bounded(buffer, 0, "abcd"), 0);
    EXPECT_EQ(bounded(buffer, -5, "abcd"), 0);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(bounded(buffer, 6, "%8d", 1), 6);  // padding is cut too
    EXPECT_EQ(std::string(buffer, 6), "      ");
}

// A size of 0 or -1 leaves the buffer untouched, so a negative size must not turn into a huge
// unsigned one. A size of 1 holds just the terminator.
TEST(Format, SnprintfSizes) {
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(vqd::snprintf(buffer, 0, "abc"), 0);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(vqd::snprintf(buffer, 1, "abc"), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'Z');
    EXPECT_EQ(vqd::snprintf(buffer, 4, "abcdef"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(vqd::snprintf_b(buffer, 8, "%d", 12), 2);
    EXPECT_STREQ(buffer, "12");
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(vqd::snprintf(buffer, -1, "abc"), 0);
    EXPECT_EQ(buffer[0], 'Z');
}

TEST(Format, WideSizes) {
    char16_t buffer[8];
    std::fill(buffer, buffer + 8, u'Z');
    EXPECT_EQ(vqd::snwprintf(buffer, 4, u"abcdef"), 3);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    std::fill(buffer, buffer + 8, u'Z');
    EXPECT_EQ(vqd::snwprintf_bytes(buffer, 1, u"abc"), 0);
    EXPECT_EQ(buffer[0], u'Z');
    // An odd byte count rounds down: 9 / 2 = 4 characters, one of them the terminator, which
    // leaves 3 of text.
    EXPECT_EQ(vqd::snwprintf_bytes(buffer, 9, u"abcdef"), 3);  // 9 bytes: 4 characters of room
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(vqd::snwprintf_bytes(buffer, 2, u"abc"), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(vqd::scwprintf(u"%d%s", 100, u"xy"), 5);
}

// The forms without a size take arrays: the text is cut to the array and terminated.
TEST(Format, SizelessFormsStayInsideTheirArray) {
    // The guard lies directly behind the text, so a write past the array would change its marker
    // bytes.
    struct {
        char text[6];
        char guard[4];
    } narrow;
    std::memset(&narrow, 'Z', sizeof narrow);
    EXPECT_EQ(vqd::sprintf(narrow.text, "%s-%d", "abcdef", 12), 5);
    EXPECT_STREQ(narrow.text, "abcde");
    EXPECT_EQ(std::string(narrow.guard, 4), "ZZZZ");
    EXPECT_EQ(vqd::sprintf_b(narrow.text, "%d", 42), 2);
    EXPECT_STREQ(narrow.text, "42");

    struct {
        char16_t text[4];
        char16_t guard[2];
    } wide;
    std::fill(wide.text, wide.text + 4, u'Z');
    wide.guard[0] = wide.guard[1] = u'Z';
    EXPECT_EQ(vqd::swprintf(wide.text, u"%s", u"abcdef"), 3);
    EXPECT_EQ(std::u16string(wide.text), u"abc");
    EXPECT_EQ(wide.guard[0], u'Z');
    EXPECT_EQ(vqd::swprintf_b(wide.text, u"%d", 7), 1);
    EXPECT_EQ(std::u16string(wide.text), u"7");
}

TEST(Format, CountingCores) {
    EXPECT_EQ(vqd::scprintf("abc%5d%s", 1, "xyz"), 11);
    EXPECT_EQ(vqd::scprintf("%f", 1.0), 5);
    // The three widths add up to 6,000,000,000, past the range of the return type; the count stops
    // at INT32_MAX instead of wrapping negative.
    EXPECT_EQ(count("%2000000000d%2000000000d%2000000000d", 1, 2, 3), INT32_MAX);
}

// Long literal runs and directives at every alignment go through the block scan.
TEST(Format, LiteralRunsOfEveryLength) {
    // Starting offset bytes into the string shifts where the format begins relative to a 16-byte
    // block, and len moves the directive within it. The leading dots lie before the pointer passed
    // and must not appear in the output.
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t len = 0; len < 40; ++len) {
            std::string text(offset, '.');
            text += std::string(len, 'a') + "%d" + std::string(len, 'b');
            const std::string want = std::string(offset, '.') + std::string(len, 'a') + "9" + std::string(len, 'b');
            EXPECT_EQ(fmt(text.c_str() + offset, 9), want.substr(offset)) << offset << " " << len;
        }
    }
}

// These fill a caller's array of kFormatFloatAreaSize characters, terminate the text and return
// its length without the terminator. The last argument is the exponent letter; it does not change
// the case of "nan".
TEST(Format, ExponentHelpers) {
    char area[vqd::kFormatFloatAreaSize];
    EXPECT_EQ(vqd::format_exponent(area, 6, 12345.678, 'e'), 13);
    EXPECT_STREQ(area, "1.234568e+004");
    EXPECT_EQ(vqd::format_exponent(area, 3, -std::nan(""), 'E'), 4);
    EXPECT_STREQ(area, "-nan");
    char16_t warea[vqd::kFormatFloatAreaSize];
    EXPECT_EQ(vqd::wformat_exponent(warea, 2, 0.00012, u'E'), 9);
    EXPECT_EQ(std::u16string(warea), u"1.20E-004");
}

// Integer and string conversions agree with the C library where the dialects agree.
TEST(Format, AgreesWithTheCLibraryOnCommonDirectives) {
    // Limited to directives where both give the same text; '%f' or '%.5d' would differ by design
    // of the dialect.
    const char* formats[] = {"%d", "%5d", "%-7d|", "%+d", "%05d", "%x", "%08X", "%u", "%#x", "% d"};
    const int values[] = {0, 1, -1, 42, -42, 255, 65536, INT32_MAX, INT32_MIN, 123456789};
    for (const char* f : formats) {
        for (int v : values) {
            char want[64];
            std::snprintf(want, sizeof want, f, v);
            EXPECT_EQ(fmt(f, v), want) << f << " " << v;
        }
    }
}

}  // namespace

namespace {

// The UTF-8 forms take a Shift-JIS format or '%s' text as Shift-JIS and convert it; UTF-8 passes as is.
TEST(FormatUtf8, ConvertsShiftJisFormatsAndStrings) {
    char buffer[64];
    // Lengths are in UTF-8 bytes: the two-byte Shift-JIS character becomes three, plus the bar and
    // three bytes passed through, 7 in all.
    EXPECT_EQ(vqd::snprintf_utf8(buffer, 64, "%s|%s", "\x82\xA0", "\xE3\x81\x84"), 7);
    EXPECT_STREQ(buffer, "\xE3\x81\x82|\xE3\x81\x84");
    EXPECT_EQ(vqd::snprintf_utf8(buffer, 64, "\x82\xA0%d", 5), 4);
    EXPECT_STREQ(buffer, "\xE3\x81\x82" "5");
    EXPECT_EQ(vqd::snprintf_utf8(buffer, 64, "%5s|", "\xB1"), 6);  // half-width katakana alone reads as UTF-8
    // The width is applied after conversion and counts bytes, not characters: 2 spaces, 3 bytes
    // and the bar make 6.
    EXPECT_EQ(vqd::snprintf_utf8(buffer, 64, "%5s|", "\x82\xA0"), 6);
    EXPECT_STREQ(buffer, "  \xE3\x81\x82|");
    EXPECT_EQ(vqd::snprintf_utf8(buffer, 3, "%s", "\x82\xA0"), 2);  // cut inside the character
    EXPECT_EQ(vqd::snprintf_utf8(buffer, 0, "%s", "x"), 0);
    EXPECT_EQ(vqd::scprintf_utf8("%s%s", "\x82\xA0", "\x82\xA2"), 6);
    EXPECT_EQ(vqd::scprintf("%s%s", "\x82\xA0", "\x82\xA2"), 4);
    EXPECT_EQ(vqd::snprintf(buffer, 64, "%s", "\x82\xA0"), 2);  // the plain forms never convert
}

TEST(FormatUtf8, EnsureUtf8) {
    char work[vqd::kFormatUtf8WorkSize];
    const char* utf8 = "caf\xC3\xA9";
    // Text that is already UTF-8 comes back as the same pointer, so the result may refer to the
    // input and not to the work array; both must outlive its use.
    EXPECT_EQ(vqd::ensure_utf8(work, utf8), utf8);
    EXPECT_STREQ(vqd::ensure_utf8(work, "\x82\xA0"), "\xE3\x81\x82");
}

}  // namespace
