/*
 * Builds child shapes with their volume, bounding radius, thickness and mass, then joins two or
 * more of them into one rigid body. Children are built and posed first; once the body has its full
 * set, finish() settles mass and material, moves the children's local origin to the centre of mass
 * and derives bounds and inertia, or takes those from a prepared record. refresh_geometry() then
 * carries the body's pose to every child. The body holds plain pointers to its children and writes
 * into them, so they have to outlive it.
 */
#include <cmath>
#include <cstring>

#include "engine/physics/cylinder_mesh.h"
#include "engine/physics/hull_mass.h"
#include "engine/physics/narrow_phase.h"
#include "engine/physics/rigid_body.h"

namespace vqd {

namespace {
namespace compound_build {

// Both helpers zero the w lane, so a radius packed there does not leak into box corners.
vec4 vmin(const vec4& a, const vec4& b) { return vec4{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0}; }
vec4 vmax(const vec4& a, const vec4& b) { return vec4{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0}; }

// Half-extents of the axis-aligned box around a turned box: absolute values keep opposite corners
// from cancelling. Half (2, 1, 1) turned 45 degrees about z gives x = 0.707 * 2 + 0.707 * 1 =
// 2.12.
vec4 abs_rotated(const ct::rotation3& r, const vec4& half) {
    vec4 out{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(r.row[i].x) * half.x + std::fabs(r.row[i].y) * half.y + std::fabs(r.row[i].z) * half.z;
    return out;
}

// The child's mass from its own material: a mass or a density gives it one, else both lanes stay zero.
void child_mass(cphys_child_shape* c, const vec4* given) {
    c->material = given ? *given : vec4{0, 0, 0, 0};
    if (c->material.w > 0.0f || c->material.z > 0.0f) {
        // A mass in w wins over a density in z, which is scaled by 1000 and needs the volume set
        // beforehand: density 2 with volume 0.5 gives mass 1000. From here on z holds the inverse
        // mass (0.001), no longer a density.
        const float m = c->material.w > 0.0f ? c->material.w : c->material.z * 1000.0f * c->volume;
        c->material.w = m;
        c->material.z = m > 0.0f ? 1.0f / m : 0.0f;
    } else {
        c->material.z = c->material.w = 0.0f;
    }
}

// Resets the geometry and pose of a child before a build writes it.
void reset_child(cphys_child_shape* c, uint32_t kind) {
    // The pose is saved before the destructor runs and put back afterwards, so set_child_pose()
    // may come before or after a build. Other members, material and flags included, restart from
    // what the constructor gives.
    const vec4 pos = c->local_position, rot = c->local_orientation;
    c->~cphys_child_shape();
    new (c) cphys_child_shape();
    c->local_position = pos;
    c->local_orientation = rot;
    c->kind = kind;
}

// Body-frame tensor of one child about its own centre, in its own frame (3 rows).
mat3 own_tensor(const cphys_child_shape& c) {
    const float m = c.material.w;
    mat3 t{};
    switch (c.kind) {
        case kShapeSphere: {
            // The sphere's radius is packed in centre.w.
            const float i = 0.4f * m * c.sphere.centre.w * c.sphere.centre.w;
            t.row[0].x = t.row[1].y = t.row[2].z = i;
            break;
        }
        case kShapeBox: {
            const float a = c.box.half.x, b = c.box.half.y, d = c.box.half.z;
            // Dividing by 3 rather than 12 is right because these are half-extents: m = 3, b = 1,
            // d = 2 gives 3 * (1 + 4) / 3 = 5.
            t.row[0].x = m * (b * b + d * d) / 3.0f;
            t.row[1].y = m * (d * d + a * a) / 3.0f;
            t.row[2].z = m * (a * a + b * b) / 3.0f;
            break;
        }
        case kShapeCapsule: {
            // capsule_dims.z is half the straight length, so it is doubled to pass the full one.
            const vec4 i = phys::capsule_inertia(c.capsule.capsule_dims.x, c.capsule.capsule_dims.z * 2.0f, m);
            t.row[0].x = i.x, t.row[1].y = i.y, t.row[2].z = i.z;
            break;
        }
        case kShapeCylinder: {
            const float r = c.cylinder_radius, h = c.cylinder_height;
            // Cylinders stand along their own y axis, so y takes the spin term and x and z share
            // the other.
            t.row[1].y = m * r * r * 0.5f;
            t.row[0].x = t.row[2].z = m * (h * h / 12.0f + r * r / 4.0f);
            break;
        }
        case kShapeConvex: {
            phys::mat44 hull;
            phys::convex_inertia(&hull, c.convex, m, phys::kInertiaSolid);
            t = mat3{{hull.row[0], hull.row[1], hull.row[2]}};
            break;
        }
        default: break;
    }
    return t;
}

// World-space (compound-frame) box of a child at a position and rotation.
void child_box(const cphys_child_shape& c, const vec4& at, const ct::rotation3& r, vec4* lo, vec4* hi) {
    // lo and hi are grown, not set: the caller seeds them and calls once per child. A kind without
    // a case keeps h at zero and adds just its centre point.
    vec4 h{0, 0, 0, 0};
    switch (c.kind) {
        case kShapeSphere: h = ct::splat(c.sphere.centre.w); break;
        case kShapeBox: h = abs_rotated(r, c.box.half); break;
        case kShapeCapsule: {
            // The second column of the rotation is the child's own y axis seen from outside, the
            // line the capsule's segment runs along.
            const vec4 a{r.row[0].y, r.row[1].y, r.row[2].y, 0};
            h = vec4{std::fabs(a.x) * c.capsule.capsule_dims.z + c.capsule.capsule_dims.x,
                     std::fabs(a.y) * c.capsule.capsule_dims.z + c.capsule.capsule_dims.x,
                     std::fabs(a.z) * c.capsule.capsule_dims.z + c.capsule.capsule_dims.x, 0};
            break;
        }
        case kShapeCylinder: {
            const vec4 a{r.row[0].y, r.row[1].y, r.row[2].y, 0};
            // The flat discs reach r * sqrt(1 - a²) along an axis and the height adds its
            // projection. Upright, a = (0, 1, 0) gives r in x and z and h / 2 in y. The max keeps
            // rounding from putting a negative number under the root.
            for (int i = 0; i < 3; ++i)
                h[i] = c.cylinder_radius * std::sqrt(std::max(0.0f, 1.0f - a[i] * a[i])) + c.cylinder_height * 0.5f * std::fabs(a[i]);
            break;
        }
        case kShapeConvex: {
            vec4 l = ct::splat(kPhysFloatMax), u = ct::splat(-kPhysFloatMax);
            for (uint32_t i = 0; i < c.convex.vertex_count && i < phys::kHullMaxVertices; ++i) {
                const vec4 v = zero_w(ct::rotate(r, c.convex.local_vertices[i]) + at);
                l = vmin(l, v);
                u = vmax(u, v);
            }
            // A hull with no vertices leaves the running box untouched.
            if (c.convex.vertex_count) {
                *lo = vmin(*lo, l);
                *hi = vmax(*hi, u);
            }
            return;
        }
        default: break;
    }
    *lo = vmin(*lo, at - h);
    *hi = vmax(*hi, at + h);
}

// Copying the bytes allows a read at any alignment.
float read_f32(const uint8_t* b, size_t at) {
    float v;
    std::memcpy(&v, b + at, 4);
    return v;
}

// Order bytes of a prepared compound record: 1 when native, swapped in place when opposite; false when neither.
bool prepare_compound_record(void* record, size_t size) {
    if (record == nullptr || size < kPreparedCompoundSize) return false;
    auto* b = static_cast<uint8_t*>(record);
    // Bytes 0 and 3 of the first word tell the byte order: the smaller must equal the version, and
    // it comes first in a native record. A swap puts it first, so preparing the same record again
    // does not swap it back.
    const uint8_t low = b[0], high = b[3];
    if (low == high || std::min(low, high) != kPreparedCompoundVersion) return false;
    if (!(low < high)) phys::swap_words_in_place(b, kPreparedCompoundSize / 4);
    return true;
}

int32_t build_child_hull(cphys_child_shape* c, const void* v, uint32_t nv, uint32_t stride, const void* idx,
                         uint32_t ni, uint32_t index_kind, const vec4* given) {
    // The callers check the mesh before coming here, since this step already discards the child's
    // old geometry.
    reset_child(c, kShapeConvex);
    const vec4 centroid = c->convex.build_from_mesh(v, nv, stride, idx, ni, index_kind);
    // xyz carries the centroid only until finish() folds it into the local position; w keeps the
    // bounding radius set by the hull build.
    c->convex.centre = vec4{centroid.x, centroid.y, centroid.z, c->convex.centre.w};
    c->volume = phys::convex_measure(c->convex, phys::kMeasureVolume).x;
    c->bounding_radius = c->convex.centre.w;
    c->thickness = phys::convex_thickness(c->convex).x;
    // This has to follow the volume, which a density is multiplied by.
    child_mass(c, given);
    return kPhysOk;
}

}  // namespace compound_build
}  // namespace

cphys_child_shape::cphys_child_shape() { phys::clear_hull(convex); }

// kShapeCylinder falls to the default, so callers must be ready for null even from a fully built
// child.
const void* cphys_child_shape::geometry() const {
    switch (kind) {
        case kShapeSphere: return &sphere;
        case kShapeBox: return &box;
        case kShapeCapsule: return &capsule;
        case kShapeConvex: return &convex;
        default: return nullptr;
    }
}

int32_t build_child_box(cphys_child_shape* c, float a, float b, float d, const vec4* given) {
    // Written as !(a > limit) so that NaN is refused too, and before the reset, so a refused call
    // leaves the child unchanged.
    if (c == nullptr || !(a > kMinRadius) || !(b > kMinRadius) || !(d > kMinRadius)) return kPhysInvalidArg;
    compound_build::reset_child(c, kShapeBox);
    // The sizes are half-extents: 1, 2, 3 gives a volume of 48, not 6.
    c->volume = 8.0f * a * b * d;
    c->bounding_radius = std::sqrt(a * a + b * b + d * d);
    c->thickness = std::min(a, std::min(b, d));
    c->box.centre = vec4{0, 0, 0, c->bounding_radius};
    // Each axis carries its half-extent in w; refresh_geometry() rewrites them in the same layout.
    c->box.axis[0] = vec4{1, 0, 0, a};
    c->box.axis[1] = vec4{0, 1, 0, b};
    c->box.axis[2] = vec4{0, 0, 1, d};
    c->box.half = vec4{a, b, d, 0};
    c->box.world_half = c->box.half;
    compound_build::child_mass(c, given);
    return kPhysOk;
}

int32_t build_child_sphere(cphys_child_shape* c, float r, const vec4* given) {
    // A radius of exactly kMinRadius passes here, whereas the other primitive builders want more
    // than that.
    if (c == nullptr || !(r >= kMinRadius)) return kPhysInvalidArg;
    compound_build::reset_child(c, kShapeSphere);
    c->volume = kSphereVolumeFactor * r * r * r;
    c->bounding_radius = r;
    c->thickness = r;
    c->sphere.centre = vec4{0, 0, 0, r};
    compound_build::child_mass(c, given);
    return kPhysOk;
}

int32_t build_child_capsule(cphys_child_shape* c, float r, float length, const vec4* given) {
    if (c == nullptr || !(r > kMinRadius) || !(length > kMinRadius)) return kPhysInvalidArg;
    compound_build::reset_child(c, kShapeCapsule);
    // length is the straight part between the caps, so the two caps add one whole sphere. With r =
    // 1 and length = 2 the tip is 1 + 1 = 2 from the centre, which is the bounding radius.
    c->volume = 3.14159265f * r * r * length + kSphereVolumeFactor * r * r * r;
    c->bounding_radius = r + length * 0.5f;
    c->thickness = r;
    c->capsule.centre = vec4{0, 0, 0, c->bounding_radius};
    c->capsule.axis = vec4{0, 1, 0, 0};
    // Lanes are radius, full straight length, half straight length; the bounds code reads x and z.
    c->capsule.capsule_dims = vec4{r, length, length * 0.5f, 0};
    compound_build::child_mass(c, given);
    return kPhysOk;
}

int32_t build_child_cylinder(cphys_child_shape* c, float r, float h, const vec4* given) {
    if (c == nullptr || !(r > kMinRadius) || !(h > kMinRadius)) return kPhysInvalidArg;
    compound_build::reset_child(c, kShapeCylinder);
    c->volume = 3.14159265f * r * r * h;
    // Distance from the centre to the rim: r = 3, h = 8 gives sqrt(16 + 9) = 5.
    c->bounding_radius = std::sqrt(h * h * 0.25f + r * r);
    c->thickness = r;
    c->cylinder_radius = r;
    c->cylinder_height = h;
    compound_build::child_mass(c, given);
    return kPhysOk;
}

int32_t build_child_convex_triangles(cphys_child_shape* c, const void* vertices, uint32_t vertex_count,
                                     uint32_t stride, const uint16_t* indices, uint32_t index_count, const vec4* given) {
    if (c == nullptr || !hull_triangles_ok(vertices, vertex_count, stride, indices, index_count)) return kPhysInvalidArg;
    return compound_build::build_child_hull(c, vertices, vertex_count, stride, indices, index_count,
                                            phys::kHullTriangles16, given);
}

int32_t build_child_convex_quads(cphys_child_shape* c, const void* vertices, uint32_t vertex_count, uint32_t stride,
                                 const uint8_t* indices, uint32_t index_count, const vec4* given) {
    if (c == nullptr || !hull_quads_ok(vertices, vertex_count, stride, indices, index_count)) return kPhysInvalidArg;
    // Rounds down to whole quads, so 26 indices are used as 24.
    return compound_build::build_child_hull(c, vertices, vertex_count, stride, indices, index_count & ~3u,
                                            phys::kHullQuads8, given);
}

int32_t build_child_cylinder_hull(cphys_child_shape* c, uint32_t sides, float r, float h, const vec4* given) {
    if (c == nullptr) return kPhysInvalidArg;
    // Scratch space on the stack: two vertices of three floats per side, and four byte-sized
    // indices per face. The hull built below is what the child keeps.
    float verts[phys::kCylinderMaxSides * 2 * 3];
    uint8_t faces[(phys::kCylinderMaxSides * 2 - 2) * 4];
    uint32_t nv = 0, nf = 0;
    const int32_t rc = phys::make_cylinder_mesh(sides, r, h, verts, &nv, faces, &nf);
    if (rc != kPhysOk) return rc;
    // nf counts faces, hence the factor of 4, and 12 is the stride of three packed floats.
    if (!hull_quads_ok(verts, nv, 12, faces, nf * 4)) return kPhysInvalidArg;
    const int32_t out = compound_build::build_child_hull(c, verts, nv, 12, faces, nf * 4, phys::kHullQuads8, given);
    // Set after the build, because the build recreates the child and would drop the flag. The kind
    // remains kShapeConvex, so mass and bounds follow the hull's vertices rather than the exact
    // cylinder.
    if (out == kPhysOk) c->child_flags |= kBodyCylinder;
    return out;
}

int32_t build_child_convex_prepared(cphys_child_shape* c, void* record, size_t size, const vec4* given) {
    if (c == nullptr || record == nullptr) return kPhysInvalidArg;
    phys::cooked_info info{};
    const int32_t checked = phys::cooked_prepare(record, size, &info);
    if (checked != kPhysOk) return checked;
    // The hull is read aside first: a record the load refuses leaves the child as it was.
    phys::cswconvex loaded;
    phys::clear_hull(loaded);
    vec4 centroid;
    if (phys::load_cooked(loaded, record, size, &centroid) != kPhysOk) return kPhysAbort;
    compound_build::reset_child(c, kShapeConvex);
    c->convex = loaded;
    const auto* b = static_cast<const uint8_t*>(record);
    c->convex.centre = vec4{centroid.x, centroid.y, centroid.z, c->convex.centre.w};
    // Volume, bounding radius and thickness come from the record instead of being measured, unlike
    // in build_child_hull().
    c->volume = compound_build::read_f32(b, 36);
    c->bounding_radius = compound_build::read_f32(b, 8);
    c->thickness = compound_build::read_f32(b, 64);
    compound_build::child_mass(c, given);
    return kPhysOk;
}

// Has to be called before the compound is finished: finish() reads the pose as relative to the
// compound's origin and then rewrites the position relative to the centre of mass. The orientation
// is stored as given, without normalizing.
void set_child_pose(cphys_child_shape* c, const vec4& local_position, const vec4& local_orientation) {
    if (c == nullptr) return;
    c->local_position = zero_w(local_position);
    c->local_orientation = local_orientation;
}

// ---- compound ----

int32_t cphys_rigid_complex::build_compound(uint32_t expected, const vec4& given) {
    // Starts a new build and can be repeated on the same body: earlier child pointers are dropped
    // without being freed, and any prepared record is forgotten.
    if (expected < 2 || expected > kCompoundMaxChildren) return kPhysInvalidArg;
    material = given;
    expected_count = uint8_t(expected);
    child_count = 0;
    prepared = nullptr;
    flagged_hits = 0;
    for (auto*& c : children) c = nullptr;
    // Only the top byte of the old flags survives, and rotation is switched on whatever it was
    // before.
    flags = (flags & (kBodyRotation | 0xFF000000u)) | kBodyRotation;
    return kPhysOk;
}

int32_t cphys_rigid_complex::add_child(cphys_child_shape* child) {
    if (child_count >= kCompoundMaxChildren) return kPhysOutOfMemory;
    // A compound cannot be a child of another compound, so the tree is one level deep.
    if (child == nullptr || shape_rank(child->kind) < 0 || child->kind == kShapeComplex) return kPhysInvalidArg;
    if (expected_count == 0) return kPhysNotInitialized;
    children[child_count++] = child;
    // With expected_count 3 the first two calls just store the pointer and the third returns the
    // result of finish(). Every child therefore needs its shape, pose and material before the last
    // one is added, and the last return code tells whether the body was built.
    if (child_count == expected_count) return finish();
    return kPhysOk;
}

int32_t cphys_rigid_complex::build_compound_with_children(cphys_child_shape* const* list, uint32_t count,
                                                          const vec4& given) {
    // The whole list is checked before build_compound() runs, so a bad entry leaves the existing
    // body as it was.
    if (list == nullptr || count < 2 || count > kCompoundMaxChildren) return kPhysInvalidArg;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == nullptr || shape_rank(list[i]->kind) < 0 || list[i]->kind == kShapeComplex) return kPhysInvalidArg;
    const int32_t rc = build_compound(count, given);
    if (rc != kPhysOk) return rc;
    for (uint32_t i = 0; i < count; ++i) children[i] = list[i];
    child_count = uint8_t(count);
    return finish();
}

int32_t cphys_rigid_complex::attach_prepared_compound(void* record, size_t size, uint32_t expected, const vec4& given) {
    if (!compound_build::prepare_compound_record(record, size)) return kPhysAbort;
    const int32_t rc = build_compound(expected, given);
    if (rc != kPhysOk) return rc;
    // Assigned after build_compound(), which clears it. The record is not copied and is read only
    // when the last add_child() reaches finish(), so it has to stay alive until then.
    prepared = static_cast<const uint8_t*>(record);
    return kPhysOk;
}

int32_t cphys_rigid_complex::attach_prepared_compound(void* record, size_t size, cphys_child_shape* const* list,
                                                      uint32_t count, const vec4& given) {
    // The record is put into native byte order even if the child list is refused afterwards.
    if (!compound_build::prepare_compound_record(record, size)) return kPhysAbort;
    if (list == nullptr || count < 2 || count > kCompoundMaxChildren) return kPhysInvalidArg;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == nullptr || shape_rank(list[i]->kind) < 0 || list[i]->kind == kShapeComplex) return kPhysInvalidArg;
    const int32_t rc = build_compound(count, given);
    if (rc != kPhysOk) return rc;
    prepared = static_cast<const uint8_t*>(record);
    for (uint32_t i = 0; i < count; ++i) children[i] = list[i];
    child_count = uint8_t(count);
    return finish();
}

