// Matrix and vector writes into a render context's constant bank. A slot descriptor (64-bit) addresses a
// constant slot: bits 0-15 byte offset inside the block, 16-23 block number (bits 22-23 choose the dirty
// word, 16-21 the bit 63 - n in it), 24-43 further block data, 44-63 the block's start in 16-byte units.
#pragma once

#include <cstdint>

namespace vqd {

struct gs_constant_bank;

constexpr uint64_t kBankUnchanged = 15;               // answer of a compared write that changed nothing
constexpr uint64_t kBankRunWritten = 0xFFFFF000FFFFull;  // answer of the run writes

// Address of the slot's bytes in the bank's data area.
uint8_t* gs_bank_slot_address(gs_constant_bank* bank, uint64_t slot);

// Writes `count` 16-byte vectors, each only when it differs from the stored one; when any changed the
// block is flagged dirty, its block word set to slot >> 16 and the dirty word returned; else 15.
uint64_t gs_write_bank_constants(gs_constant_bank* bank, uint64_t slot, const float* vectors, uint32_t count);
// Writes a 4x4 (64 bytes) or 3x4 (48 bytes) matrix unless all rows already hold the same bits (answer
// 15); otherwise the block is flagged, its word set to slot >> 16, and the dirty word returned.
uint64_t gs_write_bank_matrix44(gs_constant_bank* bank, uint64_t slot, const float* matrix);
uint64_t gs_write_bank_matrix34(gs_constant_bank* bank, uint64_t slot, const float* rows);
// Runs of 48-byte matrices, without comparing: `count` matrices in order, or the palette entries chosen
// by `count` 8-bit or 16-bit indices. The block word records the run's size, count x 48.
uint64_t gs_write_bank_matrices34(gs_constant_bank* bank, uint64_t slot, const float* matrices, uint32_t count);
uint64_t gs_write_bank_palette8(gs_constant_bank* bank, uint64_t slot, const float* palette, const uint8_t* indices,
                                uint32_t count);
uint64_t gs_write_bank_palette16(gs_constant_bank* bank, uint64_t slot, const float* palette,
                                 const uint16_t* indices, uint32_t count);

}  // namespace vqd
