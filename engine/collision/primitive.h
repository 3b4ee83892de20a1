// Collision primitives reached by handle, and the overlap tests the game runs against them.
// Minimal for now: primitives are kept in one fixed table (no collision world tests against them yet),
// and no box overlaps a quadrangle.
#pragma once

#include <cstdint>

namespace ct {

// A quadrangle primitive: four corner points (a wall's is upright), its collision flags and kind.
struct quad_primitive {
    float corners[4][4];
    uint32_t flags;
    uint32_t kind;
};

// An oriented box given by three vectors (centre, half extents, rotation quaternion).
struct obb {
    float v[3][4];
};

// A handle holds the slot index in bits 0-19 and the slot's generation (never 0) in bits 20-31, so a
// freed handle stays dead after its slot is reused; 0 is no primitive.
constexpr uint32_t kPrimitiveSlots = 4096;
constexpr uint32_t kPrimitiveSlotBits = 20;
constexpr uint32_t kPrimitiveSlotMask = (1u << kPrimitiveSlotBits) - 1;

namespace detail {
struct primitive_slot {
    quad_primitive quad;
    uint32_t generation;  // 1 .. 4095, stepped on every release; 0 before first use
    bool live;
};
inline primitive_slot primitive_table[kPrimitiveSlots] = {};
inline uint32_t primitive_live_count = 0;
}  // namespace detail

// The live collision primitive of a handle, or null.
inline quad_primitive* get_primitive(uint32_t handle) {
    const uint32_t slot = handle & kPrimitiveSlotMask;
    if (handle == 0 || slot >= kPrimitiveSlots) return nullptr;
    detail::primitive_slot& s = detail::primitive_table[slot];
    if (!s.live || s.generation != (handle >> kPrimitiveSlotBits)) return nullptr;
    return &s.quad;
}

// Creates a quadrangle primitive; its handle, or 0 when the table is full.
inline uint32_t create_quad(const quad_primitive& quad) {
    for (uint32_t i = 0; i < kPrimitiveSlots; ++i) {
        detail::primitive_slot& s = detail::primitive_table[i];
        if (s.live) continue;
        s.quad = quad;
        s.live = true;
        ++detail::primitive_live_count;
        if (s.generation == 0) s.generation = 1;
        return (s.generation << kPrimitiveSlotBits) | i;
    }
    return 0;
}

// Frees the primitive of a handle; a dead or unknown handle is ignored.
inline void release_primitive(uint32_t handle) {
    if (get_primitive(handle) == nullptr) return;
    detail::primitive_slot& s = detail::primitive_table[handle & kPrimitiveSlotMask];
    s.live = false;
    s.generation = s.generation % 4095 + 1;
    --detail::primitive_live_count;
}

// How many primitives are live.
inline uint32_t live_primitive_count() { return detail::primitive_live_count; }

inline int32_t test_obb_quad(const obb& /*box*/, const quad_primitive& /*quad*/) { return 0; }

}  // namespace ct
