// Body oil: a human who stands on an oil-covered floor gets an oily sheen that rises from the feet and then
// stays. A floor test each frame raises the coverage thresholds of the bones the lower they are; two redraws
// (a coverage pass with the bruise shader, an oil pass with the oil shader) show it.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"
#include "src/effect/effect_vertex_format.h"

class CHumanDraw;
class Human;
class WaterMapRender;

constexpr uint8_t kBodyOilMaterial = 43;
constexpr int32_t kFishingStageId = 34;  // "STID_ST_FISHING"

// The collision material below a segment from `from` to `to` (mask 0xFFFF), or -1 without a hit. The default
// casts against the collision world; tests may install their own floor.
int32_t BodyOilFloorQuery(const float from[3], const float to[3]);
inline int32_t (*g_BodyOilFloorMaterial)(const float from[3], const float to[3]) = BodyOilFloorQuery;

struct BodyOilBoneState {
    float target = 0.0f;
    float rest = 0.0f;
    float range = 0.0f;
    int32_t directionSet = 0;
};

class EffectBodyOil {
public:
    // Null (the half-made state destroyed) when the skeleton is unusable or an array or the manager cannot be
    // had.
    static EffectBodyOil* Create(Human* human, CHumanDraw* draw);
    virtual ~EffectBodyOil();
    EffectBodyOil(const EffectBodyOil&) = delete;
    EffectBodyOil& operator=(const EffectBodyOil&) = delete;

    virtual bool IsDrawable() const;
    virtual float GetDrawAlpha() const;
    // The per-frame floor test and, on oil, the bone update.
    void FloorTest();
    // The bone update for one frame on oil: coverage aims at 60 % of the range at height 0 and below, none
    // above 0.5.
    void RaiseBones();

    int32_t oiled = 0;
    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
    uint32_t boneCount = 0;
    float (*coverage)[4] = nullptr;
    BodyOilBoneState* states = nullptr;
    uint8_t* mask = nullptr;
    uint32_t maskCount = 0;
    EffectListLink<EffectBodyOil> listLink{this};

private:
    EffectBodyOil() = default;
    bool Init(Human* human, CHumanDraw* draw);
};

class EffectBodyOilMngr : public Singleton<EffectBodyOilMngr>, public EffectUpdater {
public:
    EffectBodyOilMngr() = default;
    ~EffectBodyOilMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    int32_t oilTexture = -1;
    WaterMapRender* noiseMap = nullptr;
    EffectList<EffectBodyOil> elements;
    UpdaterLink opaqueLink{this};
    UpdaterLink fadingLink{this};
    EffectVertexFormatRef adapters;
};

// The texture-name suffixes whose sections the oil skips.
extern const char* const kBodyOilSkippedSuffixes[5];
