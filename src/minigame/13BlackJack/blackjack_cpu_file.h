// The CPU players' strategy tables (hard totals, soft totals, pairs) read from three data files. Each file is
// rows of ten ASCII letters, one per dealer up card (ace, two to nine, any ten value); no header.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

namespace mng_blackjack {

class CCard;

constexpr uint32_t kCpuTableRowBytes = 10;
constexpr uint8_t kCpuHit = 'H';
constexpr uint8_t kCpuStand = 'S';
constexpr uint8_t kCpuDouble = 'D';
constexpr uint8_t kCpuSplit = 'P';

// One table file; the table is the delivered bytes, null until a non-empty load has arrived.
template <typename Kind>
class CAI_File : public CFileBase {
public:
    CAI_File(const char* path, uint32_t heap, uint32_t mode) : CFileBase(path, heap, mode, 0) {}
    void OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t handle) override {
        (void)handle;
        if (loadResult == 1 && bytes != 0 && buffer != nullptr) {
            table = static_cast<const uint8_t*>(buffer);
            tableSize = bytes;
        }
    }
    // The letter of row r, column c; 'S' when the table is missing or the row is not in the file, so the CPU
    // player's turn always ends.
    uint8_t Cell(int32_t row, int32_t column) const {
        if (table == nullptr || row < 0 || column < 0 || column >= int32_t(kCpuTableRowBytes)) return kCpuStand;
        const uint64_t at = uint64_t(row) * kCpuTableRowBytes + uint64_t(column);
        return at < tableSize ? table[at] : kCpuStand;
    }

    const uint8_t* table = nullptr;
    uint32_t tableSize = 0;
};

class CCPUFile {
public:
    struct AI_HeadHand {};
    struct AI_SoftHand {};
    struct AI_SplitHand {};

    CCPUFile(const char* hardPath, const char* softPath, const char* splitPath, uint32_t heapCategory,
             uint32_t mode = 0)
        : hard(hardPath, heapCategory, mode), soft(softPath, heapCategory, mode), split(splitPath, heapCategory, mode) {}

    // The dealer column of an up card: its rank index, every ten value in column 9.
    static int32_t Column(const CCard* upCard);
    // Hard total t (rows from total 4).
    uint8_t LookupHard(int32_t total, const CCard* upCard) const;
    // The card beside the ace of a soft hand.
    uint8_t LookupSoft(const CCard* other, const CCard* upCard) const;
    // The first card of a pair.
    uint8_t LookupSplit(const CCard* first, const CCard* upCard) const;

    CAI_File<AI_HeadHand> hard;
    CAI_File<AI_SoftHand> soft;
    CAI_File<AI_SplitHand> split;
};

}  // namespace mng_blackjack
