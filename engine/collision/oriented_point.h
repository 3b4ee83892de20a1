// The point of an oriented box nearest to a given point. The box gathers, tests and visitors use it for
// their bounding-sphere pre-tests, and the box sweeps for the contact point of a start overlap.
#pragma once

#include "engine/collision/shape_records.h"

// The offset from the centre turned into the box frame, clamped per axis to plus or minus the half
// extent, turned back and added to the centre: the point itself when it lies inside.
ct::vec4 ClampPointToOrientedBox(const ct::vec4& point, const ct::orbox& box);
