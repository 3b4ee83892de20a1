/*
 * Turns a camera area's box into the corner points of guide lines, and tells how far along such a
 * line the projection of a point lies.
 */
#include "src/camera/camera_guide.h"

#include "src/camera/camera_base.h"
#include "src/camera/camera_math.h"
#include "src/camera/camera_area_ranges.h"
#include "src/stage/stage_range_check.h"

void CameraGuidePointsFromArea(int32_t areaId, float (*points)[4], uint32_t count) {
    const stage::SStageRange* range = CameraAreaRange(areaId);
    if (range == nullptr || (range->shape != stage::kRangeShapeBox && range->shape != stage::kRangeShapeRotatedBox))
        return;
    const float* c = range->centre;
    const float* h = range->extents;
    // All corners lie at the box's lowest height: centre (10, 0, 20) with extents (2, 1, 5) gives
    // P0 = (8, -1, 25) and P2 = (8, -1, 15).
    float made[4][4] = {{c[0] - h[0], c[1] - h[1], c[2] + h[2], 0.0f},
                        {c[0] + h[0], c[1] - h[1], c[2] + h[2], 0.0f},
                        {c[0] - h[0], c[1] - h[1], c[2] - h[2], 0.0f},
                        {c[0] + h[0], c[1] - h[1], c[2] - h[2], 0.0f}};
    // A line is P0 and c - h; a rectangle all four corners.
    const uint32_t order2[2] = {0, 2};
    const uint32_t order4[4] = {0, 1, 2, 3};
    const uint32_t* order = count == 2 ? order2 : order4;
    // A count other than 2 or 4 copies nothing, so the caller's points stay as they were.
    const uint32_t n = count == 2 ? 2u : (count == 4 ? 4u : 0u);
    for (uint32_t i = 0; i < n; ++i) {
        float* out = points[i];
        const float* from = made[order[i]];
        if (range->shape == stage::kRangeShapeRotatedBox)
            CameraAreaRotateAboutCentre(out, *range, from);
        else
            for (int k = 0; k < 4; ++k) out[k] = from[k];
        out[3] = 0.0f;
    }
}

float CameraLineParameter(const float* point, const float* a, const float* b) {
    float f[4];
    ClosestPointOnLine(f, point, a, b);
    const CameraVec fa = CameraVec::Load(a) - CameraVec::Load(f), fb = CameraVec::Load(b) - CameraVec::Load(f);
    // The vectors from the foot to both ends oppose each other only when it lies between them:
    // with ends 0 and 10 and a foot at 4, -4 x 6 is negative and the result is 0.4.
    if (fa.Dot3(fb) <= 0.0f) {
        const float ab = (CameraVec::Load(a) - CameraVec::Load(b)).Length3();
        return ab > 0.0f ? fa.Length3() / ab : 0.0f;
    }
    return fb.Length3() < fa.Length3() ? 1.0f : 0.0f;
}
