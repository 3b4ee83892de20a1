// otl::rb_tree: one intrusive red-black tree for every keyed index of the entity framework. The node
// lives inside the element (links, colour, key, element pointer); inserting, finding and erasing
// allocate nothing. Equal keys may coexist: an insertion goes after the existing equal keys.
#pragma once

#include <cstdint>
#include <functional>

namespace otl {

constexpr uint32_t kRbRed = 0;
constexpr uint32_t kRbBlack = 1;

struct rb_node {
    rb_node* parent = nullptr;
    rb_node* left = nullptr;
    rb_node* right = nullptr;
    uint32_t color = kRbRed;

    // Forgets every link (the node is then in no tree).
    void clear_links() {
        parent = left = right = nullptr;
        color = kRbRed;
    }
};

// The tree header: header.parent is the root, header.left the leftmost and header.right the
// rightmost node; an empty header points leftmost and rightmost at itself.
struct rb_header {
    rb_node header;
    uint64_t count = 0;

    rb_header() { reset(); }
    rb_header(const rb_header&) = delete;
    rb_header& operator=(const rb_header&) = delete;
    void reset() {
        header.parent = nullptr;
        header.left = header.right = &header;
        header.color = kRbRed;
        count = 0;
    }
    rb_node* end() { return &header; }
    rb_node* begin() { return header.left; }
};

rb_node* rb_next(rb_node* node);
rb_node* rb_prev(rb_node* node);
// Links x as the left (insert_left) or right child of p and restores the red-black rules.
void rb_insert_rebalance(bool insert_left, rb_node* x, rb_node* p, rb_header& tree);
// Unlinks z with rebalancing, then clears z's links.
void rb_erase(rb_node* z, rb_header& tree);
// Clears the links of every node of the tree and empties it (the elements are not touched).
void rb_clear_all(rb_header& tree);

template <class K, class V>
struct tree_node : rb_node {
    K key{};
    V* value = nullptr;
};

// Typed operations over an rb_header whose nodes are tree_node<K, V>.
template <class K, class V, class Less = std::less<K>>
class rb_tree {
public:
    using node = tree_node<K, V>;

    rb_tree() = default;
    ~rb_tree() { rb_clear_all(m_tree); }
    rb_tree(const rb_tree&) = delete;
    rb_tree& operator=(const rb_tree&) = delete;

    static node* cast(rb_node* n) { return static_cast<node*>(n); }
    rb_node* end() { return m_tree.end(); }
    rb_node* begin() { return m_tree.begin(); }
    uint64_t size() const { return m_tree.count; }
    bool empty() const { return m_tree.count == 0; }
    rb_header& header() { return m_tree; }

    // Inserts after every existing equal key.
    void insert_equal(node* n) {
        rb_node* y = end();
        rb_node* x = m_tree.header.parent;
        bool left = true;
        while (x != nullptr) {
            y = x;
            left = m_less(n->key, cast(x)->key);
            x = left ? x->left : x->right;
        }
        rb_insert_rebalance(y == end() || left, n, y, m_tree);
    }

    // Inserts unless an equal key is present; returns whether it was inserted.
    bool insert_unique(node* n) {
        rb_node* lb = lower_bound(n->key);
        if (lb != end() && !m_less(n->key, cast(lb)->key)) return false;
        insert_equal(n);
        return true;
    }

    // First node whose key is not below key.
    rb_node* lower_bound(const K& key) {
        rb_node* y = end();
        for (rb_node* x = m_tree.header.parent; x != nullptr;) {
            if (!m_less(cast(x)->key, key)) {
                y = x;
                x = x->left;
            } else {
                x = x->right;
            }
        }
        return y;
    }

    // First node whose key is above key.
    rb_node* upper_bound(const K& key) {
        rb_node* y = end();
        for (rb_node* x = m_tree.header.parent; x != nullptr;) {
            if (m_less(key, cast(x)->key)) {
                y = x;
                x = x->left;
            } else {
                x = x->right;
            }
        }
        return y;
    }

    // The first node with exactly this key, or null.
    node* find(const K& key) {
        rb_node* lb = lower_bound(key);
        if (lb == end() || m_less(key, cast(lb)->key)) return nullptr;
        return cast(lb);
    }

    void erase(node* n) { rb_erase(n, m_tree); }
    void clear() { rb_clear_all(m_tree); }

private:
    rb_header m_tree;
    Less m_less;
};

}  // namespace otl
