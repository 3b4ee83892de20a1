// Sampling a 60-bone motion (a ranged smallest-three rotation and a three-float translation per bone, 120
// keys on one shared key-time array) with the whole pose evaluation (sampling, blending, the matrix walk)
// and with sampling alone, against a plain linear-interpolation loop over the same keys decoded to floats
// beforehand: channels sampled per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/model/gmt_format.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "tests/engine/gs/gs_small_config.h"

namespace {

// One synthetic motion is built twice from these sizes: as a binary file that the engine links and
// samples, and as decoded floats for the plain loop. A matching skeleton gives the model that the
// motion is bound to, and a single scene, built on first use, holds all of it for the three
// benchmarks. Two of them advance and sample the scene's controller, while the third reads only
// the decoded keys.
constexpr uint32_t kBones = 60;
constexpr uint32_t kKeys = 120;
constexpr uint32_t kChannels = 2 * kBones;

struct le_writer {
    std::vector<uint8_t> v;
    // Pads with zeros to a multiple of 16 and returns the offset where the next block starts.
    // Callers keep offsets, not pointers, because later growth can move the vector's storage.
    size_t align() {
        while (v.size() % 16 != 0) v.push_back(0);
        return v.size();
    }
    void u16(uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); }
    void u32(uint32_t x) { u16(x), u16(x >> 16); }
    void f32(float f) {
        uint32_t x;
        std::memcpy(&x, &f, 4);
        u32(x);
    }
    // Patches four bytes that must already exist. It copies host byte order, so it agrees with u32
    // only on a little-endian machine.
    void at32(size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }
    // A 32-byte name key: byte sum, then the name.
    void name(const char* s) {
        const size_t at = v.size();
        v.resize(at + 32, 0);
        uint32_t sum = 0;
        // At most 30 characters fit after the two sum bytes, and the sum covers only those stored.
        // For "bone00" it is 516, or 0x0204, so the key starts with the bytes 04 02.
        for (size_t i = 0; s[i] != 0 && i < 30; ++i) {
            v[at + 2 + i] = uint8_t(s[i]);
            sum += uint8_t(s[i]);
        }
        v[at] = uint8_t(sum), v[at + 1] = uint8_t(sum >> 8);
    }
};

// The keys of the motion, decoded: per bone and key a translation and a unit rotation.
struct plain_keys {
    std::vector<uint16_t> frames;
    std::vector<float> translation;  // kBones x kKeys x 3
    std::vector<float> rotation;     // kBones x kKeys x 4
};

// A deterministic pseudo-random stream.
struct lcg {
    uint32_t s = 0x2545F491;
    // The state wraps modulo 2^32. Its top 24 bits fit a float exactly, so the result lies in [0,
    // 1) and never rounds up to 1.
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
};

// The smallest-three word of a unit quaternion over the full range header (minimum -1, range 2).
uint32_t pack_ranged(const float q[4], float decoded[4]) {
    uint32_t drop = 0;
    for (uint32_t c = 1; c < 4; ++c)
        if (std::fabs(q[c]) > std::fabs(q[drop])) drop = c;
    // q and -q are the same rotation, so the signs are flipped to make the dropped component
    // non-negative; the square root below can then rebuild it without a stored sign.
    const float sign = q[drop] < 0 ? -1.0f : 1.0f;
    uint32_t word = drop;
    float sum = 0;
    for (uint32_t c = 0, field = 0; c < 4; ++c) {
        if (c == drop) continue;
        const float v = q[c] * sign;
        // Maps -1..1 to 0..1024: 0.5 becomes 768 and decodes back to 0.5 exactly. An input of 1
        // would give 1024, which needs an eleventh bit, hence the clamp.
        uint32_t bits = uint32_t(std::lround((v + 1.0f) / 2.0f * 1024.0f));
        if (bits > 1023) bits = 1023;
        // The three kept components go to bits 22, 12 and 2 in component order, leaving the low
        // two bits for the dropped index.
        word |= bits << (22 - 10 * field);
        decoded[c] = float(bits) / 1024.0f * 2.0f - 1.0f;
        sum += decoded[c] * decoded[c];
        ++field;
    }
    // Rounding can push the sum of squares slightly over 1, so the difference is held at zero
    // before the root.
    decoded[drop] = std::sqrt(std::max(0.0f, 1.0f - sum));
    return word;
}

