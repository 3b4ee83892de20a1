/*
 * Turns printf-style format strings and their arguments into narrow or char16_t text, with an
 * option to convert Shift-JIS input to UTF-8 on the way. The public functions are thin wrappers
 * that set up a sink, which either writes up to a limit or only counts, and hand it to
 * format_into. That loop copies literal text, parses one directive at a time, builds numbers in a
 * small stack area and sends them through put_padded. Exponent forms take a second pass:
 * format_exponent builds a simpler format and calls snprintf, so format_into is re-entered and
 * must keep its state on the stack.
 */
#include "engine/base/format.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/fast_math.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"

namespace vqd {
namespace {

// Lower-case digits fill the first sixteen places and upper-case ones the next sixteen, so adding
// 16 to the pointer switches the case for %X.
constexpr char kDigits[] = "0123456789abcdef0123456789ABCDEF";
constexpr char kNullText[] = "(nullptr)";
constexpr char16_t kNullTextWide[] = u"(nullptr)";
// One place of the area is held back for the terminator that area_writer::finish stores.
constexpr int32_t kFloatTextMax = kFormatFloatAreaSize - 1;
// Decimals the fixed-point form computes; any further ones print as zeros.
constexpr int32_t kFixedExactDecimals = 18;
// A bare %f prints three decimals, while %g and %e fall back to six.
constexpr int32_t kDefaultFixedDecimals = 3;
constexpr int32_t kDefaultFloatPrecision = 6;

// Argument sizes of 8, 16, 32 and 64 bits. Without a length prefix a directive is a word.
enum class length_class { byte, half, word, quad };

// One directive's state.
template <typename C>
struct directive {
    // Smallest number of characters to print; zero asks for no padding. It bounds nothing from
    // above, so longer text is written whole.
    uint32_t width = 0;
    int32_t precision = -1;  // -1: none
    C pad = ' ';
    bool left = false;
    int sign_mode = 0;  // 0 none, 1 '+', 2 ' '
    bool alternate = false;
    length_class length = length_class::word;
};

// Zero means no sign character, and callers test for it before writing.
char sign_char(int sign_mode) { return sign_mode == 1 ? '+' : sign_mode == 2 ? ' ' : 0; }

// Where the characters go. In counting mode nothing is written and the count only grows; otherwise
// the count never passes the limit, and a write that would pass it is cut and reported.
template <typename C>
struct sink {
    // Null in counting mode, so each method must return before touching it when `writes` is false.
    C* out;
    int64_t limit;
    int64_t count;
    bool writes;

