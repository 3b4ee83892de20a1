/*
 * Implements three stand-alone parts for checking a stage: a bouncing ball, a display of the stage
 * wind and a plain mesh. The ball and the wind display create their geometry and attach a fixed
 * set of render nodes in their constructors, move or aim it in Update and draw it with debug
 * primitives. The mesh part waits for SetupFromRecord, which looks the mesh up and picks render
 * nodes from its attribute word. Its draw methods each call Prepare first, because lights, world
 * matrix and node matrices have to be set before a group is drawn.
 */
#include "src/stage_parts/stage_parts_test.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "src/action/action_manager.h"
#include "src/scene/debug_primitive.h"
#include "src/stage/stage_wind.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_test_kinds {

constexpr int32_t kDebugBox = 0;
constexpr int32_t kDebugSphere = 13;
constexpr int32_t kDebugArrow = 14;
constexpr StagePartMaterialGroup kOpaqueGroup = {0x11, 0, 0};
constexpr StagePartMaterialGroup kSortGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};

// Matrices here keep the translation in row 3, so callers start from this and then fill m[3][0] to
// m[3][2].
void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// The nodes the ball and the wind display draw in: opaque, sorted, shadow map, luminance and glare.
void AttachDebugNodes(CStageParts* part) {
    AttachStagePartRender<CStagePartsRenderOpaqueAlways>(part);
    AttachStagePartRender<CStagePartsRenderSort>(part);
    AttachStagePartRender<CStagePartsRenderShadowAlways>(part);
    AttachStagePartRender<CStagePartsRenderLuminanceAlways>(part);
    AttachStagePartRender<CStagePartsRenderGlareAlways>(part);
}

}  // namespace stage_parts_test_kinds
}  // namespace

// ---- the ball

void CStagePartsBallGeometry::Update() {
    // Without an action manager the ball assumes 60 frames a second.
    const float f = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecondF : 60.0f;
    // Velocity is in units per frame, so the acceleration is divided by the frame rate squared: at
    // 60 it is about -0.0027 a frame. The position can then add the velocity without a time step.
    m_velocity[1] += -9.8f / (f * f);
    for (int i = 0; i < 3; ++i) m_position[i] += m_velocity[i];
    if (m_position[1] < kTestBallFloor) {
        // Putting the ball back on the floor before the velocity is reversed keeps it from
        // starting the next frame below the floor and turning round again.
        m_position[1] = kTestBallFloor;
        m_velocity[1] = -m_velocity[1];
    }
}

void CStagePartsBallGeometry::DrawOpaque() {
    StagePartsSetBlendMode(0);
    float m[4][4];
    stage_parts_test_kinds::Identity(m);
    for (int i = 0; i < 3; ++i) m[3][i] = m_position[i];
    DebugPrimitive(stage_parts_test_kinds::kDebugSphere, m);
}

CStagePartsBall::CStagePartsBall() {
    m_geometry = new CStagePartsBallGeometry();
    AttachStagePartGeometry(this, m_geometry);
    stage_parts_test_kinds::AttachDebugNodes(this);
}

// ---- the wind display

void CStagePartsWindDirGeometry::Update() {
    // With no stage wind the direction and power stay zero, and the scaling at the end then
    // shrinks the arrow's length to nothing.
    float w[3] = {0.0f, 0.0f, 0.0f};
    float power = 0.0f;
    if (g_pStageWind != nullptr) {
        const float* d = g_pStageWind->GetDirection();
        for (int i = 0; i < 3; ++i) w[i] = d[i];
        power = g_pStageWind->GetPower();
    }
    float m[4][4], yawed[4][4];
    stage_parts_test_kinds::Identity(m);
    m[3][1] = 2.0f;
    // The heading comes from x and z alone; the vertical part of the wind is added as a pitch
    // below.
    vqd::MatrixRotateY16(yawed, m, vqd::math_atan2_angle16(w[0], w[2]));
    // The pitch is measured against the horizontal length: a wind of (3, 1, 4) has a flat length
    // of 5, so the slope is 1 to 5.
    const float flat = std::sqrt(w[0] * w[0] + w[2] * w[2]);
    vqd::MatrixRotateX16(m_matrix, yawed, -vqd::math_atan2_angle16(w[1], flat));
    // Row 2 is the local Z axis, so only the length along the wind changes with the power; the
    // thickness and the position in row 3 stay as they are.
    for (int i = 0; i < 3; ++i) m_matrix[2][i] *= power;
}

