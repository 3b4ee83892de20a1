// Feeds arbitrary bytes to the karaoke chart reader and builds every line it accepts (as the game does,
// without the picture loaders), then walks each line's notes and timing entries and frees it. The data sits
// in an allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <vector>

#include "src/minigame/06Karaoke/karaoke_chart.h"

namespace {

volatile uint32_t g_sink = 0;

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    BuildingSink sink;
    const mng_karaoke::KaraokeChartReport report =
        mng_karaoke::ParseKaraokeChart(file.empty() ? nullptr : file.data(), file.size(), sink);
    g_sink = g_sink + report.problems + sink.weights + sink.notes;
    return 0;
}
