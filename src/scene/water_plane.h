// The water-plane object of the ripple system: the plane (normal x, y, z, distance) that water effects and
// timelines set; absent until a stage with water makes one.
#pragma once

#include <cstring>

class WaterPlaneObject {
public:
    static WaterPlaneObject*& Instance() {
        static WaterPlaneObject* object = nullptr;
        return object;
    }
    // Sets the plane of the object; nothing when there is none.
    static void SetPlane(const float* plane) {
        if (WaterPlaneObject* o = Instance(); o != nullptr && plane != nullptr) std::memcpy(o->m_plane, plane, sizeof o->m_plane);
    }
    float m_plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
};
