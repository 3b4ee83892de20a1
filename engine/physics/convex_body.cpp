/*
 * Gives a convex rigid body its hull, mass and inertia from triangles, quads, a generated cylinder
 * or a prepared record, and supplies its pose refresh and swept bounds. The mesh builders check
 * their input, build a temporary hull and hand it to finish_hull_build, which derives the mass
 * properties and copies the hull into the body. The prepared path reads those properties from the
 * record instead, after cooked_prepare has accepted it.
 */
#include <cmath>
#include <cstring>

#include "engine/physics/cylinder_mesh.h"
#include "engine/physics/hull_mass.h"
#include "engine/physics/rigid_body.h"

namespace vqd {

namespace {
namespace convex_body_build {

vec4 vmin(const vec4& a, const vec4& b) { return vec4{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0}; }
vec4 vmax(const vec4& a, const vec4& b) { return vec4{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0}; }

bool vertices_ok(const void* vertices, uint32_t vertex_count, uint32_t stride) {
    // Each vertex needs at least three floats, hence the minimum of 12 bytes; larger strides have
    // to stay a multiple of 4.
    return vertices != nullptr && vertex_count > 0 && vertex_count <= phys::kHullMaxVertices && stride % 4 == 0 &&
           stride >= 12;
}

float read_f32(const uint8_t* b, size_t at) {
    float v;
    // Copying the bytes avoids an unaligned or wrongly typed read from the raw record.
    std::memcpy(&v, b + at, 4);
    return v;
}

}  // namespace convex_body_build
}  // namespace

bool hull_triangles_ok(const void* vertices, uint32_t vertex_count, uint32_t stride, const uint16_t* indices,
                       uint32_t index_count) {
    if (!convex_body_build::vertices_ok(vertices, vertex_count, stride) || indices == nullptr) return false;
    if (index_count < 3 || index_count > phys::kHullMaxFaces * 3) return false;
    // Only whole triangles are checked: with 7 indices the first 6 are looked at.
    const uint32_t used = index_count / 3 * 3;
    for (uint32_t i = 0; i < used; ++i)
        if (indices[i] >= vertex_count) return false;
    return true;
}

bool hull_quads_ok(const void* vertices, uint32_t vertex_count, uint32_t stride, const uint8_t* indices,
                   uint32_t index_count) {
    if (!convex_body_build::vertices_ok(vertices, vertex_count, stride) || indices == nullptr) return false;
    // Rounds down to whole quads, so 10 indices count as 8. build_convex_quads passes on the same
    // rounded count, so no unchecked index reaches the hull build.
    const uint32_t used = index_count & ~3u;
    if (used < 4 || used > phys::kHullMaxFaces * 4) return false;
    for (uint32_t f = 0; f < used; f += 4) {
        for (int k = 0; k < 3; ++k)
            if (indices[f + k] >= vertex_count) return false;
        // The fourth corner alone may be kNoCorner, which marks a face with three corners.
        if (indices[f + 3] != phys::kNoCorner && indices[f + 3] >= vertex_count) return false;
    }
    return true;
}

cphys_rigid_convex::cphys_rigid_convex() : cphys_rigid_dynamic(kShapeConvex) {
    phys::clear_hull(*this);
}

int32_t cphys_rigid_convex::finish_hull_build(const phys::cswconvex& built, const vec4& given, uint32_t extra_flag) {
    const float volume = phys::convex_measure(built, phys::kMeasureVolume).x;
    const float thick = phys::convex_thickness(built).x;
    const float m = mass_from_material(given, volume);
    // The first test rejects zero, negative and NaN masses, the second infinity. Both run before
    // the hull is copied, so a material that gives no usable mass leaves the body's present hull
    // in place.
    if (!(m > 0.0f) || !std::isfinite(m)) return kPhysInvalidArg;
    phys::mat44 tensor;
    phys::convex_inertia(&tensor, built, m, phys::kInertiaSolid);
    // Assigns only the hull base of this object; the rigid-body state is set by the calls that
    // follow.
    static_cast<phys::cswconvex&>(*this) = built;
    const int32_t rc = apply_build(given, volume, built.centre.w, thick, kBodyRotation);
    if (rc != kPhysOk) return rc;
    // An extents.w of 5 against an extents.z of 1 marks the body thin; a ratio of exactly 4 does
    // not.
    if (extents.w > 4.0f * extents.z) flags |= kBodyThin;
    flags |= extra_flag;
    set_inverse_inertia_from_tensor(mat3{{tensor.row[0], tensor.row[1], tensor.row[2]}});
    return kPhysOk;
}

int32_t cphys_rigid_convex::build_convex_triangles(const void* vertices, uint32_t vertex_count, uint32_t stride,
                                                   const uint16_t* indices, uint32_t index_count, const vec4& given) {
    if (!hull_triangles_ok(vertices, vertex_count, stride, indices, index_count)) return kPhysInvalidArg;
    auto* built = new phys::cswconvex;
    phys::clear_hull(*built);
    built->build_from_mesh(vertices, vertex_count, stride, indices, index_count, phys::kHullTriangles16);
    const int32_t rc = finish_hull_build(*built, given, 0);
    delete built;
    return rc;
}

int32_t cphys_rigid_convex::build_convex_quads(const void* vertices, uint32_t vertex_count, uint32_t stride,
                                               const uint8_t* indices, uint32_t index_count, const vec4& given) {
    if (!hull_quads_ok(vertices, vertex_count, stride, indices, index_count)) return kPhysInvalidArg;
    auto* built = new phys::cswconvex;
    phys::clear_hull(*built);
    built->build_from_mesh(vertices, vertex_count, stride, indices, index_count & ~3u, phys::kHullQuads8);
    const int32_t rc = finish_hull_build(*built, given, 0);
    delete built;
    return rc;
}

int32_t cphys_rigid_convex::build_cylinder(uint32_t sides, float r, float h, const vec4& given) {
    // Both arrays are sized for kCylinderMaxSides, so make_cylinder_mesh must not write a mesh
    // with more sides than that.
    float verts[phys::kCylinderMaxSides * 2 * 3];
    uint8_t faces[(phys::kCylinderMaxSides * 2 - 2) * 4];
    uint32_t nv = 0, nf = 0;
    const int32_t rc = phys::make_cylinder_mesh(sides, r, h, verts, &nv, faces, &nf);
    if (rc != kPhysOk) return rc;
    if (!hull_quads_ok(verts, nv, 12, faces, nf * 4)) return kPhysInvalidArg;
    auto* built = new phys::cswconvex;
    phys::clear_hull(*built);
    // The vertices are three packed floats, hence the stride of 12, and nf counts faces of four
    // index bytes each.
    built->build_from_mesh(verts, nv, 12, faces, nf * 4, phys::kHullQuads8);
    const int32_t out = finish_hull_build(*built, given, kBodyCylinder);
    delete built;
    return out;
}

int32_t cphys_rigid_convex::build_convex_prepared(void* record, size_t size, const vec4& given) {
    using namespace convex_body_build;
    if (record == nullptr) return kPhysInvalidArg;
    phys::cooked_info info{};
    // Has to succeed before the fixed-offset reads below, which do no bounds checks of their own.
    const int32_t checked = phys::cooked_prepare(record, size, &info);
    if (checked != kPhysOk) return checked;
    const auto* b = static_cast<const uint8_t*>(record);
    const float volume = read_f32(b, 36);
    const float m = mass_from_material(given, volume);
    // Checked before load_cooked, which is the first step that writes to this body.
    if (!(m > 0.0f) || !std::isfinite(m)) return kPhysInvalidArg;
    vec4 centroid;
    if (phys::load_cooked(*this, record, size, &centroid) != kPhysOk) return kPhysAbort;
    const int32_t rc = apply_build(given, volume, read_f32(b, 8), read_f32(b, 64), kBodyRotation);
    if (rc != kPhysOk) return rc;
    extents.w = read_f32(b, 68);
    // The record's own flag bits, less rotation (always on) and the not-built bit.
    flags |= info.flags & ~(kBodyRotation | kBodyNotBuilt);
    float t[6];
    for (int i = 0; i < 6; ++i) t[i] = read_f32(b, 40 + 4 * size_t(i));
    // This test has to follow the merge of info.flags, because the record's own bits can switch on
    // kBodyFullInertia.
    if (flags & kBodyFullInertia) {
        // The first three values are the diagonal; t[3] is the xy, t[4] the yz and t[5] the xz
        // term, each placed twice to keep the matrix symmetric. They are stored as they come, with
        // no inversion, unlike the tensor in finish_hull_build.
        inverse_inertia = mat3{{vec4{t[0], t[3], t[5], 0}, vec4{t[3], t[1], t[4], 0}, vec4{t[5], t[4], t[2], 0}}};
    } else {
        const vec4 d{t[0], t[1], t[2], 0};
        // Here the three diagonal values lie side by side as a vector in each of the first two
        // rows, so this is not a matrix with those values on its diagonal.
        inverse_inertia = mat3{{d, d, vec4{0, 0, 0, 0}}};
    }
    return kPhysOk;
}

void cphys_rigid_convex::refresh_geometry() {
    pose_update(ct::rotation_from_quat(orientation), zero_w(position), previous_position);
}

void cphys_rigid_convex::settle() { settle_common(); }

void cphys_rigid_convex::swept_bounds(vec4* out_centre, vec4* out_half) const {
    using namespace convex_body_build;
    vec4 at, q;
    predicted_pose(&at, &q);
    const ct::rotation3 r = ct::rotation_from_quat(q);
    // Starting from the current box and growing it by every vertex at the predicted pose covers
    // both ends of the move. A box from -1 to 1 in x whose vertices are predicted to reach 4 gives
    // a centre of 1.5 and a half size of 2.5. box_centre and box_half therefore have to match the
    // current pose.
    vec4 lo = box_centre - box_half, hi = box_centre + box_half;
    for (uint32_t i = 0; i < vertex_count && i < phys::kHullMaxVertices; ++i) {
        const vec4 v = zero_w(ct::rotate(r, local_vertices[i]) + at);
        lo = vmin(lo, v);
        hi = vmax(hi, v);
    }
    // Either output may be null when the caller needs only the other.
    if (out_centre) *out_centre = zero_w((lo + hi) * 0.5f);
    if (out_half) *out_half = zero_w((hi - lo) * 0.5f);
}

}  // namespace vqd
