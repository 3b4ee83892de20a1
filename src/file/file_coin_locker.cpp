#include "src/file/file_coin_locker.h"

#include <initializer_list>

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
    auto* records = static_cast<CoinLockerRecord*>(buffer);
    for (uint32_t i = 0; i < kCoinLockerCount; ++i) {
        CoinLockerRecord& r = records[i];
        for (int32_t* w : {&r.item, &r.flag_group, &r.flag_bit, &r.flag_value})
            *w = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(*w)));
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
