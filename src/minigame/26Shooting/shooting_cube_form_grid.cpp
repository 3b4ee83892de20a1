/*
 * Chooses the start cell and cell size for a block, and reshapes the block's shared corner
 * positions from a box into a puffed ellipsoid. BuildBlock runs first and hands over to the grid
 * base, whose slot assignment uses the edge lookup and whose last step calls ShootingRoundAndPuff.
 * Positions are edited in place, so the cubes created afterwards take the final shape.
 */
#include "src/minigame/26Shooting/shooting_cube_form_grid.h"

#include <cmath>

namespace MGShooting {

namespace {
constexpr float kFormEpsilon = 1.1920929e-7f;
constexpr float kFormFloatMax = 3.4028235e38f;
}  // namespace

// Matches the corners in either order; -1 means they share no edge, which the grid's slot
// assignment does not check before indexing.
int32_t ShootingFormEdgeIndex(int32_t a, int32_t b) {
    for (int32_t e = 0; e < 12; ++e) {
        const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
        if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return e;
    }
    return -1;
}

int32_t MGShootingCubeFormGrid::BuildBlock(const MGShootingCubeFormDesc& desc) {
    const bool known = desc.linkPattern == 0 && desc.cellSizeIndex >= 0 && desc.cellSizeIndex <= 4;
    // A width of 0 makes Begin fail after it has already released the previous block.
    if (!Begin(known ? desc.width : 0, desc.height, desc.depth)) return 0;
    const uint32_t mid = (m_height + 1) / 2;
    const uint32_t offset = desc.startRowOffset;
    // With height 6, mid is 3: offsets 0 and 1 give rows 5 and 4, larger ones stay on row 3.
    uint32_t y = offset < mid && int64_t(m_height) - offset - 1 > int64_t(mid) ? m_height - offset - 1 : mid;
    // A block one cell high has no middle row above the bottom one.
    if (y > m_height - 1) y = m_height - 1;
    Shape(y, kShootingCellSizes[desc.cellSizeIndex]);
    return 1;
}

void ShootingRoundAndPuff(ShootingVec4* const* positions, uint32_t count, const ShootingVec4* const* startCorners) {
    if (count == 0) return;
    float lo[3] = {kFormFloatMax, kFormFloatMax, kFormFloatMax};
    float hi[3] = {-kFormFloatMax, -kFormFloatMax, -kFormFloatMax};
    for (uint32_t i = 0; i < count; ++i) {
        const float* q = &positions[i]->x;
        for (int32_t k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], q[k]), hi[k] = std::fmax(hi[k], q[k]);
    }
    const float c[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    const float h[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
    for (uint32_t i = 0; i < count; ++i) {
        float* q = &positions[i]->x;
        const float d[3] = {q[0] - c[0], q[1] - c[1], q[2] - c[2]};
        const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A point at the centre has no direction to scale along.
        if (r < kFormEpsilon) continue;
        float toBox = kFormFloatMax;
        float inv = 0.0f;
        for (int32_t k = 0; k < 3; ++k) {
            const float u = d[k] / r;
            if (std::fabs(u) > kFormEpsilon) toBox = std::fmin(toBox, h[k] / std::fabs(u));
            inv += u * u / (h[k] * h[k]);
        }
        const float e = 1.0f / std::sqrt(inv);
        // In a cube of half size 1, a face centre moves from 1 to 1.24 and a corner from 1.73 to
        // 1.24.
        const float k = e * kShootingFormRounding / toBox;
        for (int32_t a = 0; a < 3; ++a) q[a] = c[a] + d[a] * k;
    }
    // Summed before the next loop, which moves these same corners.
    float m[3] = {};
    for (int32_t i = 0; i < 8; ++i) {
        const ShootingVec4* v = startCorners[i];
        if (v == nullptr) continue;
        m[0] += v->x * 0.125f, m[1] += v->y * 0.125f, m[2] += v->z * 0.125f;
    }
    for (uint32_t i = 0; i < count; ++i) {
        float* q = &positions[i]->x;
        const float d[3] = {q[0] - m[0], q[1] - m[1], q[2] - m[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len < kFormEpsilon) continue;
        for (int32_t a = 0; a < 3; ++a) q[a] += d[a] * kShootingFormPuff / len;
    }
}

}  // namespace MGShooting
