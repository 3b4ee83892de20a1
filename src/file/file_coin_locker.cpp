#include "src/file/file_coin_locker.h"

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
    // Four big-endian words per record, read byte by byte: the buffer's alignment does not matter.
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const auto word = [bytes](uint32_t at) {
        return static_cast<int32_t>(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                    uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]));
    };
    for (uint32_t i = 0; i < kCoinLockerCount; ++i) {
        const uint32_t at = i * kCoinLockerRecordBytes;
        records[i] = CoinLockerRecord{word(at), word(at + 4), word(at + 8), word(at + 12)};
    }
    table = records;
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
