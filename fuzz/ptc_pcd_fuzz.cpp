// Feeds arbitrary bytes to the particle selection-table reader as one "pcd" member: every section count
// comes from the input. The bytes sit in an allocation of exactly their size: a read outside it, a crash or
// a leak is a finding. Each id found in the tables is then resolved and expanded.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/ptc/ptc_id.h"

namespace {
volatile uint32_t g_sink = 0;

struct FuzzWorld : PtcSelectWorld {
    uint32_t attribute = 0;
    bool ProbeGround(const float[3], uint32_t* a) const override {
        *a = attribute;
        return true;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CPtcSelectionTables tables;
    tables.Load(bytes.get(), size);
    FuzzWorld world;
    world.attribute = size > 0 ? uint32_t(data[0]) << 8 : 0;
    PtcSelectContext context;
    uint32_t sum = 0;
    for (int32_t s = 0; s < 8; ++s)
        for (int32_t r = 0; r < tables.Count(s) && r < 64; ++r) {
            const int32_t id = tables.Word(s, r, 0);
            sum += uint32_t(tables.ResolveId(id, &context, true, world)) + uint32_t(tables.ResolveId(id, nullptr, false, world));
        }
    int32_t out[kPtcSetComponents];
    for (size_t at = 0; at + 4 <= size && at < 256; at += 4) {
        int32_t id;
        std::memcpy(&id, data + at, 4);
        sum += uint32_t(tables.ExpandSet(id, out)) + uint32_t(tables.FindSelectionIndex(int32_t(at / 4) % 10, id));
    }
    for (int32_t n = 0; n < tables.Count(9) && n < 64; ++n) sum += uint32_t(std::strlen(tables.ArchiveName(n)));
    g_sink = g_sink + sum;
    return 0;
}
