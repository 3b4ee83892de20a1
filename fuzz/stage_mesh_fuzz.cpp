// Feeds model data to the stage mesh set-up and walk: the data is built as a model (magic, byte order and
// prepared flag forced so the tables are reached), marked as a stage model, and a stage mesh is made over
// it; each object then gets a view depth from the input's first bytes and the mesh is walked twice and its
// draw lists handed over. A read outside the model's tables, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/model/model_instance.h"
#include "fuzz/gs_fuzz_init.h"
#include "src/mesh_stage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return zelk_fuzz::start_graphics(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    uint32_t seed;
    std::memcpy(&seed, data, 4);
    std::vector<uint8_t> model(data + 4, data + size);
    if (model.size() >= 8) {
        std::memcpy(model.data(), "GSGM", 4);
        model[5] = 0;
        model[7] = 0xFF;
    }
    vqd::cgs_model* m = vqd::cgs_model_create(model.data(), model.size(), "", vqd::kModelNoTextures | 0x102800u);
    if (m == nullptr) return 0;
    m->kind = uint16_t(kStageModelKind);
    auto* mesh = new CStageMesh(int32_t(m->handle));
    vqd::cgs_model_release(m);
    g_StageId = int32_t(seed & 0xFF);
    g_StageImmediateFade = (seed & 0x100) != 0;
    g_StageGeometryQuality = int32_t((seed >> 9) & 3);
    for (int frame = 0; frame < 2; ++frame) {
        for (uint32_t i = 0; mesh->objectDepth != nullptr && i < mesh->ObjectRecordCount(); ++i) {
            mesh->objectDepth[i] = -float((seed >> (i % 24)) & 0xFF) * (frame == 0 ? 1.0f : 0.5f);
            mesh->objectVisible[i] = uint8_t(((seed >> (i % 31)) & 1) | (frame == 1));
        }
        mesh->ResetBins();
        mesh->meshFlags |= kStageMeshWalkDue;
        mesh->Walk();
        StageDrawNodesReset();
    }
    delete mesh;
    return 0;
}
