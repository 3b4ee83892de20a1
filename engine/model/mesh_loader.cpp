#include "engine/model/mesh_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/path.h"
#include "engine/gs/texture.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_instance.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/debug_output.h"
#include "engine/system/par_archive.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/time.h"
#include "engine/system/virtual_file_tree.h"

namespace vqd {

namespace {
namespace mesh_loader_detail {

constexpr uint32_t kIdle = 0, kFind = 1, kBuild = 2, kOrder = 3, kLoad = 4;
constexpr uint32_t kSlotIdle = 0, kSlotReading = 2, kSlotWaiting = 3, kSlotWorking = 4;
constexpr int32_t kCommandNone = 0, kCommandTexture = 2, kCommandEnd = -1;
constexpr uint32_t kStackBytes = 0x40000;
constexpr uint32_t kFileQueue = 2;
// Texture files: read in the background on queue 2, KVLZ decoded, 64-byte aligned, no path kept.
constexpr uint32_t kTextureReadFlags = kBufferBackground | (kFileQueue << kBufferPriorityShift) | kBufferDecodeKvlz |
                                       kBufferNoPath | 64;
constexpr uint64_t kKeyRegistered = ~uint64_t(0);       // already a texture: never read
constexpr uint64_t kKeyOutsidePacks = ~uint64_t(0) - 1;  // on disk: after the packed files

int32_t public_id(const cgs_model* m) { return int32_t(m->handle) - 1; }

isl_allocator* allocator_of(const mesh_loader* l) {
    return l->allocator != nullptr ? l->allocator : g_gs_context->current_allocator;
}

// "%s%s.dds" from a folder and a texture name key; false when it does not fit (never cut).
bool texture_path(char (&out)[kMeshLoaderPathChars], const char* folder, const gs_name_key& key) {
    char name[31];
    std::memcpy(name, key.bytes + 2, 30);
    name[30] = 0;
    const int n = std::snprintf(out, sizeof out, "%s%s.dds", folder, name);
    return n >= 0 && size_t(n) < sizeof out;
}

// Where a file lies in the mounted packs: (4-bit entry field | pack handle x 256) x 2^32 + data position,
// or false when it is in no pack.
bool pack_position(const char* path, uint64_t* key) {
    uint32_t archive = 0, index = 0;
    if (vfs_find(&archive, &index, path) != 0) return false;
    par_file_entry e{};
    if (archive_file_entry(archive, index, &e) != 0) return false;
    *key = (uint64_t((e.offset_high & 0xF) | (uint64_t(archive) << 8)) << 32) | e.offset_low;
    return true;
}

// ---------------------------------------------------------------- file slots

// Read outcome of a slot whose read found no buffer: the slot starts the read again on its next step.
constexpr int32_t kReadNoBuffer = -2;

void on_slot_read(int32_t result, csl_buffer*, void* argument) {
    const int32_t outcome = result > 0 ? 1 : (result == int32_t(kBufferNoMemory) ? kReadNoBuffer : -1);
    static_cast<mesh_loader_slot*>(argument)->read_result.store(outcome, std::memory_order_release);
}

enum class read_start { started, no_buffer, failed };

// True while a slot whose reads find no buffer may go on asking (its patience starts at the first refusal).
bool may_ask_again(mesh_loader_slot* s) {
    const int64_t now = time_counter();
    if (s->no_buffer_since == 0) {
        s->no_buffer_since = now != 0 ? now : 1;
        return true;
    }
    return time_ticks_to_msec(uint64_t(now - s->no_buffer_since)) < g_MeshLoaderNoBufferPatienceMs;
}

// Starts the read of the slot's path. Without a buffer to read into, the slot is left to retry (no read
// in flight, outcome kReadNoBuffer).
read_start begin_read(mesh_loader_slot* s) {
    s->read_result.store(0, std::memory_order_relaxed);
    csl_buffer* b = nullptr;
    const uint32_t code =
        csl_buffer_load_notify(&b, s->path, kTextureReadFlags, allocator_of(s->owner), &on_slot_read, s);
    if (code == kBufferNoMemory) {
        s->read_result.store(kReadNoBuffer, std::memory_order_release);
        return read_start::no_buffer;
    }
    if (code != 0 || b == nullptr) return read_start::failed;
    s->buffer = b;
    return read_start::started;
}

// The read's outcome: 1 read, -1 failed, 0 still pending. A buffer that has settled without telling (no
// completion could be attached) counts by its state.
int32_t read_outcome(const mesh_loader_slot* s) {
    const int32_t r = s->read_result.load(std::memory_order_acquire);
    if (s->buffer == nullptr) return r != 0 ? r : -1;  // no read in flight
    if (r != 0) return r;
    const int32_t state = std::atomic_ref<int32_t>(s->buffer->state).load(std::memory_order_acquire);
    return state == kBufferPending ? 0 : (state == kBufferReady ? 1 : -1);
}

// Waits out the worker and a pending read (its completion writes into the slot), drops the buffer and
// idles.
void slot_cancel(mesh_loader_slot* s) {
    while (s->worker_busy.load(std::memory_order_acquire) != 0) yield();
    // A texture the worker made for the abandoned request is nobody's: its reference goes.
    if (s->state.load(std::memory_order_acquire) == kSlotWorking && s->texture_id >= 0) {
        cgs_texture_release(uint32_t(s->texture_id + 1));
        s->texture_id = -1;
    }
    if (s->state.load(std::memory_order_acquire) == kSlotReading)
        while (read_outcome(s) == 0) yield();
    if (s->buffer != nullptr) csl_buffer_release(s->buffer);
    s->buffer = nullptr;
    s->state.store(kSlotIdle, std::memory_order_release);
}

// Starts reading a texture file into the slot (the alternate path is tried when the path cannot even be
// requested). False when neither could.
bool slot_start(mesh_loader_slot* s, uint32_t texture, const char* path, const char* alternate) {
    s->texture = texture;
    s->texture_id = -1;
    s->buffer = nullptr;
    s->no_buffer_since = 0;
    std::snprintf(s->path, sizeof s->path, "%s", path);
    std::snprintf(s->alternate, sizeof s->alternate, "%s", alternate != nullptr ? alternate : "");
    if (begin_read(s) == read_start::failed) {
        if (s->alternate[0] == 0) return false;
        std::memcpy(s->path, s->alternate, sizeof s->path);
        s->alternate[0] = 0;
        if (begin_read(s) == read_start::failed) return false;
    }
    s->state.store(kSlotReading, std::memory_order_release);
    return true;
}

// A read slot waits (kSlotWaiting) while the worker is busy with the other slot; only once the worker has
// taken it does the slot count as the worker's, so a cancel in between finds nothing to wait for.
bool hand_to_worker(mesh_loader* l, mesh_loader_slot* s) {
    int32_t waiting = 0;
    if (!l->worker_state.compare_exchange_strong(waiting, 1, std::memory_order_acq_rel)) return false;
    s->worker_busy.store(1, std::memory_order_release);
    l->worker_slot = s;
    l->worker_result.store(0, std::memory_order_relaxed);
    l->worker_command.store(kCommandTexture, std::memory_order_release);
    s->state.store(kSlotWorking, std::memory_order_release);
    semaphore_signal(l->worker_semaphore);
    return true;
}

enum class slot_step_result { idle, busy, done, failed };

slot_step_result slot_step(mesh_loader* l, mesh_loader_slot* s) {
    switch (s->state.load(std::memory_order_acquire)) {
        case kSlotReading: {
            const int32_t r = read_outcome(s);
            if (r == 0) return slot_step_result::busy;
            if (r < 0) {
                if (s->buffer != nullptr) csl_buffer_release(s->buffer);
                s->buffer = nullptr;
                // No buffer could be had: the same file is asked for again.
                if (r == kReadNoBuffer && may_ask_again(s) && begin_read(s) != read_start::failed)
                    return slot_step_result::busy;
                if (s->alternate[0] != 0) {
                    std::memcpy(s->path, s->alternate, sizeof s->path);
                    s->alternate[0] = 0;
                    if (begin_read(s) != read_start::failed) return slot_step_result::busy;
                }
                slot_cancel(s);
                return slot_step_result::failed;
            }
            s->state.store(kSlotWaiting, std::memory_order_release);
            hand_to_worker(l, s);
            return slot_step_result::busy;
        }
        case kSlotWaiting:
            hand_to_worker(l, s);
            return slot_step_result::busy;
        case kSlotWorking:
            if (s->worker_busy.load(std::memory_order_acquire) != 0) return slot_step_result::busy;
            s->state.store(kSlotIdle, std::memory_order_release);
            return s->worker_result < 0 ? slot_step_result::failed : slot_step_result::done;
        default: return slot_step_result::idle;
    }
}

// ---------------------------------------------------------------- threads

uint32_t worker_main(uint64_t argument) {
    auto* l = reinterpret_cast<mesh_loader*>(argument);
    allocator_of(l)->thread_start();
    for (;;) {
        l->worker_state.store(0, std::memory_order_release);
        semaphore_wait(l->worker_semaphore);
        const int32_t command = l->worker_command.load(std::memory_order_acquire);
        if (command == kCommandEnd) break;
        int32_t result = 1;
        mesh_loader_slot* s = l->worker_slot;
        if (command == kCommandTexture && s != nullptr) {
            // The texture is named after its file, as the model's texture names are.
            char name[kMeshLoaderPathChars];
            path_get_part(name, int32_t(sizeof name), s->path, kPathBaseName);
            const gs_name_key key = gs_make_name_key(name);
            uint32_t handle = 0;
            if (s->buffer != nullptr && s->buffer->data != nullptr)
                handle = cgs_texture_create_from_memory(key, s->buffer->data, s->buffer->size, l->registry << 28);
            s->texture_id = handle != 0 ? int32_t(handle) - 1 : -1;
            if (s->buffer != nullptr) csl_buffer_release(s->buffer);
            s->buffer = nullptr;
            result = handle != 0 ? 0 : kGsFail;
        }
        l->worker_command.store(kCommandNone, std::memory_order_relaxed);
        l->worker_result.store(result, std::memory_order_relaxed);
        if (s != nullptr) {
            s->worker_result = result;
            s->worker_busy.store(0, std::memory_order_release);
        }
    }
    allocator_of(l)->thread_end();
    l->worker_state.store(-2, std::memory_order_release);
    return 0;
}

// ---------------------------------------------------------------- the request

void release_model(cgs_model* m) {
    if (m != nullptr) cgs_model_release(m);
}

// The request has ended with a final result. The result is published before the loader reads idle: once
// it is idle the caller may start the next request, whose busy result no late store of this one may
// overwrite, and nothing of the request is touched after that.
int32_t end_request(mesh_loader* l, int32_t result) {
    l->process_result.store(result, std::memory_order_release);
    l->state.store(kIdle, std::memory_order_release);
    return result;
}

// The request has ended with its model: the loader keeps its reference as the finished model (released
// once, when the next request starts or the loader is cancelled or deleted).
int32_t finish(mesh_loader* l) {
    release_model(l->finished_model);
    l->finished_model = l->model;
    l->model = nullptr;
    return end_request(l, l->result_handle);
}

uint32_t* results_of(mesh_loader* l) {
    cgs_model* m = l->model;
    if (m->loader_results == nullptr && m->texture_count != 0) {
        m->loader_results = static_cast<uint32_t*>(g_gs_context->current_allocator->allocate(size_t(m->texture_count) * 4, 16));
        if (m->loader_results == nullptr) return nullptr;
        std::memset(m->loader_results, 0xFF, size_t(m->texture_count) * 4);
        if (void* block = m->extra_block(0)) std::memcpy(block, &m->loader_results, sizeof(void*));
    }
    return m->loader_results;
}

void deliver(mesh_loader* l, uint32_t texture, int32_t id) {
    if (uint32_t* results = l->model->loader_results) results[texture] = uint32_t(id);
    ++l->texture_delivered;
}

int32_t find_step(mesh_loader* l) {
    cgs_model* m = cgs_model_find(l->model_key, l->registry << 28);
    if (m == nullptr) {
        l->state = kBuild;
        return -2;
    }
    l->model = m;
    l->result_handle = public_id(m);
    l->result_flags = kMeshLoaderFound;
    return finish(l);
}

int32_t build_step(mesh_loader* l) {
    const uint32_t flags = ((l->build_flags & 0x0FFFFFFFu) & ~kModelCheckTextureFile) | kMeshLoaderBuildFlags | l->registry << 28;
    cgs_model* m = cgs_model_find_or_create(l->data, l->data_size, l->folder, flags);
    if (m == nullptr) return end_request(l, kMeshLoaderFailed);
    l->model = m;
    l->result_handle = public_id(m);
    l->result_flags = kMeshLoaderBuilt;
    if (l->build_flags & kModelNoTextures) return finish(l);
    l->state = kOrder;
    return -2;
}

int32_t order_step(mesh_loader* l) {
    cgs_model* m = l->model;
    const uint32_t count = m->texture_count;
    if (count == 0) return finish(l);
    uint32_t* results = results_of(l);
    uint32_t total = count;
    if (total > kMeshLoaderTextureOrder) {
        // The order has room for 2,052 textures: the others keep the error texture.
        debug_print("mesh_loader: model has %u textures, only %u are loaded\n", count, kMeshLoaderTextureOrder);
        total = kMeshLoaderTextureOrder;
        if (results != nullptr)
            for (uint32_t i = total; i < count; ++i) results[i] = uint32_t(kMeshLoaderErrorTextureId);
    }
    uint64_t keys[kMeshLoaderTextureOrder];
    char path[kMeshLoaderPathChars];
    for (uint32_t i = 0; i < total; ++i) {
        l->texture_order[i] = uint16_t(i);
        if (const uint32_t found = cgs_texture_find(m->texture_keys[i], l->registry << 28)) {
            cgs_texture_release(found);
            keys[i] = kKeyRegistered;
            continue;
        }
        uint64_t key = kKeyOutsidePacks;
        if (!(texture_path(path, l->folder, m->texture_keys[i]) && pack_position(path, &key)) && l->alternate_folder[0] != 0 &&
            !(texture_path(path, l->alternate_folder, m->texture_keys[i]) && pack_position(path, &key)))
            key = kKeyOutsidePacks;
        keys[i] = key;
    }
    std::stable_sort(l->texture_order, l->texture_order + total, [&](uint16_t a, uint16_t b) { return keys[a] < keys[b]; });
    l->texture_total = total;
    l->texture_cursor = 0;
    l->texture_delivered = 0;
    l->state = kLoad;
    return -2;
}

// Takes the next textures of the order into an idle slot: textures that need no file settle at once.
void fill_slot(mesh_loader* l, mesh_loader_slot* s) {
    cgs_model* m = l->model;
    while (l->texture_cursor < l->texture_total && s->state.load(std::memory_order_acquire) == kSlotIdle) {
        const uint32_t t = l->texture_order[l->texture_cursor++];
        const uint32_t current = m->texture_handles[t];
        // Slots still holding the error texture the build put there are the ones to load.
        if (current != kErrorTextureHandle) {
            deliver(l, t, int32_t(current) - 1);
            continue;
        }
        if (const uint32_t found = cgs_texture_find(m->texture_keys[t], l->registry << 28)) {
            m->adopt_texture(t, found);
            deliver(l, t, int32_t(found) - 1);
            continue;
        }
        // "%s%s.dds" in the folder; a path that does not fit is refused, never cut.
        char path[kMeshLoaderPathChars], alternate[kMeshLoaderPathChars];
        alternate[0] = 0;
        bool ok = texture_path(path, l->folder, m->texture_keys[t]);
        const bool has_alternate = l->alternate_folder[0] != 0;
        uint64_t unused;
        if (ok && (l->build_flags & kModelCheckTextureFile)) {
            // Only packed files are read: the alternate folder's replaces a file outside the packs.
            if (!pack_position(path, &unused))
                ok = has_alternate && texture_path(path, l->alternate_folder, m->texture_keys[t]) &&
                     pack_position(path, &unused);
        } else if (ok && has_alternate && !texture_path(alternate, l->alternate_folder, m->texture_keys[t])) {
            alternate[0] = 0;
        }
        if (!ok || !slot_start(s, t, path, alternate)) deliver(l, t, kMeshLoaderErrorTextureId);
    }
}

int32_t load_step(mesh_loader* l) {
    cgs_model* m = l->model;
    for (mesh_loader_slot& s : l->slots) {
        switch (slot_step(l, &s)) {
            case slot_step_result::done:
                // The slot takes over the new texture's reference; the error texture's goes.
                m->adopt_texture(s.texture, uint32_t(s.texture_id + 1));
                deliver(l, s.texture, s.texture_id);
                break;
            case slot_step_result::failed: deliver(l, s.texture, kMeshLoaderErrorTextureId); break;
            default: break;
        }
        fill_slot(l, &s);
    }
    if (l->texture_delivered >= l->texture_total && l->slots[0].state.load() == kSlotIdle &&
        l->slots[1].state.load() == kSlotIdle) {
        l->result_flags |= kMeshLoaderTexturesDone;
        return finish(l);
    }
    return int32_t(l->result_flags | kMeshLoaderBusy);
}

int32_t step(mesh_loader* l) {
    switch (l->state) {
        case kFind: return find_step(l);
        case kBuild: return build_step(l);
        case kOrder: return order_step(l);
        case kLoad: return load_step(l);
        default: return -2;
    }
}

uint32_t process_main(uint64_t argument) {
    auto* l = reinterpret_cast<mesh_loader*>(argument);
    allocator_of(l)->thread_start();
    l->process_control.store(0, std::memory_order_release);
    for (;;) {
        semaphore_wait(l->process_semaphore);
        for (;;) {
            const int32_t control = l->process_control.load(std::memory_order_acquire);
            if (control == -1) {
                allocator_of(l)->thread_end();
                l->process_result.store(kMeshLoaderEnded, std::memory_order_release);
                return 0;
            }
            if (control == 1) {
                l->process_control.store(0, std::memory_order_release);
                break;
            }
            int32_t r;
            do {
                r = step(l);
            } while (r == -2 && l->state != kIdle);
            if (r == -2) break;  // nothing asked
            if (r < kMeshLoaderBusy) break;  // final: already published as the request ended
            l->process_result.store(r, std::memory_order_release);
            yield();
        }
    }
}

// Clears the request (the models' references are dropped by the caller).
void clear_request(mesh_loader* l) {
    l->data = nullptr;
    l->data_size = 0;
    l->build_flags = 0;
    l->folder[0] = l->alternate_folder[0] = 0;
    l->texture_total = l->texture_cursor = l->texture_delivered = 0;
    l->result_handle = -1;
    l->state = kIdle;
}

// A request whose final result is already out is over: the process thread is only a step from marking the
// loader idle, so a start or a cancel waits for that rather than taking the request for a running one.
// False while a request really runs.
bool wait_out_ended_request(mesh_loader* l) {
    if (l->state.load(std::memory_order_acquire) == kIdle) return true;
    const int32_t r = l->process_result.load(std::memory_order_acquire);
    if ((r & 0xFFFF) == kMeshLoaderBusy || r < kMeshLoaderFailed) return false;
    while (l->state.load(std::memory_order_acquire) != kIdle) yield();
    return true;
}

// What both starts share: refused while a request runs; the previous finished model goes.
bool begin_request(mesh_loader* l, const char* folder, const char* alternate, uint32_t flags, int32_t registry) {
    if (l == nullptr) return false;
    if (!wait_out_ended_request(l)) return false;
    if (l->process_result.load() == kMeshLoaderEnded) return false;
    // Folders that do not fit are refused rather than cut.
    const char* f = folder != nullptr ? folder : "";
    const char* a = alternate != nullptr ? alternate : "";
    if (std::strlen(f) >= kMeshLoaderPathChars || std::strlen(a) >= kMeshLoaderPathChars) return false;
    release_model(l->finished_model);
    l->finished_model = nullptr;
    std::memcpy(l->folder, f, std::strlen(f) + 1);
    std::memcpy(l->alternate_folder, a, std::strlen(a) + 1);
    l->registry = registry < 0 ? 0 : uint32_t(registry) & 15;
    l->build_flags = (flags & 0x0FFFFFFFu) | (l->registry << 28);
    return true;
}

}  // namespace mesh_loader_detail
}  // namespace

mesh_loader* mesh_loader_create(uint32_t id, isl_allocator* allocator) {
    using namespace mesh_loader_detail;
    if (g_gs_context == nullptr) return nullptr;
    isl_allocator* a = allocator != nullptr ? allocator : g_gs_context->current_allocator;
    void* memory = a->allocate(sizeof(mesh_loader), 128);
    if (memory == nullptr) return nullptr;
    std::memset(memory, 0, sizeof(mesh_loader));
    auto* l = new (memory) mesh_loader{};
    l->id = id;
    l->allocator = allocator;
    l->result_handle = -1;
    l->first_setting = 2000;
    l->last_result = kMeshLoaderBusy;
    for (mesh_loader_slot& s : l->slots) s.owner = l;
    l->worker_command.store(kCommandNone);
    l->worker_state.store(-1);
    l->worker_result.store(1);
    l->process_result.store(-3);
    l->process_control.store(-1);
    l->worker_semaphore = semaphore_create(0);
    l->process_semaphore = semaphore_create(0);
    if (l->worker_semaphore != 0 && l->process_semaphore != 0) {
        l->worker_thread = thread_create(&worker_main, reinterpret_cast<uint64_t>(l), "vqd::mesh_loader::worker",
                                         kThreadAnyProcessor, kThreadPriorityNormal, kStackBytes);
        if (l->worker_thread != 0)
            l->process_thread = thread_create(&process_main, reinterpret_cast<uint64_t>(l), "vqd::mesh_loader::process",
                                              kThreadAnyProcessor, kThreadPriorityNormal, kStackBytes);
    }
    if (l->worker_thread == 0 || l->process_thread == 0) {
        mesh_loader_delete(l);
        return nullptr;
    }
    while (l->worker_state.load(std::memory_order_acquire) != 0 || l->process_control.load(std::memory_order_acquire) != 0)
        sleep(1);
    return l;
}

void mesh_loader_delete(mesh_loader* l) {
    using namespace mesh_loader_detail;
    if (l == nullptr) return;
    if (l->process_thread != 0) mesh_loader_cancel(l);
    for (mesh_loader_slot& s : l->slots) slot_cancel(&s);
    release_model(l->finished_model);
    l->finished_model = nullptr;
    if (l->process_thread != 0) {
        l->process_control.store(-1, std::memory_order_release);
        semaphore_signal(l->process_semaphore);
        thread_join(l->process_thread);
    }
    if (l->worker_thread != 0) {
        while (l->worker_state.load(std::memory_order_acquire) != 0) yield();
        l->worker_slot = nullptr;
        l->worker_command.store(kCommandEnd, std::memory_order_release);
        l->worker_state.store(1, std::memory_order_release);
        semaphore_signal(l->worker_semaphore);
        thread_join(l->worker_thread);
    }
    semaphore_destroy(l->process_semaphore);
    semaphore_destroy(l->worker_semaphore);
    isl_allocator* a = l->allocator != nullptr ? l->allocator : g_gs_context->current_allocator;
    l->~mesh_loader();
    a->free(l);
}

int32_t mesh_loader_start_file(mesh_loader* l, const void* data, size_t size, const char* folder, uint32_t build_flags,
                               uint32_t creation_value, int32_t registry, const char* alternate_folder) {
    using namespace mesh_loader_detail;
    if (data == nullptr || !gmd_has_magic(data, size)) return kGsFail;
    if (!begin_request(l, folder, alternate_folder, build_flags, registry)) return kGsFail;
    l->data = static_cast<const uint8_t*>(data);
    l->data_size = size;
    l->creation_value = creation_value;
    std::memcpy(&l->model_key, l->data + 16, sizeof l->model_key);
    if (l->data[5] != 0) std::swap(l->model_key.bytes[0], l->model_key.bytes[1]);  // a big-endian file's sum
    l->result_handle = -1;
    l->result_flags = 0;
    l->state = kFind;
    l->process_result.store(kMeshLoaderBusy, std::memory_order_release);
    l->last_result = kMeshLoaderBusy;
    semaphore_signal(l->process_semaphore);
    return 0;
}

int32_t mesh_loader_start_model(mesh_loader* l, cgs_model* model, const char* folder, uint32_t build_flags,
                                int32_t registry, const char* alternate_folder) {
    using namespace mesh_loader_detail;
    if (model == nullptr || !begin_request(l, folder, alternate_folder, build_flags, registry)) return kGsFail;
    cgs_model_add_ref(model);
    l->model = model;
    l->model_key = model->name;
    l->creation_value = 0xFFFFFFFFu;
    l->result_handle = public_id(model);
    l->result_flags = kMeshLoaderBuilt;
    l->state = kOrder;
    l->process_result.store(int32_t(kMeshLoaderBuilt | kMeshLoaderBusy), std::memory_order_release);
    l->last_result = int32_t(kMeshLoaderBuilt | kMeshLoaderBusy);
    semaphore_signal(l->process_semaphore);
    return 0;
}

int32_t mesh_loader_poll(mesh_loader* l) {
    if (l == nullptr) return kMeshLoaderFailed;
    const int32_t r = l->process_result.load(std::memory_order_acquire);
    l->last_result = r;
    return r;
}

int32_t mesh_loader_take_model(mesh_loader* l) {
    if (l == nullptr) return -1;
    // While the request runs, its model pointer changes hands on the process thread at any moment (the
    // model becomes the finished one): only the id is read then, written before the first result that says
    // the model exists and kept until the caller's next start or cancel; the request's reference keeps the
    // model alive until then. Once the final result is out the process thread touches nothing more, so
    // the finished model (gone after a cancel or a drop) may be read.
    const int32_t r = l->process_result.load(std::memory_order_acquire);
    cgs_model* m = nullptr;
    if ((r & 0xFFFF) == kMeshLoaderBusy) {
        if ((uint32_t(r) & kMeshLoaderBuilt) == kMeshLoaderBuilt && l->result_handle >= 0)
            m = gs_model_from_handle(uint32_t(l->result_handle) + 1);
    } else if (r >= 0 && r <= 0xFFF) {
        m = l->finished_model;
    }
    if (m == nullptr) return -1;
    cgs_model_add_ref(m);
    return int32_t(m->handle);
}

void mesh_loader_cancel(mesh_loader* l) {
    using namespace mesh_loader_detail;
    if (l == nullptr) return;
    // A request that has just ended is let finish, so it keeps its model as one a moment later would.
    wait_out_ended_request(l);
    if (l->state == kIdle && (l->last_result & 0xFFFF) != kMeshLoaderBusy) return;
    l->process_control.store(1, std::memory_order_release);
    while (l->state != kIdle && l->process_control.load(std::memory_order_acquire) == 1) yield();
    l->process_control.store(0, std::memory_order_release);
    for (mesh_loader_slot& s : l->slots) slot_cancel(&s);
    l->last_result = l->process_result.load(std::memory_order_acquire);
    release_model(l->finished_model);
    l->finished_model = nullptr;
    release_model(l->model);
    l->model = nullptr;
    clear_request(l);
}

const uint32_t* mesh_loader_results(const cgs_model* model) { return model != nullptr ? model->loader_results : nullptr; }

}  // namespace vqd
