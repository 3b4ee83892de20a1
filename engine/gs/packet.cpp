/*
 * Records packets into a render context's command buffer and plays the finished lists back.
 * Recording looks up the kind's row, reserves its size at the cursor and writes the header;
 * terminating closes the list that starts at list_head. Execution checks each packet against its
 * row and the bounds of its memory area, runs it and follows next_offset until a terminate packet
 * or a failure. An immediate flush does both halves on the main context, after waiting for open
 * draw contexts and for the render thread.
 */
#include "engine/gs/packet.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/base/format.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/system/debug_output.h"
#include "engine/system/event.h"
#include "engine/system/lock_word.h"
#include "engine/system/time.h"
#include "platform/os/event.h"

namespace vqd {

// The table of built-in kinds (packet_table.cpp).
const gs_packet_class* gs_builtin_packet_class(uint32_t kind);

namespace {
namespace packet_exec {

constexpr uint32_t kDynamicKinds = kPacketKindCapacity - kPacketFirstDynamicKind;
constexpr uint32_t kMaxPacketBytes = 4096;
constexpr uint32_t kMaxListDepth = 8;  // sub-lists played inside sub-lists
constexpr uint32_t kReportBytes = 128;

// Row i serves kind 96 + i, 32 rows in all; a null row is free.
std::atomic<const gs_packet_class*> g_dynamic[kDynamicKinds];
std::atomic<uint32_t> g_failures{0};
uint32_t g_report_lock = 0;
char g_last_report[kReportBytes];
// Kept per thread, so lists playing on different threads do not use up each other's nesting
// allowance.
thread_local uint32_t t_depth = 0;

bool well_formed(const gs_packet_class* c) {
    // Sizes in multiples of 8 keep the cursor aligned for the next header: 24 and 32 pass, 28 does
    // not.
    return c != nullptr && c->size >= kPacketHeaderBytes && c->size <= kMaxPacketBytes && (c->size & 7) == 0;
}

void refuse(render_context* c, const char* what, uint32_t kind) {
    // One report per context and frame: a full buffer refuses every packet after the first.
    if (c == nullptr || c->refused++ == 0)
        debug_print("render: packet of kind %u refused: %s\n", kind, what);
}

// n counts the packets that ran before the failure and last is the final one of those, not the
// failing packet. If the third packet of a list fails, the report shows 2 and the address of the
// second.
void report(uint32_t n, const cpacket* last) {
    char text[kReportBytes];
    vqd::snprintf(text, sizeof text, "*** Corrupted packet %d - %llx!\n", static_cast<int32_t>(n),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(last)));
    g_failures.fetch_add(1, std::memory_order_relaxed);
    // The text is formatted before and printed after the lock, which covers only the copy.
    spin_lock(&g_report_lock);
    std::memcpy(g_last_report, text, sizeof text);
    spin_unlock(&g_report_lock);
    debug_printf_raw("%s", text);
}

// The packet's row when the packet passes the checks that let it run, else null.
const gs_packet_class* checked_class(const cpacket* p, const uint8_t* begin, const uint8_t* end) {
    const auto* at = reinterpret_cast<const uint8_t*>(p);
    // These tests must precede any read through p: with 16 bytes left before end, even the header
    // would run past it.
    if ((reinterpret_cast<uintptr_t>(at) & 7) != 0 || at < begin || at > end || end - at < kPacketHeaderBytes)
        return nullptr;
    if ((p->class_word >> 32) != kPacketClassMagic) return nullptr;
    const gs_packet_class* c = gs_packet_class_of(gs_packet_kind_of(p));
    if (c == nullptr || static_cast<uint64_t>(end - at) < c->size) return nullptr;
    if (c->flags & kPacketEndsList) return p->next_offset == 0 ? c : nullptr;
    if (p->next_offset == 0 || (p->next_offset & 7) != 0) return nullptr;
    // A skipping packet may jump further than its size, and the jump is not bounded here; the
    // range test on the next packet catches a target outside the area. A plain 32-byte packet must
    // have next_offset 32 exactly.
    if (c->flags & kPacketMaySkip) return p->next_offset >= c->size ? c : nullptr;
    return p->next_offset == c->size ? c : nullptr;
}

// Runs one packet; a raised exception counts as the packet failing, so that it ends its list like a
// reported failure instead of ending the executing thread.
int32_t run_guarded(const gs_packet_class* c, cgs_device_context* dc, cpacket* p) {
    // A kind without an execute operation counts as success, so the walk moves on.
    if (c->execute == nullptr) return 0;
    try {
        return c->execute(dc, p);
    } catch (...) {
        return -1;
    }
}

// The area of frame memory (a command or data buffer) that holds p: [begin, end), or false.
bool frame_area_of(const cpacket* p, const uint8_t** begin, const uint8_t** end) {
    const uint8_t* base = g_render.frame_base;
    const auto* at = reinterpret_cast<const uint8_t*>(p);
    if (base == nullptr || at < base || at >= base + kFrameMemoryBytes) return false;
    const uint64_t offset = static_cast<uint64_t>(at - base);
    uint64_t lo = 0, size = kCommandBufferBytes;
    // The two command buffers come first in frame memory and the data buffers follow. Returning
    // the single buffer around p, not the whole of frame memory, keeps a chain from running on
    // into a neighbouring buffer.
    if (offset < 2ull * kCommandBufferBytes) {
        lo = offset < kCommandBufferBytes ? 0 : kCommandBufferBytes;
    } else {
        lo = offset < kDataBufferOffsets[1] ? kDataBufferOffsets[0] : kDataBufferOffsets[1];
        size = kDataBufferBytes;
    }
    *begin = base + lo;
    *end = base + lo + size;
    return true;
}

}  // namespace packet_exec
}  // namespace

