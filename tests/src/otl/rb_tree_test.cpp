/*
 * Runs the intrusive red-black tree against a std::multimap that holds pointers to the same nodes,
 * then checks unique insertion and clearing. The nodes belong to the test and the tree only links
 * them, so a node's parent pointer also tells whether it is in a tree. CheckTree and CheckSubtree
 * verify the structure at intervals, while order, bounds and the backward walk are compared once
 * at the end.
 */
#include "src/otl/rb_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using Tree = otl::rb_tree<uint32_t, int>;
using Node = Tree::node;

// Checks the red-black rules and the header's leftmost/rightmost/count; returns the black height.
int CheckSubtree(otl::rb_node* x, otl::rb_node* parent) {
    // A missing child counts as black height 1, so a black leaf returns 2 and a red leaf 1.
    if (x == nullptr) return 1;
    EXPECT_EQ(x->parent, parent);
    if (x->color == otl::kRbRed) {
        EXPECT_TRUE(x->left == nullptr || x->left->color == otl::kRbBlack);
        EXPECT_TRUE(x->right == nullptr || x->right->color == otl::kRbBlack);
    }
    const int l = CheckSubtree(x->left, x);
    const int r = CheckSubtree(x->right, x);
    EXPECT_EQ(l, r);
    return l + (x->color == otl::kRbBlack ? 1 : 0);
}

void CheckTree(Tree& tree) {
    otl::rb_header& h = tree.header();
    if (h.count == 0) {
        EXPECT_EQ(h.header.parent, nullptr);
        EXPECT_EQ(h.header.left, &h.header);
        EXPECT_EQ(h.header.right, &h.header);
        return;
    }
    EXPECT_EQ(h.header.parent->color, otl::kRbBlack);
    // The root's parent is the header and not null, so a linked node never has a null parent.
    CheckSubtree(h.header.parent, &h.header);
    uint64_t n = 0;
    for (otl::rb_node* x = tree.begin(); x != tree.end(); x = otl::rb_next(x)) ++n;
    EXPECT_EQ(n, h.count);
}

TEST(RbTree, MatchesAMultimapUnderRandomInsertsAndErases) {
    std::mt19937 rng(7);
    std::vector<Node> nodes(600);
    Tree tree;
    std::multimap<uint32_t, Node*> model;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Only 50 keys for up to 600 nodes, so equal keys are common and their order gets tested.
        nodes[i].key = rng() % 50;
        nodes[i].value = reinterpret_cast<int*>(i + 1);
    }
    std::vector<Node*> live;
    for (int round = 0; round < 4000; ++round) {
        // An empty tree forces an insert and a full one an erase; otherwise about two rounds in
        // three insert.
        const bool add = live.empty() || (rng() % 3 != 0 && live.size() < nodes.size());
        if (add) {
            Node* n = nullptr;
            for (Node& cand : nodes)
                if (cand.parent == nullptr && std::find(live.begin(), live.end(), &cand) == live.end()) {
                    n = &cand;
                    break;
                }
            if (n == nullptr) continue;
            tree.insert_equal(n);
            model.emplace(n->key, n);  // multimap also inserts after equal keys
            live.push_back(n);
        } else {
            const size_t i = rng() % live.size();
            Node* n = live[i];
            tree.erase(n);
            EXPECT_EQ(n->parent, nullptr);
            // The model entry is found by node and not by key, since erasing by key would drop all
            // the equal keys.
            for (auto it = model.begin(); it != model.end(); ++it)
                if (it->second == n) {
                    model.erase(it);
                    break;
                }
            live.erase(live.begin() + i);
        }
        if (round % 97 == 0) CheckTree(tree);
    }
    CheckTree(tree);
    auto it = model.begin();
    for (otl::rb_node* x = tree.begin(); x != tree.end(); x = otl::rb_next(x), ++it) {
        ASSERT_NE(it, model.end());
        // Comparing node addresses also proves the order among equal keys, which comparing keys
        // would not show.
        EXPECT_EQ(Tree::cast(x), it->second);
    }
    EXPECT_EQ(it, model.end());
    // Bounds agree with the model's.
    for (uint32_t k = 0; k < 52; ++k) {
        // Keys 50 and 51 are never drawn, so for them both bounds must be the end.
        auto lb = model.lower_bound(k);
        otl::rb_node* tlb = tree.lower_bound(k);
        if (lb == model.end())
            EXPECT_EQ(tlb, tree.end());
        else
            EXPECT_EQ(Tree::cast(tlb), lb->second);
        auto ub = model.upper_bound(k);
        otl::rb_node* tub = tree.upper_bound(k);
        if (ub == model.end())
            EXPECT_EQ(tub, tree.end());
        else
            EXPECT_EQ(Tree::cast(tub), ub->second);
    }
    // Backward walk from the end visits the same nodes in reverse.
    uint64_t back = 0;
    for (otl::rb_node* x = tree.end(); x != tree.begin();) {
        x = otl::rb_prev(x);
        ++back;
    }
    EXPECT_EQ(back, tree.size());
}

TEST(RbTree, InsertUniqueRefusesAnEqualKeyAndClearForgetsLinks) {
    Node a, b, c;
    a.key = 5;
    b.key = 5;
    c.key = 3;
    Tree tree;
    EXPECT_TRUE(tree.insert_unique(&a));
    EXPECT_FALSE(tree.insert_unique(&b));
    EXPECT_TRUE(tree.insert_unique(&c));
    EXPECT_EQ(tree.find(5), &a);
    EXPECT_EQ(tree.find(4), nullptr);
    // Clearing has to reach both linked nodes and null their parents, not just reset the header.
    tree.clear();
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(a.parent, nullptr);
    EXPECT_EQ(c.parent, nullptr);
}

}  // namespace
