// The records the boat chase's game action, boat manager and boats hand each other: the course parameters,
// the course route, the model binding of a boat and the reaction of an obstacle hit.
#pragma once

#include <cstdint>

constexpr int32_t kBcRouteCapacity = 256;
constexpr uint32_t kBcCourseHeaderBytes = 32;
constexpr uint32_t kBcRoutePointBytes = 48;
constexpr uint32_t kBcBlockRecordBytes = 32;
constexpr uint32_t kBcParamHeaderBytes = 16;
constexpr uint32_t kBcParamEntryBytes = 96;
constexpr int32_t kBcParamWords = 24;
// Every cue of the chase plays in this sound category.
constexpr int32_t kBcSoundCategory = 18;

// One difficulty's parameter entry of a course: words 0-15 for the boats, 16-21 the obstacle kinds' damage
// factors. Integer and float words share the record; the users read them through the accessors.
struct BcCourseParams {
    uint32_t words[kBcParamWords] = {};
    int32_t Int(int32_t n) const { return static_cast<int32_t>(words[n]); }
    float Float(int32_t n) const;
};
static_assert(sizeof(BcCourseParams) == kBcParamEntryBytes);

// A point of the course route: position, unit direction to the next point, heading (16-bit angle), the
// length of the segment to the next point and its square.
struct BcRoutePoint {
    float position[4];
    float direction[4];
    int32_t heading;
    float length;
    float lengthSquared;
    uint32_t unused;
};
static_assert(sizeof(BcRoutePoint) == kBcRoutePointBytes);

struct BcRoute {
    int32_t count = 0;
    BcRoutePoint points[kBcRouteCapacity] = {};
};

class IStagePartMesh;

// What a boat draws with: its hull mesh, the wake mesh both boats share, and the hull's nodes "handle" and
// "engine" as indices into the hull's node matrices (-1 when the mesh lacks them or has no node access).
struct BcBoatModelBinding {
    IStagePartMesh* hull = nullptr;
    IStagePartMesh* wake = nullptr;
    int32_t handleNode = -1;
    int32_t engineNode = -1;
};

// How an obstacle answers a boat hitting it: flag bit 0 soft (the boat is not pushed out), bit 1 damage;
// the push factor, the frames of the push and the hit-point change.
struct BcHitReaction {
    uint32_t flags = 0;
    float pushFactor = 0.0f;
    int32_t frames = 0;
    int32_t damage = 0;
};
constexpr uint32_t kBcHitSoft = 0x1;
constexpr uint32_t kBcHitDamage = 0x2;