// Lays the blocks out in order, noting each offset, and fills in the tables that point at them
// once the offsets are known. Offsets in this file count from its start.
std::vector<uint8_t> motion_file(plain_keys* plain) {
    le_writer w;
    w.v.assign(128, 0);
    std::memcpy(w.v.data(), "GSGT", 4);
    w.v[7] = 0;
    lcg rng;
    plain->frames.resize(kKeys);
    for (uint32_t k = 0; k < kKeys; ++k) plain->frames[k] = uint16_t(k);
    plain->translation.resize(size_t(kBones) * kKeys * 3);
    plain->rotation.resize(size_t(kBones) * kKeys * 4);

    const size_t motion = w.align();
    w.v.resize(motion + 64, 0);
    const size_t key_time_table = w.align();
    // Placeholder, overwritten with the pool's offset after the keys are written.
    w.u32(0);
    const size_t pool = w.align();
    w.u16(kKeys);
    for (uint16_t f : plain->frames) w.u16(f);
    // Taken before the next align, so padding is not counted: 2 bytes of key count plus 120 * 2 of
    // frames give 242.
    const size_t pool_bytes = w.v.size() - pool;
    const size_t names = w.align();
    w.name("bench");
    char name[16];
    for (uint32_t b = 0; b < kBones; ++b) {
        std::snprintf(name, sizeof name, "bone%02u", b);
        w.name(name);
    }
    const size_t name_ranges = w.align();
    // Name 0 is the motion's own, so the bones' names start at 1.
    w.u16(1), w.u16(kBones);
    const size_t node_ranges = w.align();
    // First track and track count per bone: bone 5 owns tracks 10 and 11, its rotation and then
    // its translation.
    for (uint32_t b = 0; b < kBones; ++b) w.u16(2 * b), w.u16(2);
    const size_t tracks = w.align();
    w.v.resize(tracks + 16 * size_t(2 * kBones), 0);
    const size_t keys = w.align();
    for (uint32_t b = 0; b < kBones; ++b) {
        const size_t rotation_at = w.v.size();
        for (int16_t m : {-32768, -32768, -32768, -32768}) w.u16(uint16_t(m));
        for (int i = 0; i < 4; ++i) w.u16(65535);  // ranges of (almost) 2
        for (uint32_t k = 0; k < kKeys; ++k) {
            // The first three components stay within 0.5 of zero, so the 1.5 is always the largest
            // and the last component is the one dropped. It is positive in every key, which keeps
            // neighbouring rotations in one hemisphere.
            float q[4] = {rng.next() - 0.5f, rng.next() - 0.5f, rng.next() - 0.5f, 1.5f};
            const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            for (float& c : q) c /= l;
            float decoded[4];
            // The plain copy takes the quantised rotation, not the original q, so both paths
            // interpolate the same key values.
            w.u32(pack_ranged(q, decoded));
            std::copy(decoded, decoded + 4, &plain->rotation[(size_t(b) * kKeys + k) * 4]);
        }
        const size_t translation_at = w.v.size();
        for (uint32_t k = 0; k < kKeys; ++k)
            for (int c = 0; c < 3; ++c) {
                const float v = rng.next() * 10.0f;
                w.f32(v);
                plain->translation[(size_t(b) * kKeys + k) * 3 + c] = v;
            }
        // Two 16-byte records per bone: bone 5 starts 160 bytes in, at record 10. The first word
        // of each record keeps the zero from the resize.
        const size_t r = tracks + 32 * size_t(b);
        w.at32(r + 4, uint32_t(rotation_at));
        w.at32(r + 8, 30);
        w.at32(r + 12, 0);
        w.at32(r + 16 + 4, uint32_t(translation_at));
        w.at32(r + 16 + 8, 6);
        w.at32(r + 16 + 12, 1);
    }
    const size_t key_bytes = w.v.size() - keys;
    w.align();
    w.at32(key_time_table, uint32_t(pool));
    const uint32_t entry[16] = {1, kKeys - 1, 0, 0x3F800000, 0, 0, 0, kBones, 2 * kBones, 0, 1,
                                uint32_t(key_bytes), uint32_t(keys), uint32_t(pool_bytes), uint32_t(pool), 0};
    // The sixteen words exactly fill the 64 bytes reserved at the start.
    std::memcpy(&w.v[motion], entry, sizeof entry);
    const uint32_t header[][2] = {{48, 1}, {52, uint32_t(motion)}, {56, 1}, {60, uint32_t(key_time_table)},
                                  {64, uint32_t(pool_bytes)}, {68, uint32_t(pool)}, {72, kBones + 1},
                                  {76, uint32_t(names)}, {80, 1}, {84, uint32_t(name_ranges)}, {88, kBones},
                                  {92, uint32_t(node_ranges)}, {96, 2 * kBones}, {100, uint32_t(tracks)}};
    for (const auto& h : header) w.at32(h[0], h[1]);
    return w.v;
}

