/*
 * Checks an AVL tree whose links sit inside the caller's own nodes and whose root is one 64-bit
 * word, 0 when empty. A recursive helper confirms order, stored balances and heights, while other
 * cases pin the root, the recorded path or the traversal. Erasing takes the path that a find has
 * recorded, so a search comes before it. Linked nodes must not move in memory, so the vectors that
 * hold them are sized or filled before the first insertion.
 */
#include "engine/base/avl_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// The link sits behind the key so that the link-to-object offset is not 0.
struct Node {
    int key;
    vqd::avl_link link;
};

// Tells the tree how to reach a node's link and how to order keys. compare answers from the side
// of the searched key, negative when it is less than the node's; comparing instead of subtracting
// cannot overflow.
struct NodeTraits {
    using node_type = Node;
    using key_type = int;
    static vqd::avl_link* link(Node* n) { return &n->link; }
    static int key(const Node* n) { return n->key; }
    static int compare(int key, const Node* n) { return key < n->key ? -1 : (key > n->key ? 1 : 0); }
};

using Tree = vqd::avl_tree<NodeTraits>;

// An empty tree's root word is 0 and gives null; other words go through the tree's own address
// conversion.
Node* root_node(uint64_t root) { return root ? Tree::object(vqd::avl_detail::address(root)) : nullptr; }

// Checks order, balance words and heights; returns the height.
int check(const vqd::avl_link* n, long lo, long hi) {
    if (n == nullptr) return 0;
    const int key = Tree::object(n)->key;
    EXPECT_GT(key, lo);
    EXPECT_LT(key, hi);
    // The bounds narrow on the way down, so a key is checked against all its ancestors, not just
    // its parent. They are exclusive, so a duplicate key fails too.
    const int hl = check(vqd::avl_left(n), lo, key);
    const int hr = check(vqd::avl_right(n), key, hi);
    // A balance is the left height minus the right, so a positive one means left-heavy.
    EXPECT_EQ(vqd::avl_balance(n), hl - hr) << "key " << key;
    EXPECT_LE(std::abs(hl - hr), 1) << "key " << key;
    return 1 + std::max(hl, hr);
}

// Reads the keys through the tree's iterator, which first sets up and next moves on, so a broken
// traversal shows here as well.
std::vector<int> in_order(uint64_t* root) {
    std::vector<int> keys;
    vqd::avl_iterator it;
    for (Node* n = Tree::first(root, it); n != nullptr; n = Tree::next(it)) keys.push_back(n->key);
    return keys;
}

// The path must come from a find of this same key in the tree as it now stands. A failed ASSERT
// leaves only this helper; the calling test goes on.
void erase_key(uint64_t* root, int key) {
    vqd::avl_path path;
    Node* n = Tree::find(root, key, path);
    ASSERT_NE(n, nullptr) << key;
    Tree::erase(root, n, path);
}

