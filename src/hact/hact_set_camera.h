// The three sets of a heat action that draw nothing themselves: the camera set drives the heat-action
// camera from its node's camera motions and knows how long the camera work lasts; the path set applies its
// node's fixed transform so that everything under it moves with it; the hotel-door set publishes the door
// node's transform while its ranges run.
#pragma once

#include <cstdint>

#include "src/hact/hact_element.h"

namespace vqd {
struct cgs_motion_clip;
struct cgs_camera_path;
}  // namespace vqd

// The process-wide transform the hotel-door stage part orients itself from while its heat-action flag is
// set (rows 0-2 the axes, row 3 the translation); the door element writes it.
extern float g_hactHotelDoorTransform[16];

// Degrees to a 16-bit angle, truncated toward zero (90 -> 16384, 45 -> 8192).
int32_t HActDegreesToAngle16(float degrees);

// Applies a path node's transform (+292 translation, +308 rotation in degrees about x, y, z, +324 scale) to
// a 4x4 matrix: translate in local space, rotate about x, then y, then z, then scale rows 0-2.
void ApplyHActPathTransform(float matrix[16], const uint8_t* node);

// The camera timing a camera set gathers from its type-1 records: the largest end frame, and the speed of
// the first record whose speed is read while the speed is still 0.
struct HActCameraTiming {
    float endFrame = 0.0f;
    float speed = 0.0f;
    void Add(float recordEnd, float recordSpeed) {
        if (recordEnd > endFrame) endFrame = recordEnd;
        if (speed == 0.0f) speed = recordSpeed;
    }
};

class CHActCameraSet : public HActEventBase {
public:
    CHActCameraSet();
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override;
    float GetEndFrame() const override { return m_timing.endFrame; }
    float GetCameraEndFrame() const { return m_timing.endFrame; }
    float GetCameraSpeed() const { return m_timing.speed; }

    HActCameraTiming m_timing;
};

// A camera motion (type 1): a camera clip from the element's file, one of whose paths (record +284) the
// heat-action camera follows at the element's motion time.
class CHActCameraMotionSet : public HActMotionBase {
public:
    ~CHActCameraMotionSet() override;
    void Setup() override;
    void Update() override;
    void OnStart() override { Update(); }
    // The chosen path, or null when the file, the clip or the path index was bad.
    const vqd::cgs_camera_path* GetClipEntry() const { return m_clipEntry; }

    vqd::cgs_motion_clip* m_clip = nullptr;
    const vqd::cgs_camera_path* m_clipEntry = nullptr;
    class CFileBase* m_cameraFile = nullptr;
};

class CHActPathSet : public HActEventBase {
public:
    CHActPathSet();
    void Update() override;
    void Setup() override;
};

class CHActHotelDoorSet : public HActEventBase {
public:
    CHActHotelDoorSet();
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override;

    // A show or hide range of the door node: copies the node's world transform into the door transform
    // every frame it runs.
    class MotionElement : public HActElementBase {
    public:
        MotionElement() { m_phase = kHActPhasePlain; }
        void Update() override;
    };
};
