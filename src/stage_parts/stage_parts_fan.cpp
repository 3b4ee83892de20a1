#include "src/stage_parts/stage_parts_fan.h"

#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_fan {

constexpr StagePartMaterialGroup kOpaqueGroups[] = {{0x11, 0, 0}};
constexpr StagePartMaterialGroup kSortGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
constexpr StagePartMaterialGroup kGlareGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}, {0x8800, 1, 2}};

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

}  // namespace stage_parts_fan
}  // namespace

CStagePartsEleFanModel::~CStagePartsEleFanModel() { vqd::heap_free(m_palette); }

void CStagePartsEleFanModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    // Placement, mesh and the two nearest lights as every simple-draw copy takes them; the bounds follow.
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    m_swingAngle = kFanSwingLimit;
    m_swingSpeed = 0;
    m_swingDirection = 1;
    m_pauseCounter = 0;
    m_nodes = StagePartNodeMeshOf(mesh);
    vqd::heap_free(m_palette);
    m_palette = nullptr;
    const uint32_t nodeCount = m_nodes != nullptr ? m_nodes->NodeCount() : 0;
    if (nodeCount != 0) {
        m_palette = static_cast<float(*)[4][4]>(
            vqd::heap_alloc_aligned_tagged(size_t(nodeCount) * sizeof(float[4][4]), 64, "src/stage_parts_electric_fan", __LINE__));
        if (m_palette != nullptr)
            for (uint32_t i = 0; i < nodeCount; ++i) stage_parts_fan::Identity(m_palette[i]);
    }
    // The swinging head and the blades reach beyond the mesh's resting box.
    for (int i = 0; i < 4; ++i) m_halfExtents[i] *= 2.0f;
    m_bladeNode = m_nodes != nullptr ? m_nodes->FindNode(kFanBladeNodeName) : -1;
}

void CStagePartsEleFanModel::Update() {
    m_bladeAngle += kFanBladeStep;
    if (m_bladeAngle > 0xFFFF) m_bladeAngle -= 0x10000;
    if (m_pauseCounter != 0 && m_swingSpeed == 0) {
        --m_pauseCounter;  // the head rests at the end of its swing
        return;
    }
    m_swingSpeed += m_swingDirection;
    if (m_swingSpeed * m_swingDirection > kFanSwingMaxSpeed) {
        m_swingSpeed = m_swingDirection * kFanSwingMaxSpeed;
        // Past the end of the swing: brake towards a stop beyond it, then rest.
        if (m_swingAngle * m_swingDirection > kFanSwingLimit) {
            m_swingDirection = -m_swingDirection;
            m_pauseCounter = kFanRestFrames;
        }
    }
    m_swingAngle += m_swingSpeed;
}

void CStagePartsEleFanModel::ClipSetup() {
    // Placement, then the head's swing about its own vertical axis.
    float placed[4][4];
    StagePartsPlacementMatrix(placed, m_rotation, m_position);
    vqd::MatrixRotateY16(m_matrix, placed, m_swingAngle);
    if (m_nodes != nullptr && m_palette != nullptr) {
        StagePartNodePose blades;
        uint32_t poses = 0;
        if (m_bladeNode >= 0) {
            // The blades turn about their own Z axis.
            blades.node = uint32_t(m_bladeNode);
            blades.hasRotation = 1;
            const int32_t half = m_bladeAngle / 2;
            blades.rotation[0] = 0.0f;
            blades.rotation[1] = 0.0f;
            blades.rotation[2] = vqd::angle16_sin(half);
            blades.rotation[3] = vqd::angle16_cos(half);
            poses = 1;
        }
        m_nodes->CalcNodeMatrices(m_matrix, &blades, poses, m_palette);
    }
    UpdateVisibility();
}

void CStagePartsEleFanModel::DrawGroupsWithNodes(const StagePartMaterialGroup* groups, uint32_t count) {
    for (uint32_t g = 0; g < count; ++g) StagePartsDrawGroup(m_mesh, groups[g], kGroupApplyMaterial, m_nodes, m_palette);
}

void CStagePartsEleFanModel::DrawOpaque() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    DrawGroupsWithNodes(stage_parts_fan::kOpaqueGroups, 1);
}

void CStagePartsEleFanModel::DrawSort() {
    // The sorted pass draws the translucent groups whatever the visibility test said.
    if (m_mesh == nullptr) return;
    BindLights();
    DrawGroupsWithNodes(stage_parts_fan::kSortGroups, 3);
}

void CStagePartsEleFanModel::DrawGlare() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    DrawGroupsWithNodes(stage_parts_fan::kGlareGroups, 4);
}

void CStagePartsEleFanModel::DrawLuminanceWithNodes() {
    // The self-lit parts (0x10) keep the modes of the plain ones and apply only their texture state.
    StagePartsSetShadowValues(0, 0);
    StagePartsDrawGroup(m_mesh, StagePartMaterialGroup{0x01, 0, 0}, kGroupNoMaterial, m_nodes, m_palette);
    StagePartsSetShadowValues(1, 0);
    StagePartsDrawGroup(m_mesh, StagePartMaterialGroup{0x10, 0, 0}, kGroupTextureOnly, m_nodes, m_palette);
}

void CStagePartsEleFanModel::DrawLuminance() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    DrawLuminanceWithNodes();
}

void CStagePartsEleFanModel::DrawSortLuminance() {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    DrawLuminanceWithNodes();
}
