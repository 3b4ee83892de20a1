// The physics objects game code holds: an actor of the actor grid coupled with one rigid body, in six
// rigid kinds and the character cylinder; their creation from shape descriptions and the list of live
// shapes that the frame step walks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/physics/actor_base.h"
#include "engine/physics/rigid_body.h"

namespace vqd {
struct cgs_model_node;
struct cphys_scene;
}  // namespace vqd

namespace ops {

using ct::vec4;

// Description kinds.
constexpr uint32_t kDescSphere = 0;
constexpr uint32_t kDescBox = 1;
constexpr uint32_t kDescCylinder = 2;
constexpr uint32_t kDescCapsule = 3;
constexpr uint32_t kDescConvexMesh = 4;
constexpr uint32_t kDescComplex = 0x7FFFFFFF;
constexpr uint32_t kDescHeaderSize = 32;
constexpr uint32_t kDescSphereSize = 48;
constexpr uint32_t kDescBoxSize = 80;
constexpr uint32_t kDescConvexSize = 112;
constexpr uint32_t kDescComplexHeader = 16;

// One shape description record (little-endian, every field 4 bytes); its byte length comes first.
struct ActorShapeDesc {
    uint32_t length;
    uint32_t kind;
};

// A checked view of one description record: every offset, count and vertex index the shape code reads
// lies inside the record. Kind-specific field readers take offsets from the record's start.
class DescView {
public:
    // False for a record that is shorter than its kind needs, claims more bytes than `available`, or
    // whose arrays, counts, indices or sub-records do not fit. A complex stored as its 16-byte head alone
    // has its sub-records after it, within `available`; its view's length then covers them. Sub-records
    // are sized exactly as their kind is stepped.
    static bool Check(const void* record, uint32_t available, DescView* out);

    uint32_t kind() const { return u32(4); }
    uint32_t length() const { return size_; }
    uint32_t u32(uint32_t offset) const;
    int32_t i32(uint32_t offset) const { return int32_t(u32(offset)); }
    float f32(uint32_t offset) const;
    vec4 vec3_at(uint32_t offset, float w = 0.0f) const;
    vec4 quat_at(uint32_t offset) const;
    const uint8_t* bytes(uint32_t offset) const { return data_ + offset; }
    // Material (restitution, friction, density, 0) or (restitution, friction, 0, mass) of a record.
    vec4 material() const;
    // Convex mesh arrays (null when absent).
    uint32_t vertex_count() const { return u32(96); }
    uint32_t face_count() const { return u32(104); }
    const uint8_t* vertices() const;
    const uint8_t* faces() const;
    // Complex: the sub-records.
    uint32_t child_count() const { return u32(8); }
    DescView child(uint32_t index) const;

private:
    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

// Bytes a sub-record of a complex description takes in its parent.
uint32_t DescStep(const DescView& sub);

enum class ShapeKind : uint8_t { Sphere, Box, Capsule, Cylinder, ConvexMesh, Complex, Character };

class ActorShape : public Grue3Physics::ActorShape {
public:
    ActorShape(uint32_t type, const vec4& centre, uint32_t collide_group_arg);
    ~ActorShape() override = default;

    void SetGroup(uint32_t g) override;
    uint32_t SetMask(uint32_t m) override;
    uint32_t AddMaskBit(uint32_t b) override;
    uint32_t ClearMaskBit(uint32_t b) override;
    vec4 GetCentre() const override;
    int OverlapsBox(const ct::aabox& box) const override;
    int OverlapsCapsule(const ct::segment& capsule) const override;
    int OverlapsSphere(const ct::sphere& s) const override;
    int OverlapsShape(const Grue3Physics::ActorShape& other) const override;

    // Slots 21-39.
    virtual uint32_t GetRestingWord() const;
    virtual void ResetBody() {}
    virtual void WakeBody() {}
    virtual void SetPose(const vec4&, const vec4&, const vec4&, int) {}
    virtual void SetPositionMotion(const vec4&, const vec4&) {}
    virtual void UpdateMotion() {}
    virtual void SetOrientation(const vec4&) {}
    virtual vec4 GetPosition() const { return start; }
    virtual void SetCharacterPosition(const vec4&) {}
    virtual void SetCharacterMotion(const vec4&) {}
    virtual vec4 GetMotion() const { return motion; }
    virtual void SetAcceleration(vec4*) {}
    virtual void AddLocalSpin(const vec4&) {}
    virtual vec4 GetOrientation() const { return vec4{0, 0, 0, 1}; }
    virtual int Submit(vqd::cphys_scene* scene) = 0;
    virtual void ReadBack() = 0;
    virtual void SweepMotion() {}
    virtual vec4 GetBoundingSphere() const = 0;
    virtual ct::segment GetSweptSegment() const = 0;

    // The body the shape submits (the character's separate body), or null.
    virtual vqd::cphys_rigid_dynamic* Body() = 0;
    const vqd::cphys_rigid_dynamic* Body() const { return const_cast<ActorShape*>(this)->Body(); }
    ShapeKind Kind() const { return kind_; }
    bool Disabled() const { return (state & Grue3Physics::kStateDisabled) != 0; }

