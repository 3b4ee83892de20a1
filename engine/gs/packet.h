// Command packets: every drawing or state operation, on whatever thread, appends a packet to the command
// buffer of the calling thread's render context; the render thread (or a deferred thread) later runs the
// list with the executor. A packet is a 24-byte header and the fields of its kind, built in place in
// frame memory; packets of one list are chained by byte offsets and closed by a terminate packet.
//
// Packet kinds are rows of one table: the kind number stands in the header's class word, and the row
// gives the kind's name, its size and its execute operation. The executor checks every packet against
// the table (kind, size, chain inside the buffer) before it runs it and refuses the rest of a list at the
// first packet that does not pass, or whose execute reports a failure or raises.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

class cgs_device_context;
struct render_context;

struct cpacket {
    uint64_t class_word;   // kPacketClassMagic << 32 | kind
    uint64_t state_mask;   // draw packets: the draw-state fields carried; 0 for every other packet
    uint32_t sequence;     // the global packet counter when the packet was recorded
    uint32_t next_offset;  // bytes from this packet to the next; 0 ends the list
};
static_assert(sizeof(cpacket) == 24);

constexpr uint32_t kPacketClassMagic = 0x504B5447;  // "GTKP"
constexpr uint32_t kPacketHeaderBytes = 24;

// Built-in kinds; later parts of the render backend add their rows to the table in packet_table.cpp.
// Kinds from kPacketFirstDynamicKind on are handed out at run time (gs_packet_register_kind).
enum gs_packet_kind : uint32_t {
    kPacketNone = 0,  // zeroed memory is no packet
    kPacketTerminate = 1,
    kPacketDrawContext = 2,  // cpacket_cmd_draw_context: plays a worker's sub-list inline
    kPacketDeferred = 3,     // cpacket_deferred: executes a deferred thread's command list
    // State packets.
    kPacketSetViewport = 4,
    kPacketSetScissor = 5,
    kPacketSamplerAnisotropy = 6,
    kPacketSamplerMaskAnisotropy = 7,
    kPacketSamplerBorderColor = 8,
    kPacketSamplerLodBias = 9,
    kPacketSamplerForceLod = 10,
    kPacketMarkerPush = 11,
    kPacketMarkerPop = 12,
    // Frame-memory draws and the depth copy for sampling.
    kPacketDrawUp = 13,
    kPacketDrawIndexedUp = 14,
    kPacketDrawInstanced = 15,
    kPacketResolveDepth = 16,
    // Texture level uploads.
    kPacketTexUpdate = 17,
    // Render targets: clear, depth copy, binds, resolve and restore.
    kPacketClear = 18,
    kPacketDepthResolve = 19,
    kPacketRtBind = 20,
    kPacketRtBindTex = 21,
    kPacketRtResolve = 22,
    kPacketRtRestore = 23,
    // Post-processing: anti-aliasing, ambient occlusion, sharpening.
    kPacketAaExecute = 24,
    kPacketAssaoExecute = 25,
    kPacketFidelityFxExecute = 26,
    // Every pixel sampler's LOD bias in one packet.
    kPacketSamplerLodBiasAll = 27,
    kPacketFirstDynamicKind = 96,
    kPacketKindCapacity = 128,
};

// Results of an execute operation: 0 carries on, a negative value ends the list as a failure.
using gs_packet_execute_fn = int32_t (*)(cgs_device_context* context, cpacket* packet);

constexpr uint32_t kPacketEndsList = 1;   // the terminate packet
constexpr uint32_t kPacketMaySkip = 2;    // next_offset may jump past the packet's end (a bracketed stretch)
constexpr uint32_t kPacketDrawState = 4;  // a draw packet: the body from offset 16 on is zeroed when recorded

struct gs_packet_class {
    const char* name;
    uint32_t size;  // bytes, a multiple of 8, at least 24
    uint32_t flags;
    gs_packet_execute_fn execute;  // null: the packet does nothing when run
};

// The row of a kind, or null for a kind without one.
const gs_packet_class* gs_packet_class_of(uint32_t kind);
// Gives a class a kind number from the run-time range; 0 when the table is full or the class is not
// well formed. Register while no executor runs.
uint32_t gs_packet_register_kind(const gs_packet_class* packet_class);
// Takes a run-time kind out of the table again.
void gs_packet_unregister_kind(uint32_t kind);
inline uint32_t gs_packet_kind_of(const cpacket* p) { return static_cast<uint32_t>(p->class_word & 0xFFFFFFFFu); }

// Records a packet of the kind at the cursor of the calling thread's render context: the header is
// written (sequence from the global counter, next_offset = size) and the body zeroed; the caller fills
// the fields. Null when the thread has no full render context or the packet does not fit its command
// area (refused and reported once per frame); the room for one terminate packet is always kept.
cpacket* gs_record_packet(uint32_t kind);
template <typename T>
T* gs_record(uint32_t kind) {
    return reinterpret_cast<T*>(gs_record_packet(kind));
}
// The same on a given context (the worker draw contexts and the deferred passes record on others).
cpacket* gs_record_packet_on(render_context* context, uint32_t kind);

// Reserves `bytes` (64-byte aligned) in the calling thread's data area; null when they do not fit.
void* gs_frame_alloc(uint32_t bytes);
void* gs_frame_alloc_on(render_context* context, uint32_t bytes);

// Closes the calling thread's list with a terminate packet; the terminate packet ends the list that
// began at the context's list_head. The cursor moves past it, so the next packet starts a new list.
cpacket* gs_terminate_list();
cpacket* gs_terminate_list_on(render_context* context);

// Runs the list from `first` on the device-context state object. The list must lie in one area of
// frame memory; it ends at its terminate packet, or at the first packet that fails its checks or its
// execute ("*** Corrupted packet %d - %Ix!" is reported and the rest of the list is dropped).
void gs_execute_packet_list(cgs_device_context* context, cpacket* first);
// The same for a list in [begin, end) (tests and lists outside frame memory); false when the list
// ended at a failure.
bool gs_execute_packet_range(cgs_device_context* context, cpacket* first, const void* begin, const void* end);

// Failures the executors reported so far, and the text of the last report.
uint32_t gs_corrupt_packet_count();
void gs_last_corrupt_packet_report(char* out, size_t size);

// Immediate execution: with the switch on, every frame-memory draw recorded on the main thread's
// context is executed before the recording call returns.
void gs_set_immediate_execution(uint32_t flag);
void gs_flush_immediate(uint32_t force);

// The global packet counter (reset by each frame hand-over).
uint32_t gs_packet_counter();

}  // namespace vqd
