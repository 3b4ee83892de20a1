/*
 * Builds and tears down the root context of the graphics layer and supplies the structures it
 * rests on: name keys, CRC hashes, id tables, a growable key array and lock-free object stacks. A
 * context becomes current through gs_attach, which takes either this module's static one or one
 * named by a descriptor that gs_get_descriptor filled. Until then the gamma, callback, free and
 * reserve helpers do nothing. Id tables and the key array take no lock themselves, while the
 * object stacks rely on compare-exchange.
 */
#include "engine/gs/gs_context.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/avl_tree.h"
#include "engine/base/heap.h"
#include "engine/gs/device_create.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

constexpr uint64_t kContextAddressMask = 0x0000FFFFFFFFFFFFull;

uint32_t g_crc_table[256];
// Dynamic initialisers in one source file run in definition order, so this must stay above
// g_static_context: its constructor hashes sampler sets and would otherwise read an all-zero
// table.
const bool g_crc_table_ready = [] {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Low bit first, hence right shifts and the bit-reversed polynomial. Entry 128 shifts down
        // to 1 in seven steps and the eighth leaves the polynomial itself.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
        g_crc_table[i] = c;
    }
    return true;
}();

// The descriptor hands another module this context together with the device code's five process-wide
// values (device, present target, swap-chain owner, capability word, extra-swap-chain count), so that
// module draws through the same device as this one.
struct descriptor_layout {
    // Holds kGsDescriptorSize (80), not the size of this struct, which may be smaller; gs_attach
    // compares it with the same constant.
    uint64_t size;
    gs_context* context;
    gs_device_globals values;
};
static_assert(sizeof(descriptor_layout) <= kGsDescriptorSize);

// Drops the change counter in bits 48-63 and sign-extends from bit 47, which restores a canonical
// address.
void* from_word(uint64_t w) { return reinterpret_cast<void*>(static_cast<intptr_t>(w << 16) >> 16); }

}  // namespace

bool gs_name_key::operator==(const gs_name_key& o) const { return std::memcmp(bytes, o.bytes, 32) == 0; }

// A null or empty name gives the all-zero key. "Ab" is stored as 0x61 0x62 from byte 2 on, with
// sum 0xC3 in byte 0 and 0 in byte 1. Thirty bytes add up to at most 7650, so the 16-bit sum
// cannot overflow.
gs_name_key gs_make_name_key(const char* name) {
    gs_name_key key{};
    uint32_t sum = 0;
    uint32_t n = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(name);
    while (n < 30 && p != nullptr && *p != 0) {
        uint8_t c = *p;
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
            key.bytes[2 + n++] = c;
            sum += c;
            ++p;
            continue;
        }
        // A two-byte character is kept whole; one that would not fit ends the name.
        if (n >= 29 || p[1] == 0) break;
        key.bytes[2 + n++] = c;
        key.bytes[2 + n++] = p[1];
        sum += c + p[1];
        p += 2;
    }
    key.bytes[0] = static_cast<uint8_t>(sum);
    key.bytes[1] = static_cast<uint8_t>(sum >> 8);
    return key;
}

