// Fade shutters (part type "FadeShutter"): copies of a mesh (a shutter, a screen, a wall) that fade out as
// the camera comes near so that they do not block the view: opaque beyond a far edge, gone within a near
// edge, translucent in between. Every shutter draws in the depth-sorted passes, whatever its materials.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

// Distances without record parameters: opaque from 70 units, gone within 62.
constexpr float kShutterDefaultFar = 70.0f;
constexpr float kShutterDefaultWidth = 8.0f;

class CStagePartsFadeShutterModel : public CStagePartsSimpleDrawModel {
public:
    void DrawSort() override;
    void DrawSortLuminance() override {}
    void DrawOpaque() override;
    void DrawLuminance() override {}
    void Update() override {}
    // Placement, alpha 1 and the near edge and fade width from the record's parameters.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // World matrix, visibility and view depth, then the alpha of that depth.
    void ClipSetup() override;

    // The alpha of a view depth (negative in front of the camera): 0 at the near edge or closer, 1 at the
    // far edge or beyond, linear between.
    float AlphaAtDepth(float depth) const;

    float m_alpha = 0.0f;
    float m_nearEdge = 0.0f;
    float m_fadeWidth = 0.0f;
};

class CStagePartsFadeShutter : public CStagePartsBase<CStagePartsFadeShutterModel> {
public:
    // The template's geometry, with every translucent bit added to the attribute word so that each copy
    // gets its depth-sorted geometry.
    int32_t CreateGeometry(uint16_t id, StagePartRecord* record) override;
};
