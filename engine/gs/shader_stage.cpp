// The five stage registries share one shape, so one set of routines serves them, driven by a table of
// kinds (magic, id table, tree, handle shift, device call, object size).
#include "engine/gs/shader_stage.h"

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/path.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/input_layout.h"
#include "engine/gs/vertex_semantic.h"
#include "engine/model/vertex_decl.h"
#include "engine/system/critical_section.h"
#include "engine/system/csl_buffer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/reflection.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

using device_create = gpu::result (gpu::device::*)(const void*, size_t, gpu::shader**);

// One row per shader kind. The table number picks the slot table in the context, the shift places
// the slot within a handle, and header_size is the smallest block accepted.
struct kind_info {
    uint32_t magic;
    uint32_t table;
    uint32_t shift;
    size_t object_size;
    size_t header_size;
    device_create create;
};

// Indexed by the stage kind, so the order of rows must match the kGsStage constants. Vertex and
// geometry share shift 0, and pixel and hull share shift 16, so a handle alone does not tell its
// kind and callers must always pass it along.
constexpr kind_info kKinds[5] = {
    {kGsMagicVertex, kGsTableVertexShader, 0, sizeof(cgs_vertex_shader), kGsVertexStageHeaderSize,
     &gpu::device::create_vertex_shader},
    {kGsMagicPixel, kGsTablePixelShader, 16, sizeof(cgs_pixel_shader), kGsStageHeaderSize,
     &gpu::device::create_pixel_shader},
    {kGsMagicGeometry, kGsTableGeometryShader, 0, sizeof(cgs_geometry_shader), kGsStageHeaderSize,
     &gpu::device::create_geometry_shader},
    {kGsMagicHull, kGsTableHullShader, 16, sizeof(cgs_hull_shader), kGsStageHeaderSize,
     &gpu::device::create_hull_shader},
    {kGsMagicDomain, kGsTableDomainShader, 32, sizeof(cgs_domain_shader), kGsStageHeaderSize,
     &gpu::device::create_domain_shader},
};

// Reads byte by byte, so the block needs no alignment and the result does not depend on the host's
// byte order: 10 02 00 00 gives 0x210.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t rd64(const uint8_t* p) { return uint64_t(rd32(p)) | uint64_t(rd32(p + 4)) << 32; }

// The 16 identity bytes of a block, wrapped in a struct so that the tree can pass them by value.
struct identity_key {
    uint8_t bytes[16];
};
// Adapts stages to the AVL tree. The link sits inside the stage, so a stage must leave the tree
// before its memory is freed.
struct stage_tree_traits {
    using node_type = cgs_shader_stage;
    using key_type = identity_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static key_type key(const node_type* n) {
        key_type k;
        std::memcpy(k.bytes, n->identity, 16);
        return k;
    }
    // Four big-endian words compared unsigned: the bytes in order.
    static int compare(const key_type& k, const node_type* n) { return std::memcmp(k.bytes, n->identity, 16); }
};
using stage_tree = avl_tree<stage_tree_traits>;

struct stage_lock {
    critical_section section;
    stage_lock() { critical_section_init(&section); }
    ~stage_lock() { critical_section_delete(&section); }
};
// Built on first use, which C++ makes safe between threads, so the lock is ready whichever caller
// comes first.
stage_lock& lock_object() {
    static stage_lock lock;
    return lock;
}

// Incremented before use, so the first vertex shader gets 1. It is a plain integer and relies on
// the stage lock being held during creation.
uint32_t g_vertex_serial = 0;

// The slot tables are reached through the row's table number, the tree roots directly through the
// kind.
gs_slot_table& table_of(uint32_t kind) { return g_gs_context->tables[kKinds[kind].table]; }
uint64_t* stage_root_of(uint32_t kind) { return &g_gs_context->shader_roots[kind]; }

// Releases what a stage acquired; with a slot also its device shader, slot and tree node.
void destroy_stage(cgs_shader_stage* s, bool registered) {
    const uint32_t kind = s->kind;
    // Each pointer is tested because a creation can fail before all of them are set; the zero fill
    // in create_stage makes the unset ones null.
    if (kind == kGsStageVertex) {
        auto* v = static_cast<cgs_vertex_shader*>(s);
        if (v->declaration != nullptr) v->declaration->release();
        if (v->signature != nullptr) gs_release_input_signature(v->signature);
        if (v->bytecode.data != nullptr) g_gs_context->current_allocator->free(v->bytecode.data);
        v->output_count = 0;
    }
    if (s->shader != nullptr) s->shader->release();
    if (registered) {
        const uint32_t slot = uint32_t(s->handle >> kKinds[kind].shift) & 0xFFFF;
        table_of(kind).free_slot(slot - 1);
        // The search also records the path that erase needs. Comparing the result with s makes
        // sure that only this very object is unlinked, not another with the same identity.
        avl_path path;
        const identity_key key = stage_tree_traits::key(s);
        if (stage_tree::find(stage_root_of(kind), key, path) == s) stage_tree::erase(stage_root_of(kind), s, path);
    }
    // Comes last, because the kind, handle and identity used above are read from the object.
    g_gs_context->current_allocator->free(s);
}

