/*
 * Keeps one shader archive per counted holder and tears down the vertex buffers and effect of
 * particle geometry records. The synchronous open goes through close, load and register in that
 * order, and release falls back on the same close when the count reaches zero. Allocations for
 * archives and the freeing of geometry records both use the current allocator of the graphics
 * context.
 */
#include "engine/model/shader_archive_holder.h"

#include <initializer_list>
#include <new>

#include "engine/gs/effect_file.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/shader_archive.h"
#include "engine/system/file_request.h"
#include "engine/system/time.h"

namespace vqd {

namespace {
namespace shader_holder_detail {

isl_allocator* first_allocator() { return g_gs_context != nullptr ? g_gs_context->current_allocator : nullptr; }

}  // namespace shader_holder_detail
}  // namespace

uint32_t shader_archive_holder_register(const shader_archive_holder* holder) {
    if (holder == nullptr || holder->archive == nullptr) return 0;
    const uint32_t n = gs_shader_archive_count(holder->archive);
    uint32_t registered = 0;
    // An effect that is refused is only left out of the count; the loop goes on with the next one.
    for (uint32_t i = 0; i < n; ++i)
        if (gs_register_shader_constants(gs_shader_archive_effect(holder->archive, i)) >= 0) ++registered;
    return registered;
}

int32_t shader_archive_holder_open_into(shader_archive_holder* holder, const char* path) {
    if (holder == nullptr || path == nullptr) return kGsFail;
    // Closing comes before the path is tested, so a failed open leaves the holder empty instead of
    // keeping its earlier archive.
    shader_archive_holder_close(holder);
    if (file_exists(path)) holder->archive = gs_shader_archive_create(path, 0, shader_holder_detail::first_allocator());
    if (holder->archive == nullptr) return kGsFail;
    shader_archive_holder_register(holder);
    return 0;
}

shader_archive_holder* shader_archive_holder_open(const char* path) {
    // The count starts at 1, so the single release on the failure path below reaches zero and
    // frees the holder.
    auto* holder = new (std::nothrow) shader_archive_holder{1, nullptr};
    if (holder == nullptr) return nullptr;
    if (shader_archive_holder_open_into(holder, path) != 0) {
        shader_archive_holder_release(holder);
        return nullptr;
    }
    return holder;
}

// Blocks the calling thread despite the background load. It registers no effects;
// shader_archive_holder_register is a separate step here.
cgs_shader_archive* shader_archive_holder_open_async(shader_archive_holder* holder, const char* path) {
    if (holder == nullptr || path == nullptr) return nullptr;
    shader_archive_holder_close(holder);
    holder->archive = gs_shader_archive_create(path, kShaderArchiveAsyncFlags, shader_holder_detail::first_allocator());
    if (holder->archive == nullptr) return nullptr;
    while (!gs_shader_archive_done(holder->archive)) sleep(1);
    // Closing nulls the archive field, which is why the return below yields null for a failed
    // load.
    if (gs_shader_archive_failed(holder->archive)) shader_archive_holder_close(holder);
    return holder->archive;
}

void shader_archive_holder_close(shader_archive_holder* holder) {
    if (holder == nullptr || holder->archive == nullptr) return;
    gs_shader_archive_destroy(holder->archive);
    holder->archive = nullptr;
}

int32_t shader_archive_holder_release(shader_archive_holder* holder) {
    if (holder == nullptr) return 0;
    // A plain decrement, not atomic, so callers sharing a holder between threads must serialise
    // their releases.
    const int32_t left = --holder->reference_count;
    if (left == 0) {
        shader_archive_holder_close(holder);
        delete holder;
    }
    return left;
}

void particle_geometry_release_contents(particle_geometry_record* record) {
    if (record == nullptr) return;
    // The effect index is the effect's id, which a handle carries in bits 32-47.
    if (record->effect_index != 0) gs_release_effect(uint64_t(record->effect_index & 0xFFFF) << 32);
    // Iterating over the addresses of the two fields, not their values, lets the loop null them in
    // the record.
    for (cgs_vertex_buffer** b : {&record->first_vertex_buffer, &record->second_vertex_buffer}) {
        if (*b != nullptr) cgs_vertex_buffer_release(*b);
        *b = nullptr;
    }
}

// Frees only the record's memory. The count is not consulted and the contents are not released, so
// particle_geometry_release_contents has to run first.
void particle_geometry_free(particle_geometry_record* record) {
    if (record == nullptr || g_gs_context == nullptr) return;
    g_gs_context->current_allocator->free(record);
}

}  // namespace vqd
