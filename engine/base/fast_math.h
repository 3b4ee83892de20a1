// The engine's own elementary functions: logarithm, exponential, powers, sine, cosine, tangent and arc
// tangents in single precision, each with a double-precision twin. Short range reductions followed by
// fixed low-degree approximations; gameplay and rendering depend on their exact bits, so the constants
// are part of the interface and must not be "improved".
#pragma once

#include <emmintrin.h>

namespace vqd {

// Natural logarithm. +-0 gives -inf, other negatives the NaN 0xFFC00000, positive denormals +inf.
float math_log(float x);
// e^x; overflow gives +inf and underflow +0.
float math_exp(float x);
// x^y: exact repeated squaring for whole exponents, exp(y log x) otherwise.
float math_pow(float x, float y);
// x^y through coarse bit-pattern approximations of the logarithm, the exponential or both.
float math_pow_fastlog(float x, float y);
float math_pow_fastexp(float x, float y);
float math_pow_fastest(float x, float y);

// Trigonometry of an angle in radians (computed internally in double precision).
float math_sin(float x);
float math_cos(float x);
float math_tan(float x);
void math_sincos(float* sine, float* cosine, float x);
// Lane 0 the sine, lane 1 the cosine, lanes 2 and 3 zero.
__m128 math_sincos_vec(float x);

// Arc tangent in radians; math_atan2 gives the angle of (x, y) in (-pi, pi].
float math_atan(float x);
float math_atan2(float y, float x);

// Double-precision twins: the same steps and coefficients carried in doubles.
double math_log_d(double x);
double math_exp_d(double x);
double math_pow_d(double x, double y);
double math_sin_d(double x);
double math_cos_d(double x);
double math_tan_d(double x);
void math_sincos_d(double* sine, double* cosine, double x);
// Lane 0 the sine, lane 1 the cosine.
__m128d math_sincos_vec_d(double x);
double math_atan_d(double x);
double math_atan2_d(double y, double x);

}  // namespace vqd
