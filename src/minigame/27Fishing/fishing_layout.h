// The fishing HUD ("pjs_mg_fishing"): the distance meter the cast is aimed on, the bait band, the school
// indicators made from the fish control's occupied slots, the lure distance digits and the tension gauge of
// the fight, whose tension decides a snapped or slack line.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;
class CFishingFishFile;
class CFishingFishCtrl;
class CFishingTackle;

constexpr int32_t kFishingIndicatorLimit = 18;
constexpr uint32_t kFishingOverloadCue = 0x2C9000D;
constexpr float kFishingDepthLimit = 160.0f;

// The meter values of the school indicators the occupied slots (151, −1 empty) give, at most `limit`.
uint32_t FishingClusterIndicators(const int32_t* slots, int32_t slotCount, int32_t* out, uint32_t limit);

class CFishingLayout {
public:
    static constexpr int32_t kParts = 12;

    CFishingLayout();
    ~CFishingLayout();
    CFishingLayout(const CFishingLayout&) = delete;
    CFishingLayout& operator=(const CFishingLayout&) = delete;

    void Bind();
    void Setup();
    bool IsReady() const { return ready != 0; }
    void BuildSchoolIndicators(const CFishingFishFile* fish);
    void Arrange();
    void ResetGauges();
    void StepMeter();
    int32_t FindIndicatorAtMeter();
    int32_t FindIndicatorInBaitRange(int32_t low, int32_t high);
    void ShowBaitRange(int32_t low, int32_t high);
    int32_t MeasureLureDistance();
    int32_t UpdateDepthDisplay();
    void RaiseTensionFloor();
    // Applies the rod's pending tension change; returns the zone (0-4).
    int32_t StepTension();
    void ShowPart(int32_t part, int32_t animation = 0, uint32_t flags = 0);
    void HidePart(int32_t part);
    void HoldPart(int32_t part);
    void ObeyPauseOnBand();
    void SetScreenPoint(const float point[4]);
    void FollowScreenPoint(const float point[4]);
    void DrawPrompt();
    // Plays an animation on every school indicator (the greeting's flourish).
    void PlayIndicatorAnimation(int32_t animation, uint32_t flags) { ShowPart(2, animation, flags); }

    CCSEObjAll* layout = nullptr;
    CSEObj* parts[kParts] = {};
    int32_t ready = 0;
    CFishingTackle* tackle = nullptr;
    CFishingFishCtrl* fish = nullptr;
    uint32_t indicatorCount = 0;
    int32_t indicatorPositions[kFishingIndicatorLimit] = {};
    CSEObj* indicatorClones[kFishingIndicatorLimit] = {};
    int32_t currentIndicator = -1;
    // The meter runs over the cast powers until the layout gives the needle's frame count.
    float meterMax = 150.0f;
    float meterSpan = 0.0f;
    float meterValue = 0.0f;
    int32_t meterFalling = 0;
    float tension = 0.0f;
    float smoothed[4] = {};
    int32_t overloadCounter = 0;
    // What the game last asked of each part (1 shown, 0 hidden) and the indicators' last animation, so the
    // flow can be followed whether or not the layout has been built.
    int32_t partShown[kParts] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t lastIndicatorAnimation = -1;
    int32_t promptDraws = 0;
    int32_t depthShown = 0;

private:
    void SetNodeFrame(int32_t part, uint32_t node, float frame);
    void PlacePart(int32_t part, float x, float y);
};
