// The asynchronous model resource: the pending load of a model file and then of its textures, the texture
// folder they are read from and the callbacks waiting for the instance to settle. The model file is read
// on the engine's file requests; when it has loaded, the instance is built from it with its texture slots
// empty, and the textures are then read one at a time in the background (".dds", then ".tga", else the
// error texture), each made under the model's name key of its slot. The instance settles (and its waiters
// are told) when the last texture is in place, or at once when the model file fails; a failed instance
// leaves the name tree, so that the next request for its name loads it again.
//
// The resource holds no reference to its instance: releasing the instance while it loads cancels the read
// in flight, and the completion, seeing the cancellation, does nothing further.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/model_instance.h"

namespace vqd {

class csl_buffer;

constexpr uint32_t kAsyncResourceMesh = 2;
constexpr uint32_t kAsyncResourceWaiters = 4;  // waiters kept in the resource itself; more go to the heap

struct cgs_async_resource_mesh {
    uint32_t kind;
    uint32_t queue_bits;  // creation flags & 0x0C000000
    cgs_model* model;     // no reference: the instance's destruction destroys the resource
    // Recursive lock word: held by whoever carries the load on (starts reads, takes their buffers in),
    // and by the destruction while it takes the read in flight away.
    uint32_t lock;
    uint32_t cancelled;   // set (atomic) by the destruction; the completion then gives up
    char folder[kModelPathChars];
    struct waiter {
        cgs_model_callback callback;
        void* argument;
    } inline_waiters[kAsyncResourceWaiters];
    waiter* waiters;  // inline_waiters, or a larger block from the graphics allocator
    uint32_t waiter_count;
    uint32_t waiter_capacity;

    // The one read in flight: which of its starter and its completion are done (atomic), the read's
    // result, and the starter's reference to the buffer being filled.
    uint32_t read_state;
    int32_t read_result;
    csl_buffer* buffer;
    uint32_t step;     // what the read is for: the model file, a slot's ".dds", its ".tga", or the one known file
    uint32_t texture;  // the texture slot being loaded
    gs_name_key key;   // its name key
};

// The resource of a pending instance, linked to it (without a reference of its own) but not yet reading: texture
// folder the given one, else the path's folder; the callback is its first waiter. Null without memory.
cgs_async_resource_mesh* cgs_async_resource_mesh_create(cgs_model* model, const char* path, const char* folder,
                                                        uint32_t flags, cgs_model_callback callback, void* argument);
// Starts reading the model file. A read that cannot start settles the load as failed at once. The
// resource may be gone when this returns.
void cgs_async_resource_mesh_begin(cgs_async_resource_mesh* resource, const char* path);
// Both: 0, or E_FAIL (nothing linked, the callback not called) when the resource cannot be made.
int32_t cgs_async_resource_mesh_start(cgs_model* model, const char* path, const char* folder, uint32_t flags,
                                      cgs_model_callback callback, void* argument);
// Adds a waiter (under the instance's lock); false only when no memory is left for it.
bool cgs_async_resource_mesh_attach(cgs_async_resource_mesh* resource, cgs_model_callback callback, void* argument);
// The destruction of an instance that still loads (called under the model lock): cancels the read in
// flight and waits until its completion can no longer run, then frees the resource; its waiters are dropped
// without a call.
void cgs_async_resource_mesh_destroy(cgs_async_resource_mesh* resource);
// Resources whose load has not yet settled: graphics may be shut down once none is left.
uint32_t cgs_async_resource_mesh_live();

// Takes a failed instance out of its name tree (the caller holds the model lock); its slot stays until
// its last release.
void cgs_model_leave_tree(cgs_model* model);

// The completion's build of a pending instance: the table build and the bounds from the loaded data with
// the given texture folder; the slot, key and tree node stay. With textures_later the texture slots are
// left empty (the error texture with creation flag bit 3) for the background texture load to fill. On
// failure what was built is released.
int32_t cgs_model_build_pending(cgs_model* model, const void* data, size_t size, uint32_t flags, const char* folder,
                                bool textures_later = false);

}  // namespace vqd
