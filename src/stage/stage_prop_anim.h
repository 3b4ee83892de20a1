// CStageAnimation: one animated prop of a stage block's "MDLANM" list: the motion that plays an animation
// file on the prop's model, the node-matrix buffer it writes (two arrays; the second is what the draws
// use), the culling box, the two nearest lights and the per-frame visibility.
#pragma once

#include <cstdint>
#include <memory>

#include "src/file/file_gmt.h"

class CMesh;
namespace vqd {
struct cgs_model;
struct cgs_gmt_resource;
}  // namespace vqd
namespace Motion {
class SimpleMotion;
}
namespace stage {
class CFileMeshStagePart;
}

// True when a material-name field of 30 characters carries "[lsoff]" (a field that fills all 30
// characters has no terminator and is read no further).
bool StageNameHasLightStateOff(const char* field30);

class CStageAnimation {
public:
    static constexpr float kExtentScale = 1.6f;
    static constexpr uint32_t kNearLightMask = 2;

    // The prop's mesh (its model is moved; neither is owned) and the animation file. When either
    // allocation fails the construction stops with no buffer or no motion (IsReady false).
    CStageAnimation(CMesh* mesh, const vqd::cgs_gmt_resource* animation);
    virtual ~CStageAnimation();
    CStageAnimation(const CStageAnimation&) = delete;
    CStageAnimation& operator=(const CStageAnimation&) = delete;

    // The box (centre, half-extent) carried by the calling thread's world matrix against the view.
    virtual void UpdateVisibility();
    // The draw matrices (the second array) from the node matrices the motion evaluated (the first).
    void ApplyPose();
    void ChooseNearLights();
    bool IsReady() const { return nodeMatrices != nullptr && motion != nullptr; }
    uint32_t NodeCount() const { return nodeCount; }
    CMesh* GetMesh() const { return mesh; }

    // The model file name of the prop ("bed_anm.gmd"), by which the stage finds its special props; set by
    // whoever makes the animation for a block's animated-model pair.
    char modelFileName[64] = {};
    float boundingSphere[4] = {};
    float extent[4] = {};
    vqd::cgs_model* model = nullptr;
    Motion::SimpleMotion* motion = nullptr;
    float* nodeMatrices = nullptr;   // node count x 128 bytes
    float* worldMatrices = nullptr;  // nodeMatrices + node count x 64 bytes
    int16_t nearLights[2] = {-1, -1};
    uint8_t nearLightCount = 0;
    uint8_t lightStateOff = 0;
    uint8_t visible = 0;

private:
    CMesh* mesh = nullptr;
    uint32_t nodeCount = 0;
};

// The loader of one "MDLANM" line: the prop's model file (the line's path, built as a plain mesh on the
// shared model builder) and its animation file (the same path with ".gmt" in place of the extension)
// loaded as a pair. Once its block is set up it makes the prop's CStageAnimation, which it owns.
class CFileStageAnim : public CFileGmt {
public:
    static constexpr uint32_t kMotionHeap = 2;  // "INSTANCE"
    static constexpr uint32_t kModelHeap = 12;  // "TEMP"

    CFileStageAnim(const char* modelPath, uint32_t loadMode);
    ~CFileStageAnim() override;
    void CancelLoad() override;
    // Loaded once both files are; asks both every time (asking advances the model build).
    bool IsLoaded() const override;
    // Makes the animation under heap category "INSTANCE" once both files arrived and the model's mesh
    // exists; null (nothing made) otherwise. Made at most once.
    CStageAnimation* CreateAnimation();
    CStageAnimation* GetAnimation() const { return animation; }
    CMesh* GetMesh() const;
    const stage::CFileMeshStagePart* ModelFile() const { return modelFile.get(); }

private:
    std::unique_ptr<stage::CFileMeshStagePart> modelFile;
    vqd::cgs_gmt_resource* motions = nullptr;
    CStageAnimation* animation = nullptr;
    bool tried = false;
};
