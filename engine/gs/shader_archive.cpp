/*
 * Creates effects from the "fxo" members of an archive held in memory and keeps them in a list
 * until release. Creating an archive object loads the file into a buffer, and the scan mounts that
 * buffer, passes each effect member through one shared read buffer and unmounts it again. The
 * file's bytes are needed only during the scan; afterwards the list of effects and the state are
 * what callers query. Memory for the object, the list and the read buffer comes from the graphics
 * context, so the functions that allocate or free test that it exists first.
 */
#include "engine/gs/shader_archive.h"

#include <cstring>

#include "engine/base/path.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/debug_output.h"
#include "engine/system/par_archive.h"

namespace vqd {

namespace {
namespace shader_archive_impl {

// Looks the allocator up at each call and does not test the context, so callers do that first.
// Memory taken in one function and freed in another relies on the same allocator being current
// both times.
isl_allocator* context_allocator() { return g_gs_context->current_allocator; }

// The effect object behind a creation result (effect slot in bits 32-47), or null.
cgs_effect* effect_of(uint64_t handle) {
    // Slots count from 1, so 0 can mean no effect: a handle of 0x0000000300000000 gives slot 3,
    // which is entries[2].
    const uint32_t slot = uint32_t(handle >> 32) & 0xFFFF;
    const gs_slot_table& t = g_gs_context->tables[kGsTableEffect];
    if (slot == 0 || slot > t.capacity) return nullptr;
    return reinterpret_cast<cgs_effect*>(static_cast<uintptr_t>(t.entries[slot - 1]));
}

}  // namespace shader_archive_impl
}  // namespace

namespace sai = shader_archive_impl;

int32_t gs_shader_archive_scan(cgs_shader_archive* archive, csl_buffer* buffer) {
    if (archive == nullptr || g_gs_context == nullptr) return kGsFail;
    // A missing or empty buffer counts as a failed mount, so both take the same exit below.
    const uint32_t mounted = buffer != nullptr && buffer->data != nullptr
                                 ? archive_mount(kGsShaderArchiveMount, buffer->data, buffer->size, 0,
                                                 kArchiveOnMemory | kArchiveNoTree)
                                 : 0;
    if (mounted == 0) {
        archive->state = kGsShaderArchiveFailed;
        return kGsFail;
    }
    csl_archive* arc = archive_acquire(mounted);
    int32_t result = arc != nullptr ? 0 : kGsFail;
    // Counts all root members, whatever their extension, so it is an upper bound for the effects.
    const uint32_t n = arc != nullptr ? arc->file_count(0) : 0;
    if (n > 0) {
        archive->effects = static_cast<cgs_effect**>(sai::context_allocator()->allocate(sizeof(cgs_effect*) * n, 8));
        if (archive->effects == nullptr) result = kGsFail;
    }
    if (archive->effects != nullptr) {
        archive->capacity = n;
        // Member sizes come from the file: one past any real effect is refused rather than allocated.
        uint32_t largest = 0;
        // One buffer serves all members, so the largest accepted size is found first. Members of
        // 100 and 4000 bytes beside one over the limit give 4000.
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t size = arc->file_size(arc->child_file(0, i));
            if (size > largest && size <= kGsShaderArchiveMemberLimit) largest = size;
        }
        // With no usable size one byte is still requested, so a null result can only mean that the
        // allocation failed.
        auto* read = static_cast<uint8_t*>(sai::context_allocator()->allocate(largest ? largest : 1, 16));
        archive->read_buffer_size = largest;
        if (read == nullptr) result = kGsFail;
        // A failing member sets the result and the loop goes on, so later members still get their
        // effects.
        for (uint32_t i = 0; read != nullptr && i < n; ++i) {
            char name[kParNameBytes + 1] = {};
            char extension[kParNameBytes + 1] = {};
            arc->child_file_name(0, i, name, sizeof name);
            path_get_part(extension, int32_t(sizeof extension), name, kPathExtension | kPathLowerCase);
            if (std::strcmp(extension, "fxo") != 0) continue;
            const uint32_t file = arc->child_file(0, i);
            const uint32_t size = arc->file_size(file);
            if (size > kGsShaderArchiveMemberLimit) {
                debug_print("shader archive: member \"%s\" claims %u bytes; refused\n", name, size);
                result = kGsFail;
                continue;
            }
            // A member that does not deliver all its bytes is a bad effect, not a shorter one.
            const uint32_t got = size != 0 ? arc->read_file(file, read, largest) : 0;
            const uint64_t handle = got == size && size != 0 ? gs_create_effect_from_memory(read, size) : 0;
            cgs_effect* effect = handle != 0 ? sai::effect_of(handle) : nullptr;
            if (effect == nullptr) {
                // The handle exists but its slot yields no object, so the reference is given back
                // here; nothing in the list would release it later.
                if (handle != 0) gs_release_effect(handle);
                result = kGsFail;
                continue;
            }
            // The count moves only on success, which keeps the entries below it gapless and
            // non-null even when members were skipped.
            archive->effects[archive->count++] = effect;
        }
        if (read != nullptr) sai::context_allocator()->free(read);
    }
    if (arc != nullptr) arc->release();
    archive_unmount(mounted);
    // An archive without any "fxo" member ends up loaded with a count of 0.
    archive->state = result == 0 ? kGsShaderArchiveLoaded : kGsShaderArchiveFailed;
    return result;
}

