/*
 * Moves point masses under force, drag and spring, and pulls pairs of them back to a set length or
 * joint angle by writing positions directly. Drag goes into a node's force and the spring into its
 * velocity, so both must run before Step to count in that step. Step uses up the force and leaves
 * just the weight. The link solvers never touch velocity, and each corrects one pair at a time, so
 * solving one link can disturb a neighbour that shares a node.
 */
#include "src/minigame/27Fishing/fishing_rope.h"

#include <cmath>
#include <cstring>

#include "src/camera/camera_base.h"

namespace {

constexpr float kRopeSmallestNormal = 1.17549435e-38f;  // 2^-126
constexpr float kRopeDegrees = 57.295776f;

float RopeDot3(const float a[4], const float b[4]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void RopeSub(float out[4], const float a[4], const float b[4]) {
    for (int i = 0; i < 4; ++i) out[i] = a[i] - b[i];
}

}  // namespace

float FishingLength3(const float a[4]) { return std::sqrt(RopeDot3(a, a)); }

// The test is written as a negated greater-than so that a NaN length also takes the zero path. The
// fourth component is scaled along but does not count towards the length.
void FishingNormalize(float out[4], const float a[4]) {
    const float x = RopeDot3(a, a);
    if (!(x > 0.0f)) {
        for (int i = 0; i < 4; ++i) out[i] = 0.0f;
        return;
    }
    // A reciprocal square root estimate refined by one Newton-Raphson step, as the vector unit gives it.
    float r = 1.0f / std::sqrt(x);
    r = r * (3.0f - x * r * r) * 0.5f;
    for (int i = 0; i < 3; ++i) out[i] = a[i] * r;
    out[3] = a[3] * r;
}

// A zero vector yields 0 degrees, since the cosine then defaults to 1. The clamp keeps rounding
// from making the square root's argument negative.
float AngleBetweenDeg(const float a[4], const float b[4]) {
    float ua[4], ub[4];
    FishingNormalize(ua, a);
    FishingNormalize(ub, b);
    const float la = FishingLength3(ua), lb = FishingLength3(ub);
    float c = la > 0.0f && lb > 0.0f ? RopeDot3(ua, ub) / (la * lb) : 1.0f;
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return std::atan2(std::sqrt(1.0f - c * c), c) * kRopeDegrees;
}

CFishingRopeNode::CFishingRopeNode() { force[1] = -mass * gravity; }

void CFishingRopeNode::ApplyDrag(float c) {
    for (int i = 0; i < 4; ++i) force[i] -= c * velocity[i];
}

// Velocity is updated first and position uses the new value. With mass 0.1, gravity 9.8 and dt
// 0.01, a resting node gets acceleration -9.8, velocity -0.098 and moves -0.00098 in y.
void CFishingRopeNode::Step(float dt) {
    for (int i = 0; i < 4; ++i) {
        acceleration[i] += force[i] / mass;
        velocity[i] += dt * acceleration[i];
        position[i] += dt * velocity[i];
    }
    force[0] = 0.0f;
    force[1] = -mass * gravity;
    force[2] = 0.0f;
    force[3] = 0.0f;
    std::memset(acceleration, 0, sizeof acceleration);
}

void CFishingRopeNode::ClampToFloor() {
    if (floorY > position[1]) position[1] = floorY;
}

// Damping applies after the pull is added: at distance 1 with k 500, dt 0.01 and damping 0.1, a
// resting node gets 5, then 4.5.
void CFishingRopeNode::SpringTo(float k, float damping, float dt) {
    if (target == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        float v = (target[i] - position[i]) * k * dt + velocity[i];
        v -= damping * v;
        if (std::fabs(v) <= kRopeSmallestNormal) v = 0.0f;
        velocity[i] = v;
    }
}

void CFishingRopeLink::GetVector(float out[4]) const { RopeSub(out, nodeB->position, nodeA->position); }

float CFishingRopeLink::GetLength() const {
    float d[4];
    GetVector(d);
    return FishingLength3(d);
}

// The error is positive when the link is too short. For length 2 and nodes 4 apart, e is -1 and
// each end moves 1 inwards. Coincident nodes have no direction and stay put.
void CFishingRopeLink::SolveBoth(float length) {
    float d[4], u[4];
    GetVector(d);
    const float e = (length - FishingLength3(d)) * 0.5f;
    FishingNormalize(u, d);
    for (int i = 0; i < 4; ++i) {
        nodeA->position[i] -= e * u[i];
        nodeB->position[i] += e * u[i];
    }
}

void CFishingRopeLink::SolveBothReverse(float length) {
    float d[4], u[4];
    RopeSub(d, nodeA->position, nodeB->position);
    const float e = (length - FishingLength3(d)) * 0.5f;
    FishingNormalize(u, d);
    for (int i = 0; i < 4; ++i) {
        nodeB->position[i] -= e * u[i];
        nodeA->position[i] += e * u[i];
    }
}

void CFishingRopeLink::SolveFromA(float length) {
    float d[4], u[4];
    GetVector(d);
    FishingNormalize(u, d);
    for (int i = 0; i < 4; ++i) nodeB->position[i] = nodeA->position[i] + length * u[i];
}

void CFishingRopeLink::SolveFromB(float length) {
    float d[4], u[4];
    RopeSub(d, nodeA->position, nodeB->position);
    FishingNormalize(u, d);
    for (int i = 0; i < 4; ++i) nodeA->position[i] = nodeB->position[i] + length * u[i];
}

float CFishingRopeLink::AngleAt(const CFishingRopeNode& middle) const {
    float a[4], b[4];
    RopeSub(a, nodeA->position, middle.position);
    RopeSub(b, nodeB->position, middle.position);
    return AngleBetweenDeg(a, b);
}

int32_t CFishingRopeLink::LimitAngle(float limit, const CFishingRopeNode& middle) {
    float toB[4], toA[4], u[4], w[4];
    RopeSub(toB, nodeB->position, middle.position);
    RopeSub(toA, nodeA->position, middle.position);
    FishingNormalize(u, toB);
    FishingNormalize(w, toA);
    const float theta = AngleBetweenDeg(w, u);
    if (theta > limit) return 0;
    // The axis is w × u, so a right-handed turn about it carries u away from w and widens the
    // joint.
    float axis[4] = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0], 0.0f};
    float unitAxis[4];
    FishingNormalize(unitAxis, axis);
    // A joint folded flat or pulled straight has no plane to open in.
    if (FishingLength3(unitAxis) == 0.0f) return 0;
    float turned[4] = {};
    // For a limit of 170 and a joint at 150 degrees, this turns the arm by the missing 20 degrees.
    RotateAroundAxisRadians(turned, u, unitAxis, (limit - theta) / kRopeDegrees);
    // Reusing the arm's old length keeps nodeB's distance from the middle unchanged.
    const float length = FishingLength3(toB);
    for (int i = 0; i < 3; ++i) nodeB->position[i] = middle.position[i] + turned[i] * length;
    return 1;
}
