// The model loader: brings a model and its textures into memory in the background. A request names a
// prepared model file or an existing model object; the loader finds or builds the model in the model
// registry, then reads every texture the model still lacks, two files at a time in pack order, and has
// them made into textures by its worker, one at a time. The caller polls for the outcome. Two threads do
// the work: "vqd::mesh_loader::process" steps the request, "vqd::mesh_loader::worker" makes textures.
// One loader serves one request at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/gs/gs_context.h"

namespace vqd {

class csl_buffer;
class isl_allocator;
struct cgs_model;

constexpr uint32_t kMeshLoaderTextureOrder = 2052;  // textures a model may have for the loader
constexpr uint32_t kMeshLoaderPathChars = 260;
constexpr uint32_t kMeshLoaderBuildFlags = 0x102808;  // one extension block, options 0x2000 and 0x800, no textures

// Poll results besides a model id (0-0xFFF): busy results carry 0x1000 in their low 16 bits and the
// result flags above.
constexpr int32_t kMeshLoaderBusy = 0x1000;
constexpr int32_t kMeshLoaderFailed = -1;
constexpr int32_t kMeshLoaderEnded = -5;
constexpr uint32_t kMeshLoaderFound = 0x30000000;     // the model was in the registry
constexpr uint32_t kMeshLoaderBuilt = 0x20000000;     // the model was built or given
constexpr uint32_t kMeshLoaderTexturesDone = 0x10000000;

// Public texture ids (internal handle - 1): the error texture is id 3 (internal handle 4).
constexpr int32_t kMeshLoaderErrorTextureId = 3;
// How long a texture slot keeps asking for a buffer to read into before its texture takes the error
// texture: memory other loads hold comes free within that, and a file that can never fit must not keep
// its model loading for ever (a setting so tests can shorten it).
inline uint32_t g_MeshLoaderNoBufferPatienceMs = 2000;

struct mesh_loader;

// One of the two file slots: a texture file being read, then made into a texture by the worker.
struct mesh_loader_slot {
    mesh_loader* owner;
    std::atomic<uint32_t> state;        // 0 idle, 2 reading, 3 waiting for the worker, 4 worker creating
    std::atomic<int32_t> read_result;   // 0 pending, 1 read, -1 failed (written by the read's completion)
    std::atomic<uint32_t> worker_busy;
    int32_t worker_result;
    csl_buffer* buffer;
    uint32_t texture;                   // the model texture it loads
    int32_t texture_id;                 // what the worker made (-1 none)
    char path[kMeshLoaderPathChars];
    char alternate[kMeshLoaderPathChars];  // tried when the path cannot be read; empty when none
    int64_t no_buffer_since;            // counter value of the first read that found no buffer (0 none)
};

struct mesh_loader {
    uint32_t id;
    std::atomic<uint32_t> state;    // 0 idle, 1 find, 2 build, 3 order textures, 4 load textures
    const uint8_t* data;            // the prepared model file of the request (null for a model object)
    size_t data_size;
    uint32_t build_flags;           // the request's flags with the registry number in bits 28-31
    uint32_t creation_value;
    uint32_t registry;              // 0-15
    int32_t result_handle;          // public model id of the result (-1 none)
    uint32_t result_flags;
    cgs_model* model;               // referenced model being loaded
    uint32_t texture_total;
    uint32_t texture_cursor;        // next place in the texture order
    uint32_t texture_delivered;     // textures whose result is in
    int32_t last_result;
    gs_name_key model_key;
    char folder[kMeshLoaderPathChars];
    char alternate_folder[kMeshLoaderPathChars];
    uint32_t worker_thread, worker_semaphore, process_thread, process_semaphore;
    std::atomic<int32_t> process_result;   // -3 before start, 0x1000 busy, the result, -5 ended
    std::atomic<int32_t> process_control;  // -1 before start, 0 run, 1 abandon the request, -1 end
    cgs_model* finished_model;             // the last finished request's model, until the next start or poll
    isl_allocator* allocator;
    std::atomic<int32_t> worker_command;   // 0 none, 2 make a texture, -1 end
    std::atomic<int32_t> worker_state;     // -1 before start, 0 waiting, 1 busy, -2 ended
    std::atomic<int32_t> worker_result;    // 0 made, E_FAIL failed, 1 nothing done
    mesh_loader_slot* worker_slot;
    mesh_loader_slot slots[2];
    uint16_t texture_order[kMeshLoaderTextureOrder];
    int32_t first_setting;  // 2,000 at creation; its owner raises it for heavy loading and puts it back
};

// A loader with both threads running (memory from the allocator, or the graphics context's first); null
// when it or a thread cannot be made.
mesh_loader* mesh_loader_create(uint32_t id, isl_allocator* allocator = nullptr);
// Cancels what runs, ends both threads and frees the loader.
void mesh_loader_delete(mesh_loader* loader);
// Starts a request from prepared model data (its bytes stay the caller's until the request ends). Folders
// may be null; registry -1 means 0. 0, or E_FAIL while a request runs or for data without "GSGM".
int32_t mesh_loader_start_file(mesh_loader* loader, const void* data, size_t size, const char* folder,
                               uint32_t build_flags, uint32_t creation_value, int32_t registry,
                               const char* alternate_folder);
// Starts loading the missing textures of a model object. 0, or E_FAIL while a request runs.
int32_t mesh_loader_start_model(mesh_loader* loader, cgs_model* model, const char* folder, uint32_t build_flags,
                                int32_t registry, const char* alternate_folder);
// The request's state: a model id when finished, -1 failed, -5 ended, or a busy result.
int32_t mesh_loader_poll(mesh_loader* loader);
// The model handle (model id + 1) of the request once its model exists (a busy result with the built flag
// or a finished id), with one more reference on it; -1 before that. Safe from the caller's thread while the
// loader's threads still run the request: only what is fixed once the model exists is read.
int32_t mesh_loader_take_model(mesh_loader* loader);
// Abandons the request that runs: its files are closed and the loader is idle again.
void mesh_loader_cancel(mesh_loader* loader);

// The loader result table of a model (one public texture id per model texture), or null.
const uint32_t* mesh_loader_results(const cgs_model* model);

}  // namespace vqd
