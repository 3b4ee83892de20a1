// The bowling game's one camera, whose eye, look-at point and field of view each move toward a goal by a
// damped spring (a goal may be a body read every frame), and the table of camera shots the sequences start.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/fighter/spring_float.h"
#include "src/minigame/07Bowling/bowling_marks.h"

namespace mng_bowling {

class CBowlingManager;

class CBowlingCamera : public CCameraBase {
public:
    CBowlingCamera();
    ~CBowlingCamera() override = default;

    void Enter() override;
    void Leave() override { ResetMotion(); }
    void Update() override;

    void SetEyeGoal(Float4 point, int32_t keep, int32_t follow, int32_t moving);
    void SetLookGoal(Float4 point, int32_t keep, int32_t follow, int32_t moving);
    void SetEyeTarget(CObject* object, int32_t keep, int32_t follow, int32_t moving);
    void SetLookTarget(CObject* object, int32_t keep, int32_t follow, int32_t moving);
    void SetFovGoal(float radians, int32_t keep, int32_t moving);
    void SetEyeSpring(float stiffness, float damping);
    void SetLookSpring(float stiffness, float damping);
    void SetFovSpring(float stiffness, float damping);
    void ResetMotion();
    // The view from a camera mark, reached by the springs: the mark's field of view, its position as eye
    // goal and its position plus direction as look-at goal, the look-at spring taking the rates.
    void AimFromMark(const CCameraMark& mark, float lookStiffness, float lookDamping);
    // At a mark at once, eye and look-at tied to the two anchors placed on it.
    void PlaceAtMark(const CCameraMark& mark);
    // The eye keeps to its anchor while the look-at point follows a body with the given rates.
    void Follow(CObject* body, float lookStiffness, float lookDamping);
    // A requested transition is still on its way (the throw waits for it).
    // From the eye toward the look-at point.
    Float4 ViewAxis() const { return look - eye; }
    bool IsMoving() const { return eyeMoving != 0 || lookMoving != 0 || fovMoving != 0; }

    Float4 eye;
    Float4 eyeGoal;
    Float4 eyeVelocity;
    Float4 eyeSpring{0.03125f, 0.5f, 0.9375f, 0};
    Float4 look;
    Float4 lookGoal;
    Float4 lookVelocity;
    Float4 lookSpring{0.03125f, 0.5f, 0.9375f, 0};
    SpringFloat fov{0, 0, 0, 0, 0};
    CObject* lookTarget = nullptr;
    CObject* eyeTarget = nullptr;
    uint8_t lookKeep = 0, lookFollow = 0, lookMoving = 0;
    uint8_t eyeKeep = 0, eyeFollow = 0, eyeMoving = 0;
    uint8_t fovKeep = 0, fovMoving = 0;
    CObjectMark lookMark;
    CObjectMark eyeMark;

private:
    void Apply();
};

// The camera shots 0-10: a start handler and an update handler each.
class CBowlingEffectCameraMng {
public:
    using Handler = void (*)(CBowlingEffectCameraMng&);
    static constexpr int32_t kShots = 11;

    explicit CBowlingEffectCameraMng(CBowlingManager* manager);
    virtual ~CBowlingEffectCameraMng() = default;

    void Start(int32_t shot);
    void Update(int32_t shot);
    CBowlingManager* GetManager() const { return m_manager; }

    int32_t done = 0;
    Handler start[kShots];
    Handler update[kShots];
    int32_t lastStarted = -1;

private:
    CBowlingManager* m_manager;
};

}  // namespace mng_bowling
