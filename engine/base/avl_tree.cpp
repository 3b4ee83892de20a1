/*
 * Keeps height-balanced binary trees over links that live inside the caller's objects; nothing
 * here allocates or frees memory. A search goes down from the root word and records each ancestor
 * with the direction taken, so on a miss the path's last entry names the empty place for a new
 * leaf. The leaf is attached there, then the path is walked back up to adjust balances and rotate.
 * Erasing and stepping to the next node use the same kind of path, so it must still match the
 * tree: a change made since it was recorded makes it stale.
 */
#include "engine/base/avl_tree.h"

#include <algorithm>

namespace vqd {

using namespace avl_detail;

namespace {

// These values are stored as the tags of path entries, so they must agree with the 0 left, 1 right
// of avl_path.
enum : int { kLeft = 0, kRight = 1 };

// The setters replace one half of a word and keep the other, so relinking a child disturbs neither
// the balance nor the object offset.
void set_left(avl_link* n, const avl_link* c) { n->left_word = with_address(n->left_word, c); }
void set_right(avl_link* n, const avl_link* c) { n->right_word = with_address(n->right_word, c); }
void set_balance(avl_link* n, int b) { n->left_word = with_tag(n->left_word, b); }
avl_link* child(const avl_link* n, int direction) { return direction == kLeft ? avl_left(n) : avl_right(n); }
void set_child(avl_link* n, int direction, const avl_link* c) {
    if (direction == kLeft) set_left(n, c); else set_right(n, c);
}

// Stores a new subtree root where the path's last entry (or the root word) pointed.
void hang(uint64_t* root, const avl_path& path, uint32_t depth, const avl_link* sub) {
    // The root word carries no tag, so it is rebuilt from 0, while a parent's word keeps its tag.
    if (depth == 0) *root = with_address(0, sub) & kAddressMask;
    else set_child(path.node(depth - 1), path.direction(depth - 1), sub);
}

// The single rotations only move links; the caller sets both balances, because the right values
// differ between insertion and removal.
avl_link* rotate_right(avl_link* n) {  // n's left child c becomes the subtree root
    avl_link* c = avl_left(n);
    set_left(n, avl_right(c));
    set_right(c, n);
    return c;
}

avl_link* rotate_left(avl_link* n) {  // n's right child c becomes the subtree root
    avl_link* c = avl_right(n);
    set_right(n, avl_left(c));
    set_left(c, n);
    return c;
}

// Left-right: g = c's right child rises over c (left) and n (right).
avl_link* rotate_left_right(avl_link* n) {
    avl_link* c = avl_left(n);
    avl_link* g = avl_right(c);
    // Read before g is relinked and its balance reset. If b is 1, g's right subtree is the shorter
    // one and goes to n's left, so n ends at -1; if b is -1, c receives the shorter left subtree
    // and ends at 1.
    const int b = avl_balance(g);
    set_right(c, avl_left(g));
    set_left(n, avl_right(g));
    set_left(g, c);
    set_right(g, n);
    set_balance(c, b == -1 ? 1 : 0);
    set_balance(n, b == 1 ? -1 : 0);
    set_balance(g, 0);
    return g;
}

// Right-left: g = r's left child rises over n (left) and r (right).
avl_link* rotate_right_left(avl_link* n) {
    avl_link* r = avl_right(n);
    avl_link* g = avl_left(r);
    // Mirror case: r takes g's right subtree and n its left, so b = 1 leaves r at -1 and b = -1
    // leaves n at 1.
    const int b = avl_balance(g);
    set_left(r, avl_right(g));
    set_right(n, avl_left(g));
    set_left(g, n);
    set_right(g, r);
    set_balance(r, b == 1 ? -1 : 0);
    set_balance(n, b == -1 ? 1 : 0);
    set_balance(g, 0);
    return g;
}

}  // namespace

// entries must point at this object's own array; a copied pointer would refer to the other path's
// storage.
avl_path::avl_path(const avl_path& other) : entries(inline_entries), count(other.count) {
    std::copy(other.entries, other.entries + other.count, entries);
}

avl_path& avl_path::operator=(const avl_path& other) {
    if (this != &other) {
        count = other.count;
        std::copy(other.entries, other.entries + other.count, entries);
    }
    return *this;
}

bool avl_path::push(const avl_link* node, int direction) {
    if (count >= capacity) return false;
    entries[count++] = with_tag(with_address(0, node), direction);
    return true;
}

// On a hit the path holds the node's ancestors but not the node itself, which is the form
// avl_erase and avl_next expect.
avl_link* avl_find(uint64_t root, const void* key, avl_compare_fn compare, avl_path& path) {
    path.count = 0;
    avl_link* n = address(root);
    while (n != nullptr) {
        const int c = compare(key, n);
        if (c == 0) return n;
        const int direction = c < 0 ? kLeft : kRight;
        // A tree never grows deeper than the path can record (insertion refuses), so this holds.
        if (!path.push(n, direction)) return nullptr;
        n = child(n, direction);
    }
    return nullptr;
}

bool avl_insert(uint64_t* root, avl_link* link, const void* object, const void* key, avl_compare_fn compare) {
    avl_path path;
    avl_link* n = address(*root);
    while (n != nullptr) {
        const int c = compare(key, n);
        if (c == 0) return false;
        const int direction = c < 0 ? kLeft : kRight;
        if (!path.push(n, direction)) return false;  // deeper than the path stack can follow
        n = child(n, direction);
    }

    // The descent ended at an empty child, so the attach cannot fail and its result is not
    // examined.
    avl_attach(root, link, object, path);
    avl_rebalance_insert(root, path);
    return true;
}

bool avl_attach(uint64_t* root, avl_link* link, const void* object, const avl_path& path) {
    const avl_link* place = path.count == 0 ? address(*root)
                                            : child(path.node(path.count - 1), path.direction(path.count - 1));
    if (place != nullptr) return false;
    // The offset is kept in 16 signed bits, so it must lie in -32768..32767: a link 0x20 bytes
    // into its object stores -32 as 0xFFE0.
    const ptrdiff_t offset = static_cast<const char*>(object) - reinterpret_cast<const char*>(link);
    link->left_word = 0;
    link->right_word = with_tag(0, static_cast<int>(offset));
    hang(root, path, path.count, link);
    return true;
}

uint64_t avl_rebalance_insert(uint64_t* root, const avl_path& path) {
    for (uint32_t depth = path.count; depth > 0; --depth) {
        avl_link* p = path.node(depth - 1);
        const int b = avl_balance(p) + (path.direction(depth - 1) == kLeft ? 1 : -1);
        set_balance(p, b);
        // A balance of 0 means the shorter side caught up and the height is unchanged, so the walk
        // ends. With 1 or -1 this subtree grew by one and its parent must be adjusted too.
        if (b == 0) break;
        if (b == 1 || b == -1) continue;
        avl_link* sub;
        if (b == 2) {
            avl_link* c = avl_left(p);
            if (avl_balance(c) >= 0) {
                sub = rotate_right(p);
                set_balance(p, 0);
                set_balance(c, 0);
            } else {
                sub = rotate_left_right(p);
            }
        } else {
            avl_link* c = avl_right(p);
            if (avl_balance(c) <= 0) {
                sub = rotate_left(p);
                set_balance(p, 0);
                set_balance(c, 0);
            } else {
                sub = rotate_right_left(p);
            }
        }
        hang(root, path, depth - 1, sub);
        // The rotation restores the height the subtree had before the insertion, so the balances
        // further up stay right.
        break;
    }
    return *root;
}

// The path must hold exactly n's ancestors. It is emptied on return, so a walk cannot be continued
// with it.
uint64_t avl_erase(uint64_t* root, avl_link* n, avl_path& path) {
    if (avl_left(n) != nullptr && avl_right(n) != nullptr) {
        // Swap n with its in-order successor s: s takes n's children and balance, n takes s's place.
        const uint32_t n_depth = path.count;
        path.push(n, kRight);
        avl_link* s = avl_right(n);
        while (avl_left(s) != nullptr) {
            path.push(s, kLeft);
            s = avl_left(s);
        }
        avl_link* s_right = avl_right(s);
        const int s_balance = avl_balance(s);
        set_left(s, avl_left(n));
        // If s is n's direct right child, copying n's right link would make s its own child, so s
        // is pointed at n instead.
        if (s == avl_right(n)) {
            set_right(s, n);
        } else {
            set_right(s, avl_right(n));
            set_left(path.node(path.count - 1), n);
        }
        set_balance(s, avl_balance(n));
        set_left(n, nullptr);
        set_right(n, s_right);
        set_balance(n, s_balance);
        hang(root, path, n_depth, s);
        // s now stands where n stood, so the upward walk must adjust s. The deeper entries stay
        // valid because those nodes did not move.
        path.entries[n_depth] = with_tag(with_address(0, s), kRight);
    }

    // By now n has at most one child, which takes its place; with none, null is hung there.
    avl_link* only = avl_left(n) != nullptr ? avl_left(n) : avl_right(n);
    hang(root, path, path.count, only);

    for (uint32_t depth = path.count; depth > 0; --depth) {
        avl_link* p = path.node(depth - 1);
        const int b = avl_balance(p) + (path.direction(depth - 1) == kLeft ? -1 : 1);
        set_balance(p, b);
        if (b == 1 || b == -1) break;  // height unchanged
        if (b == 0) continue;          // height shrank
        avl_link* sub;
        if (b == -2) {
            avl_link* r = avl_right(p);
            const int rb = avl_balance(r);
            if (rb <= 0) {
                sub = rotate_left(p);
                // With rb = 0 the rotated subtree keeps its height and ends with balances -1 and
                // 1, and the non-zero balance of its root stops the walk below. With rb = -1 both
                // become 0, the height drops by one and the walk goes on.
                set_balance(p, rb == 0 ? -1 : 0);
                set_balance(r, rb == 0 ? 1 : 0);
            } else {
                sub = rotate_right_left(p);
            }
        } else {
            avl_link* l = avl_left(p);
            const int lb = avl_balance(l);
            if (lb >= 0) {
                sub = rotate_right(p);
                set_balance(p, lb == 0 ? 1 : 0);
                set_balance(l, lb == 0 ? -1 : 0);
            } else {
                sub = rotate_left_right(p);
            }
        }
        hang(root, path, depth - 1, sub);
        if (avl_balance(sub) != 0) break;
    }
    path.count = 0;
    // Only the addresses are cleared; n keeps its object offset, so avl_object still works on it.
    n->left_word &= ~kAddressMask;
    n->right_word &= ~kAddressMask;
    return *root;
}

avl_link* avl_first(uint64_t root, avl_path& path) {
    path.count = 0;
    avl_link* n = address(root);
    if (n == nullptr) return nullptr;
    while (avl_left(n) != nullptr) {
        path.push(n, kLeft);
        n = avl_left(n);
    }
    return n;
}

avl_link* avl_next(avl_link* current, avl_path& path) {
    if (current == nullptr) return nullptr;
    if (avl_right(current) != nullptr) {
        path.push(current, kRight);
        avl_link* n = avl_right(current);
        while (avl_left(n) != nullptr) {
            path.push(n, kLeft);
            n = avl_left(n);
        }
        return n;
    }
    // Without a right subtree the successor is the nearest ancestor that was left towards its left
    // child; ancestors left towards the right are already visited and are dropped.
    while (path.count > 0) {
        --path.count;
        if (path.direction(path.count) == kLeft) return path.node(path.count);
    }
    return nullptr;
}

// Erases the root repeatedly, with an empty path because a root has no ancestors. This also clears
// the links inside the nodes, which resetting the root word alone would not do.
void avl_clear(uint64_t* root) {
    while (address(*root) != nullptr) {
        avl_path path;
        avl_erase(root, address(*root), path);
    }
}

int avl_height(const avl_link* n) {
    if (n == nullptr) return 0;
    return 1 + std::max(avl_height(avl_left(n)), avl_height(avl_right(n)));
}

}  // namespace vqd