// A prepared skeleton-only model of the same bone names: root pushes, every other bone pushes and pops
// (leaves under the root), the last pops the root.
std::vector<uint8_t> skeleton_file() {
    le_writer w;
    w.v.assign(256, 0);
    std::memcpy(w.v.data(), "GSGM", 4);
    w.v[4] = 32;
    w.v[7] = 0xFF;
    w.at32(8, 0x30007);
    const size_t nodes = w.align();
    for (uint32_t b = 0; b < kBones; ++b) {
        // Bone 0 gets 1, bones 1 to 58 get 3 and bone 59 gets 2, so pushes and pops balance over
        // the walk.
        const uint32_t flags = b == 0 ? 1 : (b + 1 == kBones ? 2 : 3);
        // The second word leads from the root to bone 1 and the third chains bones 1 to 59 in
        // order; 0xFFFF ends a link.
        const uint32_t words[8] = {b, b == 0 ? 1u : 0xFFFFu, (b != 0 && b + 1 < kBones) ? b + 1 : 0xFFFFu, 0, 0, flags, b, 0};
        for (uint32_t x : words) w.u32(x);
        const float rest[8] = {0, 1, 0, 0, 0, 0, 0, 1};
        for (float f : rest) w.f32(f);
        for (int i = 0; i < 16; ++i) w.f32(0);
    }
    const size_t bones = w.align();
    w.v.resize(bones + 64 * kBones, 0);
    const size_t names = w.align();
    char name[16];
    for (uint32_t b = 0; b < kBones; ++b) {
        // Must stay the same format as in motion_file, so that bone b has an identical name key in
        // both files.
        std::snprintf(name, sizeof name, "bone%02u", b);
        w.name(name);
    }
    // Unlike the motion's offsets, these are relative to the field that holds them, so each
    // subtracts its own position.
    w.at32(48, uint32_t(nodes - 48)), w.at32(52, kBones);
    w.at32(88, uint32_t(bones - 88)), w.at32(92, kBones);
    w.at32(128, uint32_t(names - 128)), w.at32(132, kBones);
    return w.v;
}

struct scene {
    plain_keys plain;
    // A member rather than a local, so the bytes linked in place and handed to the motion last as
    // long as the scene.
    std::vector<uint8_t> motion_bytes;
    vqd::cgs_model* model = nullptr;
    vqd::cgs_motion* motion = nullptr;
    vqd::cgs_motion_bind* binding = nullptr;
    ::cgs_motion_ctrl* ctrl = nullptr;

    // Each early return leaves ctrl null, which is what the two engine benchmarks test before
    // running.
    scene() {
        static vqd::gs_config config = gs_test::small_config();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        vqd::handle_table_init(256);
        if (vqd::gs_init(&config) < 0) return;
        motion_bytes = motion_file(&plain);
        if (vqd::cgs_gmt_link(motion_bytes.data(), motion_bytes.size()) < 0) return;
        motion = vqd::cgs_motion_create(motion_bytes.data(), motion_bytes.size(), 0);
        const std::vector<uint8_t> skeleton = skeleton_file();
        model = vqd::cgs_model_create(skeleton.data(), skeleton.size(), "", vqd::kModelNoTextures);
        if (motion == nullptr || model == nullptr) return;
        binding = vqd::cgs_motion_bind_create(model, 1);
        vqd::cgs_motion_bind_set(binding, 0, motion);
        ctrl = vqd::cgs_motion_ctrl_create(binding, 1);
    }
};

