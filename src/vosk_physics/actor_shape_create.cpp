// Shape descriptions, the creators of every rigid kind and the list of live shapes.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/collision/shape_math.h"
#include "engine/model/model_instance.h"
#include "src/util/math_helper.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/shape_desc_helpers.h"

namespace ops {

namespace {
namespace shape_create {

constexpr uint32_t kHeapCategoryPhysics = 8;
constexpr uint32_t kMaxHullVertices = 32;
constexpr uint32_t kMaxHullFaces = 60;
constexpr uint32_t kMaxComplexChildren = 64;  // more than a compound takes; bounds the description walk

// list_append, DestroyActorShape and ClearActorShapeList change this list without a lock, so calls
// to them must not overlap.
ActorShapeList g_list;

// At exit the nodes still listed (a game that ends without the physics shutdown) are freed; the shapes
// belong to their owners.
struct ListTeardown {
    ~ListTeardown() { ClearActorShapeList(); }
};
const ListTeardown g_list_teardown;

// A rigid transform: rotation quaternion, then translation.
struct Pose {
    vec4 q{0, 0, 0, 1};
    vec4 t{0, 0, 0, 0};
    // Rotates first, then translates, and clears w, so a radius carried in w has to be put back by
    // the caller. turn leaves the translation out, as a direction needs.
    vec4 apply(const vec4& p) const { return vqd::zero_w(quat_rotate(q, p) + t); }
    vec4 turn(const vec4& v) const { return vqd::zero_w(quat_rotate(q, v)); }
};

// The result applies inner first: then(a, b).apply(p) equals b.apply(a.apply(p)). Swapping the
// arguments gives a different pose as soon as a rotation is involved.
Pose then(const Pose& inner, const Pose& outer) {
    return Pose{ct::normalize_quat(vqd::quat_mul(outer.q, inner.q)), outer.apply(inner.t)};
}

Pose node_pose(const vqd::cgs_model_node* node) {
    Pose n;
    if (node == nullptr) return n;
    // The node's rest translation and rotation are its first two vectors, as the model's pose reads them.
    n.t = vec4{node->vectors[0][0], node->vectors[0][1], node->vectors[0][2], 0.0f};
    n.q = ct::normalize_quat(vec4{node->vectors[1][0], node->vectors[1][1], node->vectors[1][2], node->vectors[1][3]});
    // A rotation whose x is not finite after normalising is replaced by the identity, while the
    // translation is kept.
    if (!std::isfinite(n.q.x)) n.q = vec4{0, 0, 0, 1};
    return n;
}

uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The common frame of every creator: category and flag pushed, shape built and set up, listed.
struct CreatorFrame {
    // category is a member, so its push comes before the flag's. On the way out the destructor
    // body pops the flag before the member is destroyed, and the two nest.
    CreatorFrame() : category(vqd::heap_push_category(int32_t(kHeapCategoryPhysics), 0)) { vqd::bool_stack_push(1); }
    // The flag goes first; the category (when its push was taken) after it.
    ~CreatorFrame() { vqd::bool_stack_pop(); }
    CreatorFrame(const CreatorFrame&) = delete;
    CreatorFrame& operator=(const CreatorFrame&) = delete;

