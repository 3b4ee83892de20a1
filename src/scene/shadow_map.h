// CShadowMap: the scene's shadows. Two shadow-map layers rendered from the light in scene passes 2 and 3,
// a screen-space shadow image built from them in passes 4 and 5 (render target 3), and the state every
// shadow-receiving draw needs (constants, textures, shader variants). Objects that cast shadows register
// their bounds each frame; the layer fits turn them into light projections. One instance, reached through
// g_pShadowMap; the static operations do nothing while it is absent.
#pragma once

#include <cstdint>

#include "engine/gs/view_volume.h"

namespace vqd {
struct gs_shadow_fitter;
struct occlusion_query_holder;
}  // namespace vqd

// Shadow-map width and height, used when the layer textures are next made (2,048 until the graphics
// settings choose 1,024, 2,048 or 4,096).
inline int32_t ShadowMapWidth = 2048;
inline int32_t ShadowMapHeight = 2048;
void ShadowMapSetSize(int32_t size);

constexpr uint32_t kShadowMapSlots = 12;          // one per drawing thread (worker slot 0-11)
constexpr uint32_t kShadowBoundSlots = 0x8000;    // caster bound list capacity
constexpr uint32_t kShadowStageCasterLists = 32;  // mesh groups per stage caster list
constexpr float kShadowCameraRadius = 64.0f;

// One row of the receiver shader table: shader-set slots and whether the row samples the point-light
// texture (which selects mesh parameter word 7 during the screen-shadow passes).
struct ShadowShaderRow {
    const char* pixel;
    const char* rigid;
    const char* skinned[3];
    int32_t flag;
};
extern const ShadowShaderRow kShadowShaderRows[24];

class CShadowMap {
public:
    CShadowMap();
    ~CShadowMap();
    CShadowMap(const CShadowMap&) = delete;
    CShadowMap& operator=(const CShadowMap&) = delete;

    // ---- the one instance
    static void Create();
    static void Destroy();
    static bool Exists();
    // The refresh word (1 at construction); the cut-scene raises it when it switches to its camera and
    // when it ends.
    static void SetRefresh(int32_t value);
    static int32_t GetRefresh();

    static void SetSize(int32_t size);
    static void BeginFrame();
    static void CollectStageCasters();
    static int32_t BeginPass(int32_t pass);
    static void EndPass(int32_t pass);
    static void ApplyState();
    // The calling thread's variant pair (receiver variant 0 or 1, skin variant) that ApplyState picks the
    // receiver and luminance shaders by; true when it changed (the caller then re-applies the state).
    static bool SetVariant(int32_t receiver, int32_t skin);
    // Variant (mode, 0) for the thread's light set, in the render state's copy and the map's own; the state
    // is applied again only when either changed (a drawing job's first draw finds the map's pair unset).
    static void UseVariant(uint8_t mode);
    // The state a caster draws its depth with inside a layer pass (2 or 3, after BeginPass set up the
    // light's view and projection): the layer's rigid vertex shader and its depth pixel shader.
    static void ApplyDepthState();
    // The shader pair (vertex index | pixel index << 16) a mesh selects to draw into the screen shadow of
    // passes 4 and 5: the rigid or skinned receiver shaders that ApplyState chose for the calling thread;
    // 0 without the instance. (A layer set-up puts its caster pairs into g_MeshShadowSelectors.)
    static uint32_t LuminanceState(int32_t skinned);

    static void AddCasterBounds(const float* centre, const float* halfExtents, uint32_t mask);
    static void AddCasterBoundsOriented(const float* centre, const float* halfExtents, const float* rotation,
                                        uint32_t mask);
    // {centre, half extents, rotation} rows.
    static void AddCasterBoundsOriented(const float (*bounds)[4], uint32_t mask);
    // centreRadius: centre with the box's radius in w.
    static void AddCasterBoundsIfSeen(const float* centreRadius, const float* halfExtents, const float* rotation,
                                      uint32_t mask);
    static void AddUnitCaster(const float* position, uint32_t mask);