// Appends the codes of reflected parameters (outputs of a vertex stage, inputs of a pixel stage).
void reflect_codes(const void* code, size_t size, bool outputs, uint8_t* list, uint32_t* count) {
    gpu::shader_reflection* r = nullptr;
    // Failed reflection leaves the list empty and is not reported, so the stage is still created.
    if (gpu::failed(gpu::reflect_shader(code, size, &r)) || r == nullptr) return;
    gpu::shader_desc desc;
    r->get_desc(&desc);
    const uint32_t n = outputs ? desc.output_parameters : desc.input_parameters;
    for (uint32_t i = 0; i < n; ++i) {
        gpu::signature_parameter_desc p;
        if (gpu::failed(outputs ? r->get_output_parameter_desc(i, &p) : r->get_input_parameter_desc(i, &p))) continue;
        const uint32_t c = gs_semantic_code(p.semantic_name, p.semantic_index);
        // The list holds 16 codes; the render backend reads no more, so further ones are dropped.
        if (c != 0 && *count < 16) list[(*count)++] = uint8_t(c);
    }
    r->release();
}

// Returns 0 when reflection fails. The count is narrowed to one byte.
uint8_t reflect_control_points(const void* code, size_t size) {
    gpu::shader_reflection* r = nullptr;
    if (gpu::failed(gpu::reflect_shader(code, size, &r)) || r == nullptr) return 0;
    gpu::shader_desc desc;
    r->get_desc(&desc);
    r->release();
    return uint8_t(desc.input_control_points);
}

