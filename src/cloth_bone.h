// Bone cloth: cloth objects that drive bones of a character's skeleton (hair, ties and scarves, earrings,
// sleeves, hem panels and breasts). They read the animated bones, simulate nodes pulled towards them and
// write the simulated bone matrices back into the bone palette of up to three target models.
#pragma once

#include <cstdint>

#include "src/cloth_obj.h"

struct ClothObjSetup;

constexpr uint32_t kClothMaxBones = 8;
constexpr uint32_t kClothMaxTargets = 3;

class CClothObjBone : public CClothObjChara {
public:
    explicit CClothObjBone(const ClothObjSetup& setup);

    int32_t GetKind() override { return 0; }
    int32_t IsSynchronous() override { return 1; }
    void AttachModel(ClothModel* model) override;
    void BindSkeleton(const ClothModel* skeleton) override;
    void AddTargetModel(ClothModel* model) override;
    void LinkSiblings() override;
    void PlaceRoots() override;
    void PullToAnimation() override;
    void SolveConstraints() override;
    void WriteBack() override {
        NodesToBones();
        WriteBones();
    }
    virtual void BuildBoneFrame(float out[4][4], uint32_t strand, uint32_t node) { NodeFrame(out, strand, node); }
    // Fills the output matrices; m_filledOutputs tells how many.
    virtual void NodesToBones();
    // Writes the filled outputs into the target models' palettes.
    virtual void WriteBones();

    uint8_t m_rootKey[32];
    const uint8_t (*m_boneKeys)[32];
    uint8_t m_boneCount;
    uint8_t m_outputCount;
    uint16_t m_outputCount16;
    uint16_t m_strandGroups = 1;
    uint16_t m_samplesPerGroup = 1;
    uint16_t m_boneIndex[kClothMaxBones];
    float m_outputs[kClothMaxBones][4][4];
    float m_bind[kClothMaxBones][4][4];
    float m_animated[kClothMaxBones][4][4];
    float (*m_strandRoots)[4] = nullptr;  // one point per strand, in the root frame
    uint8_t m_onlyOfKind = 0;
    uint8_t m_targetCount = 0;
    ClothModel* m_targets[kClothMaxTargets] = {};
    uint32_t m_filledOutputs = 0;

    ~CClothObjBone() override;

protected:
    // Resolves the listed bones' indices and returns the local rest transform of listed bone i.
    void ResolveBones(const ClothModel* skeleton);
    bool LocalRest(const ClothModel* skeleton, uint32_t i, float out[4][4]) const;
    // Holds free nodes of the strand (all strands when strand < 0) between root-local planes on one axis
    // (0 x, 1 y, 2 z); nodes below `first` are left alone.
    void LimitLocal(int32_t strand, uint32_t first, int axis, float lo, float hi);
    void LimitNode(ClothNode& n, int axis, float lo, float hi);
};

// Bone cloth over a model of its own, loaded from a file path (no game code creates one). Its animation pull
// is off.
class CClothObjBoneModel : public CClothObjBone {
public:
    CClothObjBoneModel(const ClothObjSetup& setup, const char* modelPath);
    ~CClothObjBoneModel() override;
    char m_path[256] = {};
    class CMesh* m_mesh = nullptr;  // owned; its model is null when the file did not load
};

class CClothObjBoneSode : public CClothObjBone {
public:
    explicit CClothObjBoneSode(const ClothObjSetup& setup);
    int32_t GetKind() override { return 3; }
    void BindSkeleton(const ClothModel* skeleton) override;
    void Collide() override;
};

class CClothObjBoneHakama2 : public CClothObjBone {
public:
    explicit CClothObjBoneHakama2(const ClothObjSetup& setup) : CClothObjBone(setup) {}
    int32_t GetKind() override { return 4; }
    void BindSkeleton(const ClothModel* skeleton) override;
    void PlaceRoots() override;
    void Collide() override;
    void NodesToBones() override;
};

class CClothObjBoneSuso2X2 : public CClothObjBoneHakama2 {
public:
    explicit CClothObjBoneSuso2X2(const ClothObjSetup& setup);
    int32_t GetKind() override { return 5; }
    void BeginFrame(const float root[4][4]) override;
    void Collide() override;
    void NodesToBones() override;
    virtual void BuildHemFrame(float out[4][4], uint32_t strand, uint32_t node);

protected:
    CClothObjBoneSuso2X2* OtherPanel();
};

