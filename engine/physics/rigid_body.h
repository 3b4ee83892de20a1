// Rigid bodies: the shared body state and its operations (placing, the per-frame motion measure, one
// integration sub-step, rest and waking, applying the solver's impulses), the five kinds with their builds,
// mass and inertia, and the compound body with its children.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/physics/phys_shape.h"

namespace vqd {

// Program-wide constants and settings of the bodies.
constexpr float kLinearSpeedLimit = 100.0f;
constexpr float kAngularSpeedLimit = 35.0f;
constexpr float kDefaultRetention = 0.99995f;
constexpr float kFastRatio = 0.4f;
constexpr float kSlowSpeedSq = 0.0484f;         // 0.22 m/s
constexpr float kSlowTurnSq = 0.0324f;          // 0.18 rad/s
constexpr float kSlowContactScale = 4.5454545f;  // 1 / 0.22
constexpr float kSlowTurnContactScale = 5.5555553f;  // 1 / 0.18
constexpr float kFastLinearDamping = 0.75f;
constexpr float kFastAngularDamping = 0.9995f;
constexpr float kKinematicFollowGain = 0.25f;
constexpr uint16_t kRestFrames = 64;
constexpr float kMinRadius = 0.005f;
constexpr uint32_t kCompoundMaxChildren = 15;
constexpr float kSphereVolumeFactor = 4.1887903f;  // 4/3 pi

// Momentum limit of the motion measure: off (largest float) until the world set-up sets it.
float momentum_limit();
void set_momentum_limit(float limit);

class cphys_rigid_dynamic : public cphys_shape, public cphys_quantity {
public:
    explicit cphys_rigid_dynamic(uint32_t shape_kind);

    // Slot 2: refresh the geometry from the pose and put the body to rest.
    virtual void settle() = 0;
    // Slot 3: the box around the body now and at its predicted pose one frame time ahead.
    virtual void swept_bounds(vec4* out_centre, vec4* out_half) const = 0;
    // Slot 4: per-frame damping and bookkeeping, then the expected movement in thicknesses (every lane).
    virtual vec4 motion_measure() { return vec4{0, 0, 0, 0}; }
    // Slot 5: one sub-step of motion, then the geometry refresh.
    virtual void integrate() {}
    // Slot 6: the collision pass of this body against the later bodies, the statics and the kinematics.
    virtual int collide(uint32_t self_index, const cphys_collide_lists* lists) {
        (void)self_index, (void)lists;
        return 0;
    }

    // CO_E_NOTINITIALIZED while the body is not built; else 0.
    int32_t place(const vec4& at, const vec4& vel, const vec4& ang_vel, const vec4& orient);
    int32_t place(const vec4& at, const vec4& vel);
    void apply_impulses();
    // The inverse inertia in world space applied to v.
    vec4 apply_world_inverse_inertia(const vec4& v) const;
    // Sets a body-frame inverse inertia from a tensor (3 rows): the diagonal only when the inverse is
    // diagonal within 1.1920929e-7, else the full matrix and flag 0x8000.
    void set_inverse_inertia_from_tensor(const mat3& tensor);

    float thickness() const { return extents.z; }
    float inverse_mass() const { return material.z; }
    float mass() const { return material.w; }

    vec4 position{};
    vec4 velocity{};
    vec4 angular_velocity{};
    vec4 orientation{0, 0, 0, 1};
    vec4 force{};
    vec4 torque{};
    vec4 previous_position{};
    vec4 acceleration{};
    vec4 angular_momentum{};
    vec4 world_angular_velocity{};
    vec4 linear_impulse{};
    vec4 angular_impulse{};
    mat3 inverse_inertia{};
    float linear_retention = 1.0f;
    float angular_retention = 1.0f;
    cphys_shape* support = nullptr;
    uint16_t contact_count = 0;
    uint16_t rest_count = 0;
    vec4 frame_start_position{};
    uint16_t max_contact_count = 0;
    vec4 extents{};  // volume, bounding radius, thickness, equal-volume radius

protected:
    // What each kind supplies to the shared operations.
    virtual void refresh_geometry() = 0;
    virtual vec4 geometry_centre() const = 0;
    virtual void damp_kind() {}

