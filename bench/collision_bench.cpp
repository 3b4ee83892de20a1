// Segment casts and sphere gathers against a collision set of about 100,000 triangles (a rolling terrain),
// answered by the octree walks and by a plain loop over every triangle with the same tests, in one run so
// the two rates can be compared directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/collision/closest_points.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/shape_cast.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
// The benchmarks are built without the test libraries; the set writer is compiled in directly.
#include "tests/support/kctd_writer.cpp"

namespace {

constexpr int kGrid = 225;  // vertices per side: 224 x 224 squares, two triangles each
constexpr float kSpacing = 2.0f;

float height(float x, float z) { return 2.0f * std::sin(x / 7.0f) * std::cos(z / 5.0f); }

struct Terrain {
    std::vector<uint8_t> block;
    std::vector<ct::triangle> triangles;
    uint32_t handle = ct::kInvalidHandle;
    std::vector<ct::segment> segments;
    std::vector<ct::sphere> spheres;

    Terrain() {
        std::vector<std::array<float, 3>> v;
        std::vector<std::array<uint32_t, 3>> t;
        for (int i = 0; i < kGrid; ++i) {
            for (int j = 0; j < kGrid; ++j) {
                const float x = float(i) * kSpacing, z = float(j) * kSpacing;
                v.push_back({x, height(x, z), z});
            }
        }
        for (int i = 0; i + 1 < kGrid; ++i) {
            for (int j = 0; j + 1 < kGrid; ++j) {
                const uint32_t a = uint32_t(i * kGrid + j), b = a + 1, c = a + kGrid, d = c + 1;
                t.push_back({a, b, c});  // normals up: (b - a) x (c - b) has a positive y
                t.push_back({c, b, d});
            }
        }
        for (const auto& tri : t) {
            auto p = [&](int k) { return ct::vec4{v[tri[k]][0], v[tri[k]][1], v[tri[k]][2], 0.0f}; };
            ct::triangle r{{}, {p(0), p(1), p(2)}};
            r.normal = ct::safe_normalize(ct::cross(r.corner[1] - r.corner[0], r.corner[2] - r.corner[1]));
            r.corner[0].w = ct::dot(r.normal, r.corner[0]);
            triangles.push_back(r);
        }
        block = zelk_test::write_kctd(zelk_test::kctd_octree(v, t, {}, 5, 24));
        ct::reset_world(0);
        handle = ct::register_set(block.data(), uint32_t(block.size()));
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> pos(10.0f, 438.0f), off(-6.0f, 6.0f);
        for (int i = 0; i < 1024; ++i) {
            const ct::vec4 a{pos(rng), 8.0f, pos(rng), 0.0f};
            const ct::vec4 b{a.x + off(rng), -8.0f, a.z + off(rng), 0.0f};
            segments.push_back(ct::make_segment(a, b, 0.0f));
            spheres.push_back(ct::sphere{ct::vec4{a.x, height(a.x, a.z) + 0.5f, a.z, 2.5f}});
        }
    }
};

Terrain& terrain() {
    static Terrain t;
    return t;
}

// The nearest front-facing triangle the segment crosses, by testing every triangle.
float brute_segment(const std::vector<ct::triangle>& tris, const ct::segment& s) {
    float best = ct::kFloatMax;
    for (const ct::triangle& t : tris) {
        if (!(ct::dot(s.direction, t.normal) < 0.0f)) continue;
        ct::vec4 p;
        if (!ct::intersect_segment_plane(&p, s, ct::plane_of(t))) continue;
        const float d2 = ct::distance_sq(p, s.start);
        if (d2 < best && ct::point_in_polygon(p, t)) best = d2;
    }
    return best;
}

uint32_t brute_gather(const std::vector<ct::triangle>& tris, const ct::sphere& s, ct::triangle* out, uint32_t cap) {
    uint32_t n = 0;
    for (const ct::triangle& t : tris) {
        if (n < cap && ct::test_sphere_triangle(s, t)) out[n++] = t;
    }
    return n;
}

void BM_SegmentCastOctree(benchmark::State& state) {
    Terrain& t = terrain();
    if (t.handle == ct::kInvalidHandle) state.SkipWithError("the terrain set was refused");
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        ct::hit_result r;
        hits += size_t(ct::segment_cast(&r, t.segments[i++ & 1023], ~0u));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_SegmentCastOctree);

void BM_SegmentCastBruteForce(benchmark::State& state) {
    Terrain& t = terrain();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const float d = brute_segment(t.triangles, t.segments[i++ & 1023]);
        hits += d < ct::kFloatMax ? 1 : 0;
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_SegmentCastBruteForce);

// The two queries of a character's world-contact probe: a sphere overlap at its start and a short sweep
// of its step (a tenth of its radius), each near the ground.
void BM_SphereOverlapOctree(benchmark::State& state) {
    Terrain& t = terrain();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        ct::hit_result r;
        // 0.3 above the ground with a radius of 0.4: touching it.
        const ct::vec4 c = t.spheres[i++ & 1023].centre - ct::vec4{0, 0.2f, 0, 0};
        hits += size_t(ct::sphere_overlap(&r, ct::sphere{ct::with_w(c, 0.4f)}, ~0u));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_SphereOverlapOctree);

void BM_ShortSphereSweepOctree(benchmark::State& state) {
    Terrain& t = terrain();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // From just above the ground, its radius plus 0.01 up.
        const ct::vec4 from = ct::with_w(t.spheres[i++ & 1023].centre - ct::vec4{0, 0.09f, 0, 0}, 0.0f);
        const ct::vec4 step{0.03f, -0.02f, 0.0f, 0.0f};
        const float len = std::sqrt(ct::dot(step, step));
        const ct::moving_sphere m{ct::with_w(from, 0.4f), step * (1.0f / len), ct::with_w(from + step, len), step};
        ct::hit_result r;
        hits += size_t(ct::sphere_sweep(&r, m, ~0u));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_ShortSphereSweepOctree);

void BM_SphereGatherOctree(benchmark::State& state) {
    Terrain& t = terrain();
    std::vector<ct::gathered_polygon> records(512);
    ct::polygon_collector c;
    c.buffer = records.data();
    c.capacity = 512;
    c.options = ct::kCollectorBounds;
    size_t i = 0, gathered = 0;
    for (auto _ : state) {
        gathered += ct::gather_polygons(&c, t.spheres[i++ & 1023], ~0u);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["polygons"] = double(gathered) / double(state.iterations());
}
BENCHMARK(BM_SphereGatherOctree);

void BM_SphereGatherBruteForce(benchmark::State& state) {
    Terrain& t = terrain();
    std::vector<ct::triangle> out(512);
    size_t i = 0, gathered = 0;
    for (auto _ : state) {
        gathered += brute_gather(t.triangles, t.spheres[i++ & 1023], out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["polygons"] = double(gathered) / double(state.iterations());
}
BENCHMARK(BM_SphereGatherBruteForce);

}  // namespace
