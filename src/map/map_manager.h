// The map manager (action 70): the map and the icons it shows. An icon is requested for one frame at a
// time and disappears when nobody asks for it again. The requests of the frame are kept (at most 64) for
// the map to draw; they are forgotten when the map has drawn the frame, or else by the first request of a
// later frame, so that requests never pile up while no map draws.
#pragma once

#include <cstdint>

#include "src/action/action_manager.h"

class Entity;

constexpr int32_t kMapManagerActionId = 70;
constexpr uint32_t kMapIconRequestCapacity = 64;

struct MapIconRequest {
    uint32_t icon = 0;
    Entity* entity = nullptr;
    int32_t value = 0;
    int32_t heading = 0;
};

struct MapIconFrame {
    MapIconRequest requests[kMapIconRequestCapacity];
    uint32_t count = 0;
    uint32_t refused = 0;
    uint32_t frame = 0;  // the action manager's frame the requests belong to
};

inline MapIconFrame& GetMapIconFrame() {
    static MapIconFrame frame;
    return frame;
}

// Requests an icon of the kind for the entity in this frame, turned to the 16-bit heading; a request past
// the frame's capacity is refused and counted.
inline void PushMapIcon(uint32_t icon, Entity* entity, int32_t value, int32_t heading) {
    MapIconFrame& f = GetMapIconFrame();
    const uint32_t frame = g_pActionManager != nullptr ? g_pActionManager->m_totalFrameCounter : f.frame;
    if (frame != f.frame) {
        f.count = 0;
        f.refused = 0;
        f.frame = frame;
    }
    if (f.count >= kMapIconRequestCapacity) {
        ++f.refused;
        return;
    }
    f.requests[f.count++] = MapIconRequest{icon, entity, value, heading};
}

// The map has drawn the frame: its requests are forgotten.
inline void EndMapIconFrame() {
    MapIconFrame& f = GetMapIconFrame();
    f.count = 0;
    f.refused = 0;
}
