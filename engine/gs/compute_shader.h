// Compute-shader objects: every distinct "GSCS" blob becomes one reference-counted object, found again by
// the 16-byte name hash the blob carries and addressed by a 1-based handle from the compute slot table.
// Creation, references and release run under the shader-stage lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"

namespace plat::gpu {
class shader;
}

namespace vqd {

struct gs_slot_table;

constexpr uint32_t kGsComputeVersion = 0x50001;  // oldest accepted blob
constexpr size_t kGsComputeHeaderSize = 0x40;
constexpr uint32_t kGsDescribeCompute = 64;       // stage bit of a compute shader's description

// The device's compute shader as the object holds it.
struct cgs_compute_shader_holder {
    plat::gpu::shader* shader;
    uint64_t reserved;
};

struct cgs_compute_shader {
    int32_t ref_count;
    uint32_t handle;        // slot + 1; 0 while not registered
    uint64_t descriptor;    // bits 32-35: number of extra words
    uint32_t blob_value;
    uint32_t* extra_words;  // the blob's extra words, or null
    cgs_compute_shader_holder shader;
    avl_link link;          // node of the name tree
    uint8_t name_hash[16];

    static void construct(cgs_compute_shader* object);
    // The handle of the object for this blob (existing or new), 0 when refused; the caller holds the lock.
    static uint32_t create(const void* blob, size_t size, const char* name);
    // Takes a slot, copies the blob's fields, creates the device shader and enters the name tree: the
    // handle, or 0 (the slot is given back and the handle cleared).
    static uint32_t init(cgs_compute_shader* object, const void* blob, size_t size, const char* name);
    // Releases everything the object holds, not its own memory.
    static void destroy(cgs_compute_shader* object);
};

// Shader description record shared with the vertex and pixel stages' describe operation.
struct gs_shader_description {
    uint32_t stages;              // 2 vertex, 4 pixel, 64 compute
    uint64_t vertex_descriptor;
    uint64_t pixel_descriptor;
    uint64_t compute_descriptor;
    const void* vertex_format;
};

void cgs_compute_shader_holder_release(cgs_compute_shader_holder* holder);
// Creates the device's compute shader from bytecode into the holder; negative on failure.
int32_t gs_create_compute_shader_object(cgs_compute_shader_holder* holder, const void* bytecode, size_t size,
                                        void* linkage);

// Takes the lowest free slot for the object: its 1-based handle, or 0 when the table is full.
uint32_t gs_slot_table_take(gs_slot_table* table, void* object);
// Rebalances the compute-shader name tree after a new node was hung at the end of path (the search for
// its key): the tree's root word afterwards.
uint64_t gs_tree_rebalance_insert(uint64_t* root, const avl_path& path);

// Handles, each under the shader-stage lock. A blob is size bytes; its offsets are checked against that.
uint32_t gs_create_compute_shader(const void* blob, size_t size, const char* name);
uint32_t gs_load_compute_shader(const char* path);
uint32_t gs_compute_shader_add_ref(uint32_t handle);
// Drops a reference: the remaining count, 0 when destroyed or unknown.
uint32_t gs_release_compute_shader(uint32_t handle);
// 0 with the description filled, or E_FAIL for handle 0 or an unknown one (description zeroed).
int32_t gs_describe_compute_shader(gs_shader_description* description, uint32_t handle);
cgs_compute_shader* gs_find_compute_shader(const uint8_t* name_hash);
// The live object of a handle, or null.
cgs_compute_shader* gs_compute_shader_get(uint32_t handle);

}  // namespace vqd
