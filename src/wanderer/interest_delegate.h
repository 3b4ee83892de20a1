// Release of an interest record's delegate chain. Minimal for now: it runs the release operations
// from the last node back to the first, and nothing else.
#pragma once

#include "src/otl/delegate.h"

inline void DestroyDelegate(otl::delegate* node) {
    if (node == nullptr) return;
    DestroyDelegate(node->m_next);
    node->release();
}
