// Searchlights shining into the camera as lens flares: the "Searchlight" stage gimmick makes one light per
// record; the manager works out each frame how strongly every light shines towards the camera, draws one
// mask cell per light into a small work target (the mask shader also reads the depth image) and one flare
// quad per light that reads its cell and a noise texture. It draws in draw group 9 (pass 18).
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"

constexpr int32_t kSearchlightDrawGroup = 9;
constexpr int32_t kSearchlightUpdateGroup = 1;
constexpr int32_t kSearchlightMaskTarget = 22;  // eRT_INDEX_WORK_EFFECT2_3
constexpr int32_t kSearchlightDepthTarget = 3;  // eRT_INDEX_SHADOW
constexpr int32_t kSearchlightGridSide = 32;
constexpr int32_t kSearchlightMaxLights = kSearchlightGridSide * kSearchlightGridSide;
constexpr uint32_t kSearchlightNoiseSize = 64;
constexpr uint32_t kSearchlightNoiseFormat = 0x8104DE3D;  // one byte per texel

struct SearchlightDesc {
    float size = 0.0f;
    float axes[3][4] = {};  // the third is the axis the intensity test uses
    float position[4] = {0, 0, 0, 1};
};

// The fixed look of the flares.
struct SearchlightDrawParams {
    float colour[3];
    float innerOffset, innerSpread;
    float outerOffset, outerSpread;
    float attenuationBase;
};
constexpr SearchlightDrawParams kSearchlightDrawParams = {{1.0f, 1.05f, 1.1f}, 0.0f, 0.01f, 0.0f, 0.25f, 1.0f};

struct EffectSearchlightElem {
    float size = 0.0f;
    float intensity = -3.402823466e38f;
    float cellX = 0.0f, cellY = 0.0f;
    float cellU = 0.0f, cellV = 0.0f;
    float axes[3][4] = {};
    float position[4] = {};
    EffectListLink<EffectSearchlightElem> link{this};

    // The light in view space, its intensity and its mask cell for running number i.
    void UpdateIntensity(const float (*view)[4], int32_t i);
    void DrawMask(const float (*view)[4], const float (*projection)[4]) const;
    void DrawFlare(const float (*view)[4], const float (*projection)[4], const SearchlightDrawParams& params) const;
    void DrawGhosts(const float (*view)[4], const float (*projection)[4]) const;
};

// p: the view-space position, d: the view-space third axis, s: the light's size.
float ComputeSearchlightIntensity(const float* p, const float* d, float s, const SearchlightDrawParams& params);
// A 64 x 64 texture of uniform random bytes from the game's generator; -1 when it cannot be made.
int32_t CreateSearchlightNoiseTexture();

class EffectSearchlightMngr : public Singleton<EffectSearchlightMngr>, public EffectUpdater {
public:
    EffectSearchlightMngr();
    // Releases the noise texture and unlinks every light it still lists (their gimmick owns them).
    ~EffectSearchlightMngr() override;

    int32_t Setup() override;
    void RunPass(int32_t drawGroup) override;

    static EffectSearchlightElem* CreateLight(const SearchlightDesc& desc);
    static bool AddLight(EffectSearchlightElem* light);
    static EffectSearchlightMngr* Create();
    // Unlinks the light; the last one releases the manager at once. The caller frees the light.
    static void DestroyLight(EffectSearchlightElem* light);

    EffectList<EffectSearchlightElem> lights;
    int32_t noiseTexture = -1;
    UpdaterLink drawLink{this};
};

// The test light at the world origin; no game path makes it.
class EffectSearchlightDbgMngr : public Singleton<EffectSearchlightDbgMngr>, public EffectUpdater {
public:
    ~EffectSearchlightDbgMngr() override;
    static bool Create();

    EffectSearchlightElem* light = nullptr;
};