    bool run(const C* s, size_t n) {
        if (!writes) {
            count += static_cast<int64_t>(n);
            return true;
        }
        // Never negative, because count stays at or below limit. That is what makes the casts to
        // unsigned types here and in fill valid.
        const int64_t room = limit - count;
        if (static_cast<int64_t>(n) <= room) {
            std::memcpy(out + count, s, n * sizeof(C));
            count += static_cast<int64_t>(n);
            return true;
        }
        // The part that fits is still copied before the cut is reported, so the output holds the
        // longest prefix that the limit allows.
        std::memcpy(out + count, s, static_cast<size_t>(room) * sizeof(C));
        count = limit;
        return false;
    }
    bool put(C c) { return run(&c, 1); }
    bool fill(C c, uint64_t n) {
        if (!writes) {
            count += static_cast<int64_t>(n);
            return true;
        }
        const int64_t room = limit - count;
        // Compared as unsigned 64-bit values, so a very large padding width cannot turn negative
        // and slip past the limit.
        const bool fits = n <= static_cast<uint64_t>(room);
        const int64_t k = fits ? static_cast<int64_t>(n) : room;
        for (int64_t i = 0; i < k; ++i) out[count + i] = c;
        count += k;
        return fits;
    }
};

// Narrow text produced by a conversion, copied into a sink of either width.
template <typename C>
bool run_narrow(sink<C>& s, const char* text, size_t n) {
    if constexpr (sizeof(C) == 1) {
        return s.run(text, n);
    } else {
        // Widened one character at a time through unsigned char, so a byte of 0x80 or more becomes
        // a unit below 0x100 and is not sign-extended.
        for (size_t i = 0; i < n; ++i)
            if (!s.put(static_cast<C>(static_cast<unsigned char>(text[i])))) return false;
        return true;
    }
}

// Writes a converted text under the padding rules. `signed_number` lets a leading sign go in front
// of zero padding; it is set only for conversions that produce a sign.
template <typename C, typename T>
bool put_padded(sink<C>& s, const T* text, size_t len, const directive<C>& d, C pad, bool signed_number) {
    // Text already of the sink's width is copied as a block; the other case is narrow number text
    // going into a wide sink.
    auto put_text = [&](const T* t, size_t n) {
        if constexpr (sizeof(T) == sizeof(C)) {
            return s.run(reinterpret_cast<const C*>(t), n);
        } else {
            return run_narrow(s, t, n);
        }
    };
    if (d.width <= len) return put_text(text, len);
    const uint64_t gap = d.width - len;
    // Left alignment fills with spaces even when the zero flag was given, since zeros after a
    // number would change its value.
    if (d.left) return put_text(text, len) && s.fill(C(' '), gap);
    // Moves the sign ahead of the zeros: "-42" at width 6 becomes "-00042". With a space pad the
    // sign stays next to the digits, as in "   -42".
    if (pad == C('0') && signed_number && len > 0 &&
        (text[0] == T('-') || text[0] == T('+') || text[0] == T(' '))) {
        return put_text(text, 1) && s.fill(pad, gap) && put_text(text + 1, len - 1);
    }
    return s.fill(pad, gap) && put_text(text, len);
}

// Decimal digits of a magnitude, with a sign character in front, built backwards from `end`.
char* decimal_text(char* end, uint64_t magnitude, char sign) {
    // The text is not terminated; callers take its length as `end` minus the returned pointer. The
    // do loop runs at least once, so zero gives "0". A 64-bit magnitude needs at most 20 digits
    // plus the sign, which fits the 32 characters callers leave before `end`.
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (sign) *--p = sign;
    return p;
}

// Appends to a floating conversion's area, silently cutting at 127 characters.
struct area_writer {
    char* area;
    int32_t n = 0;
    void put(char c) {
        if (n < kFloatTextMax) area[n++] = c;
    }
    void put(const char* s, size_t len) {
        for (size_t i = 0; i < len; ++i) put(s[i]);
    }
    void fill(char c, int64_t k) {
        for (int64_t i = 0; i < k && n < kFloatTextMax; ++i) area[n++] = c;
    }
    // Must come last: it terminates the area and gives the length without the terminator. n never
    // exceeds kFloatTextMax, so the store stays inside the area.
    int32_t finish() {
        area[n] = 0;
        return n;
    }
};

// An exponent field of all ones marks an infinity or a NaN in IEEE double format.
bool is_special(uint64_t bits) { return ((bits >> 52) & 0x7FF) == 0x7FF; }

// Writes at most four characters and a terminator. The sign is read from the top bit, so a NaN can
// carry a minus too.
int32_t special_text(char* area, uint64_t bits) {
    area_writer w{area};
    if (bits >> 63) w.put('-');
    w.put((bits >> 51) & 1 ? "nan" : "inf", 3);
    return w.finish();
}

// Whole decimal digits of a finite magnitude of 2^63 or more, which no 64-bit integer holds: the
// value is an integer, taken exactly as a multi-word number and divided down by 10^9.
void put_large_integer(area_writer& w, uint64_t bits) {
    // Restores the implicit leading one bit, so the value equals mantissa times 2^shift.
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = static_cast<int>((bits >> 52) & 0x7FF) - 1075;  // at least 11 here
    // The largest finite double has a shift of 971, which gives word 30, so the highest index
    // written is 32.
    uint32_t words[34] = {};
    const int word = shift / 32, bit = shift % 32;
    // A 53-bit mantissa moved by up to 31 bits takes at most 84 bits, hence the three words stored
    // below.
    const unsigned __int128 wide = static_cast<unsigned __int128>(mantissa) << bit;
    words[word] = static_cast<uint32_t>(wide);
    words[word + 1] = static_cast<uint32_t>(wide >> 32);
    words[word + 2] = static_cast<uint32_t>(wide >> 64);
    int top = word + 2;
    // The largest double has 309 digits. They come out in groups of nine, so at most 35 groups or
    // 315 characters are stored.
    char digits[320];
    int nd = 0;
    for (;;) {
        while (top > 0 && words[top] == 0) --top;
        if (top == 0 && words[0] == 0) break;
        uint64_t rem = 0;
        // Long division from the top word down. The remainder stays below 10^9, so each quotient
        // fits in 32 bits and the final remainder is the next nine digits.
        for (int i = top; i >= 0; --i) {
            const uint64_t cur = (rem << 32) | words[i];
            words[i] = static_cast<uint32_t>(cur / 1000000000u);
            rem = cur % 1000000000u;
        }
        // Stores the group lowest digit first and always nine of them, so inner zeros are kept.
        // For 2^63 three groups give 27 digits, and the trimming below drops the 8 leading zeros
        // to leave 19.
        for (int k = 0; k < 9; ++k) {
            digits[nd++] = static_cast<char>('0' + rem % 10);
            rem /= 10;
        }
    }
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    while (nd > 0) w.put(digits[--nd]);
}

// The fixed-point text of a finite value: integer part, then `decimals` decimals rounded half up
// on the magnitude, all in double precision.
int32_t fixed_text(char* area, double x, int32_t decimals, int sign_mode) {
    // The sign comes from the bit pattern because a comparison with zero would miss negative zero.
    // Callers have already dealt with infinities and NaNs.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const char plus = sign_char(sign_mode);
    area_writer w{area};
    // Capped at 18 because 10^18 still fits a signed 64-bit integer, which `scaled` has to hold.
    const int32_t exact = decimals < kFixedExactDecimals ? decimals : kFixedExactDecimals;
    const double magnitude = negative ? -x : x;
    // 2^63 is the first magnitude that int64_t cannot hold, so such values must leave before the
    // cast below. They have no fractional part, and their decimals are plain zeros.
    if (magnitude >= 9223372036854775808.0) {
        if (negative) {
            w.put('-');
        } else if (plus) {
            w.put(plus);
        }
        put_large_integer(w, bits);
        if (decimals > 0) {
            w.put('.');
            w.fill('0', decimals);
        }
        return w.finish();
    }
    int64_t whole = static_cast<int64_t>(x);
    const double whole_abs = static_cast<double>(whole < 0 ? -whole : whole);
    const double fraction = magnitude - whole_abs;
    double scale = 1.0;
    for (int32_t i = 0; i < exact; ++i) scale *= 10.0;
    // Adding a half and truncating rounds the fraction half up: 0.25 at one decimal gives 2.5 +
    // 0.5, so 3.
    int64_t scaled = static_cast<int64_t>(fraction * scale + 0.5);
    // Rounding may fill the fraction completely and must then carry into the integer part. For
    // 1.9996 at three decimals `scaled` is 1000, which equals the scale, so the result is "2.000".
    // With no decimals the scale is 1, and 2.5 becomes 3 by the same path.
    if (scaled == static_cast<int64_t>(scale + 0.5)) {
        scaled = 0;
        whole = negative ? whole - 1 : whole + 1;
    }
    char buf[32];
    char* end = buf + sizeof buf;
    const char* p;
    if (whole != 0) {
        const uint64_t mag = whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
        p = decimal_text(end, mag, whole < 0 ? '-' : plus);
    } else {
        // A zero integer part has no sign of its own, so it is taken from the input: -0.25 at one
        // decimal prints "-0.3".
        p = decimal_text(end, 0, negative ? '-' : plus);
    }
    w.put(p, static_cast<size_t>(end - p));
    if (decimals > 0) {
        w.put('.');
        char frac[kFixedExactDecimals];
        // Filled from the last digit backwards so that leading zeros survive: 5 at three decimals
        // becomes "005".
        for (int32_t i = exact - 1; i >= 0; --i) {
            frac[i] = static_cast<char>('0' + scaled % 10);
            scaled /= 10;
        }
        w.put(frac, static_cast<size_t>(exact));
        w.fill('0', static_cast<int64_t>(decimals) - exact);
    }
    return w.finish();
}

// The exponent form is used for 'g' below 0.0001 and above 10 to the power of the precision.
bool g_takes_exponent(double x, int32_t precision) {
    const double a = x < 0 ? -x : x;
    // Zero falls here too, so %g prints it in exponent form. A NaN fails both comparisons and
    // returns false, leaving it to the caller's is_special test.
    if (a < 0.0001) return true;
    // Strictly greater, so a magnitude equal to the computed power stays in fixed form.
    return a > math_pow_d(10.0, static_cast<double>(precision));
}

// Finds the next '%' or the terminator. The 16-byte blocks are aligned, so a block never reaches into
// another page; bytes past the terminator in the last block are looked at but never used.
#if defined(__SSE2__)
__attribute__((no_sanitize("address", "thread")))
#endif
const char* find_directive(const char* s) {
#if defined(__SSE2__)
    // Steps byte by byte to a 16-byte boundary, which the aligned load below requires.
    while ((reinterpret_cast<uintptr_t>(s) & 15) != 0) {
        if (*s == '%' || *s == 0) return s;
        ++s;
    }
    const __m128i percent = _mm_set1_epi8('%');
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
        const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(s));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, percent), _mm_cmpeq_epi8(block, zero)));
        // Bit i of the mask stands for byte i, so the lowest set bit is the earliest match: a mask
        // of 0x28 gives offset 3. Taking the first one means nothing after the terminator is ever
        // returned.
        if (mask != 0) return s + __builtin_ctz(static_cast<unsigned>(mask));
        s += 16;
    }
