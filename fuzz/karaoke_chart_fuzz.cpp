// Feeds arbitrary bytes to the karaoke chart reader and builds every line it accepts (as the game does,
// without the picture loaders), then walks each line's notes and timing entries and frees it. The data sits
// in an allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <vector>

#include "src/minigame/06Karaoke/karaoke_chart.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/karaoke_chart_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_sink = 0;

// Charts of two pages: lines with tap, mash and long notes, timing entries and a picture name.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    KaraokeChartSpec spec;
    KaraokeLineSpec first;
    first.notes = {{0, 0.0f, 0.5f, 1, 0, 0, 0}, {1, 1.0f, 2.0f, 2, 1, 3, 4}, {2, 2.0f, 4.0f, 0, 0, 0, 0}};
    first.timings = {{24, 0, 500}, {12, 500, 1000}};
    first.picture = "lyric_00.dds";
    KaraokeLineSpec second;
    second.page = 1;
    second.row = 1;
    second.notes = {{0, 0.25f, 0.75f, 3, 0, 0, 0}};
    second.timings = {{48, 1000, 2000}};
    second.showMs = 900;
    second.endMs = 2000;
    spec.lines = {first, second};
    return {write_karaoke_chart(spec), write_karaoke_chart(KaraokeChartSpec{})};
}

class BuildingSink final : public mng_karaoke::KaraokeChartSink {
public:
    void OnHeader(const mng_karaoke::KaraokeChartHeader& header) override { unitTicks = header.unitTicks; }
    void OnSection(const mng_karaoke::KaraokeChartSection& section, int32_t nextPage, int32_t nextRow) override {
        mng_karaoke::KaraokeLine* line =
            mng_karaoke::BuildKaraokeLine(section, nextPage, nextRow, unitTicks, &weights, &notes, false);
        if (line == nullptr) return;
        for (uint32_t i = 0; i < line->noteCount; ++i)
            g_sink = g_sink + uint32_t(line->notes[i].kind) + uint32_t(line->notes[i].button);
        for (uint32_t i = 0; i < line->timingCount; ++i) g_sink = g_sink + line->timings[i].ticks;
        g_sink = g_sink + line->totalTicks;
        mng_karaoke::FreeKaraokeLine(line);
    }
    void OnPageCount(int32_t pages) override { g_sink = g_sink + uint32_t(pages); }
    uint32_t unitTicks = 0;
    uint32_t weights = 0;
    uint32_t notes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    BuildingSink sink;
    const mng_karaoke::KaraokeChartReport report =
        mng_karaoke::ParseKaraokeChart(file.empty() ? nullptr : file.data(), file.size(), sink);
    g_sink = g_sink + report.problems + sink.weights + sink.notes;
    return 0;
}
