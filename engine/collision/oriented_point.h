// Oriented-box helpers of the box gathers, tests and visitors: the point of an oriented box nearest to a
// given point, the world-aligned bounds of an oriented box, and boxes moved into an instance's space.
//
// The point of an oriented box nearest to a given point. The box gathers, tests and visitors use it for
// their bounding-sphere pre-tests, and the box sweeps for the contact point of a start overlap.
#pragma once

#include "engine/collision/shape_records.h"

// The offset from the centre turned into the box frame, clamped per axis to plus or minus the half
// extent, turned back and added to the centre: the point itself when it lies inside.
ct::vec4 ClampPointToOrientedBox(const ct::vec4& point, const ct::orbox& box);

// out.centre = the box centre with w = the length of the half-extent vector; out.half = per axis i the sum
// over j of |R[i][j]| e[j] (R the rotation matrix, e the half extents), w 0.
void OrientedBoxWorldBounds(const ct::orbox& box, ct::aabox* out);

// The pose moved by a matrix (rows, row 3 the translation): position as a point (w kept), the second
// vector copied, rotation = normalised QuatFromMatrix(matrix) times the pose's rotation.
void PoseTransformByMatrix(ct::orbox* out, const ct::orbox& pose, const ct::vec4 matrix[4]);

// An axis-aligned box placed by a matrix as an oriented box: centre as a point (w kept), half extents
// copied, rotation = normalised QuatFromMatrix(matrix).
void TransformOrientedPoint(ct::orbox* out, const ct::aabox& box, const ct::vec4 matrix[4]);
