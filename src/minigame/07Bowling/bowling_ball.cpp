/*
 * Gives the ball its solid-sphere physics, its throw setters and its attachment to the bowler's
 * hand, and manages the rack that owns the balls. A throw needs a velocity direction first, then
 * the speed, then the spin, because the speed setter rescales the present velocity and clears the
 * rotation. The collision sphere is a separate shape that has to be moved along with the body. The
 * in-play and retired lists hold plain pointers into the rack and own nothing.
 */
#include "src/minigame/07Bowling/bowling_ball.h"

#include <cmath>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/fighter/fighter_math.h"
#include "src/minigame/07Bowling/bowling_helpers.h"

namespace mng_bowling {

namespace {

constexpr int32_t kBallModels[CBowlingBallSet::kBalls] = {1, 5, 2, 3, 4, 300, 301, 302, 303};

// The unit quaternion of a turn by deg degrees about a body axis (0 x, 1 y, 2 z).
Float4 AxisTurn(int axis, float deg) {
    // Quaternions take half the angle, hence 360 and not 180: 90 degrees gives half = 0.785 and a
    // cosine of 0.707.
    const float half = deg * 3.14159265f / 360.0f;
    Float4 q{0, 0, 0, std::cos(half)};
    const float s = std::sin(half);
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
    return q;
}

}  // namespace

// Divides the cofactors by the determinant. The result is built in a local matrix, so out may be
// the same object as in.
bool InvertInertia(Mat44& out, const Mat44& in) {
    const float(*m)[4] = in.m;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float inv = 1.0f / det;
    Mat44 r;
    r.m[0][0] = c00 * inv;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r.m[1][0] = c01 * inv;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r.m[2][0] = c02 * inv;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    out = r;
    return true;
}

CBowlingBowl::CBowlingBowl(int32_t modelId) : CGeometryObject(modelId, kBowlingMaterialBall) {
    CCollision::InitTwoZeroVectors(sphere, kShapeSphere);
}

void CBowlingBowl::ApplyImpulse(Float4 point, Float4 impulse) {
    velocity = velocity + impulse * (1.0f / mass);
    // A sphere has the same inertia about each axis, so one diagonal entry serves and the ball's
    // orientation does not matter. Mass and inertia must be non-zero, so SetMassAndRadius comes
    // first.
    angularVelocity = angularVelocity + Cross3(point - position, impulse) * (1.0f / localInertia.m[0][0]);
}

void CBowlingBowl::Integrate(float dt) {
    CObject::Integrate(dt);
    sphere.position = position;
    if (flags & kBallFlagHookPending) {
        // The request is used up by one step, even with no hook set. A hookFactor of -0.5, a dt of
        // 0.01 and a rotation of 20 rad/s change the x rate by -0.1.
        flags &= ~kBallFlagHookPending;
        if (std::fabs(hookFactor) > 0.0f) angularVelocity.x += hookFactor * dt * Length3(angularVelocity);
    }
}

void CBowlingBowl::RestoreState() {
    CObject::RestoreState();
    sphere.position = position;
}

void CBowlingBowl::Deactivate() {
    CGeometryObject::Deactivate();
    flags = 0;
}

void CBowlingBowl::ResetWorldInertia() { worldInverseInertia = localInverseInertia; }

void CBowlingBowl::SetMassAndRadius(float m, float radius) {
    mass = m;
    sphere.radius = Float4{radius, radius, radius, radius};
    localInertia = Mat44{};
    // Solid sphere, 2/5 m r^2: the rack's 5.4 and 0.11 give about 0.0261. With a zero result the
    // inversion fails and the earlier inverse stays.
    const float i = 0.4f * m * radius * radius;
    localInertia.m[0][0] = localInertia.m[1][1] = localInertia.m[2][2] = i;
    InvertInertia(localInverseInertia, localInertia);
}

void CBowlingBowl::SetThrowSpeed(float power) {
    angularVelocity = Float4{};
    // Keeps the direction and replaces the length: power 0 gives 5, power 1 gives 8.
    SetVelocity(Unit3(velocity) * (3.0f * power + 5.0f));
}

void CBowlingBowl::SetSpin(float spin) {
    // The hook has the same sign as the x rotation set below, so Integrate strengthens the spin
    // rather than opposing it.
    hookFactor = -spin;
    angularVelocity = Float4{-spin * kBallSpinPerUnit, 0, 0, 0};
}

void CBowlingBowl::SetThrowDirection(float swing) {
    aimGuide.AimGuideSetDirection(LaneDirection(swing));
}

void CBowlingBowl::FollowHandPosition() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    // Elements 12 to 14 of the top matrix are its translation; w is kept.
    position = Float4{stack->top[12], stack->top[13], stack->top[14], position.w};
}

void CBowlingBowl::FollowHandOrientation() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    float rows[4][4];
    for (int i = 0; i < 16; ++i) rows[i / 4][i % 4] = stack->top[i];
    const Vec4f h = QuatFromMatrix(rows);
    const Float4 hand = QuatNormalise(Float4{h.x, h.y, h.z, h.w});
    // The three fixed turns are applied in the hand's own frame, z then y then x; another order
    // would give another grip.
    orientation = QuatMul(QuatMul(QuatMul(hand, AxisTurn(2, 10.0f)), AxisTurn(1, -10.0f)), AxisTurn(0, 100.0f));
}

// Empties the lists only; the balls are deleted in DestroyBalls.
CBowlingBallSet::~CBowlingBallSet() {
    inPlay.Clear();
    retired.Clear();
}

int32_t CBowlingBallSet::CreateBalls() {
    for (int32_t i = 0; i < kBalls; ++i) {
        auto* ball = new CBowlingBowl(kBallModels[i]);
        RegisterBowlingBody(*ball, "mng_bowling::CBowlingBowl");
        balls[i] = ball;
        ball->SetMassAndRadius(5.4f, 0.11f);
    }
    inPlay.SetUnique(1);
    return 1;
}

void CBowlingBallSet::DrawAll() {
    for (CBowlingBowl* b : balls)
        if (b != nullptr) b->Draw();
}

void CBowlingBallSet::DestroyBalls() {
    // The lists go first so that neither keeps a pointer to a deleted ball.
    inPlay.Clear();
    retired.Clear();
    for (CBowlingBowl*& b : balls) {
        if (b == nullptr) continue;
        b->ReleaseAttachments();
        UnregisterBowlingBody(*b);
        delete b;
        b = nullptr;
    }
}

void CBowlingBallSet::PutInPlay(CBowlingBowl* ball) {
    if (ball == nullptr) return;
    // Activated before it is listed, since PruneInactive takes out whatever is inactive.
    ball->SetActive(1);
    inPlay.PushBack(ball);
}

// Collects first and removes afterwards, because removing during the index walk would shift the
// entries still to be visited. The retired list keeps the balls taken out until the next call.
void CBowlingBallSet::PruneInactive() {
    retired.Clear();
    for (uint32_t i = 0; i < inPlay.Count(); ++i)
        if (CBowlingBowl* b = inPlay.At(i); b != nullptr && b->IsActive() == 0) retired.PushBack(b);
    for (uint32_t i = 0; i < retired.Count(); ++i) inPlay.Remove(retired.At(i));
}

}  // namespace mng_bowling
