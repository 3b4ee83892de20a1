#include "src/stage_parts/stage_parts_shutter.h"

#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_shutter {

// The translucent material groups of the depth-sorted pass.
constexpr StagePartMaterialGroup kTranslucentGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
// While fading, the opaque materials are drawn as translucent ones first.
constexpr StagePartMaterialGroup kFadingOpaque = {0x11, 0, 1};

}  // namespace stage_parts_shutter
}  // namespace

int32_t CStagePartsFadeShutter::CreateGeometry(uint16_t id, StagePartRecord* record) {
    if (CStagePartsBase<CStagePartsFadeShutterModel>::CreateGeometry(id, record) == 0) return 0;
    m_attributes |= kStageAttrTranslucent;
    return 1;
}

void CStagePartsFadeShutterModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    m_alpha = 1.0f;
    const uint32_t count = GetPartParamCount(record);
    const float farEdge = count != 0 ? float(GetPartParamWord(record, 0)) : kShutterDefaultFar;
    float width = count >= 2 ? farEdge - float(GetPartParamWord(record, 1)) : kShutterDefaultWidth;
    // A fade over no distance would divide by zero: it becomes one unit wide.
    if (width > -0.1f && width < 0.1f) width = 1.0f;
    m_fadeWidth = width;
    m_nearEdge = farEdge - width;
}

float CStagePartsFadeShutterModel::AlphaAtDepth(float depth) const {
    const float a = -(m_nearEdge + depth) / m_fadeWidth;
    return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
}

void CStagePartsFadeShutterModel::ClipSetup() {
    CStagePartsSimpleDrawModel::ClipSetup();  // world matrix, visibility and view depth
    m_alpha = AlphaAtDepth(m_depth);
}

void CStagePartsFadeShutterModel::DrawOpaque() {
    if (m_alpha >= 1.0f) CStagePartsSimpleDrawModel::DrawOpaque();
}

void CStagePartsFadeShutterModel::DrawSort() {
    if (m_mesh == nullptr || m_visible == 0 || m_alpha <= 0.0f) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    if (m_alpha >= 1.0f) {
        // Fully shown: the opaque materials were drawn in the opaque pass, so only the translucent ones
        // remain for the sorted pass.
        for (const auto& g : stage_parts_shutter::kTranslucentGroups) StagePartsDrawGroup(m_mesh, g, kGroupApplyMaterial);
        return;
    }
    StagePartsSetColorAlpha(m_alpha);
    StagePartsDrawGroup(m_mesh, stage_parts_shutter::kFadingOpaque, kGroupApplyMaterial);
    for (const auto& g : stage_parts_shutter::kTranslucentGroups) StagePartsDrawGroup(m_mesh, g, kGroupApplyMaterial);
    StagePartsSetColorAlpha(1.0f);
}
