#include "engine/model/model_async.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "engine/base/path.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

constexpr uint32_t kLoadFlags = 0x90000010u;

void fire(const cgs_async_resource_mesh& r, int32_t result, cgs_model* model) {
    for (uint32_t i = 0; i < r.waiter_count; ++i)
        if (r.waiters[i].callback != nullptr) r.waiters[i].callback(result, model, r.waiters[i].argument);
}

// The load has ended: build the instance from the data (or mark it failed), take the resource out of it,
// then tell the waiters.
void complete(cgs_async_resource_mesh* r, csl_buffer* buffer) {
    cgs_model* m = r->model;
    spin_lock_recursive(&m->lock);
    m->async_resource = nullptr;
    int32_t result = -1;
    if (buffer != nullptr &&
        cgs_model_build_pending(m, buffer->data, buffer->size, m->flags, r->folder) == 0) {
        result = 1;
    }
    std::atomic_ref<uint32_t>(m->async_state).store(result == 1 ? kModelReady : kModelFailed);
    spin_unlock_recursive(&m->lock);
    if (buffer != nullptr) csl_buffer_release(buffer);
    const cgs_async_resource_mesh waiting = *r;
    cgs_async_resource_mesh_destroy(r);
    fire(waiting, result, m);
}

}  // namespace

int32_t cgs_async_resource_mesh_start(cgs_model* m, const char* path, const char* folder, uint32_t flags,
                                      cgs_model_callback callback, void* argument) {
    gs_context* c = g_gs_context;
    if (c == nullptr || m == nullptr || path == nullptr) return kGsFail;
    void* memory = c->base_allocator->allocate(sizeof(cgs_async_resource_mesh), 16);
    if (memory == nullptr) return kGsFail;
    auto* r = new (memory) cgs_async_resource_mesh{};
    r->kind = kAsyncResourceMesh;
    r->queue_bits = flags & 0x0C000000u;
    r->model = m;
    if (folder != nullptr)
        std::snprintf(r->folder, sizeof r->folder, "%s", folder);
    else
        path_get_part(r->folder, kModelPathChars, path, kPathDirectory);
    cgs_async_resource_mesh_attach(r, callback, argument);
    m->async_resource = r;
    csl_buffer* buffer =
        csl_buffer_load(path, kLoadFlags, c->buffer_allocator != nullptr ? c->buffer_allocator : c->base_allocator);
    complete(r, buffer);
    return 0;
}

bool cgs_async_resource_mesh_attach(cgs_async_resource_mesh* r, cgs_model_callback callback, void* argument) {
    if (r == nullptr || callback == nullptr) return callback == nullptr;
    if (r->waiter_count == kAsyncResourceWaiters) return false;
    r->waiters[r->waiter_count++] = {callback, argument};
    return true;
}

void cgs_async_resource_mesh_destroy(cgs_async_resource_mesh* r) {
    if (r == nullptr || g_gs_context == nullptr) return;
    r->~cgs_async_resource_mesh();
    g_gs_context->base_allocator->free(r);
}

}  // namespace vqd
