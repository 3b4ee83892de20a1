// What a stage part needs of a stage mesh: the attribute word (the union of its materials' attribute bits
// and the class bits), its parts with their 16-bit material attributes and draw items, the bounding box of
// its model data, and the mesh's own queued draws. The stage side finds the mesh of a record's id through
// FindStageMeshById, which walks the area's plain-mesh ("MDLPRG") loaders; the stage installs that walk.
#pragma once

#include <cmath>
#include <cstdint>

class CActionStage;
namespace stage {
class CStageArea;
}
namespace vqd {
struct cgs_model;
}

// Stage material attribute bits (a mesh's attribute word is their union plus the class bits).
constexpr uint32_t kStageAttrOpaque = 0x11;            // 0x01 and 0x10
constexpr uint32_t kStageAttrLuminanceSingle = 0x33;   // single-attribute parts' luminance test
constexpr uint32_t kStageAttrTranslucent = 0xEE;       // kinds A, B, C
constexpr uint32_t kStageAttrGlare = 0xFF00;
constexpr uint32_t kStageAttrGlareOpaque = 0x100;      // glare drawn with blend mode 0
constexpr uint32_t kStageAttrGlareAdd = 0x1000;        // glare drawn with blend mode 1
constexpr uint32_t kStageAttrGlareTranslucent = 0x2200;

class IStagePartMesh {
public:
    virtual ~IStagePartMesh() = default;
    virtual uint32_t AttributeWord() const = 0;
    virtual uint32_t PartCount() const = 0;
    // The 16-bit attribute of part i's material (0 past the count).
    virtual uint16_t PartMaterialAttribute(uint32_t part) const = 0;
    // Records every draw item of part i.
    virtual void DrawPartItems(uint32_t part) = 0;
    // Applies part i's material (its material-begin step), or only its texture state.
    virtual void ApplyPartMaterial(uint32_t part) = 0;
    virtual void ApplyPartTexture(uint32_t part) = 0;
    // The texture of part i's material (its first texture slot), 0 when it names none; nothing is bound.
    virtual int32_t PartTexture(uint32_t part) const {
        (void)part;
        return 0;
    }
    // The mesh's per-material hook for part i.
    virtual void OnMaterialSet(uint32_t part) = 0;
    // The bounding box its model data stores: centre and half extents (w unused).
    virtual void GetBoundingBox(float centre[4], float halfExtents[4]) const = 0;
    // The radius of the bounding sphere its model data stores. A mesh that keeps no sphere answers the one
    // about its box (the length of the half extents).
    virtual float BoundingRadius() const {
        float centre[4], half[4];
        GetBoundingBox(centre, half);
        return std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    }
    // The mesh's opaque and luminance draws that queue their translucent parts for the sorted passes.
    virtual void DrawOpaqueQueueTranslucent() = 0;
    virtual void DrawLuminanceQueueTranslucent() = 0;
    // The model behind the mesh, for node look-ups; null when there is none.
    virtual vqd::cgs_model* Model() const { return nullptr; }
};

// The stage mesh of an area whose id is `id`, or null (also while no look-up is installed).
IStagePartMesh* FindStageMeshById(CActionStage* stage, uint16_t id, stage::CStageArea* area);

// The stage mesh of a record's id in the area being placed (StagePartPlacementArea) of the stage action
// (action 7): what every set-up from a record uses.
IStagePartMesh* FindStagePartMesh(uint16_t id);
// The same look-up in a given area: for a part that finds its mesh after its set-up, in the area it was placed
// in (the area being placed by then may be another one).
IStagePartMesh* FindStagePartMeshInArea(uint16_t id, stage::CStageArea* area);

// Installs the look-up FindStageMeshById answers with (null: the walk over the area's blocks). Returns the
// previous one.
using StageMeshLookup = IStagePartMesh* (*)(CActionStage* stage, uint16_t id, stage::CStageArea* area);
StageMeshLookup SetStageMeshLookup(StageMeshLookup lookup);