scene& the_scene() {
    // Built by whichever benchmark asks first, before its timed loop begins. The controller is
    // shared, so its motion time carries on from one benchmark to the next.
    static scene s;
    return s;
}

void BM_PoseEvaluation(benchmark::State& state) {
    scene& s = the_scene();
    if (s.ctrl == nullptr) {
        state.SkipWithError("set-up failed");
        return;
    }
    vqd::t_matrix_stack<4> stack;
    std::vector<float> out(16 * kBones);
    for (auto _ : state) {
        // A step that is no whole number of frames makes most samples fall between two keys, so
        // interpolation is really exercised.
        s.ctrl->advance_layer(0.37f, 0);
        s.ctrl->evaluate_on(&stack, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["channels/s"] = benchmark::Counter(double(state.iterations()) * kChannels, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoseEvaluation);

void BM_SampleLayer(benchmark::State& state) {
    scene& s = the_scene();
    if (s.ctrl == nullptr) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<vqd::cgs_local_pose> poses(kBones);
    for (auto _ : state) {
        // The same advance as in BM_PoseEvaluation, so the gap between the two results is the
        // blending and the matrix walk.
        s.ctrl->advance_layer(0.37f, 0);
        s.ctrl->sample_layer(poses.data(), 0);
        benchmark::DoNotOptimize(poses.data());
    }
    state.counters["channels/s"] = benchmark::Counter(double(state.iterations()) * kChannels, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleLayer);

// The same keys as floats: a binary search of the frame, a lerp of the translation and a normalised
// lerp of the rotation per bone.
void BM_PlainLerp(benchmark::State& state) {
    const plain_keys& k = the_scene().plain;
    std::vector<vqd::cgs_local_pose> poses(kBones);
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.37f;
        // Subtracting the length instead of resetting keeps the fraction: 119.2 goes on at 0.2.
        // Time therefore stays below the last key.
        if (time >= float(kKeys - 1)) time -= float(kKeys - 1);
        const auto it = std::upper_bound(k.frames.begin(), k.frames.end(), uint16_t(time));
        // upper_bound finds the first frame past the truncated time, so the key before it is the
        // one in force: at 5.3 it finds 6, giving i = 5, j = 6 and f = 0.3. Frame 0 is a key and
        // time is never negative, so the subtraction cannot underflow.
        const size_t i = size_t(it - k.frames.begin()) - 1;
        const size_t j = i + 1 < kKeys ? i + 1 : i;
        const float f = j == i ? 0.0f : (time - k.frames[i]) / float(k.frames[j] - k.frames[i]);
        for (uint32_t b = 0; b < kBones; ++b) {
            const float* t0 = &k.translation[(size_t(b) * kKeys + i) * 3];
            const float* t1 = &k.translation[(size_t(b) * kKeys + j) * 3];
            const float* r0 = &k.rotation[(size_t(b) * kKeys + i) * 4];
            const float* r1 = &k.rotation[(size_t(b) * kKeys + j) * 4];
            vqd::cgs_local_pose& p = poses[b];
            for (int c = 0; c < 3; ++c) p.translation[c] = t0[c] + (t1[c] - t0[c]) * f;
            float l2 = 0.0f;
            for (int c = 0; c < 4; ++c) {
                // No sign test is needed before the lerp because the last component is positive in
                // every key; for the same reason l2 stays well away from zero.
                p.rotation[c] = r0[c] + (r1[c] - r0[c]) * f;
                l2 += p.rotation[c] * p.rotation[c];
            }
            const float inv = 1.0f / std::sqrt(l2);
            for (int c = 0; c < 4; ++c) p.rotation[c] *= inv;
        }
        benchmark::DoNotOptimize(poses.data());
    }
    state.counters["channels/s"] = benchmark::Counter(double(state.iterations()) * kChannels, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLerp);

}  // namespace
