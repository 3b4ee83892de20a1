// Precise tests of a rigid shape's true geometry at its current pose against a sphere or an
// axis-aligned box.
#include <cmath>

#include "engine/collision/box_overlap.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/shape_math.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/shape_desc_helpers.h"

namespace ops {

namespace {
namespace precise {

// Squared distance from a point to the box: each axis adds the square of how far the point lies
// outside its slab, and nothing when inside. With half extents of 1 around the origin, (3, 0, 2)
// gives 4 + 0 + 1 = 5, and a point inside gives 0.
float sphere_box_dist_sq(const vec4& p, const ct::aabox& b) {
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float lo = b.centre[i] - b.half[i], hi = b.centre[i] + b.half[i];
        const float v = p[i] < lo ? lo - p[i] : (p[i] > hi ? p[i] - hi : 0.0f);
        d += v * v;
    }
    return d;
}

// Works in the box's own frame, where the nearest point is a plain clamp per axis, then carries
// the result back. A point already inside is not clamped, so it comes back as itself up to
// rounding and its distance is about zero.
vec4 closest_on_orbox(const vec4& p, const ct::orbox& b) {
    const ct::rotation3 r = ct::rotation_from_quat(b.rotation);
    vec4 local = ct::to_frame(r, b.centre, p);
    local.x = ct::clampf(local.x, -b.half.x, b.half.x);
    local.y = ct::clampf(local.y, -b.half.y, b.half.y);
    local.z = ct::clampf(local.z, -b.half.z, b.half.z);
    return ct::from_frame(r, b.centre, local);
}

// A query shape: a sphere or an axis-aligned box.
struct Query {
    // One of the two pointers is set and the other null. The tests look at the sphere first and
    // take the box without a check when it is null.
    const ct::sphere* sphere;
    const ct::aabox* box;
};

// MakeDescFace fills only the record that fits the count, so the test has to choose tri or quad by
// the same count.
bool face_touches(const Query& q, const vec4* c, int count) {
    const DescFace f = MakeDescFace(c, count);
    if (q.sphere != nullptr)
        return (count == 3 ? ct::test_sphere_triangle(*q.sphere, f.tri) : ct::test_sphere_quad(*q.sphere, f.quad)) != 0;
    return (count == 3 ? ct::test_aabb_triangle(*q.box, f.tri) : ct::test_aabb_quad(*q.box, f.quad)) != 0;
}

// Looks for a face that touches the query. Only faces are asked; there is no separate test for a
// query enclosed by the hull.
bool hull_touches(const Query& q, const phys::cswconvex& hull) {
    // Both counts are held to the capacity of the hull's arrays before they bound the loops.
    const uint32_t vc = hull.vertex_count < phys::kHullMaxVertices ? hull.vertex_count : phys::kHullMaxVertices;
    const uint32_t fc = hull.face_count < phys::kHullMaxFaces ? hull.face_count : phys::kHullMaxFaces;
    for (uint32_t f = 0; f < fc; ++f) {
        const uint8_t* idx = hull.faces[f].corners;
        // A fourth index of 255 marks a triangle and must not be used to fetch a corner.
        const int count = idx[3] == 255 ? 3 : 4;
        vec4 c[4];
        bool ok = true;
        for (int k = 0; k < count; ++k) {
            // A single index past the vertex count discards the whole face, since its corner was
            // never filled in.
            if (idx[k] >= vc) ok = false;
            else c[k] = hull.vertices[idx[k]];
        }
        if (ok && face_touches(q, c, count)) return true;
    }
    return false;
}

// The query sphere keeps its radius in centre.w. Contact counts as a touch: radii 1 and 2 at
// distance 3 compare 9 <= 9 and answer true.
bool sphere_touches(const Query& q, const vec4& centre, float r) {
    if (q.sphere != nullptr) {
        const float sum = r + q.sphere->centre.w;
        return ct::distance_sq(centre, q.sphere->centre) <= sum * sum;
    }
    return sphere_box_dist_sq(centre, *q.box) <= r * r;
}

bool orbox_touches(const Query& q, const ct::orbox& b) {
    if (q.sphere != nullptr)
        return ct::distance_sq(closest_on_orbox(q.sphere->centre, b), q.sphere->centre) <=
               q.sphere->centre.w * q.sphere->centre.w;
    return ct::test_aabb_obb(*q.box, b) != 0;
}

// A sphere against a capsule becomes sphere against sphere, the second one centred on the closest
// point of the axis with the capsule's radius from start.w.
bool capsule_touches(const Query& q, const ct::segment& s) {
    if (q.sphere != nullptr) {
        const float sum = s.start.w + q.sphere->centre.w;
        return ct::distance_sq(ct::closest_point_segment(q.sphere->centre, s), q.sphere->centre) <= sum * sum;
    }
    return ct::test_capsule_aabb(*q.box, s) != 0;
}

// The axis runs along the shape's local y. half_len reaches from the middle to the centre of an
// end cap, so the cap's radius comes on top of it.
ct::segment capsule_segment(const vec4& pos, const vec4& q, float half_len, float radius) {
    const vec4 a = vqd::zero_w(quat_rotate(q, vec4{0, half_len, 0, 0}) + pos);
    const vec4 b = vqd::zero_w(quat_rotate(q, vec4{0, -half_len, 0, 0}) + pos);
    return ct::make_segment(a, b, radius);
}

// Sizes come from the description's children and poses from the body's children, paired by index.
// A null child is skipped without shifting that pairing. The first child that touches ends the
// search.
bool complex_touches(const Query& q, const RigidActorShape& s) {
    const vqd::cphys_rigid_dynamic& body = *s.body;
    const DescView& d = s.description;
    const uint32_t n = s.child_count;
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cphys_child_shape* child = s.children[i];
        if (child == nullptr) continue;
        const DescView sub = d.child(i);
        // The child's local pose is carried by the body's: turned first, then moved. The product
        // of the two rotations is normalised again before use.
        const vec4 wp = vqd::zero_w(body.position + quat_rotate(body.orientation, child->local_position));
        const vec4 wq = ct::normalize_quat(vqd::quat_mul(body.orientation, child->local_orientation));
        bool hit = false;
        switch (sub.kind()) {
        case kDescSphere: hit = sphere_touches(q, wp, sub.f32(44)); break;
        case kDescBox: {
            const vec4 h = sub.vec3_at(44);
            // The box record wants its bounding radius in centre.w, which is the length of the
            // half extents: (3, 4, 12) gives 13.
            hit = orbox_touches(q, ct::orbox{ct::with_w(wp, std::sqrt(ct::length_sq(h))), h, wq});
            break;
        }
        case kDescCapsule: hit = capsule_touches(q, capsule_segment(wp, wq, sub.f32(48), sub.f32(44))); break;
        case kDescCylinder: {
            uint32_t vc = 0, fb = 0;
            float verts[48];
            uint8_t faces[64];
            // The two arrays hold exactly what the builder writes: 16 vertices of three floats and
            // 16 faces of four bytes. The description's own rotation is applied by the builder, so
            // the corners below need only the child's world pose.
            BuildCylinderHullQuads(&vc, verts, &fb, faces, sub.f32(48), sub.f32(44), sub.quat_at(64));
            for (uint32_t f = 0; f < fb / 4 && !hit; ++f) {
                const uint8_t* idx = faces + 4 * f;
                const int count = idx[3] == 255 ? 3 : 4;
                vec4 c[4];
                for (int k = 0; k < count; ++k)
                    c[k] = vqd::zero_w(quat_rotate(wq, vec4{verts[3 * idx[k]], verts[3 * idx[k] + 1], verts[3 * idx[k] + 2], 0}) + wp);
                hit = face_touches(q, c, count);
            }
            break;
        }
        case kDescConvexMesh:
            // Finishing the complex moved the hull's centroid into the child's local position and left the
            // hull's vertices centroid-relative, so the description's raw vertices carried by the child pose
            // would sit one centroid away from the body; the child's hull, kept in world space at every pose
            // update, holds the description's faces where the body really has them.
            hit = child->kind == vqd::kShapeConvex && hull_touches(q, child->convex);
            break;
        default: break;
        }
        if (hit) return true;
    }
    return false;
}

// Chooses the test by the shape's kind, taking the pose from the body as it is now. A kind without
// a case never touches.
bool touches(const RigidActorShape& s, const Query& q) {
    const vqd::cphys_rigid_dynamic& b = *s.body;
    switch (s.Kind()) {
    case ShapeKind::Sphere: return sphere_touches(q, b.position, s.sphere_body().centre.w);
    case ShapeKind::Box:
        return orbox_touches(q, ct::orbox{ct::with_w(b.position, s.bounding_radius), s.half_extents, b.orientation});
    case ShapeKind::Capsule: {
        // end.w holds the full axis length while capsule_segment takes half of it: a length of 3
        // puts the ends 1.5 either side of the body's position.
        const float len = s.local_axis.end.w;
        return capsule_touches(q, capsule_segment(b.position, b.orientation, 0.5f * len, s.local_axis.start.w));
    }
    case ShapeKind::Cylinder:
    case ShapeKind::ConvexMesh: {
        // The shape's own overlap test comes first, so the walk over the hull faces runs only for
        // queries that pass it.
        const bool coarse = q.sphere != nullptr ? s.OverlapsSphere(*q.sphere) != 0 : s.OverlapsBox(*q.box) != 0;
        return coarse && hull_touches(q, s.convex_body());
    }
    case ShapeKind::Complex: return complex_touches(q, s);
    default: return false;
    }
}

}  // namespace precise
}  // namespace

uint8_t RigidActorShape::TouchesSphere(const ct::sphere& s) const {
    return precise::touches(*this, precise::Query{&s, nullptr}) ? 1 : 0;
}

uint8_t RigidActorShape::TouchesBox(const ct::aabox& b) const {
    return precise::touches(*this, precise::Query{nullptr, &b}) ? 1 : 0;
}

}  // namespace ops