#else
    while (*s != '%' && *s != 0) ++s;
    return s;
#endif
}

const char16_t* find_directive(const char16_t* s) {
    while (*s != u'%' && *s != 0) ++s;
    return s;
}

size_t text_length(const char* s) { return std::strlen(s); }
size_t text_length(const char16_t* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// Takes an unsigned value so that a negative char turns into a huge number and fails the range
// test.
bool format_is_digit(uint32_t c) { return c >= '0' && c <= '9'; }

// The one formatting loop behind all eight cores. Returns false when the sink was cut at its limit.
template <typename C, bool Utf8>
bool format_into(sink<C>& s, const C* format, va_list args) {
    // Arguments are read from a copy, so the caller's list is left where it was. Every way out of
    // the loop reaches the va_end at the bottom.
    va_list ap;
    va_copy(ap, args);
    // One buffer serves every %s of the call. That works because each converted string is written
    // to the sink before the next directive is parsed.
    [[maybe_unused]] char utf8_work[Utf8 ? kFormatUtf8WorkSize : 1];
    bool ok = true;
    const C* f = format;
    while (ok) {
        const C* pct = find_directive(f);
        // Literal text goes out as one run; an empty run between adjacent directives is skipped.
        if (pct != f && !s.run(f, static_cast<size_t>(pct - f))) {
            ok = false;
            break;
        }
        if (*pct == 0) break;
        const C* p = pct + 1;
        directive<C> d;
        // Flags may come in any order and repeat; of '+' and ' ' the later one wins. The zero flag
        // is looked for only after these.
        for (;; ++p) {
            if (*p == C('#')) d.alternate = true;
            else if (*p == C('-')) d.left = true;
            else if (*p == C('+')) d.sign_mode = 1;
            else if (*p == C(' ')) d.sign_mode = 2;
            else break;
        }
        if (*p == C('0')) {
            d.pad = C('0');
            ++p;
        }
        for (;; ++p) {
            if (format_is_digit(static_cast<uint32_t>(*p))) {
                d.width = d.width * 10 + static_cast<uint32_t>(*p - C('0'));
            } else if (*p == C('*')) {
                const int32_t v = va_arg(ap, int32_t);
                if (v < 0) {
                    // A negative '*' argument means left alignment with its magnitude as width.
                    // Subtracting in unsigned arithmetic gives 2^31 for the smallest int32_t
                    // without signed overflow.
                    d.left = true;
                    d.width = 0u - static_cast<uint32_t>(v);
                } else {
                    d.width = static_cast<uint32_t>(v);
                }
            } else {
                break;
            }
        }
        if (*p == C('.')) {
            ++p;
            // A '.' with no digits after it means precision zero, which differs from the -1 of no
            // precision at all.
            int64_t precision = 0;
            for (; format_is_digit(static_cast<uint32_t>(*p)); ++p) {
                precision = precision * 10 + (*p - C('0'));
                // Clamped after each digit, so a long run of digits can neither overflow the
                // 64-bit value nor the cast below.
                if (precision > 0x7FFFFFFF) precision = 0x7FFFFFFF;
            }
            d.precision = static_cast<int32_t>(precision);
        }
        if (*p == C('h')) {
            ++p;
            if (*p == C('h')) {
                ++p;
                d.length = length_class::byte;
            } else {
                d.length = length_class::half;
            }
        } else if (*p == C('l')) {
            // A single 'l' leaves the length at word, so %ld reads 32 bits; only "ll" reads 64.
            ++p;
            if (*p == C('l')) {
                ++p;
                d.length = length_class::quad;
            }
        }
        const C conv = *p;
        // The format ended inside a directive. A lone '%' is written and the unfinished flags and
        // width are dropped, so "50%" prints as itself.
        if (conv == 0) {
            ok = s.put(C('%'));
            break;
        }
        // Set before the conversion runs, so every case can simply break and the next literal text
        // starts after this letter.
        f = p + 1;

        // Shared by the conversions. Integers are built backwards from offset 32, and pointers
        // need at most 18 characters.
        char area[kFormatFloatAreaSize];
        switch (static_cast<uint32_t>(conv)) {
            case 'd':
            case 'i': {
                int64_t v;
                switch (d.length) {
                    // Small integers arrive promoted to int, so the cast cuts them back to their
                    // own size: 300 under %hhd prints 44.
                    case length_class::byte: v = static_cast<int8_t>(va_arg(ap, int32_t)); break;
                    case length_class::half: v = static_cast<int16_t>(va_arg(ap, int32_t)); break;
                    case length_class::word: v = va_arg(ap, int32_t); break;
                    default: v = va_arg(ap, long long); break;
                }
                // Negating in unsigned arithmetic gives the right magnitude for the smallest
                // int64_t, whose negation does not fit a signed type.
                const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                char* end = area + 32;
                const char* t = decimal_text(end, mag, v < 0 ? '-' : sign_char(d.sign_mode));
                ok = put_padded(s, t, static_cast<size_t>(end - t), d, d.pad, true);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                uint64_t v;
                switch (d.length) {
                    case length_class::byte: v = va_arg(ap, uint32_t) & 0xFF; break;
                    case length_class::half: v = va_arg(ap, uint32_t) & 0xFFFF; break;
                    case length_class::word: v = va_arg(ap, uint32_t); break;
                    default: v = va_arg(ap, unsigned long long); break;
                }
                char* end = area + 32;
                if (conv == C('u')) {
                    const char* t = decimal_text(end, v, 0);
                    ok = put_padded(s, t, static_cast<size_t>(end - t), d, d.pad, false);
                    break;
                }
                const char* table = conv == C('x') ? kDigits : kDigits + 16;
                char* t = end;
                uint64_t rest = v;
                do {
                    *--t = table[rest & 15];
                    rest >>= 4;
                } while (rest != 0);
                const size_t ndigits = static_cast<size_t>(end - t);
                // Zero never gets a prefix, so %#x of 0 prints "0".
                if (d.alternate && v != 0) {
                    const char prefix[2] = {'0', conv == C('x') ? 'x' : 'X'};
                    // Handled apart from put_padded, which would place the zeros before the
                    // prefix. For 255, "%#08x" has 2 digits and 4 zeros and prints "0x0000ff".
                    if (!d.left && d.pad == C('0')) {
                        // Zeros go between the prefix and the digits until the width is reached.
                        const uint64_t zeros = d.width > ndigits + 2 ? d.width - ndigits - 2 : 0;
                        ok = run_narrow(s, prefix, 2) && s.fill(C('0'), zeros) && run_narrow(s, t, ndigits);
                        break;
                    }
                    *--t = prefix[1];
                    *--t = prefix[0];
                }
                ok = put_padded(s, t, static_cast<size_t>(end - t), d, d.pad, false);
                break;
            }
            // Always all sixteen digits, leading zeros included. The zero flag has no effect,
            // since the padding passed is a space.
            case 'p': {
                const uint64_t v = reinterpret_cast<uintptr_t>(va_arg(ap, const void*));
                int n = 0;
                if (d.alternate) {
                    area[n++] = '0';
                    area[n++] = 'x';
                }
                for (int shift = 60; shift >= 0; shift -= 4) area[n++] = kDigits[(v >> shift) & 15];
                ok = put_padded(s, area, static_cast<size_t>(n), d, C(' '), false);
                break;
            }
            case 'c': {
                const uint32_t v = va_arg(ap, uint32_t);
                // Written without padding. A zero character is stored and counted like any other,
                // so the output may contain a terminator before its end.
                ok = s.put(static_cast<C>(sizeof(C) == 1 ? (v & 0xFF) : (v & 0xFFFF)));
                break;
            }
            case 's': {
                // The argument must have the same character width as the format: char for the
                // narrow functions, char16_t for the wide ones.
                const C* text = va_arg(ap, const C*);
                if (text == nullptr) {
                    if constexpr (sizeof(C) == 1) {
                        text = kNullText;
                    } else {
                        text = kNullTextWide;
                    }
                }
                // The result may point into utf8_work, so the length has to be measured after this
                // call.
                if constexpr (Utf8) text = ensure_utf8(utf8_work, text);
                ok = put_padded(s, text, text_length(text), d, d.pad, false);
                break;
            }
            case 'f':
            case 'g':
            case 'G': {
                const double v = va_arg(ap, double);
                uint64_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                int32_t n;
                if (conv == C('f')) {
                    if (is_special(bits)) {
                        n = special_text(area, bits);
                        // Padded with spaces even under the zero flag, so that "inf" never appears
                        // behind zeros.
                        ok = put_padded(s, area, static_cast<size_t>(n), d, C(' '), true);
                        break;
                    }
                    n = fixed_text(area, v, d.precision < 0 ? kDefaultFixedDecimals : d.precision, d.sign_mode);
                    ok = put_padded(s, area, static_cast<size_t>(n), d, d.pad, true);
                    break;
                }
                const int32_t precision = d.precision < 0 ? kDefaultFloatPrecision : d.precision;
                // Decided before the is_special test: a NaN falls through to it, while an infinity
                // above the limit is handled inside format_exponent.
                if (g_takes_exponent(v, precision)) {
                    if constexpr (sizeof(C) == 1) {
                        n = format_exponent(area, precision, v, conv == C('g') ? 'e' : 'E');
                        // Exponent text goes straight to the sink, so width, padding and sign
                        // flags play no part in it.
                        ok = s.run(area, static_cast<size_t>(n));
                    } else {
                        char16_t warea[kFormatFloatAreaSize];
                        n = wformat_exponent(warea, precision, v, conv == C('g') ? u'e' : u'E');
                        ok = s.run(warea, static_cast<size_t>(n));
                    }
                    break;
                }
                if (is_special(bits)) {
                    n = special_text(area, bits);
                    ok = put_padded(s, area, static_cast<size_t>(n), d, C(' '), true);
                } else {
                    // In the fixed form of %g the precision counts decimals and trailing zeros
                    // stay, so 1.5 prints as "1.500000".
                    n = fixed_text(area, v, precision, d.sign_mode);
                    ok = put_padded(s, area, static_cast<size_t>(n), d, d.pad, true);
                }
                break;
            }
            case 'e':
            case 'E': {
                const double v = va_arg(ap, double);
                const int32_t precision = d.precision < 0 ? kDefaultFloatPrecision : d.precision;
                int32_t n;
                if constexpr (sizeof(C) == 1) {
                    n = format_exponent(area, precision, v, static_cast<char>(conv));
                    ok = s.run(area, static_cast<size_t>(n));
                } else {
                    char16_t warea[kFormatFloatAreaSize];
                    n = wformat_exponent(warea, precision, v, conv);
                    ok = s.run(warea, static_cast<size_t>(n));
                }
                break;
            }
            case '%':
                ok = s.put(C('%'));
                break;
            // An unknown letter is echoed behind a '%' and no argument is consumed. Flags and
            // width are lost: "%5q" prints "%q".
            default: {
                const C echo[2] = {C('%'), conv};
                ok = s.run(echo, 2);
                break;
            }
        }
    }
    va_end(ap);
    return ok;
}

// Counting runs in 64 bits, and a total beyond int32_t is reported as the largest int32_t.
int32_t clamp_count(int64_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n); }

