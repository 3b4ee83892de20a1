// The point masses and links the rod and the line are simulated with: a node integrates its own force, a
// link moves one or both of its nodes back to a rest length or keeps the joint it spans from bending too far.
#pragma once

#include <cstdint>

class CFishingRopeNode {
public:
    CFishingRopeNode();

    // force -= c × velocity.
    void ApplyDrag(float c);
    // Explicit step: the force becomes acceleration, velocity and position follow; the force returns to the
    // weight and the acceleration to 0.
    void Step(float dt);
    void ClampToFloor();
    // Springs the velocity towards the target point (damped; denormal components flushed to 0).
    void SpringTo(float k, float damping, float dt);

    float mass = 0.1f;
    float gravity = 9.8f;
    float floorY = 0.0f;
    const float* target = nullptr;
    float position[4] = {};
    float velocity[4] = {};
    float acceleration[4] = {};
    float force[4] = {};
};

class CFishingRopeLink {
public:
    CFishingRopeLink() = default;

    // nodeB − nodeA and its length.
    void GetVector(float out[4]) const;
    float GetLength() const;
    // Both ends move half the error each, along the link.
    void SolveBoth(float length);
    void SolveBothReverse(float length);
    // One end keeps its place, the other is put at the rest length from it.
    void SolveFromA(float length);
    void SolveFromB(float length);
    // The angle at `middle` between the two ends, degrees.
    float AngleAt(const CFishingRopeNode& middle) const;
    // Opens a joint bent beyond `limit` degrees back to it by turning nodeB about the middle; 1 when it acted.
    int32_t LimitAngle(float limit, const CFishingRopeNode& middle);

    CFishingRopeNode* nodeA = nullptr;
    CFishingRopeNode* nodeB = nullptr;
};

// The angle between two vectors in degrees, 0-180.
float AngleBetweenDeg(const float a[4], const float b[4]);
// a scaled to unit length by the refined reciprocal square root (zero stays zero).
void FishingNormalize(float out[4], const float a[4]);
float FishingLength3(const float a[4]);