const gs_packet_class* gs_packet_class_of(uint32_t kind) {
    if (kind < kPacketFirstDynamicKind) return gs_builtin_packet_class(kind);
    if (kind >= kPacketKindCapacity) return nullptr;
    // The acquire pairs with the exchange in registration, so a thread that sees the pointer also
    // sees the row's contents.
    return packet_exec::g_dynamic[kind - kPacketFirstDynamicKind].load(std::memory_order_acquire);
}

uint32_t gs_packet_register_kind(const gs_packet_class* c) {
    if (!packet_exec::well_formed(c)) return 0;
    for (uint32_t i = 0; i < packet_exec::kDynamicKinds; ++i) {
        const gs_packet_class* empty = nullptr;
        // The exchange claims the first free row, so two threads registering at once cannot get
        // the same kind. Only the pointer is stored: the class must outlive its registration. A
        // row freed by unregistering is handed out again under the same number.
        if (packet_exec::g_dynamic[i].compare_exchange_strong(empty, c, std::memory_order_acq_rel))
            return kPacketFirstDynamicKind + i;
    }
    debug_print("render: packet kind table full, %s not registered\n", c->name);
    // 0 is kPacketNone, so it cannot be mistaken for a run-time kind.
    return 0;
}

void gs_packet_unregister_kind(uint32_t kind) {
    if (kind >= kPacketFirstDynamicKind && kind < kPacketKindCapacity)
        packet_exec::g_dynamic[kind - kPacketFirstDynamicKind].store(nullptr, std::memory_order_release);
}

