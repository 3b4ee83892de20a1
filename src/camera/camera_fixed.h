// The fixed camera: a camera with tables of eye points and look-at points. Minimal for now: the points are
// stored; the camera does not move between them.
#pragma once

#include <cstdint>

#include "src/camera/camera_manager.h"

class CCameraFixed : public CCameraBase {
public:
    static constexpr int32_t kPoints = 8;
    virtual void SetEyePoint(int32_t index, const float* point) { Store(m_eyePoints, index, point); }
    virtual void SetTargetPoint(int32_t index, const float* point) { Store(m_targetPoints, index, point); }

    float m_eyePoints[kPoints][4] = {};
    float m_targetPoints[kPoints][4] = {};
    char m_name[32] = {};

private:
    static void Store(float (*table)[4], int32_t index, const float* point) {
        if (index < 0 || index >= kPoints || point == nullptr) return;
        for (int i = 0; i < 4; ++i) table[index][i] = point[i];
    }
};
