/*
 * Builds the layout image by growing one byte vector and filling in offsets as blocks get their
 * places. PrglayFile reserves the 8-byte header and the whole record table first, then appends
 * each record's points, bounds and type block before writing its table entry. Overrides change the
 * stored counts and offsets but not where the data goes.
 */
#include "tests/support/prglay_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace prglay_writer_io {

void PutBe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}
void PutBe16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}
void PutFloat(std::vector<uint8_t>& out, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutBe32(out, at, v);
}
// Returns the start of the new zeroed block as an offset, which stays valid when a later resize
// moves the vector. The Put functions do not grow the vector, so space must be reserved here
// first.
size_t Grow(std::vector<uint8_t>& out, size_t bytes) {
    const size_t at = out.size();
    out.resize(at + bytes, 0);
    return at;
}

}  // namespace prglay_writer_io
}  // namespace

PrglayRecordSpec PrglayRecordSpec::Of(const char* type, uint16_t id, uint32_t n) {
    PrglayRecordSpec r;
    r.id = id;
    r.typeName = type;
    for (uint32_t i = 0; i < n; ++i) {
        PrglayPoint p;
        // Only x is set; the other coordinates stay zero and the rotation keeps its default of (0,
        // 0, 0, 1).
        p.position[0] = float(i);
        r.points.push_back(p);
    }
    return r;
}

uint32_t PrglayFloatParam(float value) {
    uint32_t v;
    std::memcpy(&v, &value, 4);
    return v;
}

std::vector<uint8_t> PrglayTypeKey(const char* name) {
    // Written here from the rule rather than through the game's helper, so the test checks the game's.
    std::vector<uint8_t> key(32, 0);
    uint32_t sum = 0;
    uint8_t before = 0;
    // At most 30 bytes fit after the two sum bytes; the rest of a longer name affects neither the
    // text nor the sum.
    for (size_t i = 0; i < 30 && name[i] != '\0'; ++i) {
        uint8_t c = uint8_t(name[i]);
        // A capital is lowered unless the byte before it is 0x80 or above. "AB" becomes "ab" with
        // the sum 97 + 98 = 195, so the key starts 00 C3 61 62.
        if (c >= 'A' && c <= 'Z' && before < 0x80) c = uint8_t(c + 32);
        before = uint8_t(name[i]);
        key[2 + i] = c;
        sum += c;
    }
    key[0] = uint8_t(sum >> 8);
    key[1] = uint8_t(sum);
    return key;
}

std::vector<uint8_t> PrglayFile(const PrglayLayoutSpec& layout) {
    using namespace prglay_writer_io;
    std::vector<uint8_t> out(8, 0);
    const size_t n = layout.records.size();
    // With no records the stored table offset is 0, not 8.
    const size_t recordsAt = n != 0 ? Grow(out, 16 * n) : 0;
    PutBe32(out, 0, layout.recordCountOverride >= 0 ? uint32_t(layout.recordCountOverride) : uint32_t(n));
    PutBe32(out, 4, layout.recordsOffsetOverride >= 0 ? uint32_t(layout.recordsOffsetOverride) : uint32_t(recordsAt));
    for (size_t i = 0; i < n; ++i) {
        const PrglayRecordSpec& r = layout.records[i];
        const size_t rec = recordsAt + 16 * i;
        // Stays 0 as the stored offset when the record has no points.
        size_t pointsAt = 0;
        if (!r.points.empty()) {
            pointsAt = Grow(out, 32 * r.points.size());
            for (size_t p = 0; p < r.points.size(); ++p) {
                for (int k = 0; k < 4; ++k) PutFloat(out, pointsAt + 32 * p + 4 * k, r.points[p].position[k]);
                for (int k = 0; k < 4; ++k) PutFloat(out, pointsAt + 32 * p + 16 + 4 * k, r.points[p].rotation[k]);
            }
        }
        const size_t boundsAt = Grow(out, 32);
        for (int k = 0; k < 4; ++k) PutFloat(out, boundsAt + 4 * k, r.boundsCentre[k]);
        for (int k = 0; k < 4; ++k) PutFloat(out, boundsAt + 16 + 4 * k, r.boundsHalf[k]);
        const size_t typeAt = Grow(out, 36 + 4 * r.params.size());
        // A raw key of any length other than 32 is ignored and the name is used.
        const std::vector<uint8_t> key = r.rawKey.size() == 32 ? r.rawKey : PrglayTypeKey(r.typeName.c_str());
        std::memcpy(&out[typeAt], key.data(), 32);
        PutBe32(out, typeAt + 32, r.paramCountOverride >= 0 ? uint32_t(r.paramCountOverride) : uint32_t(r.params.size()));
        for (size_t p = 0; p < r.params.size(); ++p) PutBe32(out, typeAt + 36 + 4 * p, r.params[p]);

        // The entry is written last because its offsets are known only now. For a single record
        // with one point and no parameters they are 24, 56 and 88, and the file ends at 124.
        PutBe16(out, rec, r.id);
        PutBe16(out, rec + 2, r.pointCountOverride >= 0 ? uint16_t(r.pointCountOverride) : uint16_t(r.points.size()));
        PutBe32(out, rec + 4, r.pointsOffsetOverride >= 0 ? uint32_t(r.pointsOffsetOverride) : uint32_t(pointsAt));
        PutBe32(out, rec + 8, r.boundsOffsetOverride >= 0 ? uint32_t(r.boundsOffsetOverride) : uint32_t(boundsAt));
        PutBe32(out, rec + 12, r.typeOffsetOverride >= 0 ? uint32_t(r.typeOffsetOverride) : uint32_t(typeAt));
    }
    return out;
}

}  // namespace zelk_test
