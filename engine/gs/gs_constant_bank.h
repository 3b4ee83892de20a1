// A render context's constant bank: shader constants staged on the CPU per thread, uploaded by block when
// a block's dirty bit is set. Minimal for now: the layout the bank writes use (four dirty words, one word
// per block, the data area 1,056 bytes in).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

constexpr uint32_t kGsBankBlockCount = 128;
constexpr uint32_t kGsBankDataRows = 1009;

struct gs_constant_bank {
    uint64_t dirty[4];                        // bit 63 - (block & 63) of word block >> 6
    uint64_t block_words[kGsBankBlockCount];  // what the upload needs to know of each block
    alignas(16) uint8_t data[kGsBankDataRows * 16];
};
static_assert(offsetof(gs_constant_bank, data) == 1056);

}  // namespace vqd
