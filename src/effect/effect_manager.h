// Making an effect manager on demand and the frame step the managers age their elements by.
#pragma once

#include <new>
#include <utility>

#include "engine/base/heap.h"
#include "src/effect/effect_updater.h"
#include "src/stage/effect_update.h"

// The manager of kind T, made in the effect heap and registered in update group `group` when there is none
// yet. Null when it cannot be made or registered: a manager that fails to register is deleted again, so the
// instance pointer stays null and the caller adds no element.
template <class T, class... Args>
T* CreateEffectManager(int32_t group, Args&&... args) {
    if (T* existing = T::GetInstance()) return existing;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    T* manager = new (std::nothrow) T(std::forward<Args>(args)...);
    if (manager != nullptr) {
        T::SetInstance(manager);
        if (RegisterEffectUpdater(manager, group) == 0) {
            delete manager;  // clears the instance again
            manager = nullptr;
        }
    }
    vqd::heap_pop_category();
    return manager;
}

// The frame's time step in frames (1 = a sixtieth of a second): the scaled delta time of time group 0,
// times the game speed when that is above 1. 0 without an action manager.
float EffectFrameStep();