template <typename C, bool Utf8>
int32_t run_bounded(C* out, int32_t limit, const C* format, va_list args) {
    if (limit <= 0) return 0;
    sink<C> s{out, limit, 0, true};
    // A return value equal to `limit` means there is no terminator, whether the text was cut or
    // fitted exactly. A terminator is added only when a place is left: "abc" with limit 3 fills
    // all three.
    if (!format_into<C, Utf8>(s, format, args)) return limit;
    if (s.count < limit) out[s.count] = 0;
    return static_cast<int32_t>(s.count);
}

template <typename C>
int32_t run_unbounded(C* out, int32_t room, const C* format, va_list args) {
    if (room <= 0) return 0;
    // One place is reserved up front, so the terminator below always has room. A cut is not
    // reported; the result just ends early.
    sink<C> s{out, room - 1, 0, true};
    format_into<C, false>(s, format, args);
    out[s.count] = 0;
    return static_cast<int32_t>(s.count);
}

template <typename C, bool Utf8>
int32_t run_count(const C* format, va_list args) {
    // With a null buffer and `writes` off, format_into takes the same path as when writing, so the
    // count matches the uncut text.
    sink<C> s{nullptr, 0, 0, false};
    format_into<C, Utf8>(s, format, args);
    return clamp_count(s.count);
}

