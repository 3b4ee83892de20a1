/*
 * Clamping and bounds take the rotation from the box's own quaternion, while the two placing
 * functions take it from a matrix through QuatFromMatrix. Half extents are copied unscaled, so the
 * matrix has to be rigid.
 */
#include "engine/collision/oriented_point.h"

#include <cmath>

#include "engine/collision/collision_matrix.h"
#include "engine/collision/instance_space.h"
#include "engine/collision/shape_math.h"

ct::vec4 ClampPointToOrientedBox(const ct::vec4& point, const ct::orbox& box) {
    const ct::rotation3 rot = ct::rotation_from_quat(box.rotation);
    ct::vec4 local = ct::to_frame(rot, box.centre, point);
    // With half extents of 1, a local (3, 0.5, 0) becomes (1, 0.5, 0).
    for (int k = 0; k < 3; ++k) local[k] = ct::clampf(local[k], -box.half[k], box.half[k]);
    return ct::from_frame(rot, box.centre, local);
}

void OrientedBoxWorldBounds(const ct::orbox& box, ct::aabox* out) {
    const ct::rotation3 r = ct::rotation_from_quat(box.rotation);
    ct::vec4 half{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // Absolute values add up the reach of each box axis: a unit cube of half extent 1 turned
        // 45 degrees about z reaches about 1.414 in x and y.
        half[i] = std::fabs(r.row[i].x) * box.half.x + std::fabs(r.row[i].y) * box.half.y +
                  std::fabs(r.row[i].z) * box.half.z;
    }
    out->centre = ct::with_w(box.centre, std::sqrt(ct::dot(box.half, box.half)));
    out->half = half;
}

void PoseTransformByMatrix(ct::orbox* out, const ct::orbox& pose, const ct::vec4 matrix[4]) {
    const ct::vec4 m = ct::normalize_quat(QuatFromMatrix(matrix));
    const ct::vec4 p = pose.rotation;
    // Copied before out is written, so out may be the pose itself.
    const ct::orbox src = pose;
    out->centre = ct::instance_point(matrix, src.centre);
    out->half = src.half;
    // The pose's rotation applies first, then the matrix's.
    out->rotation = ct::vec4{m.w * p.x + m.x * p.w + m.y * p.z - m.z * p.y, m.w * p.y - m.x * p.z + m.y * p.w + m.z * p.x,
                             m.w * p.z + m.x * p.y - m.y * p.x + m.z * p.w, m.w * p.w - m.x * p.x - m.y * p.y - m.z * p.z};
}

void TransformOrientedPoint(ct::orbox* out, const ct::aabox& box, const ct::vec4 matrix[4]) {
    const ct::aabox src = box;
    out->centre = ct::instance_point(matrix, src.centre);
    out->half = src.half;
    out->rotation = ct::normalize_quat(QuatFromMatrix(matrix));
}