// Checks masses and materials for all children before writing anything, so a kPhysFail return
// leaves body and child materials unchanged. The first child picks the mode for each: if it has
// its own mass, or its own material, all the others need one too.
int32_t cphys_rigid_complex::finish() {
    using namespace compound_build;
    const uint32_t n = child_count;
    // 1. Mass mode.
    const bool child_masses = children[0]->material.w > 0.0f;
    float total_volume = 0.0f;
    for (uint32_t i = 0; i < n; ++i) total_volume += children[i]->volume;
    float total_mass = 0.0f;
    if (child_masses) {
        for (uint32_t i = 0; i < n; ++i) {
            if (!(children[i]->material.w > 0.0f)) return kPhysFail;
            total_mass += children[i]->material.w;
        }
    } else {
        // With a massless first child the body's own mass or density counts, and any mass on a
        // later child is overwritten with its share.
        if (!(material.w > 0.0f) && !(material.z > 0.0f)) return kPhysFail;
        total_mass = material.w > 0.0f ? material.w : material.z * 1000.0f * total_volume;
        if (!(total_mass > 0.0f) || !(total_volume > 0.0f)) return kPhysFail;
    }
    // Also stops a sum that overflowed to infinity, whose inverse would be zero.
    if (!(total_mass > 0.0f) || !std::isfinite(total_mass)) return kPhysFail;
    // 2. Material mode.
    const bool child_materials = children[0]->material.x > 0.0f || children[0]->material.y > 0.0f;
    float restitution = material.x, friction = material.y;
    if (child_materials) {
        float sum = 0.0f, product = 1.0f;
        for (uint32_t i = 0; i < n; ++i) {
            const vec4& m = children[i]->material;
            if (!(m.x > 0.0f) && !(m.y > 0.0f)) return kPhysFail;
            sum += m.x;
            product *= m.y;
        }
        // Restitution is the plain average, friction the geometric mean: 0.2 and 0.8 give
        // sqrt(0.16) = 0.4. A single frictionless child brings the friction of the whole body to
        // zero.
        restitution = sum / float(n);
        friction = product > 0.0f ? std::pow(product, 1.0f / float(n)) : 0.0f;
    }
    // Checks passed: children take their shares and materials.
    for (uint32_t i = 0; i < n; ++i) {
        cphys_child_shape& c = *children[i];
        if (!child_masses) {
            // Shares go by volume: mass 10 over volumes 1 and 3 gives 2.5 and 7.5. They stay in
            // the children, so using these again in another compound takes the child-mass path.
            c.material.w = total_mass * c.volume / total_volume;
            c.material.z = c.material.w > 0.0f ? 1.0f / c.material.w : 0.0f;
        }
        if (!child_materials) c.material.x = material.x, c.material.y = material.y;
    }
    // Lanes are restitution, friction, inverse mass, mass; a density given in z is replaced here.
    material = vec4{restitution, friction, 1.0f / total_mass, total_mass};

    if (prepared != nullptr) {
        const uint8_t* b = prepared;
        uint32_t word0;
        std::memcpy(&word0, b, 4);
        // The record's offset does the job of steps 3 and 4 below, which this branch skips.
        const vec4 offset{read_f32(b, 4), read_f32(b, 8), read_f32(b, 12), 0};
        for (uint32_t i = 0; i < n; ++i) children[i]->local_position = zero_w(children[i]->local_position - offset);
        // Only the two middle bytes are flags, as the outer ones mark version and byte order. This
        // must come before the kBodyFullInertia test, since the record may set that flag.
        flags |= word0 & 0x00FFFF00u & ~(kBodyRotation | kBodyNotBuilt);
        compound_centre = vec4{0, 0, 0, read_f32(b, 16)};
        box_half = vec4{read_f32(b, 20), read_f32(b, 24), read_f32(b, 28), 0};
        box_centre = vec4{read_f32(b, 32), read_f32(b, 36), read_f32(b, 40), 0};
        float t[6];
        for (int i = 0; i < 6; ++i) t[i] = read_f32(b, 44 + 4 * size_t(i));
        if (flags & kBodyFullInertia) {
            // Stored order is xx, yy, zz, xy, yz, xz, mirrored here into a symmetric matrix.
            inverse_inertia = mat3{{vec4{t[0], t[3], t[5], 0}, vec4{t[3], t[1], t[4], 0}, vec4{t[5], t[4], t[2], 0}}};
        } else {
            // Without the full-inertia flag the three diagonal values lie side by side as a
            // vector, in rows 0 and 1, not along the matrix diagonal.
            const vec4 d{t[0], t[1], t[2], 0};
            inverse_inertia = mat3{{d, d, vec4{0, 0, 0, 0}}};
        }
        extents = vec4{read_f32(b, 68), read_f32(b, 16), read_f32(b, 72), read_f32(b, 76)};
        refresh_geometry();
        return kPhysOk;
    }

    // 3. Thickness and volume (convex children re-centred).
    float thick = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        cphys_child_shape& c = *children[i];
        if (c.kind == kShapeConvex) {
            // The hull centre lies in the child's own frame: turned by the child's orientation it moves the
            // child's origin onto the centroid, so a turned off-centre mesh stays where it was placed.
            const ct::rotation3 turn = ct::rotation_from_quat(c.local_orientation);
            c.local_position = zero_w(c.local_position + ct::rotate(turn, zero_w(c.convex.centre)));
            // Clearing xyz keeps the centroid from being added twice if the child goes through
            // finish() again; w is still the bounding radius.
            c.convex.centre = vec4{0, 0, 0, c.convex.centre.w};
        }
        thick += c.thickness;
    }
    thick /= float(n);
    // 4. Centre of mass.
    vec4 com{0, 0, 0, 0};
    for (uint32_t i = 0; i < n; ++i) com = com + children[i]->local_position * children[i]->material.w;
    // Masses 1 and 3 at x = 0 and x = 4 give a centre at 3, and the children move to -3 and 1.
    // Bounds and inertia below count on the local origin being the centre of mass.
    com = zero_w(com * (1.0f / total_mass));
    for (uint32_t i = 0; i < n; ++i) children[i]->local_position = zero_w(children[i]->local_position - com);
    // 5. Bounds.
    vec4 lo = ct::splat(kPhysFloatMax), hi = ct::splat(-kPhysFloatMax);
    float bound = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const cphys_child_shape& c = *children[i];
        child_box(c, c.local_position, ct::rotation_from_quat(c.local_orientation), &lo, &hi);
        // Radius of a sphere about the centre of mass that encloses each child's own bounding
        // sphere.
        bound = std::max(bound, length3(c.local_position) + c.bounding_radius);
    }
    box_centre = zero_w((lo + hi) * 0.5f);
    box_half = zero_w((hi - lo) * 0.5f);
    compound_centre = vec4{com.x, com.y, com.z, bound};
    // 6. Inertia: each child's tensor turned by its orientation and shifted to the centre of mass.
    mat3 sum{};
    for (uint32_t i = 0; i < n; ++i) {
        const cphys_child_shape& c = *children[i];
        const mat3 own = own_tensor(c);
        const ct::rotation3 r = ct::rotation_from_quat(c.local_orientation);
        mat3 turned{};
        for (int a = 0; a < 3; ++a)
            for (int b2 = 0; b2 < 3; ++b2) {
                // This is R * I * R transposed, which turns the tensor from the child's frame into
                // the body's.
                float v = 0.0f;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) v += r.row[a][k] * own.row[k][l] * r.row[b2][l];
                turned.row[a][b2] = v;
            }
        const vec4 d = c.local_position;
        const float d2 = ct::dot(d, d), m = c.material.w;
        // Parallel-axis shift: mass 2 at d = (3, 0, 0) adds 0 to xx and 18 to yy and zz.
        for (int a = 0; a < 3; ++a)
            for (int b2 = 0; b2 < 3; ++b2)
                sum.row[a][b2] += turned.row[a][b2] + m * ((a == b2 ? d2 : 0.0f) - d[a] * d[b2]);
    }
    for (auto& row : sum.row) row.w = 0.0f;
    set_inverse_inertia_from_tensor(sum);
    // Same lanes as the prepared branch fills: volume, bounding radius, mean thickness, radius of
    // the equal-volume sphere.
    extents = vec4{total_volume, bound, thick, equal_volume_radius(total_volume)};
    refresh_geometry();
    // Until the body is placed its geometry centre holds the centre of mass found above.
    compound_centre = vec4{com.x, com.y, com.z, bound};
    return kPhysOk;
}

