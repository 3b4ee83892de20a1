// The engine's formatter against the C library's snprintf, and its number readers against strtod and
// strtol, on the same inputs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "engine/base/format.h"
#include "engine/base/number_parse.h"

namespace {

// Times text formatting and number parsing in pairs of loops, an engine call and its C library
// counterpart fed the same arguments. An iteration makes one call, so the reported time is the
// cost of that call plus a small step to the next input. The returned value goes to DoNotOptimize
// so that the call can't be discarded.
const char* const kPath = "data/stage/st_city/model/a_001.par";

void BM_FormatMixed_Engine(benchmark::State& state) {
    char buffer[256];
    // The counter feeds both %d and the hex id, so the text changes from call to call. With i at 0
    // the result is 79 characters, and even a ten-digit i leaves it far below 256, so truncation
    // is never measured.
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vqd::snprintf(buffer, sizeof buffer, "%s(%d): id=%08x size=%u name=%-12s|", kPath, i,
                                               0xC0FFEEu + i, 4096u, "player"));
        ++i;
    }
}
void BM_FormatMixed_Libc(benchmark::State& state) {
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%s(%d): id=%08x size=%u name=%-12s|", kPath, i,
                                               0xC0FFEEu + i, 4096u, "player"));
        ++i;
    }
}

void BM_FormatInt_Engine(benchmark::State& state) {
    char buffer[64];
    // Starts negative so that the sign is formatted too; the value passes zero after 123456
    // iterations, and the digit count varies on the way.
    int i = -123456;
    for (auto _ : state) benchmark::DoNotOptimize(vqd::snprintf(buffer, sizeof buffer, "%d", i++));
}
void BM_FormatInt_Libc(benchmark::State& state) {
    char buffer[64];
    int i = -123456;
    for (auto _ : state) benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%d", i++));
}

// Both with three decimals (the engine's default '%f').
void BM_FormatFloat_Engine(benchmark::State& state) {
    char buffer[64];
    // The step of 0.25 makes the whole part grow with the iteration count: a million iterations
    // on, the value is about 250003.142.
    double v = 3.14159;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vqd::snprintf(buffer, sizeof buffer, "%f", v));
        v += 0.25;
    }
}
void BM_FormatFloat_Libc(benchmark::State& state) {
    char buffer[64];
    double v = 3.14159;
    for (auto _ : state) {
        // The C library's plain %f prints six decimals, so the precision is spelled out to get
        // equal text: 3.14159 becomes 3.142.
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.3f", v));
        v += 0.25;
    }
}

// Nearly all of the format is literal text with one conversion at the end, so this weighs copying
// and scanning for the percent sign. The result is 105 characters long.
void BM_FormatLongLiteral_Engine(benchmark::State& state) {
    char buffer[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(vqd::snprintf(buffer, sizeof buffer,
                                               "the quick brown fox jumps over the lazy dog, the quick brown fox jumps "
                                               "over the lazy dog, and then %d more",
                                               7));
}
void BM_FormatLongLiteral_Libc(benchmark::State& state) {
    char buffer[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer,
                                               "the quick brown fox jumps over the lazy dog, the quick brown fox jumps "
                                               "over the lazy dog, and then %d more",
                                               7));
}

// The parse loops step through these tables with i++ % 6, so the 6 must change along with the
// number of entries. The reported time is an average over the mix of signs, exponents and leading
// spaces.
const char* const kDoubles[] = {"0.5", "123.456", "-7.25e+3", "  42", "3.14159265358979", "1e-5"};
// 2147483647 is the largest 32-bit int; a larger entry would be out of range for atoi, whose
// behaviour is then undefined.
const char* const kInts[] = {"0", "42", "-17", "2147483647", "  123456", "-99999"};

void BM_ParseDouble_Engine(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(vqd::str_to_double(kDoubles[i++ % 6]));
}
void BM_ParseDouble_Strtod(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::strtod(kDoubles[i++ % 6], nullptr));
}

void BM_ParseInt_Engine(benchmark::State& state) {
    size_t i = 0;
    // The end pointer is only there to be filled in, as in the strtol loop, so both sides do that
    // store; its value isn't read.
    const char* end;
    for (auto _ : state) benchmark::DoNotOptimize(vqd::str_to_int_base(kInts[i++ % 6], &end, 10));
}
void BM_ParseInt_Strtol(benchmark::State& state) {
    size_t i = 0;
    char* end;
    for (auto _ : state) benchmark::DoNotOptimize(std::strtol(kInts[i++ % 6], &end, 10));
}

// The short form without a base or an end pointer, hence measured against atoi instead of strtol.
void BM_ParseIntDecimal_Engine(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(vqd::str_to_int(kInts[i++ % 6]));
}
void BM_ParseIntDecimal_Atoi(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::atoi(kInts[i++ % 6]));
}

}  // namespace

BENCHMARK(BM_FormatMixed_Engine);
BENCHMARK(BM_FormatMixed_Libc);
BENCHMARK(BM_FormatInt_Engine);
BENCHMARK(BM_FormatInt_Libc);
BENCHMARK(BM_FormatFloat_Engine);
BENCHMARK(BM_FormatFloat_Libc);
BENCHMARK(BM_FormatLongLiteral_Engine);
BENCHMARK(BM_FormatLongLiteral_Libc);
BENCHMARK(BM_ParseDouble_Engine);
BENCHMARK(BM_ParseDouble_Strtod);
BENCHMARK(BM_ParseInt_Engine);
BENCHMARK(BM_ParseInt_Strtol);
BENCHMARK(BM_ParseIntDecimal_Engine);
BENCHMARK(BM_ParseIntDecimal_Atoi);
