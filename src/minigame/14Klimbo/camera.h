// The booth camera of the crane game: a child task of the organizer that owns one passive camera of the
// camera manager. The organizer's phases pick its modes by message {1, mode}; each mode gives a target eye,
// look-at point and field of view that the camera follows on damped springs. Mode 1 gives the view back to
// the camera the player had before.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/fighter/spring_float.h"
#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/ufo_task.h"

namespace mg_ufo {

class organizer;

// A camera whose eye, target and field of view are set from outside: it does nothing on its own.
class camera_object : public CCameraBase {
public:
    ~camera_object() override = default;
    void Update() override {}
    void OnNotify() override {}
};

// Spring parameters of the vector springs: stiffness, damping and a third value kept with them.
struct camera_spring_params {
    float stiffness = 0, damping = 0, third = 0, unused = 0;
};
extern const camera_spring_params kCameraSpringA;
extern const camera_spring_params kCameraSpringB;
extern const camera_spring_params kCameraSpringC;

class camera : public task, public loading_queue {
public:
    ~camera() override;

    void OnStart() override;
    void OnEnd() override;
    void OnPostUpdate() override;
    void OnMessage(const task_event& message) override;

    void SetOrganizer(mg_ufo::organizer* owner) { organizer = owner; }
    void TakeCamera();
    int32_t GetMode() const { return mode; }
    void SetMode(int32_t m);
    void Step();
    // The sway input of a move (analogue x 0.01): negated for machine 0 in modes 5 and 6, clamped to [-1, 1].
    void AddSway(float amount);
    void SetFocus(float x, float y, float z, float w) {
        focus[0] = x;
        focus[1] = y;
        focus[2] = z;
        focus[3] = w;
    }
    void GetEye(float* out) const {
        for (int i = 0; i < 4; ++i) out[i] = eye[i];
    }
    void CreateQuadCamera();
    void RemoveQuadCamera();

    camera_object* object = nullptr;
    int32_t objectId = 0;
    int32_t returnId = 0;
    int32_t quadId = 0;
    int32_t mode = 0;
    int32_t previousMode = 0;
    uint32_t modeFrames = 0;
    // Eye and look-at springs: current, target, velocity and their parameters.
    float eye[4] = {};
    float eyeTarget[4] = {};
    float eyeVelocity[4] = {};
    camera_spring_params eyeParams;
    float look[4] = {0, 0, 1, 0};
    float lookTarget[4] = {0, 0, 1, 0};
    float lookVelocity[4] = {};
    camera_spring_params lookParams;
    SpringFloat fov;
    SpringFloat sway;
    float focus[4] = {};
    int32_t smoothReturn = 0;
    mg_ufo::organizer* organizer = nullptr;

private:
    int32_t Machine() const;
    void UseParams(const camera_spring_params& p) { eyeParams = lookParams = p; }
    void ResetSway(float value, float velocityStiffness);
    void StepSprings(bool withSway);
    void StepFixed(int32_t m);
    void StepSideways();
    void StepDepth();
    void HandBack();
    void TakeOver();
    void ApplyToObject();
};

// One step of a vector spring, per component (w untouched).
void StepCameraSpring(float* current, const float* target, float* velocity, const camera_spring_params& p);

}  // namespace mg_ufo
