// A rope of particles (ropes, chains and cables): integrated with gravity and drag, kept at a rest spacing by
// pairwise distance corrections, pushed out of spheres and planes and held at up to two anchors its owner
// moves. It does not use the rigid-body scenes; the owner provides the particle buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/physics/phys_types.h"

namespace vqd {

// One particle: 64 bytes, 16-byte aligned.
struct alignas(16) cphys_rope_particle {
    vec4 position;
    vec4 velocity;
    vec4 force;  // cleared every step
    float previous_position[3];
    uint32_t flags;  // low 14 bits: last constraint index; see the kRope* bits
};
static_assert(sizeof(cphys_rope_particle) == 64, "rope particle is 64 bytes");

constexpr uint32_t kRopeIndexMask = 0x3FFF;
constexpr uint32_t kRopeByPlane = 0x4000;
constexpr uint32_t kRopeBySphere = 0x8000;
constexpr uint32_t kRopeVelocitySet = 0x1000000;
constexpr uint32_t kRopeTouching = 0x2000000;
constexpr uint32_t kRopeMaxParticles = 32767;
// Sphere and plane lists are used up to this many entries, so a list index always fits the 14 index bits.
constexpr uint32_t kRopeMaxColliders = 16383;

// Step mode bits.
constexpr uint32_t kRopeModeIterations = 0xFF;
constexpr uint32_t kRopeModePullAnchors = 0x100;
constexpr uint32_t kRopeModeSlack = 0x200;

// Bytes for count particles and their alignment; 0 and 0 above 32767 particles.
size_t RopeBufferSize(uint32_t count, size_t* out_alignment);
// The program-wide rope time step (0.01668335 until set), shared by all ropes.
void RopeSetTimeStep(float dt);
float RopeTimeStep();
vec4 rope_gravity();

struct cphys_rope {
    float radius = 0.0f;
    float rest_length = 0.0f;
    float drag = 0.0f;
    float anchored_rest_length = 0.0f;
    float slack_gains[2] = {0.0f, 0.0f};
    uint16_t first_anchor = 0;
    uint16_t second_anchor = 0;
    cphys_rope_particle* particles = nullptr;
    uint32_t count = 0;

    int32_t RopeAttach(void* buffer, uint32_t particle_count);
    void RopeDetach();
    int32_t RopeLayBetween(const vec4& p, uint32_t i, const vec4& q, uint32_t j, float particle_radius,
                           float spacing, float drag_factor);
    int32_t RopeLayFrom(const vec4& p, uint32_t i, float particle_radius, const vec4& step, float drag_factor);
    // Spheres are (centre, radius); planes (normal, distance d with n·x = d on the plane). With a null plane
    // list and a plane count, the single plane through plane_point with plane_normal is used.
    uint32_t RopeStep(const vec4* spheres, uint32_t sphere_count, const vec4* planes, uint32_t plane_count,
                      const vec4& plane_point, const vec4& plane_normal, uint32_t mode);
};

}  // namespace vqd
