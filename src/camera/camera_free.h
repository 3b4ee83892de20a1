// The free camera (kind 4): the player's normal third-person camera. Minimal for now: it holds the framing
// fields the stage cameras override (base field of view, base height and distance, the override and its
// counter, the running framing values) and keeps where it was asked to be placed; it does not move.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

class CCameraDefault;

class CCameraFree : public CCameraStage {
public:
    CCameraFree() {
        m_kind = kCameraKindFree;
        m_baseFov = GetFovAngle16();
        m_baseHeight = m_height;
        m_baseDistance = m_distance;
        m_flagWord |= kCameraFlagUpdateWithFirstPerson;
    }
    void SetDefaults(int32_t argument) override {
        CCameraStage::SetDefaults(argument);
        m_baseFov = GetFovAngle16();
        m_baseHeight = m_height;
        m_baseDistance = m_distance;
        m_runningHeight = m_height;
        m_runningDistance = m_distance;
    }
    int32_t AcceptsCameraInput() override { return 1; }
    // Places the camera at a yaw, taken relative to behind the player unless absolute is set. Minimal for
    // now: only the request is kept.
    void PlaceAtHeading(int32_t yaw, int32_t absolute) {
        m_placedYaw = yaw;
        m_placedAbsolute = absolute;
        ++m_placeCount;
    }

    int32_t m_baseFov = 0;
    float m_baseHeight = 0.0f;
    float m_baseDistance = 0.0f;
    CCameraDefault* m_override = nullptr;
    int32_t m_overrideCounter = 0;
    float m_runningHeight = 0.0f;
    float m_runningDistance = 0.0f;
    int32_t m_placedYaw = 0;
    int32_t m_placedAbsolute = 0;
    int32_t m_placeCount = 0;
};
