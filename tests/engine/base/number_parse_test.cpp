/*
 * Feeds text to the number readers and checks two things: the value, and how far reading got. The
 * two table-driven tests run each row twice, first through the narrow reader and then, after
 * parse_widen, through the 16-bit one, and expect the same value and the same end offset from
 * both. Doubles go through bits_of, so a signed zero or a last-bit rounding counts as a
 * difference. The integer tests pin the clamping at the limits of each type and what a minus does
 * to an unsigned result. No test depends on another.
 */
#include "engine/base/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Compares representations because == would accept 0.0 for -0.0 and would reject a NaN even
// against itself. Copying the bytes avoids reading a double through an integer pointer.
uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// One unit per byte, so an end offset measured in the narrow text also holds for the wide one. The
// step through unsigned char keeps a high byte small where char is signed: 0xE9 becomes 0x00E9,
// not 0xFFE9.
std::u16string parse_widen(const char* s) {
    std::u16string w;
    for (; *s; ++s) w += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return w;
}

// A row's end counts skipped blanks as well as the number: in "  \t12.25xyz" three blanks and five
// characters of number give 8. An end of 0 means that nothing was read. "-x" still consumes its
// sign and yields a negative zero, so its end is 1.
struct DoubleCase {
    const char* text;
    double want;
    ptrdiff_t end;  // characters consumed
};

// Results are compared bit for bit: the reader's own steps, not the nearest double.
const DoubleCase kDoubles[] = {
    {"0.3", 0.30000000000000004, 3},
    {"0.123", 0.12300000000000003, 5},
    {"0.1", 0.1, 3},
    {"1.5", 1.5, 3},
    {"  \t12.25xyz", 12.25, 8},
    {"+7", 7.0, 2},
    {"1e+5", 100000.0, 4},
    {"1E-5", 1e-05, 4},
    {"1e5", 1.0, 3},  // the '5' is read as the exponent's sign
    {"2.5e+3x", 2500.0, 6},
    {"1e+400", std::numeric_limits<double>::infinity(), 6},
    {"1e-400", 0.0, 6},
    {"1e-1000000000000000000000", 0.0, 25},
    {"1e+99999999999999", std::numeric_limits<double>::infinity(), 17},
    {"1e+18446744073709551616", std::numeric_limits<double>::infinity(), 23},  // 2^64: no wrap to 10^0
    {" -0", -0.0, 3},
    {"-x", -0.0, 1},
    {"Inf", 0.0, 0},
    {"inf", std::numeric_limits<double>::infinity(), 3},
    {"-inf", -std::numeric_limits<double>::infinity(), 4},
    {"infinity", std::numeric_limits<double>::infinity(), 3},
    {"\n5", 0.0, 0},  // only spaces and tabs are skipped
    {"", 0.0, 0},
    {".5", 0.5, 2},
    {"5.", 5.0, 2},
    {"1e", 1.0, 2},  // the text ends after the 'e'
};

TEST(NumberParse, DoublesBitForBit) {
    for (const DoubleCase& c : kDoubles) {
        // Starts null so that a reader that never stored an end would fail the offset check below.
        const char* end = nullptr;
        const double v = vqd::str_to_double_end(c.text, &end);
        EXPECT_EQ(bits_of(v), bits_of(c.want)) << c.text << " gave " << v;
        EXPECT_EQ(end - c.text, c.end) << c.text;

        // A named string, because wend points into its buffer and is used after the call.
        const std::u16string w = parse_widen(c.text);
        const char16_t* wend = nullptr;
        EXPECT_EQ(bits_of(vqd::wstr_to_double_end(w.c_str(), &wend)), bits_of(c.want)) << c.text;
        EXPECT_EQ(wend - w.c_str(), c.end) << c.text;
    }
}

// A negative exponent is applied in steps of at most 256 powers of ten, so a large mantissa reaches a
// denormal result that a single 10^-330 (already zero) would have lost.
TEST(NumberParse, NegativeExponentKeepsADenormalResult) {
    // The mantissa is 10^20, so the result is 10^-310, below the smallest normal double of about
    // 2.2e-308. The text has 21 digits and 5 characters of exponent, hence the end at 26.
    const char* text = "100000000000000000000e-330";
    const char* end = nullptr;
    const double v = vqd::str_to_double_end(text, &end);
    EXPECT_EQ(end - text, 26);
    // A zero stops the test here, since the ratio below would say nothing more.
    ASSERT_GT(v, 0.0);
    // A denormal has fewer significant bits: near 1e-310 neighbouring values differ by about 5e-14
    // of the value, so a relative tolerance of 1e-9 leaves room for several rounding steps.
    EXPECT_NEAR(v / 1e-310, 1.0, 1e-9);
    EXPECT_EQ(bits_of(vqd::wstr_to_double(parse_widen(text).c_str())), bits_of(v));
}