// Needed after every change of the body's position or orientation, since children keep their own
// world-space copies. Each call also moves the current centre of spheres, boxes and capsules into
// previous_centre, so a second call without motion makes the two equal.
void cphys_rigid_complex::refresh_geometry() {
    using namespace compound_build;
    const ct::rotation3 r = (flags & kBodyRotation) ? ct::rotation_from_quat(orientation)
                                                    : ct::rotation3{{vec4{1, 0, 0, 0}, vec4{0, 1, 0, 0}, vec4{0, 0, 1, 0}}};
    const vec4 at = zero_w(position);
    vec4 lo = ct::splat(kPhysFloatMax), hi = ct::splat(-kPhysFloatMax);
    for (uint32_t i = 0; i < child_count; ++i) {
        cphys_child_shape& c = *children[i];
        const vec4 world = zero_w(ct::rotate(r, c.local_position) + at);
        // The local turn applies first, then the body's; normalizing keeps rounding in the product
        // from scaling the rotation built from it.
        const vec4 q = quat_normalize(quat_mul(orientation, c.local_orientation));
        c.world_position = world;
        c.world_orientation = q;
        const ct::rotation3 rc = ct::rotation_from_quat(q);
        switch (c.kind) {
            case kShapeSphere:
                c.sphere.previous_centre = zero_w(c.sphere.centre);
                c.sphere.centre = vec4{world.x, world.y, world.z, c.sphere.centre.w};
                break;
            case kShapeBox:
                c.box.previous_centre = zero_w(c.box.centre);
                // Column k of the rotation is the box's k-th axis in world space, with the
                // half-extent kept in w.
                for (int k = 0; k < 3; ++k) c.box.axis[k] = vec4{rc.row[0][k], rc.row[1][k], rc.row[2][k], c.box.half[k]};
                c.box.centre = vec4{world.x, world.y, world.z, c.box.centre.w};
                c.box.world_half = abs_rotated(rc, c.box.half);
                break;
            case kShapeCapsule:
                c.capsule.previous_centre = zero_w(c.capsule.centre);
                c.capsule.axis = vec4{rc.row[0].y, rc.row[1].y, rc.row[2].y, 0};
                c.capsule.centre = vec4{world.x, world.y, world.z, c.capsule.centre.w};
                for (int k = 0; k < 3; ++k)
                    c.capsule.world_half[k] = std::fabs(c.capsule.axis[k]) * c.capsule.capsule_dims.z + c.capsule.capsule_dims.x;
                break;
            case kShapeConvex: c.convex.pose_update(rc, world, c.convex.centre); break;
            case kShapeCylinder: {
                const vec4 a{rc.row[0].y, rc.row[1].y, rc.row[2].y, 0};
                for (int k = 0; k < 3; ++k)
                    c.world_half[k] = c.cylinder_radius * std::sqrt(std::max(0.0f, 1.0f - a[k] * a[k])) +
                                      c.cylinder_height * 0.5f * std::fabs(a[k]);
                break;
            }
            default: break;
        }
        child_box(c, world, rc, &lo, &hi);
    }
    // Without children lo and hi are still inside out, so the old box is kept.
    if (child_count) {
        box_centre = zero_w((lo + hi) * 0.5f);
        box_half = zero_w((hi - lo) * 0.5f);
    }
    // Only xyz follows the body; w is the bounding radius, which motion does not change.
    compound_centre = vec4{at.x, at.y, at.z, compound_centre.w};
}

