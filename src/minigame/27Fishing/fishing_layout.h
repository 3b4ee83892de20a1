// The fishing HUD ("pjs_mg_fishing"): distance meter, bait band, school indicators and tension gauge.
// Minimal for now: the HUD has no layout player yet; it keeps what the game asked of it (parts shown, the
// bait band, prompt draws) so the game's flow runs and can be checked.
#pragma once

#include <cstdint>

class CFishingFishFile;

class CFishingLayout {
public:
    static constexpr int32_t kParts = 4;

    CFishingLayout() = default;
    void Bind() { ++bindCalls; }
    void Setup() { ++setupCalls; }
    bool IsReady() const { return ready; }
    void Arrange() { ++arrangeCalls; }
    void BuildSchoolIndicators(const CFishingFishFile* fish) {
        (void)fish;
        ++indicatorBuilds;
    }
    void ObeyPauseOnBand() { ++obeyPauseCalls; }
    void ShowPart(int32_t part) {
        if (part >= 0 && part < kParts) partShown[part] = 1;
    }
    void HidePart(int32_t part) {
        if (part >= 0 && part < kParts) partShown[part] = 0;
    }
    void ShowBaitRange(int32_t low, int32_t high) {
        bandLow = low;
        bandHigh = high;
    }
    void ResetGauges() { ++gaugeResets; }
    // Plays an animation on every school indicator (the greeting's flourish).
    void PlayIndicatorAnimation(int32_t animation, uint32_t flags) {
        lastIndicatorAnimation = animation;
        (void)flags;
    }
    void DrawPrompt() { ++promptDraws; }

    bool ready = true;
    int32_t partShown[kParts] = {1, 0, 1, 0};
    int32_t bandLow = -1;
    int32_t bandHigh = -1;
    int32_t lastIndicatorAnimation = -1;
    int32_t bindCalls = 0, setupCalls = 0, arrangeCalls = 0, indicatorBuilds = 0, obeyPauseCalls = 0;
    int32_t gaugeResets = 0, promptDraws = 0;
};