// Not alphabetical: "b" (sum 0x62) sorts before "aa" (sum 0xC2). Registries ordered by this
// function depend on the sum matching the stored bytes.
int gs_name_key_compare(const gs_name_key& a, const gs_name_key& b) {
    const uint16_t sa = a.sum(), sb = b.sum();
    if (sa != sb) return sa < sb ? -1 : 1;
    const int c = std::memcmp(a.bytes, b.bytes, 32);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The result is inverted, so to continue over a second block pass the complement of the previous
// result as crc. Zero bytes with the default start give 0.
uint32_t gs_crc32c(const void* data, size_t size, uint32_t crc) {
    (void)g_crc_table_ready;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) crc = g_crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// ---- id tables

size_t gs_slot_table::storage_size(uint32_t capacity) {
    // 100 slots need two bitmap words (16 bytes) and 800 bytes of entries, 816 in all.
    return (size_t(capacity) + 63) / 64 * 8 + size_t(capacity) * 8;
}

// Caller storage must hold storage_size(capacity) bytes aligned for 64-bit words, and it must
// outlive the table. The flags are modified rather than assigned, so the table has to be zeroed
// before its first init.
int32_t gs_slot_table::init(gs_slot_table* table, uint32_t capacity, void* storage) {
    table->capacity = capacity;
    table->first_free_word = 0;
    table->word_count = (capacity + 63) / 64;
    if (storage != nullptr) {
        table->flags |= 1;
        table->entries = static_cast<uint64_t*>(storage);
        table->free_bitmap = table->entries + capacity;
    } else if (capacity == 0) {
        table->flags &= ~1u;
        table->entries = nullptr;
        table->free_bitmap = nullptr;
    } else {
        table->flags &= ~1u;
        table->entries = static_cast<uint64_t*>(heap_alloc_any_thread(size_t(capacity) * 8));
        table->free_bitmap = static_cast<uint64_t*>(heap_alloc_any_thread(size_t(table->word_count) * 8));
        if ((capacity != 0 && table->entries == nullptr) || (table->word_count != 0 && table->free_bitmap == nullptr)) {
            heap_free_any_thread(table->entries);
            heap_free_any_thread(table->free_bitmap);
            table->entries = nullptr;
            table->free_bitmap = nullptr;
            // With zero capacity and no words, a table that failed to allocate behaves as a full
            // one: alloc returns -1 and free_slot ignores every slot.
            table->capacity = table->word_count = 0;
            return kGsFail;
        }
    }
    for (uint32_t i = 0; i < capacity; ++i) table->entries[i] = 0;
    // For capacity 100 the step after this loop leaves only the top 36 bits of word 1 set, which
    // are slots 64-99.
    for (uint32_t w = 0; w < table->word_count; ++w) table->free_bitmap[w] = ~0ull;
    // Bits past the capacity start taken, so no slot beyond the table is ever handed out.
    if (capacity % 64 != 0) table->free_bitmap[table->word_count - 1] = ~0ull << (64 - capacity % 64);
    return 0;
}

// Relies on no word below first_free_word having a free bit. The entry of the slot handed out
// stays 0 until the caller stores an object there.
int32_t gs_slot_table::alloc() {
    for (uint32_t w = first_free_word; w < word_count; ++w) {
        const uint64_t bits = free_bitmap[w];
        if (bits == 0) {
            if (w == first_free_word) ++first_free_word;
            continue;
        }
        // The highest set bit is the lowest free slot: if bit 61 is the highest one in word 1, the
        // result is 64 + 63 - 61 = 66.
        const int bit = 63 - __builtin_clzll(bits);
        free_bitmap[w] = bits & ~(1ull << bit);
        if (free_bitmap[w] == 0 && w == first_free_word) ++first_free_word;
        return static_cast<int32_t>(w * 64 + 63 - bit);
    }
    return -1;
}

void gs_slot_table::free_slot(uint32_t slot) {
    // Also catches id 0 turned into a slot by subtracting 1, which wraps to 0xFFFFFFFF.
    if (slot >= capacity) return;
    entries[slot] = 0;
    free_bitmap[slot / 64] |= 1ull << (63 - slot % 64);
    // Moving the start back keeps alloc's rule; without it a slot freed in a lower word would not
    // be found again.
    if (slot / 64 < first_free_word) first_free_word = slot / 64;
}

// Reads count, slot_mask and words as one contiguous run, so their order in the struct matters.
// Words past count do not affect the hash; a full set covers 68 bytes. Call it after any change to
// those fields.
void gs_sampler_set::rehash() { hash = gs_crc32c(&count, 4 + 4 * size_t(count)); }

// Grows to exactly the requested capacity and never shrinks. A failed allocation leaves the old
// array in place and reports nothing, so a caller must check capacity before it appends.
void gs_key_array::reserve(gs_key_array* array, uint32_t capacity) {
    if (array->capacity >= capacity || g_gs_context == nullptr) return;
    isl_allocator* a = g_gs_context->current_allocator;
    auto* fresh = static_cast<entry*>(a->allocate(size_t(capacity) * sizeof(entry), 8));
    if (fresh == nullptr) return;
    if (array->count != 0) std::memcpy(fresh, array->storage, size_t(array->count) * sizeof(entry));
    if (array->storage != nullptr) a->free(array->storage);
    array->storage = fresh;
    array->capacity = capacity;
}

// ---- the context object

gs_context* g_gs_context = nullptr;

// base_allocator and current_allocator point at a member of this same object, so a context must
// stay at its address. Construction does not make it current.
gs_context::gs_context()
    : tag(kGsContextTag),
      version(kGsContextVersion),
      size(sizeof(gs_context)),
      descriptor{},
      frame_counter(1),
      effect_time(0.0f),
      default_allocator(),
      pool_allocator(nullptr, nullptr),
      pool(nullptr),
      pool_storage(nullptr),
      base_allocator(&default_allocator),
      current_allocator(&default_allocator),
      buffer_allocator(nullptr),
      device_context(nullptr),
      sync_interval(1),
      swap_chain(),
      device_vendor_id(0),
      back_buffer_width(0),
      back_buffer_height(0),
      back_buffer_format_flags(0),
      back_buffer_format_bits(0),
      gamma(0.0f),
      mesh_variant(0),
      shared_vertex_buffers{},
      shared_index_buffers{},
      constant_buffer(nullptr),
      debug_text{12.0f, 0xFFFFFFFFu, 1, 0, 0, nullptr, 0, 0},
      rasterizer_root(0),
      state_cache_a_root(0),
      state_cache_b_root(0),
      state_array{nullptr, 0, 0},
      state_cache_c_root(0),
      work_block_stack(0),
      dynamic_geometry_stack(0),
      render_state_stack(0),
      device_context_values{},
      sampler_sets{},
      model_data1_root(0),
      shader_roots{},
      effect_root(0),
      texture_roots{},
      model_roots{},
      name_table_root(0),
      model_data2_root(0),
      model_data3_root(0),
      motion_resource_root(0),
      model_data4_root(0),
      motion_clip_root(0),
      callbacks{},
      gpu_timers(nullptr),
      gpu_timer_capacity(0),
      gpu_timer_count(0),
      tables{},
      table_storage(nullptr),
      default_name_key(gs_make_name_key("-no name-")),
      section{},
      locks{},
      gpu_timer_lock(0),
      present_time(0),
      builtin_programs{},
      simple_effects{},
      simple_effect_names{},
      platform_interface(nullptr),
      platform_library(nullptr),
      platform_interface3(nullptr),
      release{},
      release_ring{} {
    // Set 0 keeps this hash of an empty set; sets 1-4 are filled below and hashed again.
    for (gs_sampler_set& s : sampler_sets) s.rehash();
    critical_section_init(&section);
    release.batch_slots = release.inline_slots;
    release.last_index = kGsBatchSlots - 1;
    static constexpr uint32_t kSamplerBases[4] = {0x16D80, 0x12480, 0x16DF0, 0x124F0};
    for (uint32_t s = 0; s < 4; ++s) {
        gs_sampler_set& set = sampler_sets[1 + s];
        set.count = 16;
        set.slot_mask = 0xFFFF;
        for (uint32_t n = 0; n < 16; ++n) set.words[n] = kSamplerBases[s] + n;
        set.rehash();
    }
    simple_effect_names[0] = gs_make_name_key("<simple_rigid>");
    simple_effect_names[1] = gs_make_name_key("<simple_skin>");
    simple_effect_names[2] = gs_make_name_key("<simple_stitch>");
}

gs_context::~gs_context() {
    release.queued = release.read_slot = release.write_slot = 0;
    critical_section_delete(&section);
    for (int t = kGsIdTableCount - 1; t >= 0; --t) {
        gs_slot_table& table = tables[t];
        // Entries and bitmap in caller storage are left to their owner; just the pointers are
        // dropped.
        if ((table.flags & 1) == 0) {
            heap_free_any_thread(table.entries);
            heap_free_any_thread(table.free_bitmap);
        }
        table = gs_slot_table{};
    }
    // current_allocator must still be the one this array came from, and alive; the same holds for
    // state_array below.
    if (gpu_timers != nullptr) current_allocator->free(gpu_timers);
    gpu_timers = nullptr;
    // Registries are emptied without touching the objects they index.
    avl_clear(&motion_clip_root);
    avl_clear(&model_data4_root);
    avl_clear(&motion_resource_root);
    avl_clear(&model_data3_root);
    avl_clear(&model_data2_root);
    avl_clear(&name_table_root);
    for (int i = 15; i >= 0; --i) avl_clear(&model_roots[i]);
    for (int i = 15; i >= 0; --i) avl_clear(&texture_roots[i]);
    avl_clear(&effect_root);
    for (int i = 6; i >= 0; --i) avl_clear(&shader_roots[i]);
    avl_clear(&model_data1_root);
    avl_clear(&state_cache_c_root);
    if (state_array.storage != nullptr) current_allocator->free(state_array.storage);
    state_array = gs_key_array{nullptr, 0, 0};
    avl_clear(&state_cache_b_root);
    avl_clear(&state_cache_a_root);
    avl_clear(&rasterizer_root);
}

namespace {
// Static because of its size: the release ring alone takes 262,144 x 8 bytes, or 2 MiB.
gs_context g_static_context;
}

gs_context& gs_static_context() { return g_static_context; }

// Each call takes a fresh snapshot of the device values into the context's own buffer, so a later
// call overwrites what an earlier pointer shows.
void* gs_get_descriptor() {
    gs_context& c = g_gs_context != nullptr ? *g_gs_context : g_static_context;
    descriptor_layout d{kGsDescriptorSize, &c, {}};
    gs_device_export_globals(&d.values);
    std::memcpy(c.descriptor, &d, sizeof d);
    return c.descriptor;
}

// Returns 1 for this module's own context, 0 for a shared one and kGsFail for a rejected
// descriptor, which leaves the current context as it was.
int32_t gs_attach(const void* descriptor) {
    if (descriptor == nullptr) {
        g_gs_context = &g_static_context;
        return 1;
    }
    descriptor_layout d;
    std::memcpy(&d, descriptor, sizeof d);
    // Comparing the context's recorded size with this module's sizeof refuses a module built with
    // a differently sized gs_context.
    if (d.size != kGsDescriptorSize || d.context == nullptr || d.context->size != sizeof(gs_context)) return kGsFail;
    g_gs_context = d.context;
    gs_device_import_globals(&d.values);
    return 0;
}

// Clears just this module's pointer; the context and the imported device values stay. A second
// call fails.
int32_t gs_detach() {
    if (g_gs_context == nullptr) return kGsFail;
    g_gs_context = nullptr;
    return 0;
}

void gs_set_callback(uint32_t index, gs_resource_callback function) {
    if (g_gs_context != nullptr && index < 4) g_gs_context->callbacks[index] = function;
}

void gs_set_gamma(float value) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    // A NaN never counts as unchanged. Gamma starts at 0, so a first call with 0 does not reach
    // the swap chain.
    if (value == c->gamma && !std::isnan(value) && !std::isnan(c->gamma)) return;
    c->gamma = value;
    cgs_swap_chain::set_gamma(&c->swap_chain, value);
}

