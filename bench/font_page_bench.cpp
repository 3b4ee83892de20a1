// A page of text (2,000 characters: 25 lines of 80, kana, kanji and ASCII mixed, with colour tags) laid out
// and drawn each frame with the built-in face: the quads of every glyph into the 2-D batch, against
// measuring alone and against word-wrapping the page. Reported as characters a second.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/sprite_list.h"
#include "src/cse/font.h"

namespace {

constexpr int kLines = 25;
constexpr int kPerLine = 80;
constexpr int kCharacters = kLines * kPerLine;

// Each line: 40 ASCII letters and spaces, 40 full-width characters (hiragana and kanji), one colour tag.
std::string Page() {
    static const char* const kWide[4] = {"\xE3\x81\x82", "\xE3\x81\x84", "\xE6\x99\x82", "\xE9\x96\x93"};
    std::string page;
    for (int l = 0; l < kLines; ++l) {
        for (int i = 0; i < 40; ++i) page += i % 6 == 5 ? ' ' : static_cast<char>('a' + (l + i) % 26);
        page += "<Color:2>";
        for (int i = 0; i < 40; ++i) page += kWide[(l + i) % 4];
        page += "<Color:Default>\n";
    }
    return page;
}

struct World {
    CFont* font = nullptr;
    std::string page = Page();
    World() {
        vqd::gs_create_batch_list(8192);
        font = new CFont();
        font->UpdatePages();
        font->ResetDrawState();
        font->SetSize(20);
        font->m_align = 9;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void Report(benchmark::State& state) {
    state.counters["characters"] = benchmark::Counter(double(state.iterations()) * kCharacters, benchmark::Counter::kIsRate);
}

void BM_FontPageLayoutAndDraw(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.font->m_x = 20;
        w.font->m_y = 20;
        w.font->DrawText(w.page.c_str());
        benchmark::DoNotOptimize(vqd::gs_batch_list()->count);
        vqd::gs_reset_batch_list();
    }
    Report(state);
}
BENCHMARK(BM_FontPageLayoutAndDraw);

void BM_FontPageMeasureOnly(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(w.font->GetTextWidth(w.page.c_str()));
    Report(state);
}
BENCHMARK(BM_FontPageMeasureOnly);

void BM_FontPageWordWrap(benchmark::State& state) {
    World& w = TheWorld();
    static char out[16384];
    for (auto _ : state) benchmark::DoNotOptimize(w.font->WordWrap(out, w.page.c_str(), 1660, "\n", sizeof out));
    Report(state);
}
BENCHMARK(BM_FontPageWordWrap);

}  // namespace
