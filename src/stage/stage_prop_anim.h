// CStageAnimation: one animated prop of a stage block's "MDLANM" list: the motion that plays an animation
// file on the prop's model, the node-matrix buffer it writes (two arrays; the second is what the draws
// use), the culling box, the two nearest lights and the per-frame visibility.
#pragma once

#include <cstdint>

class CMesh;
namespace vqd {
struct cgs_model;
struct cgs_gmt_resource;
}  // namespace vqd
namespace Motion {
class SimpleMotion;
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
