// How the chase's boats and obstacles draw a stage mesh by material group: the parts whose material
// attribute holds either of the group's bits (a group names both variants of a pass, 0x11 the opaque ones; a part's
// material carries one of them), with one blend mode; group 0 is every part; and the three translucent groups.
// Given node matrices (of a mesh with node access), each part's items take their own node's matrix;
// otherwise they draw with the current world matrix.
#pragma once

#include <cstdint>

#include "engine/gs/gs_render.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

using BcNodeMatrices = const float (*)[4][4];

inline void BcDrawPart(IStagePartMesh* mesh, uint32_t part, BcNodeMatrices nodes) {
    IStagePartNodeMesh* posed = nodes != nullptr ? StagePartNodeMeshOf(mesh) : nullptr;
    if (posed != nullptr)
        posed->DrawPartItemsWithNodes(part, nodes);
    else
        mesh->DrawPartItems(part);
}

inline void BcDrawMeshGroups(IStagePartMesh* mesh, uint16_t group, int32_t blend, BcNodeMatrices nodes = nullptr) {
    if (mesh == nullptr) return;
    StagePartsSetBlendMode(blend);
    for (uint32_t p = 0; p < mesh->PartCount(); ++p) {
        if (group != 0 && (mesh->PartMaterialAttribute(p) & group) == 0) continue;
        mesh->ApplyPartMaterial(p);
        BcDrawPart(mesh, p, nodes);
    }
}

// True when some part of the mesh belongs to the group (either of its variants' bits).
inline bool BcMeshHasGroup(const IStagePartMesh* mesh, uint16_t group) {
    if (mesh == nullptr) return false;
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & group) != 0) return true;
    return false;
}

// The shadow-map caster draw: the parts of pass groups 17 and 34, with the caster's own shaders (no
// material of their own).
inline void BcDrawCasterGroups(IStagePartMesh* mesh, BcNodeMatrices nodes = nullptr) {
    if (mesh == nullptr) return;
    for (uint16_t group : {uint16_t(0x11), uint16_t(0x22)})
        for (uint32_t p = 0; p < mesh->PartCount(); ++p)
            if ((mesh->PartMaterialAttribute(p) & group) != 0) BcDrawPart(mesh, p, nodes);
}

// Each of the three translucent groups in its own blend and colour-write mode.
inline void BcDrawTranslucentGroups(IStagePartMesh* mesh, BcNodeMatrices nodes = nullptr) {
    if (mesh == nullptr) return;
    struct Group {
        uint16_t flags;
        int32_t blend, colorWrite;
    };
    constexpr Group kGroups[3] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
    for (const Group& g : kGroups) {
        StagePartsSetColorWriteMode(g.colorWrite);
        BcDrawMeshGroups(mesh, g.flags, g.blend, nodes);
    }
}
