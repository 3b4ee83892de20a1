// The program-wide camera-target object: the focus point that timelines and missions set for the cameras.
// The point is kept; which camera reads it the text does not say.
#pragma once

#include <cstring>

class CameraTargetObject {
public:
    static CameraTargetObject& Get() {
        static CameraTargetObject object;
        return object;
    }
    // Sets the focus point (a 16-byte vector).
    static void SetFocus(const float* point) {
        std::memcpy(Get().m_focus, point, sizeof Get().m_focus);
        ++Get().m_sets;
    }
    float m_focus[4] = {};
    int32_t m_sets = 0;
};