void gs_free(void* block) {
    if (block != nullptr && g_gs_context != nullptr) g_gs_context->current_allocator->free(block);
}

void gs_object_stack_push(uint64_t* head, void* object, size_t link_offset) {
    std::atomic_ref<uint64_t> h(*head);
    auto* link = reinterpret_cast<uint64_t*>(static_cast<char*>(object) + link_offset);
    uint64_t old = h.load(std::memory_order_acquire);
    for (;;) {
        // Atomic, because a thread that read the old head may still be reading this node's link in its pop.
        std::atomic_ref<uint64_t>(*link).store(reinterpret_cast<uint64_t>(from_word(old)), std::memory_order_relaxed);
        // The counter goes up on every push and pop: pushing onto a head with counter 5 stores
        // counter 6 beside the new address. A carry out of 16 bits is shifted away.
        const uint64_t next = (reinterpret_cast<uint64_t>(object) & kContextAddressMask) | ((old >> 48) + 1) << 48;
        if (h.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_acquire)) return;
        lock_detail::pause();
    }
}

// Nodes must stay readable after they are popped, since a slower thread may still load their link.
// The link_offset must match the one used to push.
void* gs_object_stack_pop(uint64_t* head, size_t link_offset) {
    std::atomic_ref<uint64_t> h(*head);
    uint64_t old = h.load(std::memory_order_acquire);
    for (;;) {
        void* top = from_word(old);
        if (top == nullptr) return nullptr;
        // The node may be popped and pushed again by another thread meanwhile: the read is atomic, and the
        // change counter in the head makes the exchange below fail in that case.
        const uint64_t link = std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(static_cast<char*>(top) + link_offset))
                                  .load(std::memory_order_relaxed);
        const uint64_t next = (link & kContextAddressMask) | ((old >> 48) + 1) << 48;
        // Say counter 7 was read with A on top of B. Pop A, pop B and push A elsewhere make it 10,
        // so this exchange fails instead of making the already taken B the head.
        if (h.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_acquire)) return top;
        lock_detail::pause();
    }
}

}  // namespace vqd
