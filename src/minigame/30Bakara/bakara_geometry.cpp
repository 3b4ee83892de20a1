#include "src/minigame/30Bakara/bakara_geometry.h"

#include <cmath>

#include "engine/gs/state_packets.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/scene/shadow_map.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

namespace {

bool BakaraMeshHas(IStagePartMesh* mesh, uint32_t bits) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p)
        if ((mesh->PartMaterialAttribute(p) & bits) != 0) return true;
    return false;
}

// The unit quaternion (x, y, z, w) of the rotation in the matrix's rows (scale taken out first).
void BakaraRowsToQuat(const float r[3][3], float q[4]) {
    const float trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (r[1][2] - r[2][1]) / s;
        q[1] = (r[2][0] - r[0][2]) / s;
        q[2] = (r[0][1] - r[1][0]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
        q[3] = (r[1][2] - r[2][1]) / s;
        q[0] = 0.25f * s;
        q[1] = (r[1][0] + r[0][1]) / s;
        q[2] = (r[2][0] + r[0][2]) / s;
    } else if (r[1][1] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
        q[3] = (r[2][0] - r[0][2]) / s;
        q[0] = (r[1][0] + r[0][1]) / s;
        q[1] = 0.25f * s;
        q[2] = (r[2][1] + r[1][2]) / s;
    } else {
        const float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
        q[3] = (r[0][1] - r[1][0]) / s;
        q[0] = (r[2][0] + r[0][2]) / s;
        q[1] = (r[2][1] + r[1][2]) / s;
        q[2] = 0.25f * s;
    }
}

}  // namespace

int32_t CStagePartsBakaraGeometry::IsVisible(int32_t) { return visible; }

void CStagePartsBakaraGeometry::DrawParts(uint32_t bits) {
    for (uint32_t p = 0; p < m_mesh->PartCount(); ++p) {
        if ((m_mesh->PartMaterialAttribute(p) & bits) == 0) continue;
        m_mesh->ApplyPartMaterial(p);
        StagePartsDrawPartItems(m_mesh, p);
    }
}

// The table's objects are lit by the stage lights nearest the point their owner gives.
void CStagePartsBakaraGeometry::BindLightsAtPoint() {
    uint16_t ids[2];
    const int32_t count = StagePartsFindNearestLights(lightPoint, ids);
    StagePartsBindLights(lightPoint, ids, count);
}

void CStagePartsBakaraGeometry::AddShadowCaster() {
    if (!Drawn() || shadow == 0) return;
    float centre[4], half[4];
    m_mesh->GetBoundingBox(centre, half);
    // The box's centre in the world, its half extents along the matrix's three (scaled) axes.
    float bounds[3][4] = {};
    float axes[3][3];
    for (int c = 0; c < 3; ++c)
        bounds[0][c] = centre[0] * world[0][c] + centre[1] * world[1][c] + centre[2] * world[2][c] + world[3][c];
    for (int r = 0; r < 3; ++r) {
        const float len = std::sqrt(world[r][0] * world[r][0] + world[r][1] * world[r][1] + world[r][2] * world[r][2]);
        bounds[1][r] = half[r] * len;
        for (int c = 0; c < 3; ++c) axes[r][c] = len > 0.0f ? world[r][c] / len : (r == c ? 1.0f : 0.0f);
    }
    bounds[0][3] = std::sqrt(bounds[1][0] * bounds[1][0] + bounds[1][1] * bounds[1][1] + bounds[1][2] * bounds[1][2]);
    BakaraRowsToQuat(axes, bounds[2]);
    CShadowMap::AddCasterBoundsOriented(bounds, 1);
}

void CStagePartsBakaraGeometry::DrawMasked() {
    if (!Drawn() || shadow == 0) return;
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    // The shadow layer's caster shaders for the thread's light set: the skinned pair for a model that asks
    // for it, else the rigid one, each with the layer's shared word (the shadow map keeps them in the mesh
    // selector table each time it sets up a layer). The parts draw without their materials, which would
    // bind their own shaders.
    const vqd::cgs_model* model = m_mesh->Model();
    const uint32_t set = vqd::gs_render_state().light_set % vqd::kGsLightSets;
    const int32_t skinned = model != nullptr && model->shadow_selector != 0 ? 1 : 0;
    vqd::gs_mesh_set_selector(g_MeshShadowSelectors.caster[set][skinned] | g_MeshShadowSelectors.casterBase[set]);
    StagePartsTraceEvent("caster selector", skinned);
    for (uint32_t bits : {0x11u, 0x22u})
        for (uint32_t p = 0; p < m_mesh->PartCount(); ++p)
            if ((m_mesh->PartMaterialAttribute(p) & bits) != 0) StagePartsDrawPartItems(m_mesh, p);
}

void CStagePartsBakaraGeometry::DrawOpaque() {
    if (!Drawn()) return;
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    // Group 1's own parts without the shadow map, then the 0x10 parts with it: the mesh's whole opaque draw
    // would take the 0x10 parts twice and queue the translucent ones beside the blended pass.
    StagePartsSetShadowValues(0, 0);
    if (BakaraMeshHas(m_mesh, 0x01)) {
        StagePartsSetBlendMode(0);
        StagePartsSetColorWriteMode(0);
        DrawParts(0x01);
    }
    StagePartsSetShadowValues(1, 0);
    if (!BakaraMeshHas(m_mesh, 0x10)) return;
    StagePartsSetBlendMode(0);
    DrawParts(0x10);
}

void CStagePartsBakaraGeometry::DrawLit() {
    if (!Drawn()) return;
    BindLightsAtPoint();
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    StagePartsSetBlendMode(0);
    DrawParts(0x11);
}

void CStagePartsBakaraGeometry::DrawBlended() {
    if (!Drawn()) return;
    BindLightsAtPoint();
    StagePartsSetWorldMatrix(world);
    const StagePartsNodePaletteScope nodes(m_mesh, world);
    struct Sub {
        uint32_t bits;
        int32_t blend, variant;
    };
    for (const Sub& s : {Sub{0x22, 0, 1}, Sub{0x44, 1, 3}, Sub{0x08, 1, 2}}) {
        if (!BakaraMeshHas(m_mesh, s.bits)) continue;
        StagePartsSetBlendMode(s.blend);
        // The setting's third value is the depth-stencil mode, as the shared stage-part draw sets it.
        StagePartsSetColorWriteMode(s.variant);
        DrawParts(s.bits);
    }
}

}  // namespace mng_bakara
