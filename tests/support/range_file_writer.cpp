/*
 * RangeFile works out the whole layout first, allocates it as zeros and then fills header, record,
 * items and tables at fixed positions. The small helpers store big-endian values in place and need
 * a buffer that is already long enough. Overrides replace only the stored counts and the record
 * offset; the layout itself follows the real vectors.
 */
#include "tests/support/range_file_writer.h"

#include <bit>

namespace zelk_test {
namespace {

void RangeWriterPut16(std::string& out, size_t at, uint16_t v) {
    out[at] = char(v >> 8);
    out[at + 1] = char(v & 0xFF);
}
void RangeWriterPut32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}
void RangeWriterPutF(std::string& out, size_t at, float v) { RangeWriterPut32(out, at, std::bit_cast<uint32_t>(v)); }

}  // namespace

std::string RangeFile(const RangeFileSpec& spec) {
    const size_t header = 32;
    const size_t record = header;
    // The items belong to the record, so they push back everything behind it. Two items, three
    // planes and one string give a 68-byte record, planes at 100, points at 148, strings at 196
    // and 212 bytes in all.
    const size_t recordSize = 60 + 4 * spec.items.size();
    const size_t planesAt = record + recordSize;
    const size_t pointsAt = planesAt + 16 * spec.planes.size();
    const size_t stringsAt = pointsAt + 16 * spec.planes.size();
    std::string out(stringsAt + 16 * spec.strings.size(), '\0');
    const uint32_t planeCount = spec.planeCountOverride >= 0 ? uint32_t(spec.planeCountOverride) : uint32_t(spec.planes.size());
    // The count field has 16 bits, so an override of 65536 is stored as 0.
    RangeWriterPut16(out, 2, uint16_t(planeCount));
    RangeWriterPut32(out, 4, spec.recordOffsetOverride >= 0 ? uint32_t(spec.recordOffsetOverride) : uint32_t(record));
    RangeWriterPutF(out, 8, spec.extra[0]);
    RangeWriterPutF(out, 12, spec.extra[1]);
    RangeWriterPut32(out, 16, uint32_t(planesAt));
    RangeWriterPut32(out, 20, uint32_t(pointsAt));
    RangeWriterPut32(out, 24, uint32_t(stringsAt));
    RangeWriterPut32(out, 28, spec.stringCountOverride >= 0 ? uint32_t(spec.stringCountOverride) : uint32_t(spec.strings.size()));
    for (int i = 0; i < 4; ++i) {
        RangeWriterPutF(out, record + 4 * size_t(i), spec.centre[size_t(i)]);
        RangeWriterPutF(out, record + 16 + 4 * size_t(i), spec.extents[size_t(i)]);
        RangeWriterPutF(out, record + 32 + 4 * size_t(i), spec.rotation[size_t(i)]);
    }
    RangeWriterPut16(out, record + 48, spec.id);
    RangeWriterPut16(out, record + 50, spec.shape);
    // The cast keeps the two's-complement bits: -1 is stored as 0xFFFF.
    RangeWriterPut16(out, record + 52, uint16_t(spec.precedence));
    RangeWriterPut16(out, record + 54, spec.spare);
    RangeWriterPut16(out, record + 56, spec.groupBits);
    RangeWriterPut16(out, record + 58,
                     uint16_t(spec.itemCountOverride >= 0 ? uint32_t(spec.itemCountOverride) : uint32_t(spec.items.size())));
    for (size_t i = 0; i < spec.items.size(); ++i) {
        RangeWriterPut16(out, record + 60 + 4 * i, spec.items[i].first);
        RangeWriterPut16(out, record + 62 + 4 * i, uint16_t(spec.items[i].second));
    }
    for (size_t i = 0; i < spec.planes.size(); ++i)
        for (size_t c = 0; c < 4; ++c) {
            RangeWriterPutF(out, planesAt + 16 * i + 4 * c, spec.planes[i][c]);
            // There is one outline point per plane, and all four of its components hold the
            // plane's index, so point 2 reads as 2, 2, 2, 2.
            RangeWriterPutF(out, pointsAt + 16 * i + 4 * c, float(i));
        }
    // Longer strings are cut at 16 bytes. One that fills its slot has no terminating zero; shorter
    // ones are padded with zeros.
    for (size_t i = 0; i < spec.strings.size(); ++i)
        for (size_t c = 0; c < spec.strings[i].size() && c < 16; ++c) out[stringsAt + 16 * i + c] = spec.strings[i][c];
    return out;
}

}  // namespace zelk_test
