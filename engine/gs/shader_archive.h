// Shader archives: a ".par" archive of compiled effect files ("fxo") loaded whole, with one effect created
// from each member and kept until the archive is released; and the registration of a shader's constant
// groups with the render backend.
#pragma once

#include "engine/gs/constant_groups.h"

#include <cstdint>

namespace vqd {

class csl_buffer;
class isl_allocator;
struct cgs_effect;

constexpr int32_t kGsShaderArchiveLoading = 0;
constexpr int32_t kGsShaderArchiveLoaded = 1;
constexpr int32_t kGsShaderArchiveFailed = int32_t(0x80000000u);

struct cgs_shader_archive {
    int32_t state;          // 0 while loading, 1 loaded, 0x80000000 failed
    cgs_effect** effects;   // capacity entries, count of them in use
    uint32_t capacity;
    uint32_t count;
    csl_buffer* buffer;     // the file while it loads
};

// The archive of the file loaded with the load flags (0x70000: in the background), or null. Minimal for
// now: no archive is loaded (null).
cgs_shader_archive* gs_shader_archive_create(const char* path, uint32_t load_flags, isl_allocator* allocator);
uint32_t gs_shader_archive_count(const cgs_shader_archive* archive);
// The handle of effect i, 0 past the count.
uint64_t gs_shader_archive_effect(const cgs_shader_archive* archive, uint32_t i);
bool gs_shader_archive_done(const cgs_shader_archive* archive);
bool gs_shader_archive_failed(const cgs_shader_archive* archive);
// Releases every effect and empties the list; the object stays.
void gs_shader_archive_release(cgs_shader_archive* archive);
// Releases, then frees the object (from the graphics context's allocator); null does nothing.
void gs_shader_archive_destroy(cgs_shader_archive* archive);

// gs_register_shader_constants (constant_groups.h) enters a shader's constant groups into the render
// backend's tables.

}  // namespace vqd
