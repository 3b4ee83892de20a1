#include "engine/model/bank_matrix.h"

#include <cstring>

#include "engine/gs/gs_constant_bank.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {

constexpr size_t kMatrix34Bytes = 48;

// The bank's data area is fixed: a write whose bytes would run past it is refused and reported.
bool bank_write_fits(uint64_t slot, uint64_t bytes) {
    constexpr uint64_t kArea = sizeof(gs_constant_bank::data);
    const uint64_t start = (slot >> 44) * 16 + (slot & 0xFFFF);
    if (start <= kArea && bytes <= kArea - start) return true;
    debug_print("constant bank: write of %llu bytes at byte %llu refused: the data area holds %llu\n",
                static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(start),
                static_cast<unsigned long long>(kArea));
    return false;
}

uint64_t write_compared(gs_constant_bank* bank, uint64_t slot, const float* rows, size_t bytes) {
    if (!bank_write_fits(slot, bytes)) return 0;
    uint8_t* target = gs_bank_slot_address(bank, slot);
    // Bitwise comparison over every lane: one differing bit rewrites the whole matrix.
    if (std::memcmp(target, rows, bytes) == 0) return kBankUnchanged;
    std::memcpy(target, rows, bytes);
    return gs_bank_mark_written(bank, slot);
}

// A run keeps the block start and block number and records its byte size in bits 12-27.
uint64_t mark_run(gs_constant_bank* bank, uint64_t slot, uint32_t count) {
    gs_bank_dirty_word(bank, slot) |= gs_bank_dirty_bit(slot);
    gs_bank_set_key(bank, ((slot >> 16) & ~0xFFFF000ull) | (uint64_t(count) * kMatrix34Bytes << 12));
    return kBankRunWritten;
}

}  // namespace

uint64_t gs_write_bank_matrix44(gs_constant_bank* bank, uint64_t slot, const float* matrix) {
    return write_compared(bank, slot, matrix, 64);
}

uint64_t gs_write_bank_matrix34(gs_constant_bank* bank, uint64_t slot, const float* rows) {
    return write_compared(bank, slot, rows, kMatrix34Bytes);
}

uint64_t gs_write_bank_matrices34(gs_constant_bank* bank, uint64_t slot, const float* matrices, uint32_t count) {
    if (!bank_write_fits(slot, uint64_t(count) * kMatrix34Bytes)) return 0;
    if (count != 0) std::memcpy(gs_bank_slot_address(bank, slot), matrices, count * kMatrix34Bytes);
    return mark_run(bank, slot, count);
}

uint64_t gs_write_bank_palette8(gs_constant_bank* bank, uint64_t slot, const float* palette, const uint8_t* indices,
                                uint32_t count) {
    if (!bank_write_fits(slot, uint64_t(count) * kMatrix34Bytes)) return 0;
    uint8_t* target = gs_bank_slot_address(bank, slot);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(target + i * kMatrix34Bytes, palette + size_t(indices[i]) * 12, kMatrix34Bytes);
    return mark_run(bank, slot, count);
}

uint64_t gs_write_bank_palette16(gs_constant_bank* bank, uint64_t slot, const float* palette,
                                 const uint16_t* indices, uint32_t count) {
    if (!bank_write_fits(slot, uint64_t(count) * kMatrix34Bytes)) return 0;
    uint8_t* target = gs_bank_slot_address(bank, slot);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(target + i * kMatrix34Bytes, palette + size_t(indices[i]) * 12, kMatrix34Bytes);
    return mark_run(bank, slot, count);
}

}  // namespace vqd
