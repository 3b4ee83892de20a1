// Matrix writes into a render context's constant bank, addressed by slot descriptors (gs_constant_bank.h,
// which also has the compared vector write).
#pragma once

#include <cstdint>

#include "engine/gs/gs_constant_bank.h"

namespace vqd {

constexpr uint64_t kBankRunWritten = 0xFFFFF000FFFFull;  // answer of the run writes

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
// Each write whose bytes would run past the bank's data area writes and flags nothing, is reported and
// answers 0.

}  // namespace vqd
