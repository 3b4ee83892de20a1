// Preparing a big-endian model file of a 10,000-vertex skinned model (byte order and offsets, vertex data,
// mesh merging and palette packing) against a plain copy of the same bytes: models prepared per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_prepare.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "tests/engine/gs/gs_small_config.h"

namespace {

// The model file is built once in memory, big-endian, and each timed pass copies it into a work
// buffer before the preparation calls rewrite that copy in place. The plain-copy benchmark repeats
// just the copy, so the gap between the two is the cost of preparation. 10,000 vertices over 40
// meshes leave no remainder, and 40 meshes make ten runs of four.
constexpr uint32_t kVertices = 10000;
constexpr uint32_t kMeshes = 40;  // 250 vertices each, on one buffer, in runs of equal material
constexpr uint64_t kSkinFormat = 3 | 0x1C0 | 0x200 | 1u << 10 | 1ull << 28;  // position, skin, normal, one set

// Multi-byte values go out high byte first by shifts, whatever the host's byte order: u16(0x1234)
// appends 12 34.
struct big_endian_writer {
    std::vector<uint8_t> v;
    void align() {
        while (v.size() % 16 != 0) v.push_back(0);
    }
    void u8(uint32_t x) { v.push_back(uint8_t(x)); }
    void u16(uint32_t x) { u8(x >> 8), u8(x); }
    void u32(uint32_t x) { u16(x >> 16), u16(x); }
    void u64(uint64_t x) { u32(uint32_t(x >> 32)), u32(uint32_t(x)); }
    void f32(float f) {
        uint32_t x;
        std::memcpy(&x, &f, 4);
        u32(x);
    }
    // Overwrites four bytes that must already exist; it does not grow the buffer.
    void at32(size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (24 - 8 * i));
    }
    // Starts a table at the next 16-byte boundary and points a header field at it.
    void table(uint32_t field, uint32_t count, bool with_count = true) {
        // Padding comes first, so that the recorded offset is the aligned one. The first table
        // lands at 256, and its two 128-byte records put the next at 512.
        align();
        at32(field, uint32_t(v.size()));
        if (with_count) at32(field + 4, count);
    }
};