// snprintf's contract on top of a bounded core: room for size - 1 characters and a terminator.
template <typename C, bool Utf8>
int32_t bounded_terminated(C* buffer, int32_t size, const C* format, va_list args) {
    if (size <= 0) return 0;
    // Returns the characters stored, not the length the whole text would need: "hello" with size 4
    // leaves "hel" and returns 3. A size of 1 gives limit 0, and only the terminator is written.
    const int32_t n = run_bounded<C, Utf8>(buffer, size - 1, format, args);
    buffer[n] = 0;
    return n;
}

// A format that does not read as UTF-8 is taken as Shift-JIS and converted into `work`.
const char* format_utf8_format(char (&work)[kFormatUtf8WorkSize], const char* format) {
    // The result is either the caller's own string or `work`, so `work` must outlive its use.
    if (IsValidUtf8(format)) return format;
    std::memset(work, 0, sizeof work);
    sjis_to_utf8(work, kFormatUtf8WorkSize, format);
    return work;
}

}  // namespace

int32_t format_bounded(char* out, int32_t limit, const char* format, va_list args) {
    return run_bounded<char, false>(out, limit, format, args);
}

int32_t format_bounded_utf8(char* out, int32_t limit, const char* format, va_list args) {
    return run_bounded<char, true>(out, limit, format, args);
}

