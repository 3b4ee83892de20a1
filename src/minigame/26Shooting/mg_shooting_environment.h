// The first gallery's outdoor scenery and the world's drift: the sea, sky and clouds (the engine's weather
// effects in small gallery subclasses), the sun cycle, the wakes and water rings, and one face of the
// environment cube map refreshed per frame for the sea's reflections.
#pragma once

#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_cloud.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_sea.h"
#include "src/effect/effect_sky_scatter.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/26Shooting/shooting_bg_track.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"
#include "src/render_target/render_target.h"

namespace MGShooting {

// Draws a pass into a cube map's face with the given face view and a square 90-degree view, then restores
// view, projection and target (nothing without a cube texture).
void ShootingDrawIntoCubeFace(void (*pass)(void* self), void* self, const float* faceView, int32_t faceIndex,
                              int32_t cubeTexture);
// One frame of a gallery's drift: its speed eases 10 % toward `speed` / 60 a frame and its direction turns
// by `turn` toward the horizontal part of `direction` ((-1, 0, 0) when it has none).
void ShootingUpdateDrift(const float* direction, float speed, float* drift, float turn);

// A gallery's sky: into the current environment cube-map face at a quarter of its brightness without
// blending, then into the scene additively. Scene::CubeFace names the face and answers the cube texture.
template <class Scene>
class ShootingSkyScatter : public EffectSkyScatter {
public:
    void Draw() override {
        DrawToCubeFace();
        effect_draw::SetBlendPreset(2);
        effect_draw::SetDepthMode(1);
        DrawSkyPass();
    }
    // What goes into the cube-map face: the sky pass (a gallery may add to it).
    virtual void DrawCubePass() { DrawSkyPass(); }
    // Only the four scatter colour words are dimmed: the sky's colour is scatter colour times sun light, so
    // dimming the sun's intensity as well would leave the cube map at a sixteenth of the sky.
    void DrawToCubeFace() {
        float* const words[4] = {&m_params.ScatterColour[0], &m_params.ScatterColour[1], &m_params.ScatterColour[2],
                                 &m_params.reserved5};
        float saved[4];
        for (int32_t i = 0; i < 4; ++i) {
            saved[i] = *words[i];
            *words[i] *= 0.25f;
        }
        effect_draw::SetBlendPreset(0);
        const float* view = nullptr;
        int32_t face = 0;
        const int32_t texture = Scene::CubeFace(&view, &face);
        ShootingDrawIntoCubeFace([](void* self) { static_cast<ShootingSkyScatter*>(self)->DrawCubePass(); }, this, view,
                                 face, texture);
        for (int32_t i = 0; i < 4; ++i) *words[i] = saved[i];
    }
};

// A gallery's clouds: they scroll against the drift, and draw into the cube-map face at a quarter of their
// brightness before the scene.
template <class Scene>
class ShootingCloud : public EffectCloud {
public:
    void Update(float dt) override {
        if (const float* d = Scene::Drift())
            for (int32_t i = 0; i < 3; ++i) m_patternOffset[i] -= d[i];
        EffectCloud::Update(dt);
    }
    void Draw() override {
        // The preparation passes leave the shade target bound: the scene's target is chosen again before
        // the face so that both the face's restore and the scene pass go back to it.
        const int32_t previous = CRenderTarget::GetCurrent();
        vqd::gs_set_world_default();
        DrawSeedPass();
        DrawNoisePass();
        DrawShadePass();
        CRenderTarget::Select(previous);
        DrawToCubeFace();
        effect_draw::SetDepthMode(1);
        DrawSpherePass();
    }
    // The cloud layer into the current environment cube-map face at a quarter of its colour and
    // brightness; every word is given back afterwards.
    void DrawToCubeFace() {
        const float colour[3] = {m_params.SunColour[0], m_params.SunColour[1], m_params.SunColour[2]};
        const float brightness = m_params.SunIntensity;
        for (float& c : m_params.SunColour) c *= 0.25f;
        m_params.SunIntensity *= 0.25f;
        const float* view = nullptr;
        int32_t face = 0;
        const int32_t texture = Scene::CubeFace(&view, &face);
        ShootingDrawIntoCubeFace([](void* self) { static_cast<ShootingCloud*>(self)->DrawSpherePass(); }, this, view,
                                 face, texture);
        for (int32_t i = 0; i < 3; ++i) m_params.SunColour[i] = colour[i];
        m_params.SunIntensity = brightness;
    }
};

// What the first gallery's sky and clouds read: its environment's drift, face and cube texture.
struct ShootingScene {
    static const float* Drift();
    static int32_t CubeFace(const float** view, int32_t* face);
};

// Makes a gallery's sky (or clouds) from the effect's default parameters into an empty slot; false when
// it cannot be allocated or set up (the slot stays empty).
template <class Sky>
bool ShootingCreateSky(Sky*& slot) {
    if (slot != nullptr) return true;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* sky = new (std::nothrow) Sky;
    vqd::heap_pop_category();
    if (sky == nullptr) return false;
    if (!sky->Init(EffectSkyScatter::GetDefaultParams())) {
        delete sky;
        return false;
    }
    slot = sky;
    return true;
}

template <class Clouds>
bool ShootingCreateClouds(Clouds*& slot) {
    if (slot != nullptr) return true;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* clouds = new (std::nothrow) Clouds;
    vqd::heap_pop_category();
    if (clouds == nullptr) return false;
    EffectCloudDesc desc;
    EffectCloud::FillDefaultDesc(&desc);
    if (!clouds->Init(desc)) {
        delete clouds;
        return false;
    }
    slot = clouds;
    return true;
}

class EffectSeaMGShooting final : public EffectSea {
public:
    // Scrolls the sea's patterns with the drift before the base update.
    void Update() override;
    // The surface, then the wakes and the water rings.
    void Draw() override;
};

class EffectSkyScatterMGShooting final : public ShootingSkyScatter<ShootingScene> {};
class EffectCloudMGShooting final : public ShootingCloud<ShootingScene> {};

// The view direction and up vector of each environment cube-map face.
struct ShootingCubeFaceAxes {
    float direction[3];
    float up[3];
};
extern const ShootingCubeFaceAxes kShootingCubeFaces[6];

// The look-at view (rows) from the eye along the direction with the up vector; its depth axis is -direction.
void ShootingLookAtView(const float* eye, const float* direction, const float* up, float* out16);

class MGShootingEnvironment {
public:
    MGShootingEnvironment();
    ~MGShootingEnvironment();
    MGShootingEnvironment(const MGShootingEnvironment&) = delete;
    MGShootingEnvironment& operator=(const MGShootingEnvironment&) = delete;
    static MGShootingEnvironment* Instance() { return s_instance; }

