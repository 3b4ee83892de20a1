/*
 * Runs an elevator car that moves by itself along y between floors kept as heights. Update changes
 * the speed and position and, after a wait, calls ChooseNextFloor. IsVisible tests the box around
 * the position, and ClipSetup turns the position into the world matrix and node palette that the
 * draws use, so a move shows only after the next ClipSetup. Floor heights must rise with the point
 * index, because Update takes the direction of travel from the indices and not from the heights.
 */
#include "src/stage_parts/stage_parts_elevator.h"

#include <cmath>
#include <cstring>
#include <new>

#include "src/entity/geom_rigid_mesh.h"
#include "src/mission/mission_flags.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace {
namespace stage_parts_elevator_car {

// Distance, in frames of the current speed, at which the car starts braking.
constexpr float kBrakingFrames = 16.666666f;

void Translation(float m[4][4], const float position[4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
    m[3][0] = position[0], m[3][1] = position[1], m[3][2] = position[2];
}

}  // namespace stage_parts_elevator_car
}  // namespace

void CStagePartsElevator::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    // A car needs a floor to stand at; a record without points places nothing.
    if (mesh == nullptr || record == nullptr || record->pointCount == 0) return;
    auto* car = new CStagePartsElevatorGeometry(mesh, record);
    AttachStagePartGeometry(this, car);
    const uint32_t word = mesh->AttributeWord();
    AttachStagePartRender<CStagePartsRenderClipSetup>(this);
    if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaque>(this);
        AttachStagePartRender<CStagePartsRenderLuminance>(this);
    }
    if ((word & 0x22) != 0) AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
}

CStagePartsElevatorGeometry::CStagePartsElevatorGeometry(IStagePartMesh* mesh, const StagePartRecord* record)
    : m_mesh(mesh) {
    if (mesh != nullptr) mesh->GetBoundingBox(m_centreOffset, m_halfExtents);
    m_floorCount = record != nullptr ? int32_t(record->pointCount) : 0;
    if (m_floorCount > 0) {
        m_floors = new float[size_t(m_floorCount)];
        float p[4];
        // Only the height of each point counts; x and z stay those of point 0 for the whole ride.
        for (int32_t i = 0; i < m_floorCount; ++i) m_floors[i] = GetPartPointPosition(record, p, uint32_t(i))[1];
        GetPartPointPosition(record, m_position, 0);
    }
    // The car's lights are those nearest the floor it starts at.
    m_lightCount = StagePartsFindNearestLights(m_position, m_lightIds);
    stage_parts_elevator_car::Translation(m_world, m_position);
    m_palette.Allocate(mesh, "src/stage_parts_elevator");
    m_palette.Compute(m_world);
}

CStagePartsElevatorGeometry::~CStagePartsElevatorGeometry() { delete[] m_floors; }

// m_previousFloor must still be the floor left before this stop, as it gives the direction; Update
// overwrites it afterwards. With 5 floors, arriving at 3 from 1 goes on up and arriving at 3 from
// 4 goes on down, while the end floors turn the car round. With a single floor the target stays 0.
void CStagePartsElevatorGeometry::ChooseNextFloor() {
    const int32_t i = m_targetFloor, n = m_floorCount;
    const bool up = i == 0 || (i != n - 1 && m_previousFloor <= i);
    if (up) {
        for (int32_t k = i + 1; k < n; ++k) {
            // Each floor is taken with a chance of about 20 in 100, and the last one without a
            // draw. With 4 floors, starting at 0, floors 1, 2 and 3 get about 20, 16 and 64 in
            // 100.
            if (k == n - 1 || Random15() % 100 < 20) {
                m_targetFloor = k;
                return;
            }
        }
    } else {
        for (int32_t k = i - 1; k >= 0; --k) {
            // Downward the chance is 40: starting at floor 3, floors 2, 1 and 0 get about 40, 24
            // and 36 in 100.
            if (k == 0 || Random15() % 100 < 40) {
                m_targetFloor = k;
                return;
            }
        }
    }
}

void CStagePartsElevatorGeometry::Update() {
    if (m_floorCount <= 0 || m_targetFloor < 0 || m_targetFloor >= m_floorCount) return;
    const float floorY = m_floors[m_targetFloor];
    const float d = std::fabs(floorY - m_position[1]);
    // At the top speed of 0.05 braking starts about 0.83 from the floor. Within the limit the
    // speed falls by 0.003 a frame, and it grows by 0.001 whenever the distance exceeds the limit
    // again.
    m_speed = d > m_speed * stage_parts_elevator_car::kBrakingFrames ? m_speed + kElevatorAcceleration
                                                                      : m_speed - kElevatorBraking;
    if (m_speed > kElevatorTopSpeed) m_speed = kElevatorTopSpeed;
    if (m_speed < 0.0f) m_speed = 0.0f;
    // The car counts as arrived when one more accelerated step would cover the rest. Standing on
    // the floor d is 0, so this branch holds through the whole wait.
    if (m_speed + kElevatorAcceleration >= d) {
        // True only on the first frame of a full wait, so the snap happens once; the shorter first
        // wait begins on its floor and needs none.
        if (m_wait == kElevatorWaitFrames) m_position[1] = floorY;
        if (--m_wait <= 0) {
            const int32_t reached = m_targetFloor;
            ChooseNextFloor();
            m_previousFloor = reached;
            m_wait = kElevatorWaitFrames;
        }
    } else if (m_previousFloor < m_targetFloor) {
        m_position[1] += m_speed;
    } else {
        m_position[1] -= m_speed;
    }
    for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) WriteDrawNodeDepth(camera, m_viewDepth);
}

int32_t CStagePartsElevatorGeometry::IsVisible(int32_t) {
    if (GetCurrentMission() != nullptr && IsMissionFlagBit30() != 0) return 0;
    const EntityVec4 centre{m_position[0] + m_centreOffset[0], m_position[1] + m_centreOffset[1],
                            m_position[2] + m_centreOffset[2], 0.0f};
    const EntityVec4 half{m_halfExtents[0], m_halfExtents[1], m_halfExtents[2], 0.0f};
    // Identity axes: the car is never rotated, so its box stays aligned with the world.
    const float axes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return IsBoxInViewFrustum(&m_viewDepth, centre, half, axes);
}

void CStagePartsElevatorGeometry::ClipSetup() {
    stage_parts_elevator_car::Translation(m_world, m_position);
    m_palette.Compute(m_world);
}

void CStagePartsElevatorGeometry::BeginDraw() {
    StagePartsBindLights(m_position, m_lightIds, m_lightCount);
    StagePartsSetWorldMatrix(m_world);
}

void CStagePartsElevatorGeometry::DrawOpaque() {
    if (m_mesh == nullptr) return;
    // Must live until the draw returns, because the part draws find the car's node matrices
    // through it.
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw();
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsOpaqueGroup, 1);
}

void CStagePartsElevatorGeometry::DrawSort() {
    if (m_mesh == nullptr) return;
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw();
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsSortGroups, 3);
}

void CStagePartsElevatorGeometry::DrawGlare() {
    if (m_mesh == nullptr) return;
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw();
    StagePartsDrawMaterialGroups(m_mesh, kStagePartsGlareGroups, 4);
}

void CStagePartsElevatorGeometry::DrawSortLuminance() {
    if (m_mesh == nullptr) return;
    const StagePartsNodePaletteScope nodes(m_palette);
    BeginDraw();
    StagePartsDrawOpaqueLuminance(m_mesh);
}
