/*
 * Writes a stage area file: two header words, one offset word per set, then each set's count and
 * its 168-byte records, all little-endian. The override fields change only the stored number and
 * not the bytes laid out, so a test can make a count or offset disagree with the data.
 */
#include "tests/support/stage_area_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace stage_area_writer_detail {

void PutLe32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

void PutFloat(std::string& out, size_t at, float f) {
    uint32_t bits;
    // Copying the bits keeps the float's exact pattern, where a cast would convert its value.
    std::memcpy(&bits, &f, 4);
    PutLe32(out, at, bits);
}

}  // namespace stage_area_writer_detail
}  // namespace

AreaRecordSpec AreaRecordSpec::Box(int32_t id, float x0, float x1, float z0, float z1) {
    AreaRecordSpec r;
    r.id = id;
    // n.p + d > 0 inside: x > x0, x < x1, z > z0, z < z1.
    const float planes[4][4] = {{1, 0, 0, -x0}, {-1, 0, 0, x1}, {0, 0, 1, -z0}, {0, 0, -1, z1}};
    std::memcpy(r.planes, planes, sizeof planes);
    // Only x and z are centred, and the height fields keep the spec's defaults.
    r.centre[0] = (x0 + x1) * 0.5f;
    r.centre[2] = (z0 + z1) * 0.5f;
    return r;
}

std::string StageAreaFile(const std::vector<AreaSetSpec>& sets, uint32_t currentSet, int64_t setCountOverride) {
    using namespace stage_area_writer_detail;
    std::string out(8 + sets.size() * 4, '\0');
    PutLe32(out, 0, setCountOverride >= 0 ? uint32_t(setCountOverride) : uint32_t(sets.size()));
    PutLe32(out, 4, currentSet);
    for (size_t s = 0; s < sets.size(); ++s) {
        const AreaSetSpec& set = sets[s];
        // The current end of the file is where this set starts: with two sets the first is at 16,
        // and if it has one record the second is at 16 + 4 + 168 = 188.
        const size_t base = out.size();
        PutLe32(out, 8 + s * 4, set.offsetOverride >= 0 ? uint32_t(set.offsetOverride) : uint32_t(base));
        out.resize(base + 4 + set.records.size() * 168, '\0');
        out[base] = char(set.countOverride >= 0 ? set.countOverride : int(set.records.size()));
        for (size_t r = 0; r < set.records.size(); ++r) {
            const AreaRecordSpec& rec = set.records[r];
            const size_t p = base + 4 + r * 168;
            PutLe32(out, p, uint32_t(rec.id));
            for (int i = 0; i < 16; ++i) PutFloat(out, p + 4 + size_t(i) * 4, rec.planes[i / 4][i % 4]);
            for (int i = 0; i < 3; ++i) PutFloat(out, p + 68 + size_t(i) * 4, rec.centre[i]);
            PutFloat(out, p + 84, rec.top);
            PutFloat(out, p + 88, rec.bottom);
            out[p + 92] = char(rec.adjacencyCountOverride >= 0 ? rec.adjacencyCountOverride : int(rec.ids.size()));
            out[p + 93] = char(rec.nearCount);
            for (int i = 0; i < 8; ++i) out[p + 94 + size_t(i)] = char(rec.listStarts[i]);
            // The cap of 64 ids ends the list at byte 166, inside the 168-byte record, so the next
            // one is not overwritten.
            for (size_t i = 0; i < rec.ids.size() && i < 64; ++i) out[p + 102 + i] = char(rec.ids[i]);
        }
    }
    return out;
}

}  // namespace zelk_test
