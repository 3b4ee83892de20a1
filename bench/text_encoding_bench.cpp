// Shift-JIS -> UTF-8 throughput of the engine's conversion against glibc iconv (code page 932) on the
// same text: a mix of ASCII, half-width katakana and double-byte characters.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "engine/base/cp932_table.h"
#include "engine/base/text_encoding.h"

namespace {

// About `bytes` of Shift-JIS text: runs of every defined double-byte code, spaced by ASCII words
// and half-width katakana.
std::string make_sjis_text(size_t bytes) {
    std::string text;
    int pair = 0;
    // The size is tested only between rounds, so no character is cut and the text may overshoot. A
    // round adds 24 + 12 + 3 = 39 bytes, so a request for 256 gives 7 rounds, 273 bytes.
    while (text.size() < bytes) {
        // pair carries over from round to round and wraps at the table's end, so successive rounds
        // use different codes.
        for (int i = 0; i < 12; ++i, pair = (pair + 37) % vqd::kCp932PairCount) {
            text += static_cast<char>(vqd::cp932_codes[2 * pair]);
            text += static_cast<char>(vqd::cp932_codes[2 * pair + 1]);
        }
        text += " data/model ";
        text += "\xB1\xB2\xB3";
    }
    return text;
}

void BM_SjisToUtf8_Engine(benchmark::State& state) {
    const std::string text = make_sjis_text(static_cast<size_t>(state.range(0)));
    // Worst case is a half-width katakana, one byte in and three out; a double-byte character also
    // needs at most three. The extra byte is for the terminator.
    std::vector<char> out(text.size() * 3 + 1);
    for (auto _ : state) {
        const int n = vqd::sjis_to_utf8(out.data(), static_cast<int>(out.size()), text.c_str());
        benchmark::DoNotOptimize(n);
    }
    // Counts input bytes, not output, which keeps the three benchmarks comparable although their
    // outputs differ in size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_SjisToUtf8_Iconv(benchmark::State& state) {
    const std::string text = make_sjis_text(static_cast<size_t>(state.range(0)));
    std::vector<char> out(text.size() * 3 + 1);
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no CP932");
        return;
    }
    for (auto _ : state) {
        // iconv advances both pointers and lowers both counts, so all four are set anew for each
        // pass. The cast only satisfies its signature; the input is not written.
        char* in = const_cast<char*>(text.data());
        size_t in_left = text.size();
        char* o = out.data();
        size_t out_left = out.size() - 1;
        // A call without buffers returns the descriptor to its initial state, so no pass depends
        // on the one before.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &in, &in_left, &o, &out_left);
        *o = '\0';
        benchmark::DoNotOptimize(o);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_SjisToUtf16_Engine(benchmark::State& state) {
    const std::string text = make_sjis_text(static_cast<size_t>(state.range(0)));
    // One unit per input byte is enough, as single-byte and double-byte characters each become one
    // UTF-16 unit; one more holds the terminator.
    std::vector<char16_t> out(text.size() + 1);
    for (auto _ : state) {
        const int n = vqd::sjis_to_utf16(out.data(), static_cast<int>(out.size()), text.c_str());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

// The short text shows the cost of a call, the long one the sustained rate.
BENCHMARK(BM_SjisToUtf8_Engine)->Arg(256)->Arg(64 << 10);
BENCHMARK(BM_SjisToUtf8_Iconv)->Arg(256)->Arg(64 << 10);
BENCHMARK(BM_SjisToUtf16_Engine)->Arg(256)->Arg(64 << 10);
