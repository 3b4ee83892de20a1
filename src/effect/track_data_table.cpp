/*
 * Turns the big-endian bytes of the ribbon style file into three host-order arrays and looks
 * styles up in them. Load works in two passes: the first walks all entries and checks every bound
 * without allocating, the second converts and relies on those checks. ParamOf then resolves an
 * entry to a shared or an inline record. The counts are set only after the arrays are filled, so a
 * refused file leaves nothing to look up.
 */
#include "src/effect/track_data_table.h"

#include <cstring>

#include "engine/base/heap.h"

namespace track_data_table {

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would run into
// the sign bit.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
float BeF32(const uint8_t* p) {
    const uint32_t v = Be32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Returns raw memory without running constructors, so the caller must fill every element. A count
// of 0 gives null without an allocation, which Load has to tell apart from a failure.
template <class T>
T* Allocate(uint32_t count) {
    if (count == 0) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    void* block = vqd::heap_alloc_any_thread(sizeof(T) * size_t(count));
    vqd::heap_pop_category();
    return static_cast<T*>(block);
}

}  // namespace track_data_table

using namespace track_data_table;

// Reads exactly 48 bytes with no bounds check. Colours and single bytes are copied as they stand;
// only the four-byte numbers are swapped.
TrackParam ReadTrackParam(const uint8_t* p) {
    TrackParam r;
    std::memcpy(r.colourA, p, 4);
    std::memcpy(r.colourB, p + 4, 4);
    r.spreadFirst = BeF32(p + 8);
    r.spreadLast = BeF32(p + 12);
    r.fadeStep = p[16];
    r.columnA = p[17];
    r.mode = p[18];
    r.byte19 = p[19];
    r.scrollAlong = BeF32(p + 20);
    r.scrollAcross = BeF32(p + 24);
    r.flags = Be32(p + 28);
    r.refraction = BeF32(p + 32);
    r.columnB = p[36];
    std::memcpy(r.unread37, p + 37, 3);
    r.colourFactor = BeF32(p + 40);
    std::memcpy(r.kept, p + 44, 4);
    return r;
}

void TrackDataTable::Clear() {
    vqd::heap_free_any_thread(shared);
    vqd::heap_free_any_thread(names);
    vqd::heap_free_any_thread(inlines);
    shared = inlines = nullptr;
    names = nullptr;
    sharedCount = nameCount = inlineCount = 0;
}

TrackDataStatus TrackDataTable::Load(const void* bytes, size_t size) {
    Clear();
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (p == nullptr || size < 4) return TrackDataStatus::kTruncated;
    const uint64_t n = Be32(p);
    // Dividing the space left avoids an overflowing product: 100 bytes leave room for (100 - 4) /
    // 48 = 2 records, so a count of 3 is refused.
    if (n > (size - 4) / kTrackStyleBytes) return TrackDataStatus::kTruncated;
    size_t at = 4 + size_t(n) * kTrackStyleBytes;
    if (size - at < 8) return TrackDataStatus::kTruncated;
    const uint64_t m = Be32(p + at);
    const uint64_t k = Be32(p + at + 4);
    at += 8;
    // Every entry takes at least its 14 bytes, every inline record 48 more.
    if (m > (size - at) / kTrackNameEntryBytes || k > m) return TrackDataStatus::kTruncated;

    // Walk the entries once to check them before anything is allocated.
    size_t walk = at;
    uint64_t inlineSeen = 0;
    for (uint64_t i = 0; i < m; ++i) {
        if (size - walk < kTrackNameEntryBytes) return TrackDataStatus::kTruncated;
        const uint8_t sharedFlag = p[walk + kTrackNameBytes];
        const uint8_t index = p[walk + kTrackNameBytes + 1];
        walk += kTrackNameEntryBytes;
        if (sharedFlag != 0) {
            // The index is one byte, so entries can only reach the first 256 shared records.
            if (index >= n) return TrackDataStatus::kBadIndex;
        } else {
            if (size - walk < kTrackStyleBytes) return TrackDataStatus::kTruncated;
            walk += kTrackStyleBytes;
            ++inlineSeen;
        }
    }
    if (inlineSeen != k) return TrackDataStatus::kInlineCount;
    // The running inline number is kept in the entry's index byte.
    if (k > 256) return TrackDataStatus::kBadIndex;

    shared = Allocate<TrackParam>(uint32_t(n));
    names = Allocate<TrackNameEntry>(uint32_t(m));
    inlines = Allocate<TrackParam>(uint32_t(k));
    // Null is a failure only where the count is not 0. Clear frees whichever arrays were obtained.
    if ((n != 0 && shared == nullptr) || (m != 0 && names == nullptr) || (k != 0 && inlines == nullptr)) {
        Clear();
        return TrackDataStatus::kTruncated;
    }
    for (uint64_t i = 0; i < n; ++i) shared[i] = ReadTrackParam(p + 4 + i * kTrackStyleBytes);
    uint32_t running = 0;
    for (uint64_t i = 0; i < m; ++i) {
        TrackNameEntry& e = names[i];
        std::memcpy(e.name, p + at, kTrackNameBytes);
        e.shared = p[at + kTrackNameBytes];
        e.index = p[at + kTrackNameBytes + 1];
        at += kTrackNameEntryBytes;
        if (e.shared == 0) {
            inlines[running] = ReadTrackParam(p + at);
            // The index byte stored in the file is ignored for an inline entry and replaced by its
            // running number.
            e.index = uint8_t(running++);
            at += kTrackStyleBytes;
        }
    }
    sharedCount = uint32_t(n);
    nameCount = uint32_t(m);
    inlineCount = uint32_t(k);
    return TrackDataStatus::kOk;
}

// The result points into the table and is valid until the next Load or Clear.
const TrackParam* TrackDataTable::ParamOf(uint32_t entry) const {
    if (entry >= nameCount) return nullptr;
    const TrackNameEntry& e = names[entry];
    if (e.shared != 0) return e.index < sharedCount ? &shared[e.index] : nullptr;
    return e.index < inlineCount ? &inlines[e.index] : nullptr;
}
