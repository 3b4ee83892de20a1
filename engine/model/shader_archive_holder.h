// The holder of the game's shader archive: loaded at start-up from "data/shader/vosk_shader_w64.par"
// with every effect it holds registered with the render backend, closed at teardown. Beside it, the release
// and free routines of the shared geometry record that particle sources use.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_shader_archive;
struct cgs_vertex_buffer;

constexpr const char* kShaderArchiveFolder = "data/shader/%s";
constexpr const char* kShaderArchiveName = "vosk_shader_w64.par";
constexpr uint32_t kShaderArchiveAsyncFlags = 0x70000;

struct shader_archive_holder {
    int32_t reference_count;
    cgs_shader_archive* archive;  // null when none
};

// A holder with the archive of the path and its effects registered, or null when no archive was loaded
// (the path does not exist or the archive failed).
shader_archive_holder* shader_archive_holder_open(const char* path);
// The same into a given holder (a previous archive is closed first): 0, or E_FAIL when none was loaded.
int32_t shader_archive_holder_open_into(shader_archive_holder* holder, const char* path);
// Loads in the background and waits, sleeping 1 ms between checks, until the load has ended; the
// archive, or null (a failed archive is released and the holder keeps none).
cgs_shader_archive* shader_archive_holder_open_async(shader_archive_holder* holder, const char* path);
// Registers the holder's effects in index order; the number the render backend took.
uint32_t shader_archive_holder_register(const shader_archive_holder* holder);
// Releases the archive when there is one; the holder stays.
void shader_archive_holder_close(shader_archive_holder* holder);
// Drops a reference; at 0 the holder is closed and freed. The remaining count.
int32_t shader_archive_holder_release(shader_archive_holder* holder);

// The geometry record particle sources share.
struct particle_geometry_record {
    int32_t reference_count;
    uint32_t effect_index;        // the effect the record holds a reference on; 0 when none
    void* effect;                 // the effect's state record
    int64_t limit;                // 0x7FFFFFFF on creation
    cgs_vertex_buffer* first_vertex_buffer;
    cgs_vertex_buffer* second_vertex_buffer;
};

// Drops the effect reference and queues each vertex buffer for deferred release, clearing the fields.
void particle_geometry_release_contents(particle_geometry_record* record);
// Returns the record to the graphics context's first allocator; null does nothing.
void particle_geometry_free(particle_geometry_record* record);

}  // namespace vqd
