/*
 * Creates pools of GPU queries and moves their entries through idle, begun, ended, waiting and
 * read. The frame functions pick the entry by the device's back-buffer index, the others take an
 * index from the caller. Recording goes through the context passed in, while polling uses the
 * immediate context of the global gs context. Reads poll without flushing and leave an unready
 * entry waiting, so a later read can try again; gs_query_wait is the one call that flushes and
 * blocks.
 */
#include "engine/gs/query_pool.h"

#include <sched.h>

#include <algorithm>
#include <cstring>

#include "engine/gs/device_create.h"
#include "engine/gs/gs_context.h"
#include "platform/gpu/device.h"
#include "platform/gpu/display.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);

// Buffers of the game window's swap chain (1 without one).
uint32_t swap_chain_buffers() {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->swap_chain.chain == nullptr) return 1;
    gpu::swap_chain_desc d;
    if (gpu::failed(c->swap_chain.chain->get_desc(&d)) || d.buffer_count == 0) return 1;
    return d.buffer_count;
}

gpu::context* immediate() { return g_gs_context != nullptr ? g_gs_context->swap_chain.immediate : nullptr; }

// Predicates have a creation call of their own on the device, so the type selects the call as well
// as filling the descriptor. Without a started device this fails before out is written.
gpu::result make_query(uint8_t type, uint32_t misc, gpu::query** out) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->swap_chain.device == nullptr) return kGsFail;
    gpu::query_desc d{gpu::query_type(type), misc};
    return type == kGsQueryPredicate ? c->swap_chain.device->create_predicate(&d, out)
                                     : c->swap_chain.device->create_query(&d, out);
}

// Null for a null pool or an index past the end, which turns the recording calls into no-ops. An
// empty pool has count 0, so even slot 0 yields null there.
gs_query_entry* entry_of(gs_query_pool* pool, uint32_t index) {
    return pool != nullptr && index < pool->count ? &pool->entries[index] : nullptr;
}

// Polls without flushing: true when the data are ready (copied to out).
bool poll(gs_query_entry* e, void* out, uint32_t size) {
    gpu::context* ctx = immediate();
    if (ctx == nullptr || e->query == nullptr) return false;
    // Only an exact ok counts as ready. Any other result, a failure included, reads as not ready
    // yet.
    return ctx->get_data(e->query, out, size, gpu::kAsyncGetDataDoNotFlush) == gpu::ok;
}

// Returns 0 when the entry may be used again. Mode 2 polls into a local that is dropped and leaves
// the state alone, so the result can still be read afterwards; size matters in that mode only.
int32_t prepare(gs_query_entry* e, uint32_t mode, uint32_t size) {
    if (mode == 0) return e->state >= kGsQueryBegun && e->state <= kGsQueryWaiting ? kGsPending : 0;
    if (mode == 2) {
        if (e->state == kGsQueryRead) return 0;
        uint64_t data = 0;
        return poll(e, &data, size) ? 0 : 1;
    }
    // The new query is made before the old one is released, so a failed creation leaves the entry
    // with its old query and state.
    gpu::query* fresh = nullptr;
    const gpu::result r = make_query(e->type, 0, &fresh);
    if (gpu::failed(r)) return r;
    if (e->query != nullptr) e->query->release();
    e->query = fresh;
    e->state = kGsQueryIdle;
    return r;
}

}  // namespace

// The pool is written only after every query exists, so a failure leaves the caller's structure as
// it was. Each entry also keeps the type, because prepare sees the entry without its pool when it
// makes a replacement query.
int32_t gs_create_query_pool(gs_query_pool* pool, uint32_t count, uint32_t type, uint32_t misc) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return kGsFail;
    auto* entries = static_cast<gs_query_entry*>(c->current_allocator->allocate(sizeof(gs_query_entry) * count, 16));
    if (entries == nullptr && count != 0) return kOutOfMemory;
    std::memset(entries, 0, sizeof(gs_query_entry) * count);
    for (uint32_t i = 0; i < count; ++i) {
        const gpu::result r = make_query(static_cast<uint8_t>(type), misc, &entries[i].query);
        if (gpu::failed(r)) {
            // Entry i got no query, so only those before it are released: a failure at i = 2
            // releases entries 0 and 1.
            for (uint32_t k = 0; k < i; ++k) entries[k].query->release();
            gs_free(entries);
            return r;
        }
        entries[i].state = kGsQueryIdle;
        entries[i].type = static_cast<uint8_t>(type);
    }
    pool->entries = entries;
    pool->state = 0;
    pool->type = static_cast<uint8_t>(type);
    pool->count = count;
    return 0;
}

int32_t gs_create_event_pool(gs_query_pool* pool, uint32_t count) {
    return gs_create_query_pool(pool, count, kGsQueryEvent, 0);
}
int32_t gs_create_occlusion_pool(gs_query_pool* pool, uint32_t count) {
    return gs_create_query_pool(pool, count, kGsQueryOcclusion, 0);
}
int32_t gs_create_timestamp_pool(gs_query_pool* pool, uint32_t count) {
    return gs_create_query_pool(pool, count, kGsQueryTimestamp, 0);
}
int32_t gs_create_predicate_pool(gs_query_pool* pool) {
    // Indexed by the back-buffer index: at least one predicate per swap-chain buffer.
    uint32_t n = g_gs_context != nullptr ? g_gs_context->swap_chain.max_frame_latency : 1;
    // A frame latency of 3 with two buffers gives 3 predicates; without a context the count is 1.
    n = std::max({n, swap_chain_buffers(), 1u});
    return gs_create_query_pool(pool, n, kGsQueryPredicate, 0);
}

