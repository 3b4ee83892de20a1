#include "engine/gs/shader_archive.h"

#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"

namespace vqd {

cgs_shader_archive* gs_shader_archive_create(const char*, uint32_t, isl_allocator*) {
    return nullptr;  // minimal for now
}

uint32_t gs_shader_archive_count(const cgs_shader_archive* archive) { return archive != nullptr ? archive->count : 0; }

uint64_t gs_shader_archive_effect(const cgs_shader_archive* archive, uint32_t i) {
    if (archive == nullptr || i >= archive->count || archive->effects[i] == nullptr) return 0;
    return archive->effects[i]->handle;
}

bool gs_shader_archive_done(const cgs_shader_archive* archive) { return archive != nullptr && archive->state != 0; }

bool gs_shader_archive_failed(const cgs_shader_archive* archive) {
    return archive != nullptr && (uint32_t(archive->state) & 0x80000000u) != 0;
}

void gs_shader_archive_release(cgs_shader_archive* archive) {
    if (archive == nullptr || g_gs_context == nullptr) return;
    for (uint32_t i = 0; i < archive->count; ++i)
        if (archive->effects[i] != nullptr) gs_release_effect(archive->effects[i]->handle);
    archive->count = 0;
    if (archive->effects != nullptr) g_gs_context->current_allocator->free(archive->effects);
    archive->effects = nullptr;
    archive->capacity = 0;
}

void gs_shader_archive_destroy(cgs_shader_archive* archive) {
    if (archive == nullptr || g_gs_context == nullptr) return;
    gs_shader_archive_release(archive);
    g_gs_context->current_allocator->free(archive);
}

}  // namespace vqd
