// The plain shape records that every collision test reads and writes, and the tolerances they share.
// Each record is a run of four-float vectors; geometry uses x, y and z, and the w lane carries the scalar
// that belongs to the vector (radius, length, plane constant or bounding radius).
#pragma once

#include <cstdint>
#include <limits>

namespace ct {

// Four floats, 16-byte aligned inside records.
struct alignas(16) vec4 {
    float x, y, z, w;

    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

// Centre with the radius in w.
struct sphere {
    vec4 centre;
};

// Origin and unit direction; the ray runs for parameters 0 and up.
struct ray {
    vec4 origin;
    vec4 direction;
};

// Start (w = radius when the record stands for a capsule or a swept sphere), unit direction from start to
// end (zero when they coincide), end with the length in w.
struct segment {
    vec4 start;
    vec4 direction;
    vec4 end;
};

// A sphere's motion over one step: start centre with the radius in w, unit direction, end centre with the
// motion's length in w, then the motion vector itself.
struct moving_sphere {
    vec4 start;
    vec4 direction;
    vec4 end;
    vec4 motion;
};

// Centre with the bounding radius in w (at least the length of the half-extent vector), half extents.
struct aabox {
    vec4 centre;
    vec4 half;
};

// An axis-aligned box and its motion over one step.
struct moving_aabox {
    vec4 centre;
    vec4 half;
    vec4 motion;
};

// Centre with the bounding radius in w, half extents along the box's own axes, and the unit quaternion
// (x, y, z, w) that turns box-local vectors into world vectors.
struct orbox {
    vec4 centre;
    vec4 half;
    vec4 rotation;
};

// Unit normal; a point of the plane with the plane constant dot(normal, point) in w.
struct plane {
    vec4 normal;
    vec4 point;
};

// Unit normal, then four corners counter-clockwise about it; corner 0 carries the plane constant in w, so
// the first two vectors form a plane.
struct quadrangle {
    vec4 normal;
    vec4 corner[4];
};

// Unit normal, then three corners counter-clockwise about it; corner 0 carries the plane constant in w.
struct triangle {
    vec4 normal;
    vec4 corner[3];
};

static_assert(sizeof(vec4) == 16 && alignof(vec4) == 16);
static_assert(sizeof(segment) == 48 && sizeof(moving_sphere) == 64 && sizeof(orbox) == 48);
static_assert(sizeof(quadrangle) == 80 && sizeof(triangle) == 64 && sizeof(plane) == 32);

// A length, squared length or component at (or, where a test says so, strictly below) this counts as zero.
constexpr float kZeroTolerance = 1.0f / 65536.0f;
// A unit direction whose dot product with a plane normal is at most this in magnitude runs parallel to it.
constexpr float kParallelToPlane = 1.0f / 32768.0f;
// Two unit directions whose dot product has at least this magnitude are parallel.
constexpr float kParallelDirections = 1.0f - 1.0f / 32768.0f;
// An edge contact whose squared distance is at most this counts as touching at the start.
constexpr float kTouchDistanceSq = 1.0f / 4294967296.0f;
// Initial value of every running minimum.
constexpr float kFloatMax = std::numeric_limits<float>::max();

// Result codes of the casts and sweeps.
constexpr int32_t kNoContact = 0;
constexpr int32_t kContact = 1;
constexpr int32_t kStartTouching = 2;

}  // namespace ct
