// Feeds arbitrary bytes as a lens-flare description file: a file too short is refused, a long one is read
// over its first 256 bytes only, and any word may be any value. The bytes sit in an allocation of exactly
// their size.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/effect/screen_effect_kinds.h"

namespace {
volatile float g_sink = 0.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 12)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CScreenEffectLensFlare flare;
    if (!flare.ReadDescription(bytes.get(), size)) return 0;
    for (int32_t e = 0; e < CScreenEffectLensFlare::kElements; ++e)
        if (flare.elementTexture[e] >= 0 && flare.elementTexture[e] < 4)
            g_sink = g_sink + flare.elementOffset[e] + flare.elementIntensity[e] + flare.elementSize[e];
    g_sink = g_sink + flare.source[0];
    return 0;
}
