// The fishing line between the rod tip and the lure: a chain of point masses that is thrown by the cast,
// pays out while the lure flies, lands on the water, is reeled in and let out, is dragged by the hooked fish
// and is drawn as a screen-space line strip. Node 0 is the lure; the highest node in use is pinned to the
// rod tip every frame.
#pragma once

#include <cstdint>

#include "src/minigame/27Fishing/fishing_rope.h"

class CSIXAXISListener;
class IStagePartMesh;
class CFishingFishCtrl;
class CFishingRod;

constexpr int32_t kFishingLineLinkLimit = 800;
constexpr int32_t kFishingLineStartLinks = 16;
constexpr float kFishingWaterY = -2.05f;
constexpr uint32_t kFishingLetOutButton = 0x40;
constexpr uint32_t kFishingReelButton = 0x80;
constexpr uint32_t kFishingLetOutCue = 0x02C90004;

// One vertex of the line strips of the line and the rod (28 bytes).
struct FishingLineVertex {
    float position[3];
    float direction[3];
    uint32_t colour;
};
static_assert(sizeof(FishingLineVertex) == 28);

// The line shaders of the two passes and the vertex registers both read: the negated light direction, the
// eye of camera 1, the unit vector from its look-at point to the eye, the pass constant and the width pair.
constexpr const char* kFishingLineShader = "fx_fishing_line";
constexpr const char* kFishingGlowLineShader = "fx_fishing_line2";
constexpr uint32_t kFishingLineConstantRegister = 224;
constexpr uint32_t kFishingLineConstantRows = 5;

// The stage's directional light colour (light set 1, light 0) the glow pass draws the line with; 0 without
// a light manager.
uint32_t FishingLineLightColour();

// The launch speed of a throw of the given power (0-150; 0 outside).
float FishingLaunchSpeed(int32_t power);

class CFishingLine {
public:
    explicit CFishingLine(IStagePartMesh* mesh);
    ~CFishingLine();
    CFishingLine(const CFishingLine&) = delete;
    CFishingLine& operator=(const CFishingLine&) = delete;

    void Bind();
    void Reset();
    void Integrate();
    void PullTaut();
    void UpdateReel(CSIXAXISListener* listener, int32_t tackleState);
    void ApplyFishPull();
    void Relax();
    void RelaxReeling();
    void UpdateCast(int32_t power);
    void CheckStraight();
    void Draw(int32_t pass);

    // Stops the reel cue (the strike, the landing and a lost line do).
    void StopReelCue();
    // The lure's distance from the pier edge.
    float LureDistance() const;

    float pullStiffness = 500.0f;
    float pullDamping = 30.0f;
    float drag = 0.5f;
    float stepTime = 0.01f;
    float segLength = 0.25f;
    float lastLength = 0.25f;
    int32_t linkCount = kFishingLineLinkLimit;
    int32_t linkCountCopy = kFishingLineLinkLimit;
    int32_t nodeCount = kFishingLineLinkLimit + 1;
    int32_t passes = 127;
    int32_t endIndex = 0;
    int32_t tipIndex = kFishingLineLinkLimit;
    CFishingRopeLink* links = nullptr;
    CFishingRopeNode* nodes = nullptr;
    float tipPos[4] = {};
    CFishingRopeNode* endNode = nullptr;
    CFishingFishCtrl* fish = nullptr;
    CFishingRod* rod = nullptr;
    float tautLength = 0.0f;
    int32_t straight = 0;
    float pull[4] = {};
    float pullLimit[4] = {10.0f, 10.0f, 10.0f, 0.0f};
    int32_t lineState = 0;
    int32_t landed = 0;
    int32_t reelSound = 0;
    IStagePartMesh* mesh = nullptr;
    uint32_t reelHandle = 0xFFFFFFFFu;
    int32_t flightFrames = 0;
    float glowParams[2] = {0.1f, 0.1f};
    float pass13Param = 5.0f;
    float widthPixels = 5.0f;
    float fadeDistance = 100.0f;

private:
    void PinTip();
    void LayOut();
    bool Hooked() const;
};
