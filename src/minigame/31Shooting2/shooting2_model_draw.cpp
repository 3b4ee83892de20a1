#include "src/minigame/31Shooting2/shooting2_model_draw.h"

#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "src/entity/model_meshes.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace MGShooting {

bool MGShooting2PoseModel(const IStagePartMesh* model, const float* world) {
    const vqd::cgs_model* m = model != nullptr ? model->Model() : nullptr;
    if (m == nullptr || world == nullptr || m->nodes == nullptr || m->node_count == 0) return false;
    vqd::gs_matrix44* nodes = vqd::gs_node_scratch();
    if (nodes == nullptr || m->node_count > vqd::kPaletteStagingMatrices) return false;
    // The lit draw draws the whole model under the one world matrix: every node stands there.
    for (uint32_t i = 0; i < m->node_count; ++i) std::memcpy(nodes[i], world, sizeof(vqd::gs_matrix44));
    vqd::gs_model_calc_node_matrices(m, nodes, nodes);
    return true;
}

uint32_t MGShooting2DrawModelMeshes(const IStagePartMesh* model) {
    const vqd::cgs_model* m = model != nullptr ? model->Model() : nullptr;
    if (m == nullptr) return 0;
    // The scratch holds a fixed number of matrices: a model with more nodes would read past it.
    vqd::gs_matrix44* nodes = vqd::gs_node_scratch();
    if (nodes == nullptr || m->node_count > vqd::kPaletteStagingMatrices) return 0;
    return DrawModelMeshes(m, nodes);
}

}  // namespace MGShooting
