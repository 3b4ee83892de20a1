// Runs arbitrary bytes through the coin-locker table's data hook and asks every locker (and a few past the
// last) for its item and flag: any read outside the buffer is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_coin_locker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The bytes sit in a buffer of exactly their size, so that any overrun is seen.
    std::vector<uint8_t> bytes(data, data + size);
    CFileCoinLocker t("fuzz", 2, 0, 0);
    t.buffer = bytes.empty() ? nullptr : bytes.data();
    t.size = static_cast<uint32_t>(size);
    t.result = 1;
    t.OnLoaded(t.size, 1, 0);
    if (t.table != nullptr && size < kCoinLockerFileBytes) __builtin_trap();
    volatile uint32_t sink = 0;
    for (uint32_t n = 0; n < kCoinLockerCount + 3; ++n) {
        sink = sink + static_cast<uint32_t>(t.GetItem(n));
        t.ApplyFlag(n);
    }
    t.buffer = nullptr;
    return 0;
}
