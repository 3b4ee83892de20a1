/*
 * Finds or creates blend, depth-stencil and sampler states by a 64-bit word, and input signatures
 * by their 32 element words. Sampler entries are kept in a sorted array, the others in AVL trees,
 * each cache under its own lock in the global context. A lookup first searches under the read
 * lock; on a miss it takes the write lock, searches again and only then creates the entry. States
 * stay until their destroy function runs, while signatures are reference-counted and go with their
 * last reference.
 */
#include "engine/gs/state_cache.h"

#include <atomic>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/input_layout.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

// Blend rows: enable, operation, alpha operation, source, destination, source alpha, destination alpha.
struct blend_row {
    uint8_t enable, op, alpha_op, src, dst, src_alpha, dst_alpha;
};
// Indexed by a four-bit mode, so the 16 rows cover each possible value and no range check is
// needed.
constexpr blend_row kBlendRows[16] = {
    {0, 1, 1, 2, 1, 2, 1}, {1, 1, 1, 5, 6, 5, 6}, {1, 1, 1, 5, 2, 5, 2}, {1, 1, 1, 9, 1, 7, 1},
    {1, 1, 1, 2, 2, 2, 2}, {1, 3, 3, 5, 2, 5, 2}, {1, 3, 3, 2, 2, 2, 2}, {1, 1, 1, 9, 2, 7, 2},
    {1, 1, 1, 2, 6, 2, 6}, {1, 1, 1, 5, 6, 1, 6}, {1, 1, 1, 5, 2, 1, 2}, {1, 1, 1, 2, 5, 1, 2},
    {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
};

// Enable, colour factors and colour operation come from one row, alpha factors and alpha operation
// from the other. The enable of the alpha row is ignored.
uint32_t row_word(const blend_row& colour, const blend_row& alpha, uint32_t mask) {
    return gs_pack_blend_target(colour.enable, colour.src, colour.dst, colour.op, alpha.src_alpha, alpha.dst_alpha,
                                alpha.alpha_op, mask);
}

template <typename Entry>
struct word_traits {
    using node_type = Entry;
    using key_type = uint64_t;
    static avl_link* link(node_type* n) { return &n->link; }
    static uint64_t key(const node_type* n);
    // Compares instead of subtracting, because a 64-bit difference does not fit the int result.
    static int compare(uint64_t k, const node_type* n) {
        const uint64_t v = key(n);
        return k < v ? -1 : (k > v ? 1 : 0);
    }
};
// The two entry types keep their word in different places, hence one specialisation for each.
template <>
uint64_t word_traits<gs_blend_entry>::key(const gs_blend_entry* n) { return n->word; }
template <>
uint64_t word_traits<gs_depth_stencil_entry>::key(const gs_depth_stencil_entry* n) { return n->state.word; }

using blend_tree = avl_tree<word_traits<gs_blend_entry>>;
using depth_tree = avl_tree<word_traits<gs_depth_stencil_entry>>;

// Only the first count words are filled in by gs_blend_word_targets, and just those are passed on.
// Bit 56 of the word goes along as a separate switch.
void build_blend(gs_blend_entry* e, uint64_t word) {
    uint32_t words[kGsMaxBlendTargets];
    const uint32_t count = gs_blend_word_targets(word, words);
    // The entry's words past the word's targets read as blending off with every channel written.
    for (uint32_t& w : e->state.words) w = kGsBlendTargetOff;
    gs_create_blend_state_multi(&e->state, words, count, static_cast<uint32_t>(word >> 56) & 1);
}

void build_depth(gs_depth_stencil_entry* e, uint64_t word) {
    gs_create_depth_stencil_state(&e->state, word);
    e->state.word = word;  // the key, also when the device refused the state
}

// Tree find-or-create shared by the blend and depth-stencil caches.
template <typename Tree, typename Entry>
Entry* tree_find_or_create(uint64_t* root, uint32_t* lock, uint64_t word, void (*build)(Entry*, uint64_t)) {
    // Returns null only when allocation or insertion fails. The entry belongs to the cache and
    // stays valid until the matching destroy function runs, so callers must not free it.
    gs_context* c = g_gs_context;
    rw_lock_read(lock);
    Entry* found;
    {
        avl_path path;
        found = Tree::find(root, word, path);
    }
    spin_unlock_read(lock);
    if (found != nullptr) return found;
    rw_lock_write(lock);
    avl_path path;
    // Between the two locks another thread may have added the same word. Without this second
    // search both threads would build an entry for it.
    found = Tree::find(root, word, path);
    if (found == nullptr) {
        auto* e = static_cast<Entry*>(c->current_allocator->allocate(sizeof(Entry), 16));
        if (e != nullptr) {
            std::memset(static_cast<void*>(e), 0, sizeof(Entry));
            // build has to store the word in the entry before the insertion, since the tree orders
            // entries by it.
            build(e, word);
            if (Tree::insert(root, e)) {
                found = e;
            } else {
                gs_free(e);
            }
        }
    }
    rw_unlock_write(lock);
    return found;
}

// Empties a tree by removing its root until none is left. Pointers handed out earlier by the find
// functions dangle afterwards.
template <typename Entry>
void tree_destroy(uint64_t* root, uint32_t* lock, void (*release)(Entry*)) {
    rw_lock_write(lock);
    // The root word carries other bits besides the address, so it is masked before the test for
    // empty.
    while (*root & avl_detail::kAddressMask) {
        avl_link* top = avl_detail::address(*root);
        auto* e = static_cast<Entry*>(avl_object(top));
        // The node removed is the root itself, so there are no ancestors to record and the path
        // can stay empty.
        avl_path path;
        // Unlinking comes before release and free because the tree link is part of the entry's own
        // memory.
        avl_erase(root, top, path);
        release(e);
        gs_free(e);
    }
    rw_unlock_write(lock);
}

// Lowest index whose word is not below the key.
uint32_t lower_bound(const gs_key_array& a, uint64_t word) {
    uint32_t lo = 0, hi = a.count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (a.storage[mid].key < word)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

gs_sampler_entry* array_find(const gs_key_array& a, uint64_t word) {
    // The bound is tested first, as the index may be one past the last element.
    const uint32_t i = lower_bound(a, word);
    return i < a.count && a.storage[i].key == word ? static_cast<gs_sampler_entry*>(a.storage[i].object) : nullptr;
}

// Grows by half of itself plus one, rounded up to a multiple of 4 (at least 4).
bool array_grow(gs_key_array& a) {
    uint32_t capacity = a.capacity + a.capacity / 2 + 1;
    capacity = (capacity + 3) & ~3u;
    if (capacity < 4) capacity = 4;
    isl_allocator* alloc = g_gs_context->current_allocator;
    auto* fresh = static_cast<gs_key_array::entry*>(alloc->allocate(size_t(capacity) * sizeof(gs_key_array::entry), 16));
    if (fresh == nullptr) return false;
    // Only pairs of key and pointer move. The sampler entries stay where they are, so pointers
    // already handed out remain valid.
    if (a.count != 0) std::memcpy(fresh, a.storage, size_t(a.count) * sizeof(gs_key_array::entry));
    if (a.storage != nullptr) alloc->free(a.storage);
    a.storage = fresh;
    a.capacity = capacity;
    return true;
}

}  // namespace

// Expands a blend word into one packed word per target and returns their number; words needs room
// for that many. Form 0 uses one mode for all targets, form 1 has a byte per target, and the other
// forms add separate alpha modes for the first four targets.
uint32_t gs_blend_word_targets(uint64_t word, uint32_t* words) {
    const uint32_t form = gs_blend_word_form(word);
    const uint32_t count = gs_blend_word_count(word);
    if (form == 0) {
        const uint32_t mode = word & 15;
        const uint32_t mask = (word >> 4) & 15;
        uint32_t w;
        if (mode == kGsBlendModeCustom) {
            // In the custom mode, bytes 1 and 2 hold the colour and alpha operations, 3 and 4 the
            // colour factors, 5 and 6 the alpha factors. The mask still comes from bits 4-7.
            const auto b = [word](int i) { return static_cast<uint32_t>(word >> (8 * i)) & 0xFF; };
            w = gs_pack_blend_target(1, b(3), b(4), b(1), b(5), b(6), b(2), mask);
        } else {
            w = row_word(kBlendRows[mode], kBlendRows[mode], mask);
        }
        for (uint32_t i = 0; i < count; ++i) words[i] = w;
        return count;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // In these forms the bits from 32 up hold alpha modes, so there is no byte for target 4
        // onwards. These targets repeat target 0, which the loop has filled by then.
        if (form != 1 && i >= 4) {
            words[i] = words[0];
            continue;
        }
        const uint32_t byte = static_cast<uint32_t>(word >> (8 * i)) & 0xFF;
        // Mode 14 has no factor bytes in these forms: it is blending off like rows 12, 13 and 15.
        const blend_row& colour = kBlendRows[byte & 15];
        // With form 2, byte 1 equal to 0xF1 and bits 36-39 equal to 2, target 1 takes colour from
        // row 1, alpha from row 2 and mask 15.
        const uint32_t alpha_mode = form == 1 ? (byte & 15) : static_cast<uint32_t>(word >> (32 + 4 * i)) & 15;
        words[i] = row_word(colour, kBlendRows[alpha_mode], byte >> 4);
    }
    return count;
}

uint64_t gs_sampler_word_pack(uint64_t w) {
    const uint32_t min_filter = (w & 0x10) ? kGsFilterAnisotropic : static_cast<uint32_t>(w & 1);
    // Bits 32-43 are a signed 12-bit number in steps of 1/128. Shifting left by 20 drops the
    // higher bits and shifting back extends the sign: 0xF80 becomes -128, a bias of -1.0.
    const float bias = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(w >> 32) << 20) >> 20) / 128.0f;
    // The four bits from 21 store a value less one, so 0-15 means 1-16. The two ten-bit fields
    // from bits 44 and 54 are unsigned in steps of 1/64, so 64 gives 1.0.
    return gs_pack_sampler(min_filter, (w >> 1) & 1, (w >> 2) & 1, (w >> 17) & 15, ((w >> 21) & 15) + 1,
                           (w >> 8) & 7, (w >> 11) & 7, (w >> 14) & 7, bias,
                           static_cast<float>((w >> 44) & 0x3FF) / 64.0f, static_cast<float>((w >> 54) & 0x3FF) / 64.0f,
                           (w >> 25) & 0x7F);
}