// The quiet NaN pattern is checked by its bits, and a leading minus shows up as the top bit.
TEST(NumberParse, NotANumber) {
    EXPECT_EQ(bits_of(vqd::str_to_double("nan")), 0x7FF8000000000000ull);
    EXPECT_EQ(bits_of(vqd::str_to_double("-nan")), 0xFFF8000000000000ull);
    // Just the NaN property is checked here, because the sign of a NaN made by multiplying zero by
    // infinity depends on the processor.
    EXPECT_TRUE(std::isnan(vqd::str_to_double("0e+400")));  // zero times an infinite power
}

// The float readers must agree with the double result narrowed to float, including the double's
// own last-bit error. The calls without an end pointer follow the same exponent rule as the table:
// "1e5" loses its 5 to the sign position, while "1e+2" gives 100.
TEST(NumberParse, FloatRoundsTheDouble) {
    EXPECT_EQ(vqd::str_to_float("0.3"), static_cast<float>(0.30000000000000004));
    EXPECT_EQ(vqd::wstr_to_float(u"-2.5"), -2.5f);
    EXPECT_EQ(vqd::str_to_double("1e5"), 1.0);
    EXPECT_EQ(vqd::wstr_to_double(u"1e+2"), 100.0);
}

// Short plain decimals read the same as the C library's correctly rounded reader.
TEST(NumberParse, PlainDecimalsAgreeWithTheCLibrary) {
    // The exponent is written with its plus, because the reader takes the character after the 'e'
    // as the sign and would drop a digit there.
    const char* texts[] = {"0", "1", "42", "-17", "0.5", "1.5", "100.125", "1e+10", "65536"};
    for (const char* t : texts) EXPECT_EQ(vqd::str_to_double(t), std::strtod(t, nullptr)) << t;
}

// Where the fraction's scale is not exact, the reader keeps its own rounding.
TEST(NumberParse, FractionsKeepTheReadersRounding) {
    // 0.25 is exact in binary, so the C library returns it unchanged, while this reader lands one
    // representable step higher. The second check keeps the two from being treated as
    // interchangeable.
    EXPECT_EQ(bits_of(vqd::str_to_double("0.25")), bits_of(0.25000000000000006));
    EXPECT_NE(vqd::str_to_double("0.25"), std::strtod("0.25", nullptr));
}

// The expected end is 0 whenever no digit was accepted, even if blanks, a sign or a prefix came
// first: "+", "- 5" and "0x" all report the start of the text. An overflowing number still
// consumes its digits, so 20 nines clamp to INT64_MAX with an end of 20.
struct BasedCase {
    const char* text;
    uint64_t base;
    int64_t want;
    ptrdiff_t end;
};

// Base 0 lets the prefix choose: "0x1A" is hexadecimal and "017" is octal, 15. "089" is octal too,
// so it stops at the 8 with value 0 and end 1. A base outside 2 to 36 reads nothing. Leading
// newlines, vertical tabs, form feeds and carriage returns are skipped here, unlike in the double
// readers.
const BasedCase kInt64Cases[] = {
    {"0x1A", 0, 26, 4},
    {"0X1a", 0, 26, 4},
    {"017", 0, 15, 3},
    {"089", 0, 0, 1},
    {"0xg", 16, 0, 0},
    {"0x1f", 16, 31, 4},
    {"1f", 16, 31, 2},
    {"  12abc", 10, 12, 4},
    {"99999999999999999999", 10, INT64_MAX, 20},
    {"-99999999999999999999", 10, INT64_MIN, 21},
    {"9223372036854775807", 10, INT64_MAX, 19},
    {"9223372036854775808", 10, INT64_MAX, 19},
    {"-9223372036854775808", 10, INT64_MIN, 20},
    {"-9223372036854775809", 10, INT64_MIN, 20},
    {"zz", 36, 35 * 36 + 35, 2},
    {"ZZ", 36, 35 * 36 + 35, 2},
    {"102", 2, 2, 2},
    {"\t\n\v\f\r -5", 10, -5, 8},
    {"+", 10, 0, 0},
    {"- 5", 10, 0, 0},
    {"12", 37, 0, 0},
    {"12", 1, 0, 0},
    {"0", 1, 0, 0},  // base 1 reads nothing, not even a '0'
    {"", 10, 0, 0},
    {"0x", 0, 0, 0},
};

TEST(NumberParse, Int64WithBase) {
    for (const BasedCase& c : kInt64Cases) {
        // Reset for each row, so an end left over from the previous text cannot pass for this one.
        const char* end = nullptr;
        EXPECT_EQ(vqd::str_to_int64_base(c.text, &end, c.base), c.want) << c.text << " base " << c.base;
        EXPECT_EQ(end - c.text, c.end) << c.text << " base " << c.base;
        const std::u16string w = parse_widen(c.text);
        const char16_t* wend = nullptr;
        EXPECT_EQ(vqd::wstr_to_int64_base(w.c_str(), &wend, c.base), c.want) << c.text;
        EXPECT_EQ(wend - w.c_str(), c.end) << c.text;
    }
}

