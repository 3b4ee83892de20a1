// Registration of effect updaters with the effect update manager and their update groups.
// Minimal for now: the updater keeps its kind and group; nothing runs them.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"

inline void RegisterEffectUpdater(EffectUpdater* updater, int32_t kind) {
    updater->m_kind = kind;
    updater->m_registered = true;
}

inline void MoveEffectUpdaterToGroup(EffectUpdater* updater, int32_t group, void* /*link*/) { updater->m_group = group; }
