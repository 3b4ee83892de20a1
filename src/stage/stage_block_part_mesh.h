// What the stage parts see of a block's plain part meshes ("MDLPRG"): each built mesh through the
// IStagePartMesh view the parts draw with, and the look-up that finds the mesh of a part record's id in the
// blocks of an area.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_mesh.h"

class CActionStage;
class CMesh;

namespace stage {

class CStageArea;

// A part mesh over a built CMesh (not owned): a mesh object is a part, its sections are the part's draw items.
class CStageBlockPartMesh final : public IStagePartMesh {
public:
    explicit CStageBlockPartMesh(CMesh* mesh) : mesh_(mesh) {}
    // The union of the materials' attribute bits, with class bit 0x10000.
    uint32_t AttributeWord() const override;
    uint32_t PartCount() const override;
    uint16_t PartMaterialAttribute(uint32_t part) const override;
    // Records the part's sections with the current world matrix, without material or state changes.
    void DrawPartItems(uint32_t part) override;
    // The material of the part's first section.
    void ApplyPartMaterial(uint32_t part) override;
    void ApplyPartTexture(uint32_t part) override;
    void OnMaterialSet(uint32_t part) override;
    // The model's box: the centre of its bounding sphere and its half extents.
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override;
    void DrawOpaqueQueueTranslucent() override;
    void DrawLuminanceQueueTranslucent() override;
    vqd::cgs_model* Model() const override;
    CMesh* Mesh() const { return mesh_; }

private:
    CMesh* mesh_;
};

// The look-up stage parts find their meshes with: in the area's blocks in order, the first "MDLPRG" mesh that
// exists and whose file's number (the digits that end its name) equals the id; null without an area.
IStagePartMesh* StageFindPartMesh(CActionStage* stage, uint16_t id, CStageArea* area);

}  // namespace stage
