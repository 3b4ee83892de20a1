/*
 * Keeps a model's vertex buffers pointing at the model's own index buffer, and its draw tables in
 * existence, for as long as the model lives. The create hook links the buffers and then builds the
 * tables, and the release hook undoes both. Each link holds one counted reference.
 */
#include "engine/gs/model_hooks.h"

#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/model_draw_records.h"
#include "engine/model/model_instance.h"

namespace vqd {

void gs_model_create_hook(cgs_model* model, const void* image, uint32_t flags) {
    if (model == nullptr) return;
    if (model->vertex_buffers != nullptr) {
        for (uint32_t i = 0; i < model->vertex_buffer_count; ++i) {
            cgs_vertex_buffer* vb = model->vertex_buffers[i];
            if (vb == nullptr) continue;
            if (vb->index_buffer != nullptr) cgs_index_buffer_release(vb->index_buffer);
            // Cleared on its own because a model without an index buffer skips the relinking below
            // and must not leave a released pointer behind.
            vb->index_buffer = nullptr;
            if (model->index_buffer != nullptr) {
                cgs_index_buffer_addref(model->index_buffer);
                vb->index_buffer = model->index_buffer;
            }
        }
    }
    // The draw tables need the image the model was built from; without it the model keeps none and its
    // draws go through the callers' own paths.
    if (image != nullptr && model->image_size != 0) gs_model_build_draw_tables(model, image, model->image_size, flags);
}

void gs_model_release_hook(cgs_model* model) {
    if (model == nullptr) return;
    // Comes before the vertex buffer test, so a model without vertex buffers still gives up its
    // tables.
    gs_model_free_draw_tables(model);
    if (model->vertex_buffers == nullptr) return;
    for (uint32_t i = 0; i < model->vertex_buffer_count; ++i) {
        cgs_vertex_buffer* vb = model->vertex_buffers[i];
        if (vb == nullptr || vb->index_buffer == nullptr) continue;
        cgs_index_buffer_release(vb->index_buffer);
        // With the link null, a second pass finds nothing to release.
        vb->index_buffer = nullptr;
    }
}

void gs_register_model_hooks(bool on) {
    gs_set_callback(kGsHookModelCreated, on ? gs_model_hook_entry(&gs_model_create_hook) : nullptr);
    gs_set_callback(kGsHookModelDestroy, on ? gs_model_hook_entry(&gs_model_release_hook) : nullptr);
}

}  // namespace vqd