cpacket* gs_record_packet_on(render_context* c, uint32_t kind) {
    const gs_packet_class* cls = gs_packet_class_of(kind);
    if (cls == nullptr) {
        packet_exec::refuse(c, "unknown kind", kind);
        return nullptr;
    }
    if (c == nullptr || c->context_kind != 0 || c->cursor == nullptr) {
        packet_exec::refuse(c, "no render context to record into", kind);
        return nullptr;
    }
    const uint8_t* end = c->command_buffer + c->command_buffer_size;
    // Room for one terminate packet is always kept, so that a full buffer can still close its list.
    const uint64_t reserve = (cls->flags & kPacketEndsList) ? 0 : kPacketHeaderBytes;
    // A 48-byte packet needs 72 free bytes, while a terminate packet needs just its own 24.
    if (static_cast<uint64_t>(end - c->cursor) < cls->size + reserve) {
        packet_exec::refuse(c, "command buffer full", kind);
        return nullptr;
    }
    auto* p = reinterpret_cast<cpacket*>(c->cursor);
    c->last_packet_size = cls->size;
    c->cursor += cls->size;
    // Recording threads bump the counter without a read-modify-write: values may repeat, nothing needs them.
    const uint32_t sequence = g_render.packet_counter.load(std::memory_order_relaxed);
    g_render.packet_counter.store(sequence + 1, std::memory_order_relaxed);
    p->class_word = uint64_t{kPacketClassMagic} << 32 | kind;
    p->state_mask = 0;
    p->sequence = sequence;
    p->next_offset = (cls->flags & kPacketEndsList) ? 0 : c->last_packet_size;
    // The buffer may still hold old bytes, so fields the caller leaves unset read as zero.
    std::memset(reinterpret_cast<uint8_t*>(p) + kPacketHeaderBytes, 0, cls->size - kPacketHeaderBytes);
    return p;
}

cpacket* gs_record_packet(uint32_t kind) { return gs_record_packet_on(gs_current_render_context(), kind); }

