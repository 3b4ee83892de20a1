/*
 * Interns vertex declarations, so that equal sets of 32 element words share one counted object.
 * The creation routines turn their input into such words and end in cgs_vertex_decl_get, which
 * searches a tree under a shared lock and builds and inserts under the exclusive one. Building
 * also derives strides, stream count and one 64-bit format word for each input slot. The last
 * release takes the declaration out of the tree and frees it under the exclusive lock.
 */
#include "engine/model/vertex_decl.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/vertex_semantic.h"
#include "engine/model/vertex_format.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {
namespace vertex_decl_detail {

constexpr uint32_t kFallbackFormat = 0x8110CD9C;  // R8G8B8A8_UNORM
// Room for 32 element words of 4 bytes.
constexpr size_t kElementBlockBytes = 128;

// Per element format number: the graphics format word, components and vertex-format encoding.
struct format_row {
    uint32_t word;
    uint8_t components;
    uint8_t encoding;
};
// Indexed by the low four bits of an element's code; only 0 to 9 have a row, so callers check the
// number first.
constexpr format_row kFormats[10] = {
    {0x811093A9, 1, 0}, {0x81208790, 2, 0}, {0x80308286, 3, 0}, {0x81408082, 4, 0}, {0x811090A2, 2, 1},
    {0x8120848A, 4, 1}, {0x8110CD9C, 4, 3}, {0x81100D9E, 4, 2}, {0x81110D9F, 4, 3}, {0x81104DA0, 4, 3},
};

// Cache order: the 32 element words, unsigned, word by word.
int compare_words(const uint32_t* a, const uint32_t* b) {
    // Lookup and insertion depend on this being one consistent total order; the first differing
    // word decides.
    for (uint32_t i = 0; i < kVfMaxElements; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

struct traits {
    using node_type = cgs_vertex_decl;
    using key_type = const uint32_t*;
    static avl_link* link(node_type* n) { return &n->link; }
    static const uint32_t* key(const node_type* n) { return n->elements; }
    static int compare(const uint32_t* k, const node_type* n) { return compare_words(k, n->elements); }
};
using cache = avl_tree<traits>;

// Number of declarations in the tree. It changes only under the write lock but is read without a
// lock, hence the atomic.
std::atomic<uint32_t> g_cached{0};

// The declarations share one tree and one reader/writer word of the graphics context.
uint32_t* cache_lock() { return g_gs_context->lock(kGsLockModelData2); }
uint64_t* cache_root() { return &g_gs_context->model_data2_root; }
isl_allocator* object_allocator() { return g_library_context->current_allocator; }

cgs_vertex_decl* find(const uint32_t* words) {
    avl_path path;
    return cache::find(cache_root(), words, path);
}

void free_declaration(cgs_vertex_decl* d) {
    isl_allocator* a = object_allocator();
    // Both pointers are tested because build also passes in declarations whose later allocations
    // failed. Format words held inside the object itself must not go to the allocator.
    if (d->elements != nullptr) a->free(d->elements);
    if (d->formats != nullptr && d->formats != d->inline_formats) a->free(d->formats);
    d->~cgs_vertex_decl();
    a->free(d);
}

// The vertex format bits an element contributes to its input slot's word.
uint64_t format_bits(uint32_t semantic, const format_row& f, uint32_t* texcoord_slot) {
    // Semantics count from 1, and zero would wrap around here; build filters it out. In the groups
    // of four the remainder is the stream, so semantic 6 gives d = 5 and stream 1.
    const uint32_t d = semantic - 1;
    const uint64_t stream4 = uint64_t(d % 4) << kVfStreamShift;
    const uint64_t enc = f.encoding;
    *texcoord_slot = 8;
    if (semantic >= 1 && semantic <= 4) return uint64_t(f.components) | (enc == 1 ? kVfPositionHalf : 0) | stream4;
    // Components start at bit 4 and the encoding at bit 7: four components with encoding 3 give
    // (24 + 4) * 16 = 0x1C0.
    if (semantic <= 8) return (enc * 8 + f.components) * 16 | stream4;
    if (semantic <= 12) return kVfIndices | stream4;
    if (semantic <= 16) return kVfNormal | enc << 11 | stream4;
    if (semantic <= 20) return kVfTangent | enc << 14 | stream4;
    if (semantic <= 24) return kVfBinormal | enc << 17 | stream4;
    if (semantic <= 32) {
        // Colours come in pairs per stream: semantics 27 and 28 give d = 26 and 27, both stream 1,
        // the odd one being colour 0.
        const uint64_t stream = uint64_t((d & 6) / 2) << kVfStreamShift;
        return (semantic & 1) ? (kVfColour0 | enc << 22 | stream) : (kVfColour1 | enc << 25 | stream);
    }
    const uint32_t t = d % 8;
    *texcoord_slot = t;
    // Component counts 2, 3, 4 and 1 become 0, 1, 2 and 3, with the encoding above them. Two
    // components with encoding 0 therefore give descriptor 0 and need no descriptor flag.
    const uint64_t descriptor = ((f.components - 2) & 3) | enc << 2;
    const bool two_floats = f.components == 2 && enc == 0;
    return descriptor << (32 + 4 * t) | (two_floats ? 0 : kVfSlotDescriptors) | uint64_t((d & 0x18) / 8) << kVfStreamShift;
}

// Builds a declaration of count 1 from the words; null when memory runs out.
cgs_vertex_decl* build(const uint32_t* words) {
    isl_allocator* a = object_allocator();
    void* memory = a->allocate(sizeof(cgs_vertex_decl), 16);
    if (memory == nullptr) return nullptr;
    auto* d = new (memory) cgs_vertex_decl{};
    d->reference_count = 1;
    d->elements = static_cast<uint32_t*>(a->allocate(kElementBlockBytes, 16));
    if (d->elements == nullptr) {
        free_declaration(d);
        return nullptr;
    }
    std::memcpy(d->elements, words, kElementBlockBytes);

    uint64_t slot_formats[16] = {};
    uint32_t strides[16] = {};
    uint32_t sets[16] = {};
    uint32_t used_slots[16] = {};
    for (uint32_t i = 0; i < kVfMaxElements; ++i) {
        const uint32_t w = words[i];
        if (w == 0) continue;
        // Count and stride are updated before the format check below, so an element without format
        // bits still takes up its space in the vertex.
        ++d->element_count;
        const uint32_t input = vertex_element_slot(w);
        strides[input] += vertex_element_bytes(w);
        const uint32_t number = vertex_element_code(w) & 15;
        const uint32_t semantic = vertex_element_semantic(w);
        if (number >= 10 || semantic == 0) continue;  // no vertex format bits for an unknown element
        uint32_t texcoord_slot;
        slot_formats[input] |= format_bits(semantic, kFormats[number], &texcoord_slot);
        if (texcoord_slot < 8) {
            ++sets[input];
            used_slots[input] |= 1u << texcoord_slot;
        }
    }
    // The id is a checksum, not the cache key; the tree compares the full words, so two
    // declarations with equal ids stay distinct.
    d->id = gs_crc32c(d->elements, kElementBlockBytes);
    uint32_t streams = 0;
    for (uint32_t s = 0; s < 16; ++s) {
        if (strides[s] == 0) continue;
        d->strides[s] = uint8_t(strides[s]);
        // Highest slot in use plus one, so gaps count: slots 0 and 3 give four streams, with zero
        // strides for 1 and 2.
        streams = s + 1;
        if (sets[s] == 0) continue;
        slot_formats[s] |= uint64_t(sets[s]) << kVfSetCountShift;
        // Unused positions below the last used slot are marked empty so that slots keep their numbers.
        const uint32_t last = 31 - uint32_t(__builtin_clz(used_slots[s]));
        // With slots 0 and 3 used, used_slots is 9 and last is 3, so positions 1 and 2 are marked
        // empty. A nonzero set count guarantees a bit for the clz above.
        for (uint32_t t = 0; t < last; ++t) {
            if (used_slots[s] & (1u << t)) continue;
            slot_formats[s] |= uint64_t(kVfEmptySlot) << (32 + 4 * t) | kVfSlotDescriptors;
        }
    }
    d->stream_count = streams;
    if (streams <= 2) {
        d->formats = d->inline_formats;
    } else {
        // Takes all 16 possible format words, cleared first because only the words of the counted
        // streams are copied in.
        d->formats = static_cast<uint64_t*>(a->allocate(128, 16));
        if (d->formats == nullptr) {
            free_declaration(d);
            return nullptr;
        }
        std::memset(d->formats, 0, 128);
    }
    std::memcpy(d->formats, slot_formats, size_t(streams) * 8);
    return d;
}

}  // namespace vertex_decl_detail
}  // namespace

uint32_t cgs_vertex_decl_format_word(uint32_t number) {
    return number < 10 ? vertex_decl_detail::kFormats[number].word : 0;
}

// The caller must supply 32 readable words, unused ones zero, and owns one reference on the
// result. Null means no input, no graphics context or a failed build or insertion.
cgs_vertex_decl* cgs_vertex_decl_get(const uint32_t* elements) {
    using namespace vertex_decl_detail;
    if (elements == nullptr || g_gs_context == nullptr) return nullptr;
    uint32_t* lock = cache_lock();
    rw_lock_read(lock);
    cgs_vertex_decl* d = find(elements);
    // The reference is taken while the shared lock is held. Release needs the exclusive lock, so
    // the declaration cannot be freed between the search and this increment; the atomic covers
    // other readers doing the same.
    if (d != nullptr) std::atomic_ref<int32_t>(d->reference_count).fetch_add(1);
    spin_unlock_read(lock);
    if (d != nullptr) return d;

    rw_lock_write(lock);
    d = find(elements);  // another thread may have made it meanwhile
    if (d != nullptr) {
        std::atomic_ref<int32_t>(d->reference_count).fetch_add(1);
    } else {
        d = build(elements);
        if (d != nullptr) {
            if (cache::insert(cache_root(), d)) {
                g_cached.fetch_add(1, std::memory_order_relaxed);
            } else {
                // Not in the tree, so no other thread can have seen it and it can be freed
                // directly.
                free_declaration(d);
                d = nullptr;
            }
        }
    }
    rw_unlock_write(lock);
    return d;
}

cgs_vertex_decl* cgs_vertex_decl_from_streams(const uint64_t* formats, uint32_t stream_flags) {
    uint32_t words[kVfMaxElements];
    if (vertex_format_elements_multi(words, formats, stream_flags) == 0) return nullptr;
    return cgs_vertex_decl_get(words);
}

cgs_vertex_decl* cgs_vertex_decl_from_format(uint64_t format) {
    uint32_t words[kVfMaxElements];
    if (vertex_format_elements(words, format) == 0) return nullptr;
    return cgs_vertex_decl_get(words);
}

cgs_vertex_decl* cgs_vertex_decl_from_name(const char* name) {
    if (name == nullptr) return nullptr;
    uint32_t words[kVfMaxElements];
    // An element count of zero is normally a failure; this one name is accepted even then.
    if (vertex_format_elements_from_name(words, name) == 0 && std::strcmp(name, "GSP0VTX0") != 0) return nullptr;
    return cgs_vertex_decl_get(words);
}

cgs_vertex_decl* cgs_vertex_decl_from_codes(const uint32_t* codes) {
    if (codes == nullptr) return nullptr;
    uint32_t words[kVfMaxElements] = {};
    uint32_t n = 0, offset = 0;
    for (uint32_t i = 0; i < kVfMaxElements; ++i) {
        const uint32_t code = codes[i];
        if (code == 0) continue;
        // The component mask (bits 24-27) gives the float count: its highest bit; four without a mask.
        const uint32_t mask = (code >> 24) & 15;
        // The highest set bit counts, not the number of bits: mask 5 gives three components, as
        // mask 7 does.
        const uint32_t components = mask == 0 ? 4 : 32 - uint32_t(__builtin_clz(mask));
        static constexpr uint32_t kCodes[5] = {0, kVfCodeFloat1, kVfCodeFloat2, kVfCodeFloat3, kVfCodeFloat4};
        if (offset / 4 > 255) return nullptr;
        // Offsets are kept in 4-byte units in the top byte. Masks 7 and then 3 place the elements
        // at bytes 0 and 12, stored as 0 and 3. Zero codes are skipped, so the words stay packed
        // at the front.
        words[n++] = (code & 0x7F) | kCodes[components] << 7 | (offset / 4) << 24;
        offset += 4 * components;
    }
    return cgs_vertex_decl_get(words);
}

// Returns 0 when the semantic is found and 1 otherwise, with the fallback format, stream 0 and
// per-vertex stepping left in the output. The offset is written only on a match; find_element
// clears it beforehand.
uint32_t cgs_vertex_decl_describe(const cgs_vertex_decl* d, uint32_t semantic, gs_input_element* out) {
    out->semantic_name = gs_semantic_code_name(semantic);
    out->format = vertex_decl_detail::kFallbackFormat;
    out->stream = 0;
    out->per_instance = 0;
    if (d == nullptr || d->elements == nullptr) return 1;
    for (uint32_t i = 0; i < kVfMaxElements; ++i) {
        const uint32_t w = d->elements[i];
        if (w == 0 || vertex_element_semantic(w) != semantic) continue;
        const uint32_t word = cgs_vertex_decl_format_word(vertex_element_code(w) & 15);
        out->format = word != 0 ? word : vertex_decl_detail::kFallbackFormat;
        out->offset = w >> 24;
        out->stream = vertex_element_slot(w);
        out->per_instance = (w >> 23) & 1;
        return 0;
    }
    return 1;
}

// Takes no lock, so the caller must already hold a reference that keeps the declaration alive.
uint32_t cgs_vertex_decl_addref(cgs_vertex_decl* d) {
    if (d == nullptr) return 0;
    return uint32_t(std::atomic_ref<int32_t>(d->reference_count).fetch_add(1) + 1);
}

uint32_t cgs_vertex_decl_release(cgs_vertex_decl* d) {
    using namespace vertex_decl_detail;
    if (d == nullptr || g_gs_context == nullptr) return 0;
    uint32_t* lock = cache_lock();
    // The exclusive lock is taken before the decrement, so no lookup can hand out a declaration
    // whose count has just reached zero.
    rw_lock_write(lock);
    const int32_t left = std::atomic_ref<int32_t>(d->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        avl_path path;
        // The search also fills the path that erase needs, and the comparison ensures that only
        // this very object is removed. It reads the element words, so it has to come before the
        // free.
        if (cache::find(cache_root(), d->elements, path) == d) {
            cache::erase(cache_root(), d, path);
            g_cached.fetch_sub(1, std::memory_order_relaxed);
        }
        free_declaration(d);
    }
    rw_unlock_write(lock);
    return left < 0 ? 0 : uint32_t(left);
}

uint32_t cgs_vertex_decl_cached() { return vertex_decl_detail::g_cached.load(std::memory_order_relaxed); }

uint32_t cgs_vertex_decl::add_ref() { return cgs_vertex_decl_addref(this); }
uint32_t cgs_vertex_decl::release() { return cgs_vertex_decl_release(this); }

uint32_t cgs_vertex_decl::find_element(gs_input_element* out, uint32_t semantic) const {
    out->offset = 0;
    return cgs_vertex_decl_describe(this, semantic, out);
}

}  // namespace vqd
