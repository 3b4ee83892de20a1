// Name-key trees: 32-byte name keys ordered first by their 16-bit byte sum, then byte by byte; one
// generic intrusive red-black tree serves every by-name index (entity modules among them).
#pragma once

#include <cstdint>
#include <cstring>

#include "src/fighter/name_key.h"
#include "src/otl/rb_tree.h"

struct NameKey {
    uint8_t bytes[32] = {};
};

// The key of a name, for a caller that makes it once (a constant name) rather than at every lookup.
inline NameKey NameKeyOf(const char* name) {
    NameKey key;
    MakeNameKey(key.bytes, name);
    return key;
}

// The byte sum at the start of the key first, then the whole 32 bytes as big-endian words.
struct NameKeyLess {
    bool operator()(const NameKey& a, const NameKey& b) const { return CompareNameKeys(a.bytes, b.bytes) < 0; }
};

template <class V>
using NameKeyTree = otl::rb_tree<NameKey, V, NameKeyLess>;
