// Dynamic index data and occlusion queries on the recording side. Index data is written into frame
// memory and copied into the GPU index buffer when the upload packet executes; each upload also
// refreshes the buffer's CPU copy, from which fan and quad draws are expanded. Occlusion queries are
// begun and ended by packets, so they bracket exactly the draws recorded between them.
#pragma once

#include <cstdint>

#include "engine/gs/gs_facade.h"
#include "engine/gs/packet.h"

namespace vqd {

struct cgs_index_buffer;

struct cpacket_cmd_ib_update {
    cpacket header;
    cgs_index_buffer* index_buffer;
    uint32_t data_offset;
    uint32_t reserved;
};
static_assert(sizeof(cpacket_cmd_ib_update) == 40);

struct cpacket_cmd_occlusion {
    cpacket header;
    occlusion_query_holder* holder;
};
static_assert(sizeof(cpacket_cmd_occlusion) == 32);

constexpr uint32_t kGsIndexBufferCreationFlags = 0x220;
constexpr uint16_t kGsStripRestartIndex = 0xFFFF;

// An index buffer of count 16-bit indices; null on failure.
cgs_index_buffer* gs_create_index_buffer(uint32_t count);
// Queues the buffer for release after the frame has executed (its CPU copy goes with it).
void gs_release_index_buffer(cgs_index_buffer* buffer);

// Begin reserves the buffer's size in frame memory (null when there is no room or the buffer already has
// a pending block on this thread); end records the upload of that block (nothing without a begin).
uint16_t* gs_ib_update_begin(cgs_index_buffer* buffer);
void gs_ib_update_end(cgs_index_buffer* buffer);
// Copies count indices (0: the whole buffer) to index `first`, adding `base` to every index but the strip
// restart; false when no block was obtained or the range does not fit the buffer (nothing recorded).
bool gs_ib_update(cgs_index_buffer* buffer, const uint16_t* indices, uint32_t count, uint32_t first);
bool gs_ib_update_offset(cgs_index_buffer* buffer, const uint16_t* indices, uint32_t count, uint32_t first,
                         uint32_t base);

// Occlusion queries: a holder from the graphics context's allocator with a new query ring (null when
// either cannot be made), or a caller's holder filled the same way (false on failure).
occlusion_query_holder* gs_create_occlusion_query();
bool gs_init_occlusion_query(occlusion_query_holder* holder);
// Destroys and frees the holder's ring; the holder itself stays the caller's.
void gs_destroy_occlusion_query(occlusion_query_holder* holder);
void gs_occlusion_begin(occlusion_query_holder* holder);
void gs_occlusion_end(occlusion_query_holder* holder);
// The same at once on an executing context.
void gs_occlusion_begin_now(occlusion_query_holder* holder, cgs_device_context* dc);
void gs_occlusion_end_now(occlusion_query_holder* holder, cgs_device_context* dc);

int32_t gs_execute_ib_update(cgs_device_context* dc, cpacket* packet);
int32_t gs_execute_occlusion_begin(cgs_device_context* dc, cpacket* packet);
int32_t gs_execute_occlusion_end(cgs_device_context* dc, cpacket* packet);

}  // namespace vqd
