/*
 * Turns 8-bit and 16-bit character text into doubles and into signed and unsigned integers of 32
 * and 64 bits. The public functions at the end only choose the character and result types; the
 * work is done by three scanners, one for floating point, one for integers in a given base and one
 * for plain decimals. The two integer scanners collect an unsigned magnitude with a sign flag and
 * a too-large flag, and a signed or unsigned finishing step then clamps or wraps it. Length is
 * never passed: scanning stops at the first character that does not fit, so the text must end in a
 * terminator.
 */
#include "engine/base/number_parse.h"

#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/base/fast_math.h"

namespace vqd {
namespace {

// Exponent digits beyond this value cannot change the outcome (10^E is already infinite and a
// negative exponent has long reached zero); the count saturates here so it cannot overflow.
constexpr uint64_t kExponentCap = 0x7FFFFFFF;
// A negative exponent is applied in steps of at most this many powers of ten.
constexpr uint64_t kNegativeExponentStep = 256;

template <typename C>
bool is_digit(C c) {
    return c >= C('0') && c <= C('9');
}

// Used by the integer scanners only. read_double skips just spaces and tabs, so "\n5" gives 5 as
// an integer but 0 as a double.
template <typename C>
bool is_blank(C c) {
    return c == C(' ') || c == C('\t') || c == C('\n') || c == C('\v') || c == C('\f') || c == C('\r');
}

// Digit value for the based readers: 0-9, then letters of either case as 10-35; 99 for anything else.
template <typename C>
uint32_t digit_value(C c) {
    if (c >= C('0') && c <= C('9')) return static_cast<uint32_t>(c - C('0'));
    if (c >= C('a') && c <= C('z')) return static_cast<uint32_t>(c - C('a')) + 10;
    if (c >= C('A') && c <= C('Z')) return static_cast<uint32_t>(c - C('A')) + 10;
    return 99;
}

// Sets the sign bit directly, so "-0" gives -0.0. A false flag does not clear a sign that v
// already has; callers pass non-negative values.
double with_sign_bit(double v, bool negative) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (negative) bits |= uint64_t{1} << 63;
    std::memcpy(&v, &bits, sizeof bits);
    return v;
}

bool is_zero_or_special(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const uint64_t exponent = (bits >> 52) & 0x7FF;
    // The shift drops the sign bit, so -0.0 counts as zero too. Denormals do not count, since
    // further steps can still change them.
    return exponent == 0x7FF || (bits << 1) == 0;
}

template <typename C>
double read_double(const C* text, const C** end) {
    const C* p = text;
    while (*p == C(' ') || *p == C('\t')) ++p;
    bool negative = false;
    if (*p == C('-')) {
        negative = true;
        ++p;
    } else if (*p == C('+')) {
        ++p;
    }
    // Lower case only, and what follows is not checked: "infinity" gives infinity with the end
    // left at "inity". The && chain stops at a terminator, so nothing past it is read.
    if (p[0] == C('i') && p[1] == C('n') && p[2] == C('f')) {
        if (end) *end = p + 3;
        return with_sign_bit(std::numeric_limits<double>::infinity(), negative);
    }
    if (p[0] == C('n') && p[1] == C('a') && p[2] == C('n')) {
        if (end) *end = p + 3;
        uint64_t bits = 0x7FF8000000000000ull | (negative ? uint64_t{1} << 63 : 0);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double whole = 0.0;
    for (; is_digit(*p); ++p) whole = whole * 10.0 + static_cast<double>(*p - C('0'));
    double fraction = 0.0;
    if (*p == C('.')) {
        ++p;
        double place = 1.0;
        for (; is_digit(*p); ++p) {
            // Digits are gathered as a whole number and scaled once after the loop: "2.25" gives
            // fraction 25 and place about 0.01, so 0.25 is added to 2.
            fraction = fraction * 10.0 + static_cast<double>(*p - C('0'));
            place *= 0.1;
        }
        fraction *= place;
    }
    double r = with_sign_bit(whole + fraction, negative);
    if (*p == C('e') || *p == C('E')) {
        ++p;
        // The character after the 'e' is the exponent's sign, whatever it is ("1e5" has no exponent
        // digits); a terminator there ends the text with an exponent of 0.
        if (*p != 0) {
            const bool negative_exponent = *p == C('-');
            ++p;
            uint64_t e = 0;
            for (; is_digit(*p); ++p) {
                e = e * 10 + static_cast<uint64_t>(*p - C('0'));
                if (e > kExponentCap) e = kExponentCap;
            }
            if (!negative_exponent) {
                r = math_pow_d(10.0, static_cast<double>(e)) * r;
            } else {
                // Once the value is 0, infinite or NaN, further steps leave it as it is.
                while (e != 0 && !is_zero_or_special(r)) {
                    // Small steps keep each power of ten a normal double: "1e-300" is scaled by
                    // 10^-256, then by 10^-44. Even a capped exponent ends after a few rounds,
                    // because the value soon reaches 0.
                    const uint64_t step = e < kNegativeExponentStep ? e : kNegativeExponentStep;
                    r = r * math_pow_d(10.0, -static_cast<double>(step));
                    e -= step;
                }
            }
        }
    }
    // Unlike read_based, the end is not put back when no digit was read: for " -x" it is left at
    // the x.
    if (end) *end = p;
    return r;
}

// The value is the magnitude without its sign. Once overflow is set the value no longer stands for
// the number, so test the flag first.
struct based_result {
    uint64_t value;
    bool negative;
    bool overflow;
};

// Steps shared by the eight based readers; `max` is the accumulator's ceiling (2^64 - 1 or 2^32 - 1).
template <typename C>
based_result read_based(const C* text, const C** end, uint64_t base, uint64_t max) {
    based_result r{0, false, false};
    // Set before any check, so each early return below reports the start of the text and only a
    // successful read moves it.
    if (end) *end = text;
    if (text == nullptr || base > 36) return r;
    const C* p = text;
    while (is_blank(*p)) ++p;
    if (*p == C('-')) {
        r.negative = true;
        ++p;
    } else if (*p == C('+')) {
        ++p;
    }
    if (base == 1) return based_result{0, false, false};
    const bool hex_prefix = p[0] == C('0') && (p[1] == C('x') || p[1] == C('X'));
    if (base == 0) {
        if (hex_prefix) {
            base = 16;
            p += 2;
        } else {
            // The leading 0 is not skipped, as it counts as a digit: "0" reads as 0 with the end
            // after it, "010" gives 8, and "08" gives 0 with the end at the 8.
            base = p[0] == C('0') ? 8 : 10;
        }
    } else if (base == 16 && hex_prefix) {
        p += 2;
    }
    // Base 0 must be resolved by now, as it is the divisor. For base 10 and a ceiling of
    // 4294967295 these are 429496729 and 5, so a last digit of 5 still fits and a 6 overflows,
    // without the product ever wrapping.
    const uint64_t quotient = max / base;
    const uint64_t remainder = max % base;
    const C* first = p;
    for (uint32_t d; (d = digit_value(*p)) < base; ++p) {
        if (r.value < quotient || (r.value == quotient && d <= remainder)) {
            r.value = r.value * base + d;
        } else {
            // Scanning goes on after an overflow so that the end lands behind the whole number.
            r.overflow = true;
        }
    }
    // Also reached for a bare "0x": the prefix was skipped but no digit followed, so the end stays
    // at the start of the text.
    if (p == first) return based_result{0, false, false};
    if (end) *end = p;
    return r;
}

template <typename S, typename C>
S read_signed_based(const C* text, const C** end, uint64_t base) {
    using U = std::make_unsigned_t<S>;
    constexpr uint64_t kMax = std::numeric_limits<S>::max();
    const based_result r = read_based(text, end, base, std::numeric_limits<U>::max());
    if (!r.negative) return (r.overflow || r.value > kMax) ? std::numeric_limits<S>::max() : static_cast<S>(r.value);
    // The lowest value has a magnitude of kMax + 1, so "-2147483648" passes for 32 bits. The
    // negation below is done in the unsigned type because that magnitude does not fit the signed
    // one.
    if (r.overflow || r.value > kMax + 1) return std::numeric_limits<S>::min();
    return static_cast<S>(U(0) - static_cast<U>(r.value));
}

template <typename U, typename C>
U read_unsigned_based(const C* text, const C** end, uint64_t base) {
    const based_result r = read_based(text, end, base, std::numeric_limits<U>::max());
    const U v = r.overflow ? std::numeric_limits<U>::max() : static_cast<U>(r.value);
    // A minus sign wraps modulo 2^N instead of clamping to 0: "-1" gives 4294967295 for 32 bits.
    return r.negative ? static_cast<U>(U(0) - v) : v;
}

struct decimal_result {
    uint64_t value;
    bool negative;
    bool stopped;  // the next digit would have passed the accumulator's ceiling
};

template <typename U, typename C>
decimal_result read_decimal(const C* text) {
    decimal_result r{0, false, false};
    if (text == nullptr) return r;
    const C* p = text;
    while (is_blank(*p)) ++p;
    if (*p == C('-')) {
        r.negative = true;
        ++p;
    } else if (*p == C('+')) {
        ++p;
    }
    constexpr uint64_t kLast = std::numeric_limits<U>::max() / 10;
    constexpr uint64_t kLastDigit = std::numeric_limits<U>::max() % 10;
    for (; is_digit(*p); ++p) {
        const uint64_t d = static_cast<uint64_t>(*p - C('0'));
        // With no end pointer to report, the scan can stop at the first digit that does not fit,
        // leaving the value within U.
        if (r.value > kLast || (r.value == kLast && d > kLastDigit)) {
            r.stopped = true;
            return r;
        }
        r.value = r.value * 10 + d;
    }
    return r;
}

template <typename S, typename C>
S read_signed_decimal(const C* text) {
    using U = std::make_unsigned_t<S>;
    constexpr uint64_t kMax = std::numeric_limits<S>::max();
    const decimal_result r = read_decimal<U>(text);
    // Two limits apply. For int32_t, "5000000000" stops the scan and is clamped here, while
    // "3000000000" fits the unsigned accumulator and is clamped by the comparison with kMax below.
    if (r.stopped) return r.negative ? std::numeric_limits<S>::min() : std::numeric_limits<S>::max();
    if (r.negative) return r.value > kMax + 1 ? std::numeric_limits<S>::min() : static_cast<S>(U(0) - static_cast<U>(r.value));
    return r.value > kMax ? std::numeric_limits<S>::max() : static_cast<S>(r.value);
}

template <typename U, typename C>
U read_unsigned_decimal(const C* text) {
    const decimal_result r = read_decimal<U>(text);
    const U v = r.stopped ? std::numeric_limits<U>::max() : static_cast<U>(r.value);
    return r.negative ? static_cast<U>(U(0) - v) : v;
}

}  // namespace

double str_to_double_end(const char* text, const char** end) { return read_double(text, end); }
double wstr_to_double_end(const char16_t* text, const char16_t** end) { return read_double(text, end); }
// The character type is spelled out because it cannot be deduced from a nullptr end.
double str_to_double(const char* text) { return read_double<char>(text, nullptr); }
double wstr_to_double(const char16_t* text) { return read_double<char16_t>(text, nullptr); }
float str_to_float(const char* text) { return static_cast<float>(read_double<char>(text, nullptr)); }
float wstr_to_float(const char16_t* text) { return static_cast<float>(read_double<char16_t>(text, nullptr)); }

int64_t str_to_int64_base(const char* text, const char** end, uint64_t base) {
    return read_signed_based<int64_t>(text, end, base);
}
uint64_t str_to_uint64_base(const char* text, const char** end, uint64_t base) {
    return read_unsigned_based<uint64_t>(text, end, base);
}
int64_t wstr_to_int64_base(const char16_t* text, const char16_t** end, uint64_t base) {
    return read_signed_based<int64_t>(text, end, base);
}
uint64_t wstr_to_uint64_base(const char16_t* text, const char16_t** end, uint64_t base) {
    return read_unsigned_based<uint64_t>(text, end, base);
}
int32_t str_to_int_base(const char* text, const char** end, uint32_t base) {
    return read_signed_based<int32_t>(text, end, base);
}
uint32_t str_to_uint_base(const char* text, const char** end, uint32_t base) {
    return read_unsigned_based<uint32_t>(text, end, base);
}
int32_t wstr_to_int_base(const char16_t* text, const char16_t** end, uint32_t base) {
    return read_signed_based<int32_t>(text, end, base);
}
uint32_t wstr_to_uint_base(const char16_t* text, const char16_t** end, uint32_t base) {
    return read_unsigned_based<uint32_t>(text, end, base);
}

int32_t str_to_int(const char* text) { return read_signed_decimal<int32_t>(text); }
int32_t wstr_to_int(const char16_t* text) { return read_signed_decimal<int32_t>(text); }
uint32_t str_to_uint(const char* text) { return read_unsigned_decimal<uint32_t>(text); }
uint32_t wstr_to_uint(const char16_t* text) { return read_unsigned_decimal<uint32_t>(text); }
int64_t str_to_int64(const char* text) { return read_signed_decimal<int64_t>(text); }
int64_t wstr_to_int64(const char16_t* text) { return read_signed_decimal<int64_t>(text); }
uint64_t str_to_uint64(const char* text) { return read_unsigned_decimal<uint64_t>(text); }
uint64_t wstr_to_uint64(const char16_t* text) { return read_unsigned_decimal<uint64_t>(text); }

}  // namespace vqd
