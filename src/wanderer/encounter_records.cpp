#include "src/wanderer/encounter_records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/msg/placement_set.h"

namespace {

// The no-mode-change list: a block at the record's byte 4, a second block at the first one's byte 8, the
// list at the second block's byte 4 with its count in the second block's byte 2; 16-byte entries whose
// byte 15 carries bit 0x10.
constexpr size_t kEncountRecordBlock = 4;
constexpr size_t kEncountBlockSecond = 8;
constexpr size_t kEncountSecondList = 4;
constexpr size_t kEncountSecondCount = 2;
constexpr size_t kEncountEntrySize = 16;
constexpr size_t kEncountEntryFlagByte = 15;
constexpr uint8_t kEncountNoModeChangeBit = 0x10;

// A self-relative 32-bit offset stored at `field` of a buffer of `size` bytes: the target position, or -1
// when it is zero or lands outside.
int64_t EncountFollow(const uint8_t* base, size_t size, size_t field) {
    if (field + 4 > size) return -1;
    int32_t offset;
    std::memcpy(&offset, base + field, 4);
    if (offset == 0) return -1;
    const int64_t at = int64_t(field) + offset;
    if (at < 0 || uint64_t(at) >= size) return -1;
    return at;
}

}  // namespace

bool EncountHasNoModeChangeEntry(const PlacementRecord* record) {
    if (record == nullptr || record->header == nullptr) return false;
    const uint8_t* base = record->header;
    const size_t size = record->extent;
    const int64_t first = EncountFollow(base, size, kEncountRecordBlock);
    if (first < 0) return false;
    const int64_t second = EncountFollow(base, size, size_t(first) + kEncountBlockSecond);
    if (second < 0 || uint64_t(second) + kEncountSecondCount >= size) return false;
    const int64_t list = EncountFollow(base, size, size_t(second) + kEncountSecondList);
    if (list < 0) return false;
    const uint32_t count = base[second + kEncountSecondCount];
    // A count that runs past the record's bytes reads only the entries that lie inside.
    const uint64_t fit = (size - uint64_t(list)) / kEncountEntrySize;
    const uint64_t entries = count < fit ? count : fit;
    for (uint64_t i = 0; i < entries; ++i)
        if ((base[list + int64_t(i * kEncountEntrySize + kEncountEntryFlagByte)] & kEncountNoModeChangeBit) != 0)
            return true;
    return false;
}