    // s0, s1, t0, s2, t1; a negative value takes its default (s1, s2 from s0, t0 = 0.4 s0, t1 = s1), all
    // from the values as given; then each is clamped to 0-1.
    static void SetStrength(float s0, float s1, float t0, float s2, float t1);
    static void SetTwoLayers(uint32_t flag);
    static void SetMode(uint32_t mode);
    // The shadow map's second switch (1 at construction); the minigames that draw their own shadows turn
    // it off with the mode and back on when they end. Both read 1 without the instance.
    static void SetAuxFlag(uint32_t value);
    static uint32_t GetMode();
    static uint32_t GetAuxFlag();
    static void SetProjector(int32_t texture, const float* position, float size);
    // 1 for a small object on screen, 2 otherwise (also for a point behind the camera).
    static int32_t ClassifyScreenSize(const float* positionRadius, const float* world);
    static float GetCoverage();
    static void RebuildTextures();
    // Drawing jobs: the recording thread's screen-shadow word to hand over, and the worker's side, which
    // takes it and makes its first receiving draw set everything again.
    static int32_t SaveJobState();
    static void AttachJobState(int32_t word);
    static void CloseJobState() {}
    // A thread's own rows of the per-slot tables (what a job's attach and draws change), kept before a job
    // taken up by a thread that is recording itself and given back after its close.
    struct SlotRows {
        int32_t receive, receiverVariant, skinVariant, pixelShader;
        int32_t vertexShaders[2];
        uint32_t screenShadowActive;
    };
    void SaveSlotRows(uint32_t slot, SlotRows* out) const;
    void RestoreSlotRows(uint32_t slot, const SlotRows& rows);
    static void Recreate() { RebuildTextures(); }

    // ---- state (in the order the drawing code reads it)
    float m_textureBias[4][4];
    float m_constants[3][4];  // rows A, B, C
    float m_cameraSphere[4];
    vqd::gs_view_volume m_layers[2];  // per layer the view volume of its light projection
    vqd::gs_shadow_fitter* m_fitters[2] = {};
    int32_t m_layerTexture[2] = {-1, -1};
    int32_t m_layerDepth[2] = {-1, -1};
    float m_depthBias[2][2];
    float m_strength[3];
    int32_t m_receive[kShadowMapSlots];
    uint32_t m_twoLayers = 1;
    uint32_t m_mode = 1;
    uint32_t m_auxFlag = 1;
    vqd::occlusion_query_holder* m_query = nullptr;  // counts the pixels the screen shadow volumes cover
    uint32_t m_coveredPixels = 0;
    int32_t m_receiverVariant[kShadowMapSlots] = {};
    uint32_t m_screenShadowActive[kShadowMapSlots] = {};
    uint32_t m_projectorOn = 0;
    int32_t m_projectorTexture = 0;
    float m_projectorMatrix[4][4] = {};
    int32_t m_skinVariant[kShadowMapSlots] = {};
    uint32_t m_stageCasterCount[2] = {};
    void* m_stageCasters[2][kShadowStageCasterLists] = {};
    int32_t m_vertexShaders[kShadowMapSlots][2] = {};
    int32_t m_pixelShader[kShadowMapSlots] = {};
    int32_t m_layerShaders[3] = {};
    float m_blurScale = 1.0f;
    // The scale of the depth lookup, lowered by talks that want soft shadows.
    float shadowScale = 1.0f;
    int32_t m_refresh = 1;

    // Screen shadow volume draws made (pass 5 with at least one stage volume drawn).
    uint32_t m_volumeDraws = 0;
    // What the last blur used (taps, weights), for the frame's own diagnostics.
    int32_t m_lastBlurTaps = 0;
    float m_lastBlurWeights[8] = {};

private:
    void CreateTextures();
    void ReleaseTextures();
    int32_t SetUpLayer(int32_t layer);
    void EndLayer(int32_t layer);
    void BindScreenShadow();
    void DrawStageLayerCasters();
    void DrawStageVolumes();
    void SetReceive(uint32_t slot, int32_t on);
    void EndScreenShadow(int32_t pass);
    void Blur();
    void ApplyStateForSlot(uint32_t slot);
    void RebuildConstants(float s0, float s1, float t0, float s2, float t1);
};

extern CShadowMap* g_pShadowMap;

// A vertex and a pixel shader handle as one selector pair; a pixel handle may carry its index in its high half.
inline uint32_t ShadowShaderPair(int32_t vertex, int32_t pixel) {
    const uint32_t p = uint32_t(pixel) >> 16 != 0 ? uint32_t(pixel) >> 16 : uint32_t(pixel) & 0xFFFF;
    return (uint32_t(vertex) & 0xFFFF) | p << 16;
}

// The receiver shader-table row of a flag combination.
inline int32_t ShadowShaderRowIndex(uint32_t twoLayers, int32_t receiverVariant, uint32_t projectorOn,
                                    int32_t skinVariant) {
    return (int32_t(twoLayers) * 4 + receiverVariant + int32_t(projectorOn) * 2) * 3 + skinVariant;
}

// Separable blur weights: taps n (4 or 6), w_k = exp(-k^2 / (2 sigma^2)), sigma 32, normalised by
// w_0 + 2 (w_1 + ... + w_(n-1)); eight lanes, those past the taps 0.
void ShadowBlurWeights(int32_t taps, float* weights);
