/*
 * Creates, counts and frees the buffer objects that pair a shared head with an embedded GPU buffer
 * record. A create function works out the element size and the kind word, takes zeroed memory from
 * the context's current allocator and has the GPU side built into the inner record; if that fails,
 * the memory goes back and the caller gets null. A release first offers the object to the release
 * queue, and otherwise drops the count under its type's lock and frees the object at zero. The
 * graphics context must exist while objects are counted, since the locks live in it.
 */
#include "engine/gs/gpu_buffer.h"

#include <atomic>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/release_queue.h"
#include "engine/system/critical_section.h"
#include "engine/system/lock_word.h"
#include "engine/system/thread_index.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {

constexpr uint64_t kBufferAddressMask = 0x0000FFFFFFFFFFFFull;
constexpr uint16_t kSelfTag = 0x4246;  // "FB"

// The object starts zeroed with one reference, which belongs to the caller. inner_pointer and self
// depend on its own address, so it must stay where it was allocated and can't be copied by value.
template <typename T>
T* allocate_object() {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->swap_chain.device == nullptr) return nullptr;
    auto* o = static_cast<T*>(c->current_allocator->allocate(sizeof(T), 16));
    if (o == nullptr) return nullptr;
    std::memset(static_cast<void*>(o), 0, sizeof(T));
    o->reference_count = 1;
    // The tag fills the 16 bits above a 48-bit address: 0x7F0012345670 becomes 0x42467F0012345670.
    o->self = (reinterpret_cast<uintptr_t>(o) & kBufferAddressMask) | uint64_t(kSelfTag) << 48;
    o->inner_pointer = &o->inner;
    return o;
}

// Bytes of one normal, tangent or binormal in its encoding.
constexpr uint32_t kVectorBytes[4] = {12, 8, 4, 4};

// Half floats are accepted in twos and fours, which keeps the size a multiple of four bytes; a
// count of 1 or 3 gives 0, which the callers read as an invalid format.
uint32_t float_or_half(uint32_t count, bool half) {
    if (!half) return 4 * count;
    return count == 2 || count == 4 ? 2 * count : 0;
}

// Bytes of a colour or blend weights: 0 floats, 1 half floats, 3 bytes; 2 invalid (0).
uint32_t encoded_bytes(uint32_t count, uint32_t encoding) {
    switch (encoding) {
        case 0: return 4 * count;
        case 1: return float_or_half(count, true);
        // The byte encoding takes four bytes even when fewer weights are in use.
        case 3: return 4;
        default: return 0;
    }
}

// The low two bits pick the component count and the next two the encoding: 0 is two floats (8
// bytes), 4 is two half floats (4 bytes), and 5 is three half floats, which is invalid.
uint32_t texcoord_bytes(uint32_t descriptor) {
    static constexpr uint32_t kComponents[4] = {2, 3, 4, 1};
    const uint32_t n = kComponents[descriptor & 3];
    switch ((descriptor >> 2) & 3) {
        case 0: return 4 * n;
        case 1: return float_or_half(n, true);
        default: return 4;
    }
}

struct typed_format {
    uint32_t word;
    uint32_t size;
};
// A typed read-write buffer needs a word from this list, compared in full.
constexpr typed_format kTypedFormats[] = {
    {0x80300287, 12}, {0x80304288, 12}, {0x80308286, 12}, {0x811013AA, 4}, {0x811053AB, 4},
    {0x811090A2, 4},  {0x811093A9, 4},  {0x81200791, 8},  {0x81204792, 8}, {0x8120848A, 8},
    {0x81208790, 8},  {0x81400083, 16}, {0x81404084, 16}, {0x81408082, 16},
};

// Drops one reference under the type's lock; at zero the finish step releases the GPU side.
template <typename T, typename Lock, typename Unlock, typename Finish>
uint32_t release_counted(T* o, Lock lock, Unlock unlock, Finish finish) {
    // The count is copied while the lock is held, and the object is torn down after the lock is
    // let go: at zero no counted reference is left, and the finish step can take another type's
    // lock without nesting the two.
    lock();
    const uint32_t left = --o->reference_count;
    unlock();
    if (left == 0) {
        finish(o);
        cgs_gpu_buffer& inner = o->inner;
        gs_buffer_core_release(&inner);
        gs_free(o);
    }
    return left;
}

