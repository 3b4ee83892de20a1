#include "engine/model/model_async.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/path.h"
#include "engine/gs/async_resource_tex.h"
#include "engine/gs/texture.h"
#include "engine/model/gmd_buffer.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"
#include "engine/system/virtual_file_tree.h"

namespace vqd {

namespace {

constexpr uint32_t kAsyncCategoryMask = 0xF0000000u;

// What the read in flight is for.
constexpr uint32_t kStepModel = 0;
constexpr uint32_t kStepDds = 1;    // a slot's ".dds"; the ".tga" follows when it gives no texture
constexpr uint32_t kStepTga = 2;    // a slot's ".tga"; the error texture follows
constexpr uint32_t kStepKnown = 3;  // the file the virtual file tree knows (creation flag bit 4)

// The two parties of a read: the second of the starter (once it holds the buffer) and the completion to
// finish carries the load on.
constexpr uint32_t kStarterDone = 1;
constexpr uint32_t kCompletionDone = 2;

std::atomic<uint32_t> g_live{0};

std::atomic_ref<uint32_t> read_state(cgs_async_resource_mesh* r) { return std::atomic_ref<uint32_t>(r->read_state); }
bool is_cancelled(cgs_async_resource_mesh* r) {
    return std::atomic_ref<uint32_t>(r->cancelled).load(std::memory_order_acquire) != 0;
}

isl_allocator* buffer_allocator() {
    gs_context* c = g_gs_context;
    return c->buffer_allocator != nullptr ? c->buffer_allocator : c->base_allocator;
}

uint32_t* registry_lock() { return g_gs_context->lock(kGsLockModel); }

void drive(cgs_async_resource_mesh* r);

// Runs while the buffer lives (inside its completion), so the resource, whose destruction waits for the
// buffer to go, is still there.
void on_read(int32_t result, csl_buffer*, void* argument) {
    auto* r = static_cast<cgs_async_resource_mesh*>(argument);
    r->read_result = result;
    if (read_state(r).fetch_or(kCompletionDone, std::memory_order_acq_rel) & kStarterDone) drive(r);
}

enum class started { later, finished, failed };

// Starts the background read of path (under the resource's lock). `finished`: the read has already ended
// and this thread carries the load on; `later`: the completion will; `failed`: nothing was read.
started start_read(cgs_async_resource_mesh* r, const char* path) {
    r->read_state = 0;
    r->read_result = -1;
    r->buffer = nullptr;
    csl_buffer* buffer = nullptr;
    if (csl_buffer_load_notify(&buffer, path, gs_async_resource_read_flags(r->queue_bits), buffer_allocator(),
                               &on_read, r) != 0 || buffer == nullptr)
        return started::failed;
    r->buffer = buffer;
    if (read_state(r).fetch_or(kStarterDone, std::memory_order_acq_rel) & kCompletionDone) return started::finished;
    return started::later;
}

// The texture name as text: up to 30 bytes after the sum, terminated.
void async_texture_name(const gs_name_key& key, char (&out)[31]) {
    std::memcpy(out, key.bytes + 2, 30);
    out[30] = 0;
}

// "%s%s<ext>" into a path buffer; false (nothing to load) when folder and name do not fit together.
bool async_texture_path(char (&out)[kModelPathChars], const char* folder, const gs_name_key& key, const char* extension) {
    char name[31];
    async_texture_name(key, name);
    const int n = std::snprintf(out, sizeof out, "%s%s%s", folder, name, extension);
    return n >= 0 && size_t(n) < sizeof out;
}

// The three answers of the virtual file tree.
constexpr int32_t kInPack = 0;
constexpr int32_t kMissingFromPack = 1;
int32_t async_vfs_answer(const char* path) { return vfs_find(nullptr, nullptr, path); }

uint32_t async_error_texture() {
    cgs_texture_add_ref(kErrorTextureHandle);
    return kErrorTextureHandle;
}

// A slot the background load is still to fill: it shows the error texture meanwhile.
bool awaits_file(uint32_t handle) { return handle == 0 || handle == kErrorTextureHandle; }

void store_texture(cgs_model* m, uint32_t slot, uint32_t handle) {
    spin_lock_recursive(&m->lock);
    uint32_t dropped = handle;  // the slot was filled meanwhile (a second build)
    if (slot < m->texture_count && awaits_file(m->texture_handles[slot])) {
        dropped = m->texture_handles[slot];  // the error texture's reference the slot held
        m->texture_handles[slot] = handle;
    }
    spin_unlock_recursive(&m->lock);
    if (dropped != 0) cgs_texture_release(dropped);
}

void free_resource(cgs_async_resource_mesh* r) {
    if (r->waiters != r->inline_waiters) g_gs_context->base_allocator->free(r->waiters);
    r->~cgs_async_resource_mesh();
    g_gs_context->base_allocator->free(r);
    g_live.fetch_sub(1, std::memory_order_release);
}

// Takes the model lock for the completion: false (the completion gives up) once the resource is being
// destroyed. The instance's last release destroys it under that lock, so a completion spinning on the lock
// sees the cancellation, and one holding it sees the instance still referenced.
bool take_registry_lock(cgs_async_resource_mesh* r) {
    uint32_t* lock = registry_lock();
    uint32_t attempts = 0;
    for (;;) {
        if (is_cancelled(r)) return false;
        if (recursive_lock_try_acquire(lock)) {
            if (!is_cancelled(r) && r->model->reference_count > 0) return true;
            spin_unlock_recursive(lock);
            return false;
        }
        if (++attempts >= 0x10000) {
            yield();
            attempts = 0;
        }
        lock_detail::pause();
    }
}

// Under the model lock: the load has ended. The resource leaves the instance (and a failed instance the
// name tree); the caller tells the waiters and frees the resource once it has let the locks go.
void settle(cgs_async_resource_mesh* r, int32_t result) {
    cgs_model* m = r->model;
    spin_lock_recursive(&m->lock);
    if (m->async_resource == r) m->async_resource = nullptr;
    std::atomic_ref<uint32_t>(m->async_state).store(result == 1 ? kModelReady : kModelFailed);
    spin_unlock_recursive(&m->lock);
    if (result != 1) cgs_model_leave_tree(m);
    // Told while the instance is still referenced: the waiters' calls hold a reference of their own.
    ++m->reference_count;
}

void tell_waiters(cgs_async_resource_mesh* r, int32_t result) {
    cgs_model* m = r->model;
    for (uint32_t i = 0; i < r->waiter_count; ++i)
        if (r->waiters[i].callback != nullptr) r->waiters[i].callback(result, m, r->waiters[i].argument);
    cgs_model_release(m);
    free_resource(r);  // last: the live count tells that the load is over
}

// Picks the next texture slot that needs a file, filling the slots on the way that need none (found
// among the loaded textures, or no file to read). True with the path of the next read, false when every
// slot is filled.
bool next_texture(cgs_async_resource_mesh* r, char (&path)[kModelPathChars]) {
    cgs_model* m = r->model;
    const uint32_t texture_flags = m->flags & kAsyncCategoryMask;
    for (;; ++r->texture) {
        const uint32_t slot = r->texture;
        // The slot's key, read under the instance's lock (a second build may replace the tables).
        spin_lock_recursive(&m->lock);
        const bool past_end = slot >= m->texture_count;
        // A model without textures (flag bits 0 and 3) loads none; its slots keep the error texture.
        const bool filled = !past_end && ((m->flags & (kModelGeometryLess | kModelNoTextures)) ||
                                          !awaits_file(m->texture_handles[slot]));
        if (!past_end) r->key = m->texture_keys[slot];
        spin_unlock_recursive(&m->lock);
        if (past_end) return false;
        if (filled) continue;
        const gs_name_key& key = r->key;
        if (const uint32_t found = cgs_texture_find(key, texture_flags)) {
            store_texture(m, slot, found);
            continue;
        }
        char dds[kModelPathChars], tga[kModelPathChars];
        const bool dds_fits = async_texture_path(dds, r->folder, key, ".dds");
        const bool tga_fits = async_texture_path(tga, r->folder, key, ".tga");
        const char* chosen = nullptr;
        if (m->flags & kModelCheckTextureFile) {
            // Only a file inside a mounted pack is read.
            chosen = dds_fits && async_vfs_answer(dds) == kInPack
                         ? dds
                         : (tga_fits && async_vfs_answer(tga) == kInPack ? tga : nullptr);
            r->step = kStepKnown;
        } else if (dds_fits && async_vfs_answer(dds) == kMissingFromPack) {
            // A pack that covers the folder but lacks the file: there is nothing on disk either.
            chosen = nullptr;
        } else {
            chosen = dds_fits ? dds : (tga_fits ? tga : nullptr);
            r->step = dds_fits ? kStepDds : kStepTga;
        }
        if (chosen == nullptr) {
            store_texture(m, slot, async_error_texture());
            continue;
        }
        std::memcpy(path, chosen, sizeof path);
        return true;
    }
}

// What take_read decided.
enum class next { read, settled_ready, settled_failed };

// Under the model lock: takes in the read that has just ended and works out the next one (its path).
next take_read(cgs_async_resource_mesh* r, char (&path)[kModelPathChars]) {
    cgs_model* m = r->model;
    csl_buffer* buffer = r->buffer;
    bool read = r->read_result > 0 && buffer != nullptr;
    r->buffer = nullptr;
    if (r->step == kStepModel) {
        // The model file is prepared in its own buffer before the build reads it.
        read = read && cgs_gmd_buffer_on_read(r->read_result, buffer) > 0;
        const bool built = read && cgs_model::build_from_buffer(m, buffer->data, buffer->size, m->flags) == 0;
        if (buffer != nullptr) csl_buffer_release(buffer);
        if (!built) {
            settle(r, -1);
            return next::settled_failed;
        }
        r->texture = 0;
    } else {
        const uint32_t slot = r->texture;
        const uint32_t handle =
            read ? cgs_texture_create_from_memory(r->key, buffer->data, buffer->size, m->flags & kAsyncCategoryMask) : 0;
        if (buffer != nullptr) csl_buffer_release(buffer);
        if (handle == 0 && r->step == kStepDds) {
            char tga[kModelPathChars];
            if (async_texture_path(tga, r->folder, r->key, ".tga")) {
                r->step = kStepTga;
                std::memcpy(path, tga, sizeof path);
                return next::read;
            }
        }
        store_texture(m, slot, handle != 0 ? handle : async_error_texture());
        ++r->texture;
    }
    if (next_texture(r, path)) return next::read;
    settle(r, 1);
    return next::settled_ready;
}

// Carries the load on from a read that has ended, one read at a time, until a read is left to its
// completion or the load has settled. Loops rather than recursing when reads end inside their start.
// Gives up, touching nothing more, when the resource is being destroyed.
void drive(cgs_async_resource_mesh* r) {
    spin_lock_recursive(&r->lock);
    for (;;) {
        if (!take_registry_lock(r)) break;
        char path[kModelPathChars];
        const next n = take_read(r, path);
        if (n != next::read) {
            spin_unlock_recursive(registry_lock());
            spin_unlock_recursive(&r->lock);
            // Out of the instance, the resource is this thread's alone.
            tell_waiters(r, n == next::settled_ready ? 1 : -1);
            return;
        }
        const started s = start_read(r, path);
        spin_unlock_recursive(registry_lock());
        if (s == started::later) break;
        if (s == started::failed) r->read_result = -1;
    }
    spin_unlock_recursive(&r->lock);
}

}  // namespace

uint32_t cgs_async_resource_mesh_live() { return g_live.load(std::memory_order_acquire); }

cgs_async_resource_mesh* cgs_async_resource_mesh_create(cgs_model* m, const char* path, const char* folder,
                                                        uint32_t flags, cgs_model_callback callback, void* argument) {
    gs_context* c = g_gs_context;
    if (c == nullptr || m == nullptr || path == nullptr) return nullptr;
    void* memory = c->base_allocator->allocate(sizeof(cgs_async_resource_mesh), 16);
    if (memory == nullptr) return nullptr;
    auto* r = new (memory) cgs_async_resource_mesh{};
    r->waiters = r->inline_waiters;
    r->waiter_capacity = kAsyncResourceWaiters;
    r->kind = kAsyncResourceMesh;
    r->queue_bits = flags & 0x0C000000u;
    r->model = m;
    r->step = kStepModel;
    if (folder != nullptr)
        std::snprintf(r->folder, sizeof r->folder, "%s", folder);
    else
        path_get_part(r->folder, kModelPathChars, path, kPathDirectory);
    cgs_async_resource_mesh_attach(r, callback, argument);
    g_live.fetch_add(1, std::memory_order_relaxed);
    spin_lock_recursive(&m->lock);
    m->async_resource = r;
    spin_unlock_recursive(&m->lock);
    return r;
}

void cgs_async_resource_mesh_begin(cgs_async_resource_mesh* r, const char* path) {
    spin_lock_recursive(&r->lock);
    const started s = start_read(r, path);
    spin_unlock_recursive(&r->lock);
    if (s == started::later) return;
    if (s == started::failed) r->read_result = -1;
    drive(r);
}

int32_t cgs_async_resource_mesh_start(cgs_model* m, const char* path, const char* folder, uint32_t flags,
                                      cgs_model_callback callback, void* argument) {
    cgs_async_resource_mesh* r = cgs_async_resource_mesh_create(m, path, folder, flags, callback, argument);
    if (r == nullptr) return kGsFail;
    cgs_async_resource_mesh_begin(r, path);
    return 0;
}

bool cgs_async_resource_mesh_attach(cgs_async_resource_mesh* r, cgs_model_callback callback, void* argument) {
    if (r == nullptr || callback == nullptr) return callback == nullptr;
    if (r->waiter_count == r->waiter_capacity) {
        const uint32_t capacity = r->waiter_capacity * 2;
        auto* grown = static_cast<cgs_async_resource_mesh::waiter*>(
            g_gs_context->base_allocator->allocate(sizeof(cgs_async_resource_mesh::waiter) * capacity, 16));
        if (grown == nullptr) return false;
        std::memcpy(grown, r->waiters, sizeof(cgs_async_resource_mesh::waiter) * r->waiter_count);
        if (r->waiters != r->inline_waiters) g_gs_context->base_allocator->free(r->waiters);
        r->waiters = grown;
        r->waiter_capacity = capacity;
    }
    r->waiters[r->waiter_count++] = {callback, argument};
    return true;
}

void cgs_async_resource_mesh_destroy(cgs_async_resource_mesh* r) {
    if (r == nullptr || g_gs_context == nullptr) return;
    std::atomic_ref<uint32_t>(r->cancelled).store(1, std::memory_order_release);
    // A completion carrying the load on holds the resource's lock only until it sees the cancellation.
    spin_lock_recursive(&r->lock);
    csl_buffer* buffer = r->buffer;
    r->buffer = nullptr;
    spin_unlock_recursive(&r->lock);
    if (buffer != nullptr) {
        // The read is cancelled with the buffer's last reference. A completion already under way holds
        // the buffer until it returns: once the buffer's handle is gone, none runs or will run.
        const uint32_t handle = buffer->handle;
        csl_buffer_release(buffer);
        uint32_t spins = 0;
        while (handle != 0 && csl_buffer_from_handle(handle) != nullptr) lock_detail::spin(spins);
    }
    free_resource(r);
}

}  // namespace vqd
