// Feeds arbitrary bytes to the ground dust's reading of a character: the first byte gives the bone count,
// the next 32-byte blocks the model's node-name keys, the rest the bone matrices a timeline hands over
// (fewer than the bones when the bytes run out). The bones are found by name, the matrices taken, and the
// generator stepped a few frames as the bones move. A read outside the data, a crash or a leak is a finding.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "engine/base/heap.h"
#include "src/effect/effect_ground_dust.h"

namespace {
volatile float g_sink = 0.0f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const uint32_t bones = data[0] % 80;
    size_t at = 1;
    const size_t nameBytes = size_t(bones) * 32;
    if (size - at < nameBytes) return 0;
    std::unique_ptr<vqd::gs_name_key[]> names(new vqd::gs_name_key[bones > 0 ? bones : 1]);
    if (nameBytes > 0) std::memcpy(names.get(), data + at, nameBytes);
    at += nameBytes;
    vqd::cgs_name_table table{};
    table.count = bones;
    table.names = names.get();
    vqd::cgs_model model{};
    model.node_names = &table;
    model.bone_count = bones;
    model.node_count = bones;
    const uint32_t matrixCount = uint32_t(std::min<size_t>((size - at) / 64, bones));
    std::vector<float> matrices(size_t(matrixCount > 0 ? matrixCount : 1) * 16, 0.0f);
    if (matrixCount > 0) std::memcpy(matrices.data(), data + at, size_t(matrixCount) * 64);
    EffectGroundPtcGenHumanDraw g;
    g.model = &model;
    g.boneMask = FindGroundPtcBones(&g, &model);
    g.segmentMask = GroundPtcSegmentMask(g.boneMask);
    if (matrixCount > 0) {
        g.matrices = static_cast<float(*)[16]>(vqd::heap_alloc_any_thread(size_t(matrixCount) * 64));
        if (g.matrices == nullptr) return 0;
        g.matrixCount = matrixCount;
    }
    for (int i = 0; i < kGroundDustBones; ++i)
        g.boneIndex[i] = (g.boneMask >> i & 1) != 0 && g.bones[i] < matrixCount ? int32_t(g.bones[i]) : -1;
    g.enableCount = 1;
    const auto* in = reinterpret_cast<const float(*)[16]>(matrices.data());
    for (int frame = 0; frame < 3; ++frame) {
        g.UpdateBones(1, in);
        g.Update(0);
        for (float& f : matrices) f = f * 0.5f + 0.1f;
    }
    for (float a : g.accumulator) g_sink = g_sink + a;
    return 0;
}
