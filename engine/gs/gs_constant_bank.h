// A render context's constant bank: shader constants staged on the CPU per thread, uploaded by block when
// a block's dirty bit is set. Minimal for now: the layout the bank writes use (four dirty words, one word
// per block, the data area 1,056 bytes in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vqd {

constexpr uint32_t kGsBankBlockCount = 128;
constexpr uint32_t kGsBankDataRows = 1009;

struct gs_constant_bank {
    uint64_t dirty[4];                        // bit 63 - (block & 63) of word block >> 6
    uint64_t block_words[kGsBankBlockCount];  // what the upload needs to know of each block
    alignas(16) uint8_t data[kGsBankDataRows * 16];
};
static_assert(offsetof(gs_constant_bank, data) == 1056);

constexpr uint64_t kBankUnchanged = 15;  // answer of a compared write that changed nothing

// A slot descriptor (64-bit) addresses a constant slot: bits 0-15 byte offset inside the block, 16-23
// block number (bits 22-23 choose the dirty word, 16-21 the bit 63 - n in it), 24-43 further block data,
// 44-63 the block's start in 16-byte units.
inline uint8_t* gs_bank_slot_address(gs_constant_bank* bank, uint64_t slot) {
    return bank->data + (slot >> 44) * 16 + (slot & 0xFFFF);
}
inline uint64_t& gs_bank_dirty_word(gs_constant_bank* bank, uint64_t slot) { return bank->dirty[(slot >> 22) & 3]; }
inline uint64_t gs_bank_dirty_bit(uint64_t slot) { return 1ull << (63 - ((slot >> 16) & 63)); }

// Flags the slot's block dirty, sets its block word to slot >> 16 and returns the dirty word.
inline uint64_t gs_bank_mark_written(gs_constant_bank* bank, uint64_t slot) {
    uint64_t& dirty = gs_bank_dirty_word(bank, slot);
    dirty |= gs_bank_dirty_bit(slot);
    bank->block_words[(slot >> 16) & 0x7F] = slot >> 16;
    return dirty;
}

// Writes `count` 16-byte vectors, each only when it differs from the stored one; when any changed the
// block is flagged and the dirty word returned, else 15.
inline uint64_t gs_write_bank_constants(gs_constant_bank* bank, uint64_t slot, const float* vectors,
                                        uint32_t count) {
    uint8_t* target = gs_bank_slot_address(bank, slot);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (std::memcmp(target + 16 * i, vectors + 4 * i, 16) == 0) continue;
        std::memcpy(target + 16 * i, vectors + 4 * i, 16);
        changed = true;
    }
    return changed ? gs_bank_mark_written(bank, slot) : kBankUnchanged;
}

}  // namespace vqd
