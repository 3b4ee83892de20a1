// The solid-shape queries of reactive objects: the face walk of convex meshes and generated cylinder
// columns, the leaf tests and the walk over an object's rigid-body shapes.
#include "src/reactive_object/reactive_mesh_queries.h"

#include <cmath>
#include <cstring>

#include "engine/collision/box_overlap.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/name_key.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/reactive_small_ops.h"
#include "src/util/math_helper.h"
#include "src/vosk_physics/shape_desc_helpers.h"

namespace {
namespace mesh_q {

using ct::vec4;

// The kind is read from byte 4 of a shape record. The leaf kinds run from 0 to 4 without gaps
// because they also index kLeafBytes, so a new leaf kind needs its own entry there.
constexpr uint32_t kSphere = 0, kBox = 1, kCylinder = 2, kCapsule = 3, kConvex = 4;
constexpr uint32_t kCompound = 0x7FFFFFFF;
// The smallest size a record of each kind may state, just past its last field read here: a
// sphere's radius ends at byte 48, a box's rotation at byte 80. Reading a further field means
// raising the entry.
constexpr uint32_t kLeafBytes[5] = {48, 80, 80, 80, 112};
constexpr uint32_t kColumnFaceBytes = 64;  // 16 faces of four indices
constexpr uint32_t kColumnVertices = 16;

// Copying the bytes keeps the read valid at any alignment and free of aliasing trouble. The value
// is taken in native byte order, so the image must already be prepared.
float F(const uint8_t* p, uint32_t off) {
    float v;
    std::memcpy(&v, p + off, 4);
    return v;
}
uint32_t U(const uint8_t* p, uint32_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
vec4 V3(const uint8_t* p, uint32_t off, float w = 0.0f) { return vec4{F(p, off), F(p, off + 4), F(p, off + 8), w}; }
vec4 Q(const uint8_t* p, uint32_t off) { return vec4{F(p, off), F(p, off + 4), F(p, off + 8), F(p, off + 12)}; }

// The vector helpers return w = 0. Faces, spheres and segments keep a plane constant, radius or
// length in w, so a caller that moves such a point has to put its w back.
vec4 Sub(const vec4& a, const vec4& b) { return vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
vec4 Add(const vec4& a, const vec4& b) { return vec4{a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
vec4 Scale(const vec4& a, float s) { return vec4{a.x * s, a.y * s, a.z * s, 0}; }
float Dot(const vec4& a, const vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec4 Cross(const vec4& a, const vec4& b) {
    return vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// Points are row vectors: the rows of m are the axes and row 3 is the translation. Direction
// leaves row 3 out, and neither rescales its result.
vec4 Point(const float m[4][4], const vec4& v) {
    return vec4{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
                v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2], 0};
}
vec4 Direction(const float m[4][4], const vec4& v) {
    return vec4{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2], 0};
}

// The shape's placement: the local offset carried into the translation and the local rotation applied to
// the rotation part.
void Place(float out[4][4], const float base[4][4], const vec4& offset, const vec4* rotation) {
    std::memcpy(out, base, sizeof(float) * 16);
    // The offset goes through base alone, before the local rotation is applied, so the rotation
    // turns the shape about its own centre and does not swing it around the parent's origin.
    const vec4 t = Point(base, offset);
    out[3][0] = t.x;
    out[3][1] = t.y;
    out[3][2] = t.z;
    if (rotation != nullptr) {
        const Vec4f q{rotation->x, rotation->y, rotation->z, rotation->w};
        float local[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        MatrixRotateByQuat(local, q, local);
        float r[4][4];
        // Row i of the result is local row i expressed in base's axes, so the local rotation acts
        // first and the base rotation second. Swapping the factors would turn the shape about the
        // parent's axes.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = local[i][0] * base[0][j] + local[i][1] * base[1][j] + local[i][2] * base[2][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
    }
}

vec4 MatrixQuat(const float m[4][4]) {
    const Vec4f q = QuatFromMatrix(m);
    // SphereBox relies on a unit quaternion, so the length is divided out here. A zero quaternion
    // becomes the identity, which avoids a division by zero.
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0.0f ? vec4{q.x / n, q.y / n, q.z / n, q.w / n} : vec4{0, 0, 0, 1};
}

// The half extents of a row-major matrix's axes (their lengths) applied to a box.
float AxisLength(const float m[4][4], int r) { return std::sqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]); }

// Pair tests of the library and the few it lacks.
float DistSq(const vec4& a, const vec4& b) {
    const vec4 d = Sub(a, b);
    return Dot(d, d);
}
bool SphereSphere(const ct::sphere& a, const ct::sphere& b) {
    // A sphere's radius travels in centre.w. Comparing squares saves the root, and equality counts
    // as touching: radii 1 and 2 with centres 3 apart give 9 <= 9.
    const float r = a.centre.w + b.centre.w;
    return DistSq(a.centre, b.centre) <= r * r;
}
// The sphere against an oriented box: the centre clamped into the box in the box's own axes.
bool SphereBox(const ct::sphere& s, const ct::orbox& b) {
    const vec4& q = b.rotation;
    const vec4 d = Sub(s.centre, b.centre);
    // d turned into the box's frame by the conjugate rotation.
    const vec4 u{-q.x, -q.y, -q.z, 0};
    // With t = 2(u x d), the turned vector is d + w*t + u x t, which needs no matrix. The formula
    // holds only for a unit rotation.
    const vec4 t = Scale(Cross(u, d), 2.0f);
    const vec4 local = Add(Add(d, Scale(t, q.w)), Cross(u, t));
    const float h[3] = {b.half.x, b.half.y, b.half.z};
    const float l[3] = {local.x, local.y, local.z};
    float out = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Only the part of the centre that sticks out past a face adds distance. With half extent
        // 1, local x = 3 and the other axes inside, the sum is 4, so a radius of 2 just touches. A
        // centre inside the box gives 0 and always hits.
        const float e = std::fabs(l[i]) - h[i];
        if (e > 0.0f) out += e * e;
    }
    return out <= s.centre.w * s.centre.w;
}
ReactiveCapsule AsCapsule(const ct::segment& c) { return ReactiveCapsule{c.start, c.direction, c.end}; }

// A query shape: how it meets each leaf kind of an object's shapes and each face of a face walk.
struct TriangleQuery {
    // The triangle is borrowed, not copied, so it must outlive the query. The callers here build
    // the query for the duration of one walk.
    const ct::triangle* t;
    bool Sphere(const ct::sphere& s) const { return ct::test_sphere_triangle(s, *t) != 0; }
    bool Box(const ct::orbox& b) const { return ct::test_obb_triangle(b, *t) != 0; }
    bool Capsule(const ct::segment& c) const { return ct::test_capsule_triangle(c, *t) != 0; }
    bool Triangle(const ct::triangle& f) const { return ct::test_triangle_triangle(f, *t) != 0; }
    bool Quad(const ct::quadrangle& f) const { return ct::test_triangle_quad(*t, f) != 0; }
};
struct QuadQuery {
    const ct::quadrangle* q;
    bool Sphere(const ct::sphere& s) const { return ct::test_sphere_quad(s, *q) != 0; }
    bool Box(const ct::orbox& b) const { return ct::test_obb_quad(b, *q) != 0; }
    bool Capsule(const ct::segment& c) const { return ct::test_capsule_quad(c, *q) != 0; }
    // The mixed test takes the triangle first and the quad second, so here the face is the first
    // argument, while in TriangleQuery it is the second.
    bool Triangle(const ct::triangle& f) const { return ct::test_triangle_quad(f, *q) != 0; }
    bool Quad(const ct::quadrangle& f) const { return ct::test_quad_quad(f, *q) != 0; }
};
struct SphereQuery {
    // Held by value, since ShapesTouch fills it from a placed shape that is itself a temporary.
    // The radius stays in s.centre.w, which is why the capsule test is handed just the centre.
    ct::sphere s;
    bool Sphere(const ct::sphere& o) const { return SphereSphere(s, o); }
    bool Box(const ct::orbox& b) const { return SphereBox(s, b); }
    bool Capsule(const ct::segment& c) const { return TestSphereCapsule(AsCapsule(c), s.centre); }
    bool Triangle(const ct::triangle& f) const { return ct::test_sphere_triangle(s, f) != 0; }
    bool Quad(const ct::quadrangle& f) const { return ct::test_sphere_quad(s, f) != 0; }
};
struct BoxQuery {
    ct::orbox b;
    bool Sphere(const ct::sphere& o) const { return SphereBox(o, b); }
    bool Box(const ct::orbox& o) const { return ct::test_obb_obb(b, o) != 0; }
    bool Capsule(const ct::segment& c) const { return ct::test_capsule_obb(b, c) != 0; }
    bool Triangle(const ct::triangle& f) const { return ct::test_obb_triangle(b, f) != 0; }
    bool Quad(const ct::quadrangle& f) const { return ct::test_obb_quad(b, f) != 0; }
};
struct CapsuleQuery {
    ct::segment c;
    bool Sphere(const ct::sphere& o) const { return TestSphereCapsule(AsCapsule(c), o.centre); }
    // The box is the first argument of this test whichever side is the query, so the order differs
    // from the capsule-first face tests below.
    bool Box(const ct::orbox& o) const { return ct::test_capsule_obb(o, c) != 0; }
    bool Capsule(const ct::segment& o) const { return TestCapsuleCapsule(AsCapsule(c), AsCapsule(o)); }
    bool Triangle(const ct::triangle& f) const { return ct::test_capsule_triangle(c, f) != 0; }
    bool Quad(const ct::quadrangle& f) const { return ct::test_capsule_quad(c, f) != 0; }
};

struct SegmentQuery {
    const ct::segment* s;
    MeshHitList* list;
    // The thick segment meets the face grown by its radius: the face moved along its normal toward the
    // segment's start; the contact is the axis point moved back onto the face.
    template <typename Face, typename Test>
    bool Hit(Face f, Test test) const {
        const float r = s->start.w;
        // corner[0].w holds the plane constant, so the difference is the start's signed distance
        // scaled by the normal's length. A start exactly on the plane counts as the positive side.
        const float side = Dot(f.normal, s->start) - f.corner[0].w >= 0.0f ? 1.0f : -1.0f;
        // For a face at y = 2 with normal (0, 1, 0), a start at y = 5 and radius 0.5, the face
        // moves to y = 2.5. The axis meets it there, and taking the shift off again puts the
        // contact at y = 2.
        const vec4 shift = Scale(f.normal, r * side);
        for (auto& c : f.corner) {
            const float w = c.w;
            c = Add(c, shift);
            c.w = w;
        }
        // The plane has moved with the corners, so its constant is computed again; the old one
        // would place the plane where the face used to be.
        f.corner[0].w = Dot(f.normal, f.corner[0]);
        ct::segment thin = *s;
        // The radius is already spent on moving the face, so the segment is tested as a bare line.
        // Leaving it in would risk counting it twice.
        thin.start.w = 0.0f;
        vec4 axis;
        if (test(&axis, thin, f) == 0) return false;
        list->Add(*s, axis, Sub(axis, shift));
        return false;  // every face is visited
    }
    bool Triangle(const ct::triangle& f) const {
        return Hit(f, [](vec4* o, const ct::segment& g, const ct::triangle& t) { return ct::intersect_segment_triangle(o, g, t); });
    }
    bool Quad(const ct::quadrangle& f) const {
        return Hit(f, [](vec4* o, const ct::segment& g, const ct::quadrangle& q) { return ct::intersect_segment_quad(o, g, q); });
    }
};

// The face walk: faces of four index bytes (255 fourth: a triangle) over a vertex array of three floats
// each, placed by the matrix; a face naming a vertex it does not have is skipped.
template <typename Query>
int WalkFaces(const uint8_t* faces, uint32_t faceCount, const uint8_t* vertices, uint32_t vertexCount,
              const float m[4][4], const Query& q) {
    for (uint32_t f = 0; f < faceCount; ++f) {
        const uint8_t* idx = faces + 4 * f;
        // A fourth index of 255 is the triangle mark, so it can never name a quad's corner.
        const int n = idx[3] == 255 ? 3 : 4;
        vec4 c[4];
        bool ok = true;
        for (int k = 0; k < n; ++k) {
            // The index is checked before the vertex is read. One bad index drops the whole face,
            // and the walk goes on with the next.
            if (idx[k] >= vertexCount) {
                ok = false;
                break;
            }
            c[k] = Point(m, V3(vertices, 12u * idx[k]));
        }
        if (!ok) continue;
        // The first face the query accepts ends the walk. A query that has to see every face must
        // therefore answer false, as SegmentQuery does.
        if (n == 3 ? q.Triangle(MakeMeshTriangle(c[0], c[1], c[2])) : q.Quad(MakeMeshQuad(c[0], c[1], c[2], c[3]))) return 1;
    }
    return 0;
}

template <typename Query>
int ConvexWalk(const uint8_t* shape, const float m[4][4], const Query& q) {
    // Counted from their own fields once prepared, the offsets may point back to arrays before them.
    const uint8_t* vertices =
        shape + robj_data::kConvexVertexOffset + int32_t(U(shape, robj_data::kConvexVertexOffset));
    // The offset is relative to the field that holds it, and the signed cast lets it go backwards:
    // a stored 0xFFFFFFF0 means 16 bytes before the field. Added as unsigned on a 64-bit platform,
    // it would point almost 4 GiB ahead.
    const uint8_t* faces = shape + robj_data::kConvexFaceOffset + int32_t(U(shape, robj_data::kConvexFaceOffset));
    return WalkFaces(faces, U(shape, robj_data::kConvexFaceCount), vertices, U(shape, robj_data::kConvexVertexCount), m, q);
}

// The generated column: vertices first, the face list from byte 768 of the scratch buffer.
template <typename Query>
int CylinderWalk(const uint8_t* shape, const float m[4][4], const Query& q, float* scratch) {
    float local[kColumnVertices * 3 + kColumnFaceBytes / 4];
    // A caller may lend a buffer for the vertices; with null they go on the stack.
    float* verts = scratch != nullptr ? scratch : local;
    uint8_t faces[kColumnFaceBytes];
    uint32_t vc = 0, fb = 0;
    // The record's rotation at byte 64 is handed to the hull builder, which is why cylinders are
    // placed with a null rotation. Giving it to Place as well would apply it twice.
    ops::BuildCylinderHull(&vc, verts, &fb, faces, F(shape, 48), F(shape, 44), Q(shape, 64));
    // fb counts bytes at four per face, so anything under 4 means there is no face to walk and the
    // answer is no hit.
    if (fb < 4) return 0;
    return WalkFaces(faces, fb / 4, reinterpret_cast<const uint8_t*>(verts), vc, m, q);
}

// The node matrix of a record's node word, or null for the root (or an unknown node).
bool NodeMatrix(const uint8_t* image, uint32_t node, reactive_object* object, float out[4][4]) {
    // All bits set means the shape hangs on no node. On this and every other false return the
    // caller keeps the object's base matrix.
    if (node == 0xFFFFFFFFu || g_ReactiveNodeMatrix == nullptr) return false;
    const uint32_t table = U(image, robj_data::kNodeTableWord);
    if (table == 0) return false;
    // The reader checked that the entry lies inside the image.
    char name[33] = {};
    // The extra zeroed byte keeps the name terminated even when it fills all 32 bytes. Only the
    // masked bits of the node word are the index into the name table.
    std::memcpy(name, image + table + robj_data::kNodeNameBytes * (node & robj_data::kNodeIndexMask), 32);
    uint8_t key[32];
    MakeNameKey(key, name);
    return g_ReactiveNodeMatrix(object, key, out);
}

// The placed leaf shapes.
ct::sphere PlacedSphere(const uint8_t* shape, const float m[4][4]) {
    // A sphere has no rotation to apply, so only its centre is placed. The radius is taken from
    // the record as it is and does not follow any scale in the matrix.
    const vec4 c = Point(m, V3(shape, 32));
    return ct::sphere{vec4{c.x, c.y, c.z, F(shape, 44)}};
}
ct::orbox PlacedBox(const uint8_t* shape, const float m[4][4]) {
    float placed[4][4];
    const vec4 rot = Q(shape, 64);
    Place(placed, m, V3(shape, 32), &rot);
    const vec4 half = V3(shape, 44);
    ct::orbox box{vec4{placed[3][0], placed[3][1], placed[3][2], 0}, half, MatrixQuat(placed)};
    // The box carries its bounding radius in centre.w: half extents (2, 3, 6) give 7. It must
    // follow any change to the half extents, as in the grown box of LeafSegmentHits.
    box.centre.w = std::sqrt(Dot(half, half));
    return box;
}
ct::segment PlacedCapsule(const uint8_t* shape, const float m[4][4]) {
    float placed[4][4];
    const vec4 rot = Q(shape, 64);
    Place(placed, m, V3(shape, 32), &rot);
    const float hh = F(shape, 48);
    const vec4 c{placed[3][0], placed[3][1], placed[3][2], 0};
    // The capsule's axis is its local y axis. It is normalised so that the half height stays a
    // true distance, with world y as the fallback if the matrix flattens it to zero.
    vec4 axis = Direction(placed, vec4{0, 1, 0, 0});
    const float len = std::sqrt(Dot(axis, axis));
    axis = len > 0.0f ? Scale(axis, 1.0f / len) : vec4{0, 1, 0, 0};
    // With the centre at y = 5, a half height of 2 and an upright axis, the ends lie at y = 3 and
    // y = 7 and the stored length is 4. The radius and length are set afterwards because Sub and
    // Add clear w.
    ct::segment cap{Sub(c, Scale(axis, hh)), axis, Add(c, Scale(axis, hh))};
    cap.start.w = F(shape, 44);
    cap.end.w = 2.0f * hh;
    return cap;
}

// One leaf shape against a query: 1 touches, 0 not, -1 a kind the walk does not know.
template <typename Query>
int LeafHits(const uint8_t* shape, uint32_t type, const float m[4][4], const Query& q) {
    float placed[4][4];
    switch (type) {
    case kSphere:
        return q.Sphere(PlacedSphere(shape, m)) ? 1 : 0;
    case kBox:
        return q.Box(PlacedBox(shape, m)) ? 1 : 0;
    case kCapsule:
        return q.Capsule(PlacedCapsule(shape, m)) ? 1 : 0;
    case kCylinder:
        Place(placed, m, V3(shape, 32), nullptr);
        return CylinderWalk(shape, placed, q, nullptr);
    case kConvex: {
        // A convex record keeps its rotation at byte 48, while the box, capsule and cylinder keep
        // theirs at byte 64.
        const vec4 rot = Q(shape, 48);
        Place(placed, m, V3(shape, 32), &rot);
        return ConvexWalk(shape, placed, q);
    }
    default:
        // The callers compare the result with 1, so this turns into "go on" before WalkShapes sees
        // it.
        return -1;
    }
}

// Each solid kind is grown by the segment's radius and met by the bare axis, which gives the axis
// point; the contact is then found on the shape at its real size. Cylinders and convex meshes
// leave the growing to the face walk.
void LeafSegmentHits(const uint8_t* shape, uint32_t type, const float m[4][4], const ct::segment& s, MeshHitList* list) {
    float placed[4][4];
    const float r = s.start.w;
    ct::segment thin = s;
    thin.start.w = 0.0f;
    vec4 axis;
    switch (type) {
    case kSphere: {
        const vec4 c = Point(m, V3(shape, 32));
        if (ct::intersect_segment_sphere(&axis, ct::sphere{vec4{c.x, c.y, c.z, F(shape, 44) + r}}, thin) == 0) return;
        vec4 toward = Sub(c, axis);
        const float l = std::sqrt(Dot(toward, toward));
        // The contact lies one segment radius from the axis point toward the centre: sphere radius
        // 2 and r = 0.5 meet at distance 2.5, and the contact lands at 2. The minimum stops the
        // step at the centre, and l = 0 would otherwise divide by zero.
        list->Add(s, axis, l > 0.0f ? Add(axis, Scale(toward, std::fmin(r, l) / l)) : axis);
        return;
    }
    case kBox: {
        const vec4 rot = Q(shape, 64);
        Place(placed, m, V3(shape, 32), &rot);
        const vec4 c{placed[3][0], placed[3][1], placed[3][2], 0};
        const vec4 half = V3(shape, 44);
        const vec4 grown{half.x + r, half.y + r, half.z + r, 0};
        ct::orbox box{c, grown, MatrixQuat(placed)};
        box.centre.w = std::sqrt(Dot(grown, grown));
        ct::ray ray{thin.start, thin.direction};
        ray.origin.w = 0.0f;
        if (ct::intersect_ray_obb(&axis, box, ray) == 0) return;
        const vec4 along = Sub(axis, thin.start);
        // A ray has no end, so hits past the segment's length, kept in end.w, are dropped here.
        // With a length of 10, a hit 11 away gives 121 > 100.
        if (Dot(along, along) > s.end.w * s.end.w) return;
        // The contact: the axis point clamped onto the box in its own axes.
        vec4 local = Sub(axis, c);
        vec4 contact = c;
        for (int i = 0; i < 3; ++i) {
            vec4 ax{placed[i][0], placed[i][1], placed[i][2], 0};
            const float l = AxisLength(placed, i);
            // An axis of zero length stays zero and adds nothing to the contact, which avoids a
            // division by zero.
            if (l > 0.0f) ax = Scale(ax, 1.0f / l);
            const float h = i == 0 ? half.x : i == 1 ? half.y : half.z;
            // The clamp uses the ungrown half extent: with half 1 and r = 0.5, a hit on the grown
            // face at 1.5 comes back to 1 on the box itself.
            contact = Add(contact, Scale(ax, std::fmax(-h, std::fmin(h, Dot(local, ax)))));
        }
        list->Add(s, axis, contact);
        return;
    }
    case kCapsule: {
        const vec4 rot = Q(shape, 64);
        Place(placed, m, V3(shape, 32), &rot);
        const float hh = F(shape, 48);
        const vec4 c{placed[3][0], placed[3][1], placed[3][2], 0};
        vec4 dir = Direction(placed, vec4{0, 1, 0, 0});
        const float len = std::sqrt(Dot(dir, dir));
        dir = len > 0.0f ? Scale(dir, 1.0f / len) : vec4{0, 1, 0, 0};
        ct::segment cap{Sub(c, Scale(dir, hh)), dir, Add(c, Scale(dir, hh))};
        cap.start.w = F(shape, 44) + r;
        cap.end.w = 2.0f * hh;
        if (ct::intersect_segment_capsule(&axis, thin, cap) == 0) return;
        // Finds the nearest point on the capsule's axis as a distance from its start. The clamp
        // keeps it between the ends, so a hit on a round cap is pulled toward that end's centre.
        const float t = std::fmax(0.0f, std::fmin(2.0f * hh, Dot(Sub(axis, cap.start), dir)));
        const vec4 onAxis = Add(vec4{cap.start.x, cap.start.y, cap.start.z, 0}, Scale(dir, t));
        vec4 toward = Sub(onAxis, axis);
        const float l = std::sqrt(Dot(toward, toward));
        list->Add(s, axis, l > 0.0f ? Add(axis, Scale(toward, std::fmin(r, l) / l)) : axis);
        return;
    }
    case kCylinder:
        Place(placed, m, V3(shape, 32), nullptr);
        // The thick segment is passed on, not thin, because SegmentQuery needs the radius to move
        // each face.
        CylinderFacesSegmentHits(shape, placed, s, list);
        return;
    case kConvex: {
        const vec4 rot = Q(shape, 48);
        Place(placed, m, V3(shape, 32), &rot);
        ConvexFacesSegmentHits(shape, placed, s, list);
        return;
    }
    default:
        return;
    }
}

bool KnownLeaf(const uint8_t* shape, uint32_t type) {
    // The kind is tested first, as it indexes the table. The size test then covers the fields the
    // leaf code reads and also rules out a zero step, which would keep the walk on one record.
    return type <= kConvex && U(shape, 0) >= kLeafBytes[type];
}

// The walk over the image's top-level shapes. `leaf` answers 1 (stop with a hit), 0 (go on) or -1
// (unknown: the walk stops, as it cannot step past it).
template <typename Leaf>
int WalkShapes(const uint8_t* image, const float base[4][4], reactive_object* object, Leaf leaf) {
    const uint32_t count = U(image, 16);
    const uint8_t* p = image + robj_data::kImageHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = U(p, 4);
        float m[4][4];
        // Every top-level shape starts again from base, so a node matrix found for one shape does
        // not carry over to the next.
        std::memcpy(m, base, sizeof m);
        if (type == kCompound) {
            // The compound's node word (offset 40) is its first child's: it places every child.
            const uint32_t children = U(p, 8);
            float node[4][4];
            // The first child's size is checked before its node word is read, and a compound
            // without children has no such word. If the lookup fails, the children stay on the
            // base matrix.
            if (children > 0 && U(p + robj_data::kCompoundHeadBytes, 0) >= robj_data::kShapeNodeWord + 4 &&
                NodeMatrix(image, U(p, robj_data::kCompoundHeadBytes + robj_data::kShapeNodeWord), object, node))
                std::memcpy(m, node, sizeof m);
            // A compound's size word covers only its head; the children follow it one after
            // another. After the loop c stands at the next top-level record, so p takes it over.
            const uint8_t* c = p + U(p, 0);
            for (uint32_t k = 0; k < children; ++k) {
                const uint32_t childType = U(c, 4);
                // A child that cannot be recognised ends the whole walk with no hit, not just this
                // compound, since its size gives no dependable step to the next record.
                if (!KnownLeaf(c, childType)) return 0;
                // Any nonzero answer counts as a hit, so a leaf callback has to turn LeafHits' -1
                // into 0 itself.
                if (leaf(c, childType, m) != 0) return 1;
                c += U(c, 0);
            }
            p = c;
            continue;
        }
        if (!KnownLeaf(p, type)) return 0;
        float node[4][4];
        // The node's matrix replaces base and is not combined with it, so the node query has to
        // return a world matrix.
        if (NodeMatrix(image, U(p, robj_data::kShapeNodeWord), object, node)) std::memcpy(m, node, sizeof m);
        if (leaf(p, type, m) != 0) return 1;
        p += U(p, 0);
    }
    return 0;
}

bool BaseMatrix(reactive_object* object, float out[4][4], const uint8_t** image) {
    if (object == nullptr || object->RenderRecord() == nullptr) return false;
    *image = object->kind >= 0 ? GetReactiveObjectRigidBody(object->kind) : nullptr;
    if (*image == nullptr) return false;
    EntityVec4 p;
    object->GetPosition(&p);
    // The position sits in row 3, matching the row-vector layout that Point expects.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {p.x, p.y, p.z, 1.0f}};
    const Vec4f q{object->rotation[0], object->rotation[1], object->rotation[2], object->rotation[3]};
    MatrixRotateByQuat(out, q, m);
    return true;
}

}  // namespace mesh_q
}  // namespace

bool PaletteNodeMatrix(reactive_object* object, const uint8_t key[32], float out[4][4]) {
    if (object == nullptr) return false;
    const geomRigidMesh* g = object->RenderRecord();
    // The lowest bit of palette_index picks one of two palettes, so the counter may run on: 2
    // picks palette 0 and 3 picks palette 1.
    const float(*palette)[16] = object->body_block.palettes[object->palette_index & 1];
    if (g == nullptr || g->m_model == nullptr || palette == nullptr) return false;
    vqd::gs_name_key name;
    std::memcpy(name.bytes, key, sizeof name.bytes);
    const int32_t node = vqd::cgs_name_table_find(g->m_model->node_names, name);
    // A negative index means the name was not found. The node must lie below both the object's
    // body_count and the model's node count before it indexes the palette. On failure out is left
    // untouched.
    if (node < 0 || node >= object->body_count || uint32_t(node) >= g->m_model->node_count) return false;
    std::memcpy(out, palette[node], 16 * sizeof(float));
    return true;
}

void MeshHitList::Add(const ct::segment& s, const ct::vec4& axis, const ct::vec4& contact) {
    if (count >= kMeshHitCap) return;
    // The key measures to the contact on the shape, not to the axis point. It stays squared, which
    // keeps the same nearest-first order without a root.
    const float dx = contact.x - s.start.x, dy = contact.y - s.start.y, dz = contact.z - s.start.z;
    items[count++] = MeshSegmentHit{dx * dx + dy * dy + dz * dz, axis, contact};
}

float FaceRsqrtEstimate(float s) {
    // Written as a negated comparison so that NaN lands here too. Zero gives infinity; negative
    // input and NaN give NaN.
    if (!(s > 0.0f)) return s == 0.0f ? INFINITY : NAN;
    uint32_t bits;
    std::memcpy(&bits, &s, 4);
    // Shifting the bits right halves the exponent and the subtraction negates it, giving a rough
    // 1/sqrt(s). For s = 4 the guess is about 0.4831, and the step below brings it to about
    // 0.4992, so face normals are only close to unit length.
    bits = 0x5F3759DFu - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, 4);
    return (3.0f - r * s * r) * (r * 0.5f);
}

