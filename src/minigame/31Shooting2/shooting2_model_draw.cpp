#include "src/minigame/31Shooting2/shooting2_model_draw.h"

#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "src/entity/model_meshes.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace MGShooting {

uint32_t MGShooting2DrawModelMeshes(const IStagePartMesh* model) {
    const vqd::cgs_model* m = model != nullptr ? model->Model() : nullptr;
    if (m == nullptr) return 0;
    // The scratch holds a fixed number of matrices: a model with more nodes would read past it.
    vqd::gs_matrix44* nodes = vqd::gs_node_scratch();
    if (nodes == nullptr || m->node_count > vqd::kPaletteStagingMatrices) return 0;
    return DrawModelMeshes(m, nodes);
}

}  // namespace MGShooting
