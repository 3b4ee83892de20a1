/*
 * Runs a wall screen whose picture follows three scenario flags. Update turns the flags into
 * m_state and m_textureIndex and, during the zoom, shrinks the texture rectangle. ClipSetup fills
 * the node palette through which the mesh's material groups are drawn, while the photo is a
 * separate quad in world space. In the blank state the draws return at once.
 */
#include "src/stage_parts/stage_parts_monitor.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/texture_handle.h"
#include "src/fighter/name_key.h"
#include "src/mission/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_monitor {

constexpr StagePartMaterialGroup kOpaqueGroup = {0x11, 0, 0};
// DrawSort walks this array front to back, so its order is the draw order. DrawSortLuminance draws
// 0x02 and 0x20 as two groups instead of 0x22, because each gets its own shadow values there.
constexpr StagePartMaterialGroup kSortGroups[] = {{0x22, 0, 0}, {0x44, 1, 3}, {0x08, 1, 2}};
constexpr uint32_t kQuadColour = 0xff808080u;
constexpr uint32_t kQuadColour2 = 0x00ffffffu;

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

}  // namespace stage_parts_monitor
}  // namespace

CStagePartsMonitorGeometry::CStagePartsMonitorGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {
    // The centre of the box is also the reference point for the light search, so it has to be read
    // first. Without a mesh the search starts from the origin.
    if (mesh != nullptr) mesh->GetBoundingBox(m_lightReference, m_halfExtents);
    m_lightCount = StagePartsFindNearestLights(m_lightReference, m_lightIds);
    for (int32_t i = 0; i < 3; ++i) {
        uint8_t key[32];
        MakeNameKey(key, kMonitorTextureNames[i]);
        const int32_t t = vqd::gs_find_resource_by_key(key, 0);
        // A failed look-up is stored as 0, the value that slot 3, the no-photo slot, keeps from
        // its initialiser, so a missing photo is bound just like no photo.
        m_textures[i] = t < 0 ? 0 : t;
    }
    m_nodes = StagePartNodeMeshOf(mesh);
    const uint32_t nodeCount = m_nodes != nullptr ? m_nodes->NodeCount() : 0;
    if (nodeCount != 0) {
        // One matrix per node, owned by this object and released in the destructor. The identities
        // hold until ClipSetup computes the real matrices.
        m_palette = static_cast<float(*)[4][4]>(
            vqd::heap_alloc_aligned_tagged(size_t(nodeCount) * sizeof(float[4][4]), 64, "src/stage_parts_monitor", __LINE__));
        if (m_palette != nullptr)
            for (uint32_t i = 0; i < nodeCount; ++i) stage_parts_monitor::Identity(m_palette[i]);
    }
    for (int32_t i = 0; i < 3; ++i) CScenarioState::FindGroupByName(kMonitorFlagNames[i], &m_flagGroups[i], &m_flagBits[i]);
}

CStagePartsMonitorGeometry::~CStagePartsMonitorGeometry() { vqd::heap_free(m_palette); }

void CStagePartsMonitorGeometry::ResetRectangle() {
    m_uMin = 0.0f;
    m_uMax = 1.0f;
    m_vMin = 0.0f;
    m_vMax = 1.0f;
    m_zoomCounter = 0;
}

bool CStagePartsMonitorGeometry::ZoomStep() {
    // Each step narrows the rectangle by about 0.0957 in both directions (0.0767 + 0.0190 in u,
    // 0.0679 + 0.0279 in v), so the zoom does not stretch the picture. From the full rectangle the
    // limits are met at about the seventh step, for example 0.537 / 0.0767 = 7, with a window
    // about 0.33 wide and high.
    m_uMin += 0.07671428f;
    m_vMin += 0.06785714f;
    m_uMax -= 0.01899999f;
    m_vMax -= 0.02785714f;
    // One limit is enough to end the zoom. The rectangle is reset at once because Update switches
    // to the third photo in the same frame, and that one is shown whole.
    if (m_uMin >= 0.537f || m_vMin >= 0.475f || m_uMax <= 0.867f || m_vMax <= 0.805f) {
        ResetRectangle();
        return true;
    }
    return false;
}

void CStagePartsMonitorGeometry::Update() {
    // A group that was not found (-1) reads as a clear flag.
    const auto set = [this](int32_t i) { return CScenarioState::TestFlag(m_flagGroups[i], m_flagBits[i], 1) != 0; };
    // The highest flag wins. Photo 3 is kept once it has been reached; without that test the zoom
    // would start again on the next frame. If flag 2 is cleared and set again later, the zoom
    // replays.
    if (set(2)) {
        if (m_state != kMonitorPhoto3) m_state = kMonitorZooming;
    } else if (set(1)) {
        m_state = kMonitorPhoto2;
    } else if (set(0)) {
        m_state = kMonitorPhoto1;
    } else {
        m_state = kMonitorBlank;
    }
    switch (m_state) {
    case kMonitorBlank:
        m_textureIndex = kMonitorNoTexture;
        break;
    case kMonitorPhoto1:
        m_textureIndex = 0;
        break;
    case kMonitorPhoto2:
        m_textureIndex = 1;
        break;
    case kMonitorZooming:
        m_textureIndex = 1;
        if (ZoomStep()) {
            m_state = kMonitorPhoto3;
            m_textureIndex = 2;
        }
        break;
    default:
        m_textureIndex = 2;
        break;
    }
}