std::vector<uint8_t> skinned_model_file() {
    big_endian_writer w;
    // The zeroed header is there before any table, because table() patches its fields afterwards.
    w.v.assign(256, 0);
    std::memcpy(w.v.data(), "GSGM", 4);
    w.v[4] = 2;  // big-endian vertex data
    w.v[5] = 1;
    w.at32(8, 0x40002);
    w.v[16] = 0, w.v[17] = 'b', w.v[18] = 'b';
    // 250 vertices give 744 list indices and 252 strip indices, so each mesh owns 996 entries of
    // the shared index table.
    const uint32_t per_mesh = kVertices / kMeshes, list = (per_mesh - 2) * 3, strip = per_mesh + 2;
    w.table(48, 2);
    for (uint32_t n = 0; n < 2; ++n) {
        for (uint32_t x : {n, n == 0 ? 1u : 0xFFFFu, 0xFFFFu, 0u, 0u, 1u, n, 2u}) w.u32(x);
        for (int i = 0; i < 24; ++i) w.f32(0.0f);
    }
    w.table(64, kMeshes);
    for (uint32_t m = 0; m < kMeshes; ++m) {
        // Mesh 1 has its list at entry 996 and its strip at 1740. The 17 * (m % 8) below is the
        // byte offset of its palette list, a count byte and 16 bones: mesh 11 takes list 3, at 51.
        const uint32_t first = m * (list + strip);
        for (uint32_t x : {m, m / 4, 0u, per_mesh, list, first, 0u, 0u, strip, first + list, 1u, 17 * (m % 8), 0u, 0u, 0u,
                           m * per_mesh})
            w.u32(x);
    }
    w.table(72, kMeshes / 4);
    for (uint32_t i = 0; i < kMeshes / 4; ++i) {
        for (uint32_t x : {i, 0u, 0u, 4 * i, 4u, 0u, 0u}) w.u32(x);
        w.u8(10), w.u8(1), w.u8(0), w.u8(0);
        for (int k = 0; k < 24; ++k) w.u32(0);
    }
    w.table(208, kMeshes / 4);
    w.v.resize(w.v.size() + 128 * (kMeshes / 4), 0);
    w.table(96, 1);
    // Must match the bytes written per vertex below: three floats, two groups of four bytes, five
    // floats, 40 in all.
    const uint32_t stride = 12 + 4 + 4 + 12 + 8;
    for (uint32_t x : {0u, kVertices}) w.u32(x);
    w.u64(kSkinFormat);
    for (uint32_t x : {0u, kVertices * stride, stride, 0u}) w.u32(x);
    w.table(104, 0, false);
    for (uint32_t i = 0; i < kVertices; ++i) {
        for (int k = 0; k < 3; ++k) w.f32(float(i + k));
        // The weights add up to 255, and the bone numbers after them stay below 16, the length of
        // a palette list.
        w.u8(180), w.u8(60), w.u8(15), w.u8(0);
        w.u8(i % 16), w.u8((i + 3) % 16), w.u8((i + 7) % 16), w.u8(0);
        for (int k = 0; k < 5; ++k) w.f32(0.5f);
    }
    w.table(136, kMeshes * (list + strip));
    for (uint32_t m = 0; m < kMeshes; ++m) {
        // Indices restart at 0 in every mesh; the last word of the mesh record holds its first
        // vertex, m * 250.
        for (uint32_t k = 0; k < list; ++k) w.u16(k % per_mesh);
        for (uint32_t k = 0; k < strip; ++k) w.u16(k % per_mesh);
    }
    // Eight 8-bit palette lists of 16 bones each, overlapping so that merging and packing have work.
    w.table(152, 8 * 17);
    for (uint32_t l = 0; l < 8; ++l) {
        w.u8(16);
        // List 0 holds bones 0 to 15 and list 1 holds 10 to 25, so neighbours share six.
        for (uint32_t b = 0; b < 16; ++b) w.u8(l * 10 + b);
    }
    w.align();
    return w.v;
}

struct graphics {
    graphics() {
        // Static, so the configuration handed over by address outlives this object.
        static vqd::gs_config config = gs_test::small_config();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        vqd::handle_table_init(256);
        vqd::gs_init(&config);
    }
    ~graphics() {
        // Taken down in the reverse order of the set-up.
        vqd::gs_shutdown();
        vqd::handle_table_release();
    }
};

void BM_PrepareSkinnedModel(benchmark::State& state) {
    graphics g;
    const std::vector<uint8_t> file = skinned_model_file();
    std::vector<uint8_t> work(file.size());
    for (auto _ : state) {
        // Fresh bytes each pass, since the last pass left the buffer already converted.
        std::memcpy(work.data(), file.data(), file.size());
        if (vqd::gmd_header_fixup(work.data(), work.size()) != 0) state.SkipWithError("refused");
        vqd::gmd_merge_meshes(work.data(), work.size(), false);
        vqd::gmd_packed_palettes packed;
        if (vqd::gmd_pack_palettes(work.data(), work.size(), &packed) != 0) state.SkipWithError("not packed");
        // Freed within the pass, so its cost is timed and memory does not pile up.
        vqd::gmd_packed_palettes_free(&packed);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_PrepareSkinnedModel);

void BM_CopySkinnedModelBytes(benchmark::State& state) {
    const std::vector<uint8_t> file = skinned_model_file();
    std::vector<uint8_t> work(file.size());
    for (auto _ : state) {
        std::memcpy(work.data(), file.data(), file.size());
        benchmark::DoNotOptimize(work.data());
        // Makes the compiler treat the copied bytes as read, so the copy is not dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_CopySkinnedModelBytes);

}  // namespace
