// Feeds arbitrary bytes as a sky scattering parameter record in both byte orders: a record the reader admits
// is applied to a sky object and its colour evaluated in a few directions. The bytes sit in an allocation of
// exactly their size: a read outside it or a crash is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstring>
#include <memory>

#include "src/effect/effect_sky_scatter.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cloud_table_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    EffectSkyScatterParams p{};
    p.PlanetRadius = 6360;
    p.AtmosphereHeight = 60;
    p.ScatterColour[0] = p.ScatterColour[1] = p.ScatterColour[2] = 0.5f;
    p.Phase1Scale = 1;
    p.Phase1G = 0.7f;
    p.PathScale = 1;
    p.SunDirection[1] = 1;
    p.SunIntensity = 10;
    p.GridColumns = 4;
    p.GridRows = 3;
    return {zelk_test::WriteSkyScatterParams(p, false), zelk_test::WriteSkyScatterParams(p, true)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    for (bool big : {false, true}) {
        EffectSkyScatterParams p;
        if (!ReadSkyScatterParams(&p, bytes.get(), size, big)) continue;
        EffectSkyScatter sky;
        sky.SetParams(p);
        const float directions[3][3] = {{0, 1, 0}, {1, 0, 0}, {0.6f, -0.8f, 0}};
        float colour[4];
        for (const auto& d : directions) sky.EvaluateColour(colour, d);
        float a[4], b[4], c[4];
        sky.GetLighting(a, b, c);
    }
    return 0;
}