gs_blend_entry* gs_find_blend_state(uint64_t word) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    return tree_find_or_create<blend_tree, gs_blend_entry>(&c->state_cache_a_root, c->lock(kGsLockStateCacheA), word,
                                                           [](gs_blend_entry* e, uint64_t w) {
                                                               // The word is stored here as the tree key, since
                                                               // build_blend does not set it.
                                                               e->word = w;
                                                               build_blend(e, w);
                                                           });
}

gs_depth_stencil_entry* gs_find_depth_stencil_state(uint64_t word) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    return tree_find_or_create<depth_tree, gs_depth_stencil_entry>(&c->state_cache_b_root,
                                                                   c->lock(kGsLockStateCacheB), word, &build_depth);
}

gs_sampler_entry* gs_find_sampler_state(uint64_t word) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    uint32_t* lock = c->lock(kGsLockStateArray);
    gs_key_array& a = c->state_array;
    rw_lock_read(lock);
    gs_sampler_entry* found = array_find(a, word);
    spin_unlock_read(lock);
    if (found != nullptr) return found;
    rw_lock_write(lock);
    found = array_find(a, word);
    // Room in the array is secured before the entry is allocated, so a failed growth leaves
    // nothing to undo.
    if (found == nullptr && (a.count < a.capacity || array_grow(a))) {
        auto* e = static_cast<gs_sampler_entry*>(c->current_allocator->allocate(sizeof(gs_sampler_entry), 16));
        if (e != nullptr) {
            std::memset(static_cast<void*>(e), 0, sizeof *e);
            e->word = word;
            gs_create_sampler_state(&e->state, gs_sampler_word_pack(word));
            const uint32_t at = lower_bound(a, word);
            // Opens a gap at the sorted position, which lower_bound depends on. The ranges
            // overlap, hence memmove; when the new key is the largest, zero bytes move.
            std::memmove(&a.storage[at + 1], &a.storage[at], size_t(a.count - at) * sizeof(gs_key_array::entry));
            a.storage[at] = {word, e};
            ++a.count;
            found = e;
        }
    }
    rw_unlock_write(lock);
    return found;
}

