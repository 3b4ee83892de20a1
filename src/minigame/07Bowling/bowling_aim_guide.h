// The aim guide a ball owns: a row of dots from the ball's start point along the throw direction, whose
// alphas cycle so that the row seems to flow down the lane.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/07Bowling/bowling_shapes.h"

namespace mng_bowling {

constexpr float kAimGuideAlphaStep = 0.0045833336f;  // 0.55 / 120
constexpr int32_t kAimGuideMaxDots = 64;
constexpr uint32_t kAimGuideFirstColour = 0xFFFFFFFFu;
constexpr uint32_t kAimGuideColour = 0xFFCC6600u;
constexpr int32_t kAimGuideTurnBias = 640;

struct CBowlingAimGuide {
    struct Segment {
        Float4 start;
        uint32_t colour;
        float alpha;
    };

    // n = truncate(L / (L x s)) dots (kept to the alpha table), each step L / n x 0.5 x c long.
    void AimGuideSetup(float length, float spacingArg, float scale);
    // Each frame while visible: the dots' alphas grow and wrap to 0.45 past 1.
    void AimGuideStep();
    void AimGuideSetDirection(Float4 v);
    // The n + 1 segments drawn, from the start point along the direction (none while hidden).
    std::vector<Segment> Segments() const;
    // The turn of each segment about (0, -1, 0): the angle from the camera's view axis to the guide
    // direction, less a fixed bias.
    int32_t DrawTurn(Float4 viewAxis) const;
    // Draws each segment as a line with the immediate drawing functions on a pushed, turned copy of the
    // thread's top matrix (scene pass 12); the thread's draw colour is put back afterwards.
    void AimGuideDraw(Float4 viewAxis) const;

    float length = 0.0f;
    float spacing = 0.0f;
    float dotStep = 0.0f;
    int32_t dotCount = 0;
    Float4 direction;
    Float4 start;
    int32_t visible = 0;
    float alpha[kAimGuideMaxDots + 1] = {};
};

}  // namespace mng_bowling
