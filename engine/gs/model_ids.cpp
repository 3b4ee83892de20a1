/*
 * Translates between the integer ids that callers hold and the model objects behind them.
 * Creating, loading and finding turn a model into an id, while the other id operations resolve the
 * id again on each call. An id carries no reference by itself, so releases are only queued for the
 * render thread.
 */
#include "engine/gs/model_ids.h"

#include "engine/gs/gs_context.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"

namespace vqd {
namespace {
namespace model_ids {

cgs_model* Model(int32_t id) {
    // Unsigned arithmetic lets the addition wrap without undefined behaviour. Id 0 gives handle 1,
    // and both -1 and 65535 give 0, the empty handle.
    const uint32_t handle = (uint32_t(id) + 1u) & 0xFFFFu;
    return handle != 0 ? gs_model_from_handle(handle) : nullptr;
}

int32_t Id(const cgs_model* m) { return m != nullptr ? int32_t(m->handle) - 1 : kGsModelNone; }

}  // namespace model_ids
}  // namespace

// Ids 0-26 are the engine's own textures (defaults, targets): their sampler words are set by their owners.
void gs_model_update_texture_samplers(const cgs_model* m) {
    constexpr int32_t kLastEngineTextureId = 26;
    if (m == nullptr) return;
    for (uint32_t i = 0; i < m->texture_count; ++i) {
        const int32_t id = gs_model_texture_id(m, i);
        if (id > kLastEngineTextureId) gs_texture_update_sampler(id);
    }
}

int32_t gs_model_create(const char* path, const void* image, size_t size, uint32_t flags, uint32_t kind) {
    cgs_model* m = cgs_model_create(image, size, path != nullptr ? path : "",
                                    flags | (kind & 15u) << 28 | kGsModelCreateFlags);
    return model_ids::Id(m);
}

int32_t gs_model_load(const char* path, const char* folder, uint32_t flags, uint32_t kind) {
    if (path == nullptr) return kGsModelNone;
    cgs_model* m = cgs_model_load(path, folder, flags | (kind & 15u) << 28 | kGsModelCreateFlags);
    // A failed load arrives here as null, which both the sampler update and Id accept.
    if ((flags & kGsModelLoadKeepSamplerWords) == 0) gs_model_update_texture_samplers(m);
    return model_ids::Id(m);
}

void gs_model_clear_textures(cgs_model* model, int32_t index) {
    if (model == nullptr || model->texture_handles == nullptr) return;
    if (index < 0) {
        model->reset_textures(-1);
        return;
    }
    const uint32_t i = uint32_t(index);
    if (i >= model->texture_count) return;
    const uint32_t h = model->texture_handles[i];
    // Empty entries stay empty, and entries already on the error texture are left alone.
    if (h != 0 && h != kErrorTextureHandle) model->set_texture(i, kErrorTextureHandle);
}

int32_t gs_model_find_by_key(const gs_name_key& key, uint32_t kind) { return gs_model_find(key, kind); }

int32_t gs_model_find(const gs_name_key& key, uint32_t kind) {
    cgs_model* m = cgs_model_find(key, (kind & 15u) << 28);
    if (m == nullptr) return kGsModelNone;
    // The id is read while the look-up's reference is still held.
    const int32_t id = model_ids::Id(m);
    // The look-up's reference goes back: an id carries none. The tree still holds the model.
    cgs_model_release(m);
    return id;
}

int32_t gs_model_addref(int32_t id) {
    cgs_model* m = model_ids::Model(id);
    return m != nullptr ? cgs_model_add_ref(m) : 0;
}

cgs_model* gs_model_get(int32_t id) {
    cgs_model* m = model_ids::Model(id);
    if (m != nullptr) cgs_model_add_ref(m);
    return m;
}

void gs_model_release(int32_t id) { gs_model_release_object(model_ids::Model(id)); }

// The caller's reference passes to the queue, so the caller must not count on the pointer
// afterwards.
void gs_model_release_object(cgs_model* model) {
    if (model != nullptr) render_release_queue_push(kRenderReleaseModel, model);
}

}  // namespace vqd