void gs_destroy_blend_states() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    tree_destroy<gs_blend_entry>(&c->state_cache_a_root, c->lock(kGsLockStateCacheA),
                                 [](gs_blend_entry* e) { gs_release_blend_state(&e->state); });
}

void gs_destroy_depth_stencil_states() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    tree_destroy<gs_depth_stencil_entry>(&c->state_cache_b_root, c->lock(kGsLockStateCacheB),
                                         [](gs_depth_stencil_entry* e) { gs_release_depth_stencil_state(&e->state); });
}

void gs_destroy_sampler_states() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    uint32_t* lock = c->lock(kGsLockStateArray);
    rw_lock_write(lock);
    gs_key_array& a = c->state_array;
    for (uint32_t i = 0; i < a.count; ++i) {
        auto* e = static_cast<gs_sampler_entry*>(a.storage[i].object);
        gs_release_sampler_state(&e->state);
        gs_free(e);
    }
    // Storage and capacity are kept, so later additions can fill the same array again.
    a.count = 0;
    rw_unlock_write(lock);
}

namespace {
namespace signature_cache {

struct traits {
    using node_type = cgs_input_signature;
    // The key is the whole element array by value, so two signatures are the same only if all 32
    // words match.
    struct key_type {
        uint32_t words[32];
    };
    static avl_link* link(node_type* n) { return &n->link; }
    static key_type key(const node_type* n) {
        key_type k;
        std::memcpy(k.words, n->elements, sizeof k.words);
        return k;
    }
    // The element words compared one by one as unsigned numbers.
    static int compare(const key_type& k, const node_type* n) {
        // The first differing word decides: 1, 5 sorts before 1, 7 whatever follows.
        for (uint32_t i = 0; i < 32; ++i)
            if (k.words[i] != n->elements[i]) return k.words[i] < n->elements[i] ? -1 : 1;
        return 0;
    }
};
using tree = avl_tree<traits>;

// The layouts hanging on the signature are cleared while it still exists. Signatures that are in
// the tree must be taken out before this call.
void destroy(cgs_input_signature* s) {
    gs_clear_input_layouts(s);
    g_gs_context->current_allocator->free(s);
}

}  // namespace signature_cache
}  // namespace

