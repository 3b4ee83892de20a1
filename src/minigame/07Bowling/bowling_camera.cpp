/*
 * Moves a camera's eye, look-at point and field of view toward goals with damped springs, and
 * scripts the numbered shots that set those goals. A shot's start handler usually resets the
 * motion, then sets goals and springs; its update handler may move an anchor or switch the goals
 * once, guarded by the done flag. The camera's own update then reads any target bodies, advances
 * the springs and passes the result to the base camera. Shots reach the camera, ball and throw
 * control through the manager and do nothing when there is no camera.
 */
#include "src/minigame/07Bowling/bowling_camera.h"

#include <cmath>
#include <cstring>

#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_manager.h"

namespace mng_bowling {

namespace {

constexpr Float4 kMark0Eye{-1.596f, 0.458f, -13.437f, 0};
constexpr Float4 kMark0Target{16.025f, -0.968f, -13.437f, 0};
constexpr float kMark0Fov = 0.42596507f;
constexpr float kTiny = 1.1754944e-38f;
constexpr float kSnap = 1.5258789e-05f;

// One spring step per call, with no time step, so the rates are per frame. From 0 toward 1 at
// stiffness 0.0625 and damping 0.5 the velocity becomes 0.03125 and the value 0.03125; the next
// step adds about 0.0459.
float SpringComponent(float current, float goal, float& velocity, float stiffness, float damping) {
    float v = (goal - current) * stiffness + velocity;
    v = v - damping * v;
    // Flushes velocities at or below the smallest normal float to zero, so that the decay does not
    // run on in denormals.
    if (std::fabs(v) <= kTiny) v = 0.0f;
    velocity = v;
    float n = current + v;
    // Lands exactly on the goal once within 2^-16, instead of creeping toward it.
    if (std::fabs(n - goal) <= kSnap) n = goal;
    return n;
}

// Reads x of spring as the stiffness and y as the damping for the three axes.
void SpringStep(Float4& current, Float4 goal, Float4& velocity, Float4 spring) {
    current.x = SpringComponent(current.x, goal.x, velocity.x, spring.x, spring.y);
    current.y = SpringComponent(current.y, goal.y, velocity.y, spring.x, spring.y);
    current.z = SpringComponent(current.z, goal.z, velocity.z, spring.x, spring.y);
}

// One of eye or look-at: the goal from its target, the arrival test on the values before this frame's step,
// then the spring or the jump onto the goal.
void StepValue(Float4& current, Float4& goal, Float4& velocity, Float4 spring, CObject* target, uint8_t follow,
               uint8_t& moving) {
    // A target body overrides a goal set as a point, and is read anew each frame.
    if (target != nullptr) goal = target->GetPosition();
    if (moving != 0) {
        const Float4 d = current - goal;
        // Clears the flag within 0.06 of the goal, but this frame still springs. From the next
        // frame follow decides: 0 jumps onto the goal, anything else goes on springing.
        if (Dot3(d, d) <= 0.06f * 0.06f) moving = 0;
        SpringStep(current, goal, velocity, spring);
    } else if (follow == 0) {
        current = goal;
        velocity = Float4{};
    } else {
        SpringStep(current, goal, velocity, spring);
    }
}

void Store(const Float4& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = 0.0f;
}

}  // namespace

CBowlingCamera::CBowlingCamera() {
    std::strncpy(m_name, "mng_bowling::CBowlingCamera", sizeof m_name - 1);
    m_name[sizeof m_name - 1] = '\0';
}

void CBowlingCamera::Enter() {
    // Value and goal start equal with no velocity, so the view rests at the mark until a shot
    // changes a goal.
    eye = eyeGoal = kMark0Eye;
    look = lookGoal = kMark0Target;
    eyeVelocity = lookVelocity = Float4{};
    eyeSpring = lookSpring = Float4{0.0625f, 0.5f, 1.875f, 0};
    fov.current = fov.target = kMark0Fov;
    fov.velocity = 0.0f;
    fov.stiffness = 0.03125f;
    fov.damping = 0.5f;
    Apply();
}

void CBowlingCamera::Apply() {
    float p[4];
    Store(eye, p);
    SetEye(p);
    Store(look, p);
    SetTarget(p);
    SetFov(fov.current);
    m_up[0] = 0.0f;
    m_up[1] = 1.0f;
    m_up[2] = 0.0f;
}

void CBowlingCamera::Update() {
    StepValue(eye, eyeGoal, eyeVelocity, eyeSpring, eyeTarget, eyeFollow, eyeMoving);
    StepValue(look, lookGoal, lookVelocity, lookSpring, lookTarget, lookFollow, lookMoving);
    fov.Step(0.0f);
    // Tested after the step, unlike eye and look-at; the limit is half a degree in radians.
    if (fovMoving != 0 && std::fabs(fov.current - fov.target) <= 0.008726646f) fovMoving = 0;
    Apply();
}

// With keep 0 the eye jumps to the point and loses its velocity; otherwise it stays where it is
// and Update brings it there. An eye target that is still set replaces this goal at the next
// Update; ResetMotion drops it.
void CBowlingCamera::SetEyeGoal(Float4 point, int32_t keep, int32_t follow, int32_t moving) {
    eyeGoal = point;
    eyeKeep = uint8_t(keep);
    eyeFollow = uint8_t(follow);
    eyeMoving = uint8_t(moving);
    if (keep == 0) {
        eye = point;
        eyeVelocity = Float4{};
    }
}

void CBowlingCamera::SetLookGoal(Float4 point, int32_t keep, int32_t follow, int32_t moving) {
    lookGoal = point;
    lookKeep = uint8_t(keep);
    lookFollow = uint8_t(follow);
    lookMoving = uint8_t(moving);
    if (keep == 0) {
        look = point;
        lookVelocity = Float4{};
    }
}

void CBowlingCamera::SetEyeTarget(CObject* object, int32_t keep, int32_t follow, int32_t moving) {
    eyeTarget = object;
    eyeKeep = uint8_t(keep);
    eyeFollow = uint8_t(follow);
    eyeMoving = uint8_t(moving);
    // With a null object nothing jumps, and the goal keeps its last value.
    if (keep == 0 && object != nullptr) {
        eye = eyeGoal = object->GetPosition();
        eyeVelocity = Float4{};
    }
}

void CBowlingCamera::SetLookTarget(CObject* object, int32_t keep, int32_t follow, int32_t moving) {
    lookTarget = object;
    lookKeep = uint8_t(keep);
    lookFollow = uint8_t(follow);
    lookMoving = uint8_t(moving);
    if (keep == 0 && object != nullptr) {
        look = lookGoal = object->GetPosition();
        lookVelocity = Float4{};
    }
}

void CBowlingCamera::SetFovGoal(float radians, int32_t keep, int32_t moving) {
    fov.target = radians;
    fovKeep = uint8_t(keep);
    fovMoving = uint8_t(moving);
    if (keep == 0) fov.Snap();
}

void CBowlingCamera::SetEyeSpring(float stiffness, float damping) {
    eyeSpring = Float4{stiffness, damping, stiffness * 30.0f, eyeSpring.w};
}

void CBowlingCamera::SetLookSpring(float stiffness, float damping) {
    lookSpring = Float4{stiffness, damping, stiffness * 30.0f, lookSpring.w};
}

void CBowlingCamera::SetFovSpring(float stiffness, float damping) {
    fov.stiffness = stiffness;
    fov.damping = damping;
}

// Drops targets and flags and puts back the default springs, but leaves values, velocities and
// goals, so a new shot can glide on from the present view. It must come before a shot's own
// settings, which it would otherwise undo. With the flags at 0, the next Update jumps onto the
// goals unless follow or moving is set again.
void CBowlingCamera::ResetMotion() {
    lookTarget = eyeTarget = nullptr;
    lookKeep = lookFollow = lookMoving = eyeKeep = eyeFollow = eyeMoving = fovKeep = fovMoving = 0;
    SetFovSpring(0.03125f, 0.5f);
    eyeSpring = Float4{0.0625f, 0.5f, 1.875f, eyeSpring.w};
    lookSpring = Float4{0.0625f, 0.5f, 1.875f, lookSpring.w};
}

void CBowlingCamera::AimFromMark(const CCameraMark& mark, float lookStiffness, float lookDamping) {
    ResetMotion();
    SetFovGoal(mark.fieldOfView, 1, 0);
    // Follow 1 with moving 0 springs toward the mark without making IsMoving true, so nothing
    // waits for this view.
    SetEyeGoal(mark.Eye(), 1, 1, 0);
    SetLookGoal(mark.Target(), 1, 1, 0);
    SetLookSpring(lookStiffness, lookDamping);
}

void CBowlingCamera::PlaceAtMark(const CCameraMark& mark) {
    ResetMotion();
    SetFovGoal(mark.fieldOfView, 0, 0);
    // The anchor is placed before it becomes the target, because keep 0 reads its position at
    // once.
    eyeMark.SetPosition(mark.Eye());
    SetEyeTarget(&eyeMark, 0, 1, 0);
    lookMark.SetPosition(mark.Target());
    SetLookTarget(&lookMark, 0, 1, 0);
}

void CBowlingCamera::Follow(CObject* body, float lookStiffness, float lookDamping) {
    ResetMotion();
    // The eye springs from where it is toward the anchor, which the caller moves; UpdateRoll does
    // so during the roll.
    SetEyeTarget(&eyeMark, 1, 1, 0);
    SetLookTarget(body, 1, 1, 0);
    SetLookSpring(lookStiffness, lookDamping);
}

// ---- shots

namespace {

constexpr float kLaneZ = -13.437f;

CBowlingCamera* Cam(CBowlingEffectCameraMng& e) {
    CBowlingManager* m = e.GetManager();
    return m != nullptr ? m->Camera() : nullptr;
}
// The throw's lateral offset: the position step of the throw control.
float LateralOffset(CBowlingEffectCameraMng& e) {
    CBowlingManager* m = e.GetManager();
    // Three steps to the side give 0.204; without a manager or throw control the offset is 0.
    return m != nullptr && m->throwControl != nullptr ? 0.068f * float(m->throwControl->position) : 0.0f;
}
const CCameraMark& Mark(int32_t i) {
    // An empty mark stands in for a missing one, so the shots can use the result without a null
    // test.
    static const CCameraMark none;
    const CCameraMark* mark = GetCameraMark(i);
    return mark != nullptr ? *mark : none;
}
Float4 At(float x, float y, float z) { return Float4{x, y, z, 0}; }

void Nothing(CBowlingEffectCameraMng&) {}

void StartResult(CBowlingEffectCameraMng& e) {
    CBowlingCamera* c = Cam(e);
    if (c == nullptr) return;
    c->ResetMotion();
    // The first call snaps the field of view to a narrow 3.5 degrees, the second springs it out to
    // the mark's. The look-at point is set in the same two steps: a jump to its start, then a
    // spring to the mark's target.
    c->SetFovGoal(0.06108652f, 0, 0);
    c->SetFovGoal(Mark(5).fieldOfView, 1, 0);
    c->SetEyeGoal(Mark(5).Eye(), 0, 0, 0);
    c->SetLookGoal(At(18.258f, 0.347f, -13.423f), 0, 0, 0);
    c->SetLookGoal(Mark(5).Target(), 1, 1, 0);
}

void StartBench(CBowlingEffectCameraMng& e) {
    CBowlingCamera* c = Cam(e);
    if (c == nullptr) return;
    c->ResetMotion();
    c->SetFovGoal(Mark(6).fieldOfView, 0, 0);
    // Starts at the mark's field of view and springs to 8 degrees, while eye and look-at stand
    // still.
    c->SetFovGoal(0.13962634f, 1, 0);
    c->SetEyeGoal(Mark(6).Eye(), 0, 0, 0);
    c->SetLookGoal(Mark(6).Target(), 0, 0, 0);
}

void StartStance(CBowlingEffectCameraMng& e) {
    if (CBowlingCamera* c = Cam(e)) c->PlaceAtMark(Mark(0));
}

CObject* Ball(CBowlingEffectCameraMng& e) {
    CBowlingManager* m = e.GetManager();
    return m != nullptr ? m->currentBall : nullptr;
}

void StartRoll(CBowlingEffectCameraMng& e) {
    if (CBowlingCamera* c = Cam(e)) c->Follow(Ball(e), 0.125f, 0.5f);
}

void UpdateRoll(CBowlingEffectCameraMng& e) {
    CBowlingCamera* c = Cam(e);
    CObject* ball = Ball(e);
    if (c == nullptr || ball == nullptr) return;
    // The line starts at mark 0's x on the floor, shifted sideways with the throw, and ends at
    // mark 4's eye. The ball's position picks the anchor's place, and the eye springs after it.
    const Float4 p0 = At(Mark(0).Eye().x, 0.0f, kLaneZ + LateralOffset(e));
    c->eyeMark.SetPosition(FollowPointOnLine(p0, Mark(4).Eye(), ball->GetPosition(), 1.5f, 0.4f));
    if (e.done == 0 && c->lookTarget != nullptr && c->lookTarget->GetPosition().x > 14.5f) {
        c->SetFovGoal(Mark(4).fieldOfView, 1, 0);
        c->SetLookGoal(Mark(4).Target(), 1, 1, 0);
        c->SetLookSpring(0.09375f, 0.5f);
        e.done = 1;
    }
}

void UpdateFollowLate(CBowlingEffectCameraMng& e) {
    CBowlingCamera* c = Cam(e);
    CBowlingManager* m = e.GetManager();
    // Cam returns null without a manager, so the first test also protects the uses of m that
    // follow it.
    if (c == nullptr || e.done != 0 || m->currentBowler == nullptr || !m->currentBowler->HasMotionPassed(150.0f))
        return;
    // Keep 0 jumps the look-at point onto the ball, and follow 1 springs after it from then on.
    c->SetLookTarget(Ball(e), 0, 1, 0);
    c->SetLookSpring(0.0625f, 0.5f);
    e.done = 1;
}

template <int32_t Shot>
void StartThrow(CBowlingEffectCameraMng& e) {
    struct Place {
        Float4 eye, look;
    };
    static const Place kPlaces[4] = {
        {At(-5.037f, 1.329f, 0), At(-0.336f, 0.681f, 0)},
        {At(-6.62f, 1.618f, 0.1f), At(-0.319f, 0.81f, -0.11f)},
        {At(-5.32f, 1.637f, 0.358f), At(-0.347f, 0.681f, -0.306f)},
        {At(-6.065f, 1.471f, 0.126f), At(-0.347f, 0.681f, -0.306f)},
    };
    CBowlingCamera* c = Cam(e);
    if (c == nullptr) return;
    // The places are relative to the lane's centre line. Shot 7 at position 2 puts the eye at z =
    // 0.1 - 13.437 + 0.136 = -13.201.
    const Float4 shift = At(0, 0, kLaneZ + LateralOffset(e));
    c->ResetMotion();
    c->SetFovGoal(Mark(2).fieldOfView, 1, 1);
    c->SetFovSpring(0.078125f, 0.5f);
    // Moving 1 makes IsMoving true until the eye and look-at point come near their goals.
    c->SetEyeGoal(kPlaces[Shot - 6].eye + shift, 1, 1, 1);
    c->SetEyeSpring(0.078125f, 0.5f);
    c->SetLookGoal(kPlaces[Shot - 6].look + shift, 1, 1, 1);
    c->SetLookSpring(0.078125f, 0.5f);
}

template <int32_t Shot>
void UpdateThrow(CBowlingEffectCameraMng& e) {
    CBowlingCamera* c = Cam(e);
    // Does its work on the first update after Start; done then blocks repeats.
    if (c == nullptr || e.done != 0) return;
    const float s = LateralOffset(e);
    const float k = Shot == 6 ? 0.078125f : Shot == 8 ? 0.015625f : 0.03125f;
    c->ResetMotion();
    c->SetFovGoal(Mark(3).fieldOfView, 1, 0);
    c->SetFovSpring(0.025f, 0.5f);
    // Eye and look-at get the same z, so the settled view runs straight down the lane at the
    // throw's offset.
    c->SetEyeGoal(At(Mark(3).Eye().x, Mark(3).Eye().y, kLaneZ + s), 1, 1, 0);
    c->SetEyeSpring(k, 0.5f);
    c->SetLookGoal(At(Mark(3).Target().x, Mark(3).Target().y, kLaneZ + s), 1, 1, 0);
    c->SetLookSpring(0.078125f, 0.5f);
    e.done = 1;
}

void StartResults(CBowlingEffectCameraMng& e) {
    CBowlingCamera* c = Cam(e);
    if (c == nullptr) return;
    c->ResetMotion();
    c->SetFovGoal(Mark(8).fieldOfView, 0, 0);
    c->SetFovSpring(0.078125f, 0.5f);
    c->SetEyeGoal(Mark(8).Eye(), 0, 0, 0);
    c->SetEyeSpring(0.078125f, 0.5f);
    c->SetLookGoal(Mark(8).Target(), 0, 0, 0);
    c->SetLookSpring(0.078125f, 0.5f);
}

}  // namespace

CBowlingEffectCameraMng::CBowlingEffectCameraMng(CBowlingManager* manager) : m_manager(manager) {
    // The position in both tables is the shot number, so the order of the entries matters and the
    // two must stay in step.
    const Handler starts[kShots] = {Nothing,       StartResult,   StartBench,    StartStance,
                                    StartRoll,     Nothing,       StartThrow<6>, StartThrow<7>,
                                    StartThrow<8>, StartThrow<9>, StartResults};
    const Handler updates[kShots] = {Nothing,        Nothing,        Nothing,        Nothing,
                                     UpdateRoll,     UpdateFollowLate, UpdateThrow<6>, UpdateThrow<7>,
                                     UpdateThrow<8>, UpdateThrow<9>, Nothing};
    for (int32_t i = 0; i < kShots; ++i) {
        start[i] = starts[i];
        update[i] = updates[i];
    }
}

void CBowlingEffectCameraMng::Start(int32_t shot) {
    if (shot < 0 || shot >= kShots) return;
    // Cleared before the handler runs, so that one-time updates can fire again. A number out of
    // range leaves done and lastStarted untouched.
    done = 0;
    lastStarted = shot;
    start[shot](*this);
}

void CBowlingEffectCameraMng::Update(int32_t shot) {
    if (shot >= 0 && shot < kShots) update[shot](*this);
}

}  // namespace mng_bowling
