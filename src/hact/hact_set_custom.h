// The sets of a heat action that draw a model of their own: the custom weapon node draws the model of a
// world-object kind (named in the node's name before "#") with its own matrices, and the custom object node
// draws a prop that exists only inside the heat action (a kind's model, or a mesh file of the archive),
// posed by bone motions and drawn in the scene passes with the node's options.
#pragma once

#include <cstdint>

#include "src/hact/hact_element.h"

class CMesh;
template <typename Mesh>
class CFileMeshT;
class CMesh;

// A model as the custom sets use it: the model object and its node count.
struct HActSetModel {
    const void* model = nullptr;
    uint32_t nodeCount = 0;
};

// The kind named by a custom weapon node's name: the part before the first "#", copied from the node's
// 256-byte name field; false when the field holds no "#" or no terminator.
bool HActKindNameFromNodeName(const uint8_t* nameField, char out[260]);

class CHActCustomArmsSet : public HActDrawObjectBase {
public:
    CHActCustomArmsSet();
    ~CHActCustomArmsSet() override;
    void Setup() override;
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override;
    // A node that names no kind, or a kind the world-object table does not know, has nothing to wait for
    // (it draws nothing); otherwise the kind's model must be in.
    bool IsReady() const override;
    // The play data hands over the archive number once the set is attached: the kind the node's name
    // names is requested then, so that the play data can wait for its model before play.
    void SetArchiveNo(int32_t archiveNo) override;
    // The frame's walk: the node's matrix, then each model node's world matrix under it (the bones the
    // timeline's effects are placed at), whether or not the weapon is drawn this frame.
    void Update() override;
    void Draw(int32_t pass) override;
    // The timeline's effects on the weapon play at its bones: each model node's world matrix (row-major) as
    // the frame's walk left it, their count, and the kind's model (none until the kind is in).
    const void* GetModel() const override;
    const float* GetBoneMatrices() const override { return m_baseMatrices; }
    int32_t GetBoneCount() const override { return int32_t(m_matrixCount); }

    void RequestKindFromNodeName();
    void RequestKind(const char* name);
    bool IsKindReady() const;
    CMesh* GetKindResource() const;
    void ReleaseKind();
    void ReleaseAll();

    float* m_baseMatrices = nullptr;
    float* m_nodeMatrices = nullptr;
    uint32_t m_matrixCount = 0;
    int32_t m_drawEnabled = 1;
    int32_t m_requested = 0;
    uint8_t m_kindKey[16] = {};
};

// The custom object's node options (node +32 to +76).
struct HActCustomObjOptions {
    int32_t shadowMode = 0;
    int32_t lightParameter = 0;
    int32_t keepLight = 0;
    int32_t group6 = 0;
    int32_t ripple = 0;
    int32_t rippleValue = 0;
    int32_t invertedWord56 = 0;
    int32_t lightState = 0;
    int32_t blend = 0;
    int32_t word68 = 0;
    int32_t boxBounds = 0;
    int32_t skipPass4 = 0;
};
HActCustomObjOptions ReadHActCustomObjOptions(const uint8_t* node);

// What a custom object does in one scene pass: shadow bounds (map 1 or 2), and the mesh-group masks drawn.
struct HActCustomObjPassPlan {
    int32_t shadowMap = 0;        // pass 1: 0 none, 1 or 2
    bool computeMatrices = false; // pass 1
    uint32_t groups[4] = {};      // the group masks drawn, in order
    int32_t groupCount = 0;
    bool lit = false;             // passes 10, 12, 13
};
HActCustomObjPassPlan PlanHActCustomObjPass(int32_t pass, const HActCustomObjOptions& options);

// Places the top of the thread's matrix stack at a bone of a matrix array (count matrices): mode 0 the base
// matrix times the bone's matrix, mode 1 the bone's matrix alone. A bone outside the array (or no array)
// changes nothing and answers false. The custom objects' and the weapon sets' timeline events use it.
bool HActPlaceAtBone(int32_t bone, const float base[16], const float* matrices, uint32_t count, int32_t mode);

class CHActCustomObjSet : public HActDrawObjectBase {
public:
    CHActCustomObjSet();
    ~CHActCustomObjSet() override;
    void Setup() override;
    void Update() override;
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override;
    bool IsReady() const override { return IsModelReady(); }
    void StartOfPlay() override { ModelReady(); }
    void Draw(int32_t pass) override;
    const void* GetModel() const override { return GetObjectModel().model; }
    const float* GetBoneMatrices() const override { return m_skin; }
    int32_t GetBoneCount() const override { return int32_t(m_matrixCount); }

    void ModelReady();
    bool IsModelReady() const;
    HActSetModel GetObjectModel() const;
    CMesh* GetKindResource() const;
    bool BuildMeshPath(char* buffer, uint32_t size) const;

    CFileMeshT<CMesh>* m_meshFile = nullptr;
    uint8_t* m_kindKey = nullptr;  // owned, 16 bytes
    float* m_skin = nullptr;
    float* m_pose = nullptr;
    uint32_t m_matrixCount = 0;
    HActCustomObjOptions m_options;
    bool m_skinIsPalette = false;  // the skin matrices hold this frame's palette (pass 1 made it)

private:
    void FreeModel();
    // The set's world matrix without its scale, times the pose of node 0.
    void RootTransform(float* out) const;
    // Shadow-caster bounds for shadow map 1 or 2: per mesh for a rigid model, the model's for a skinned one.
    void AddShadowBounds(const void* model, int32_t map) const;
    // Turns the skin matrices (the nodes in the world) into the palette the mesh draws read, once a frame.
    void MakePalette(const void* model);
    void DrawLit(const void* model, int32_t pass, uint32_t groups, class CActLightManager* lights);
};

// A type-3 record under a custom object: a bone motion of the owner's model and pose matrices, set up once
// the model is ready.
class CHActCustomObjMotionSet : public HActBoneMotion {
public:
    explicit CHActCustomObjMotionSet(CHActCustomObjSet* owner) : m_owner(owner) {}
    void Setup() override {}
    void OnStart() override { Update(); }
    void OnModelReady() override;
    float* GetTargetMatrices() override { return m_owner != nullptr ? m_owner->m_pose : nullptr; }
    const void* GetTargetModel() override { return m_owner != nullptr ? m_owner->GetObjectModel().model : nullptr; }
    uint32_t GetTargetMatrixCount() override { return m_owner != nullptr ? m_owner->m_matrixCount : 0; }
    CHActCustomObjSet* m_owner;
};
