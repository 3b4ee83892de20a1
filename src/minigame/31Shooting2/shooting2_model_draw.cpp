#include "src/minigame/31Shooting2/shooting2_model_draw.h"

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/entity/model_meshes.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace MGShooting {

bool MGShooting2PoseModel(const IStagePartMesh* model, const float* world) {
    const vqd::cgs_model* m = model != nullptr ? model->Model() : nullptr;
    if (m == nullptr || world == nullptr || m->nodes == nullptr || m->node_count == 0) return false;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return false;
    stack->load(world);
    // Null when the model has more nodes than the scratch holds.
    vqd::gs_matrix44* nodes = vqd::gs_model_calc_node_world(m, nullptr);
    stack->pop();
    if (nodes == nullptr) return false;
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
