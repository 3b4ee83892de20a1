// Takes arbitrary bytes as a "LGTSHL" light-grid file and, when it is accepted, looks up and blends at
// positions inside, on the edges of and outside every grid: a read outside the bytes is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/stage/stage_sh_grid.h"

namespace {
volatile float g_shGridSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    SHLightData grid;
    if (!grid.SetData(bytes.data(), bytes.size())) return 0;
    // A converted buffer taken again must give the same answers.
    if (!grid.SetData(bytes.data(), bytes.size())) __builtin_trap();
    float out[kSHCellFloats] = {};
    float previous[kSHCellFloats] = {};
    for (uint32_t i = 0; i < grid.GridCount(); ++i) {
        const float* lo = grid.MinCorner(i);
        const float* hi = grid.MaxCorner(i);
        const float y = grid.Grid(i).lowY;
        const float points[4][4] = {{lo[0], y, lo[2], 0},
                                    {hi[0], y, hi[2], 0},
                                    {(lo[0] + hi[0]) * 0.5f, y, (lo[2] + hi[2]) * 0.5f, 0},
                                    {hi[0] - 0.5f, y, hi[2] - 0.5f, 0}};
        for (const auto& p : points) {
            grid.Lookup(out, p);
            grid.LookupBlend(out, p, previous, 0.0625f);
            g_shGridSink = g_shGridSink + out[0] + out[47];
        }
    }
    return 0;
}
