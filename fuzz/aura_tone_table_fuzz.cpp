// Feeds arbitrary bytes to the aura's tone-table conversion: a whole table is converted and every row read
// (layer defaults included); anything shorter must be refused without a read past its end. The bytes sit in
// an allocation of exactly their size.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/effect/effect_aura2.h"

namespace {
volatile float g_sink = 0.0f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    EffectAura2ToneRow rows[kAuraToneRows];
    if (!EffectAura2::SwapToneTable(rows, bytes.get(), size)) return 0;
    for (const EffectAura2ToneRow& r : rows) {
        g_sink = g_sink + float(r.drawKind & 3) + r.shading1 + r.offsetA2 + float(r.filled);
        g_sink = g_sink + float(AuraShadingType(r.shading1, 0.5f)) + float(r.blend2 & 0xF);
    }
    return 0;
}