    vec4 measure_motion();
    void integrate_step();
    void go_to_rest();
    void settle_common();
    // Shared tail of every build: material with the mass rule (0 or E_INVALIDARG when the mass comes out not
    // positive), extents and the thin flag.
    int32_t apply_build(const vec4& given_material, float volume, float bounding_radius, float thick,
                        uint32_t keep_flag);
    float frame_dt_now() const;
    float frame_rate_now() const;
    // Predicted pose one frame time ahead.
    void predicted_pose(vec4* at, vec4* orient) const;
};

// Mass rule: the given mass, or density x 1000 x volume when the given mass is not positive.
float mass_from_material(const vec4& material, float volume);
float equal_volume_radius(float volume);
// 3 x 3 inverse by row cross products over the determinant; false (out untouched) for a zero determinant.
bool invert_tensor(const mat3& in, mat3* out);

class cphys_rigid_sphere : public cphys_rigid_dynamic, public phys::cswsphere {
public:
    cphys_rigid_sphere() : cphys_rigid_dynamic(kShapeSphere) {}
    int32_t build_sphere(const vec4& centre_radius, const vec4& given_material);
    int32_t build_sphere(float radius, const vec4& given_material);
    int32_t build_particle_sphere(float radius, const vec4& given_material);

    void settle() override;
    void swept_bounds(vec4* out_centre, vec4* out_half) const override;
    vec4 motion_measure() override { return measure_motion(); }
    void integrate() override { integrate_step(); }
    int collide(uint32_t self_index, const cphys_collide_lists* lists) override;

protected:
    void refresh_geometry() override;
    vec4 geometry_centre() const override { return centre; }
    void damp_kind() override;
};

class cphys_rigid_box : public cphys_rigid_dynamic, public phys::cswbox {
public:
    cphys_rigid_box() : cphys_rigid_dynamic(kShapeBox) {}
    int32_t build_box(float hx, float hy, float hz, const vec4& given_material);

    void settle() override;
    void swept_bounds(vec4* out_centre, vec4* out_half) const override;
    vec4 motion_measure() override { return measure_motion(); }
    void integrate() override { integrate_step(); }
    int collide(uint32_t self_index, const cphys_collide_lists* lists) override;

protected:
    void refresh_geometry() override;
    vec4 geometry_centre() const override { return centre; }
};

class cphys_rigid_capsule : public cphys_rigid_dynamic, public phys::cswcapsule {
public:
    cphys_rigid_capsule() : cphys_rigid_dynamic(kShapeCapsule) {}
    int32_t build_capsule(float radius, float length, const vec4& given_material);

    void settle() override;
    void swept_bounds(vec4* out_centre, vec4* out_half) const override;
    vec4 motion_measure() override { return measure_motion(); }
    void integrate() override { integrate_step(); }
    int collide(uint32_t self_index, const cphys_collide_lists* lists) override;

protected:
    void refresh_geometry() override;
    vec4 geometry_centre() const override { return centre; }
    void damp_kind() override;
};

class cphys_rigid_convex : public cphys_rigid_dynamic, public phys::cswconvex {
public:
    cphys_rigid_convex();
    // Hull limits (bodies and children alike): at most 32 vertices and 60 faces, every index below the
    // vertex count, strides a multiple of 4 (and at least 12 bytes).
    int32_t build_convex_triangles(const void* vertices, uint32_t vertex_count, uint32_t stride,
                                   const uint16_t* indices, uint32_t index_count, const vec4& given_material);
    int32_t build_convex_quads(const void* vertices, uint32_t vertex_count, uint32_t stride, const uint8_t* indices,
                               uint32_t index_count, const vec4& given_material);
    int32_t build_cylinder(uint32_t sides, float radius, float height, const vec4& given_material);
    // Cooked convex data of `size` bytes (swapped to native order in place when needed): E_INVALIDARG for
    // null, E_ABORT for a wrong version or data that does not check.
    int32_t build_convex_prepared(void* record, size_t size, const vec4& given_material);

    void settle() override;
    void swept_bounds(vec4* out_centre, vec4* out_half) const override;
    vec4 motion_measure() override { return measure_motion(); }
    void integrate() override { integrate_step(); }
    int collide(uint32_t self_index, const cphys_collide_lists* lists) override;

protected:
    void refresh_geometry() override;
    vec4 geometry_centre() const override { return centre; }
    int32_t finish_hull_build(const phys::cswconvex& built, const vec4& given_material, uint32_t extra_flag);
};

// Hull input checks shared by convex bodies and children.
bool hull_triangles_ok(const void* vertices, uint32_t vertex_count, uint32_t stride, const uint16_t* indices,
                       uint32_t index_count);
bool hull_quads_ok(const void* vertices, uint32_t vertex_count, uint32_t stride, const uint8_t* indices,
                   uint32_t index_count);

// A child of a compound body: material (restitution, friction, inverse mass, mass), local pose, kind,
// volume and the geometry of its kind, refreshed in world space every step.
struct cphys_child_shape {
    cphys_child_shape();