namespace {
namespace mesh_q {
ct::vec4 FaceNormal(const ct::vec4& a, const ct::vec4& b, const ct::vec4& c) {
    // The winding sets the side: corners (0,0,0), (1,0,0), (1,1,0) give (0,0,1), and the reverse
    // order gives its opposite.
    const ct::vec4 n = Cross(Sub(b, a), Sub(c, b));
    const float r = FaceRsqrtEstimate(Dot(n, n));
    // Repeated or collinear corners can make the cross product zero and the estimate infinite; 0
    // times infinity would put NaN into the normal.
    if (!std::isfinite(r)) return ct::vec4{0, 0, 0, 0};
    return Scale(n, r);
}
}  // namespace mesh_q
}  // namespace

ct::triangle MakeMeshTriangle(const ct::vec4& a, const ct::vec4& b, const ct::vec4& c) {
    ct::triangle t;
    t.normal = mesh_q::FaceNormal(a, b, c);
    // With the constant n.a stored here, a plane test for a point p is just n.p - w, which
    // SegmentQuery uses to pick a side.
    t.corner[0] = ct::vec4{a.x, a.y, a.z, mesh_q::Dot(t.normal, a)};
    t.corner[1] = ct::vec4{b.x, b.y, b.z, 0};
    t.corner[2] = ct::vec4{c.x, c.y, c.z, 0};
    return t;
}

