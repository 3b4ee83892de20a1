// What the guide-line cameras share: guide points taken from the camera area's range record, and the
// parameter of a point's projection on a guide line.
#pragma once

#include <cstdint>

// Replaces the guide points by those of the camera area's box when the stage has a range record for the
// area: two points (A, B) or four (P0-P3). Nothing changes without a record or for an unknown shape kind.
void CameraGuidePointsFromArea(int32_t areaId, float (*points)[4], uint32_t count);
// The line parameter of a point on the guide line a-b: its projection's fraction of the way from a to b
// when it lies between them, else the nearer end (0 or 1).
float CameraLineParameter(const float* point, const float* a, const float* b);
