#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_mesh_lookup {
StageMeshLookup g_lookup = nullptr;
}  // namespace stage_parts_mesh_lookup
}  // namespace

IStagePartMesh* FindStageMeshById(CActionStage* stage, uint16_t id, stage::CStageArea* area) {
    StageMeshLookup lookup = stage_parts_mesh_lookup::g_lookup;
    return lookup != nullptr ? lookup(stage, id, area) : nullptr;
}

StageMeshLookup SetStageMeshLookup(StageMeshLookup lookup) {
    StageMeshLookup previous = stage_parts_mesh_lookup::g_lookup;
    stage_parts_mesh_lookup::g_lookup = lookup;
    return previous;
}