// Without rotations rising keys would form a chain of height 7; with them the height is 3, the
// least that seven nodes allow.
TEST(AvlTree, RisingKeysOneToSevenGiveAPerfectTree) {
    std::vector<Node> nodes(7);
    uint64_t root = 0;
    for (int i = 0; i < 7; ++i) {
        nodes[i].key = i + 1;
        ASSERT_TRUE(Tree::insert(&root, &nodes[i]));
    }
    EXPECT_EQ(root_node(root)->key, 4);
    EXPECT_EQ(check(vqd::avl_detail::address(root), -1000, 1000), 3);
    EXPECT_EQ(in_order(&root), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(AvlTree, EqualKeyIsRefusedAndTreeUnchanged) {
    Node a{5, {}}, b{3, {}}, dup{5, {}};
    uint64_t root = 0;
    Tree::insert(&root, &a);
    Tree::insert(&root, &b);
    // The raw link words would show any rewrite of the node's link, even one that keeps the key
    // order.
    const vqd::avl_link before = a.link;
    EXPECT_FALSE(Tree::insert(&root, &dup));
    EXPECT_EQ(root_node(root), &a);
    EXPECT_EQ(a.link.left_word, before.left_word);
    EXPECT_EQ(a.link.right_word, before.right_word);
}

TEST(AvlTree, FindRecordsThePathAboveTheFoundNode) {
    std::vector<Node> nodes(7);
    uint64_t root = 0;
    for (int i = 0; i < 7; ++i) Tree::insert(&root, &(nodes[i] = Node{i + 1, {}}));
    vqd::avl_path path;
    EXPECT_EQ(Tree::find(&root, 3, path)->key, 3);
    // The way to 3 is node 4, going left (0), then node 2, going right (1). The found node itself
    // is not in the path.
    ASSERT_EQ(path.count, 2u);
    EXPECT_EQ(Tree::object(path.node(0))->key, 4);
    EXPECT_EQ(path.direction(0), 0);
    EXPECT_EQ(Tree::object(path.node(1))->key, 2);
    EXPECT_EQ(path.direction(1), 1);
    EXPECT_EQ(Tree::find(&root, 8, path), nullptr);
}

// Keys and balances in pre-order: two trees of the same shape give the same list.
void shape(const vqd::avl_link* n, std::vector<std::pair<int, int>>* out) {
    if (n == nullptr) return;
    out->emplace_back(Tree::object(n)->key, vqd::avl_balance(n));
    shape(vqd::avl_left(n), out);
    shape(vqd::avl_right(n), out);
}

// An insertion done in its steps (search, attach where the search ended, rebalance up its path) builds
// the tree a whole insertion builds, single and double rotations included; an attach where the search
// found the key, or stopped short of a leaf, is refused and leaves the tree as it was.
TEST(AvlTree, SearchAttachAndRebalanceBuildWhatInsertBuilds) {
    // Rotations happen at two of these keys: 11 makes a right-hand chain of 9, 10, 11, and 13 one
    // of 11, 12, 13. The others only change balances.
    const std::vector<int> keys = {5, 3, 8, 1, 4, 7, 9, 2, 6, 10, 0, 11, 12, 13};
    std::vector<Node> whole(keys.size()), steps(keys.size());
    uint64_t whole_root = 0, steps_root = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        whole[i].key = steps[i].key = keys[i];
        ASSERT_TRUE(Tree::insert(&whole_root, &whole[i]));
        vqd::avl_path path;
        // The search has to fail: attach hangs the new node on the empty place where it ended.
        ASSERT_EQ(Tree::find(&steps_root, keys[i], path), nullptr);
        ASSERT_TRUE(Tree::attach(&steps_root, &steps[i], path)) << keys[i];
        // The rebalance returns the root word as well as storing it through the pointer, and the
        // two must agree.
        EXPECT_EQ(vqd::avl_rebalance_insert(&steps_root, path), steps_root);
        std::vector<std::pair<int, int>> a, b;
        shape(vqd::avl_detail::address(whole_root), &a);
        shape(vqd::avl_detail::address(steps_root), &b);
        ASSERT_EQ(a, b) << "after key " << keys[i];
    }
    check(vqd::avl_detail::address(steps_root), -1000, 1000);

    std::vector<std::pair<int, int>> before, after;
    shape(vqd::avl_detail::address(steps_root), &before);
    Node again{4, {}};
    vqd::avl_path found;
    ASSERT_NE(Tree::find(&steps_root, 4, found), nullptr);
    ASSERT_GE(found.count, 1u);
    // The last step of this path leads to node 4 itself, so the place is taken.
    EXPECT_FALSE(Tree::attach(&steps_root, &again, found));
    vqd::avl_path short_path = found;
    short_path.count = 1;  // the search's first step only: that child is taken
    Node other{100, {}};
    EXPECT_FALSE(Tree::attach(&steps_root, &other, short_path));
    vqd::avl_path none;
    EXPECT_FALSE(Tree::attach(&steps_root, &other, none));  // the root itself is taken
    shape(vqd::avl_detail::address(steps_root), &after);
    EXPECT_EQ(after, before);
}

TEST(AvlTree, ErasingTheRootOfTwoLevelsMovesTheSuccessorUp) {
    Node n2{2, {}}, n1{1, {}}, n3{3, {}};
    uint64_t root = 0;
    for (Node* n : {&n2, &n1, &n3}) Tree::insert(&root, n);
    erase_key(&root, 2);
    EXPECT_EQ(root_node(root)->key, 3);
    check(vqd::avl_detail::address(root), -1000, 1000);
    EXPECT_EQ(in_order(&root), (std::vector<int>{1, 3}));
}

TEST(AvlTree, ErasingWithADeeperSuccessorKeepsTheRightSubtree) {
    // 4 has a successor 5 two levels below it, with 6 and 7 beside it.
    std::vector<Node> nodes;
    // All nodes are stored before any is inserted: a growing vector moves its elements, which
    // would leave links pointing at old memory.
    for (int k : {4, 2, 6, 1, 3, 5, 7}) nodes.push_back(Node{k, {}});
    uint64_t root = 0;
    for (Node& n : nodes) Tree::insert(&root, &n);
    erase_key(&root, 4);
    // 5 leaves its place under 6 and becomes the root, with 2 on its left and 6, which keeps only
    // 7, on its right.
    EXPECT_EQ(root_node(root)->key, 5);
    check(vqd::avl_detail::address(root), -1000, 1000);
    EXPECT_EQ(in_order(&root), (std::vector<int>{1, 2, 3, 5, 6, 7}));
}

TEST(AvlTree, IterationOverAnEmptyTreeEndsAtOnce) {
    uint64_t root = 0;
    vqd::avl_iterator it;
    EXPECT_EQ(Tree::first(&root, it), nullptr);
    // Stepping an iterator that never stood on a node must give null too.
    EXPECT_EQ(Tree::next(it), nullptr);
}

TEST(AvlTree, RandomInsertsAndErasesMatchAnOrderedSet) {
    // The fixed seed makes each run use the same orders, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::vector<Node> nodes(2000);
    for (int i = 0; i < 2000; ++i) nodes[i].key = i;
    std::shuffle(nodes.begin(), nodes.end(), rng);
    uint64_t root = 0;
    std::set<int> model;
    for (Node& n : nodes) {
        ASSERT_TRUE(Tree::insert(&root, &n));
        model.insert(n.key);
    }
    check(vqd::avl_detail::address(root), -1, 2000);
    std::vector<int> order(model.begin(), model.end());
    // A second shuffle makes the erase order independent of the order of insertion.
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i = 0; i < order.size(); ++i) {
        erase_key(&root, order[i]);
        model.erase(order[i]);
        // A full check visits the whole tree, so it runs only on every 97th erase, 21 times over
        // the 2000.
        if (i % 97 == 0) {
            check(vqd::avl_detail::address(root), -1, 2000);
            ASSERT_EQ(in_order(&root), std::vector<int>(model.begin(), model.end()));
        }
    }
    EXPECT_EQ(root, 0u);
}

// The nodes belong to the vector, so clearing the tree frees nothing and their keys can still be
// read afterwards.
TEST(AvlTree, ClearEmptiesTheTreeWithoutTouchingNodes) {
    std::vector<Node> nodes(50);
    uint64_t root = 0;
    for (int i = 0; i < 50; ++i) Tree::insert(&root, &(nodes[i] = Node{i * 3, {}}));
    Tree::clear(&root);
    EXPECT_EQ(root, 0u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(nodes[i].key, i * 3);
}

TEST(AvlTree, PathCopyKeepsItsOwnEntries) {
    vqd::avl_path a;
    vqd::avl_link l1, l2;
    a.push(&l1, 0);
    a.push(&l2, 1);
    vqd::avl_path b(a);
    // The copy must point at its own inline storage; taking over the pointer as it is would leave
    // b reading a's entries.
    EXPECT_EQ(b.entries, b.inline_entries);
    ASSERT_EQ(b.count, 2u);
    EXPECT_EQ(b.node(1), &l2);
    EXPECT_EQ(b.direction(1), 1);
}

}  // namespace
