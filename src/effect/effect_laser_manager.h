// The boss's laser strike: a beam that comes down from the sky onto a point of the ground and fades within
// half a second, and a spark that flies off the point of impact, falls and shrinks. Beams and sparks are
// drawn additively into an off-screen target, which is composited over the scene with a filter shader.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"

class WaterMapRender;

// What the caller fills: the boss fires with life 30, width 1, the end on the ground, the start 20 units
// above it and 10 further along world z, and the normal (0, 1, 0).
struct LaserShot {
    float life = 0.0f;  // frames
    float width = 0.0f;
    float start[4] = {};
    float end[4] = {};
    float normal[4] = {};
};

class EffectTovrekLaserMngr;

struct LaserBeam {
    float life = 0.0f;
    float phase = 0.0f;
    float length = 0.0f;
    float intensity = 1.0f;
    float width = 0.0f;
    float ra = 0.0f, rb = 0.0f;
    float start[4] = {};
    float end[4] = {};
    EffectListLink<LaserBeam> link{this};

    // A beam of the shot linked into the manager (made on demand); null when either cannot be had.
    static LaserBeam* Create(const LaserShot& shot);
    static bool Register(LaserBeam* beam);
    static void Destroy(LaserBeam* beam);
    void Init(const LaserShot& shot);
    // One frame of ageing; false once its life has run out.
    bool Update(float dt);
    // The beam's 8 strip vertices (28 bytes each) under the view matrix.
    void BuildVertices(float* out, const float (*view)[4]) const;
};

struct LaserSpark {
    float life = 0.0f;
    float size = 0.0f;
    float position[4] = {};
    float previous[4] = {};
    float velocity[4] = {};
    float r[4] = {};
    EffectListLink<LaserSpark> link{this};

    static LaserSpark* Create(const LaserShot& shot);
    static bool Register(LaserSpark* spark);
    static void Destroy(LaserSpark* spark);
    void Init(const LaserShot& shot);
    bool Update(float dt);
    void BuildVertices(float* out, const float (*view)[4]) const;
};

class EffectTovrekLaserMngr : public Singleton<EffectTovrekLaserMngr>, public EffectUpdater {
public:
    static constexpr int32_t kUpdateGroup = 1;
    static constexpr int32_t kDrawGroup = 9;
    static constexpr int32_t kTarget = 42;
    static constexpr uint32_t kMaxBeams = 87;
    static constexpr uint32_t kMaxSparks = 146;
    static constexpr uint32_t kVertexBytes = 28;

    ~EffectTovrekLaserMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    // One beam and one spark of the shot; always true.
    static bool Fire(const LaserShot& shot);
    // The beams and sparks into the bound target (nothing until the water map has been rendered once).
    void DrawElements();

    WaterMapRender* waterMap = nullptr;
    UpdaterLink drawLink{this};
    EffectList<LaserBeam> beams;
    EffectList<LaserSpark> sparks;
};
