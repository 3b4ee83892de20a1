/*
 * Turns a block of placed records from big-endian into host order inside its own buffer, then
 * reads single records out of it. The preparing call has to succeed first, because the reader
 * checks neither the index nor the conversion byte.
 */
#include "src/ptc/ptc_placed_set.h"

#include <cstring>

namespace {

uint32_t PlacedWordFromBig(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PlacedStoreHost(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

uint32_t PlacedLoadHost(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

bool PtcPreparePlacedSet(uint8_t* data, size_t size, uint32_t* count, uint32_t* flags) {
    if (data == nullptr || size < kPtcPlacedSetHead) return false;
    const bool bigEndian = data[5] != 0;
    // With size 224 there are 192 bytes past the head, so a count of 2 passes the check below and
    // 3 is refused.
    const uint32_t n = bigEndian ? PlacedWordFromBig(data + 16) : PlacedLoadHost(data + 16);
    const uint32_t f = bigEndian ? PlacedWordFromBig(data + 20) : PlacedLoadHost(data + 20);
    // The count comes from the data: records it names beyond the data's end are refused, not read.
    if (n > (size - kPtcPlacedSetHead) / kPtcPlacedSetRecord) return false;
    if (bigEndian) {
        PlacedStoreHost(data + 16, n);
        PlacedStoreHost(data + 20, f);
        for (uint32_t r = 0; r < n; ++r) {
            uint8_t* rec = data + kPtcPlacedSetHead + size_t(r) * kPtcPlacedSetRecord;
            for (size_t w = 0; w < kPtcPlacedSetRecord; w += 4) PlacedStoreHost(rec + w, PlacedWordFromBig(rec + w));
        }
        // Cleared after the last word is swapped; a later call then takes the host-order path and
        // doesn't swap again.
        data[5] = 0;
    }
    *count = n;
    *flags = f;
    return true;
}

PtcPlacedRecord PtcPlacedSetRecord(const uint8_t* data, uint32_t i) {
    const uint8_t* rec = data + kPtcPlacedSetHead + size_t(i) * kPtcPlacedSetRecord;
    PtcPlacedRecord out;
    std::memcpy(out.matrix, rec, 64);
    std::memcpy(&out.repeatPause, rec + 64, 4);
    out.effectId = PlacedLoadHost(rec + 68);
    return out;
}