uint32_t* lock_word(uint32_t n) { return g_gs_context->lock(n); }

}  // namespace

// Walks the word from its low bits up and adds the bytes of the attributes it finds; an invalid
// field ends it with 0. For example, 0x10000403 has three position floats (12), a three-float
// vector (12) and one texture set without a descriptor (8), which makes 32.
uint32_t gs_vertex_format_stride(uint64_t f) {
    uint32_t stride = 0;
    const uint32_t pos = f & 7;
    if (pos > 4) return 0;
    if (pos != 0) {
        const uint32_t b = float_or_half(pos, (f >> 3) & 1);
        if (b == 0) return 0;
        stride += b;
    }
    const uint32_t weights = (f >> 4) & 7;
    if (weights > 4) return 0;
    if (weights != 0) {
        const uint32_t b = encoded_bytes(weights, (f >> 7) & 3);
        if (b == 0) return 0;
        stride += b;
    }
    if (f & (1u << 9)) stride += 4;
    // Three optional vectors, each with a presence bit followed by two bits that index
    // kVectorBytes.
    for (uint32_t bit : {10u, 13u, 16u})
        if (f & (1ull << bit)) stride += kVectorBytes[(f >> (bit + 1)) & 3];
    for (uint32_t bit : {21u, 24u}) {
        if (!(f & (1ull << bit))) continue;
        const uint32_t b = encoded_bytes(4, (f >> (bit + 1)) & 3);
        if (b == 0) return 0;
        stride += b;
    }
    const uint32_t sets = (f >> 28) & 15;
    if (sets > 8) return 0;
    // Without bit 27 the descriptors in bits 32-63 are not read, and a texture set is two floats.
    if (!(f & (1u << 27))) return stride + 8 * sets;
    uint32_t counted = 0;
    for (uint32_t s = 0; s < 8 && counted < sets; ++s) {
        const uint32_t d = static_cast<uint32_t>(f >> (32 + 4 * s)) & 15;
        // A descriptor of 15 is a gap and doesn't count as a set: two sets described as 0, 15, 4
        // add 8 and 4 bytes. If the eight descriptors hold fewer sets than the count promises, the
        // word is invalid.
        if (d == 15) continue;
        const uint32_t b = texcoord_bytes(d);
        if (b == 0) return 0;
        stride += b;
        ++counted;
    }
    return counted == sets ? stride : 0;
}

uint32_t gs_typed_rw_element_size(uint32_t word) {
    for (const typed_format& t : kTypedFormats)
        if (t.word == word) return t.size;
    return 0;
}

namespace {
// The private-data key under which a GPU buffer carries its debug name (the text without its terminator).
constexpr plat::gpu::guid kGsDebugNameKey{0x5D3A1C47, 0x8E21, 0x4F6B, {0x9A, 0x3D, 0x61, 0xC2, 0x07, 0xB4, 0xE8, 0x15}};
}  // namespace

void gs_set_debug_name(plat::gpu::object* object, const char* name) {
    if (object == nullptr) return;
    const size_t n = name != nullptr ? std::strlen(name) : 0;
    // The terminator isn't stored, so gs_debug_name has to add it.
    object->set_private_data(kGsDebugNameKey, uint32_t(n), n != 0 ? name : nullptr);
}

void gs_debug_name(const plat::gpu::object* object, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return;
    out[0] = 0;
    if (object == nullptr) return;
    // One byte is held back for the terminator; n goes in as the room and comes back as the length
    // of the name.
    uint32_t n = size - 1;
    if (plat::gpu::failed(object->get_private_data(kGsDebugNameKey, &n, out))) return;
    out[n] = 0;
}

void gs_buffer_set_debug_name(cgs_gpu_buffer* b, const char* name) {
    if (b != nullptr) gs_set_debug_name(b->buffer, name);
}

