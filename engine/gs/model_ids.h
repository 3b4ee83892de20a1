// Model ids: a model's slot in the model table as a 0-based number, -1 for none. Every operation reads the
// low 16 bits of id + 1 as the model-table handle, so any id whose low 16 bits are 0xFFFF names no model.
// Releases never act at once: they go to the frame's release queue and the render thread drops the
// reference once the frame that may still draw the model has executed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct cgs_model;
struct gs_name_key;

constexpr int32_t kGsModelNone = -1;
constexpr uint32_t kGsModelCreateFlags = 0x102800;  // always in the creation flag word
constexpr uint32_t kGsModelLoadKeepSamplerWords = 8;  // load flag: the model's textures keep their sampler words

// The id of the model built from a model-file image (size bytes) with the texture folder `path`, the flags
// ORed with kind << 28 and 0x102800; -1 when it cannot be built. The model keeps the creation's reference.
int32_t gs_model_create(const char* path, const void* image, size_t size, uint32_t flags, uint32_t kind);
// The id of the model loaded from the file `path` (textures from `folder`, or the file's folder when it is
// null) with the same flag word as gs_model_create; the loaded model of the path's key when there is one;
// -1 when it cannot be loaded. Unless the flags hold kGsModelLoadKeepSamplerWords, every texture of the
// model with an id outside -1 .. 26 gets the sampler word of its file again.
int32_t gs_model_load(const char* path, const char* folder, uint32_t flags, uint32_t kind);
// Every texture of the model with an id outside -1 .. 26 gets the sampler word of its file again.
void gs_model_update_texture_samplers(const cgs_model* model);
// Every texture entry of the model (index -1), or the one entry, that names a texture other than the error
// texture gets the error texture; the texture it held is released.
void gs_model_clear_textures(cgs_model* model, int32_t index);
// The id of the model with that name key in the kind's name tree (0-15), or -1; no reference is taken.
int32_t gs_model_find(const gs_name_key& key, uint32_t kind);
int32_t gs_model_find_by_key(const gs_name_key& key, uint32_t kind);
// Adds a reference: the new count, or 0 when the id names no model.
int32_t gs_model_addref(int32_t id);
// The model with one more reference, or null.
cgs_model* gs_model_get(int32_t id);
// Queues one reference of the model for the render thread's deferred release; nothing for an empty id.
void gs_model_release(int32_t id);
void gs_model_release_object(cgs_model* model);

}  // namespace vqd
