// One independent rigid-body simulation: its time step with adaptive sub-steps, gravity, solver parameters,
// per-sub-step contact counters and the addresses of its shape arrays and contact buffer.
#pragma once

#include <cstdint>

#include "engine/physics/phys_shape.h"

namespace vqd {

constexpr float kShortestSubstep = 1.0f / 180.0f;
constexpr uint32_t kMaxAdaptiveSubsteps = 16;
constexpr float kPenetrationSoftening = 8.5f;

// Gravity of every scene, in metres per second squared.
vec4 physics_gravity();
// The frame_dt last given to any scene's set_time_step (read by the bodies' swept bounds).
float current_frame_time();

// clear_lists bits.
constexpr uint32_t kClearBodies = 1, kClearStatics = 2, kClearKinematics = 4, kClearExtra = 8;

struct cphys_scene {
    float substep_dt = 0.0f;
    float substep_rate = 0.0f;
    float frame_dt = 0.0f;
    float frame_rate = 0.0f;
    uint32_t substeps = 0;
    uint32_t step_words[3]{};
    vec4 gravity{};
    vec4 gravity_dir{};
    vec4 rigid_params{};      // stiffness, damping, softening, unused
    vec4 static_params{};
    vec4 kinematic_params{};
    float further_params[4]{};  // (0.28 r, 0.95), (0.3 r, 0.95): kept, read by nothing here
    uint32_t rigid_contacts = 0;
    uint32_t kinematic_contacts = 0;
    uint32_t static_contacts = 0;
    cphys_collide_lists lists;

    // 0; CO_E_ALREADYINITIALIZED with a bodies array already set; E_INVALIDARG without bodies or contacts.
    int32_t init(cphys_shape_array* bodies, cphys_shape_array* statics, cphys_shape_array* extra,
                 cphys_contact_buffer* contacts);
    int32_t init_with_kinematics(cphys_shape_array* bodies, cphys_shape_array* statics, cphys_shape_array* kinematics,
                                 cphys_shape_array* extra, cphys_contact_buffer* contacts);
    void clear_lists(uint32_t mask);
    // 0; E_NOINTERFACE when the kind class's array is absent; E_INVALIDARG for another kind class;
    // E_OUTOFMEMORY when the array is full (nothing stored).
    int32_t add_shape(cphys_shape* shape);
    int32_t set_time_step(float dt, uint32_t n);
    int32_t set_time_step_exact(float dt, uint32_t n, uint32_t cap);
    void shutdown();
    // Advances by frame_dt; the number of contact entries resolved.
    uint32_t step();
    void get_bounds(vec4* out_centre, vec4* out_half) const;
    void get_bounding_sphere(vec4* out) const;

private:
    void apply_step(float dt, uint32_t n, bool cap);
};

}  // namespace vqd
