// How the chase's boats and obstacles draw a stage mesh by material group: the parts whose material
// attribute holds all the group's flags, with one blend mode; and the three translucent groups in order.
#pragma once

#include <cstdint>

#include "engine/gs/gs_render.h"
#include "src/stage_parts/stage_parts_mesh.h"

inline void BcDrawMeshGroups(IStagePartMesh* mesh, uint16_t group, int32_t blend) {
    if (mesh == nullptr) return;
    vqd::gs_set_blend_mode(blend);
    for (uint32_t p = 0; p < mesh->PartCount(); ++p) {
        if ((mesh->PartMaterialAttribute(p) & group) != group) continue;
        mesh->ApplyPartMaterial(p);
        mesh->DrawPartItems(p);
    }
}

// True when some part of the mesh holds all the group's flags.
inline bool BcMeshHasGroup(const IStagePartMesh* mesh, uint16_t group) {
    if (mesh == nullptr) return false;
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & group) == group) return true;
    return false;
}

inline void BcDrawTranslucentGroups(IStagePartMesh* mesh) {
    BcDrawMeshGroups(mesh, 0x22, 0);
    BcDrawMeshGroups(mesh, 0x44, 1);
    BcDrawMeshGroups(mesh, 0x08, 1);
}
