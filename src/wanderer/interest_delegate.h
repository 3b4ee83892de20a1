// Release of an interest record's delegate chain: the release operations run from the last node back to
// the first (the bodies are called, when at all, by their owner before this).
#pragma once

#include "src/otl/delegate.h"

inline void DestroyDelegate(otl::delegate* node) {
    if (node == nullptr) return;
    DestroyDelegate(node->m_next);
    node->release();
}