    MemoryCategoryScopeExit category;
};

bool list_append(ActorShape* shape) {
    // A failed allocation returns false with the list unchanged. The new node goes at the tail,
    // which keeps creation order.
    auto* n = new (std::nothrow) ActorShapeListNode{};
    if (n == nullptr) return false;
    n->shape = shape;
    n->previous = g_list.last;
    if (g_list.last != nullptr)
        g_list.last->next = n;
    else
        g_list.first = n;
    g_list.last = n;
    ++g_list.count;
    return true;
}

// Ends a creator: a failed set-up or a list node that cannot be had deletes the shape.
ActorShape* finish(ActorShape* shape, int32_t setup) {
    if (shape == nullptr) return nullptr;
    // A failed set-up is not appended and a failed append leaves no node, so deleting the shape
    // here cannot leave a dangling entry.
    if (setup < 0 || !list_append(shape)) {
        delete shape;
        return nullptr;
    }
    return shape;
}

RigidActorShape* make(ShapeKind kind, uint32_t type, const vec4& centre) {
    return new (std::nothrow) RigidActorShape(kind, type, centre, 0xFFFFFFFFu);
}

vec4 identity_q() { return vec4{0, 0, 0, 1}; }

// The eight-sided cylinder hull of a body: 16 vertices (16-byte stride) and 84 triangle indices.
constexpr uint16_t kCylinderTriangles[84] = {
    0, 1, 7, 1, 2, 7, 7, 2, 6, 2, 3, 6, 6, 3, 5, 5, 3, 4,
    0, 8, 1, 1, 8, 9, 1, 9, 2, 2, 9, 10, 2, 10, 3, 3, 10, 11, 3, 11, 4, 4, 11, 12, 4, 12, 5, 5, 12, 13,
    5, 13, 6, 6, 13, 14, 6, 14, 7, 7, 14, 15, 7, 15, 0, 0, 15, 8,
    8, 15, 9, 9, 15, 10, 15, 14, 10, 10, 14, 11, 14, 13, 11, 13, 12, 11,
};

// Bounding sphere of one sub-record of a complex description.
vec4 sub_sphere(const DescView& d, const Pose& n) {
    // The radius is a bound, not the tightest one for every kind. A box with half sizes (1, 2, 2)
    // gets its half diagonal, 3; a cylinder of radius 1 and half height 2 gets 1 + 2 = 3, though
    // its rim is only 2.24 away.
    switch (d.kind()) {
    case kDescSphere: return ct::with_w(n.apply(d.vec3_at(32)), d.f32(44));
    case kDescBox: return ct::with_w(n.apply(d.vec3_at(32)), std::sqrt(ct::length_sq(d.vec3_at(44))));
    case kDescCylinder:
    case kDescCapsule: return ct::with_w(n.apply(d.vec3_at(32)), d.f32(44) + d.f32(48));
    // CreateActorShapeComplex places a convex child without the node's pose, so the sphere leaves
    // that pose out as well.
    default: return ct::with_w(d.vec3_at(32) + d.vec3_at(64), d.f32(76));
    }
}

// Encloses both spheres from the midpoint of their centres, which is not minimal. Radius 1 at x =
// 0 and radius 3 at x = 4 give centre 2 and radius max(2 + 1, 2 + 3) = 5. The order of merging
// affects the result.
vec4 merge_spheres(const vec4& a, const vec4& b) {
    const vec4 mid = vqd::zero_w((a + b) * 0.5f);
    const float ra = std::sqrt(ct::distance_sq(mid, a)) + a.w;
    const float rb = std::sqrt(ct::distance_sq(mid, b)) + b.w;
    return ct::with_w(mid, ra > rb ? ra : rb);
}

}  // namespace shape_create
}  // namespace

// ---- description view

uint32_t DescView::u32(uint32_t offset) const { return offset + 4 <= size_ ? shape_create::read_u32(data_ + offset) : 0; }

// Goes through u32, so a field that reaches past the record reads as 0.
float DescView::f32(uint32_t offset) const {
    const uint32_t bits = u32(offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

vec4 DescView::vec3_at(uint32_t offset, float w) const { return vec4{f32(offset), f32(offset + 4), f32(offset + 8), w}; }
vec4 DescView::quat_at(uint32_t offset) const { return vec4{f32(offset), f32(offset + 4), f32(offset + 8), f32(offset + 12)}; }

vec4 DescView::material() const {
    const float mass = f32(20);
    // A positive mass wins and the density slot becomes 0; otherwise the density at offset 8 is
    // used with mass 0.
    if (mass > 0.0f) return vec4{f32(12), f32(16), 0.0f, mass};
    return vec4{f32(12), f32(16), f32(8), 0.0f};
}

const uint8_t* DescView::vertices() const {
    const int32_t off = i32(100);
    // The offset counts from its own field at 100, so 12 points to byte 112, just past the fixed
    // part of the record. faces does the same from 108.
    return off == 0 ? nullptr : data_ + 100 + off;
}

const uint8_t* DescView::faces() const {
    const int32_t off = i32(108);
    return off == 0 ? nullptr : data_ + 108 + off;
}

uint32_t DescStep(const DescView& sub) {
    switch (sub.kind()) {
    case kDescSphere: return kDescSphereSize;
    case kDescBox:
    case kDescCylinder:
    case kDescCapsule: return kDescBoxSize;
    default: return sub.length();
    }
}

// Walks the sub-records from byte 16: after a sphere (48) and a box (80), the third begins at 16 +
// 48 + 80 = 144. The index is not checked, so it must be below child_count() of a checked record.
DescView DescView::child(uint32_t index) const {
    DescView v;
    uint32_t at = kDescComplexHeader;
    for (uint32_t i = 0;; ++i) {
        DescView sub;
        sub.data_ = data_ + at;
        sub.size_ = size_ - at;
        // Until here the size is all that remains of the parent, enough to read the header. A
        // convex mesh must take its length from the record, since DescStep would return that
        // provisional size.
        if (sub.kind() == kDescConvexMesh) sub.size_ = sub.u32(0);
        else sub.size_ = DescStep(sub);
        if (i == index) return sub;
        at += sub.size_;
    }
    return v;
}

namespace {
namespace shape_create {

// An array of `count` items of `item` bytes at field `field` (offset counted from the field) lies inside
// the record; a zero offset means none, which only a zero count may have.
bool array_fits(const uint8_t* record, uint32_t length, uint32_t field, uint32_t count, uint32_t item) {
    int32_t off;
    std::memcpy(&off, record + field, 4);
    if (off == 0) return count == 0;
    // 64-bit arithmetic keeps large offsets and counts from wrapping. Eight 12-byte vertices with
    // offset 12 at field 100 start at byte 112 and need a length of at least 208.
    const int64_t at = int64_t(field) + off;
    const int64_t bytes = int64_t(count) * item;
    return at >= 0 && at + bytes <= int64_t(length) && at % 4 == 0;
}

bool check_leaf(const uint8_t* p, uint32_t length) {
    const uint32_t kind = read_u32(p + 4);
    switch (kind) {
    case kDescSphere: return length >= kDescSphereSize;
    case kDescBox:
    case kDescCylinder:
    case kDescCapsule: return length >= kDescBoxSize;
    case kDescConvexMesh: {
        if (length < kDescConvexSize) return false;
        const uint32_t vc = read_u32(p + 96), fc = read_u32(p + 104);
        if (vc > 0xFFFFu || fc > 0xFFFFu) return false;
        if (!array_fits(p, length, 100, vc, 12) || !array_fits(p, length, 108, fc, 4)) return false;
        int32_t off;
        std::memcpy(&off, p + 108, 4);
        for (uint32_t f = 0; f < fc; ++f) {
            // array_fits has refused a zero offset when there are faces, so off is usable here.
            // Each face is four one-byte indices: with 8 vertices (0, 1, 2, 255) passes and (0, 1,
            // 8, 3) fails, as 255 is accepted in the last slot alone.
            const uint8_t* face = p + 108 + off + 4 * f;
            for (int k = 0; k < 4; ++k)
                if (face[k] >= vc && !(k == 3 && face[k] == 255)) return false;
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace shape_create
}  // namespace

bool DescView::Check(const void* record, uint32_t available, DescView* out) {
    namespace sc = shape_create;
    // The first 8 bytes hold the length and the kind, so they must exist before either is read.
    if (record == nullptr || available < 8) return false;
    const auto* p = static_cast<const uint8_t*>(record);
    uint32_t length = sc::read_u32(p);
    if (length < 8 || length > available) return false;
    const uint32_t kind = sc::read_u32(p + 4);
    if (kind == kDescComplex) {
        // The rigid-body data stores a complex as its 16-byte head alone, its sub-records following it: they
        // then take what they need of the bytes available. A complex whose length covers its sub-records
        // holds them inside that length.
        const bool head_only = length == kDescComplexHeader;
        if (!head_only && length < kDescComplexHeader + kDescHeaderSize) return false;
        const uint32_t limit = head_only ? available : length;
        const uint32_t n = sc::read_u32(p + 8);
        // Zero is refused because CreateActorShapeComplex reads child 0 without testing the count.
        if (n == 0 || n > sc::kMaxComplexChildren) return false;
        uint32_t at = kDescComplexHeader;
        for (uint32_t i = 0; i < n; ++i) {
            // at stays at or below limit, since each step is checked against the bytes left, so
            // this subtraction cannot wrap.
            if (limit - at < kDescHeaderSize) return false;
            const uint8_t* sub = p + at;
            const uint32_t sub_kind = sc::read_u32(sub + 4);
            uint32_t step = 0;
            switch (sub_kind) {
            case kDescSphere: step = kDescSphereSize; break;
            case kDescBox:
            case kDescCylinder:
            case kDescCapsule: step = kDescBoxSize; break;
            case kDescConvexMesh: step = sc::read_u32(sub); break;
            default: return false;  // nested complex or an unknown kind: nothing can build it
            }
            // The builder steps a sub-record by its kind, the data's own walks by its length: the two must
            // arrive at the same next sub-record.
            if (sc::read_u32(sub) != step) return false;
            if (step < kDescHeaderSize || step > limit - at) return false;
            if (!sc::check_leaf(sub, step)) return false;
            at += step;
        }
        // The view must cover the sub-records for child and u32 to read them: a head followed by a
        // sphere and a box gets 16 + 48 + 80 = 144 instead of 16.
        if (head_only) length = at;
    } else if (kind > kDescConvexMesh) {
        // Unknown kinds carry no fields of their own; only the header is read.
        if (length < kDescHeaderSize) return false;
    } else if (length < kDescHeaderSize || !sc::check_leaf(p, length)) {
        return false;
    }
    if (out != nullptr) {
        out->data_ = p;
        out->size_ = length;
    }
    return true;
}

// ---- the list

ActorShapeList& actor_shape_list() { return shape_create::g_list; }

void ClearActorShapeList() {
    ActorShapeListNode* n = shape_create::g_list.first;
    while (n != nullptr) {
        ActorShapeListNode* next = n->next;
        delete n;
        n = next;
    }
    // Resetting the head lets a second call, such as the one at exit, find nothing to free.
    shape_create::g_list = ActorShapeList{};
}

// Unlinks before deleting, so the list holds no dead pointer. A shape without a node, as after
// ClearActorShapeList, is still deleted; null does nothing.
void DestroyActorShape(ActorShape* shape) {
    if (shape == nullptr) return;
    ActorShapeList& l = shape_create::g_list;
    for (ActorShapeListNode* n = l.first; n != nullptr; n = n->next)
        if (n->shape == shape) {
            if (n->previous != nullptr) n->previous->next = n->next; else l.first = n->next;
            if (n->next != nullptr) n->next->previous = n->previous; else l.last = n->previous;
            --l.count;
            delete n;
            break;
        }
    delete shape;
}

// ---- creators

ActorShape* CreateActorShapeSphere(uint32_t type, const ct::sphere& s, const vec4& material) {
    // The creators share one order: open the frame, make the shape, fill its kind data, build the
    // body, set the pose, finish. A negative build result skips the pose and makes finish delete
    // the shape.
    shape_create::CreatorFrame frame;
    RigidActorShape* shape = shape_create::make(ShapeKind::Sphere, type, s.centre);
    if (shape == nullptr) return nullptr;
    int32_t r = shape->sphere_body().build_sphere(s.centre.w, material);
    if (r >= 0) {
        shape->SetPose(s.centre, vec4{}, shape_create::identity_q(), 1);
        // The RigidActorShape constructor does not touch the body's flags, so type 1 gets here
        // what SetActorType(1) would set.
        if (type == 1) {
            shape->body->flags &= ~(vqd::kBodyKinematicAsDynamic | vqd::kBodyRotation);
            shape->body->flags |= vqd::kBodyKinematic;
        }
    }
    return shape_create::finish(shape, r);
}

// The given rotation becomes reference_rotation and the owner's orientation starts as the
// identity. SetPose multiplies the two, so the body starts at box.rotation while GetOrientation
// returns the identity. These fields must be set before SetPose.
ActorShape* CreateActorShapeBox(uint32_t type, const ct::orbox& box, const vec4& material) {
    shape_create::CreatorFrame frame;
    RigidActorShape* shape = shape_create::make(ShapeKind::Box, type, box.centre);
    if (shape == nullptr) return nullptr;
    shape->half_extents = vqd::zero_w(box.half);
    shape->bounding_radius = std::sqrt(ct::length_sq(box.half));
    shape->reference_rotation = box.rotation;
    shape->kept_orientation = shape_create::identity_q();
    const int32_t r = shape->box_body().build_box(box.half.x, box.half.y, box.half.z, material);
    if (r >= 0) shape->SetPose(box.centre, vec4{}, shape->kept_orientation, 1);
    return shape_create::finish(shape, r);
}

ActorShape* CreateActorShapeCapsule(uint32_t type, const ct::segment& axis, const vec4& rotation,
                                    const vec4& material) {
    shape_create::CreatorFrame frame;
    const float radius = axis.start.w, length = axis.end.w;
    // axis.end.w is the full length, so radius 0.5 and length 2 give 1.5, the sphere around the
    // whole capsule.
    const vec4 mid = ct::with_w((axis.start + axis.end) * 0.5f, radius + 0.5f * length);
    RigidActorShape* shape = shape_create::make(ShapeKind::Capsule, type, mid);
    if (shape == nullptr) return nullptr;
    shape->local_axis.start = vec4{0, 0.5f * length, 0, radius};
    shape->local_axis.direction = vec4{0, -1, 0, 0};
    shape->local_axis.end = vec4{0, -0.5f * length, 0, length};
    shape->reference_rotation = rotation;
    const int32_t r = shape->capsule_body().build_capsule(radius, length, material);
    if (r >= 0) shape->SetPose(vec4{0, 0, 0, 0}, vec4{}, shape_create::identity_q(), 1);
    return shape_create::finish(shape, r);
}

ActorShape* CreateActorShapeCylinder(uint32_t type, const ct::segment& axis, float radius, const vec4& rotation,
                                     const vec4& material) {
    shape_create::CreatorFrame frame;
    const float length = axis.end.w;
    const vec4 mid = ct::with_w((axis.start + axis.end) * 0.5f, radius + 0.5f * length);
    RigidActorShape* shape = shape_create::make(ShapeKind::Cylinder, type, mid);
    if (shape == nullptr) return nullptr;
    shape->kept_orientation = rotation;
    shape->bounding_radius = radius + 0.5f * length;
    const ct::rotation3 rot = ct::rotation_from_quat(rotation);
    vec4 verts[16];
    float c = 1.0f, s = 0.0f;
    constexpr float kStep = 0.70710678f;  // cos and sin of a quarter of a right angle's double
    // Goes round in steps of 45 degrees: k = 0 gives (radius, y, 0) and k = 2 gives (0, y,
    // -radius) before the rotation. The top ring is 0 to 7 and the bottom 8 to 15;
    // kCylinderTriangles depends on k and 8 + k sharing an angle.
    for (int k = 0; k < 8; ++k) {
        verts[k] = vqd::zero_w(ct::rotate(rot, vec4{radius * c, 0.5f * length, -radius * s, 0}));
        verts[8 + k] = vqd::zero_w(ct::rotate(rot, vec4{radius * c, -0.5f * length, -radius * s, 0}));
        // Both new values come from the old pair, so neither c nor s may be overwritten before ns
        // is computed.
        const float nc = c * kStep - s * kStep, ns = s * kStep + c * kStep;
        c = nc;
        s = ns;
    }
    // The rotation is already in the vertices; keeping it here as well would count it twice.
    shape->kept_orientation = shape_create::identity_q();
    // The stride is 16 because each vertex is a vec4. The 84 indices make 28 triangles: 6 for each
    // cap and 16 for the sides.
    const int32_t r = shape->convex_body().build_convex_triangles(verts, 16, 16, shape_create::kCylinderTriangles, 84,
                                                                 material);
    if (r >= 0) shape->SetPose(vec4{0, 0, 0, 0}, vec4{}, shape_create::identity_q(), 1);
    return shape_create::finish(shape, r);
}

ActorShape* CreateActorShapeConvexMesh(uint32_t type, const DescView& desc, const vqd::cgs_model_node* node) {
    shape_create::CreatorFrame frame;
    RigidActorShape* shape = shape_create::make(ShapeKind::ConvexMesh, type, vec4{0, 0, 0, desc.f32(76)});
    if (shape == nullptr) return nullptr;
    // Starts as a failure, so input refused by the test below skips the build and finish deletes
    // the shape.
    int32_t r = vqd::kPhysInvalidArg;
    const uint32_t vc = desc.vertex_count(), fc = desc.face_count();
    // The counts are checked before any vertex is written into the fixed work array.
    if (desc.kind() == kDescConvexMesh && vc > 0 && vc <= shape_create::kMaxHullVertices &&
        fc <= shape_create::kMaxHullFaces && desc.vertices() != nullptr && desc.faces() != nullptr) {
        const shape_create::Pose local{desc.quat_at(48), desc.vec3_at(32)};
        // Vertices take the record's own pose first and the node's second. Both end up in the
        // vertices, so the shape's orientation starts as the identity.
        const shape_create::Pose full = shape_create::then(local, shape_create::node_pose(node));
        float verts[shape_create::kMaxHullVertices * 3];
        const uint8_t* src = desc.vertices();
        for (uint32_t i = 0; i < vc; ++i) {
            float v[3];
            std::memcpy(v, src + 12 * i, 12);
            const vec4 w = full.apply(vec4{v[0], v[1], v[2], 0});
            verts[3 * i] = w.x;
            verts[3 * i + 1] = w.y;
            verts[3 * i + 2] = w.z;
        }
        r = shape->convex_body().build_convex_quads(verts, vc, 12, desc.faces(), fc * 4, desc.material());
        if (r >= 0) {
            // The difference shows how far the builder moved the vertices: input (5, 1, 0) held as
            // (1, 1, 0) gives (4, 0, 0). This relies on vertex 0 staying first and being shifted,
            // not turned.
            shape->hull_centroid = vqd::zero_w(vec4{verts[0], verts[1], verts[2], 0} -
                                               shape->convex_body().local_vertices[0]);
            shape->SetPose(vec4{0, 0, 0, 0}, vec4{}, shape_create::identity_q(), 1);
        }
    }
    return shape_create::finish(shape, r);
}

ActorShape* CreateActorShapeComplex(uint32_t type, const DescView& desc, const vqd::cgs_model_node* node) {
    namespace sc = shape_create;
    sc::CreatorFrame frame;
    if (desc.kind() != kDescComplex) return nullptr;
    const uint32_t n = desc.child_count();
    const sc::Pose np = sc::node_pose(node);
    vec4 bound = sc::sub_sphere(desc.child(0), np);
    for (uint32_t i = 1; i < n; ++i) bound = sc::merge_spheres(bound, sc::sub_sphere(desc.child(i), np));
    RigidActorShape* shape = sc::make(ShapeKind::Complex, type, bound);
    if (shape == nullptr) return nullptr;
    shape->description = desc;
    const vec4 material = desc.child(0).material();
    int32_t r = shape->complex_body().build_compound(n, material);
    if (r >= 0) {
        // The entries start null and child_count is set along with the array, so the destructor
        // can free a set that stops half way.
        shape->children = new (std::nothrow) vqd::cphys_child_shape*[n]();
        if (shape->children == nullptr) r = vqd::kPhysOutOfMemory;
        else shape->child_count = n;
    }
    for (uint32_t i = 0; i < n && r >= 0; ++i) {
        const DescView sub = desc.child(i);
        const vec4 mat = sub.material();
        if (i == 0) shape->reference_point = np.apply(sub.vec3_at(32));
        auto* child = new (std::nothrow) vqd::cphys_child_shape();
        if (child == nullptr) {
            r = vqd::kPhysOutOfMemory;
            break;
        }
        // Stored before it is built, so that a failure further down leaves it to the shape's
        // destructor.
        shape->children[i] = child;
        vec4 lp{}, lq{0, 0, 0, 1};
        switch (sub.kind()) {
        case kDescSphere:
            r = vqd::build_child_sphere(child, sub.f32(44), &mat);
            lp = np.apply(sub.vec3_at(32));
            break;
        case kDescBox: {
            const sc::Pose top = sc::then(sc::Pose{sub.quat_at(64), sub.vec3_at(32)}, np);
            const vec4 h = sub.vec3_at(44);
            r = vqd::build_child_box(child, h.x, h.y, h.z, &mat);
            lp = top.t;
            lq = top.q;
            break;
        }
        case kDescCylinder: {
            uint32_t vcount = 0, fbytes = 0;
            // The rotation is passed to the hull builder, and lq stays the identity so that it is
            // not applied again.
            float verts[16 * 3];
            uint8_t faces[64];
            BuildCylinderHullQuads(&vcount, verts, &fbytes, faces, sub.f32(48), sub.f32(44), sub.quat_at(64));
            r = vqd::build_child_convex_quads(child, verts, vcount, 12, faces, fbytes, &mat);
            lp = sub.vec3_at(32);
            break;
        }
        case kDescCapsule: {
            const sc::Pose top = sc::then(sc::Pose{sub.quat_at(64), sub.vec3_at(32)}, np);
            // The record stores half the length and the builder takes the whole: 0.75 becomes 1.5.
            r = vqd::build_child_capsule(child, sub.f32(44), 2.0f * sub.f32(48), &mat);
            lp = top.t;
            lq = top.q;
            break;
        }
        case kDescConvexMesh: {
            const uint32_t vc = sub.vertex_count(), fc = sub.face_count();
            if (vc == 0 || vc > sc::kMaxHullVertices || fc > sc::kMaxHullFaces || sub.vertices() == nullptr ||
                sub.faces() == nullptr) {
                r = vqd::kPhysInvalidArg;
                break;
            }
            r = vqd::build_child_convex_quads(child, sub.vertices(), vc, 12, sub.faces(), fc * 4, &mat);
            lp = sub.vec3_at(32);
            lq = sub.quat_at(48);
            if (r >= 0 && i == 0) {
                float v0[3];
                std::memcpy(v0, sub.vertices(), 12);
                const sc::Pose own{sub.quat_at(48), sub.vec3_at(32)};
                // As for a single convex mesh, the first vertex in place minus the builder's copy
                // of it. This replaces the point taken from offset 32 above.
                shape->reference_point = vqd::zero_w(own.apply(vec4{v0[0], v0[1], v0[2], 0}) -
                                                     child->convex.local_vertices[0]);
            }
            break;
        }
        default: r = vqd::kPhysFail; break;
        }
        if (r < 0) break;
        vqd::set_child_pose(child, lp, lq);
        r = shape->complex_body().add_child(child);
    }
    if (r >= 0) {
        shape->SetPose(vec4{0, 0, 0, 0}, vec4{}, sc::identity_q(), 1);
        // The first sub-shape's local position as the finished body holds it: finishing moved every child by the
        // centre of mass, so the reference point comes out where the body's origin (its centre of mass) lies.
        const vqd::cphys_rigid_complex& body = shape->complex_body();
        const vec4 first_local = body.child_count > 0 && body.children[0] != nullptr ? body.children[0]->local_position : vec4{};
        // If the first child's point is (3, 0, 0) and the body holds it at (1, 0, 0), the origin
        // lies at (2, 0, 0).
        shape->reference_point = vqd::zero_w(shape->reference_point - first_local);
    }
    return sc::finish(shape, r);
}

// The three output pointers are written through without a test, so they must be valid.
// out_local_centre is written only when the record passes the check and its kind is one handled
// below.
ActorShape* CreateActorShape(vec4* out_centre, vec4* out_orientation, vec4* out_local_centre, const void* record,
                             uint32_t available, const ct::sphere& default_sphere, const vqd::cgs_model_node* node) {
    namespace sc = shape_create;
    const sc::Pose np = sc::node_pose(node);
    DescView d;
    const bool valid = DescView::Check(record, available, &d);
    vec4 material{0.15f, 0.8f, 0.33f, 0.0f};
    ActorShape* shape = nullptr;
    if (valid) {
        switch (d.kind()) {
        case kDescSphere: {
            material = d.material();
            const vec4 local = d.vec3_at(32, d.f32(44));
            *out_local_centre = local;
            const ct::sphere world{ct::with_w(np.apply(local), local.w)};
            shape = CreateActorShapeSphere(0, world, material);
            if (shape != nullptr) {
                *out_centre = world.centre;
                *out_orientation = sc::identity_q();
            }
            break;
        }
        case kDescBox: {
            material = d.material();
            *out_local_centre = d.vec3_at(32);
            const vec4 half = d.vec3_at(44);
            ct::orbox box{};
            box.centre = ct::with_w(np.apply(d.vec3_at(32)), std::sqrt(ct::length_sq(half)));
            box.half = half;
            box.rotation = ct::normalize_quat(vqd::quat_mul(np.q, d.quat_at(64)));
            shape = CreateActorShapeBox(0, box, material);
            if (shape != nullptr) {
                *out_centre = box.centre;
                *out_orientation = box.rotation;
            }
            break;
        }
        case kDescCylinder:
        case kDescCapsule: {
            material = d.material();
            *out_local_centre = d.vec3_at(32);
            const float h = d.f32(48), radius = d.f32(44);
            const sc::Pose m{d.quat_at(64), d.vec3_at(32)};
            // h is half the axis length. With h = 1 and identity poses the top is (0, 1, 0) and
            // the bottom (0, -1, 0). h = 0 gives a zero direction and both ends in one point.
            const vec4 top = np.apply(m.apply(vec4{0, h, 0, 0}));
            const vec4 dir = h != 0.0f ? np.turn(m.turn(vec4{0, -1, 0, 0})) : vec4{0, 0, 0, 0};
            const vec4 bottom = vqd::zero_w(top + dir * (2.0f * h));
            const vec4 q = ct::normalize_quat(vqd::quat_mul(np.q, m.q));
            ct::segment axis{top, dir, ct::with_w(bottom, 2.0f * h)};
            if (d.kind() == kDescCylinder) {
                shape = CreateActorShapeCylinder(0, axis, radius, q, material);
            } else {
                // The capsule creator reads its radius from start.w, where the cylinder creator
                // takes it as an argument.
                axis.start.w = radius;
                shape = CreateActorShapeCapsule(0, axis, q, material);
            }
            if (shape != nullptr) {
                *out_centre = vqd::zero_w((top + bottom) * 0.5f);
                *out_orientation = vqd::quat_mul(q, d.quat_at(64));
            }
            break;
        }
        case kDescConvexMesh: {
            *out_local_centre = d.vec3_at(32);
            shape = CreateActorShapeConvexMesh(0, d, node);
            if (shape != nullptr) {
                *out_centre = static_cast<RigidActorShape*>(shape)->hull_centroid;
                *out_orientation = shape->GetOrientation();
            }
            break;
        }
        case kDescComplex: {
            *out_local_centre = vec4{0, 0, 0, 0};
            shape = CreateActorShapeComplex(0, d, node);
            if (shape != nullptr) {
                *out_centre = static_cast<RigidActorShape*>(shape)->reference_point;
                *out_orientation = shape->GetOrientation();
            }
            break;
        }
        default: break;
        }
    }
    if (shape != nullptr) return shape;
    // Reached for a refused record, an unknown kind or a creator that failed. The default sphere
    // is built instead and both outputs describe it; if that fails too, the result is null.
    shape = CreateActorShapeSphere(0, default_sphere, material);
    *out_centre = default_sphere.centre;
    *out_orientation = sc::identity_q();
    return shape;
}

ActorShape* CreateActorShape(vec4* out_centre, vec4* out_orientation, vec4* out_local_centre,
                             const ActorShapeDesc* desc, const ct::sphere& default_sphere,
                             const vqd::cgs_model_node* node) {
    // Only the record's own length bounds it here, so a complex stored as its 16-byte head alone
    // has no bytes left for sub-records, fails the check and becomes the default sphere, as null
    // does.
    const uint32_t length = desc != nullptr ? desc->length : 0;
    return CreateActorShape(out_centre, out_orientation, out_local_centre, desc, length, default_sphere, node);
}

}  // namespace ops
