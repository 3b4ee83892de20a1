// Reference-counted buffer objects handed around by the render backend and the model code: constant
// buffers, vertex buffers (which may carry an index buffer), index buffers and read-write buffers for
// compute work. The last release off the device's thread is deferred to the release queue.
#pragma once

#include <cstdint>

#include "engine/gs/buffer_view.h"

namespace plat::gpu {
class object;
}  // namespace plat::gpu

namespace vqd {

struct cgs_model;

// Buffer kind words: usage in bits 0-2, CPU access in 3-4, bind flags in 8-15, view kind in 28-31.
constexpr uint32_t kGsKindPooledConstant = 0x40A;
constexpr uint32_t kGsKindConstant = 0x420;
constexpr uint32_t kGsKindDynamicVertex = 0x10A;
constexpr uint32_t kGsKindDynamicIndex = 0x20A;
constexpr uint32_t kGsKindImmutableVertex = 0x101;
constexpr uint32_t kGsKindImmutableIndex = 0x201;
constexpr uint32_t kGsKindStaging = 0x3B;
constexpr uint32_t kGsKindReadOnly = 0x801;
constexpr uint32_t kGsKindReadWrite = 0x8820;
constexpr uint32_t kGsKindReadWriteVertex = 0x8920;
constexpr uint32_t kGsConstantPooledFlag = 0x20000;

// Read-write view kinds: "RW" in the top two bytes.
constexpr uint32_t kGsRwStructured = 0x52570000;
constexpr uint32_t kGsRwCounter = 0x52570001;
constexpr uint32_t kGsRwAppend = 0x52570002;
constexpr uint32_t kGsRwRaw = 0x52570003;
constexpr uint32_t kGsRwStaging = 0x52570004;
constexpr uint32_t kGsRwVertex = 0x52570005;
constexpr uint32_t kGsRwReadOnly = 0x52570006;

// Head shared by every buffer object.
struct gs_buffer_head {
    uint32_t reference_count;
    uint32_t lock;  // the map lock (reader/writer word)
    uint32_t kind;
    uint32_t size;
    uint64_t self;  // own address in bits 0-47, a tag above
    cgs_gpu_buffer* inner_pointer;
    cgs_gpu_buffer inner;
};

struct cgs_constant_buffer : gs_buffer_head {
    uint32_t flags;
};

struct cgs_index_buffer : gs_buffer_head {
    uint32_t count;
};

struct cgs_vertex_buffer : gs_buffer_head {
    uint64_t format;
    uint32_t count;
    uint32_t stride;
    uint32_t reserved_ones;
    uint32_t reserved_zero;
    cgs_index_buffer* index_buffer;  // released with the vertex buffer
    cgs_model* model;                // the model whose vertex data this is; null for other buffers

    // The reference count as the releasing thread last published it.
    uint32_t ref_count() const;
};

struct cgs_rw_buffer : gs_buffer_head {
    uint32_t count;
    uint32_t element_size;
    uint32_t flags;  // bit 0 typed
    uint32_t reserved_ones;
};

// Bytes of one vertex of a 64-bit vertex-format word; 0 for an invalid word.
uint32_t gs_vertex_format_stride(uint64_t format);
// Element size of a format word allowed for a typed read-write buffer; 0 for any other word.
uint32_t gs_typed_rw_element_size(uint32_t format_word);

// Names a GPU object for debugging tools; a null or empty name removes it.
void gs_set_debug_name(plat::gpu::object* object, const char* name);
// The name given, or an empty text (size: the room of out, terminator included).
void gs_debug_name(const plat::gpu::object* object, char* out, uint32_t size);
// Names the record's GPU buffer for debugging tools; a null or empty name removes it.
void gs_buffer_set_debug_name(cgs_gpu_buffer* buffer, const char* name);
// The name given, or an empty text (size: the room of out, terminator included).
void gs_buffer_debug_name(const cgs_gpu_buffer* buffer, char* out, uint32_t size);

cgs_constant_buffer* cgs_constant_buffer_create(uint32_t size, uint32_t kind, uint32_t flags, const void* data);
uint32_t cgs_constant_buffer_release(cgs_constant_buffer* buffer);

cgs_vertex_buffer* cgs_vertex_buffer_create(uint64_t format, uint32_t count, uint32_t kind, uint32_t flags,
                                            const void* data);
uint32_t cgs_vertex_buffer_addref(cgs_vertex_buffer* buffer);
uint32_t cgs_vertex_buffer_release(cgs_vertex_buffer* buffer);

// count 16-bit indices. Kind 0x3B makes a staging buffer (CPU read and write, the flags' bits 28-31
// kept); other kinds are ORed with the flags.
cgs_index_buffer* cgs_index_buffer_create(uint32_t count, uint32_t kind, uint32_t flags, const void* data);
// Adds a reference under the index-buffer lock; the new count.
uint32_t cgs_index_buffer_addref(cgs_index_buffer* buffer);
uint32_t cgs_index_buffer_release(cgs_index_buffer* buffer);

// size_or_format: the element size, or the format word when bit 0 of the flags asks for a typed buffer.
cgs_rw_buffer* cgs_rw_buffer_create(uint32_t count, uint32_t size_or_format, uint32_t view_kind, uint32_t flags,
                                    const void* data);
uint32_t cgs_rw_buffer_release(cgs_rw_buffer* buffer);

}  // namespace vqd
