/*
 * Computes logarithms, exponentials, powers and trigonometric functions by reducing the argument
 * to a short interval and evaluating a small polynomial or quotient there. Logarithm and
 * exponential have separate single and double cores, which the power functions combine for
 * exponents that are not whole; whole exponents below 2^31 use repeated squaring. Sine, cosine,
 * tangent and arc tangent share double-precision cores, and the single-precision functions round
 * their results. Many range tests compare bit patterns as integers, which orders non-negative
 * floats just as their values do. Nothing is kept between calls.
 */
#include "engine/base/fast_math.h"

#include <bit>
#include <cstdint>

namespace vqd {
namespace {

inline uint32_t bits_of(float f) { return std::bit_cast<uint32_t>(f); }
inline uint64_t bits_of(double d) { return std::bit_cast<uint64_t>(d); }
inline float float_from(uint32_t u) { return std::bit_cast<float>(u); }
inline double double_from(uint64_t u) { return std::bit_cast<double>(u); }

// Quiet NaNs with the sign bit set, the pattern x86 produces for an invalid operation.
constexpr uint32_t kNanF = 0xFFC00000u;
constexpr uint64_t kNanD = 0xFFF8000000000000ull;
constexpr uint32_t kInfF = 0x7F800000u;
constexpr uint64_t kInfD = 0x7FF0000000000000ull;

inline float abs_f(float x) { return float_from(bits_of(x) & 0x7FFFFFFFu); }
inline double abs_d(double x) { return double_from(bits_of(x) & 0x7FFFFFFFFFFFFFFFull); }
// A NaN has all exponent bits set and a non-zero mantissa, so without its sign it lies above the
// pattern of infinity.
inline bool is_nan_f(float x) { return (bits_of(x) & 0x7FFFFFFFu) > kInfF; }
inline bool is_nan_d(double x) { return (bits_of(x) & 0x7FFFFFFFFFFFFFFFull) > kInfD; }

// Whether y is a whole number (infinities count as whole; NaN does not).
inline bool is_whole_f(float y) {
    // From 2^23 on a float has no fraction bits. Below that the conversion fits 32 bits and drops
    // the fraction, so 2.5 becomes 2 and differs.
    if (abs_f(y) < 8388608.0f) return float(int32_t(y)) == y;
    return !is_nan_f(y);
}
inline bool is_whole_d(double y) {
    // 2^52 is the matching limit for doubles.
    if (abs_d(y) < 4503599627370496.0) return double(int64_t(y)) == y;
    return !is_nan_d(y);
}

// ---------------------------------------------------------------- logarithm and exponential

// Steps 2-4 of the logarithm, for a positive normal x.
float log_core(float x) {
    const uint32_t b = bits_of(x);
    // Splits x into 2^e * m with m in [1, 2). The cases below bring m to about 0.83..1.19, where
    // the quotient is accurate, and e or c makes up for it. For x = 6, e = 2 and m = 1.5 becomes
    // 1.0607 with c = 0.3466, so the sum is 1.3863 + 0.3466 + 0.0589 = 1.7918.
    int32_t e = int32_t((b >> 23) & 0xFF) - 127;
    float m = float_from((b & 0x7FFFFFu) | 0x3F800000u);
    float c = 0.0f;
    if (bits_of(m) > 0x3FD413CDu) {  // m > 1.6568543
        m = m * 0.5f;
        e += 1;
    } else if (bits_of(m) > 0x3F97FD29u) {  // m > 1.1874133
        m = m * float_from(0x3F3504F3u);   // 1/sqrt(2)
        c = float_from(0x3EB17218u);       // ln 2 / 2
    }
    const float k113 = float_from(0x406AAAABu);
    const float k9 = float_from(0x41100000u);
    const float m2 = m * m;
    const float m3 = m2 * m;
    // n / d is the Padé approximant of ln m around 1. At m = 1 n is exactly 0, so the logarithm of
    // 1 is exactly 0.
    const float n = k113 * (m3 - 1.0f) + k9 * (m2 - m);
    const float d = m3 + k9 * m2 + k9 * m + 1.0f;
    return float(e) * float_from(0x3F317218u) + c + n / d;
}

// Same reduction and quotient as log_core with double constants. The sign bit is ignored here too,
// so callers deal with negative x first.
double log_core_d(double x) {
    const uint64_t b = bits_of(x);
    int64_t e = int64_t((b >> 52) & 0x7FF) - 1023;
    double m = double_from((b & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    double c = 0.0;
    if (bits_of(m) > 0x3FFA8279A78BCAA4ull) {
        m = m * 0.5;
        e += 1;
    } else if (bits_of(m) > 0x3FF2FFA516A55DF3ull) {
        m = m * 0.70710678118654752440;
        c = 0.34657359027997265471;
    }
    const double k113 = 11.0 / 3.0;
    const double k9 = 9.0;
    const double m2 = m * m;
    const double m3 = m2 * m;
    const double n = k113 * (m3 - 1.0) + k9 * (m2 - m);
    const double d = m3 + k9 * m2 + k9 * m + 1.0;
    return double(e) * 0.69314718055994530942 + c + n / d;
}

// The exponential. Out of range b is decided by its sign: the bit-30 test the format grew up with
// calls exp(1e9) zero and exp(-1.5e9) infinite once b no longer fits 30 bits.
float exp_core(float x) {
    const float t = x * float_from(0x3FB8AA3Bu);  // log2 e
    // This test must come before the conversion, since a value outside int32_t makes it undefined.
    // Written as a negation, it also catches NaN.
    if (!(abs_f(t) < 2147483648.0f)) {
        if (is_nan_f(t)) return t;
        return t > 0.0f ? float_from(kInfF) : 0.0f;
    }
    const int32_t n = int32_t(t);
    const int32_t b = n + 127;
    // The ends 0 and 255 need no case of their own: shifted into the exponent field they give the
    // scale factors 0 and infinity.
    if (b < 0) return 0.0f;
    if (b > 255) return float_from(kInfF);
    // The conversion truncates towards zero, so f lies in (-1, 1) with the sign of t. For x = -2,
    // t = -2.885 gives n = -2 and f = -0.885, and the result is 0.5414 * 0.25 = 0.1353.
    const float f = t - float(n);
    const float s = f * f;
    const float q = s * s + float_from(0x44BB52BEu) * s + float_from(0x47E36F62u);
    const float p = (float_from(0x4266D4CAu) * s + float_from(0x469DA55Fu)) * f;
    // p is odd in f and q is even, so r approximates 2^(f/2), and negating f turns it into its
    // reciprocal. Squaring r gives 2^f.
    const float r = (q + p) / (q - p);
    return r * r * float_from(uint32_t(b) << 23);
}

double exp_core_d(double x) {
    const double t = x * double_from(0x3FF71547652B82FEull);
    if (!(abs_d(t) < 2147483648.0)) {
        if (is_nan_d(t)) return t;
        return t > 0.0 ? double_from(kInfD) : 0.0;
    }
    const int32_t n = int32_t(t);
    // Biased by 1023 for doubles; 0 and 2047 again become the factors 0 and infinity.
    const int64_t b = int64_t(n) + 1023;
    if (b < 0) return 0.0;
    if (b > 2047) return double_from(kInfD);
    const double f = t - double(n);
    const double s = f * f;
    const double q = s * s + 1498.5856663240377 * s + 116446.76292728163;
    const double p = (57.70780163555854 * s + 20178.686352094406) * f;
    const double r = (q + p) / (q - p);
    return r * r * double_from(uint64_t(b) << 52);
}

// ---------------------------------------------------------------- coarse powers

// The special cases shared by the coarse powers; true when *out holds the result.
bool coarse_pow_special(float x, float y, float* out) {
    const uint32_t bx = bits_of(x);
    // Zero exponent bits cover denormals as well as both zeros, so a tiny y also gives 1. This
    // test comes first, so a zero x with a zero y gives 1 too.
    if ((bits_of(y) & 0x7F800000u) == 0) {
        *out = 1.0f;
        return true;
    }
    if ((bx & 0x7F800000u) == 0) {
        *out = y > 0.0f ? 0.0f : float_from(kInfF);
        return true;
    }
    if (bx & 0x80000000u) {
        if (is_whole_f(y) && abs_f(y) < 2147483648.0f) {
            const int32_t n = int32_t(y);
            // For other n the line below scales the bit pattern, which runs roughly linearly with
            // the logarithm. The product wraps modulo 2^32, so x's sign bit survives just when n
            // is odd. For x = -2 and n = 2 the result is 0x4085C416, about 4.18.
            if (n == 1) {
                *out = x;
            } else {
                *out = float_from((bx - 0x3F7A3BEAu) * uint32_t(n) + 0x3F7A3BEAu);
            }
        } else {
            *out = float_from(kNanF);
        }
        return true;
    }
    return false;
}

// Reads the bits of x as a fixed-point logarithm to base 2 and scales by ln 2 / 2^23. The
// subtracted constant is a little below the pattern of 1.0, which spreads the error to both sides:
// x = 1 gives 0.0347 rather than 0. x must be positive and normal.
inline float approx_log(float x) {
    return float(int32_t(bits_of(x) - 0x3F79988Cu)) * float_from(0x33B17218u);
}

inline float approx_exp(float v) {
    // The inverse idea: v is scaled to exponent units and added to the pattern of 1.0, so v = 1
    // gives about 2.885. The limit of 70 keeps the sum a positive, normal pattern; finite values
    // beyond it go straight to infinity or 0.
    if (abs_f(v) < 70.0f) return float_from(uint32_t(int32_t(v * float_from(0x4B38AA22u)) + 0x3F800000));
    return v >= 0.0f ? float_from(kInfF) : 0.0f;
}

// ---------------------------------------------------------------- sine, cosine, tangent

constexpr double kInvPi = 0.31830988618379067154;  // 0x3FD45F306DC9C883
constexpr double kPi = 3.14159265358979311600;     // 0x400921FB54442D18
constexpr double kHalfPi = 1.57079632679489655800; // 0x3FF921FB54442D18
constexpr double kQuarterPi = 0.78539816339744827900;  // 0x3FE921FB54442D18

// The coefficients are close to the Taylor values -1/6, 1/120 and -1/5040 but not equal to them.
// The polynomial is odd, so the result takes the sign of u.
inline double sin_poly(double u) {
    const double c3 = double_from(0xBFC5555300000000ull);
    const double c5 = double_from(0x3F81100380000000ull);
    const double c7 = double_from(0xBF2973E4E0000000ull);
    const double u2 = u * u;
    return u + u * u2 * (c3 + u2 * (c5 + u2 * c7));
}

inline double cos_poly(double u) {
    const double d2 = double_from(0xBFDFFFFF20000000ull);
    const double d4 = double_from(0x3FA554DF60000000ull);
    const double d6 = double_from(0xBF567A8620000000ull);
    const double u2 = u * u;
    return 1.0 + u2 * (d2 + u2 * (d4 + u2 * d6));
}

// Padé form of the tangent, used here for |u| up to about pi/4.
inline double tan_rational(double u) {
    const double u2 = u * u;
    const double u4 = u2 * u2;
    return u * (u4 - 105.0 * u2 + 945.0) / (15.0 * u4 - 420.0 * u2 + 945.0);
}

// The reduction shared by sine, cosine and tangent: x = pi (k + f), f in [-0.5, 0.5).
struct trig_reduced {
    // Sine and cosine change sign with each half turn, so the parity of k is all they need of it.
    // The tangent repeats every half turn and ignores it.
    bool odd;     // k is odd
    double f;
    double r;     // pi f
    // Rounding can lift |f| to exactly 0.5, which is 0x3F000000; tan_value relies on this to find
    // the pole.
    uint32_t a;   // bits of |f| rounded to single precision
};

trig_reduced trig_reduce(double x) {
    // k is floor(t). For x = 4, t = 1.7732 gives k = 1, odd, with f = 0.2732 and r = 0.8584, and
    // the sine is -sin(0.8584) = -0.7568.
    const double t = x * kInvPi + 0.5;
    double k = t;
    bool odd = false;
    if (abs_d(t) < 2251799813685248.0) {
        // Below 2^51, adding and taking away 1.5 * 2^52 rounds t to the nearest whole number exactly, and
        // the sum's lowest mantissa bit is that number's parity; one step down when it rounded up gives
        // floor(t). Same k as converting to an integer, without the round trip through the integer unit.
        const double magic = 6755399441055744.0;
        const double tm = t + magic;
        const double nearest = tm - magic;
        const bool up = nearest > t;
        k = up ? nearest - 1.0 : nearest;
        odd = ((bits_of(tm) & 1u) != 0) != up;
    } else if (abs_d(t) < 4503599627370496.0) {
        int64_t i = int64_t(t);
        // The conversion truncates towards zero, so a negative t with a fraction needs one step
        // down to reach its floor.
        if (double(i) > t) i -= 1;
        k = double(i);
        odd = (i & 1) != 0;
    } else if (abs_d(t) < 9007199254740992.0) {
        // From 2^52 to 2^53 doubles are spaced by 1, so the lowest mantissa bit is the parity.
        // Larger ones are even, and odd stays false.
        odd = (bits_of(t) & 1) != 0;
    }
    trig_reduced out;
    out.odd = odd;
    out.f = t - k - 0.5;
    out.r = kPi * out.f;
    out.a = bits_of(abs_f(float(out.f)));
    return out;
}

inline bool is_finite_d(double x) { return (bits_of(x) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull; }

// Sine and cosine evaluate both polynomials and pick one: the pick follows the reduced argument, which
// changes from call to call, and a mispredicted branch costs more than the second polynomial.
double sin_value(double x) {
    if (!is_finite_d(x)) return x - x;  // NaN for NaN and the infinities
    const trig_reduced q = trig_reduce(x);
    const double near_zero = abs_d(sin_poly(q.r));
    const double near_peak = cos_poly(kHalfPi - abs_d(q.r));
    // Below |f| of about 0.297 the sine polynomial is used directly; above it sin|r| comes from
    // cos(pi/2 - |r|), so each polynomial keeps a small argument.
    double mag = q.a < 0x3E981C44u ? near_zero : near_peak;
    // Within a few float steps of the peak the result is exactly 1, free of the polynomial's
    // error.
    mag = q.a >= 0x3EFFFFFDu ? 1.0 : mag;
    // The sign is that of (-1)^k r.
    const uint64_t sign = (bits_of(q.r) ^ (uint64_t(q.odd) << 63)) & 0x8000000000000000ull;
    return double_from(bits_of(mag) ^ sign);
}

double cos_value(double x) {
    if (!is_finite_d(x)) return x - x;
    const trig_reduced q = trig_reduce(x);
    const double near_zero = cos_poly(q.r);
    const double near_node = sin_poly(kHalfPi - abs_d(q.r));
    // The switch lies at |f| of about 0.206. cos r is never negative for |r| up to pi/2, so the
    // sign comes from the parity of k alone.
    const double v = q.a < 0x3E527D50u ? near_zero : near_node;
    const double signed_v = double_from(bits_of(v) ^ (uint64_t(q.odd) << 63));
    // Near the node the result is a plain +0.0, without the sign of k.
    return q.a >= 0x3EFFFFFDu ? 0.0 : signed_v;
}

double tan_value(double x) {
    if (!is_finite_d(x)) return x - x;
    const trig_reduced q = trig_reduce(x);
    const bool negative = float(q.f) < 0.0f;
    double v;
    if (q.a >= 0x3F000000u) {
        // At the pole the infinity takes the sign of f: tan of a float just above pi/2 is negative.
        v = double_from(kInfD);
    } else {
        const double u = abs_d(q.r);
        if (q.a <= 0x3E800000u) {
            v = tan_rational(u);
        } else {
            // Past pi/4 this uses tan(u) = (1 + t) / (1 - t) with t = tan(u - pi/4), which keeps
            // the argument of tan_rational below pi/4.
            const double t = tan_rational(u - kQuarterPi);
            v = (1.0 + t) / (1.0 - t);
        }
    }
    return negative ? -v : v;
}

// ---------------------------------------------------------------- arc tangent

constexpr double kEighthPi = 0.39269908169872413950;  // 0x3FD921FB54442D18

// Odd polynomial with coefficients close to -1/3, 1/5 and -1/7; atan_core keeps |u| below about
// 0.24.
inline double atan_poly(double u) {
    const double e3 = double_from(0xBFD5555540000000ull);
    const double e5 = double_from(0x3FC99999A0000000ull);
    const double e7 = double_from(0xBFC1EB8520000000ull);
    const double u2 = u * u;
    return u + u * u2 * (e3 + u2 * (e5 + u2 * e7));
}

// The arc tangent of q in [0, 1].
double atan_core(double q) {
    // The interval is chosen from q rounded to float, with limits of about 0.234 and 0.713; the
    // value itself is computed from the double.
    const uint32_t qb = bits_of(float(q));
    if (qb < 0x3E6F5708u) return atan_poly(q);
    if (qb < 0x3F369C24u) {
        // tau is tan(pi/8), and the difference formula for tangents moves q near 0. For q = 0.5
        // the argument is 0.0858 / 1.2071 = 0.0711, and adding pi/8 gives 0.4636.
        const double tau = double_from(0x3FDA827999FCEF34ull);
        return atan_poly((q - tau) / (1.0 + tau * q)) + kEighthPi;
    }
    return atan_poly((q - 1.0) / (1.0 + q)) + kQuarterPi;
}

constexpr float kPiF = 3.14159274101257324219f;        // 0x40490FDB
constexpr float kHalfPiF = 1.57079637050628662109f;    // 0x3FC90FDB
constexpr float kQuarterPiF = 0.78539818525314331055f; // 0x3F490FDB
constexpr float kThreeQuarterPiF = 2.35619449615478515625f;  // 0x4016CBE4

}  // namespace

// ---------------------------------------------------------------- public: single precision

float math_log(float x) {
    const uint32_t b = bits_of(x);
    // Both zeros are handled before the sign test, so -0 gives minus infinity rather than NaN.
    if ((b & 0x7FFFFFFFu) == 0) return -float_from(kInfF);
    if (b & 0x80000000u) return float_from(kNanF);
    if ((b & 0x7F800000u) == 0) return float_from(kInfF);
    return log_core(x);
}

float math_exp(float x) { return exp_core(x); }

float math_pow(float x, float y) {
    const uint32_t bx = bits_of(x);
    // The order of these tests decides the mixed cases: y = 0 gives 1 for any x, NaN and zero
    // included. Denormals count as zero in both arguments, and a zero x loses its sign.
    if ((bits_of(y) & 0x7F800000u) == 0) return 1.0f;
    if ((bx & 0x7F800000u) == 0) return y > 0.0f ? 0.0f : float_from(kInfF);
    if (is_whole_f(y)) {
        if (!(abs_f(y) < 2147483648.0f)) {
            // Exponents beyond 32 bits are even: |x|^y, with |x| = 1 staying 1 for infinite y.
            const float l = log_core(abs_f(x));
            return l == 0.0f ? 1.0f : exp_core(y * l);
        }
        const int32_t n = int32_t(y);
        if (n == 1) return x;
        uint32_t m = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
        float result = 1.0f;
        float square = x;
        // Repeated squaring over the bits of |n|; a negative x keeps its sign for odd n. For x = 2
        // and y = -3, m = 3 collects 2 and then 4 into 8, and the result is 1/8.
        while (m) {
            if (m & 1) result *= square;
            m >>= 1;
            if (m) square *= square;
        }
        // The reciprocal is taken last, so a product that has overflowed to infinity gives 0.
        return n < 0 ? 1.0f / result : result;
    }
    // A negative base with a fractional exponent has no real result. The test must stand after the
    // whole-number branch, which accepts negative x.
    if (bx & 0x80000000u) return float_from(kNanF);
    return exp_core(y * log_core(x));
}

// Only the logarithm is coarse here. math_pow_fastexp makes the opposite choice, and
// math_pow_fastest uses both shortcuts.
float math_pow_fastlog(float x, float y) {
    float out;
    if (coarse_pow_special(x, y, &out)) return out;
    return math_exp(y * approx_log(x));
}

float math_pow_fastexp(float x, float y) {
    float out;
    if (coarse_pow_special(x, y, &out)) return out;
    return approx_exp(y * math_log(x));
}

float math_pow_fastest(float x, float y) {
    float out;
    if (coarse_pow_special(x, y, &out)) return out;
    // Both errors add up: 2 to the power 2 comes out as about 4.40.
    return approx_exp(y * approx_log(x));
}

// Reduction and polynomials run in double, and only the result is rounded to float.
float math_sin(float x) { return float(sin_value(x)); }
float math_cos(float x) { return float(cos_value(x)); }
float math_tan(float x) { return float(tan_value(x)); }

void math_sincos(float* sine, float* cosine, float x) {
    *sine = float(sin_value(x));
    *cosine = float(cos_value(x));
}

__m128 math_sincos_vec(float x) {
    // Sine goes to the lowest lane, cosine to the next, and the upper two are zero.
    return _mm_setr_ps(float(sin_value(x)), float(cos_value(x)), 0.0f, 0.0f);
}

float math_atan(float x) {
    const double q = abs_d(double(x));
    double v;
    if (q < 2.220446049250313e-16) {  // 2^-52
        v = 0.0;
    } else if (q == 1.0) {
        v = kQuarterPiF;
    } else if (q < 1.0) {
        v = atan_core(q);
    } else {
        // Uses atan(q) = pi/2 - atan(1/q) to stay in atan_core's range of 0 to 1. For x = 2 this
        // is 1.5708 - 0.4636 = 1.1071; an infinite x has the reciprocal 0 and gives pi/2.
        v = kHalfPi - atan_core(1.0 / q);
    }
    const float r = float(v);
    return x < 0.0f ? -r : r;
}

float math_atan2(float y, float x) {
    const uint32_t ay = bits_of(y) & 0x7FFFFFFFu;
    const uint32_t ax = bits_of(x) & 0x7FFFFFFFu;
    // Up to 2^-23, y counts as 0 whatever the size of x, and its sign is dropped, so the answer is
    // 0 or +pi. Because y is tested first, (0, 0) gives 0.
    if (ay <= 0x34000000u) return x >= 0.0f ? 0.0f : kPiF;
    if (ax <= 0x34000000u) return y >= 0.0f ? kHalfPiF : -kHalfPiF;
    const double fy = abs_d(double(y));
    const double fx = abs_d(double(x));
    double r;
    // The smaller magnitude is divided by the larger, which keeps the ratio in atan_core's range.
    // For y = 1 and x = -2, v = 0.4636 and the result is pi - v = 2.6779.
    if (ay < ax) {
        const double v = atan_core(fy / fx);
        r = x >= 0.0f ? v : double(kPiF) - v;
        if (y < 0.0f) r = -r;
    } else if (ay > ax) {
        const double v = atan_core(fx / fy);
        if (y >= 0.0f) {
            r = x >= 0.0f ? double(kHalfPiF) - v : double(kHalfPiF) + v;
        } else {
            // Lower half plane, results from -pi/2 outwards: y = -2 and x = -1 give -0.4636 -
            // 1.5708 = -2.0344.
            r = x >= 0.0f ? v - double(kHalfPiF) : -v - double(kHalfPiF);
        }
    } else {
        // Equal magnitudes need no division. Two infinities also arrive here, where their quotient
        // would have been NaN.
        r = x >= 0.0f ? kQuarterPiF : kThreeQuarterPiF;
        if (y < 0.0f) r = -r;
    }
    return float(r);
}

// ---------------------------------------------------------------- public: double precision

double math_log_d(double x) {
    const uint64_t b = bits_of(x);
    if ((b & 0x7FFFFFFFFFFFFFFFull) == 0) return -double_from(kInfD);
    if (b & 0x8000000000000000ull) return double_from(kNanD);
    if ((b & 0x7FF0000000000000ull) == 0) return double_from(kInfD);
    return log_core_d(x);
}

double math_exp_d(double x) { return exp_core_d(x); }

double math_pow_d(double x, double y) {
    const uint64_t bx = bits_of(x);
    if ((bits_of(y) & 0x7FF0000000000000ull) == 0) return 1.0;
    if ((bx & 0x7FF0000000000000ull) == 0) return y > 0.0 ? 0.0 : double_from(kInfD);
    if (is_whole_d(y)) {
        if (!(abs_d(y) < 2147483648.0)) {
            const double l = log_core_d(abs_d(x));
            // The logarithm of 1 is exactly 0, and returning 1 at once avoids infinity times 0,
            // which would be NaN.
            return l == 0.0 ? 1.0 : exp_core_d(y * l);
        }
        const int32_t n = int32_t(y);
        if (n == 1) return x;
        uint32_t m = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
        double result = 1.0;
        double square = x;
        while (m) {
            if (m & 1) result *= square;
            m >>= 1;
            if (m) square *= square;
        }
        return n < 0 ? 1.0 / result : result;
    }
    if (bx & 0x8000000000000000ull) return double_from(kNanD);
    return exp_core_d(y * log_core_d(x));
}

// The same cores as the single-precision functions, without the final rounding, so the accuracy is
// that of the short polynomials and not of a full double.
double math_sin_d(double x) { return sin_value(x); }
double math_cos_d(double x) { return cos_value(x); }
double math_tan_d(double x) { return tan_value(x); }

void math_sincos_d(double* sine, double* cosine, double x) {
    *sine = sin_value(x);
    *cosine = cos_value(x);
}

__m128d math_sincos_vec_d(double x) { return _mm_setr_pd(sin_value(x), cos_value(x)); }

double math_atan_d(double x) {
    const double q = abs_d(x);
    double v;
    if (q < 2.220446049250313e-16) {
        v = 0.0;
    } else if (q == 1.0) {
        v = kQuarterPi;
    } else if (q < 1.0) {
        // Shares atan_core with math_atan, so the extra digits of the double result are limited by
        // the same polynomial.
        v = atan_core(q);
    } else {
        v = kHalfPi - atan_core(1.0 / q);
    }
    return x < 0.0 ? -v : v;
}

double math_atan2_d(double y, double x) {
    const uint64_t ay = bits_of(y) & 0x7FFFFFFFFFFFFFFFull;
    const uint64_t ax = bits_of(x) & 0x7FFFFFFFFFFFFFFFull;
    // A lower cut than the 2^-23 of math_atan2, so smaller y and x still take part in the
    // quotient.
    constexpr uint64_t kNearZero = 0x3CB0000000000000ull;  // 2^-52
    if (ay <= kNearZero) return x >= 0.0 ? 0.0 : kPi;
    if (ax <= kNearZero) return y >= 0.0 ? kHalfPi : -kHalfPi;
    const double fy = abs_d(y);
    const double fx = abs_d(x);
    double r;
    if (ay < ax) {
        const double v = atan_core(fy / fx);
        r = x >= 0.0 ? v : kPi - v;
        if (y < 0.0) r = -r;
    } else if (ay > ax) {
        const double v = atan_core(fx / fy);
        if (y >= 0.0) {
            r = x >= 0.0 ? kHalfPi - v : kHalfPi + v;
        } else {
            r = x >= 0.0 ? v - kHalfPi : -v - kHalfPi;
        }
    } else {
        // The diagonals: pi/4 for x >= 0 and 3 pi/4 otherwise, negated below the x axis.
        r = x >= 0.0 ? kQuarterPi : 2.35619449019234492885;
        if (y < 0.0) r = -r;
    }
    return r;
}

}  // namespace vqd
