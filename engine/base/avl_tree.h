// Intrusive AVL trees whose two link words carry 16 bits of tag beside a 48-bit address: the balance in
// the left word, the link-to-object offset in the right word. Searches record their path in a small
// stack that the following insertion or removal consumes, so nodes need no parent pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct avl_link {
    uint64_t left_word = 0;   // left child's link, balance (height left - height right) in bits 48-63
    uint64_t right_word = 0;  // right child's link, signed offset link -> object in bits 48-63
};

namespace avl_detail {
constexpr uint64_t kAddressMask = 0x0000FFFFFFFFFFFFull;
inline avl_link* address(uint64_t w) { return reinterpret_cast<avl_link*>(static_cast<intptr_t>(w << 16) >> 16); }
inline uint64_t with_address(uint64_t w, const avl_link* p) {
    return (w & ~kAddressMask) | (reinterpret_cast<uintptr_t>(p) & kAddressMask);
}
inline int16_t tag(uint64_t w) { return static_cast<int16_t>(w >> 48); }
inline uint64_t with_tag(uint64_t w, int tag_value) {
    return (w & kAddressMask) | (uint64_t(uint16_t(tag_value)) << 48);
}
}  // namespace avl_detail

inline avl_link* avl_left(const avl_link* n) { return avl_detail::address(n->left_word); }
inline avl_link* avl_right(const avl_link* n) { return avl_detail::address(n->right_word); }
inline int avl_balance(const avl_link* n) { return avl_detail::tag(n->left_word); }
inline void* avl_object(const avl_link* n) {
    return const_cast<char*>(reinterpret_cast<const char*>(n) + avl_detail::tag(n->right_word));
}

// Path from the root: each entry a node's link (low 48 bits) and the direction taken (0 left, 1 right).
struct avl_path {
    static constexpr uint32_t kInlineCapacity = 24;

    avl_path() : entries(inline_entries) {}
    avl_path(const avl_path& other);
    avl_path& operator=(const avl_path& other);

    uint64_t* entries;
    uint32_t capacity = kInlineCapacity;
    uint32_t count = 0;
    uint64_t inline_entries[kInlineCapacity] = {};

    bool push(const avl_link* node, int direction);
    avl_link* node(uint32_t i) const { return avl_detail::address(entries[i]); }
    int direction(uint32_t i) const { return avl_detail::tag(entries[i]); }
};

struct avl_iterator {
    uint64_t* root = nullptr;
    void* current = nullptr;  // the current node object; null at the end
    avl_path path;
};

// Compares a key with the key of the node that holds link: negative, 0 or positive.
using avl_compare_fn = int (*)(const void* key, const avl_link* link);

// The untyped core; the typed avl_tree below is what callers use.
avl_link* avl_find(uint64_t root, const void* key, avl_compare_fn compare, avl_path& path);
// False when an equal key is present or the tree is too deep for the path stack (tree unchanged).
bool avl_insert(uint64_t* root, avl_link* link, const void* object, const void* key, avl_compare_fn compare);
// The two halves of an insertion after the search (avl_find) for the new key. attach hangs link, the new
// node with its object behind it, as a leaf of balance 0 where the path ends; false, the tree unchanged,
// when that place is taken (the search found the key or stopped short). rebalance_insert then walks the
// path back up, updating balances and making at most one rotation: the root word afterwards.
bool avl_attach(uint64_t* root, avl_link* link, const void* object, const avl_path& path);
uint64_t avl_rebalance_insert(uint64_t* root, const avl_path& path);
uint64_t avl_erase(uint64_t* root, avl_link* link, avl_path& path);
avl_link* avl_first(uint64_t root, avl_path& path);
avl_link* avl_next(avl_link* current, avl_path& path);
void avl_clear(uint64_t* root);
// Height of the subtree (0 for none); for checks.
int avl_height(const avl_link* n);

// A tree kind: Traits gives node_type, key_type, link(node), key(node) and compare(key, node).
template <typename Traits>
struct avl_tree {
    using node_type = typename Traits::node_type;
    using key_type = typename Traits::key_type;

    static node_type* object(const avl_link* link) {
        return link != nullptr ? static_cast<node_type*>(avl_object(link)) : nullptr;
    }
    static int compare_link(const void* key, const avl_link* link) {
        return Traits::compare(*static_cast<const key_type*>(key), object(link));
    }

    static node_type* find(const uint64_t* root, const key_type& key, avl_path& path) {
        return object(avl_find(*root, &key, &compare_link, path));
    }
    static bool insert(uint64_t* root, node_type* node) {
        const key_type key = Traits::key(node);
        return avl_insert(root, Traits::link(node), node, &key, &compare_link);
    }
    static bool attach(uint64_t* root, node_type* node, const avl_path& path) {
        return avl_attach(root, Traits::link(node), node, path);
    }
    static uint64_t erase(uint64_t* root, node_type* node, avl_path& path) {
        return avl_erase(root, Traits::link(node), path);
    }
    static node_type* first(uint64_t* root, avl_iterator& it) {
        it.root = root;
        it.current = object(avl_first(*root, it.path));
        return static_cast<node_type*>(it.current);
    }
    static node_type* next(avl_iterator& it) {
        if (it.current == nullptr) return nullptr;
        it.current = object(avl_next(Traits::link(static_cast<node_type*>(it.current)), it.path));
        return static_cast<node_type*>(it.current);
    }
    static void clear(uint64_t* root) { avl_clear(root); }
};

}  // namespace vqd
