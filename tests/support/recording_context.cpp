/*
 * The constructor gives a new render context its own command and data memory and makes it current,
 * and the destructor puts the previous context and frame base back. Drawing code then appends
 * packets to the command buffer and vertex bytes to the data buffer. packets() walks the first,
 * and draws() uses that walk to copy vertices out of the second. Nested recorders must end in
 * reverse order, or a stale context is restored.
 */
#include "tests/support/recording_context.h"

#include <cstring>
#include <new>

#include "engine/gs/draw_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"

namespace zelk_test {

namespace {
namespace recording_context_detail {
constexpr uint32_t kCommandBytes = 1u << 20;
constexpr uint32_t kDataBytes = 4u << 20;
}  // namespace recording_context_detail
}  // namespace

recording_context::recording_context()
    : context_(new vqd::render_context()),
      previous_(vqd::gs_current_render_context()),
      previous_base_(vqd::g_render.frame_base),
      commands_(new uint8_t[recording_context_detail::kCommandBytes + 64]),
      data_(new uint8_t[recording_context_detail::kDataBytes + 64]) {
    vqd::gs_context_reset(context_);
    auto align = [](uint8_t* p) {
        return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t{63});
    };
    context_->command_buffer = align(commands_.get());
    context_->command_buffer_size = recording_context_detail::kCommandBytes;
    context_->data_buffer = align(data_.get());
    context_->data_buffer_size = recording_context_detail::kDataBytes;
    context_->context_kind = 0;
    // This must follow the buffer setup, because clear() derives the cursors from the buffer
    // pointers.
    clear();
    // Packets keep their data as offsets from the frame-memory base.
    vqd::g_render.frame_base = context_->data_buffer;
    vqd::gs_set_current_render_context(context_);
}

recording_context::~recording_context() {
    // Restoring before the delete keeps the current context from pointing at freed memory.
    vqd::gs_set_current_render_context(previous_);
    vqd::g_render.frame_base = previous_base_;
    delete context_;
}

// The buffers are kept and reused, so pointers from an earlier packets() call may then see new
// packets.
void recording_context::clear() {
    context_->cursor = context_->list_head = context_->command_buffer;
    context_->data_cursor = context_->data_buffer;
    context_->last_indexed_draw = nullptr;
    context_->up_vertices = nullptr;
    context_->refused = 0;
}

std::vector<const vqd::cpacket*> recording_context::packets() const {
    std::vector<const vqd::cpacket*> out;
    for (const uint8_t* p = context_->list_head; p < context_->cursor;) {
        const auto* h = reinterpret_cast<const vqd::cpacket*>(p);
        out.push_back(h);
        // Offsets are relative to the packet itself, so a zero would loop forever on the same one.
        if (h->next_offset == 0) break;
        p += h->next_offset;
    }
    return out;
}

std::vector<recorded_draw> recording_context::draws() const {
    std::vector<recorded_draw> out;
    for (const vqd::cpacket* h : packets()) {
        if (vqd::gs_packet_kind_of(h) != vqd::kPacketDrawUp) continue;
        const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(h);
        recorded_draw r{d->base.primitive_kind, d->base.vertex_stride, d->vertex_count, {}, d->base.draw_flags};
        const uint8_t* v = context_->data_buffer + d->vertex_offset;
        // The bytes are copied, so a recorded_draw outlives clear() and the recorder.
        r.vertices.assign(v, v + size_t(r.count) * r.stride);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace zelk_test
