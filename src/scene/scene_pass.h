// The 23 scene passes. Each pass takes its camera, render target, blend mode, shader variant and light
// set from one row of the pass table, draws the nodes of its frame array that are visible to it, and may
// sort them first or run extra steps around them. CullDrawNodes asks every visible node once per camera.
#pragma once

#include <cstdint>

#include "src/otl/link.h"

constexpr int32_t kSceneCameraCount = 5;
constexpr int32_t kScenePassTableRows = 23;

struct ScenePassRow {
    int32_t camera;
    int32_t target;
    int32_t blendMode;
    int32_t shaderVariant;
    int32_t lightSet;
};
extern const ScenePassRow kScenePassTable[kScenePassTableRows];

// The five scene cameras: per camera the union of the bits of its passes, its view and projection; the
// camera the visibility pass is asking, and the pass being drawn (-1 outside a pass).
struct SceneCameraRecord {
    uint32_t cameraMask[kSceneCameraCount];
    int32_t currentCamera;
    float view[kSceneCameraCount][16];
    float projection[kSceneCameraCount][16];
    int32_t currentPass;
};
inline SceneCameraRecord SceneCameras = {};

// Fills the camera masks from the pass table and gives every camera the identity.
void InitSceneCameras();
// The visibility pass of a frame (or of a cross-fade's draw): the last sweep's answers are forgotten and
// each visible node is asked once per camera whose passes list one of its draw nodes. The answers are
// forgotten node by node on the one walk of the draw list, so nodes no draw node reaches keep old masks.
void CullDrawNodes();

// A sort record of the sorting passes.
struct SceneSortRecord {
    int32_t key;
    class CDrawBase* node;
};
// Stable bottom-up merge sort by key, ascending; merge space holds count pointers (null: a stack area).
void SceneMergeSort(SceneSortRecord** records, uint32_t count, SceneSortRecord** mergeSpace);

// The graphics device's forced LOD-bias switch: while set every pass ends by forcing bias 0 on slots 0-15.
inline uint8_t ForcedSamplerLodBias = 0;

// Steps of neighbours that run around the passes, installed by their owners (null: the step is skipped).
// The human renderer's pass step (it acts for pass 10) and its shadow-constant step after an active shadow
// pass begin; the umbrella renderer's step after the glare pass.
inline void (*g_HumanRenderPassStep)(int32_t pass) = nullptr;
inline void (*g_HumanRenderShadowConstants)() = nullptr;
inline void (*g_UmbrellaGlareEndStep)() = nullptr;

// The mesh parameter word of the draw parameters (7 for the passes of shader variant 1, else 0).
void SceneSetMeshParam(uint32_t word);
// A texture id (-1 none) on a pixel texture slot of the calling thread's render state.
void SceneBindPixelTexture(uint32_t slot, int32_t id);
// The address mode of a texture's u coordinate alone; v and w keep theirs.
void SceneSetTextureAddressU(int32_t texture, int32_t mode);
// The cull-mode index of the render state (0 the default, 2 no culling) under the current cull-flip flag.
void SceneSetCullIndex(uint32_t index);
// The cull-flip flag (mirrored drawing swaps front and back faces); the cull mode is recomputed.
void SceneSetCullFlip(uint32_t flip);

class CSceneBase {
public:
    explicit CSceneBase(int32_t pass);
    virtual ~CSceneBase() = default;
    virtual void Render() { RenderPass(); }
    void RenderPass();
    int32_t IsPassActive();
    int32_t GetPass() const { return m_pass; }
    uint32_t GetMask() const { return m_mask; }

protected:
    // Sorts the pass's frame array by the key of each node, then draws the pass.
    void SortAndRender(int32_t (*key)(const CDrawBase*, int32_t camera));

private:
    int32_t m_pass;
    uint32_t m_mask;
    otl::link<CSceneBase> m_link;
};

class CScene2D : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
class CSceneShadowmap : public CSceneBase { public: using CSceneBase::CSceneBase; };
class CSceneOpaque : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
class CSceneSort : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
class CSceneReflection : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
class CSceneEffect : public CSceneBase { public: using CSceneBase::CSceneBase; };
class CSceneResolve : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
class CSceneEffectRefraction : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
class CScenePostEffect : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
class CSceneDraw2dDepth : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override; };
