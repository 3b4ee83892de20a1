/*
 * Checks name lookup in a key-ordered tree, first an empty one, then one whose names share a byte
 * sum or are asked for in another case.
 */
#include "src/chase/name_key_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Owns nodes and values on the heap, so the raw pointers to them stay good when the vectors grow.
struct Holder {
    std::vector<std::unique_ptr<NameKeyTree<int>::node>> nodes;
    std::vector<std::unique_ptr<int>> values;
    NameKeyTree<int> tree;
    ~Holder() { tree.clear(); }
    void Add(const char* name, int value) {
        nodes.push_back(std::make_unique<NameKeyTree<int>::node>());
        values.push_back(std::make_unique<int>(value));
        // The key is filled before the insert because the tree places the node by it.
        MakeNameKey(nodes.back()->key.bytes, name);
        nodes.back()->value = values.back().get();
        tree.insert_equal(nodes.back().get());
    }
};

TEST(NameKeyLookup, AnEmptyTreeAnswersTheHeaderFromBothSearches) {
    Holder h;
    NameKey key;
    MakeNameKey(key.bytes, "MotionModule");
    EXPECT_EQ(NameKeyTreeLowerBound(h.tree, key), h.tree.end());
    EXPECT_EQ(NameKeyTreeUpperBound(h.tree, key), h.tree.end());
    EXPECT_EQ(FindByNameKey(h.tree, "MotionModule"), nullptr);
}

TEST(NameKeyLookup, NamesOfOneByteSumAreToldApartAndCaseIsFolded) {
    Holder h;
    h.Add("ab", 1);  // "ab" and "ba" share their byte sum
    h.Add("ba", 2);
    h.Add("MotionModule", 3);
    h.Add("CHActInterfaceFighter", 4);
    struct Case {
        const char* name;
        int want;  // 0 absent
    };
    // "MotionModul" lacks the last letter of a stored name: a prefix must not match.
    const Case cases[] = {{"ab", 1}, {"ba", 2}, {"BA", 2}, {"motionmodule", 3}, {"chactinterfacefighter", 4},
                          {"aa", 0},  {"MotionModul", 0}};
    for (const Case& c : cases) {
        const int* v = FindByNameKey(h.tree, c.name);
        // Null reads as 0, which no added value uses.
        EXPECT_EQ(v != nullptr ? *v : 0, c.want) << c.name;
    }
}

}  // namespace
