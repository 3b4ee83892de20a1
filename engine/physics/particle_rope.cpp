/*
 * Simulates a rope of point particles in a buffer the owner supplies. The owner attaches the
 * buffer, lays the particles out along a line, then calls the step repeatedly. Each step
 * integrates, resolves spheres and planes, restores spacing and finally derives velocities from
 * the distance moved. Forces and the anchored rest length computed late in one step take effect in
 * the next, so the order of the stages matters. Contacts are resolved before spacing, so the
 * spacing passes may move a particle again after its contact.
 */
#include "engine/physics/particle_rope.h"

#include <cmath>
#include <cstring>

namespace vqd {

namespace {
namespace particle_rope_impl {

// RopeStep reads this once at its start, so a change applies from the next step.
float g_rope_dt = 0.01668335f;

constexpr float kPlaneKeepTangential = 0.2f;
// The negative factor turns the normal velocity round and halves it: -4 into the plane becomes +2
// out of it.
constexpr float kPlaneKeepNormal = -0.5f;
constexpr float kStretchLimit = 0.95f;
constexpr float kSlackAllowance = 0.995f;

// The previous position is stored as three floats because flags takes the fourth word; these two
// helpers convert to and from vec4.
vec4 prev_of(const cphys_rope_particle& p) {
    return vec4{p.previous_position[0], p.previous_position[1], p.previous_position[2], 0.0f};
}
void set_prev(cphys_rope_particle& p, const vec4& v) {
    p.previous_position[0] = v.x, p.previous_position[1] = v.y, p.previous_position[2] = v.z;
}
float len3(const vec4& v) { return std::sqrt(ct::dot(v, v)); }

// The index is replaced while kind bits accumulate. A particle hit by sphere 3 and then plane 5
// keeps both kind bits but only index 5.
void mark(cphys_rope_particle& p, uint32_t bits, uint32_t index) {
    p.flags = (p.flags & ~kRopeIndexMask) | bits | (index & kRopeIndexMask);
}

// Places `moved` at distance `len` from `fixed` along their current direction (left alone when they coincide).
void place_at(const cphys_rope_particle& fixed, cphys_rope_particle& moved, float len) {
    vec4 d = zero_w(moved.position - fixed.position);
    float l = len3(d);
    if (!(l > kPhysTiny)) return;
    vec4 p = fixed.position + d * (len / l);
    // The w of the moved particle is kept; only its place changes.
    moved.position = vec4{p.x, p.y, p.z, moved.position.w};
}

// Moves both particles by half the difference between their distance and len, along their separation.
void correct_pair(cphys_rope_particle& a, cphys_rope_particle& b, float len) {
    vec4 d = zero_w(b.position - a.position);
    float l = len3(d);
    if (!(l > kPhysTiny)) return;
    // d has length l, so dividing by l makes it a direction. At distance 1.2 with len 1.0 each end
    // moves 0.1 inwards; when the pair is too close the sign flips and they move apart.
    vec4 shift = d * (0.5f * (l - len) / l);
    a.position = a.position + shift;
    b.position = b.position - shift;
}

void push_out_of_sphere(cphys_rope_particle& p, const vec4& sphere, float particle_radius, uint32_t k) {
    const vec4 c = zero_w(sphere);
    // Growing the sphere by the particle radius lets the particle be treated as a point.
    const float r = sphere.w + particle_radius;
    const vec4 prev = prev_of(p);
    const vec4 pos = zero_w(p.position);
    const vec4 step = pos - prev;
    const float step_len = len3(step);
    vec4 out;
    // A step shorter than the particle radius is tested at its end position only; longer steps are
    // swept so that a fast particle cannot jump through the sphere.
    if (step_len < particle_radius) {
        vec4 d = pos - c;
        float l = len3(d);
        if (!(l < r) || !(l > kPhysTiny)) return;
        out = c + d * (r / l);
    } else {
        vec4 d0 = prev - c;
        float l0sq = ct::dot(d0, d0);
        // A particle that started inside is put on the surface nearest its previous position,
        // discarding this step's motion.
        if (l0sq < r * r) {
            float l0 = std::sqrt(l0sq);
            if (!(l0 > kPhysTiny)) return;
            out = c + d0 * (r / l0);
        } else {
            // Entry of prev + t·step into the sphere, t in [0, 1).
            float a = ct::dot(step, step);
            float b = ct::dot(d0, step);
            float cc = l0sq - r * r;
            float disc = b * b - a * cc;
            if (!(a > 0.0f) || disc < 0.0f) return;
            // This is the entry root. With prev 5 from the centre, a step of 8 straight towards it
            // and r = 1: a = 64, b = -40, disc = 64, so t = (40 - 8) / 64 = 0.5.
            float t = (-b - std::sqrt(disc)) / a;
            if (!(t >= 0.0f && t < 1.0f)) return;
            out = prev + step * t;
        }
    }
    // Velocity is left alone here; the last stage of the step derives it from the corrected
    // position.
    p.position = vec4{out.x, out.y, out.z, p.position.w};
    mark(p, kRopeTouching | kRopeBySphere, k);
}

void push_out_of_plane(cphys_rope_particle& p, const vec4& n, float d, float particle_radius, uint32_t k) {
    const vec4 nn = zero_w(n);
    // n must be a unit vector for h to be a distance; h0 is the same measure before the step.
    const float h = ct::dot(nn, p.position) - d;
    const float h0 = ct::dot(nn, prev_of(p)) - d;
    // Only a particle that began in front of the plane is pushed; one that was already on or
    // behind it is left where it is.
    if (!(h < particle_radius) || !(h0 > 0.0f)) return;
    vec4 out = p.position + nn * (particle_radius - h);
    p.position = vec4{out.x, out.y, out.z, p.position.w};
    vec4 v = zero_w(p.velocity);
    vec4 vn = nn * ct::dot(v, nn);
    vec4 vt = v - vn;
    // Integration does not write velocity, so v is still the value from the end of the previous
    // step. kRopeVelocitySet below keeps this result from being overwritten at the end of the
    // step.
    vec4 nv = vt * kPlaneKeepTangential + vn * kPlaneKeepNormal;
    p.velocity = vec4{nv.x, nv.y, nv.z, p.velocity.w};
    mark(p, kRopeTouching | kRopeVelocitySet | kRopeByPlane, k);
}

}  // namespace particle_rope_impl
}  // namespace

size_t RopeBufferSize(uint32_t count, size_t* out_alignment) {
    // Too large a count is told apart from a count of zero by the alignment: both return 0 bytes,
    // but zero particles still report 16.
    if (count > kRopeMaxParticles) {
        if (out_alignment) *out_alignment = 0;
        return 0;
    }
    if (out_alignment) *out_alignment = 16;
    return size_t(count) * sizeof(cphys_rope_particle);
}

void RopeSetTimeStep(float dt) { particle_rope_impl::g_rope_dt = dt; }
float RopeTimeStep() { return particle_rope_impl::g_rope_dt; }
vec4 rope_gravity() { return vec4{0.0f, -9.79763f, 0.0f, 0.0f}; }

int32_t cphys_rope::RopeAttach(void* buffer, uint32_t particle_count) {
    // A rope that already holds a buffer must be detached before it can take another.
    if (particles) return kPhysAlreadyInitialized;
    if (!buffer || (reinterpret_cast<uintptr_t>(buffer) & 15u) != 0 || particle_count < 1 ||
        particle_count > kRopeMaxParticles)
        return kPhysInvalidArg;
    // Zeroing puts every particle at the origin, so one of the lay functions has to follow before
    // stepping is meaningful.
    std::memset(buffer, 0, size_t(particle_count) * sizeof(cphys_rope_particle));
    particles = static_cast<cphys_rope_particle*>(buffer);
    count = particle_count;
    return kPhysOk;
}

// The buffer is not freed, as it belongs to the owner. Radius, rest lengths and anchors keep their
// values.
void cphys_rope::RopeDetach() {
    particles = nullptr;
    count = 0;
}

namespace {
namespace particle_rope_impl {
void lay_particle(cphys_rope_particle& p, const vec4& at) {
    p.position = vec4{at.x, at.y, at.z, 0.0f};
    set_prev(p, at);
    p.velocity = vec4{};
    p.force = vec4{};
    p.flags = 0;
}
}  // namespace particle_rope_impl
}  // namespace

int32_t cphys_rope::RopeLayBetween(const vec4& p, uint32_t i, const vec4& q, uint32_t j, float particle_radius,
                                   float spacing, float drag_factor) {
    using namespace particle_rope_impl;
    if (!particles) return kPhysNotInitialized;
    vec4 d = zero_w(q - p);
    float l = len3(d);
    // Requiring i < j also keeps the divisor j - i below from being zero.
    if (!(i < j && j < count) || !(l > kPhysTiny)) return kPhysInvalidArg;
    vec4 dir = d * (1.0f / l);
    // Particles between the anchors are spread evenly over p to q whatever the spacing: with i = 2
    // and j = 6, particle 3 sits a quarter of the way. The two tails continue the line at the
    // given spacing.
    for (uint32_t k = i; k <= j; ++k) lay_particle(particles[k], p + d * (float(k - i) / float(j - i)));
    for (uint32_t k = j + 1; k < count; ++k) lay_particle(particles[k], q + dir * (spacing * float(k - j)));
    for (uint32_t k = 0; k < i; ++k) lay_particle(particles[k], p - dir * (spacing * float(i - k)));
    radius = particle_radius;
    rest_length = anchored_rest_length = spacing;
    drag = drag_factor;
    // The cast loses nothing, since count cannot exceed kRopeMaxParticles.
    first_anchor = uint16_t(i);
    second_anchor = uint16_t(j);
    return kPhysOk;
}

int32_t cphys_rope::RopeLayFrom(const vec4& p, uint32_t i, float particle_radius, const vec4& step,
                                float drag_factor) {
    using namespace particle_rope_impl;
    if (!particles) return kPhysNotInitialized;
    if (!(i < count)) return kPhysInvalidArg;
    vec4 s = zero_w(step);
    // The subtraction is signed so that particles before i get negative multiples of the step;
    // unsigned arithmetic would wrap.
    for (uint32_t k = 0; k < count; ++k) lay_particle(particles[k], p + s * (float(int64_t(k) - int64_t(i))));
    radius = particle_radius;
    rest_length = anchored_rest_length = len3(s);
    drag = drag_factor;
    // Equal anchors mean a single holding point, so the stages for the section between anchors are
    // skipped.
    first_anchor = second_anchor = uint16_t(i);
    return kPhysOk;
}

uint32_t cphys_rope::RopeStep(const vec4* spheres, uint32_t sphere_count, const vec4* planes, uint32_t plane_count,
                              const vec4& plane_point, const vec4& plane_normal, uint32_t mode) {
    using namespace particle_rope_impl;
    if (!particles || count == 0) return 0;
    const float dt = g_rope_dt;
    const float h = dt * dt * 0.5f;
    const vec4 gravity = rope_gravity();
    uint32_t a = first_anchor, b = second_anchor;
    // The anchors are public fields and may be out of range. With count 10 and anchors 12 and 3, a
    // becomes 9 and b is raised to 9.
    if (a >= count) a = count - 1;
    if (b >= count) b = count - 1;
    if (b < a) b = a;
    auto is_anchor = [&](uint32_t k) { return k == a || k == b; };

    // 1. Integration.
    for (uint32_t k = 0; k < count; ++k) {
        cphys_rope_particle& p = particles[k];
        set_prev(p, p.position);
        if (is_anchor(k)) {
            // Anchors ignore gravity, drag and velocity, and move only by the force on them,
            // including the pull stored by the previous step.
            p.position = p.position + zero_w(p.force) * h;
        } else {
            // The force is added directly to gravity, so it acts as an acceleration.
            vec4 acc = gravity + zero_w(p.force) - zero_w(p.velocity) * drag;
            p.position = p.position + zero_w(p.velocity) * dt + acc * h;
        }
        // Clearing happens after use and before the later stages, which write forces for the next
        // step. The flags then describe contacts of this step only.
        p.force = vec4{};
        p.flags = 0;
    }

    // 2. Spheres, then 3. planes, each in list order.
    const uint32_t ns = sphere_count < kRopeMaxColliders ? sphere_count : kRopeMaxColliders;
    const uint32_t np = plane_count < kRopeMaxColliders ? plane_count : kRopeMaxColliders;
    if (spheres)
        for (uint32_t s = 0; s < ns; ++s)
            for (uint32_t k = 0; k < count; ++k)
                if (!is_anchor(k)) push_out_of_sphere(particles[k], spheres[s], radius, s);
    if (planes) {
        for (uint32_t s = 0; s < np; ++s)
            for (uint32_t k = 0; k < count; ++k)
                if (!is_anchor(k)) push_out_of_plane(particles[k], planes[s], planes[s].w, radius, s);
    } else if (np > 0) {
        vec4 n = zero_w(plane_normal);
        float d = ct::dot(n, plane_point);
        for (uint32_t k = 0; k < count; ++k)
            if (!is_anchor(k)) push_out_of_plane(particles[k], n, d, radius, 0);
    }

    // 4. Distances.
    uint32_t iterations = mode & kRopeModeIterations;
    // At least one pass always runs, and slack mode limits it to exactly one.
    if ((mode & kRopeModeSlack) || iterations == 0) iterations = 1;
    for (uint32_t it = 0; it < iterations; ++it) {
        if (a > 0) place_at(particles[a], particles[a - 1], rest_length);
        if (b + 1 < count) place_at(particles[b], particles[b + 1], rest_length);
        // With adjacent anchors each one's inner neighbour is the other anchor, which must not be
        // moved.
        if (b > a + 1) {
            place_at(particles[a], particles[a + 1], anchored_rest_length);
            place_at(particles[b], particles[b - 1], anchored_rest_length);
        }
        // The pairs run outwards from a and stop at particle 0; ending at k = 2 keeps the unsigned
        // index k - 2 from wrapping.
        for (uint32_t k = a; k >= 2; --k) correct_pair(particles[k - 1], particles[k - 2], rest_length);
        for (uint32_t k = b + 1; k + 1 < count; ++k) correct_pair(particles[k], particles[k + 1], rest_length);
        if (b > a + 1) {
            // The inner section is relaxed from both ends towards the middle. For a = 2 and b = 8,
            // mid is 5: pairs 3-4 and 4-5, then 7-6 and 6-5, so each inner pair is corrected once
            // and no anchor moves.
            const uint32_t mid = a + (b - a) / 2;
            for (uint32_t k = a + 1; k + 1 <= mid; ++k)
                correct_pair(particles[k], particles[k + 1], anchored_rest_length);
            for (uint32_t k = b - 1; k >= mid + 1; --k)
                correct_pair(particles[k], particles[k - 1], anchored_rest_length);
        }
    }

    // 5. Slack: a taut run between two touching particles is drawn towards its straight line.
    if ((mode & kRopeModeSlack) && b > a + 1) {
        // The value count stands for no touching particle found yet.
        uint32_t run_start = count;
        for (uint32_t k = a + 1; k < b; ++k) {
            if (!(particles[k].flags & kRopeTouching)) continue;
            if (run_start != count && k > run_start + 1) {
                const vec4 e0 = zero_w(particles[run_start].position);
                const vec4 e1 = zero_w(particles[k].position);
                const float allowed = float(k - run_start) * anchored_rest_length * kSlackAllowance;
                const vec4 axis = e1 - e0;
                const float axis_sq = ct::dot(axis, axis);
                // Four segments of 0.1 allow 0.398, so ends 0.399 apart count as taut, while 0.39
                // leaves the run alone.
                if (axis_sq > allowed * allowed && axis_sq > 0.0f) {
                    for (uint32_t m = run_start + 1; m < k; ++m) {
                        cphys_rope_particle& p = particles[m];
                        const vec4 rel = zero_w(p.position) - e0;
                        // This projects the particle onto the line; the first gain pulls towards
                        // that point and the second damps velocity. Both gains default to zero, so
                        // slack mode adds no force until they are set.
                        const vec4 on_line = e0 + axis * (ct::dot(rel, axis) / axis_sq);
                        p.force = p.force + (on_line - zero_w(p.position)) * slack_gains[0] -
                                  zero_w(p.velocity) * slack_gains[1];
                    }
                }
            }
            run_start = k;
        }
    }

    // 6. Stretch of the anchored section.
    if (b > a) {
        const float segments = float(b - a);
        const float c_len = segments * rest_length;
        float d_len = 0.0f;
        for (uint32_t k = a; k < b; ++k) d_len += len3(zero_w(particles[k + 1].position - particles[k].position));
        // Ten segments of 0.1 give c_len = 1. A measured length of 1.1 counts as stretched, since
        // 1 < 1.045; 1.04 does not.
        if (c_len < kStretchLimit * d_len) {
            if (mode & kRopeModePullAnchors) {
                // Each anchor gets half the excess length times the gain, directed at its inner
                // neighbour, and moves by it in the next integration.
                const float pull = (d_len - c_len) * 0.5f * slack_gains[0];
                vec4 da = zero_w(particles[a + 1].position - particles[a].position);
                vec4 db = zero_w(particles[b - 1].position - particles[b].position);
                float la = len3(da), lb = len3(db);
                if (la > kPhysTiny) particles[a].force = particles[a].force + da * (pull / la);
                if (lb > kPhysTiny) particles[b].force = particles[b].force + db * (pull / lb);
                anchored_rest_length = kStretchLimit * rest_length;
            } else {
                // Without pulling, the section accepts a longer spacing: in the 1.1 example 0.95 *
                // 1.1 / 10 = 0.1045, slightly under the current average.
                anchored_rest_length = kStretchLimit * d_len / segments;
            }
        } else {
            anchored_rest_length = rest_length;
        }
    } else {
        anchored_rest_length = rest_length;
    }

    // 7. Velocities from the motion, unless a contact set them.
    const float inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;
    for (uint32_t k = 0; k < count; ++k) {
        cphys_rope_particle& p = particles[k];
        if (p.flags & kRopeVelocitySet) continue;
        // Because prev was taken at the start of this step, the velocity includes contact and
        // spacing corrections but not any move the owner made to an anchor between steps.
        vec4 v = (zero_w(p.position) - prev_of(p)) * inv_dt;
        p.velocity = vec4{v.x, v.y, v.z, p.velocity.w};
    }
    // The result is the number of particles after the second anchor, or the whole count when that
    // anchor is last: with count 10, b = 6 returns 3 and b = 9 returns 10.
    return b + 1 == count ? count : count - 1 - b;
}

}  // namespace vqd