void CStagePartsWindDirGeometry::DrawOpaque() {
    using namespace stage_parts_test_kinds;
    float arrow[4][4];
    std::memcpy(arrow, m_matrix, sizeof arrow);
    // Works on a copy, so the arrow sits one unit above the box while m_matrix stays unchanged for
    // the next draw.
    arrow[3][1] += 1.0f;
    DebugPrimitive(kDebugArrow, arrow);
    DebugPrimitive(kDebugBox, m_matrix);
    // Both loops run from -20 to 19, giving 1,600 posts one unit apart around the origin, each
    // drawn as its own primitive.
    for (int32_t i = -kWindGridHalf; i < kWindGridHalf; ++i)
        for (int32_t j = -kWindGridHalf; j < kWindGridHalf; ++j) {
            const float point[4] = {float(i), 0.5f, float(j), 0.0f};
            const float power = g_pStageWind != nullptr ? g_pStageWind->power.GetSwayAt(point) : 0.0f;
            float m[4][4];
            Identity(m);
            m[0][0] = 0.1f;
            // The post's height scale is the wind power at its point, so without a stage wind the
            // posts are flat.
            m[1][1] = power;
            m[2][2] = 0.1f;
            for (int k = 0; k < 3; ++k) m[3][k] = point[k];
            DebugPrimitive(kDebugBox, m);
        }
}

CStagePartsWindDir::CStagePartsWindDir() {
    m_geometry = new CStagePartsWindDirGeometry();
    AttachStagePartGeometry(this, m_geometry);
    stage_parts_test_kinds::AttachDebugNodes(this);
}

// ---- the plain mesh

CStagePartsTestMeshGeometry::CStagePartsTestMeshGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {
    // m_position still has its initial value, the origin, so these are the lights nearest to it.
    // Moving the part later does not choose new ones.
    m_lightCount = StagePartsFindNearestLights(m_position, m_lightIds);
    m_nodes = StagePartNodeMeshOf(mesh);
    const uint32_t nodeCount = m_nodes != nullptr ? m_nodes->NodeCount() : 0;
    if (nodeCount != 0)
        m_palette = static_cast<float(*)[4][4]>(
            vqd::heap_alloc_aligned_tagged(size_t(nodeCount) * sizeof(float[4][4]), 64, "src/stage_parts", __LINE__));
}

CStagePartsTestMeshGeometry::~CStagePartsTestMeshGeometry() { vqd::heap_free(m_palette); }

// Repeated for every draw, since the lights and the world matrix are shared settings that other
// parts also change.
void CStagePartsTestMeshGeometry::Prepare() {
    StagePartsBindLights(m_position, m_lightIds, m_lightCount);
    float m[4][4];
    stage_parts_test_kinds::Identity(m);
    for (int i = 0; i < 3; ++i) m[3][i] = m_position[i];
    StagePartsSetWorldMatrix(m);
    // No poses are passed, so no node is turned or moved away from the mesh's own arrangement.
    if (m_nodes != nullptr && m_palette != nullptr) m_nodes->CalcNodeMatrices(m, nullptr, 0, m_palette);
}

void CStagePartsTestMeshGeometry::DrawOpaque() {
    if (m_mesh == nullptr) return;
    Prepare();
    StagePartsDrawGroup(m_mesh, stage_parts_test_kinds::kOpaqueGroup, kGroupApplyMaterial, m_nodes, m_palette);
}

void CStagePartsTestMeshGeometry::DrawSort() {
    if (m_mesh == nullptr) return;
    Prepare();
    for (const StagePartMaterialGroup& g : stage_parts_test_kinds::kSortGroups)
        StagePartsDrawGroup(m_mesh, g, kGroupApplyMaterial, m_nodes, m_palette);
}

void CStagePartsTestMeshGeometry::DrawShadowReceiving() {
    if (m_mesh == nullptr) return;
    Prepare();
    const StagePartMaterialGroup groups[4] = {{0x01, 0, 0}, {0x10, 0, 0}, {0x02, 0, 0}, {0x20, 0, 0}};
    for (int32_t g = 0; g < 4; ++g) {
        // Gives 0, 1, 0, 1 over the four groups, the same values the taxi sets for its two
        // luminance lists.
        StagePartsSetShadowValues(g % 2, 0);
        StagePartsDrawGroup(m_mesh, groups[g], kGroupApplyMaterial, m_nodes, m_palette);
    }
}

void CStagePartsTestMesh::SetupFromRecord(uint16_t id, StagePartRecord*) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    // An unknown mesh leaves the part without geometry or render nodes, so GetGeometry returns
    // null.
    if (mesh == nullptr) return;
    m_geometry = new CStagePartsTestMeshGeometry(mesh);
    AttachStagePartGeometry(this, m_geometry);
    const uint32_t word = mesh->AttributeWord();
    // The bits are tested independently: a mesh with both opaque and translucent materials gets
    // the nodes of both, and one with none of the three bits gets no render node here.
    if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaqueAlways>(this);
        AttachStagePartRender<CStagePartsRenderLuminanceAlways>(this);
    }
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlareAlways>(this);
}