// Builds a stage from a block, or shares the one that already has its identity. The order is
// validate, look up, allocate, take a slot, create the device shader and insert into the tree; 0
// means failure at any of these. It takes no lock itself, although it changes the slot table, the
// tree and the serial.
uint64_t create_stage(uint32_t kind, const void* data, size_t size) {
    const kind_info& k = kKinds[kind];
    const auto* b = static_cast<const uint8_t*>(data);
    // The fixed offsets read below are not checked again, so header_size must cover them. For a
    // vertex block they reach byte 384, the end of the format string.
    if (b == nullptr || g_gs_context == nullptr || size < k.header_size) return 0;
    if (rd32(b) != k.magic || rd32(b + 8) < kGsStageBlockVersion) return 0;
    avl_path path;
    identity_key key;
    std::memcpy(key.bytes, b + 32, 16);
    // A known identity returns the existing handle without comparing the code. Every successful
    // creation therefore adds one reference and needs its own release.
    if (cgs_shader_stage* found = stage_tree::find(stage_root_of(kind), key, path)) {
        ++found->reference_count;
        return found->handle;
    }
    const uint32_t code_at = rd32(b + 24), code_size = rd32(b + 28);
    // The range is tested by subtraction, because code_at + code_size could wrap around in 32
    // bits. With a size of 1000, an offset of 900 and a code size of 200, 200 exceeds the
    // remaining 100 and the block is refused.
    if (code_size == 0 || code_at > size || code_size > size - code_at) return 0;

    auto* s = static_cast<cgs_shader_stage*>(g_gs_context->current_allocator->allocate(k.object_size, 16));
    if (s == nullptr) return 0;
    // destroy_stage depends on this: pointers not yet set must be null when a later step fails.
    std::memset(static_cast<void*>(s), 0, k.object_size);
    s->reference_count = 1;
    s->kind = kind;
    if (kind == kGsStagePixel) static_cast<cgs_pixel_shader*>(s)->all_ones = ~0u;
    if (kind == kGsStageGeometry) static_cast<cgs_geometry_shader*>(s)->all_ones = ~0ull;
    if (kind == kGsStageHull) static_cast<cgs_hull_shader*>(s)->all_ones = ~0ull;
    if (kind == kGsStageDomain) static_cast<cgs_domain_shader*>(s)->all_ones = ~0ull;

    gs_slot_table& table = table_of(kind);
    const int32_t slot = table.alloc();
    // No slot was taken, so only the object itself has to go.
    if (slot < 0) {
        destroy_stage(s, false);
        return 0;
    }
    table.entries[slot] = reinterpret_cast<uintptr_t>(s);
    // Adding 1 keeps 0 free to mean failure. Table index 4 of a pixel shader becomes slot 5 and
    // handle 0x50000; the same index for a domain shader gives 0x500000000.
    s->handle = uint64_t(slot + 1) << k.shift;
    s->usage = rd64(b + 16);
    std::memcpy(s->identity, b + 32, 16);
    s->hash = rd32(b + 48);
    // Bits 32-35 of the usage word hold the count. A usage of 0x0000000300000000 gives 3 samplers,
    // read from bytes 64, 68 and 72.
    s->sampler_count = uint32_t(s->usage >> 32) & 0xF;
    if (s->sampler_count > 15) s->sampler_count = 15;
    for (uint32_t i = 0; i < s->sampler_count; ++i) s->samplers[i] = rd32(b + 64 + 4 * i);

    // Undoes a creation that has its slot but is not in the tree yet. It frees the slot itself and
    // passes false, so destroy_stage neither frees it again nor searches the tree.
    auto fail = [&]() -> uint64_t {
        table.free_slot(uint32_t(slot));
        s->handle = 0;
        destroy_stage(s, false);
        return 0;
    };

    auto* v = kind == kGsStageVertex ? static_cast<cgs_vertex_shader*>(s) : nullptr;
    const uint32_t* elements = nullptr;
    uint32_t element_words[32];
    bool has_format = false;
    if (v != nullptr) {
        v->serial = ++g_vertex_serial;
        // Copies the 32 codes into an aligned local array, since the block is only a run of bytes.
        for (uint32_t i = 0; i < 32; ++i) element_words[i] = rd32(b + 128 + 4 * i);
        elements = element_words;
        // One byte longer than the field, so a string that fills all 128 bytes still ends in a
        // zero.
        char format[129];
        std::memcpy(format, b + 256, 128);
        format[128] = 0;
        has_format = format[0] != 0;
        // The format string takes precedence over the element codes. A null declaration does not
        // stop the creation; it only leaves the default layout unset.
        v->declaration = has_format ? gs_vertex_decl_from_string(format)
                                   : gs_vertex_decl_from_element_codes(elements);
        v->signature = gs_find_input_signature(elements);
    }

    gpu::device* device = g_gs_context->swap_chain.device;
    // Calls the device method of this kind through the member pointer in its row. The code range
    // was checked against the block above.
    if (device == nullptr || gpu::failed((device->*k.create)(b + code_at, code_size, &s->shader))) return fail();

    if (v != nullptr) {
        // Called twice: without a target it only returns the packed size, and the second call
        // fills the buffer allocated from that size.
        const size_t packed = gs_pack_bytecode(nullptr, b + code_at, code_size);
        v->bytecode.data = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(packed ? packed : 1, 16));
        if (v->bytecode.data == nullptr) return fail();
        gs_pack_bytecode(v->bytecode.data, b + code_at, code_size);
        v->bytecode.packed_size = uint32_t(packed);
        // Rounded down to whole 32-bit words: 1003 bytes count as 1000.
        v->bytecode.unpacked_size = code_size & ~3u;
        if (has_format && v->declaration != nullptr && v->signature != nullptr) {
            // The declaration's id fills the low half and the signature's the high half, so ids 7
            // and 2 give 0x0000000200000007.
            v->default_key = uint64_t(v->declaration->id) | uint64_t(v->signature->id) << 32;
            v->default_layout = gs_find_input_layout(v->signature, v->default_key, v->declaration, v);
        }
        reflect_codes(b + code_at, code_size, true, v->output_codes, &v->output_count);
    } else if (kind == kGsStagePixel) {
        auto* p = static_cast<cgs_pixel_shader*>(s);
        reflect_codes(b + code_at, code_size, false, p->input_codes, &p->input_count);
        // Only a final code of 1 is dropped: codes 4, 7, 1 leave a count of 2, while a 1 further
        // forward stays. The count is tested first so that the index cannot go below zero.
        if (p->input_count != 0 && p->input_codes[p->input_count - 1] == 1) --p->input_count;
    } else if (kind == kGsStageHull) {
        static_cast<cgs_hull_shader*>(s)->control_points = reflect_control_points(b + code_at, code_size);
    }
    // Inserted last, so a lookup by identity finds only finished stages and the failure paths
    // above never have to unlink one.
    stage_tree::insert(stage_root_of(kind), s);
    return s->handle;
}

// Holds the lock across both lookup and insertion; otherwise two threads with the same block could
// both miss and build it twice.
uint64_t create_locked(uint32_t kind, const void* block, size_t size) {
    gs_stage_lock_enter();
    const uint64_t h = create_stage(kind, block, size);
    gs_stage_lock_leave();
    return h;
}

