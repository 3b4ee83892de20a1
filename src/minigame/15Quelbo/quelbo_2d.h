// The quiz's root screen: the fade overlay, the name plates, the fight banner and the panels the match
// flow drives (timer, common frame, question result, match result, operation guide).
// Minimal for now: the layouts are not built yet; the screen is ready at once and keeps what it was told.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"

namespace mng_quelbo {

enum EQuelboBanner : int32_t { kBannerNone = -1, kBannerDraw = 0, kBannerLost = 1, kBannerWon = 2 };

// The common screen: the question frame, the question number and the answer-time gauge.
// Minimal for now: it keeps what it was told.
class CQuizCommon2D {
public:
    void OpenFrame(int32_t open) { FrameOpen = open; }
    void OpenGauge() { GaugeOpen = true; }
    void ShutGauge() { GaugeOpen = false; }
    void SetGauge(float value, float full) {
        Gauge = value;
        GaugeFull = full;
    }
    void SetGaugeTime(float seconds) { GaugeTime = seconds; }
    void ShowQuestionNumber(int32_t number) { QuestionNumber = number; }

    int32_t FrameOpen = 0;
    bool GaugeOpen = false;
    float Gauge = 0.0f;
    float GaugeFull = 0.0f;
    float GaugeTime = -1.0f;
    int32_t QuestionNumber = 0;
};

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
    void PlaceNamePlates(float x, float y) {
        PlatesAt[0] = x;
        PlatesAt[1] = y;
    }
    void CloseNamePlates() { PlatesOpen = false; }
    void ShowFight() {}
    void ShowBanner(EQuelboBanner banner) { Banner = banner; }
    void SetMatchRow(int32_t row, int32_t id, int32_t v0, int32_t v1) {
        Rows[row % 3][0] = id;
        Rows[row % 3][1] = v0;
        Rows[row % 3][2] = v1;
    }
    // The question-result screen: the score counters, the target, the reach indicators.
    void EnterScoreCounters() { CountersIn = true; }
    void LeaveScoreCounters() { CountersIn = false; }
    void SetScore(int32_t i, int32_t score) { CounterScore[i & 1] = score; }
    void SetTarget(int32_t target) { ShownTarget = target; }
    void ShowTarget(int32_t shown) { TargetShown = shown; }
    void ShowReachIndicator(int32_t i, int32_t on) { Reach[i & 1] = on; }
    void HideAll() {
        Banner = kBannerNone;
        TargetShown = 0;
        Reach[0] = Reach[1] = 0;
    }
    // The match-result screen of a round.
    void SetHeader(int32_t header) { MatchHeader = header; }
    void SetScores(int32_t s0, int32_t s1) {
        MatchScores[0] = s0;
        MatchScores[1] = s1;
    }
    void SetRoundWins(int32_t w0, int32_t w1, int32_t of) {
        MatchWins[0] = w0;
        MatchWins[1] = w1;
        MatchWinsOf = of;
    }
    void SetHighlight(int32_t on) { MatchHighlight = on; }
    void HideMatchResult() { MatchHeader = -1; }
    void OpenGuide() { GuideOpen = true; }
    void CloseGuide() { GuideOpen = false; }

    CMainTimer2D Timer;
    CQuizCommon2D Common;
    float PlatesAt[2] = {-1.0f, -1.0f};
    bool CountersIn = false;
    int32_t CounterScore[2] = {};
    int32_t ShownTarget = 0;
    int32_t TargetShown = 0;
    int32_t Reach[2] = {};
    int32_t MatchHeader = -1;
    int32_t MatchScores[2] = {};
    int32_t MatchWins[2] = {};
    int32_t MatchWinsOf = 0;
    int32_t MatchHighlight = 0;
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