ct::quadrangle MakeMeshQuad(const ct::vec4& a, const ct::vec4& b, const ct::vec4& c, const ct::vec4& d) {
    ct::quadrangle q;
    // The normal and plane come from the first three corners alone; d is stored without a check
    // that it lies in that plane.
    q.normal = mesh_q::FaceNormal(a, b, c);
    q.corner[0] = ct::vec4{a.x, a.y, a.z, mesh_q::Dot(q.normal, a)};
    q.corner[1] = ct::vec4{b.x, b.y, b.z, 0};
    q.corner[2] = ct::vec4{c.x, c.y, c.z, 0};
    q.corner[3] = ct::vec4{d.x, d.y, d.z, 0};
    return q;
}

int ConvexFacesHitTriangle(const uint8_t* shape, const float m[4][4], const ct::triangle& t) {
    return mesh_q::ConvexWalk(shape, m, mesh_q::TriangleQuery{&t});
}
int CylinderFacesHitTriangle(const uint8_t* shape, const float m[4][4], const ct::triangle& t, float* scratch) {
    return mesh_q::CylinderWalk(shape, m, mesh_q::TriangleQuery{&t}, scratch);
}
void ConvexFacesSegmentHits(const uint8_t* shape, const float m[4][4], const ct::segment& s, MeshHitList* list) {
    // The return value is of no use here, since SegmentQuery answers false for each face; the
    // results are in the list.
    mesh_q::ConvexWalk(shape, m, mesh_q::SegmentQuery{&s, list});
}
void CylinderFacesSegmentHits(const uint8_t* shape, const float m[4][4], const ct::segment& s, MeshHitList* list) {
    mesh_q::CylinderWalk(shape, m, mesh_q::SegmentQuery{&s, list}, nullptr);
}