int32_t gs_shader_archive_load(cgs_shader_archive* archive, const char* path, uint32_t load_flags,
                               isl_allocator* allocator) {
    if (archive == nullptr || path == nullptr || g_gs_context == nullptr) return kGsFail;
    // Only the whole-file form is offered: the archive is scanned before this returns.
    csl_buffer* buffer = csl_buffer_load(path, load_flags & ~kBufferBackground,
                                         allocator != nullptr ? allocator : sai::context_allocator());
    if (buffer == nullptr) return kGsFail;
    // These early exits leave the archive's state alone; only the scan writes it, so the return
    // value reports the failure.
    if (buffer->state != kBufferReady) {
        csl_buffer_release(buffer);
        return kGsFail;
    }
    archive->buffer = buffer;
    const int32_t result = gs_shader_archive_scan(archive, buffer);
    // Cleared before the buffer is released, so a later gs_shader_archive_release does not release
    // it a second time.
    archive->buffer = nullptr;
    csl_buffer_release(buffer);
    return result;
}

cgs_shader_archive* gs_shader_archive_create(const char* path, uint32_t load_flags, isl_allocator* allocator) {
    if (g_gs_context == nullptr) return nullptr;
    auto* archive = static_cast<cgs_shader_archive*>(sai::context_allocator()->allocate(sizeof(cgs_shader_archive), 16));
    if (archive == nullptr) return nullptr;
    // The scan appends at count and tests the effects pointer even when it allocated none, so both
    // must start at zero.
    std::memset(archive, 0, sizeof *archive);
    // All or nothing: one bad member makes the load fail, and the destroy call then also releases
    // the effects that were created.
    if (gs_shader_archive_load(archive, path, load_flags, allocator) != 0) {
        gs_shader_archive_destroy(archive);
        return nullptr;
    }
    return archive;
}

uint32_t gs_shader_archive_count(const cgs_shader_archive* archive) { return archive != nullptr ? archive->count : 0; }

uint64_t gs_shader_archive_effect(const cgs_shader_archive* archive, uint32_t i) {
    if (archive == nullptr || i >= archive->count || archive->effects[i] == nullptr) return 0;
    return archive->effects[i]->handle;
}

// True for a failed archive as well as a loaded one, since both states are non-zero.
bool gs_shader_archive_done(const cgs_shader_archive* archive) { return archive != nullptr && archive->state != 0; }

// Tests the top bit: 0x80000000 counts as failed, 0 and 1 do not.
bool gs_shader_archive_failed(const cgs_shader_archive* archive) {
    return archive != nullptr && (uint32_t(archive->state) & 0x80000000u) != 0;
}

void gs_shader_archive_release(cgs_shader_archive* archive) {
    if (archive == nullptr || g_gs_context == nullptr) return;
    if (archive->buffer != nullptr) {
        csl_buffer_release(archive->buffer);
        archive->buffer = nullptr;
    }
    // Each listed effect holds one reference from its creation, given back here before the list
    // that names it is freed.
    for (uint32_t i = 0; i < archive->count; ++i)
        if (archive->effects[i] != nullptr) gs_release_effect(archive->effects[i]->handle);
    archive->count = 0;
    if (archive->effects != nullptr) sai::context_allocator()->free(archive->effects);
    archive->effects = nullptr;
    archive->capacity = 0;
}

void gs_shader_archive_destroy(cgs_shader_archive* archive) {
    if (archive == nullptr || g_gs_context == nullptr) return;
    gs_shader_archive_release(archive);
    sai::context_allocator()->free(archive);
}

}  // namespace vqd
