// The level map the run end shows beside the ranking. Minimal for now: a game object that remembers the
// level it was made for.
#pragma once

#include <cstdint>
#include <new>

#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

class MGShooting2LevelMap final : public MGShooting2Obj {
public:
    static MGShooting2LevelMap* Create(int32_t level, const float* frame) {
        (void)frame;
        auto* map = new (std::nothrow) MGShooting2LevelMap;
        if (map == nullptr) return nullptr;
        map->m_level = level;
        return static_cast<MGShooting2LevelMap*>(RegisterOrDestroy(map));
    }
    int32_t m_level = 0;
};

}  // namespace MGShooting
