// The state and frames of the explosion puffs, smoke ribbons and embers, whichever gallery's game objects
// carry them: the galleries differ in how their timers count, whether puffs rise, where an ember lands and
// what its burst creates, which the carriers pass in.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"

namespace MGShooting {

// The vertex of every puff quad and smoke strip.
struct MGShootingSmokeVertex {
    float position[3];
    float angleA;
    float angleB;
    float heat;
    uint32_t colour;  // ARGB, the top byte the opacity
    float u, v;
};
static_assert(sizeof(MGShootingSmokeVertex) == 36);

constexpr const char* kShootingSmokeEffect = "fx_mgstg_smoke";

struct ShootingPuffArg {
    int32_t generations = 0;
    float size = 0.0f;
    float brightness = 0.0f;
    ShootingVec4 position;
    ShootingVec4 velocity;
};

struct ShootingPuffBody {
    // Life, child countdown, texture window, size, brightness, place and the quad's axes.
    void SetUpPuff(const ShootingPuffArg& arg);
    // One frame: the timers move by `frames`, the puff rises by `rise` and drifts; `child` is filled and 1
    // answered in `spawn` when the child puff is due (its velocity gains `push` along its direction).
    // 0 once the puff's life is over.
    int32_t StepPuff(uint32_t frames, const float* drift, float rise, float push, ShootingPuffArg* child,
                     int32_t* spawn);
    // The camera-facing quad around the puff's place in the view (16 floats in rows), its half-extents
    // scaled; in strip order, or round the quad for a quad list.
    void WriteQuad(const float* view, MGShootingSmokeVertex* out, float scale = 1.0f, bool perimeter = false) const;

    uint32_t m_life = 0;
    uint32_t m_spawnCountdown = 0;
    int32_t m_generations = 0;
    float m_window = 0.0f;
    float m_windowTarget = 0.0f;
    float m_size = 0.0f;
    float m_alpha = 0.0f;
    float m_brightness = 0.0f;
    float m_windowU = 0.0f, m_windowV = 0.0f;
    ShootingVec4 m_axisU, m_axisV;
    ShootingVec4 m_position;
    ShootingVec4 m_velocity;
};

struct MGShootingSmokeBandNode {
    float birth = 0.0f;
    float heatA = 0.0f, heatB = 0.0f;
    float u = 0.0f, v = 0.0f;
    float spread = 0.0f, spreadTarget = 0.0f;
    float firstLength = 0.0f, length = 0.0f;
    ShootingVec4 endA, endB;
    ShootingVec4 velocityA, velocityB;
    MGShootingSmokeBandNode* next = nullptr;
};

// A ribbon of smoke: a head slice that moves and the slices it left behind, each living 60 frames.
struct ShootingSmokeBandBody {
    ShootingSmokeBandBody() = default;
    ShootingSmokeBandBody(const ShootingSmokeBandBody&) = delete;
    ShootingSmokeBandBody& operator=(const ShootingSmokeBandBody&) = delete;
    ~ShootingSmokeBandBody();

    void AddNode(const ShootingVec4& newA, const ShootingVec4& newB);
    // The head no longer moves on its own: it drifts on with the air and thins.
    void Coast(const float* drift);
    // Ages the slices and frees those 60 frames old; 1 while any is left.
    int32_t UpdateNodes(const float* drift);
    // Fills 2 + 2 x the node count vertices, head first.
    void WriteStrip(MGShootingSmokeVertex* out) const;
    int32_t NodeCount() const;
    // The strip with the smoke state, the given depth mode and water map; nothing without slices.
    void DrawStrip(uint32_t depthMode, int32_t waterMap) const;

    float m_clock = 0.0f;
    float m_lastNodeTime = 0.0f;
    float m_width = 0.0f;
    float m_runningLength = 0.0f;
    float m_acrossOffset = 0.0f;
    ShootingVec4 m_endA, m_endB;
    ShootingVec4 m_previousA, m_previousB;
    MGShootingSmokeBandNode* m_nodes = nullptr;
};

// The smoke state both galleries' puffs and ribbons draw with.
void ShootingSmokeDrawState(uint32_t depthMode, int32_t waterMap);

// What one ember frame needs from its gallery.
struct ShootingSeedFrame {
    uint32_t frames = 0;  // how far the timers move
    const float* drift = nullptr;
    bool landed = false;     // the ember's centre is below its ground
    float childPush = 0.0f;  // the children's spread per unit of half length
};

// An ember's flight: it falls and spins, leaving slices on its band, bursts into a puff and smaller
// embers at half its life, and coasts once landed.
struct ShootingSeedFlight {
    virtual ~ShootingSeedFlight() = default;
    void SetUpSeed(ShootingSmokeBandBody& band, int32_t life, int32_t budget, const ShootingVec4& position,
                   const ShootingVec4& velocity, const float* drift);
    // 0 once landed and the last slice is gone.
    int32_t StepSeed(ShootingSmokeBandBody& band, const ShootingSeedFrame& frame);
    // The burst's puff, then each child ember.
    virtual void BurstPuff(const ShootingPuffArg& puff) = 0;
    virtual void BurstChild(int32_t life, int32_t budget, const ShootingVec4& position,
                            const ShootingVec4& velocity) = 0;

    uint32_t m_life = 0;
    uint32_t m_burstCountdown = 0;
    uint32_t m_budget = 0;
    ShootingVec4 m_seedVelocity;
    ShootingVec4 m_spin;  // unit quaternion, w the cosine
};

// Gallery timers that move by whole frames: a slowed frame does not count.
inline uint32_t ShootingWholeFrames(float step) { return step >= 1.0f && step < 4294967296.0f ? uint32_t(step) : 0u; }

}  // namespace MGShooting
