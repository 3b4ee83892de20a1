// The human mesh registry's deferred collection: while a deferral switch is on, colours and containers
// that lose their last reference stay registered and the registry notes a pending collection, which this
// call runs (switches off, pending kinds emptied of zero-reference objects). Nothing says who turns a
// deferral switch on, so the switches stay off, releases destroy at once and nothing is ever pending; the
// collections are counted.
#pragma once

#include <cstdint>

inline int32_t g_HumanMeshRegistryCollections = 0;
inline void CollectHumanMeshRegistry() { ++g_HumanMeshRegistryCollections; }