void cphys_rigid_complex::integrate() {
    integrate_step();
    // Cleared after the step, so code run within integrate_step() can still read the hits counted
    // since the last call.
    flagged_hits = 0;
}

void cphys_rigid_complex::settle() { settle_common(); }

void cphys_rigid_complex::damp_kind() {
    if (!(flags & kBodyRotation)) return;
    // The two dampings stack: a flagged contact with exactly one hit scales the spin by
    // angular_retention * 0.85. Zero hits, or two and more, skip the second factor.
    if (flags & kBodyFlaggedContact) angular_velocity = angular_velocity * angular_retention;
    if (flagged_hits == 1) angular_velocity = angular_velocity * 0.85f;
}

void cphys_rigid_complex::swept_bounds(vec4* out_centre, vec4* out_half) const {
    using namespace compound_build;
    vec4 at, q;
    predicted_pose(&at, &q);
    const ct::rotation3 r = ct::rotation_from_quat(q);
    // Starts from the current box and grows it by each child at the predicted pose, so the result
    // covers both. box_centre and box_half must be up to date from refresh_geometry(); the
    // children themselves are not moved.
    vec4 lo = box_centre - box_half, hi = box_centre + box_half;
    for (uint32_t i = 0; i < child_count; ++i) {
        const cphys_child_shape& c = *children[i];
        const vec4 world = zero_w(ct::rotate(r, c.local_position) + at);
        child_box(c, world, ct::rotation_from_quat(quat_mul(q, c.local_orientation)), &lo, &hi);
    }
    // Either output may be null when the caller wants just one.
    if (out_centre) *out_centre = zero_w((lo + hi) * 0.5f);
    if (out_half) *out_half = zero_w((hi - lo) * 0.5f);
}

}  // namespace vqd
