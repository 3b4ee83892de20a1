#include "engine/gs/async_resource_tex.h"

#include <atomic>
#include <new>

#include "engine/gs/dds_image.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/texture.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"
#include "engine/system/notification.h"

namespace vqd {

namespace {

// The two parties of a loader: the starter, once it has the buffer, and the completion. The second to
// finish lets the buffer go and frees the loader.
constexpr uint32_t kStarterDone = 1;
constexpr uint32_t kCompletionDone = 2;
constexpr uint32_t kCompletedInStart = 4;  // the completion arrived on the starting thread, inside the start

// The loader whose start runs on this thread: a completion that arrives inside the start is a load that
// could not start, which the start itself undoes.
thread_local const cgs_async_resource_tex* t_starting = nullptr;

std::atomic<uint32_t> g_live_loaders{0};

std::atomic_ref<uint32_t> state_of(cgs_async_resource_tex* loader) { return std::atomic_ref<uint32_t>(loader->state); }

void free_loader(cgs_async_resource_tex* loader) {
    if (loader->buffer != nullptr) csl_buffer_release(loader->buffer);
    gs_free(loader);
    g_live_loaders.fetch_sub(1, std::memory_order_release);
}

// Under the texture lock: the texture the loader still belongs to (one destroyed meanwhile, or a slot
// taken by another texture, gives null).
cgs_texture* owner_of(cgs_async_resource_tex* loader) {
    cgs_texture* t = cgs_texture_get(loader->texture_id);
    return t != nullptr && t->cpu_object == loader ? t : nullptr;
}

// Fills the texture from the file's DDS image (the placeholder stays when the read or the image
// failed), marks it ready and fires the waiters.
void complete_load(cgs_async_resource_tex* loader, int32_t result, csl_buffer* buffer) {
    cgs_dds_image* image = result > 0 ? cgs_dds_image_create(buffer->data, buffer->size) : nullptr;
    int32_t status = kGsAsyncLoadFailed;
    uintptr_t owner_value = 0;
    {
        uint32_t* lock = g_gs_context->lock(kGsLockTexture);
        spin_lock_recursive(lock);
        if (cgs_texture* t = owner_of(loader)) {
            if (image != nullptr) status = cgs_texture_init_from_dds(t, image, loader->flags >> 26);
            t->cpu_object = nullptr;
            owner_value = reinterpret_cast<uintptr_t>(t);
            // A texture left with the placeholder is no texture of its name: the next load of that name
            // reads the file again.
            if (status < 0) cgs_texture_leave_registry(t);
        }
        spin_unlock_recursive(lock);
    }
    if (image != nullptr) cgs_dds_image_release(image);
    loader->waiters.owner_value = owner_value;
    task_group_complete(&loader->waiters, status);
}

void on_loaded(int32_t result, csl_buffer* buffer, void* argument) {
    auto* loader = static_cast<cgs_async_resource_tex*>(argument);
    if (t_starting == loader) {
        // Inside the start: it finishes the load itself once it knows whether the load started.
        loader->early_result = result;
        state_of(loader).fetch_or(kCompletionDone | kCompletedInStart);
        return;
    }
    complete_load(loader, result, buffer);
    if (state_of(loader).fetch_or(kCompletionDone, std::memory_order_acq_rel) & kStarterDone) free_loader(loader);
}

}  // namespace

uint32_t cgs_async_resource_tex_live() { return g_live_loaders.load(std::memory_order_acquire); }

bool cgs_async_resource_tex_start(cgs_texture* texture, const char* path, uint32_t flags, uint32_t notification) {
    gs_context* c = g_gs_context;
    if (c == nullptr || texture == nullptr || path == nullptr) return false;
    void* memory = c->current_allocator->allocate(sizeof(cgs_async_resource_tex), 16);
    if (memory == nullptr) {
        texture->cpu_object = nullptr;
        uint32_t* lock = c->lock(kGsLockTexture);
        spin_lock_recursive(lock);
        cgs_texture_leave_registry(texture);
        spin_unlock_recursive(lock);
        if (notification != 0) notification_fire(notification, -1, reinterpret_cast<uintptr_t>(texture));
        return false;
    }
    auto* loader = new (memory) cgs_async_resource_tex{};
    g_live_loaders.fetch_add(1, std::memory_order_relaxed);
    task_group_init(&loader->waiters, reinterpret_cast<uintptr_t>(texture));
    loader->texture_id = texture->id & 0xFFFF;
    loader->flags = flags & (3u << 26);
    if (notification != 0) task_group_attach(&loader->waiters, notification);

    uint32_t* lock = c->lock(kGsLockTexture);
    spin_lock_recursive(lock);
    texture->cpu_object = loader;
    spin_unlock_recursive(lock);

    csl_buffer* buffer = nullptr;
    t_starting = loader;
    const uint32_t started = csl_buffer_load_notify(&buffer, path, gs_async_resource_read_flags(flags),
                                                    c->buffer_allocator != nullptr ? c->buffer_allocator
                                                                                   : c->base_allocator,
                                                    &on_loaded, loader);
    t_starting = nullptr;
    if (started != 0 || buffer == nullptr) {
        // Nothing is read: the texture keeps its placeholder and leaves its registry, so that no later
        // lookup of the name finds a texture that never loads, and the waiters hear of the failure.
        spin_lock_recursive(lock);
        if (texture->cpu_object == loader) texture->cpu_object = nullptr;
        cgs_texture_leave_registry(texture);
        spin_unlock_recursive(lock);
        task_group_complete(&loader->waiters, -1);
        loader->buffer = nullptr;
        free_loader(loader);
        return false;
    }
    loader->buffer = buffer;
    const uint32_t prior = state_of(loader).fetch_or(kStarterDone, std::memory_order_acq_rel);
    if (prior & kCompletedInStart) complete_load(loader, loader->early_result, buffer);
    if (prior & kCompletionDone) free_loader(loader);
    return true;
}

}  // namespace vqd
