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

// The largest member a scan reads (64 MiB); sizes come from the file, so a larger claim is refused.
constexpr uint32_t kGsShaderArchiveMemberLimit = 64u << 20;
constexpr int32_t kGsShaderArchiveLoading = 0;
constexpr int32_t kGsShaderArchiveLoaded = 1;
constexpr int32_t kGsShaderArchiveFailed = int32_t(0x80000000u);

struct cgs_shader_archive {
    int32_t state;          // 0 while loading, 1 loaded, 0x80000000 failed
    cgs_effect** effects;   // capacity entries, count of them in use
    uint32_t capacity;
    uint32_t count;
    csl_buffer* buffer;     // the file while it loads
    uint32_t read_buffer_size;  // bytes of the scan's read buffer (the largest root member)
};

constexpr const char* kGsShaderArchiveMount = "_shader_archive_";

// The archive of the file, or null when the file is missing, is no archive or holds an "fxo" member that
// is no valid effect. The file is read whole before this returns (a background flag is ignored).
cgs_shader_archive* gs_shader_archive_create(const char* path, uint32_t load_flags, isl_allocator* allocator);
// Reads the file and scans it: 0, or E_FAIL.
int32_t gs_shader_archive_load(cgs_shader_archive* archive, const char* path, uint32_t load_flags,
                               isl_allocator* allocator);
// Mounts the buffer for the scan and creates an effect from every root member with the extension "fxo":
// 0, or E_FAIL (state failed) when the mount or an effect fails; the other effects are kept.
int32_t gs_shader_archive_scan(cgs_shader_archive* archive, csl_buffer* buffer);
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
