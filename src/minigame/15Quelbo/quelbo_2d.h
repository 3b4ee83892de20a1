// The quiz's root screen: the fade overlay, the name plates, the fight banner and the panels the match
// flow drives (timer, common frame, question result, match result, operation guide).
// Minimal for now: the layouts are not built yet; the screen is ready at once and keeps what it was told.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"

namespace mng_quelbo {

enum EQuelboBanner : int32_t { kBannerNone = -1, kBannerDraw = 0, kBannerLost = 1, kBannerWon = 2 };

class CQuelbo2D {
public:
    void Update() {}
    void Draw() { ++Draws; }
    bool IsReady() const { return true; }
    void Fade(uint32_t colour, float seconds, bool out) {
        FadeColour = colour;
        FadeSeconds = seconds;
        FadedOut = out;
    }
    void SetNamePlate(int32_t i, int32_t rank, const char* area, const char* venue) {
        Rank[i & 1] = rank;
        Area[i & 1] = area;
        Venue[i & 1] = venue;
    }
    void OpenNamePlates() { PlatesOpen = true; }
    void CloseNamePlates() { PlatesOpen = false; }
    void ShowFight() {}
    void ShowBanner(EQuelboBanner banner) { Banner = banner; }
    void SetMatchRow(int32_t row, int32_t id, int32_t v0, int32_t v1) {
        Rows[row % 3][0] = id;
        Rows[row % 3][1] = v0;
        Rows[row % 3][2] = v1;
    }
    void OpenGuide() { GuideOpen = true; }
    void CloseGuide() { GuideOpen = false; }

    CMainTimer2D Timer;
    int32_t Draws = 0;
    uint32_t FadeColour = 0;
    float FadeSeconds = 0.0f;
    bool FadedOut = false;
    int32_t Rank[2] = {};
    const char* Area[2] = {};
    const char* Venue[2] = {};
    bool PlatesOpen = false;
    EQuelboBanner Banner = kBannerNone;
    int32_t Rows[3][3] = {};
    bool GuideOpen = false;
};

}  // namespace mng_quelbo
