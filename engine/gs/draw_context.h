// Worker draw contexts and deferred passes: the two ways more than one thread takes part in a frame.
// A worker draw context is a free render context that copies its opener's drawing state and records
// into a private 2 MiB packet area and 4 MiB data area carved from the opener's data buffer; a link
// packet in the opener's list plays the worker's sub-list right there. A deferred pass is a bracketed
// stretch of the main list that one of four deferred threads turns into a command list on a deferred
// device context while the render thread plays the rest; the render thread executes that command list
// when it reaches the bracket's packet.
#pragma once

#include <cstdint>

#include "engine/gs/packet.h"

namespace vqd {

struct render_context;

struct cpacket_cmd_draw_context {
    cpacket header;
    uint64_t sub_list;  // address of the first packet of the worker's sub-list
};
static_assert(sizeof(cpacket_cmd_draw_context) == 32);

struct cpacket_deferred {
    cpacket header;
    uint64_t sub_list;      // the first packet of the stretch (right after this packet)
    uint32_t slot;          // deferred slot 0-3
    uint32_t reserved;
    uint64_t sub_list_end;  // the terminate packet that ends the stretch
};
static_assert(sizeof(cpacket_deferred) == 48);

// Opens a worker draw context on the recording thread. Kind 0: a full context (state copied, areas
// carved, link packet recorded); any other kind lends a context for state computations only. Waits
// (yielding) while all fifteen are open. Null when the opener has no full context, or its data buffer
// or command buffer has no room left for another context (refused and reported).
render_context* gs_begin_draw_context(uint32_t kind);
// On the worker: makes the context its current one and selects its matrix stack.
void gs_attach_draw_context(render_context* context);
// On the worker when done: closes the context's list (kind 0), gives the context back, and returns the
// number of open contexts before this close. Context 0 becomes current again on the main thread, none
// on any other thread.
uint32_t gs_detach_draw_context(render_context* context);

// Brackets a stretch of the main thread's list for a deferred thread. At most four a frame: a fifth,
// or a begin inside an open pass, is refused and reported, and its stretch stays in the main list.
void gs_begin_deferred_pass();
void gs_end_deferred_pass();
// True while a begin has not met its end (the hand-over closes a pass left open).
bool gs_deferred_pass_open();

// Body of deferred thread k; returns k when kicked with nothing handed over.
uint32_t gs_deferred_thread_main(uint64_t k);

// The execute operations of the two packet kinds.
int32_t gs_execute_draw_context_packet(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_deferred_packet(cgs_device_context* context, cpacket* packet);

// Deferred device-context state objects (one per deferred slot, made by gs_create_device_context), and
// starting and ending a command list on one; the list is executed only in the frame that recorded it.
void gs_delete_device_context(cgs_device_context* context);
void gs_deferred_context_begin(uint32_t slot);
void gs_deferred_context_end(uint32_t slot);
void gs_execute_deferred_command_list(uint32_t slot);

// Frees every context and empties the free list (render start-up and shutdown).
void gs_draw_contexts_reset();

}  // namespace vqd
