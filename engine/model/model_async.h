// The asynchronous model resource: the pending load of a model file, the texture folder its textures are
// read from and the callbacks waiting for the instance to settle. Minimal for now: the file is read at
// once on the starting thread, so the instance settles before the start returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/model_instance.h"

namespace vqd {

constexpr uint32_t kAsyncResourceMesh = 2;
constexpr uint32_t kAsyncResourceWaiters = 8;

struct cgs_async_resource_mesh {
    uint32_t kind;
    uint32_t queue_bits;  // creation flags & 0x0C000000
    cgs_model* model;
    char folder[kModelPathChars];
    struct waiter {
        cgs_model_callback callback;
        void* argument;
    } waiters[kAsyncResourceWaiters];
    uint32_t waiter_count;
};

// Starts loading the model file of a pending instance (texture folder: the given one, else the path's
// folder); the callback is its first waiter. 0, or E_FAIL when the load cannot start (nothing is left
// linked to the instance then).
int32_t cgs_async_resource_mesh_start(cgs_model* model, const char* path, const char* folder, uint32_t flags,
                                      cgs_model_callback callback, void* argument);
// Adds a waiter; false when the resource has no room for one.
bool cgs_async_resource_mesh_attach(cgs_async_resource_mesh* resource, cgs_model_callback callback, void* argument);
// Frees the resource; its waiters are dropped without a call.
void cgs_async_resource_mesh_destroy(cgs_async_resource_mesh* resource);

// The completion's build of a pending instance: the table build and the bounds from the loaded data with
// the given texture folder; the slot, key and tree node stay. On failure what was built is released.
int32_t cgs_model_build_pending(cgs_model* model, const void* data, size_t size, uint32_t flags, const char* folder);

}  // namespace vqd