    vec4 material{};
    vec4 local_position{};
    vec4 local_orientation{0, 0, 0, 1};
    uint32_t kind = kShapeConvex;  // the child builds write their own kind
    uint32_t child_flags = 0;
    float volume = 0.0f;
    float bounding_radius = 0.0f;
    float thickness = 0.0f;
    float cylinder_radius = 0.0f;
    float cylinder_height = 0.0f;
    vec4 world_position{};
    vec4 world_orientation{0, 0, 0, 1};
    vec4 world_half{};  // half extents of the child's world box (cylinder)
    phys::cswsphere sphere;
    phys::cswbox box;
    phys::cswcapsule capsule;
    phys::cswconvex convex;

    // The geometry record of the child's kind.
    const void* geometry() const;
};

int32_t build_child_box(cphys_child_shape* child, float hx, float hy, float hz, const vec4* given_material);
int32_t build_child_sphere(cphys_child_shape* child, float radius, const vec4* given_material);
int32_t build_child_capsule(cphys_child_shape* child, float radius, float length, const vec4* given_material);
int32_t build_child_cylinder(cphys_child_shape* child, float radius, float height, const vec4* given_material);
int32_t build_child_convex_triangles(cphys_child_shape* child, const void* vertices, uint32_t vertex_count,
                                     uint32_t stride, const uint16_t* indices, uint32_t index_count,
                                     const vec4* given_material);
int32_t build_child_convex_quads(cphys_child_shape* child, const void* vertices, uint32_t vertex_count,
                                 uint32_t stride, const uint8_t* indices, uint32_t index_count,
                                 const vec4* given_material);
int32_t build_child_convex_prepared(cphys_child_shape* child, void* record, size_t size, const vec4* given_material);
int32_t build_child_cylinder_hull(cphys_child_shape* child, uint32_t sides, float radius, float height,
                                  const vec4* given_material);
void set_child_pose(cphys_child_shape* child, const vec4& local_position, const vec4& local_orientation);

// Prepared compound record: 80 bytes, order bytes 1.
constexpr size_t kPreparedCompoundSize = 80;
constexpr uint8_t kPreparedCompoundVersion = 1;

class cphys_rigid_complex : public cphys_rigid_dynamic {
public:
    cphys_rigid_complex() : cphys_rigid_dynamic(kShapeComplex) {}

    // 2 to 15 expected children, else E_INVALIDARG.
    int32_t build_compound(uint32_t expected, const vec4& given_material);
    // E_OUTOFMEMORY with 15 children present; E_INVALIDARG for null or a child kind no routine reads (261);
    // the child that reaches the expected count finishes the compound and its result is returned.
    int32_t add_child(cphys_child_shape* child);
    int32_t build_compound_with_children(cphys_child_shape* const* list, uint32_t count, const vec4& given_material);
    // A prepared record of `size` bytes (swapped in place when in the other order). E_ABORT, and nothing
    // changed, when it is not a version-1 record of 80 bytes.
    int32_t attach_prepared_compound(void* record, size_t size, uint32_t expected, const vec4& given_material);
    int32_t attach_prepared_compound(void* record, size_t size, cphys_child_shape* const* list, uint32_t count,
                                     const vec4& given_material);

    void settle() override;
    void swept_bounds(vec4* out_centre, vec4* out_half) const override;
    vec4 motion_measure() override { return measure_motion(); }
    void integrate() override;
    int collide(uint32_t self_index, const cphys_collide_lists* lists) override;

    // Compound geometry: centre of mass with the bounding radius in w, box centre and half extents.
    vec4 compound_centre{};
    vec4 box_centre{};
    vec4 box_half{};
    uint8_t child_count = 0;
    uint8_t expected_count = 0;
    uint16_t flagged_hits = 0;
    const uint8_t* prepared = nullptr;
    cphys_child_shape* children[kCompoundMaxChildren]{};

protected:
    void refresh_geometry() override;
    vec4 geometry_centre() const override { return compound_centre; }
    void damp_kind() override;
    int32_t finish();
};

}  // namespace vqd
