// The two matrix services the collision world needs from the character and fighter code, built here
// because the engine cannot reach the game: the inverse of an affine 4x4 matrix and the quaternion of a
// rotation matrix.
#pragma once

#include "engine/collision/shape_records.h"

// out = the inverse of m (rows; row 3 the translation), by cofactors divided by the determinant. A
// singular matrix gives non-finite entries.
void InvertMatrix44(ct::vec4 out[4], const ct::vec4 m[4]);

// The rotation quaternion (x, y, z, w) of rows 0-2 of a matrix whose rows are the images of the axes
// (a point p maps to p.x row0 + p.y row1 + p.z row2), by the engine's shared QuatFromMatrix of those
// axes. Not normalised.
ct::vec4 QuatFromMatrix(const ct::vec4 rows[3]);