int32_t format_unbounded(char* out, int32_t room, const char* format, va_list args) {
    return run_unbounded<char>(out, room, format, args);
}

// The buffer and limit are ignored; they keep the signature equal to that of format_bounded, so
// the two can be swapped behind one function pointer.
int32_t format_count(char*, int32_t, const char* format, va_list args) { return run_count<char, false>(format, args); }

int32_t format_count_utf8(char*, int32_t, const char* format, va_list args) {
    return run_count<char, true>(format, args);
}

int32_t wformat_bounded(char16_t* out, int32_t limit, const char16_t* format, va_list args) {
    return run_bounded<char16_t, false>(out, limit, format, args);
}

int32_t wformat_unbounded(char16_t* out, int32_t room, const char16_t* format, va_list args) {
    return run_unbounded<char16_t>(out, room, format, args);
}

int32_t wformat_count(char16_t*, int32_t, const char16_t* format, va_list args) {
    return run_count<char16_t, false>(format, args);
}

int32_t snprintf(char* buffer, int32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = bounded_terminated<char, false>(buffer, size, format, args);
    va_end(args);
    return n;
}

int32_t snprintf_b(char* buffer, int32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = bounded_terminated<char, false>(buffer, size, format, args);
    va_end(args);
    return n;
}

int32_t snprintf_utf8(char* buffer, int32_t size, const char* format, ...) {
    // Checked before the encoding work, which would be wasted when nothing can be written.
    if (size <= 0) return 0;
    char work[kFormatUtf8WorkSize];
    const char* f = format_utf8_format(work, format);
    va_list args;
    // va_start must name the last declared parameter, `format`, even though the converted `f` is
    // what gets parsed.
    va_start(args, format);
    const int32_t n = bounded_terminated<char, true>(buffer, size, f, args);
    va_end(args);
    return n;
}

