#include "src/entity/model_meshes.h"

#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"

namespace {

thread_local RigidModelDraw t_lastDraw;
thread_local uint32_t t_drawCount = 0;

}  // namespace

// The model library does not hand out its meshes yet: every model reads as having none.
uint32_t ModelMeshCount(const vqd::cgs_model* /*model*/) { return 0; }

uint32_t ModelMeshSections(const vqd::cgs_model* model, uint32_t mesh, ModelMeshSection* /*out*/) {
    if (model == nullptr || mesh >= ModelMeshCount(model)) return 0;
    return 0;
}

uint16_t ModelMeshAttribute(const vqd::cgs_model* model, uint32_t mesh) {
    if (model == nullptr || mesh >= ModelMeshCount(model)) return 0;
    return 0;
}

bool ModelMeshBounds(const vqd::cgs_model* model, uint32_t mesh, ModelMeshBox* /*out*/) {
    if (model == nullptr || mesh >= ModelMeshCount(model)) return false;
    return false;
}

namespace {

uint32_t DrawSections(const vqd::cgs_model* model, const float (*palette)[16], uint32_t blendBits) {
    if (model == nullptr || palette == nullptr) return 0;
    uint32_t drawn = 0;
    const uint32_t meshes = ModelMeshCount(model);
    for (uint32_t m = 0; m < meshes; ++m) {
        ModelMeshSection sections[kModelSectionsPerMesh];
        const uint32_t n = ModelMeshSections(model, m, sections);
        for (uint32_t i = 0; i < n && i < kModelSectionsPerMesh; ++i) {
            const ModelMeshSection& s = sections[i];
            if (blendBits != 0 && (s.materialFlags & blendBits) == 0) continue;
            if (s.nodes != nullptr)
                vqd::gs_upload_matrix_palette(palette, s.nodes, s.nodeCount, 0);
            else
                vqd::gs_set_world_matrix_transposed(palette[s.node]);
            vqd::gs_draw_indexed_vb(s.buffers, s.primitive == 5 ? 1 : 0, s.vertexStart, s.vertexCount, s.indexStart,
                                    s.indexCount);
            ++drawn;
        }
    }
    return drawn;
}

}  // namespace

uint32_t DrawModelMeshes(const vqd::cgs_model* model, const float (*palette)[16]) {
    return DrawSections(model, palette, 0);
}

uint32_t DrawRigidModel(const RigidModelDraw& request) {
    const vqd::gs_model_draw_record& context = vqd::gs_thread_draw_record();
    t_lastDraw = request;
    t_lastDraw.detail = context.detail;
    t_lastDraw.shaderTime = context.shader_time;
    t_lastDraw.blendState = context.blend_state;
    ++t_drawCount;
    return DrawSections(request.model, request.palette, request.blendBits);
}

const RigidModelDraw& LastRigidModelDraw() { return t_lastDraw; }
uint32_t RigidModelDrawCount() { return t_drawCount; }
