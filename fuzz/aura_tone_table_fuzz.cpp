// Feeds arbitrary bytes to the aura's tone-table conversion: a whole table is converted and every row read
// (layer defaults included); anything shorter must be refused without a read past its end. The bytes sit in
// an allocation of exactly their size.
#include <cstdint>
#include <vector>
#include <string>
#include <cstring>
#include <memory>

#include "src/effect/effect_aura2.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/aura_data_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile float g_sink = 0.0f;
}

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<zelk_test::aura_tone_row> rows(36);
    rows[5].layer2 = 0;
    rows[9].kind = 2;
    rows[20].filled = 0;
    return {zelk_test::aura_tone_table(rows)};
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
    EffectAura2ToneRow rows[kAuraToneRows];
    if (!EffectAura2::SwapToneTable(rows, bytes.get(), size)) return 0;
    for (const EffectAura2ToneRow& r : rows) {
        g_sink = g_sink + float(r.drawKind & 3) + r.shading1 + r.offsetA2 + float(r.filled);
        g_sink = g_sink + float(AuraShadingType(r.shading1, 0.5f)) + float(r.blend2 & 0xF);
    }
    return 0;
}
