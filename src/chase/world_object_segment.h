// Whether a segment crosses a world object's collision box: the vault scan of the computer chasers asks it
// of each object in its way.
#pragma once

#include "engine/collision/shape_records.h"

class reactive_object;

// False when the object has no physics body or no collision box; otherwise the object's local box is
// placed by its world matrix and tested against the segment.
bool WorldObjectBoxHitsSegment(reactive_object* object, const ct::segment& segment);
