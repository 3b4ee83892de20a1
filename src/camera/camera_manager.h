// The camera manager (id 116) and the cameras it owns. Minimal for now: cameras are kept under 8-bit
// ids (1-255) and one of them may be current; switch requests are only recorded, nothing is queued or run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "src/action/action_base.h"

// Camera objects are allocated 16-byte aligned.
inline void* CameraNew(size_t size) { return ::operator new(size, std::align_val_t(16)); }
inline void CameraDelete(void* block) { ::operator delete(block, std::align_val_t(16)); }

class CCameraBase {
public:
    static void* operator new(size_t size) { return CameraNew(size); }
    static void operator delete(void* block) { CameraDelete(block); }
    virtual ~CCameraBase() = default;
    virtual uint16_t GetFov() const { return 9102; }
    // Runs the camera's frame step.
    virtual void Update() {}
    void SetRenderCamera(const float* /*view*/, const float* /*projection*/, uint16_t, float, float) {}
    int32_t GetKind() const { return m_kind; }
    bool IsViewTestPassed() const { return false; }
    bool IsSecondViewTestPassed() const { return false; }
    // The eye is the camera's position.
    void SetEye(const float* p) {
        for (int i = 0; i < 3; ++i) m_eye[i] = p[i];
        m_eye[3] = 0.0f;
    }
    const float* GetPosition() const { return m_eye; }
    // The point the camera looks at.
    const float* GetTarget() const { return m_target; }
    void SetTarget(const float* p) {
        for (int i = 0; i < 3; ++i) m_target[i] = p[i];
        m_target[3] = 0.0f;
    }
    uint32_t GetId() const { return m_id; }
    void SetFovDegrees(float degrees) { m_fovDegrees = degrees; }
    // Names the camera and enters it into the entity registry. Minimal for now: cameras are no entities
    // yet, so only the name is kept.
    CCameraBase* SetNameAndRegister(const char* name) {
        std::strncpy(m_name, name != nullptr ? name : "", sizeof m_name - 1);
        return this;
    }

    int32_t m_kind = 0;
    uint32_t m_flagWord = 0;
    float m_near = 0.1f;
    float m_far = 1000.0f;
    float m_eye[4] = {0.0f, 2.0f, 10.0f, 0.0f};
    float m_target[4] = {0.0f, 2.0f, 0.0f, 0.0f};
    float m_up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    uint32_t m_id = 0;
    // Control fields of the free camera: its mode word, its hold byte and the id of the camera its record
    // names.
    int32_t m_modeWord = 0;
    uint8_t m_holdByte = 0;
    int32_t m_linkedCameraId = -1;
    float m_fovDegrees = 0.0f;
    char m_name[32] = {};
    // Row layout (a point is a row vector on the left); identity until the view is built.
    float m_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The free camera (kind 5).
class CCameraFree : public CCameraBase {
public:
    CCameraFree() { m_kind = 5; }
    // Places the camera at a yaw, taken relative to behind the player unless absolute is set. Minimal
    // for now: only the request is kept.
    void PlaceAtHeading(int32_t yaw, int32_t absolute) {
        m_placedYaw = yaw;
        m_placedAbsolute = absolute;
        ++m_placeCount;
    }
    int32_t m_placedYaw = 0;
    int32_t m_placedAbsolute = 0;
    int32_t m_placeCount = 0;
};

constexpr int32_t kCameraManagerActionId = 116;

class CActionCameraManager : public CActionBase {
public:
    static constexpr int32_t kMaxCameras = 256;
    using CActionBase::CActionBase;
    ~CActionCameraManager() override {
        for (CCameraBase*& c : m_cameras) {
            delete c;
            c = nullptr;
        }
    }
    CCameraBase* GetCurrentCamera(int32_t /*flag*/) { return m_current; }
    // The camera registered under the second camera id the manager keeps.
    CCameraBase* GetSecondCamera() { return nullptr; }
    // Takes ownership of the camera and gives it the lowest free id (1-255); 0 when every id is taken (the
    // camera is then deleted).
    uint32_t AddCamera(CCameraBase* camera) {
        for (int32_t id = 1; id < kMaxCameras; ++id) {
            if (m_cameras[id] != nullptr) continue;
            m_cameras[id] = camera;
            camera->m_id = static_cast<uint32_t>(id);
            return static_cast<uint32_t>(id);
        }
        delete camera;
        return 0;
    }
    CCameraBase* FindCamera(int32_t id) const {
        return id >= 0 && id < kMaxCameras ? m_cameras[id] : nullptr;
    }
    int32_t GetCurrentCameraId() const { return m_current != nullptr ? static_cast<int32_t>(m_current->m_id) : -1; }
    // Makes a registered camera current at once (the manager's own switch step).
    void SetCurrentCamera(int32_t id) { m_current = FindCamera(id); }
    // The first registered camera of kind 4 (the free camera), or null.
    CCameraBase* FindFreeCamera() const {
        for (CCameraBase* c : m_cameras)
            if (c != nullptr && c->m_kind == 4) return c;
        return nullptr;
    }
    // Queues the removal of a camera. Minimal for now: the request is recorded.
    void RequestRemove(int32_t id, int32_t /*kind*/, int32_t /*frames*/) {
        m_lastRemoveId = id;
        ++m_removeRequests;
    }
    int32_t m_lastRemoveId = -1;
    int32_t m_removeRequests = 0;
    void RequestSwitch(int32_t id, int32_t transition, int32_t delay) {
        m_lastSwitchId = id;
        m_lastSwitchTransition = transition;
        m_lastSwitchDelay = delay;
        ++m_switchRequests;
    }

    int32_t m_lastSwitchId = -1;
    int32_t m_lastSwitchTransition = 0;
    int32_t m_lastSwitchDelay = 0;
    int32_t m_switchRequests = 0;
    // The default stage camera that the stage's camera files named, or null.
    CCameraBase* m_defaultStageCamera = nullptr;

private:
    CCameraBase* m_cameras[kMaxCameras] = {};
    CCameraBase* m_current = nullptr;
};
