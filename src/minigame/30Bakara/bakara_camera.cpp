/*
 * Moves the eye and the look-at as two independent points, each with a current position, a target
 * and a velocity, and adds the player's sideways turn only when the result goes to the camera
 * base. The setters change targets and flags; Update then steps both points, steps the turn and
 * calls Hand, in that order, so the base gets values of the same frame. The turned point is kept
 * in `applied`, apart from the look-at's own state, so the turn never feeds back into the spring.
 */
#include "src/minigame/30Bakara/bakara_camera.h"

#include <cmath>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/sixaxis_slot.h"

namespace mng_bakara {

namespace {

constexpr float kCamArrivalRadius = 0.001f;
// The smallest normal float: a velocity this small becomes zero, so a decaying spring does not run
// on in denormal numbers.
constexpr float kCamFlushVelocity = 1.1754944e-38f;
constexpr float kCamSnap = 1.0f / 65536.0f;
// A full turn is 65536 units, so 16384 is a quarter turn.
constexpr float kCamAngleToRadians = 6.2831855f / 65536.0f;
constexpr float kCamOverviewFov = 0.34906584f;

void CamCopy(float out[4], const float in[4]) {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
}

float CamDistance(const float a[4], const float b[4]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point p turned about the vertical axis through `about` by a 16-bit angle.
void CamTurnAbout(const float about[4], const float p[4], int32_t angle, float out[4]) {
    // A point one unit away along -z, turned by 16384, ends one unit along -x. From the opening
    // view, which looks towards -z, positive angles therefore swing to the left.
    const float a = float(angle) * kCamAngleToRadians;
    const float c = std::cos(a), s = std::sin(a);
    const float x = p[0] - about[0], z = p[2] - about[2];
    out[0] = about[0] + x * c + z * s;
    out[1] = p[1];
    out[2] = about[2] + z * c - x * s;
    out[3] = p[3];
}

void CamReset(BakaraCamPoint& p, float x, float y, float z) {
    const float v[4] = {x, y, z, 0.0f};
    CamCopy(p.current, v);
    CamCopy(p.target, v);
    for (float& c : p.velocity) c = 0.0f;
    p.spring = BakaraCamSpring{0.0625f, 0.5f, 1.875f};
}

// With smooth 0 the point jumps at once and loses its velocity. A glide needs keep or pending as
// well, because StepPoint jumps to the target when both are 0. `follow` is left alone, so an
// object still being followed overwrites this target on the next step.
void CamSet(BakaraCamPoint& p, const float point[4], int32_t smooth, int32_t keep, int32_t pending) {
    CamCopy(p.target, point);
    p.smooth = uint8_t(smooth);
    p.keepGliding = uint8_t(keep);
    p.arrivalPending = uint8_t(pending);
    if (smooth != 0) return;
    CamCopy(p.current, point);
    for (float& c : p.velocity) c = 0.0f;
}

void CamFollow(BakaraCamPoint& p, const CBakaraFollowed* object, int32_t smooth, int32_t keep, int32_t pending) {
    p.follow = object;
    p.smooth = uint8_t(smooth);
    p.keepGliding = uint8_t(keep);
    p.arrivalPending = uint8_t(pending);
    // A null object ends the following but leaves the point and its target in place, since there
    // is no position to read.
    if (smooth != 0 || object == nullptr) return;
    object->GetFollowPosition(p.current);
    CamCopy(p.target, p.current);
    for (float& c : p.velocity) c = 0.0f;
}

}  // namespace

CBakaraCamera::CBakaraCamera() {
    turn.stiffness = secondTurn.stiffness = 0.03125f;
    turn.damping = secondTurn.damping = 0.5f;
    fov.stiffness = 0.03125f;
    fov.damping = 0.5f;
}

void CBakaraCamera::Enter() {
    CamReset(eye, 0.0f, 1.859f, 2.195f);
    CamReset(lookAt, 0.0f, -0.009f, 0.152f);
    fov.current = fov.target = kCamOverviewFov;
    fov.velocity = 0.0f;
    fov.stiffness = 0.03125f;
    fov.damping = 0.5f;
    CamCopy(applied, lookAt.current);
    // Hands the opening view to the base now, so that it is in place before the first Update.
    Hand();
    m_up[0] = 0.0f;
    m_up[1] = 1.0f;
    m_up[2] = 0.0f;
}

void CBakaraCamera::Leave() {
    ClearFollow();
    CCameraBase::Leave();
}

// The last target stays, but with the flags cleared a point still gliding jumps to it on the next
// step.
void CBakaraCamera::ClearFollow() {
    for (BakaraCamPoint* p : {&eye, &lookAt}) {
        p->follow = nullptr;
        p->smooth = p->keepGliding = p->arrivalPending = 0;
    }
}

void CBakaraCamera::SetLookAt(const float point[4], int32_t smooth, int32_t keep, int32_t pending) {
    CamSet(lookAt, point, smooth, keep, pending);
}
void CBakaraCamera::SetEyeAt(const float point[4], int32_t smooth, int32_t keep, int32_t pending) {
    CamSet(eye, point, smooth, keep, pending);
}
void CBakaraCamera::FollowLookAt(const CBakaraFollowed* object, int32_t smooth, int32_t keep, int32_t pending) {
    CamFollow(lookAt, object, smooth, keep, pending);
}
void CBakaraCamera::FollowEye(const CBakaraFollowed* object, int32_t smooth, int32_t keep, int32_t pending) {
    CamFollow(eye, object, smooth, keep, pending);
}

// Measured from the eye and target last handed to the base, so call it with the view centred; a
// turn still applied would shift both sides by that much. Only the first two spheres are filled.
void CBakaraCamera::SetSideViews(int32_t angle, float radius) {
    turnAngle = angle;
    sideRadius = radius;
    CamTurnAbout(m_eye, m_target, angle, sides[0].centre);
    CamTurnAbout(m_eye, m_target, -angle, sides[1].centre);
    sides[0].radius = sides[1].radius = radius;
}

void CBakaraCamera::SetTurnInput(const PadButtonState* input) {
    float x = input != nullptr ? input->left_x : 0.0f;
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && (IsKeyboardMouseActive() || mouse->GetMoveX() != 0.0f || mouse->GetMoveY() != 0.0f)) {
        // The outer thirds of the 1280-wide screen turn the view; the middle third lets it come back.
        if (mouse->IsCursorInRect(0, 0, 426, 720)) x -= 1.0f;
        else if (mouse->IsCursorInRect(0, 853, 426, 720)) x += 1.0f;
    }
    // The sign flips because positive angles turn left: a stick held fully left gives x = -1, a
    // target of 1 and so the whole of +turnAngle, which is side 0.
    turn.target = -x;
}

void CBakaraCamera::Recentre() {
    turn.target = 0.0f;
    secondTurn.target = 0.0f;
}

bool CBakaraCamera::IsLookingAtCentre(float tolerance) const {
    if (looking >= 0) return looking == 0;
    float target[4];
    CamCopy(target, lookAt.target);
    // The object may have moved since the last step, so its position is read afresh. The
    // comparison uses the turned point, so a view turned aside does not count as centred.
    if (lookAt.follow != nullptr) lookAt.follow->GetFollowPosition(target);
    return CamDistance(m_target, target) <= tolerance;
}

bool CBakaraCamera::IsLookingAtSide(int32_t side, float tolerance) const {
    // Values 1 and 2 match sides 0 and 1; 3 matches neither side nor the centre.
    if (looking >= 0) return looking == side + 1;
    if (side < 0 || side > 1) return false;
    return CamDistance(m_target, sides[side].centre) <= tolerance + sides[side].radius;
}

void CBakaraCamera::MoveTo(const float eyePoint[4], const float lookPoint[4]) {
    SetEyeAt(eyePoint, 1, 1, 1);
    SetLookAt(lookPoint, 1, 1, 1);
}

// Works per call, without a time step. With stiffness 0.0625, damping 0.5 and a target 1 away, the
// first step gives a velocity of 0.0625, damped to 0.03125, and the point moves by that much.
void CBakaraCamera::StepPoint(BakaraCamPoint& p) {
    if (p.follow != nullptr) p.follow->GetFollowPosition(p.target);
    bool glide = true;
    if (p.arrivalPending != 0) {
        // Arrived once two spheres of radius 0.001 at the current point and the target touch.
        if (CamDistance(p.current, p.target) <= 2.0f * kCamArrivalRadius) p.arrivalPending = 0;
    } else if (p.keepGliding == 0) {
        // Reached with no arrival pending and no wish to keep gliding: the point then sticks to
        // its target, including a moving object. The step that clears arrivalPending still glides
        // once, so the jump comes one update later.
        CamCopy(p.current, p.target);
        for (float& c : p.velocity) c = 0.0f;
        glide = false;
    }
    if (!glide) return;
    for (int i = 0; i < 3; ++i) {
        float v = p.velocity[i] + (p.target[i] - p.current[i]) * p.spring.stiffness;
        v -= p.spring.damping * v;
        if (std::fabs(v) <= kCamFlushVelocity) v = 0.0f;
        p.velocity[i] = v;
        const float next = p.current[i] + v;
        p.current[i] = std::fabs(next - p.target[i]) <= kCamSnap ? p.target[i] : next;
    }
}

void CBakaraCamera::Update() {
    StepPoint(eye);
    StepPoint(lookAt);
    turn.Step(0.0f);
    Hand();
}

void CBakaraCamera::Hand() {
    // The turn scales the angle and the cast drops the fraction: 0.5 of 2001 gives 1000 units.
    const int32_t appliedTurn = int32_t(float(turnAngle) * turn.current);
    CamTurnAbout(eye.current, lookAt.current, appliedTurn, applied);
    SetEye(eye.current);
    SetTarget(applied);
    SetFov(fov.current);
}

}  // namespace mng_bakara
