// The pool of dynamic constant buffers of one render context: one buffer per (binding id, size class),
// refilled with a discarding map instead of being created per draw.
#pragma once

#include <cstdint>

namespace vqd {

class cgs_device_context;
struct cgs_constant_buffer;

constexpr uint32_t kGsCbPoolBindings = 96;
constexpr uint32_t kGsCbPoolSizes = 32;
constexpr uint32_t kGsCbPoolRange = kGsCbPoolBindings * kGsCbPoolSizes;  // 3,072
constexpr uint32_t kGsCbPoolSlots = 3 * kGsCbPoolRange;                  // 9,216
constexpr uint32_t kGsCbPoolMaxVectors = 800;

// Graphics start-up keeps the pools on a lock-free stack (the link word) for the render contexts to take.
struct cgs_constant_buffer_pool {
    uint64_t link;
    uint32_t created;
    uint32_t reserved;
    cgs_constant_buffer* slots[kGsCbPoolSlots];
};

// Slot of (binding id, vectors) and the rounded vector count it holds; -1 for a binding id of 96 or
// more, 0 vectors or more than 800 vectors, which no slot holds.
int32_t gs_cb_pool_slot(uint32_t binding, uint32_t vectors, uint32_t* rounded);

void cgs_constant_buffer_pool_init(cgs_constant_buffer_pool* pool);
// The pooled buffer of (binding id, vectors), created on first use; null when refused or not made.
cgs_constant_buffer* cgs_constant_buffer_pool_get(cgs_constant_buffer_pool* pool, uint32_t binding, uint32_t vectors);
// Releases every pooled buffer.
void cgs_constant_buffer_pool_clear(cgs_constant_buffer_pool* pool);

// Fills the pooled buffer of (binding id, vectors) with vectors x 16 bytes of source through the render
// context's device context and returns it for binding; nothing is copied when the map fails.
cgs_constant_buffer* cgs_constant_buffer_fill(cgs_device_context* context, uint32_t binding, uint32_t vectors,
                                              const void* source);

}  // namespace vqd
