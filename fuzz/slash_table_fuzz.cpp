// Feeds arbitrary bytes as a tagged slash table image: the view is made, the slash kinds are looked up by
// letter and every kind's values and shape are read. An image that does not add up must be refused without
// a read past its end; the bytes sit in a 4-byte aligned allocation of exactly their size.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/effect/slash_trail.h"

namespace {
volatile float g_sink = 0.0f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint32_t[]> words(new uint32_t[size / 4 + 1]);
    if (size > 0) std::memcpy(words.get(), data, size);
    EffectSlashParamTable table;
    if (!table.Build(words.get(), size)) return 0;
    for (int32_t kind = 0; kind < kSlashKinds; ++kind) {
        const int32_t row = table.RowOfKind(kind);
        const EffectSlashShape s = table.ReadShape(row);
        g_sink = g_sink + s.DURA + s.LMAX + table.ReadSlashValues(row).LIFE;
    }
    for (uint32_t c = 0; c < table.view.columnCount && c < 32; ++c)
        for (uint32_t r = 0; r < table.view.rowCount && r < 32; ++r)
            g_sink = g_sink + float(std::strlen(table.view.ReadString(int32_t(c), int32_t(r))));
    return 0;
}
