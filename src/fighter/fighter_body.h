// The fighter's body points (15 spheres tied to bones) and the services the body collision asks of the
// world: the table of body-point offsets for a model and the swept contact of one point.
#pragma once

#include <cstdint>

#include "engine/collision/polygon_collector.h"

#include "src/fighter/body_point_overrides.h"

constexpr uint32_t kBodyGroupAMask = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 8) | (1u << 10);
// The bones of the 15 body points.
constexpr int32_t kBodyPointBones[kBodyPointCount] = {10, 6, 2, 11, 3, 7, 12, 49, 8, 26, 4, 27, 50, 28, 51};
constexpr uint32_t kStateFlagBodyTouchedChaseObject = 1u << 20;
constexpr uint32_t kStateFlagBodyGroupAOnly = 1u << 21;

// The 15 offsets (x, y, z, radius) of a model's body points. The default source gives the common set with the
// model's own replacements (body_point_overrides.h); tests may install a source of their own.
using BodyPointOffsetsSource = void (*)(const char* modelName, float out[kBodyPointCount][4]);
void DefaultBodyPointOffsets(const char* modelName, float out[kBodyPointCount][4]);
BodyPointOffsetsSource SetBodyPointOffsetsSource(BodyPointOffsetsSource source);
void GetModelBodyPointOffsets(const char* modelName, float out[kBodyPointCount][4]);

// One body point's sweep from last frame's position (already moved outwards) to this frame's: whether it hit
// collision of the mask, the hit normal and how far the point went past the contact.
struct BodyContact {
    bool hit = false;
    float normal[3] = {};
    float penetration = 0.0f;
    uint32_t colliderKind = 0;
};
// The colliders near the fighter this frame: the world's polygons in the query sphere around it and, while
// something is held, those in the held object's box. A sweep meets only these.
struct BodyNearby {
    const ct::polygon_collector* around = nullptr;
    const ct::polygon_collector* held = nullptr;
};
using BodyContactQuery = BodyContact (*)(const float from[3], const float to[3], float radius, uint32_t mask,
                                         const BodyNearby& nearby);
BodyContactQuery SetBodyContactQuery(BodyContactQuery query);
BodyContact QueryBodyContact(const float from[3], const float to[3], float radius, uint32_t mask,
                             const BodyNearby& nearby);
// The query sphere's radius: 2, widened by twice the held object's extent while something is held.
float BodyQueryRadius(bool holding, float heldExtent);
