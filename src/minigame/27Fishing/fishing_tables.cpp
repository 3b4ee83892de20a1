/*
 * Turns loaded big-endian tables into native rows inside the file's own buffer and hands out
 * pointers to them. OnLoaded clears the row count, runs the converter and stores the count only on
 * success, and Row returns null while that count is 0. Checks come before the first write, so a
 * refused table keeps its original bytes. Conversion must run once per delivery, because a second
 * pass on a little-endian machine would swap the words back.
 */
#include "src/minigame/27Fishing/fishing_tables.h"

#include <cstring>

namespace {

// Building the value from single bytes gives the same result on either byte order and needs no
// alignment: bytes 0, 0, 0, 18 read as 18.
uint32_t FishingReadBig(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void FishingConvertWord(uint8_t* p) {
    const uint32_t v = FishingReadBig(p);
    std::memcpy(p, &v, 4);
}

// The word at `at` of a row, read big-endian (before conversion).
uint32_t FishingRowWord(const uint8_t* row, uint32_t at) { return FishingReadBig(row + at); }

// Works on the row before conversion, so each field is read big-endian by its byte offset. Values
// are unsigned, so a negative number stored in a capped field reads as huge and is refused.
bool FishingRowValid(const uint8_t* row) {
    const uint32_t sizeMin = FishingRowWord(row, 4), sizeMax = FishingRowWord(row, 8);
    const uint32_t slotMin = FishingRowWord(row, 12), slotMax = FishingRowWord(row, 16);
    const uint32_t biteMin = FishingRowWord(row, 20), biteMax = FishingRowWord(row, 24);
    if (sizeMin > sizeMax || biteMin > biteMax) return false;
    // slotMin needs no cap of its own, as it may not exceed slotMax.
    if (slotMin > slotMax || slotMax > kFishingSlotLimit) return false;
    if (FishingRowWord(row, 28) > 3 || FishingRowWord(row, 36) > 3) return false;
    const uint32_t behaviours = FishingRowWord(row, 40);
    // The count must be capped before the loop uses it: four pairs end at byte 76, where the swim
    // rows begin.
    if (behaviours > kFishingBehaviourLimit) return false;
    for (uint32_t b = 0; b < behaviours; ++b) {
        if (FishingRowWord(row, 44 + 8 * b) > 2 || FishingRowWord(row, 48 + 8 * b) > 3) return false;
    }
    return true;
}

}  // namespace

int32_t ConvertFishingFishTable(uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kFishingTableHeaderBytes) return -1;
    const uint32_t count = FishingReadBig(data);
    // The rows must fit the data; bytes after the last row (padding) are left alone.
    if (count > kFishingKindCount || uint64_t(size) < kFishingTableHeaderBytes + uint64_t(count) * kFishingFishRowBytes)
        return -1;
    // All rows are checked before any is converted, so a bad last row cannot leave earlier ones
    // swapped.
    for (uint32_t i = 0; i < count; ++i) {
        if (!FishingRowValid(data + kFishingTableHeaderBytes + i * kFishingFishRowBytes)) return -1;
    }
    // Just the count is converted; the header's other 12 bytes stay as stored.
    FishingConvertWord(data);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* row = data + kFishingTableHeaderBytes + i * kFishingFishRowBytes;
        for (uint32_t at = 0; at <= 40; at += 4) FishingConvertWord(row + at);
        // The count was converted by the loop above, so it is copied out in native order here.
        uint32_t behaviours = 0;
        std::memcpy(&behaviours, row + 40, 4);
        // Pairs beyond the count are not the fish's: they keep their stored bytes.
        for (uint32_t b = 0; b < behaviours; ++b) {
            FishingConvertWord(row + 44 + 8 * b);
            FishingConvertWord(row + 48 + 8 * b);
        }
        for (uint32_t at = 76; at < kFishingFishRowBytes; at += 4) FishingConvertWord(row + at);
    }
    return int32_t(count);
}

// Checks the row count and size but no field values. A full table of 32 rows needs 16 + 32 × 16 =
// 528 bytes.
int32_t ConvertFishingTreasureTable(uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kFishingTableHeaderBytes) return -1;
    const uint32_t count = FishingReadBig(data);
    if (count > kFishingTreasureRowLimit ||
        uint64_t(size) < kFishingTableHeaderBytes + uint64_t(count) * kFishingTreasureRowBytes)
        return -1;
    FishingConvertWord(data);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* row = data + kFishingTableHeaderBytes + i * kFishingTreasureRowBytes;
        for (uint32_t at = 0; at < kFishingTreasureRowBytes; at += 4) FishingConvertWord(row + at);
    }
    return int32_t(count);
}

void CFishingFishFile::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t handle) {
    (void)handle;
    // Clearing first means a failed or refused load leaves no rows reachable through Row.
    rowCount = 0;
    if (loadResult != 1 || buffer == nullptr || bytes == 0) return;
    const int32_t count = ConvertFishingFishTable(static_cast<uint8_t*>(buffer), bytes);
    // Rejection is flagged for refused data alone; a failed or empty load returns earlier without
    // setting it.
    if (count < 0) {
        rejected = true;
        return;
    }
    rowCount = uint32_t(count);
}

// The pointer leads into the file's buffer, so it must not outlive that buffer. Row 2 starts at 16
// + 2 × 140 = 296.
const FishingFishRow* CFishingFishFile::Row(uint32_t n) const {
    if (!loaded || buffer == nullptr || rowCount == 0) return nullptr;
    return reinterpret_cast<const FishingFishRow*>(static_cast<const uint8_t*>(buffer) + kFishingTableHeaderBytes +
                                                   n * kFishingFishRowBytes);
}

void CFishingTreasureFile::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t handle) {
    (void)handle;
    rowCount = 0;
    if (loadResult != 1 || buffer == nullptr || bytes == 0) return;
    const int32_t count = ConvertFishingTreasureTable(static_cast<uint8_t*>(buffer), bytes);
    if (count < 0) {
        rejected = true;
        return;
    }
    rowCount = uint32_t(count);
}

// n is not compared with rowCount, so the caller must keep it below that.
const FishingTreasureRow* CFishingTreasureFile::Row(uint32_t n) const {
    if (!loaded || buffer == nullptr || rowCount == 0) return nullptr;
    return reinterpret_cast<const FishingTreasureRow*>(static_cast<const uint8_t*>(buffer) + kFishingTableHeaderBytes +
                                                       n * kFishingTreasureRowBytes);
}
