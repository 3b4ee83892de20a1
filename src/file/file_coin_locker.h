// The coin-locker table "data/scenario%s/coinlocker.bin": for each of the 100 lockers the item inside and one
// story flag that opening it sets or clears. 100 records of four big-endian 32-bit words, no header.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kCoinLockerCount = 100;
constexpr uint32_t kCoinLockerRecordBytes = 16;
constexpr uint32_t kCoinLockerFileBytes = kCoinLockerCount * kCoinLockerRecordBytes;
constexpr uint32_t kCoinLockerNoItem = 1179;

struct CoinLockerRecord {
    int32_t item;        // item id of the content; kCoinLockerNoItem for none
    int32_t flag_group;  // -1: no flag
    int32_t flag_bit;    // -1: no flag
    int32_t flag_value;  // non-zero sets the flag, 0 clears it
};
static_assert(sizeof(CoinLockerRecord) == kCoinLockerRecordBytes);

class CFileCoinLocker : public CFileBase {
public:
    CFileCoinLocker(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking);
    // Turns the 100 records of the loaded buffer into host order where they lie; a file shorter than 100
    // records is refused (reported) and leaves no table.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The item in the locker; no item without a table or for a locker past the last.
    int32_t GetItem(uint32_t locker) const;
    // Sets or clears the locker's story flag; nothing when the record names no flag, without a table or for
    // a locker past the last.
    void ApplyFlag(uint32_t locker) const;

    // The records in the loaded buffer, null while there are none.
    CoinLockerRecord* table = nullptr;
};