    // Filter words copied into the body header when dirty.
    uint32_t user_word = 0xFFFFFFFFu;
    uint32_t spare_word = 0;
    uint32_t collide_mask_source = 0;
    uint32_t collide_group_source = 0;
    uint32_t filter_dirty = 1;

protected:
    // Copies the filter words into the body when dirty; appends the body to the scene. False when the scene
    // has no room (the body is then not stepped this frame).
    bool SubmitBody(vqd::cphys_scene* scene);
    ShapeKind kind_ = ShapeKind::Sphere;
};

// The six rigid kinds share one class: what differs is a table of kind rules in the .cpp.
class RigidActorShape : public ActorShape {
public:
    RigidActorShape(ShapeKind kind, uint32_t type, const vec4& centre, uint32_t collide_group_arg);
    ~RigidActorShape() override;

    void Enable() override;
    void Disable() override;
    void SetActorType(uint32_t t) override;
    vec4 GetCentre() const override;
    uint8_t TouchesSphere(const ct::sphere& s) const override;
    uint8_t TouchesBox(const ct::aabox& b) const override;
    void ResetBody() override;
    void WakeBody() override;
    void SetPose(const vec4& position, const vec4& motion, const vec4& orientation, int spin) override;
    void SetPositionMotion(const vec4& position, const vec4& motion) override;
    void UpdateMotion() override;
    void SetOrientation(const vec4& q) override;
    vec4 GetMotion() const override;
    void SetAcceleration(vec4* a) override;
    void AddLocalSpin(const vec4& w) override;
    vec4 GetOrientation() const override;
    int Submit(vqd::cphys_scene* scene) override;
    void ReadBack() override;
    vec4 GetBoundingSphere() const override;
    ct::segment GetSweptSegment() const override;
    vqd::cphys_rigid_dynamic* Body() override { return body; }

    // The body of the shape's kind, built inside the shape object.
    vqd::cphys_rigid_dynamic* body = nullptr;
    vqd::cphys_rigid_sphere& sphere_body() const { return *static_cast<vqd::cphys_rigid_sphere*>(body); }
    vqd::cphys_rigid_box& box_body() const { return *static_cast<vqd::cphys_rigid_box*>(body); }
    vqd::cphys_rigid_capsule& capsule_body() const { return *static_cast<vqd::cphys_rigid_capsule*>(body); }
    vqd::cphys_rigid_convex& convex_body() const { return *static_cast<vqd::cphys_rigid_convex*>(body); }
    vqd::cphys_rigid_complex& complex_body() const { return *static_cast<vqd::cphys_rigid_complex*>(body); }

    // Kind data.
    vec4 half_extents{};             // box
    float bounding_radius = 0.0f;    // box, cylinder
    vec4 kept_orientation{0, 0, 0, 1};  // box, cylinder
    vec4 reference_rotation{0, 0, 0, 1};  // box, capsule
    ct::segment local_axis{};        // capsule
    vec4 hull_centroid{};            // convex mesh
    vec4 reference_point{};          // complex
    vqd::cphys_child_shape** children = nullptr;  // complex
    uint32_t child_count = 0;
    DescView description{};          // complex: kept for the precise tests

private:
    static constexpr size_t kBodyBytes =
        std::max({sizeof(vqd::cphys_rigid_sphere), sizeof(vqd::cphys_rigid_box), sizeof(vqd::cphys_rigid_capsule),
                  sizeof(vqd::cphys_rigid_convex), sizeof(vqd::cphys_rigid_complex)});
    alignas(64) unsigned char body_storage_[kBodyBytes];
};

using ActorShapeSphere = RigidActorShape;
using ActorShapeBox = RigidActorShape;
using ActorShapeCapsule = RigidActorShape;
using ActorShapeCylinder = RigidActorShape;
using ActorShapeConvexMesh = RigidActorShape;
using ActorShapeComplex = RigidActorShape;

// The list of every live shape, in creation order.
struct ActorShapeListNode {
    ActorShapeListNode* previous = nullptr;
    ActorShapeListNode* next = nullptr;
    ActorShape* shape = nullptr;
};
struct ActorShapeList {
    ActorShapeListNode* first = nullptr;
    ActorShapeListNode* last = nullptr;
    int32_t count = 0;
};
ActorShapeList& actor_shape_list();
// Frees every node (the shapes stay).
void ClearActorShapeList();

// Creators: null on failure. `available` bounds the description record (the record's own length is
// trusted only as far as it fits).
ActorShape* CreateActorShape(vec4* out_centre, vec4* out_orientation, vec4* out_local_centre, const void* desc,
                             uint32_t available, const ct::sphere& default_sphere, const vqd::cgs_model_node* node);
ActorShape* CreateActorShape(vec4* out_centre, vec4* out_orientation, vec4* out_local_centre,
                             const ActorShapeDesc* desc, const ct::sphere& default_sphere,
                             const vqd::cgs_model_node* node);
ActorShape* CreateActorShapeSphere(uint32_t type, const ct::sphere& s, const vec4& material);
ActorShape* CreateActorShapeBox(uint32_t type, const ct::orbox& box, const vec4& material);
ActorShape* CreateActorShapeCylinder(uint32_t type, const ct::segment& axis, float radius, const vec4& rotation,
                                     const vec4& material);
ActorShape* CreateActorShapeCapsule(uint32_t type, const ct::segment& axis, const vec4& rotation,
                                    const vec4& material);
ActorShape* CreateActorShapeConvexMesh(uint32_t type, const DescView& desc, const vqd::cgs_model_node* node);
ActorShape* CreateActorShapeComplex(uint32_t type, const DescView& desc, const vqd::cgs_model_node* node);
void DestroyActorShape(ActorShape* shape);

// Rotation helpers shared by the shape files.
vec4 quat_conjugate(const vec4& q);
vec4 quat_rotate(const vec4& q, const vec4& v);

}  // namespace ops