void CStagePartsMonitorGeometry::ClipSetup() {
    for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) WriteDrawNodeDepth(camera, m_depth);
    // The depth is written before this exit, so the draw nodes receive it even for a mesh without
    // nodes.
    if (m_nodes == nullptr || m_palette == nullptr) return;
    float top[4][4];
    stage_parts_monitor::Identity(top);
    top[3][0] = 0.01f;
    m_nodes->CalcNodeMatrices(top, nullptr, 0, m_palette);
}

void CStagePartsMonitorGeometry::BuildQuad(MonitorVertex out[4]) const {
    // Strip order: top and bottom at z = 2.16, then top and bottom at z = -2.16, giving two
    // triangles. u grows towards negative z and v grows downwards, so (m_uMin, m_vMin) belongs to
    // the corner at y = 3.86, z = 2.16.
    const float corners[4][3] = {{-5.075f, 3.86f, 2.16f}, {-5.175f, 1.5f, 2.16f}, {-5.075f, 3.86f, -2.16f}, {-5.17f, 1.5f, -2.16f}};
    const float uvs[4][2] = {{m_uMin, m_vMin}, {m_uMin, m_vMax}, {m_uMax, m_vMin}, {m_uMax, m_vMax}};
    for (int32_t i = 0; i < 4; ++i) {
        std::memcpy(out[i].position, corners[i], sizeof out[i].position);
        out[i].normal[0] = 1.0f;
        out[i].normal[1] = 0.0f;
        out[i].normal[2] = 0.0f;
        out[i].colour = stage_parts_monitor::kQuadColour;
        out[i].colour2 = stage_parts_monitor::kQuadColour2;
        out[i].uv[0] = uvs[i][0];
        out[i].uv[1] = uvs[i][1];
    }
}

void CStagePartsMonitorGeometry::DrawOpaque() {
    if (m_mesh == nullptr || m_state == kMonitorBlank) return;
    StagePartsBindLights(m_lightReference, m_lightIds, m_lightCount);
    StagePartsDrawGroup(m_mesh, stage_parts_monitor::kOpaqueGroup, kGroupApplyMaterial, m_nodes, m_palette);
    float identity[4][4];
    stage_parts_monitor::Identity(identity);
    // The quad's corners are already world coordinates, so it is drawn with an identity matrix and
    // not with the node palette.
    StagePartsSetWorldMatrix(identity);
    // An index outside 0..3 falls back to the no-photo slot, which keeps the array read in range.
    const int32_t index = m_textureIndex >= 0 && m_textureIndex < 4 ? m_textureIndex : kMonitorNoTexture;
    vqd::gs_set_texture(uint32_t(m_textures[index]));
    MonitorVertex quad[4];
    BuildQuad(quad);
    vqd::gs_draw_strip_up(quad, 4, sizeof(MonitorVertex));
    StagePartsTraceEvent("screen", index);
}

void CStagePartsMonitorGeometry::DrawSort() {
    if (m_mesh == nullptr || m_state == kMonitorBlank) return;
    StagePartsBindLights(m_lightReference, m_lightIds, m_lightCount);
    for (const StagePartMaterialGroup& g : stage_parts_monitor::kSortGroups)
        StagePartsDrawGroup(m_mesh, g, kGroupApplyMaterial, m_nodes, m_palette);
}

void CStagePartsMonitorGeometry::DrawSortLuminance() {
    if (m_mesh == nullptr || m_state == kMonitorBlank) return;
    StagePartsBindLights(m_lightReference, m_lightIds, m_lightCount);
    StagePartsSetShadowValues(0, 0);
    StagePartsDrawGroup(m_mesh, StagePartMaterialGroup{0x02, 0, 0}, kGroupApplyMaterial, m_nodes, m_palette);
    StagePartsSetShadowValues(1, 0);
    StagePartsDrawGroup(m_mesh, StagePartMaterialGroup{0x20, 0, 0}, kGroupApplyMaterial, m_nodes, m_palette);
}

// The record is not used: the quad's corners are fixed and the mesh is drawn where its nodes put
// it. Without a mesh, m_geometry stays null and nothing is attached.
void CStagePartsMonitor::SetupFromRecord(uint16_t id, StagePartRecord*) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr) return;
    m_geometry = new CStagePartsMonitorGeometry(mesh);
    AttachStagePartGeometry(this, m_geometry);
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
    AttachStagePartRender<CStagePartsRenderSort>(this);
    AttachStagePartRender<CStagePartsRenderOpaque>(this);
    AttachStagePartRender<CStagePartsRenderLuminance>(this);
    AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    AttachStagePartRender<CStagePartsRenderGlare>(this);
}
