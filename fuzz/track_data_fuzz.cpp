// Feeds arbitrary bytes as the track parameter file: the table is parsed, every style it names is made into
// a ribbon that takes a few samples, rebuilds, ends and fades. Anything that does not add up must be refused
// without a read past the end of the bytes, which sit in an allocation of exactly their size.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/effect/track_data_table.h"
#include "src/effect/track_ribbon.h"

namespace {
volatile float g_sink = 0.0f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    TrackDataTable table;
    if (table.Load(bytes.get(), size) != TrackDataStatus::kOk) return 0;
    for (uint32_t i = 0; i < table.nameCount && i < 4; ++i) {
        const TrackParam* p = table.ParamOf(i);
        if (p == nullptr) continue;
        const uint32_t n = 2 + i % 3;
        float points[4][4] = {};
        for (uint32_t j = 0; j < n; ++j) points[j][1] = float(j);
        CTrack track(n, points, MakeTrackSetup(*p, n, (i & 1) != 0));
        if (!track.IsValid()) continue;
        for (int s = 0; s < 14; ++s) {
            if (s == 8) track.flags = (track.flags & ~kTrackFrozen) | kTrackEnding;
            for (uint32_t j = 0; j < n; ++j) points[j][0] += 0.5f;
            track.AddPoints(points);
            track.Update();
        }
        for (uint32_t e = 0; e < track.output.count; ++e)
            g_sink = g_sink + track.output.Entry(e)[0].u + float(track.output.Entry(e)[n - 1].colour >> 24);
    }
    return 0;
}
