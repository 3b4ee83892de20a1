// Pools of GPU queries of one type (events, occlusion counts, timestamps, predicates), one entry per frame
// in flight or ring position. Each entry tracks where its query stands so that results are read without
// stalling: only from an ended entry, never flushing.
#pragma once

#include <cstdint>

namespace plat::gpu {
class context;
class query;
}  // namespace plat::gpu

namespace vqd {

enum gs_query_state : uint8_t {
    kGsQueryIdle = 0, kGsQueryBegun = 1, kGsQueryEnded = 2, kGsQueryWaiting = 3, kGsQueryRead = 4,
};
constexpr uint8_t kGsQueryEvent = 0, kGsQueryOcclusion = 1, kGsQueryTimestamp = 2, kGsQueryPredicate = 5;
// A pool in this state answers reads and waits at once.
constexpr uint8_t kGsQueryPoolDone = 4;
constexpr int32_t kGsPending = static_cast<int32_t>(0x8000000Au);  // E_PENDING

struct gs_query_entry {
    plat::gpu::query* query;
    uint8_t state;
    uint8_t type;
    uint16_t reserved;
    uint32_t zero;
};

struct gs_query_pool {
    gs_query_entry* entries;
    uint8_t state;
    uint8_t type;
    uint32_t count;
};

int32_t gs_create_query_pool(gs_query_pool* pool, uint32_t count, uint32_t type, uint32_t misc_flags);
int32_t gs_create_event_pool(gs_query_pool* pool, uint32_t count);
int32_t gs_create_occlusion_pool(gs_query_pool* pool, uint32_t count);
int32_t gs_create_timestamp_pool(gs_query_pool* pool, uint32_t count);
// One predicate per frame slot: as many as the larger of the swap chain's buffers and the frame latency.
int32_t gs_create_predicate_pool(gs_query_pool* pool);
void gs_destroy_query_pool(gs_query_pool* pool);

// The entry of the current frame slot (the back-buffer index).
uint32_t gs_query_frame_slot(const gs_query_pool* pool);
void gs_query_begin_frame(gs_query_pool* pool, plat::gpu::context* context);
void gs_query_end_frame(gs_query_pool* pool, plat::gpu::context* context);
void gs_query_predicate_frame(gs_query_pool* pool, plat::gpu::context* context, bool value);
void gs_query_end(gs_query_pool* pool, plat::gpu::context* context, uint32_t index);

// Readies an entry for reuse. Mode 0: E_PENDING while begun, ended or waiting; mode 2: 0 once its data
// are read or ready, 1 while not; any other mode: a fresh query replaces the entry's.
int32_t gs_query_prepare32(gs_query_entry* entry, uint32_t mode);
int32_t gs_query_prepare64(gs_query_entry* entry, uint32_t mode);
void gs_query_begin_guarded(gs_query_pool* pool, plat::gpu::context* context, uint32_t index, uint32_t mode);
void gs_query_end_guarded32(gs_query_pool* pool, plat::gpu::context* context, uint32_t index, uint32_t mode);
void gs_query_end_guarded64(gs_query_pool* pool, plat::gpu::context* context, uint32_t index, uint32_t mode);

// 0 idle or read, E_FAIL begun, E_PENDING ended or waiting.
int32_t gs_query_status(const gs_query_pool* pool, uint32_t index);
// Never block: "no result" is 0 (32-bit) or -1 (64-bit).
uint32_t gs_query_read32(gs_query_pool* pool, uint32_t index);
int64_t gs_query_read64(gs_query_pool* pool, uint32_t index);
// Flushes and waits until an ended entry's data read non-zero; an entry that was never ended returns at once.
void gs_query_wait(gs_query_pool* pool, uint32_t index);

}  // namespace vqd
