// The human mesh registry's pending collection, the last human step of unloading the resident data: both
// deferral switches go off, and every colour and container that lost its last reference while release was
// deferred is destroyed.
#pragma once

#include "src/mesh_human.h"

inline void CollectHumanMeshRegistry() { HumanCachesCollect(); }
