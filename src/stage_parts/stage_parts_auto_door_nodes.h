// Node access of a stage-part mesh whose pieces move or are picked by node name (door leaves, fan blades,
// hotel-door plates and lamps): the node tree of its model data, the mesh objects the nodes carry, the node
// matrices of a placed copy and the draw of one part with those matrices. A stage mesh that has model data
// offers this beside IStagePartMesh; a mesh without it leaves those gimmicks without their moving pieces.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_mesh.h"

// A node's local rest position or rotation replaced for one node-matrix computation only; the model data
// itself is never written, so copies of one mesh on several threads do not disturb each other.
struct StagePartNodePose {
    uint32_t node = 0;
    int32_t hasPosition = 0;
    float position[4] = {};
    int32_t hasRotation = 0;
    float rotation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
};

class IStagePartNodeMesh {
public:
    static constexpr uint16_t kNone = 0xFFFF;

    virtual ~IStagePartNodeMesh() = default;

    virtual uint32_t NodeCount() const = 0;
    // The node of that name in the node-name table (names compared by their name keys), or -1.
    virtual int32_t FindNode(const char* name) const = 0;
    // First child, next sibling and the mesh object a node carries: indices, kNone for none.
    virtual uint16_t NodeFirstChild(uint32_t node) const = 0;
    virtual uint16_t NodeNextSibling(uint32_t node) const = 0;
    virtual uint16_t NodeObject(uint32_t node) const = 0;
    // Mesh-object records: the part number an object draws and its bounding half extents.
    virtual uint32_t ObjectCount() const = 0;
    virtual uint16_t ObjectPart(uint32_t object) const = 0;
    virtual void ObjectHalfExtents(uint32_t object, float out[4]) const = 0;
    // The node matrices of every node (NodeCount of them, in the form the draw uses) for a copy placed by
    // `top` (row vectors, row 3 the translation), with the given nodes posed differently.
    virtual void CalcNodeMatrices(const float top[4][4], const StagePartNodePose* poses, uint32_t poseCount,
                                  float (*out)[4][4]) const = 0;
    // Records every draw item of part i with its node's matrix from `nodes` (an item with a bone list
    // uploads the matrices its list names; any other sets its node's matrix as world matrix).
    virtual void DrawPartItemsWithNodes(uint32_t part, const float (*nodes)[4][4]) = 0;
};

// The part number of the mesh object that the named node carries, or -1 (no such node, or no object).
int32_t StagePartNodePartNumber(const IStagePartNodeMesh* nodes, const char* name);

// The node access of a stage-part mesh, or null when the mesh has none.
inline IStagePartNodeMesh* StagePartNodeMeshOf(IStagePartMesh* mesh) {
    return mesh != nullptr ? dynamic_cast<IStagePartNodeMesh*>(mesh) : nullptr;
}

// A material group of a gimmick's draw: the material attribute bits it takes, its blend mode and its
// colour-write mode (0 the thread's default).
struct StagePartMaterialGroup {
    uint32_t bits;
    int32_t blend;
    int32_t colorWrite;
};
// What is done to a part's material before its items are recorded.
enum StagePartGroupMaterial : int32_t {
    kGroupApplyMaterial = 0,  // the part's material
    kGroupTextureOnly = 1,    // only its texture state
    kGroupNoMaterial = 2,     // nothing
};

// Every part of the mesh whose material has one of the group's bits, when the mesh's attribute word has one:
// the group's modes once, then per part the material step and its items (with the node palette when given).
void StagePartsDrawGroup(IStagePartMesh* mesh, const StagePartMaterialGroup& group, int32_t material,
                         IStagePartNodeMesh* nodes = nullptr, const float (*palette)[4][4] = nullptr);
// One part in a group, when its material has one of the group's bits: the group's modes, the shadow-map
// values (shadow, 0) unless shadow is -1, the material step and its items (with the node palette when given).
void StagePartsDrawPartInGroup(IStagePartMesh* mesh, uint32_t part, const StagePartMaterialGroup& group,
                               int32_t material, IStagePartNodeMesh* nodes = nullptr,
                               const float (*palette)[4][4] = nullptr, int32_t shadow = -1);
// Sets the colour alpha of the calling thread's draws (reported to the draw trace in thousandths).
void StagePartsSetColorAlpha(float alpha);
// The world matrix of a placement: the rotation of the quaternion, the position as translation (w 1).
void StagePartsPlacementMatrix(float out[4][4], const float rotation[4], const float position[4]);
