/*
 * Keeps each thread's current context and execution slot in thread-local variables and prepares
 * contexts for recording. A reset makes the requested and sent state keys agree; an invalidation
 * spoils the sent copies and raises the dirty bits, which forces a full resend. Pending uploads
 * sit in a sorted array searched by halving, and its functions take no lock.
 */
#include "engine/gs/render_context.h"

#include <cstring>
#include <new>

#include "engine/system/debug_output.h"
#include "engine/system/thread_block.h"

namespace vqd {

namespace {
namespace render_context_detail {

thread_local render_context* current_render_context = nullptr;
thread_local uint32_t execution_slot = 0;

}  // namespace render_context_detail
}  // namespace

render_context g_render_contexts[kRenderContextCount];

render_context::render_context() { gs_context_reset(this); }

void gs_context_reset(render_context* c) {
    // The clear comes first because the lines below set the defaults that are not zero. It also
    // nulls the cursors and buffer pointers without freeing anything, so buffers must be attached
    // after a reset.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    c->bound_target_key = ~uint64_t{0};
    for (uint32_t i = 0; i < 4; ++i) c->draw_colours[i] = kDrawColourDefaults[i];
    // The raster default works out as 0x9F with bits 2 and 3 cleared, 0x93, plus cull mode 3
    // shifted left by 2, 0x0C, which gives 0x9F.
    c->raster_key = c->sent_raster_key = kDefaultRasterKey;
    c->blend_key = c->sent_blend_key = kDefaultBlendKey;
    c->depth_stencil_key = c->sent_depth_stencil_key = kDefaultDepthStencilKey;
    c->stencil_func[0] = c->stencil_func[1] = INT_MAX;
    c->colour.color_block_mask[0] = c->colour.color_block_mask[1] = ~uint64_t{0};
    for (render_light_cell& cell : c->light.lightCache) cell.words[0] = INT_MAX;
    c->command_buffer_size = 0x800000;
    c->data_buffer_size = 0x8800000;
    c->pending_upload_capacity = kPendingUploadCapacity;
    c->context_kind = 0;
    c->reversed_depth = 1;
    c->draw_texture = -1;
}

render_context* gs_current_render_context() { return render_context_detail::current_render_context; }
void gs_set_current_render_context(render_context* c) { render_context_detail::current_render_context = c; }
uint32_t gs_execution_slot() { return render_context_detail::execution_slot; }
void gs_set_execution_slot(uint32_t slot) { render_context_detail::execution_slot = slot; }
uint32_t gs_worker_slot() { return current_thread_block().worker_number; }

void gs_context_invalidate_sent(render_context* c) {
    c->vs_bank_dirty = c->ps_bank_dirty = ~uint64_t{0};
    c->sent_vs_index = c->sent_ps_index = 0;
    c->sent_raster_key = ~uint64_t{0};
    // Bit 63 is clear in the default blend key, so setting it here makes the sent copy differ.
    c->sent_blend_key |= uint64_t{1} << 63;
    c->sent_depth_stencil_key = ~uint64_t{0};
    c->sent_stencil_ref = ~uint32_t{0};
    c->sent_vertex_format = nullptr;
    c->vertex_buffers[0] = c->vertex_buffers[1] = nullptr;
    c->index_buffer = nullptr;
    c->sent_draw_params[2] = ~uint32_t{0};
    c->dirty = kDirtyAllSent;
}

bool gs_pending_upload_insert(render_context* c, const void* object, void* data) {
    uint32_t lo = 0, hi = c->pending_upload_count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (c->pending_uploads[mid].object < object) lo = mid + 1;
        else hi = mid;
    }
    if (lo < c->pending_upload_count && c->pending_uploads[lo].object == object) return false;
    // This test must precede the move, which writes one pair past the current end: with 16 pending
    // that would be index 16, outside the array.
    if (c->pending_upload_count >= kPendingUploadCapacity) {
        debug_print("render context: more than %u uploads pending, upload refused\n", kPendingUploadCapacity);
        return false;
    }
    // With objects 0x100 and 0x300 pending, a search for 0x200 ends at lo = 1, so one pair moves
    // from index 1 to 2 and the new one takes index 1.
    std::memmove(&c->pending_uploads[lo + 1], &c->pending_uploads[lo],
                 sizeof(pending_upload) * (c->pending_upload_count - lo));
    c->pending_uploads[lo] = {object, data};
    ++c->pending_upload_count;
    return true;
}

void* gs_pending_upload_take(render_context* c, const void* object) {
    uint32_t lo = 0, hi = c->pending_upload_count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (c->pending_uploads[mid].object < object) lo = mid + 1;
        else hi = mid;
    }
    if (lo >= c->pending_upload_count || c->pending_uploads[lo].object != object) return nullptr;
    void* data = c->pending_uploads[lo].data;
    // Closes the gap so the array stays sorted; taking the last pair moves nothing.
    std::memmove(&c->pending_uploads[lo], &c->pending_uploads[lo + 1],
                 sizeof(pending_upload) * (c->pending_upload_count - lo - 1));
    --c->pending_upload_count;
    return data;
}

}  // namespace vqd
