// The fixed part of the player's lane as the bowling physics sees it: lane bed, pin deck, both gutters and
// the pit box, fifteen quads built from the lane origin, with the per-sphere shape selection, the gutter
// query and the rolling sounds of the ball's first touches.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_object.h"

namespace mng_bowling {

struct CStageShape {
    CCollision::CQuad quad;
    int32_t planeOnly = 0;
    int32_t enabled = 0;
    float restitution = 0.0f;
    int32_t touched = 0;
};

// Shape indices the collision world treats specially.
constexpr int32_t kStageShapeDeck = 8;
constexpr int32_t kStageShapeLaneBed = 9;
constexpr int32_t kStageShapePitBack = 13;
constexpr int32_t kStageShapePitFloor = 14;
constexpr int32_t kStageShapes = 15;

constexpr uint32_t kStageRegionPit = 1;
constexpr uint32_t kStageRegionDeck = 2;
constexpr uint32_t kStageRegionLane = 4;
constexpr uint32_t kStageRegionRight = 8;
constexpr uint32_t kStageRegionLeft = 16;

// Lane geometry relative to the lane origin, metres.
constexpr float kLaneHalfWidth = 0.533f;
constexpr float kDeckLine = 16.87958f;
constexpr float kPitLine = 19.197659f;
// The player's lane (lane 7) origin.
inline constexpr Float4 kPlayerLaneOrigin{0.07722f, 0.0f, -13.437f, 0.0f};

class CBowlingStage : public CObject {
public:
    CBowlingStage();
    ~CBowlingStage() override = default;

    void ApplyImpulse(Float4, Float4) override {}
    float GetImpulseDenominator(Float4, Float4) override { return 0.0f; }
    void Integrate(float) override {}
    void ApplyGravity() override {}
    void ClearSavedState() override {}
    void SaveState() override {}
    void RestoreState() override {}
    virtual void OnStageHook() {}

    void Build(Float4 laneOrigin);
    uint32_t PrepareShapes(const CCollision::CSphere& sphere);
    static bool IsGutterShape(int32_t index);
    void ResetRolling();
    void UpdateRollingSound();

    CStageShape* GetShape(int32_t index) { return index >= 0 && index < kStageShapes ? shapes[index] : nullptr; }

    Float4 origin;
    uint32_t regionFlags = 0;
    uint32_t soundFlags = 0;
    CStageShape pitShapes[5];
    CStageShape deckShapes[2];
    CStageShape rightGutterShapes[4];
    CStageShape leftGutterShapes[4];
    CStageShape* shapes[kStageShapes] = {};
    CCollision::CSegment edgeLines[4];
};

}  // namespace mng_bowling
