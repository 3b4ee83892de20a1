// Stage cloth: banners on poles and golf-course flags of rigid stage models, recognised by their bone names,
// simulated with the generic cloth and written back into the model's bone matrices every frame.
#pragma once

#include <cstdint>

#include "src/cloth_obj.h"

class geomRigidMesh;

// The player's body as the banner collider reads it; false when there is no player to collide with.
struct ClothPlayerBody {
    float position[4];
    float startBone[4][4];  // world matrix of body bone 13
    float endBone[4][4];    // world matrix of body bone 10
    float heightScale;      // the first factor of the player's height class
};
using ClothPlayerBodyFn = bool (*)(ClothPlayerBody* out);
// Replaceable; the default reads the player fighter.
extern ClothPlayerBodyFn g_clothPlayerBody;

class CClothObjStage : public CClothObjBase {
public:
    CClothObjStage(const ClothSimParam& param, geomRigidMesh* mesh, uint32_t drivenBones);
    ~CClothObjStage() override;

    void PlaceRoots() override {}
    void Collide() override {}
    virtual void PlaceAt(const float matrix[4][4]);
    virtual void WriteBoneMatrices();
    virtual void CommitBones();
    // The per-frame update (run by the cloth action's background task).
    void UpdateFrame();

    geomRigidMesh* m_mesh;
    float (*m_bones)[4][4] = nullptr;
    uint16_t m_boneCount = 0;
    uint8_t m_placed = 0;
    CClothColiCap* m_colliders = nullptr;
    uint8_t m_registered = 0;

protected:
    // The mesh's current world matrix.
    void MeshWorld(float out[4][4]) const;
};

class CClothObjStageFlag : public CClothObjStage {
public:
    using CClothObjStage::CClothObjStage;
};

class CClothObjStageFlagGolf : public CClothObjStageFlag {
public:
    CClothObjStageFlagGolf(const ClothSimParam& param, geomRigidMesh* mesh, uint16_t pointC1, uint16_t pointR1);
    ~CClothObjStageFlagGolf() override;
    void PlaceRoots() override;
    void WriteBoneMatrices() override;
    void CommitBones() override;
    uint16_t* m_boneList = nullptr;
};

class CClothObjStageFlagNobori : public CClothObjStageFlag {
public:
    CClothObjStageFlagNobori(const ClothSimParam& param, geomRigidMesh* mesh, uint32_t modelBones);
    void PlaceRoots() override;
    void Collide() override;
};

// Builds the banner (a model with "point01"), else the golf flag (with "point_c1"), else nothing.
CClothObjStage* CreateStageCloth(geomRigidMesh* mesh);