// The count leaves out the terminator, so a buffer for snprintf needs one place more.
int32_t scprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = run_count<char, false>(format, args);
    va_end(args);
    return n;
}

int32_t scprintf_utf8(const char* format, ...) {
    char work[kFormatUtf8WorkSize];
    const char* f = format_utf8_format(work, format);
    va_list args;
    va_start(args, format);
    const int32_t n = run_count<char, true>(f, args);
    va_end(args);
    return n;
}

int32_t snwprintf(char16_t* buffer, int32_t size, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = bounded_terminated<char16_t, false>(buffer, size, format, args);
    va_end(args);
    return n;
}

int32_t snwprintf_bytes(char16_t* buffer, int32_t size, const char16_t* format, ...) {
    // The size is in bytes, and fewer than two cannot hold even a terminator, so the buffer is
    // left untouched. An odd byte is dropped: 9 bytes give 4 units, terminator included.
    if (size < 2) return 0;
    va_list args;
    va_start(args, format);
    const int32_t n = bounded_terminated<char16_t, false>(buffer, size / 2, format, args);
    va_end(args);
    return n;
}

int32_t scwprintf(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = run_count<char16_t, false>(format, args);
    va_end(args);
    return n;
}

// `work` must hold kFormatUtf8WorkSize characters. The returned pointer is `text` or `work`, and
// in the second case it is valid only until `work` is reused.
const char* ensure_utf8(char* work, const char* text) {
    if (IsValidUtf8(text)) return text;
    sjis_to_utf8(work, kFormatUtf8WorkSize, text);
    return work;
}