// Clears the pointer and the count, so a second call does nothing and later calls find no entry.
void gs_destroy_query_pool(gs_query_pool* pool) {
    if (pool->entries != nullptr) {
        for (uint32_t i = 0; i < pool->count; ++i)
            if (pool->entries[i].query != nullptr) pool->entries[i].query->release();
        gs_free(pool->entries);
    }
    pool->entries = nullptr;
    pool->count = 0;
}

uint32_t gs_query_frame_slot(const gs_query_pool* pool) {
    if (pool->count == 0) return 0;
    // The buffer the device presents next; without a started device there is only slot 0.
    const cgs_device* device = gs_device_of(g_gs_context);
    // The remainder keeps the slot inside pools smaller than the index: index 4 in a pool of 3 is
    // slot 1.
    return device != nullptr ? device->back_buffer_index % pool->count : 0;
}

// Restarts the slot whatever its state, so a result not read by the time the slot comes round
// again is lost. gs_query_begin_guarded is the form that checks first.
void gs_query_begin_frame(gs_query_pool* pool, gpu::context* ctx) {
    gs_query_entry* e = entry_of(pool, gs_query_frame_slot(pool));
    if (e == nullptr) return;
    e->state = kGsQueryIdle;
    ctx->begin(e->query);
    e->state = kGsQueryBegun;
}

void gs_query_end_frame(gs_query_pool* pool, gpu::context* ctx) {
    gs_query_end(pool, ctx, gs_query_frame_slot(pool));
}

// Marks the entry read although no data reach the CPU: the GPU consumes the result. Mode 0 of
// prepare then accepts the entry again, and gs_query_wait does not wait on it.
void gs_query_predicate_frame(gs_query_pool* pool, gpu::context* ctx, bool value) {
    gs_query_entry* e = entry_of(pool, gs_query_frame_slot(pool));
    if (e == nullptr) return;
    ctx->set_predication(e->query, value);
    e->state = kGsQueryRead;
}

// Does not ask for an earlier begin, since event and timestamp queries are only ever ended.
void gs_query_end(gs_query_pool* pool, gpu::context* ctx, uint32_t index) {
    gs_query_entry* e = entry_of(pool, index);
    if (e == nullptr) return;
    ctx->end(e->query);
    e->state = kGsQueryEnded;
}

int32_t gs_query_prepare32(gs_query_entry* e, uint32_t mode) { return prepare(e, mode, 4); }
int32_t gs_query_prepare64(gs_query_entry* e, uint32_t mode) { return prepare(e, mode, 8); }

void gs_query_begin_guarded(gs_query_pool* pool, gpu::context* ctx, uint32_t index, uint32_t mode) {
    gs_query_entry* e = entry_of(pool, index);
    // Any non-zero answer skips the begin: still pending, data not ready, or a replacement query
    // that could not be made.
    if (e == nullptr || gs_query_prepare64(e, mode) != 0) return;
    ctx->begin(e->query);
    e->state = kGsQueryBegun;
}

void gs_query_end_guarded32(gs_query_pool* pool, gpu::context* ctx, uint32_t index, uint32_t mode) {
    gs_query_entry* e = entry_of(pool, index);
    if (e == nullptr || gs_query_prepare32(e, mode) != 0) return;
    ctx->end(e->query);
    e->state = kGsQueryEnded;
}

void gs_query_end_guarded64(gs_query_pool* pool, gpu::context* ctx, uint32_t index, uint32_t mode) {
    gs_query_entry* e = entry_of(pool, index);
    if (e == nullptr || gs_query_prepare64(e, mode) != 0) return;
    ctx->end(e->query);
    e->state = kGsQueryEnded;
}

int32_t gs_query_status(const gs_query_pool* pool, uint32_t index) {
    if (pool == nullptr || index >= pool->count) return 0;
    const uint8_t s = pool->entries[index].state;
    if (s == kGsQueryBegun) return kGsFail;
    return s == kGsQueryEnded || s == kGsQueryWaiting ? kGsPending : 0;
}

// A 0 can be a real result or none at all. gs_query_status tells them apart afterwards: pending
// when the poll found nothing, 0 once the data were read.
uint32_t gs_query_read32(gs_query_pool* pool, uint32_t index) {
    if (pool != nullptr && pool->state == kGsQueryPoolDone) return 1;
    gs_query_entry* e = entry_of(pool, index);
    if (e == nullptr || e->state == kGsQueryIdle || e->state == kGsQueryBegun) return 0;
    uint32_t v = 0;
    if (!poll(e, &v, 4)) {
        e->state = kGsQueryWaiting;
        return 0;
    }
    e->state = kGsQueryRead;
    return v;
}

int64_t gs_query_read64(gs_query_pool* pool, uint32_t index) {
    gs_query_entry* e = entry_of(pool, index);
    if (e == nullptr || e->state == kGsQueryIdle || e->state == kGsQueryBegun) return -1;
    uint64_t v = 0;
    if (!poll(e, &v, 8)) {
        e->state = kGsQueryWaiting;
        return -1;
    }
    e->state = kGsQueryRead;
    return static_cast<int64_t>(v);
}

void gs_query_wait(gs_query_pool* pool, uint32_t index) {
    gs_query_entry* e = entry_of(pool, index);
    if (e == nullptr) return;
    // Polling never flushes, so without this the end command could stay in the context's buffer
    // and the loop would not finish.
    if (gpu::context* ctx = immediate()) ctx->flush();
    // Only an ended entry can still answer; any other state would wait for ever.
    while (pool->state != kGsQueryPoolDone && (e->state == kGsQueryEnded || e->state == kGsQueryWaiting)) {
        uint32_t v = 0;
        if (!poll(e, &v, 4)) {
            e->state = kGsQueryWaiting;
        } else {
            e->state = kGsQueryRead;
            if (v != 0) break;
        }
        sched_yield();
    }
}

}  // namespace vqd