void gs_buffer_debug_name(const cgs_gpu_buffer* b, char* out, uint32_t size) {
    gs_debug_name(b != nullptr ? b->buffer : nullptr, out, size);
}

cgs_constant_buffer* cgs_constant_buffer_create(uint32_t size, uint32_t kind, uint32_t flags, const void* data) {
    auto* b = allocate_object<cgs_constant_buffer>();
    if (b == nullptr) return nullptr;
    b->kind = kind;
    b->size = size;
    b->flags = flags;
    // The word takes the low 16 flag bits alone, so the pooled flag (bit 17) stays in b->flags and
    // doesn't reach the creation call. A staging buffer takes none of the flags.
    const uint32_t word = kind == kGsKindStaging ? kGsKindStaging : kind | (flags & ~kGsConstantPooledFlag & 0xFFFF);
    if (gs_buffer_core_create(&b->inner, data, size, 1, word) < 0) {
        gs_free(b);
        return nullptr;
    }
    return b;
}

uint32_t cgs_constant_buffer_release(cgs_constant_buffer* b) {
    if (b == nullptr) return 0;
    // Once the queue has taken the object, the 1 means that it isn't freed yet; it is not the true
    // count.
    if (gs_defer_release(kGsReleaseConstantBuffer, b)) return 1;
    uint32_t* w = lock_word(kGsLockGpuBuffer);
    return release_counted(b, [w] { recursive_lock_acquire(w); }, [w] { recursive_lock_release(w); },
                           [](cgs_constant_buffer*) {});
}

cgs_index_buffer* cgs_index_buffer_create(uint32_t count, uint32_t kind, uint32_t flags, const void* data) {
    auto* b = allocate_object<cgs_index_buffer>();
    if (b == nullptr) return nullptr;
    b->kind = kind;
    b->count = count;
    b->size = count * 2;
    // Staging keeps only the caller's bits 28-31; other kinds take every bit the caller adds.
    const uint32_t word = kind == kGsKindStaging ? (flags & 0xF0000000u) | kGsKindStaging : kind | flags;
    if (gs_buffer_core_create(&b->inner, data, count, 2, word) < 0) {
        gs_free(b);
        return nullptr;
    }
    return b;
}

uint32_t cgs_index_buffer_addref(cgs_index_buffer* b) {
    if (b == nullptr) return 0;
    uint32_t* w = lock_word(kGsLockIndexBuffer);
    recursive_lock_acquire(w);
    const uint32_t n = ++b->reference_count;
    recursive_lock_release(w);
    return n;
}

uint32_t cgs_index_buffer_release(cgs_index_buffer* b) {
    if (b == nullptr) return 0;
    if (gs_defer_release(kGsReleaseIndexBuffer, b)) return 1;
    uint32_t* w = lock_word(kGsLockIndexBuffer);
    return release_counted(b, [w] { recursive_lock_acquire(w); }, [w] { recursive_lock_release(w); },
                           [](cgs_index_buffer*) {});
}

cgs_vertex_buffer* cgs_vertex_buffer_create(uint64_t format, uint32_t count, uint32_t kind, uint32_t flags,
                                            const void* data) {
    // Format 0 is untyped data: the stride is 1 and count is in bytes.
    const uint32_t stride = format == 0 ? 1 : gs_vertex_format_stride(format);
    if (stride == 0) return nullptr;
    auto* b = allocate_object<cgs_vertex_buffer>();
    if (b == nullptr) return nullptr;
    b->kind = kind;
    b->format = format;
    b->count = count;
    b->stride = stride;
    b->size = count * stride;
    b->reserved_ones = 0xFFFFFFFFu;
    // For kinds other than staging the flags have no effect here, unlike in the index-buffer
    // version.
    const uint32_t word = kind == kGsKindStaging ? (flags & 0xF0000000u) | kGsKindStaging : kind;
    if (gs_buffer_core_create(&b->inner, data, count, stride, word) < 0) {
        gs_free(b);
        return nullptr;
    }
    return b;
}

