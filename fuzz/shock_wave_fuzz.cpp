// Feeds arbitrary bytes to the shock-wave data block reader: a refused block must be refused cleanly, and the
// records of an accepted one are normalised, varied and aged on all three shapes. The bytes sit in an
// allocation of exactly their size: a read outside it, a crash or a leak is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstring>
#include <memory>

#include "src/effect/effect_shock_wave.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/body_effect_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile float g_sink = 0.0f;
}

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::ShockWaveParamSpec ring;
    zelk_test::ShockWaveParamSpec plane;
    plane.shape = 2;
    plane.drawKind = 1;
    zelk_test::ShockWavePlacementSpec placed;
    placed.direction = {0, 1, 0};
    placed.range = 0.5f;
    return {zelk_test::ShockWaveBlock(ring, {}), zelk_test::ShockWaveBlock(plane, placed)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    EffectShockWaveParam param;
    EffectShockWavePlacement placement;
    if (!ReadShockWaveRecords(bytes.get(), size, &param, &placement)) return 0;
    param.Normalize();
    if (placement.range != 0.0f) param.Randomize(placement.range);
    EffectShockWaveRequest request;
    std::memcpy(request.position, placement.position, sizeof placement.position);
    std::memcpy(request.direction, placement.direction, sizeof placement.direction);
    request.param = &param;
    EffectShockWaveRing ring;
    EffectShockWaveSphere sphere;
    EffectShockWavePlane plane;
    ring.SetUp(request);
    sphere.SetUp(request);
    plane.SetUp(request);
    for (int i = 0; i < 4; ++i) {
        ring.Update(1.0f);
        sphere.Update(0.5f);
        plane.Update(2.0f);
    }
    g_sink = g_sink + ring.radius + sphere.strength + plane.displacement[3][0];
    return 0;
}
