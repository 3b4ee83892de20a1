// Feeds arbitrary bytes to the after-image event's parameter block: the block is completed with the
// defaults of its missing extensions (too short must be refused), its condition evaluated without a
// fighter, and the request built from it. The bytes sit in an allocation of exactly their size: a read
// outside it, a crash or a leak is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstring>
#include <memory>

#include "src/effect/effect_after_image_player.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/after_image_block_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile float g_sink = 0.0f;
}

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::after_image_block all;
    zelk_test::after_image_block two;
    two.extensions = 2;
    two.condition = 1;
    return {zelk_test::after_image_kind(all, false), zelk_test::after_image_kind(two, false), zelk_test::after_image_kind(all)};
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
    AfterImageParams p;
    if (!CompleteAfterImageParams(&p, bytes.get(), size)) return 0;
    const bool met = EvaluateAfterImageCondition(p.condition, nullptr);
    const AfterImageDesc d = MakeAfterImageRequest(p, nullptr);
    // A trail over the block without a draw object stays off.
    AfterImageTrail trail;
    trail.Init(nullptr, nullptr, bytes.get(), size);
    trail.SetActive(true);
    g_sink = g_sink + d.interval + d.length + float(d.blurPasses & 1) + (met ? 1.0f : 0.0f) + float(trail.state);
    return 0;
}