uint32_t cgs_vertex_buffer_addref(cgs_vertex_buffer* b) {
    if (b == nullptr) return 0;
    uint32_t* w = lock_word(kGsLockVertexBuffer);
    recursive_lock_acquire(w);
    const uint32_t n = ++b->reference_count;
    recursive_lock_release(w);
    return n;
}

uint32_t cgs_vertex_buffer_release(cgs_vertex_buffer* b) {
    if (b == nullptr) return 0;
    if (gs_defer_release(kGsReleaseVertexBuffer, b)) return 1;
    uint32_t* w = lock_word(kGsLockVertexBuffer);
    return release_counted(b, [w] { recursive_lock_acquire(w); }, [w] { recursive_lock_release(w); },
                           [](cgs_vertex_buffer* v) {
                               // The vertex buffer gives up one reference on its index buffer, so
                               // another holder can keep that alive. The model pointer isn't
                               // released.
                               cgs_index_buffer_release(v->index_buffer);
                               v->index_buffer = nullptr;
                           });
}

cgs_rw_buffer* cgs_rw_buffer_create(uint32_t count, uint32_t size_or_format, uint32_t view_kind, uint32_t flags,
                                    const void* data) {
    // The range test relies on the view kinds being consecutive numbers.
    if (view_kind < kGsRwStructured || view_kind > kGsRwReadOnly) return nullptr;
    const bool typed = (flags & 1) != 0;
    uint32_t element = size_or_format;
    if (typed) {
        // Counter, append and raw buffers can't be typed. For a typed buffer the element size
        // comes from the table instead of the caller.
        const bool may_be_typed = view_kind == kGsRwStructured || view_kind >= kGsRwStaging;
        element = gs_typed_rw_element_size(size_or_format);
        if (!may_be_typed || element == 0) return nullptr;  // E_FAIL: no such typed buffer
    }
    auto* b = allocate_object<cgs_rw_buffer>();
    if (b == nullptr) return nullptr;
    b->kind = view_kind;
    b->count = count;
    b->element_size = element;
    b->flags = flags;
    b->reserved_ones = 0xFFFFFFFFu;
    b->size = count * element;
    cgs_gpu_buffer* g = &b->inner;
    int32_t r;
    switch (view_kind) {
        case kGsRwStructured:
            r = typed ? gs_create_typed_buffer(g, data, size_or_format, count, kGsKindReadWrite, 0)
                      : gs_create_structured_buffer(g, data, count, element, kGsKindReadWrite, 0);
            break;
        case kGsRwCounter: r = gs_create_counter_buffer(g, data, count, element, kGsKindReadWrite, 0); break;
        case kGsRwAppend: r = gs_create_append_buffer(g, data, count, element, kGsKindReadWrite, 0); break;
        case kGsRwRaw: r = gs_create_raw_buffer(g, data, b->size, kGsKindReadWrite, 0); break;
        case kGsRwStaging: r = gs_buffer_core_create(g, data, count, element, kGsKindStaging); break;
        case kGsRwVertex:
            r = typed ? gs_create_typed_buffer(g, data, size_or_format, count, kGsKindReadWriteVertex, 0)
                      : gs_create_raw_buffer(g, data, b->size, kGsKindReadWriteVertex, 0);
            break;
        default:
            r = typed ? gs_create_readonly_typed_buffer(g, data, size_or_format, count, kGsKindReadOnly, 0)
                      : gs_create_readonly_structured_buffer(g, data, count, element, kGsKindReadOnly, 0);
            break;
    }
    if (r < 0) {
        // The inner record is released before the object that contains it is freed.
        gs_buffer_core_release(g);
        gs_free(b);
        return nullptr;
    }
    return b;
}

uint32_t cgs_rw_buffer_release(cgs_rw_buffer* b) {
    if (b == nullptr) return 0;
    if (gs_defer_release(kGsReleaseReadWriteBuffer, b)) return 1;
    // Counted like the other types, but under the context's critical section instead of a lock
    // word.
    critical_section* s = &g_gs_context->section;
    return release_counted(b, [s] { critical_section_enter(s); }, [s] { critical_section_leave(s); },
                           [](cgs_rw_buffer*) {});
}

}  // namespace vqd
