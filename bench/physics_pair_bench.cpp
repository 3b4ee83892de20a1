// Contact pairs per second of the box-box and convex-convex routines on random poses (about half of the
// pairs overlap), beside a plain overlap test of the same pairs with no contacts (15 separating axes for
// boxes, the face normals of both hulls for hulls), so the cost of building the manifold can be read off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/physics/narrow_geometry.h"
#include "engine/physics/narrow_phase.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigid_body.h"

namespace {

using namespace vqd;

// Each benchmark builds this many posed body pairs once, outside its timed loop, then runs either
// the engine's contact routine or a bare yes-or-no overlap test over the whole set per iteration.
// Rates and contact averages are therefore divided by iterations times this count.
constexpr int kPairs = 256;

vec4 random_turn(std::mt19937& rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    // Four independent normal values have no preferred direction, so normalising them gives evenly
    // spread rotations, which four uniform values would not.
    return quat_normalize(vec4{n(rng), n(rng), n(rng), n(rng)});
}

const float kCube[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Six quads of four corner indices, each wound counter-clockwise seen from outside: 0, 3, 2, 1
// gives a normal along -z.
const uint8_t kCubeFaces[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3};

// Holds the posed pairs and the one contact buffer that all of them reuse.
template <typename Body>
struct Pairs {
    std::vector<Body> a, b;
    std::vector<cphys_contact> entries;
    // Points into entries, which must not be resized after the constructor has set it.
    cphys_contact_buffer out;
    cphys_scene scene{};

    template <typename Build>
    explicit Pairs(Build build) : a(kPairs), b(kPairs), entries(64) {
        // The fixed seed, with builders that draw nothing from it, gives the contact and overlap
        // benchmarks identical poses, so their times can be compared.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> off(-2.2f, 2.2f);
        for (int i = 0; i < kPairs; ++i) {
            build(a[i]);
            build(b[i]);
            a[i].place(vec4{0, 0, 0, 0}, vec4{0, 0, 0, 0}, vec4{0, 0, 0, 0}, random_turn(rng));
            b[i].place(vec4{off(rng), off(rng), off(rng), 0}, vec4{0, 0, 0, 0}, vec4{0, 0, 0, 0}, random_turn(rng));
        }
        out.entries = entries.data();
        out.capacity = entries.size();
        scene.gravity_dir = vec4{0, -1, 0, 0};
    }

    int64_t run(pair_routine fn) {
        int64_t contacts = 0;
        for (int i = 0; i < kPairs; ++i) {
            cphys_contact work;
            // Clears the whole contact first, since only the weight, scene and materials are set
            // below. The cast to void* keeps the compiler from warning about a raw fill of a class
            // type.
            std::memset(static_cast<void*>(&work), 0, sizeof(work));
            work.set_weight(1.0f);
            work.scene = &scene;
            work.material_a.address = &a[i].material;
            work.material_b = &b[i].material;
            // Every pair starts with an empty buffer; otherwise contacts of earlier pairs would
            // use up its 64 entries.
            out.count = 0;
            contacts += fn(work, &a[i], shape_geometry(&a[i]), &b[i], shape_geometry(&b[i]), out);
        }
        return contacts;
    }
};

void build_box(cphys_rigid_box& b) { b.build_box(1.0f, 0.6f, 0.4f, vec4{0.3f, 0.5f, 1, 0}); }
void build_hull(cphys_rigid_convex& c) {
    c.build_convex_quads(kCube, 8, 12, kCubeFaces, 24, vec4{0.3f, 0.5f, 1, 0});
}

// The standard 15-axis overlap test of two oriented boxes.
bool boxes_overlap(const phys::cswbox& A, const phys::cswbox& B) {
    const vec4 d = zero_w(B.centre - A.centre);
    vec4 ax[15];
    int n = 0;
    // Six face axes here and nine edge cross products below fill the fifteen slots.
    for (int k = 0; k < 3; ++k) ax[n++] = zero_w(A.axis[k]), ax[n++] = zero_w(B.axis[k]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ax[n++] = ct::cross(zero_w(A.axis[i]), zero_w(B.axis[j]));
    for (int k = 0; k < n; ++k) {
        const vec4& l = ax[k];
        // Nearly parallel edges give a cross product close to zero, which is no usable direction;
        // the face axes cover that case. The limit is on the squared length, so it means a length
        // under 0.001.
        if (ct::dot(l, l) < 1e-6f) continue;
        float ra = 0, rb = 0;
        for (int j = 0; j < 3; ++j) ra += std::fabs(ct::dot(l, A.axis[j])) * A.half[j], rb += std::fabs(ct::dot(l, B.axis[j])) * B.half[j];
        // The axes need no normalising, because both sides grow with the length of l. With reaches
        // of 1 and 1 along a unit axis, centres 2.5 apart are separated, while exactly 2 apart
        // still counts as overlap.
        if (std::fabs(ct::dot(d, l)) > ra + rb) return false;
    }
    return true;
}

// Overlap of two hulls over the face normals of both (no edge axes).
bool hulls_overlap(const phys::cswconvex& A, const phys::cswconvex& B) {
    for (int side = 0; side < 2; ++side) {
        const phys::cswconvex& h = side ? B : A;
        for (uint32_t f = 0; f < h.face_count; ++f) {
            const vec4 m = hull_face_normal(h.faces[f]);
            // The intervals start inverted, so the first vertex sets both ends.
            float lo_a = kPhysFloatMax, hi_a = -kPhysFloatMax, lo_b = kPhysFloatMax, hi_b = -kPhysFloatMax;
            for (uint32_t i = 0; i < A.vertex_count; ++i) {
                const float p = ct::dot(A.vertices[i], m);
                lo_a = std::fmin(lo_a, p), hi_a = std::fmax(hi_a, p);
            }
            for (uint32_t i = 0; i < B.vertex_count; ++i) {
                const float p = ct::dot(B.vertices[i], m);
                lo_b = std::fmin(lo_b, p), hi_b = std::fmax(hi_b, p);
            }
            // One gap proves the hulls apart and ends the test early; intervals that just touch
            // count as overlapping.
            if (hi_a < lo_b || hi_b < lo_a) return false;
        }
    }
    return true;
}

void BM_BoxBoxContacts(benchmark::State& state) {
    Pairs<cphys_rigid_box> p(build_box);
    int64_t contacts = 0;
    for (auto _ : state) contacts += p.run(collide_box_box);
    state.SetItemsProcessed(state.iterations() * kPairs);
    // The total spans all iterations, so it is divided by iterations as well as pairs.
    state.counters["contacts/pair"] = double(contacts) / double(state.iterations() * kPairs);
}
BENCHMARK(BM_BoxBoxContacts);

void BM_BoxBoxOverlapOnly(benchmark::State& state) {
    Pairs<cphys_rigid_box> p(build_box);
    int64_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) hits += boxes_overlap(p.a[i], p.b[i]);
    // Nothing else reads the hit count, so without this the compiler could drop the tests being
    // timed.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_BoxBoxOverlapOnly);

void BM_ConvexConvexContacts(benchmark::State& state) {
    Pairs<cphys_rigid_convex> p(build_hull);
    int64_t contacts = 0;
    for (auto _ : state) contacts += p.run(collide_convex_convex);
    state.SetItemsProcessed(state.iterations() * kPairs);
    state.counters["contacts/pair"] = double(contacts) / double(state.iterations() * kPairs);
}
BENCHMARK(BM_ConvexConvexContacts);

void BM_ConvexConvexOverlapOnly(benchmark::State& state) {
    Pairs<cphys_rigid_convex> p(build_hull);
    int64_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) hits += hulls_overlap(p.a[i], p.b[i]);
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_ConvexConvexOverlapOnly);

}  // namespace

BENCHMARK_MAIN();
