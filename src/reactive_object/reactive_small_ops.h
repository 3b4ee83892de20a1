// Helpers of reactive objects that are not members: letting an object go from its holder's hands, the
// companion's launch-speed cap and the capsule tests shared with the physics shapes.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

class reactive_object;

// A capsule: start point (w = radius), unit direction, end point (w = length).
struct ReactiveCapsule {
    ct::vec4 start;
    ct::vec4 direction;
    ct::vec4 end;
};

// The fighter in the slot lets go of the object (hand 0 when it holds it there, else hand 1); nothing for
// slot 255 or a missing fighter.
void DropFromHolder(reactive_object* object, uint8_t holderSlot);
// The fastest a companion may start moving: 1 km/h in metres per frame.
float CompanionSpeedCap(int32_t framesPerSecond);
// Whether the segments come within the sum of the radii.
bool TestCapsuleCapsule(const ReactiveCapsule& a, const ReactiveCapsule& b);
// Whether the sphere (centre, w = radius) meets the capsule.
bool TestSphereCapsule(const ReactiveCapsule& capsule, const ct::vec4& sphere);
// The capsule carried by a row-major matrix (start as a point, direction as a vector); radius and length kept.
ReactiveCapsule* TransformCapsule(ReactiveCapsule* out, const ReactiveCapsule& capsule, const float m[4][4]);