class CClothObjBoneHair : public CClothObjBone {
public:
    explicit CClothObjBoneHair(const ClothObjSetup& setup);
    int32_t GetKind() override { return 6; }
    void LinkSiblings() override;
    void NodesToBones() override;
    const float (*GetRootOffsets() const)[4] { return m_strandRoots; }
    const float (*GetBindMatrices() const)[4][4] { return m_bind; }
    uint32_t GetOutputCount() const { return m_outputCount; }
};

class CClothObjBoneHairFront : public CClothObjBoneHair {
public:
    using CClothObjBoneHair::CClothObjBoneHair;
    int32_t GetKind() override { return 7; }
    void Collide() override;
};

class CClothObjBoneHairBack : public CClothObjBoneHairFront {
public:
    using CClothObjBoneHairFront::CClothObjBoneHairFront;
    int32_t GetKind() override { return 8; }
    void Collide() override;
};

class CClothObjBoneSkarf : public CClothObjBoneHair {
public:
    using CClothObjBoneHair::CClothObjBoneHair;
    int32_t GetKind() override { return 9; }
};

class CClothObjBoneEaring : public CClothObjBoneHair {
public:
    using CClothObjBoneHair::CClothObjBoneHair;
    int32_t GetKind() override { return 13; }
    void WriteBones() override;
};

class CClothObjBoneHairAdd : public CClothObjBoneHair {
public:
    using CClothObjBoneHair::CClothObjBoneHair;
    int32_t GetKind() override { return 14; }
};

// Installed by a user on a breast fulcrum; invoked after each fulcrum step, it may adjust the computed point.
class CClothBreastAfterCalcCB {
public:
    virtual ~CClothBreastAfterCalcCB() = default;
    virtual void Invoke() = 0;
};

struct ClothBreastRequest {
    ClothRequest base;
    float swingA = 2.0f;
    float swingB = 2.0f;
    float stiffness = 7.0f;
    float damping = 0.1f;
};

class CClothObjBoneBreastBase : public CClothObjBone {
public:
    explicit CClothObjBoneBreastBase(const ClothObjSetup& setup);
    void ResolveRequests() override;
    void Step() override;
    virtual void AddBreastRequest(const ClothBreastRequest& request);
    void WriteBones() override;
    // The point where the line from p along dir meets the plane through origin with the normal; p when parallel.
    static void IntersectLinePlane(float out[4], const float p[4], const float dir[4], const float origin[4],
                                   const float normal[4]);

    float m_point[4] = {0, 0, 0, 1};
    uint32_t m_warmStart = 1;
    CClothBreastAfterCalcCB* m_afterCalc = nullptr;
    float m_swingA = 2.0f, m_swingB = 2.0f, m_stiffness = 7.0f, m_damping = 0.1f;
    int32_t m_maxSwing = 8192;
    float m_swingADefault = 2.0f, m_swingBDefault = 2.0f, m_stiffnessDefault = 7.0f, m_dampingDefault = 0.1f;
    int32_t m_maxSwingDefault = 8192;
    ClothBreastRequest m_breastRequests[4];
    uint32_t m_breastRequestCount = 0;

protected:
    // After integration: the class's own constraint and spring.
    virtual void AfterIntegrate() {}
    // The spring of the free node towards target with the given stiffness and damping.
    void Spring(const float target[4], bool flushDenormals);
    // Animated position of the last listed bone.
    void LastBonePosition(float out[4]) const;
};

class CClothObjBoneBreastFulc : public CClothObjBoneBreastBase {
public:
    explicit CClothObjBoneBreastFulc(const ClothObjSetup& setup);
    int32_t GetKind() override { return 11; }
    void BindSkeleton(const ClothModel* skeleton) override;
    void PlaceRoots() override;
    void NodesToBones() override;
    float m_limitRadius = 0.11f;
    uint16_t m_referenceBone = kClothNoBone;

protected:
    void AfterIntegrate() override;
};

class CClothObjBoneBreastTip : public CClothObjBoneBreastBase {
public:
    explicit CClothObjBoneBreastTip(const ClothObjSetup& setup);
    int32_t GetKind() override { return 12; }
    void BindSkeleton(const ClothModel* skeleton) override;
    void PlaceRoots() override;
    void Collide() override;
    void NodesToBones() override;

protected:
    void AfterIntegrate() override;
};
