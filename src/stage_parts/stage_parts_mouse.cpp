/*
 * Turns the points of a stage record into moving mice: the constructor gives each point a
 * MouseRecord, Update steps the records one by one, and the draw passes read them back. Both sides
 * share the record's matrix, which holds the placement from before the latest step, while heading
 * and tail swing reach the mesh through the node poses of DrawOpaque. SetupFromRecord attaches the
 * geometry first and then the render passes that the mesh's attribute word asks for.
 */
#include "src/stage_parts/stage_parts_mouse.h"

#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace {
namespace stage_parts_mouse {

constexpr StagePartMaterialGroup kOpaqueGroup = {0x11, 0, 0};
// Translucent groups blend by their pass bits: 0x44 adds with write mode 3, 0x08 with write mode 2.
constexpr StagePartMaterialGroup kSortGroups[] = {{0x22, 0, 0}, {0x44, 1, 3}, {0x08, 1, 2}};
constexpr StagePartMaterialGroup kGlareGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 0, 1}};

// The stage's collision handle, 0xFFFFFFFF without a stage or a loaded collision set.
uint32_t StageCollisionHandle() {
    if (g_pActionManager == nullptr) return 0xFFFFFFFFu;
    const auto* stage = dynamic_cast<const CActionStage*>(g_pActionManager->GetById(7));
    // A missing action 7 and one of another class both end here as null, because dynamic_cast
    // passes null through.
    return stage != nullptr ? uint32_t(stage->m_collisionHandle) : 0xFFFFFFFFu;
}

// Builds a unit quaternion (x, y, z, w) from half the angle: a quarter turn of 16384 gives 8192,
// so y and w are both about 0.707.
void PoseAboutY(StagePartNodePose& pose, int32_t node, int32_t angle) {
    pose.node = uint32_t(node);
    pose.hasRotation = 1;
    pose.rotation[0] = 0.0f;
    pose.rotation[1] = vqd::angle16_sin(angle / 2);
    pose.rotation[2] = 0.0f;
    pose.rotation[3] = vqd::angle16_cos(angle / 2);
}

}  // namespace stage_parts_mouse
}  // namespace

CStagePartsMouseGeometry::CStagePartsMouseGeometry(IStagePartMesh* mesh, const StagePartRecord* record) : m_mesh(mesh) {
    const uint32_t points = record != nullptr ? record->pointCount : 0;
    // Only 32 mice exist; further points are not read.
    m_count = points < kMouseMax ? points : kMouseMax;
    m_nodes = StagePartNodeMeshOf(mesh);
    const uint32_t nodeCount = m_nodes != nullptr ? m_nodes->NodeCount() : 0;
    // One palette serves all the mice, so it has to be recalculated before each mouse is drawn. It
    // stays null for a mesh without nodes, and DrawOpaque then uses the plain world matrix.
    if (nodeCount != 0)
        m_palette = static_cast<float(*)[4][4]>(
            vqd::heap_alloc_aligned_tagged(size_t(nodeCount) * sizeof(float[4][4]), 64, "src/stage_parts", __LINE__));
    for (uint32_t i = 0; i < m_count; ++i) {
        MouseRecord& m = m_mice[i];
        GetPartPointPosition(record, m.position, i);
        GetPartPointRotation(record, m.rotation, i);
        // Staggers the tails: mice 0, 1 and 2 start at 0, 2048 and 4096. From mouse 3 on, the
        // first update already reaches the limit, so those tails swing in step.
        m.wag = int32_t(i) * kMouseWagStep;
        m.wagStep = kMouseWagStep;
        m.headOffset = kMouseHeadOffset;
        m.heading = Random15();
        m.speed = kMouseSpeed;
        for (int32_t n = 0; n < 3; ++n) m.nodes[n] = m_nodes != nullptr ? m_nodes->FindNode(kMouseNodeNames[n]) : -1;
        // The lights are looked up once, at the starting point; later steps keep these ids.
        m.lightCount = StagePartsFindNearestLights(m.position, m.lightIds);
        StagePartsPlacementMatrix(m.matrix, m.rotation, m.position);
    }
}

CStagePartsMouseGeometry::~CStagePartsMouseGeometry() { vqd::heap_free(m_palette); }

