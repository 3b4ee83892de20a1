#include "src/stage_parts/stage_parts_mesh.h"

#include "src/stage/stage_block_part_mesh.h"

namespace {
namespace stage_parts_mesh_lookup {
StageMeshLookup g_lookup = nullptr;
}  // namespace stage_parts_mesh_lookup
}  // namespace

IStagePartMesh* FindStageMeshById(CActionStage* stage, uint16_t id, stage::CStageArea* area) {
    // Without an installed look-up the parts find their meshes in the blocks of the area being placed.
    StageMeshLookup lookup = stage_parts_mesh_lookup::g_lookup;
    return lookup != nullptr ? lookup(stage, id, area) : stage::StageFindPartMesh(stage, id, area);
}

StageMeshLookup SetStageMeshLookup(StageMeshLookup lookup) {
    StageMeshLookup previous = stage_parts_mesh_lookup::g_lookup;
    stage_parts_mesh_lookup::g_lookup = lookup;
    return previous;
}