int ShapesHitTriangle(const uint8_t* image, const float base[4][4], reactive_object* object, const ct::triangle& t) {
    return mesh_q::WalkShapes(image, base, object, [&t](const uint8_t* shape, uint32_t type, const float m[4][4]) {
        return mesh_q::LeafHits(shape, type, m, mesh_q::TriangleQuery{&t}) == 1 ? 1 : 0;
    });
}

void ShapesSegmentHits(const uint8_t* image, const float base[4][4], reactive_object* object, const ct::segment& s,
                       MeshHitList* list) {
    mesh_q::WalkShapes(image, base, object, [&s, list](const uint8_t* shape, uint32_t type, const float m[4][4]) {
        mesh_q::LeafSegmentHits(shape, type, m, s, list);
        // Answering 0 keeps the walk going, so hits from every shape reached are gathered and the
        // caller can choose the nearest.
        return 0;
    });
}

int ObjectHitsTriangle(reactive_object* object, const ct::triangle& t) {
    float base[4][4];
    const uint8_t* image = nullptr;
    if (!mesh_q::BaseMatrix(object, base, &image)) return 0;
    return ShapesHitTriangle(image, base, object, t);
}

int ObjectSegmentHit(reactive_object* object, ct::vec4* axis, ct::vec4* contact, const ct::segment& s) {
    float base[4][4];
    const uint8_t* image = nullptr;
    if (!mesh_q::BaseMatrix(object, base, &image)) return 0;
    MeshHitList list;
    ShapesSegmentHits(image, base, object, s, &list);
    // Without a hit the output points are left as the caller had them.
    if (list.count == 0) return 0;
    Brix::keyed_pair order[kMeshHitCap];
    // Each pair carries the hit's index with its squared distance, so sorting moves small pairs
    // instead of whole hits, and the first id leads back to the nearest one.
    for (uint32_t i = 0; i < list.count; ++i) order[i] = Brix::keyed_pair{i, list.items[i].key};
    SortByKey(order, int32_t(list.count));
    const MeshSegmentHit& best = list.items[order[0].id];
    if (axis != nullptr) *axis = best.axis;
    if (contact != nullptr) *contact = best.contact;
    return 1;
}