void CStagePartsMouseGeometry::UpdateMouse(MouseRecord& m) {
    // Built before the move, so the drawn placement trails the position by one update. It carries
    // the record's rotation, not the heading.
    StagePartsPlacementMatrix(m.matrix, m.rotation, m.position);
    const ct::vec4 old{m.position[0], m.position[1], m.position[2], 0.0f};
    m.position[0] += m.speed * vqd::angle16_sin(m.heading);
    m.position[2] += m.speed * vqd::angle16_cos(m.heading);
    m.wag += m.wagStep;
    // The swing runs 0, 2048, 4096, 6144, 8192 and then back down to -8192, a full cycle of 16
    // updates. Subtracting 1 makes landing exactly on the limit reverse the step at once;
    // otherwise the tail would rest there for an extra update.
    if (m.wag > kMouseWagLimit - 1) {
        m.wag = kMouseWagLimit;
        m.wagStep = -m.wagStep;
    } else if (m.wag < -(kMouseWagLimit - 1)) {
        m.wag = -kMouseWagLimit;
        m.wagStep = -m.wagStep;
    }
    // Follow the ground of the stage's own collision within 100 below; without ground keep the height.
    const ct::vec4 here{m.position[0], m.position[1], m.position[2], 0.0f};
    // The probe starts at the mouse's own height, so rising ground is found only while it is still
    // below that. The lift of 0.05 leaves room for this, as one step covers just 0.01.
    const ct::vec4 below{m.position[0], m.position[1] - kMouseGroundProbe, m.position[2], 0.0f};
    ct::hit_result hit{};
    const uint32_t stageHandle = stage_parts_mouse::StageCollisionHandle();
    if (stageHandle != 0xFFFFFFFFu && ct::segment_cast_handle(&hit, ct::make_segment(here, below, 0.0f), 0xFFFFFFFFu, stageHandle) != 0)
        m.position[1] = hit.point.y + kMouseGroundLift;
    // A blocked step is undone; the heading never changes, so a mouse at a wall stays pressed to it.
    const ct::vec4 moved{m.position[0], m.position[1], m.position[2], 0.0f};
    // This cast runs after the ground correction, so it tests the slanted path actually taken, and
    // undoing it must restore the height as well.
    ct::hit_result block{};
    if (ct::segment_cast(&block, ct::make_segment(old, moved, 0.0f), kMouseBlockMask) != 0) {
        m.position[0] = old.x;
        m.position[1] = old.y;
        m.position[2] = old.z;
    }
}

void CStagePartsMouseGeometry::Update() {
    for (uint32_t i = 0; i < m_count; ++i) UpdateMouse(m_mice[i]);
}

void CStagePartsMouseGeometry::DrawOpaque() {
    if (m_mesh == nullptr) return;
    for (uint32_t i = 0; i < m_count; ++i) {
        const MouseRecord& m = m_mice[i];
        StagePartsBindLights(m.position, m.lightIds, m.lightCount);
        if (m_nodes != nullptr && m_palette != nullptr) {
            StagePartNodePose poses[3];
            uint32_t count = 0;
            // Each node gets the full heading plus its own offset: with heading 4096 and wag
            // -2048, the head turns to 6144, the body to 4096 and the tail to 2048.
            const int32_t angles[3] = {m.headOffset + m.heading, m.heading, m.wag + m.heading};
            for (int32_t n = 0; n < 3; ++n)
                if (m.nodes[n] >= 0) stage_parts_mouse::PoseAboutY(poses[count++], m.nodes[n], angles[n]);
            m_nodes->CalcNodeMatrices(m.matrix, poses, count, m_palette);
            StagePartsDrawGroup(m_mesh, stage_parts_mouse::kOpaqueGroup, kGroupApplyMaterial, m_nodes, m_palette);
        } else {
            StagePartsSetWorldMatrix(m.matrix);
            StagePartsDrawGroup(m_mesh, stage_parts_mouse::kOpaqueGroup, kGroupApplyMaterial);
        }
    }
}

void CStagePartsMouseGeometry::DrawSort() {
    if (m_mesh == nullptr) return;
    for (uint32_t i = 0; i < m_count; ++i) {
        const MouseRecord& m = m_mice[i];
        StagePartsBindLights(m.position, m.lightIds, m.lightCount);
        // These groups take the placement matrix alone, so neither heading nor tail swing affects
        // them.
        StagePartsSetWorldMatrix(m.matrix);
        for (const StagePartMaterialGroup& g : stage_parts_mouse::kSortGroups) StagePartsDrawGroup(m_mesh, g, kGroupApplyMaterial);
    }
}

void CStagePartsMouseGeometry::DrawGlare() {
    if (m_mesh == nullptr) return;
    for (uint32_t i = 0; i < m_count; ++i) {
        const MouseRecord& m = m_mice[i];
        StagePartsBindLights(m.position, m.lightIds, m.lightCount);
        StagePartsSetWorldMatrix(m.matrix);
        for (const StagePartMaterialGroup& g : stage_parts_mouse::kGlareGroups) StagePartsDrawGroup(m_mesh, g, kGroupApplyMaterial);
    }
}

void CStagePartsMouse::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr) return;
    m_geometry = new CStagePartsMouseGeometry(mesh, record);
    AttachStagePartGeometry(this, m_geometry);
    const uint32_t word = mesh->AttributeWord();
    // The tests are independent, so a mesh with several bits gets several passes; the opaque bit
    // also brings the luminance pass.
    if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaqueAlways>(this);
        AttachStagePartRender<CStagePartsRenderLuminanceAlways>(this);
    }
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlareAlways>(this);
}
