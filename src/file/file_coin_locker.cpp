#include "src/file/file_coin_locker.h"

#include <cstdint>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/mission/scenario_state.h"

CFileCoinLocker::CFileCoinLocker(const char* path, uint32_t category, uint32_t mode, int32_t blockingArg)
    : CFileBase(path, category, mode, blockingArg) {}

void CFileCoinLocker::OnLoaded(uint32_t, int32_t, uint32_t) {
    table = nullptr;
    if (result != 1 || buffer == nullptr) return;
    if (size < kCoinLockerFileBytes) {
        vqd::debug_print("CFileCoinLocker: %s holds %u bytes, %u expected\n", path, size, kCoinLockerFileBytes);
        return;
    }
    // The records are read where they were loaded, so they must sit on a word boundary (the loader's
    // allocations do); a buffer handed in elsewhere is refused rather than read unaligned.
    if (reinterpret_cast<uintptr_t>(buffer) % alignof(CoinLockerRecord) != 0) {
        vqd::debug_print("CFileCoinLocker: the records of %s do not start on a word boundary\n", path);
        return;
    }
    // Four big-endian words per record, turned into host order in place: the first 1,600 bytes only, any
    // bytes after them are left alone.
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t at = 0; at < kCoinLockerFileBytes; at += 4) {
        const uint32_t word = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                              uint32_t(bytes[at + 3]);
        std::memcpy(bytes + at, &word, sizeof word);
    }
    table = static_cast<CoinLockerRecord*>(buffer);
}

int32_t CFileCoinLocker::GetItem(uint32_t locker) const {
    if (table == nullptr || locker >= kCoinLockerCount) return kCoinLockerNoItem;
    return table[locker].item;
}

void CFileCoinLocker::ApplyFlag(uint32_t locker) const {
    if (table == nullptr || locker >= kCoinLockerCount) return;
    const CoinLockerRecord& r = table[locker];
    if (r.flag_group == -1 || r.flag_bit == -1) return;
    CScenarioState::SetFlag(r.flag_group, r.flag_bit, r.flag_value != 0);
}
