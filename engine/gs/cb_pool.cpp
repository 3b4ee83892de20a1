/*
 * Maps a binding id and a vector count to one slot of a fixed table, creates the buffer for that
 * slot on first use and refills it on later calls. The fill goes through the pool lookup and then
 * maps the buffer under its write lock.
 */
#include "engine/gs/cb_pool.h"

#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

int32_t gs_cb_pool_slot(uint32_t binding, uint32_t n, uint32_t* rounded) {
    // Sizes past the third range would index past the table: they are refused, as are the binding ids
    // past 95 and an empty request.
    if (binding >= kGsCbPoolBindings || n == 0 || n > kGsCbPoolMaxVectors) return -1;
    // Three size ranges of 32 classes each, in steps of 1, 8 and 16 vectors. Binding 2 with 100
    // vectors rounds to 104, place (104 - 40) / 8 = 8, slot 3072 + 64 + 8 = 3144.
    uint32_t base, place, r;
    if (n <= 32) {
        base = 0, r = n, place = n - 1;
    } else if (n <= 288) {
        base = kGsCbPoolRange, r = (n + 7) & ~7u, place = (r - 40) / 8;
    } else {
        base = 2 * kGsCbPoolRange, r = (n + 15) & ~15u, place = (r - 304) / 16;
    }
    if (rounded != nullptr) *rounded = r;
    return static_cast<int32_t>(base + binding * kGsCbPoolSizes + place);
}

void cgs_constant_buffer_pool_init(cgs_constant_buffer_pool* pool) { std::memset(pool, 0, sizeof *pool); }

cgs_constant_buffer* cgs_constant_buffer_pool_get(cgs_constant_buffer_pool* pool, uint32_t binding, uint32_t n) {
    uint32_t rounded = 0;
    const int32_t slot = gs_cb_pool_slot(binding, n, &rounded);
    if (slot < 0) return nullptr;
    cgs_constant_buffer*& b = pool->slots[slot];
    if (b == nullptr) {
        // A vector is 16 bytes. A failed creation leaves the slot null, so the next request tries
        // again.
        b = cgs_constant_buffer_create(rounded * 16, kGsKindPooledConstant, kGsConstantPooledFlag, nullptr);
        if (b != nullptr) ++pool->created;
    }
    return b;
}

void cgs_constant_buffer_pool_clear(cgs_constant_buffer_pool* pool) {
    for (cgs_constant_buffer*& b : pool->slots) {
        if (b != nullptr) cgs_constant_buffer_release(b);
        b = nullptr;
    }
    pool->created = 0;
}

cgs_constant_buffer* cgs_constant_buffer_fill(cgs_device_context* w, uint32_t binding, uint32_t n,
                                              const void* source) {
    if (w == nullptr || w->cb_pool == nullptr) return nullptr;
    cgs_constant_buffer* b = cgs_constant_buffer_pool_get(w->cb_pool, binding, n);
    // Without a device context the buffer is returned unfilled.
    if (b == nullptr || w->immediate == nullptr) return b;
    rw_lock_write(&b->lock);
    ++w->buffer_maps;
    gpu::mapped_subresource m;
    // Discarding drops the old contents, so the vectors between n and the rounded size are
    // undefined after the fill.
    if (gpu::succeeded(w->immediate->map(b->inner.buffer, 0, gpu::map_type::write_discard, 0, &m))) {
        std::memcpy(m.data, source, size_t(n) * 16);
        w->immediate->unmap(b->inner.buffer, 0);
    }
    rw_unlock_write(&b->lock);
    return b;
}

}  // namespace vqd
