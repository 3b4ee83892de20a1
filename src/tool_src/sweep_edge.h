// First contact of a straight edge moved (not turned) along a sweep vector with a fixed convex polygon. One
// record gathers the earliest contact over any number of polygons, so a whole gathered list can run through it.
// Only x, y and z of every vector are read; every scalar the tests produce sits in all four components.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

struct SweepHit {
    int32_t hit = 0;                          // 1 once a contact is recorded
    ct::vec4 time{1.0f, 1.0f, 1.0f, 1.0f};    // sweep fraction: 0 the edge at its start, 1 moved by the whole sweep
    ct::vec4 point{0.0f, 0.0f, 0.0f, 0.0f};   // the contact in world coordinates
};

// p0, p1: the edge at its start; d: the sweep; sweepNormal: any non-zero multiple of (p1 - p0) x d; the corners
// in order; n: the polygon's normal (any non-zero length; distances are measured from the first corner).
void SweepEdgeTriangle(const ct::vec4& p0, const ct::vec4& p1, const ct::vec4& d, const ct::vec4& sweepNormal,
                       const ct::vec4& v0, const ct::vec4& v1, const ct::vec4& v2, const ct::vec4& n, SweepHit* hit);
// The quadrangle is taken as the triangles (v0, v1, v2) and (v0, v2, v3), split along its diagonal v0-v2.
void SweepEdgeQuadrangle(const ct::vec4& p0, const ct::vec4& p1, const ct::vec4& d, const ct::vec4& sweepNormal,
                         const ct::vec4& v0, const ct::vec4& v1, const ct::vec4& v2, const ct::vec4& v3,
                         const ct::vec4& n, SweepHit* hit);
// The weights of a, b and c for p (p = u a + v b + w c in the triangle's plane), each in all four components.
void BarycentricWeights(const ct::vec4& a, const ct::vec4& b, const ct::vec4& c, const ct::vec4& p, ct::vec4* u,
                        ct::vec4* v, ct::vec4* w);
// Stores the candidate when the record holds nothing yet or any component of `time` is below the recorded one.
void KeepEarliestHit(const ct::vec4& time, const ct::vec4& point, SweepHit* hit);