// Each limit is tried together with its neighbour one step outside, which must clamp and not wrap.
TEST(NumberParse, Int32WithBase) {
    const char* end = nullptr;
    EXPECT_EQ(vqd::str_to_int_base("2147483647", &end, 10), INT32_MAX);
    EXPECT_EQ(vqd::str_to_int_base("2147483648", &end, 10), INT32_MAX);
    EXPECT_EQ(vqd::str_to_int_base("-2147483648", &end, 10), INT32_MIN);
    EXPECT_EQ(vqd::str_to_int_base("-2147483649", &end, 10), INT32_MIN);
    EXPECT_EQ(vqd::str_to_int_base("0x1F", &end, 0), 31);
    EXPECT_STREQ(end, "");
    // Ten hexadecimal digits need 40 bits, so this overflows 32 bits by far and still clamps.
    EXPECT_EQ(vqd::str_to_int_base("ffffffffff", &end, 16), INT32_MAX);
    // A null end pointer is accepted, and the minus comes before the prefix that selects base 16.
    EXPECT_EQ(vqd::wstr_to_int_base(u"-0x10", nullptr, 0), -16);
    EXPECT_EQ(vqd::str_to_int_base(nullptr, &end, 10), 0);
    // end still pointed into an earlier text before this call, so the null shows that the reader
    // stores an end for null input too.
    EXPECT_EQ(end, nullptr);
}

// A minus negates the magnitude modulo the width of the type, so "-1" is the largest value.
// Clamping comes before the negation: "-99999999999" clamps to 0xFFFFFFFF, and negating that gives
// 1.
TEST(NumberParse, UnsignedWithBase) {
    EXPECT_EQ(vqd::str_to_uint_base("-1", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(vqd::str_to_uint_base("-99999999999", nullptr, 10), 1u);
    EXPECT_EQ(vqd::str_to_uint_base("4294967295", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(vqd::str_to_uint_base("4294967296", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(vqd::wstr_to_uint_base(u"ff", nullptr, 16), 255u);
    EXPECT_EQ(vqd::str_to_uint64_base("-1", nullptr, 10), UINT64_MAX);
    EXPECT_EQ(vqd::str_to_uint64_base("18446744073709551615", nullptr, 10), UINT64_MAX);
    EXPECT_EQ(vqd::str_to_uint64_base("18446744073709551616", nullptr, 10), UINT64_MAX);
    // The magnitude 2^64 does not fit, clamps to UINT64_MAX and is then negated to 1.
    EXPECT_EQ(vqd::str_to_uint64_base("-18446744073709551616", nullptr, 10), 1u);
    EXPECT_EQ(vqd::wstr_to_uint64_base(u"0x8000000000000000", nullptr, 0), 0x8000000000000000ull);
}

// The readers without a base argument take decimal digits and know no prefix, so "0x10" ends after
// its first 0. They clamp like the based readers, also when the digits exceed 64 bits.
TEST(NumberParse, DecimalReaders) {
    EXPECT_EQ(vqd::str_to_int("2147483648"), INT32_MAX);
    EXPECT_EQ(vqd::str_to_int("-2147483649"), INT32_MIN);
    EXPECT_EQ(vqd::str_to_int("-2147483648"), INT32_MIN);
    EXPECT_EQ(vqd::str_to_int("3000000000"), INT32_MAX);
    EXPECT_EQ(vqd::str_to_int("-3000000000"), INT32_MIN);
    EXPECT_EQ(vqd::str_to_int("99999999999999999999"), INT32_MAX);
    EXPECT_EQ(vqd::str_to_int(" +42x"), 42);
    EXPECT_EQ(vqd::str_to_int("abc"), 0);
    EXPECT_EQ(vqd::str_to_int("0x10"), 0);
    EXPECT_EQ(vqd::str_to_int(nullptr), 0);
    EXPECT_EQ(vqd::wstr_to_int(u"\r\n-77"), -77);
    EXPECT_EQ(vqd::str_to_uint("4294967296"), 0xFFFFFFFFu);
    EXPECT_EQ(vqd::str_to_uint("4294967295"), 0xFFFFFFFFu);
    // 2^32 - 5 is 0xFFFFFFFB: a negative number in range wraps and is not refused.
    EXPECT_EQ(vqd::str_to_uint("-5"), 0xFFFFFFFBu);
    EXPECT_EQ(vqd::str_to_uint("-4294967296"), 1u);
    EXPECT_EQ(vqd::wstr_to_uint(u"123"), 123u);
    EXPECT_EQ(vqd::str_to_int64("9223372036854775808"), INT64_MAX);
    EXPECT_EQ(vqd::str_to_int64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(vqd::str_to_int64("-18446744073709551616"), INT64_MIN);
    EXPECT_EQ(vqd::wstr_to_int64(u"-12"), -12);
    EXPECT_EQ(vqd::str_to_uint64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(vqd::str_to_uint64("18446744073709551616"), UINT64_MAX);
    EXPECT_EQ(vqd::str_to_uint64("-18446744073709551616"), 1u);
    EXPECT_EQ(vqd::wstr_to_uint64(u"-1"), UINT64_MAX);
}

}  // namespace