uint64_t load_stage(uint32_t kind, const char* path) {
    if (g_gs_context == nullptr || path == nullptr) return 0;
    csl_buffer* buffer = csl_buffer_load(path, 0x90000010u, g_gs_context->buffer_allocator);
    if (buffer == nullptr) return 0;
    char debug_name[64];
    path_get_part(debug_name, sizeof debug_name, path, kPathBaseName);
    // A buffer that did not become ready gives 0, and either way it is released right after. The
    // lock is held only for the creation, not while the file is read.
    const uint64_t h = buffer->state == 1 ? create_locked(kind, buffer->data, buffer->size) : 0;
    csl_buffer_release(buffer);
    // A loaded vertex or pixel shader is drawn with at once: its constant groups must be known. (The
    // other kinds' handles put their slots where these two keep theirs.)
    if (h != 0 && (kind == kGsStageVertex || kind == kGsStagePixel)) gs_register_shader_constants(h);
    return h;
}

// Resolves a handle to its stage, or null for a zero or out-of-range slot. The result is used
// under the stage lock, since a release on another thread could free it. A handle of another kind
// is not detected: its bits are simply looked up in this kind's table.
cgs_shader_stage* live(uint32_t kind, uint64_t handle) {
    if (g_gs_context == nullptr) return nullptr;
    return gs_shader_stage_get(kind, gs_shader_stage_slot(kind, handle));
}

// Returns the new count, or 0 when the handle names no stage.
uint32_t stage_add_ref(uint32_t kind, uint64_t handle) {
    gs_stage_lock_enter();
    cgs_shader_stage* s = live(kind, handle);
    const uint32_t n = s != nullptr ? ++s->reference_count : 0;
    gs_stage_lock_leave();
    return n;
}

// Returns the references left. 0 means either that the stage was destroyed or that the handle
// named none. Destruction happens inside the lock because it changes the slot table and the tree.
uint32_t release_stage(uint32_t kind, uint64_t handle) {
    gs_stage_lock_enter();
    cgs_shader_stage* s = live(kind, handle);
    uint32_t n = 0;
    if (s != nullptr) {
        n = --s->reference_count;
        if (n == 0) destroy_stage(s, true);
    }
    gs_stage_lock_leave();
    return n;
}

}  // namespace

void gs_stage_lock_enter() { critical_section_enter(&lock_object().section); }
void gs_stage_lock_leave() { critical_section_leave(&lock_object().section); }

// Extracts 16 bits at the kind's shift: 0x00050003 read as vertex gives slot 3, read as pixel slot
// 5. An unknown kind gives 0, which is no slot.
uint32_t gs_shader_stage_slot(uint32_t kind, uint64_t handle) {
    return kind < 5 ? uint32_t(handle >> kKinds[kind].shift) & 0xFFFF : 0;
}

cgs_shader_stage* gs_shader_stage_get(uint32_t kind, uint32_t slot) {
    if (kind >= 5 || slot == 0 || g_gs_context == nullptr) return nullptr;
    const gs_slot_table& t = table_of(kind);
    if (slot > t.capacity || t.entries == nullptr) return nullptr;
    return reinterpret_cast<cgs_shader_stage*>(static_cast<uintptr_t>(t.entries[slot - 1]));
}

// Generates the five public functions of one kind. The plain create form takes no lock, so its
// caller brackets it with gs_stage_lock_enter and gs_stage_lock_leave; the other four lock
// internally. The last parameter of the create forms is ignored.
#define GS_STAGE_OPERATIONS(name, kind)                                                                     \
    uint64_t gs_create_##name##_shader(const void* block, size_t size, const char*) {                      \
        return create_stage(kind, block, size);                                                             \
    }                                                                                                       \
    uint64_t gs_create_##name##_shader_locked(const void* block, size_t size, const char*) {               \
        return create_locked(kind, block, size);                                                            \
    }                                                                                                       \
    uint64_t gs_load_##name##_shader(const char* path) { return load_stage(kind, path); }                   \
    uint32_t gs_add_##name##_shader_ref(uint64_t handle) { return stage_add_ref(kind, handle); }                 \
    uint32_t gs_release_##name##_shader(uint64_t handle) { return release_stage(kind, handle); }

// The name only forms the function names, while the constant selects the row in kKinds, so the two
// must belong together on each line.
GS_STAGE_OPERATIONS(vertex, kGsStageVertex)
GS_STAGE_OPERATIONS(pixel, kGsStagePixel)
GS_STAGE_OPERATIONS(geometry, kGsStageGeometry)
GS_STAGE_OPERATIONS(hull, kGsStageHull)
GS_STAGE_OPERATIONS(domain, kGsStageDomain)

#undef GS_STAGE_OPERATIONS

}  // namespace vqd
