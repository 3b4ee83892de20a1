// The engine's fast elementary functions against the C runtime's on the same inputs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/base/angle.h"
#include "engine/base/fast_math.h"
#include "engine/base/half_float.h"

namespace {

// Times one-argument float functions on the same inputs: inputs fills an array before timing
// starts, unary sweeps it through one function per iteration, and small wrappers fit the other
// signatures to that shape. The 4096 values start at lo and stop one step short of hi, so -100 to
// 100 gives steps of about 0.049.
std::vector<float> inputs(float lo, float hi) {
    std::vector<float> v(4096);
    for (size_t i = 0; i < v.size(); ++i) v[i] = lo + (hi - lo) * float(i) / float(v.size());
    return v;
}

// Fn is a template argument, so the call is direct and can be inlined. Summing the results and
// handing over the sum keeps the calls from being dropped as unused.
template <float (*Fn)(float)>
void unary(benchmark::State& state, float lo, float hi) {
    const std::vector<float> xs = inputs(lo, hi);
    for (auto _ : state) {
        float acc = 0.0f;
        for (float x : xs) acc += Fn(x);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(xs.size()));
}

float crt_sin(float x) { return std::sin(x); }
float crt_exp(float x) { return std::exp(x); }
float crt_log(float x) { return std::log(x); }
float crt_atan(float x) { return std::atan(x); }
float pow_fast(float x) { return vqd::math_pow(x, 1.7f); }
float pow_crt(float x) { return std::pow(x, 1.7f); }
float pow_fastest(float x) { return vqd::math_pow_fastest(x, 1.7f); }
float half_round_trip(float x) { return vqd::half_to_float(vqd::float_to_half(x)); }
// 10430.378 is 65536 / (2 * pi): radians become 65536ths of a turn, cut toward zero, so 1.0 gives
// 10430. The conversion is timed too.
float table_sin(float x) { return vqd::angle16_sin(int32_t(x * 10430.378f)); }

void BM_SinFast(benchmark::State& s) { unary<vqd::math_sin>(s, -100.0f, 100.0f); }
void BM_SinCrt(benchmark::State& s) { unary<crt_sin>(s, -100.0f, 100.0f); }
void BM_SinTable16(benchmark::State& s) { unary<table_sin>(s, -100.0f, 100.0f); }
void BM_ExpFast(benchmark::State& s) { unary<vqd::math_exp>(s, -50.0f, 50.0f); }
void BM_ExpCrt(benchmark::State& s) { unary<crt_exp>(s, -50.0f, 50.0f); }
// The range starts above zero, where the logarithm is defined.
void BM_LogFast(benchmark::State& s) { unary<vqd::math_log>(s, 0.001f, 1000.0f); }
void BM_LogCrt(benchmark::State& s) { unary<crt_log>(s, 0.001f, 1000.0f); }
void BM_AtanFast(benchmark::State& s) { unary<vqd::math_atan>(s, -20.0f, 20.0f); }
void BM_AtanCrt(benchmark::State& s) { unary<crt_atan>(s, -20.0f, 20.0f); }
void BM_PowFast(benchmark::State& s) { unary<pow_fast>(s, 0.01f, 100.0f); }
void BM_PowFastest(benchmark::State& s) { unary<pow_fastest>(s, 0.01f, 100.0f); }
void BM_PowCrt(benchmark::State& s) { unary<pow_crt>(s, 0.01f, 100.0f); }
// Stays inside the largest finite half, 65504, so no input overflows to infinity.
void BM_HalfRoundTrip(benchmark::State& s) { unary<half_round_trip>(s, -60000.0f, 60000.0f); }

}  // namespace

BENCHMARK(BM_SinFast);
BENCHMARK(BM_SinCrt);
BENCHMARK(BM_SinTable16);
BENCHMARK(BM_ExpFast);
BENCHMARK(BM_ExpCrt);
BENCHMARK(BM_LogFast);
BENCHMARK(BM_LogCrt);
BENCHMARK(BM_AtanFast);
BENCHMARK(BM_AtanCrt);
BENCHMARK(BM_PowFast);
BENCHMARK(BM_PowFastest);
BENCHMARK(BM_PowCrt);
BENCHMARK(BM_HalfRoundTrip);