namespace {
namespace mesh_q {
// The faces of one object's convex shape, each handed to the other object's walk.
template <typename Walk>
struct FacesAgainst {
    const Walk* walk;
    // Stands in as the query of a face walk: each face of b becomes a query of its own against all
    // of a's shapes. The cost is therefore b's faces times a's shapes, ending at the first touch.
    bool Triangle(const ct::triangle& f) const { return (*walk)(TriangleQuery{&f}) != 0; }
    bool Quad(const ct::quadrangle& f) const { return (*walk)(QuadQuery{&f}) != 0; }
};
}  // namespace mesh_q
}  // namespace

int ShapesTouch(const uint8_t* imageA, const float baseA[4][4], reactive_object* a, const uint8_t* imageB,
                const float baseB[4][4], reactive_object* b) {
    using namespace mesh_q;
    // A generic lambda, because the query may be a sphere, box, capsule, triangle or quad. It is
    // borrowed by address below, so it has to live until the outer walk ends.
    auto walkA = [&](const auto& q) {
        return WalkShapes(imageA, baseA, a, [&q](const uint8_t* shape, uint32_t type, const float m[4][4]) {
            return LeafHits(shape, type, m, q) == 1 ? 1 : 0;
        });
    };
    const FacesAgainst<decltype(walkA)> faces{&walkA};
    return WalkShapes(imageB, baseB, b, [&](const uint8_t* shape, uint32_t type, const float m[4][4]) -> int {
        float placed[4][4];
        switch (type) {
        case kSphere:
            // The inner walk answers 0 or 1, so its result can serve directly as the outer walk's
            // go on or stop.
            return walkA(SphereQuery{PlacedSphere(shape, m)});
        case kBox:
            return walkA(BoxQuery{PlacedBox(shape, m)});
        case kCapsule:
            return walkA(CapsuleQuery{PlacedCapsule(shape, m)});
        case kCylinder:
            Place(placed, m, V3(shape, 32), nullptr);
            return CylinderWalk(shape, placed, faces, nullptr);
        case kConvex: {
            const vec4 rot = Q(shape, 48);
            Place(placed, m, V3(shape, 32), &rot);
            return ConvexWalk(shape, placed, faces);
        }
        default:
            return 0;
        }
    });
}

int ObjectsTouch(reactive_object* a, reactive_object* b) {
    float baseA[4][4], baseB[4][4];
    const uint8_t* imageA = nullptr;
    const uint8_t* imageB = nullptr;
    // Both objects must yield a base matrix and an image before any shape is read; if either
    // fails, they count as not touching.
    if (!mesh_q::BaseMatrix(b, baseB, &imageB) || !mesh_q::BaseMatrix(a, baseA, &imageA)) return 0;
    return ShapesTouch(imageA, baseA, a, imageB, baseB, b);
}
