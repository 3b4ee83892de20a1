// The constant bank of an executing device context: a CPU image of every constant buffer that
// execution-side code fills (camera block, world matrix or skinning palette, colour block, defaults,
// stage flags and user blocks), divided into slots. A setter writes the image and flags its slot; the
// state cache uploads every flagged slot into a pooled constant buffer before the next draw or dispatch.
//
// A slot key: bits 0-7 slot byte (its low four bits the register), 8-15 stage mask (0x01 vertex, 0x02
// pixel, 0x04 geometry, 0x08 compute, 0x10 hull, 0x20 domain), 16-27 size in 16-byte rows, 28 and up the
// slot's first row in the data area. A location inside a slot is (key << 16) | byte offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vqd {

constexpr uint32_t kGsBankSlotCount = 94;
constexpr uint32_t kGsBankDataRows = 1009;

struct cgs_constant_bank;
using gs_bank_reset_hook = void (*)(cgs_constant_bank* bank, void* user_area);

struct cgs_constant_bank {
    uint64_t link;                       // of the graphics context's lock-free pool
    uint64_t dirty[2];                   // bit 63 - (s mod 64) of word s / 64: slot s is to be uploaded
    uint64_t key[kGsBankSlotCount];      // the key each slot was last written with
    float near_distance, far_distance;   // of the last projection set
    uint32_t user_size;
    gs_bank_reset_hook reset_hook;
    alignas(16) float world[4][4];       // CPU copies, row layout
    float view[4][4];
    float projection[4][4];
    float view_projection[4][4];
    alignas(16) uint8_t data[kGsBankDataRows * 16];
    // The user area (user_size bytes) follows.
    uint8_t* user_area() { return reinterpret_cast<uint8_t*>(this + 1); }

    // Part of every full reset of the state cache (constant_bank.cpp, as are the writers below).
    void reset();
    // Writes the transposed matrix (four rows) at a location and flags the slot.
    void write_matrix(uint64_t location, const float* matrix);
    // Writes one row when it differs; true when it was written.
    bool write_row(uint64_t location, const float* row);
    // view_projection := view x projection, written transposed into camera rows 8-11.
    void update_view_projection();
};
static_assert(offsetof(cgs_constant_bank, data) == 1056);
static_assert(sizeof(cgs_constant_bank) == 1056 + kGsBankDataRows * 16);
// The name the model code uses.
using gs_constant_bank = cgs_constant_bank;

constexpr uint64_t kBankUnchanged = 15;  // answer of a compared write that changed nothing

inline uint8_t* gs_bank_slot_address(cgs_constant_bank* bank, uint64_t location) {
    return bank->data + (location >> 44) * 16 + (location & 0xFFFF);
}
inline uint32_t gs_bank_slot_of(uint64_t location) { return static_cast<uint32_t>(location >> 16) & 0xFF; }
inline uint64_t& gs_bank_dirty_word(cgs_constant_bank* bank, uint64_t location) {
    return bank->dirty[(gs_bank_slot_of(location) >> 6) & 1];
}
inline uint64_t gs_bank_dirty_bit(uint64_t location) { return 1ull << (63 - (gs_bank_slot_of(location) & 63)); }
// Stores a slot's key (a slot byte past the table is ignored).
inline void gs_bank_set_key(cgs_constant_bank* bank, uint64_t key) {
    const uint32_t slot = static_cast<uint32_t>(key) & 0xFF;
    if (slot < kGsBankSlotCount) bank->key[slot] = key;
}

// Flags the slot, stores its key and returns the dirty word.
inline uint64_t gs_bank_mark_written(cgs_constant_bank* bank, uint64_t location) {
    uint64_t& dirty = gs_bank_dirty_word(bank, location);
    dirty |= gs_bank_dirty_bit(location);
    gs_bank_set_key(bank, location >> 16);
    return dirty;
}

// Writes `count` 16-byte vectors, each only when it differs from the stored one; when any changed the
// slot is flagged and the dirty word returned, else 15.
inline uint64_t gs_write_bank_constants(cgs_constant_bank* bank, uint64_t location, const float* vectors,
                                        uint32_t count) {
    uint8_t* target = gs_bank_slot_address(bank, location);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (std::memcmp(target + 16 * i, vectors + 4 * i, 16) == 0) continue;
        std::memcpy(target + 16 * i, vectors + 4 * i, 16);
        changed = true;
    }
    return changed ? gs_bank_mark_written(bank, location) : kBankUnchanged;
}

}  // namespace vqd