namespace {

// Scales a finite non-zero magnitude into [1, 10) by repeated division or multiplication by ten,
// returning the count and whether the exponent is negative. The mantissa is not normalised again
// after its own rounding, so 9.9999999 at two decimals prints as 10.00.
double exponent_split(double value, int32_t* exponent, char* sign) {
    double a = value < 0 ? -value : value;
    int32_t e = 0;
    *sign = '+';
    // Zero would never reach 1 by multiplication, so it leaves here. Returning `value` itself
    // keeps the sign of negative zero.
    if (value == 0) {
        *exponent = 0;
        return value;
    }
    if (a >= 10.0) {
        while (a >= 10.0) {
            a /= 10.0;
            ++e;
        }
    } else if (a < 1.0) {
        // `e` counts up in both directions and the sign is kept apart: 0.00123 takes three steps
        // to 1.23 and returns 3 with '-'.
        while (a < 1.0) {
            a *= 10.0;
            ++e;
        }
        *sign = '-';
    }
    *exponent = e;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 63) ? -a : a;
}

}  // namespace

int32_t format_exponent(char* out, int32_t precision, double value, char letter) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Must precede exponent_split, whose division loop would never end on an infinity.
    if (is_special(bits)) return special_text(out, bits);
    char form[32];
    // Builds the format for the second pass: precision 2 and letter 'e' give "%.2fe%c%03d", so
    // 1234.5 prints as "1.23e+003". It contains no exponent conversion, so the nested call goes no
    // deeper.
    snprintf(form, static_cast<int32_t>(sizeof form), "%%.%df%c%%c%%03d", precision, letter);
    int32_t exponent;
    char sign;
    const double mantissa = exponent_split(value, &exponent, &sign);
    // The output limit is a full float area, so `out` must have at least that many places.
    return snprintf(out, kFormatFloatAreaSize, form, mantissa, sign, exponent);
}

int32_t wformat_exponent(char16_t* out, int32_t precision, double value, char16_t letter) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (is_special(bits)) {
        char area[8];
        const int32_t n = special_text(area, bits);
        // Runs up to and including n, so the terminator is copied along with the text.
        for (int32_t i = 0; i <= n; ++i) out[i] = static_cast<char16_t>(area[i]);
        return n;
    }
    char16_t form[32];
    swprintf(form, u"%%.%df%c%%c%%03d", precision, static_cast<int32_t>(letter));
    int32_t exponent;
    char sign;
    const double mantissa = exponent_split(value, &exponent, &sign);
    // snwprintf_bytes takes its size in bytes, hence twice the number of units in the area.
    return snwprintf_bytes(out, kFormatFloatAreaSize * 2, form, mantissa, static_cast<int32_t>(sign), exponent);
}

}  // namespace vqd
