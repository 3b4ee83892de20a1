// The two searches of the name-key trees that every by-name module lookup uses: the first node whose key is
// not below a key, and the first whose key is above it; a name is present exactly when they differ.
#pragma once

#include "src/entity/name_key_tree.h"

template <class V>
otl::rb_node* NameKeyTreeLowerBound(NameKeyTree<V>& tree, const NameKey& key) {
    return tree.lower_bound(key);
}

template <class V>
otl::rb_node* NameKeyTreeUpperBound(NameKeyTree<V>& tree, const NameKey& key) {
    return tree.upper_bound(key);
}

// The value stored under a name, or null when the name is absent.
template <class V>
V* FindByNameKey(NameKeyTree<V>& tree, const char* name) {
    NameKey key;
    MakeNameKey(key.bytes, name);
    otl::rb_node* lower = NameKeyTreeLowerBound(tree, key);
    if (lower == NameKeyTreeUpperBound(tree, key)) return nullptr;
    return NameKeyTree<V>::cast(lower)->value;
}