void* gs_frame_alloc_on(render_context* c, uint32_t bytes) {
    if (c == nullptr || c->context_kind != 0 || c->data_cursor == nullptr) return nullptr;
    // A cursor at 0x1004 rounds up to 0x1040; after 100 bytes it stands at 0x10A4, and the next
    // block starts at 0x10C0. The memory is not cleared.
    auto at = (reinterpret_cast<uintptr_t>(c->data_cursor) + 63) & ~uintptr_t{63};
    const auto end = reinterpret_cast<uintptr_t>(c->data_buffer) + c->data_buffer_size;
    // Rounding up can pass the end, and the unsigned difference would then wrap to a huge number,
    // so at > end is tested first.
    if (at > end || end - at < bytes) {
        // Shares its counter with packet refusals, so whichever comes first on a context silences
        // the other.
        if (c->refused++ == 0) debug_print("render: %u bytes of frame data refused: data buffer full\n", bytes);
        return nullptr;
    }
    c->data_cursor = reinterpret_cast<uint8_t*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

void* gs_frame_alloc(uint32_t bytes) { return gs_frame_alloc_on(gs_current_render_context(), bytes); }

cpacket* gs_terminate_list_on(render_context* c) {
    // A closed list takes no more draws folded into its packets.
    if (c != nullptr) c->last_indexed_draw = nullptr;
    if (cpacket* t = gs_record_packet_on(c, kPacketTerminate)) return t;
    if (c == nullptr || c->cursor == nullptr || c->cursor - c->command_buffer < kPacketHeaderBytes) return nullptr;
    // Only a terminate packet takes the kept room, so the list being closed is empty and the terminate
    // before it serves as its end.
    auto* previous = reinterpret_cast<cpacket*>(c->cursor - kPacketHeaderBytes);
    if (gs_packet_kind_of(previous) != kPacketTerminate) return nullptr;
    // The empty list's head points at unrecorded memory; moving it back to the earlier terminate
    // gives the executor a valid, empty list.
    if (c->list_head == c->cursor) c->list_head = reinterpret_cast<uint8_t*>(previous);
    return previous;
}

cpacket* gs_terminate_list() { return gs_terminate_list_on(gs_current_render_context()); }

bool gs_execute_packet_range(cgs_device_context* dc, cpacket* first, const void* begin_v, const void* end_v) {
    const auto* begin = static_cast<const uint8_t*>(begin_v);
    const auto* end = static_cast<const uint8_t*>(end_v);
    // An execute operation can call back into this function to play a sub-list; the limit stops
    // lists that contain one another from exhausting the stack.
    if (packet_exec::t_depth >= packet_exec::kMaxListDepth) {
        packet_exec::report(0, nullptr);
        return false;
    }
    ++packet_exec::t_depth;
    uint32_t n = 0;
    const cpacket* last = nullptr;
    bool ok = true;
    for (cpacket* p = first; p != nullptr;) {
        const gs_packet_class* c = packet_exec::checked_class(p, begin, end);
        // The terminate packet passes through here as well, so its execute runs before the loop
        // ends. A null first packet skips the loop and counts as success.
        if (c == nullptr || packet_exec::run_guarded(c, dc, p) < 0) {
            packet_exec::report(n, last);
            ok = false;
            break;
        }
        if (c->flags & kPacketEndsList) break;
        last = p;
        ++n;
        p = reinterpret_cast<cpacket*>(reinterpret_cast<uint8_t*>(p) + p->next_offset);
    }
    // Reached even when an execute raises, because run_guarded swallows the exception; otherwise
    // the depth would stay raised on this thread.
    --packet_exec::t_depth;
    return ok;
}

void gs_execute_packet_list(cgs_device_context* dc, cpacket* first) {
    if (first == nullptr) return;
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    // The result of the run is dropped below, so callers learn of a failure only from the
    // corrupt-packet count and the last report.
    if (!packet_exec::frame_area_of(first, &begin, &end)) {
        packet_exec::report(0, nullptr);
        return;
    }
    gs_execute_packet_range(dc, first, begin, end);
}

uint32_t gs_corrupt_packet_count() { return packet_exec::g_failures.load(std::memory_order_relaxed); }

void gs_last_corrupt_packet_report(char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    spin_lock(&packet_exec::g_report_lock);
    // Cuts the text to fit: a size of 8 yields at most seven characters and the closing zero.
    const size_t n = std::min(size - 1, std::strlen(packet_exec::g_last_report));
    std::memcpy(out, packet_exec::g_last_report, n);
    out[n] = 0;
    spin_unlock(&packet_exec::g_report_lock);
}

// Only the low byte counts, so 0x100 switches immediate execution off.
void gs_set_immediate_execution(uint32_t flag) { g_render.immediate_execution = flag & 0xFF; }

void gs_flush_immediate(uint32_t force) {
    if (force == 0 && g_render.immediate_execution == 0) return;
    render_context* c = gs_current_render_context();
    // Only the first render context may flush; on any other thread's context the call does
    // nothing.
    if (c != &g_render_contexts[0] || !g_render.started || g_gs_context == nullptr) return;
    // Workers record between the opener's packets: wait until none is recording.
    while (g_render.open_draw_contexts.load(std::memory_order_acquire) != 0) yield();
    cgs_device_context* dc = g_gs_context->device_context;
    // The list must be closed before it is played, or the walk would run on into memory past the
    // cursor.
    gs_terminate_list_on(c);
    if (plat::os::Event* done = event_lookup(g_render.done)) done->wait(plat::os::kInfinite);
    // The idle render thread does not read it; the next hand-over replaces it with the frame's list.
    g_render.current_list.store(reinterpret_cast<cpacket*>(c->list_head), std::memory_order_release);
    // Played now, the list's animated effects are evaluated at the time it is being recorded at.
    g_gs_context->effect_time = c->shader_time;
    if (dc != nullptr) dc->effect_time = c->shader_time;
    gs_execute_packet_list(dc, reinterpret_cast<cpacket*>(c->list_head));
    // Starts a new list behind the packets just played, so that they are not run a second time
    // with the rest of the frame.
    c->list_head = c->cursor;
}

uint32_t gs_packet_counter() { return g_render.packet_counter.load(std::memory_order_relaxed); }

}  // namespace vqd