    // Creates what is still missing of sea, sky and clouds; 1 once all three exist.
    int32_t CreateEffects();
    void ResetDrift();
    // The hour eases from 6.5 (clock full) to 7.1 (clock empty) as the shown clock runs out.
    void UpdateTimeOfDay(float shownClock);
    void Update(float dt);
    // Hands the sun to the sky and the clouds, then turns to the next cube-map face.
    void PrepareDraw();
    void Draw() { PrepareDraw(); }
    void NextCubeFace();
    // The drift step alone.
    void UpdateDrift(float turn);

    EffectSeaMGShooting* m_sea = nullptr;
    EffectSkyScatterMGShooting* m_sky = nullptr;
    EffectCloudMGShooting* m_clouds = nullptr;
    float m_timeOfDayRate = 1.0f / 18000.0f;
    float m_sunTime = 0.0f;
    EffectSolarCycle m_sunCycle;
    // The sun's place in its cycle: day of the year and hour of the day.
    float m_dayOfYear = 0.0f;
    float m_hour = 12.0f;
    int32_t m_faceIndex = 0;
    float m_driftSpeed = 0.0f;  // units a second
    float m_driftDir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float m_driftVelocity[4] = {};  // the world's motion this frame
    float m_faceView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_cloudThresholdTarget = 0.0f;
    MGShootingBGTrack m_tracks;
    MGShootingWaterRingList m_rings;

private:
    static inline MGShootingEnvironment* s_instance = nullptr;
};

// Draws a pass into the environment cube map's current face with the face view and a square 90-degree
// view, then restores view, projection and target.
void ShootingDrawCubeFace(void (*pass)(void* self), void* self);

}  // namespace MGShooting
