// The scene front end's per-frame services that the action manager's frame calls: render targets,
// culling, frame jobs, shadow maps, ripples. Minimal for now: they keep only the state the frame reads.
#pragma once

#include <cstdint>

// Set when the render targets were recreated; the action manager's frame clears it at its end.
inline uint8_t RenderTargetsRebuilt = 0;

// Render targets by id (the table of the game's off-screen images).
#include "src/render_target/render_target.h"

inline void ResetFrameJobCounters() {}
inline void CollectFighterPositions() {}
inline void BeginParallelHumanSection() {}
inline void EndParallelHumanSection() {}

// The shadow-map width and height used by the next recreation.
inline int32_t ShadowMapWidth = 4096;
inline int32_t ShadowMapHeight = 4096;
inline void ShadowMapSetSize(int32_t size) { ShadowMapWidth = ShadowMapHeight = size; }

class CShadowMap {
public:
    // No shadow map is made while minimal; tests may say there is one.
    static bool Exists() { return s_exists; }
    static inline bool s_exists = false;
    // The shadow strengths: the two shadow densities and the three shadow parameters. Kept while minimal.
    static void SetStrength(float densityChara, float densityStage, float a, float b, float c) {
        const float values[5] = {densityChara, densityStage, a, b, c};
        for (int i = 0; i < 5; ++i) s_strength[i] = values[i];
        ++s_strengthSets;
    }
    static inline float s_strength[5] = {};
    static inline uint32_t s_strengthSets = 0;
    static void BeginFrame() {}
    // The scene passes' hooks around each pass: every pass is active while minimal.
    static int32_t BeginPass(int32_t /*pass*/) { return 1; }
    static void EndPass(int32_t /*pass*/) {}
    // Releases and recreates the shadow-map targets at the current shadow-map size.
    static void Recreate() {}
    // Appends an oriented bounding volume (centre, half extents, rotation quaternion) to the frame's
    // shadow-caster list; kept as a count and the last volume while minimal.
    static void AddCasterBoundsOriented(const float (*bounds)[4], int32_t /*kind*/) {
        ++s_casters;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) s_lastCaster[i][j] = bounds[i][j];
    }
    static inline uint32_t s_casters = 0;
    static inline float s_lastCaster[3][4] = {};
};

