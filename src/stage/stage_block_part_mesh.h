// What the stage parts see of a block's plain part meshes ("MDLPRG"): each built mesh through the
// IStagePartMesh view the parts draw with, and the look-up that finds the mesh of a part record's id in the
// blocks of an area.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "src/stage_parts/stage_parts_mesh.h"

class CActionStage;
class CMesh;

namespace stage {

class CStageArea;

// A part mesh over a built CMesh (not owned): a mesh object is a part, its sections are the part's draw items.
// Beside the plain view it offers the node level the posed gimmicks draw with (node tree, node names, node
// matrices of a posed copy, items drawn with their own node's matrix) and the part names (the name of the
// node an object hangs on).
class CStageBlockPartMesh final : public IStagePartMesh,
                                  public IStagePartNodeMesh,
                                  public IStagePartPosedMesh,
                                  public IStagePartNames {
public:
    explicit CStageBlockPartMesh(CMesh* mesh);
    // The union of the materials' attribute bits, with class bit 0x10000.
    uint32_t AttributeWord() const override;
    uint32_t PartCount() const override;
    uint16_t PartMaterialAttribute(uint32_t part) const override;
    // Records the part's sections with the current world matrix, without material or state changes.
    void DrawPartItems(uint32_t part) override;
    // The material of the part's first section.
    void ApplyPartMaterial(uint32_t part) override;
    void ApplyPartTexture(uint32_t part) override;
    int32_t PartTexture(uint32_t part) const override;
    void OnMaterialSet(uint32_t part) override;
    // The model's box: the centre of its bounding sphere and its half extents.
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override;
    // The radius of the model's bounding sphere (0 without a model).
    float BoundingRadius() const override;
    void DrawOpaqueQueueTranslucent() override;
    void DrawLuminanceQueueTranslucent() override;
    vqd::cgs_model* Model() const override;
    CMesh* Mesh() const { return mesh_; }

    // IStagePartNodeMesh: the model's nodes; an object is carried by the node its volume names.
    uint32_t NodeCount() const override;
    int32_t FindNode(const char* name) const override;
    uint16_t NodeFirstChild(uint32_t node) const override;
    uint16_t NodeNextSibling(uint32_t node) const override;
    uint16_t NodeObject(uint32_t node) const override;
    uint32_t ObjectCount() const override { return PartCount(); }
    uint16_t ObjectPart(uint32_t object) const override;
    void ObjectHalfExtents(uint32_t object, float out[4]) const override;
    // Walks the nodes from `top` as the model's own walk does, with the poses in place of the rest values
    // (the model is not written), then turns the world matrices into the draw's palette form.
    void CalcNodeMatrices(const float top[4][4], const StagePartNodePose* poses, uint32_t poseCount,
                          float (*out)[4][4]) const override;
    void DrawPartItemsWithNodes(uint32_t part, const float (*nodes)[4][4]) override;
    // IStagePartPosedMesh: the same with a palette of paletteCount matrices; an item whose matrices are not
    // all in the palette is skipped.
    void DrawPartItemsPosed(uint32_t part, const float (*palette)[16], uint32_t paletteCount) override;
    // IStagePartNames
    const char* PartName(uint32_t part) const override;

private:
    CMesh* mesh_;
    std::vector<std::array<char, 31>> partNames_;
};

// The look-up stage parts find their meshes with: in the area's blocks in order, the first "MDLPRG" mesh that
// exists and whose file's number (the digits that end its name) equals the id; null without an area.
IStagePartMesh* StageFindPartMesh(CActionStage* stage, uint16_t id, CStageArea* area);

}  // namespace stage
