/*
 * Spins each copy of a mesh by adding a fixed step to its angle on every update; ClipSetup then
 * rebuilds the world matrix from that angle before testing visibility.
 */
#include "src/stage_parts/stage_parts_rotation.h"

#include <cstring>

#include "engine/base/matrix_affine.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/wanderer/random15.h"

int32_t RotationObjSpeedFromDegrees(int32_t degreesPerSecond) {
    // 90 degrees per second gives 273 units a frame. The division cuts toward zero, so -90 gives
    // -273.
    return int32_t(int64_t(degreesPerSecond) * 65535 / 21600);
}

void CStagePartsRotationObjModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    // Placement, mesh, nearest lights and bounds as every simple-draw copy takes them.
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    m_angle = Random15();
    m_speed = GetPartParamCount(record) >= 1 ? RotationObjSpeedFromDegrees(GetPartParamInt(record, 0))
                                              : kRotationObjDefaultSpeed;
}

void CStagePartsRotationObjModel::Update() {
    m_angle += m_speed;
    // One correction is enough while the speed stays within 65535 either way: 65500 + 96 wraps to
    // 61.
    if (m_angle > 65535) m_angle -= kRotationObjWrap;
    if (m_angle < 0) m_angle += kRotationObjWrap;
}

void CStagePartsRotationObjModel::ClipSetup() {
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float spun[4][4];
    vqd::MatrixRotateY16(spun, identity, m_angle);
    vqd::MatrixRotateByQuat(m_matrix, spun, m_rotation);
    m_matrix[3][0] = m_position[0];
    m_matrix[3][1] = m_position[1];
    m_matrix[3][2] = m_position[2];
    m_matrix[3][3] = 1.0f;
    UpdateVisibility();
}