// Reads 32 words from elements. A non-null result carries one reference for the caller, to be
// given back through gs_release_input_signature.
cgs_input_signature* gs_find_input_signature(const uint32_t* elements) {
    using namespace signature_cache;
    gs_context* c = g_gs_context;
    if (c == nullptr || elements == nullptr) return nullptr;
    uint32_t* lock = c->lock(kGsLockStateCacheC);
    traits::key_type key;
    std::memcpy(key.words, elements, sizeof key.words);
    rw_lock_read(lock);
    cgs_input_signature* found;
    {
        avl_path path;
        // The reference is taken while the read lock is still held. Releasing needs the write
        // lock, so the signature cannot be freed between being found and being counted.
        found = tree::find(&c->state_cache_c_root, key, path);
        // Readers may take references side by side.
        if (found != nullptr) std::atomic_ref<uint32_t>(found->reference_count).fetch_add(1);
    }
    spin_unlock_read(lock);
    if (found != nullptr) return found;
    rw_lock_write(lock);
    avl_path path;
    found = tree::find(&c->state_cache_c_root, key, path);
    if (found != nullptr) {
        // A plain increment is enough here, as the write lock keeps readers and other writers out.
        ++found->reference_count;
    } else if (auto* s = static_cast<cgs_input_signature*>(c->current_allocator->allocate(sizeof(cgs_input_signature), 16))) {
        std::memset(static_cast<void*>(s), 0, sizeof *s);
        s->reference_count = 1;
        std::memcpy(s->elements, elements, sizeof s->elements);
        // Counts the nonzero element words.
        for (uint32_t w : s->elements) s->count += w != 0;
        s->id = gs_input_signature_id(s->elements);
        // The elements must be in place by now because the tree compares them during insertion.
        if (tree::insert(&c->state_cache_c_root, s)) {
            found = s;
        } else {
            c->current_allocator->free(s);
        }
    }
    rw_unlock_write(lock);
    return found;
}

// Returns the references left, or 0 for a null signature or no context. After two finds of the
// same elements, the first release returns 1 and the second returns 0 and frees the signature.
uint32_t gs_release_input_signature(cgs_input_signature* signature) {
    using namespace signature_cache;
    gs_context* c = g_gs_context;
    if (signature == nullptr || c == nullptr) return 0;
    uint32_t* lock = c->lock(kGsLockStateCacheC);
    rw_lock_write(lock);
    const uint32_t left = --signature->reference_count;
    if (left == 0) {
        avl_path path;
        // The search also fills path, which the erase needs. Comparing the result makes sure that
        // the node erased is this signature and not another with equal elements.
        if (tree::find(&c->state_cache_c_root, traits::key(signature), path) == signature)
            tree::erase(&c->state_cache_c_root, signature, path);
        destroy(signature);
    }
    rw_unlock_write(lock);
    return left;
}

// Destroys the signatures whatever their reference counts, so pointers still held elsewhere become
// invalid.
void gs_destroy_input_signatures() {
    using namespace signature_cache;
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    uint32_t* lock = c->lock(kGsLockStateCacheC);
    rw_lock_write(lock);
    for (;;) {
        // Starts again from the first node in each round, because the previous one has just been
        // erased and freed.
        avl_iterator it;
        cgs_input_signature* s = tree::first(&c->state_cache_c_root, it);
        if (s == nullptr) break;
        avl_path path;
        // Called only for the path to the node; the result is already known to be s.
        tree::find(&c->state_cache_c_root, traits::key(s), path);
        tree::erase(&c->state_cache_c_root, s, path);
        destroy(s);
    }
    rw_unlock_write(lock);
}

}  // namespace vqd
