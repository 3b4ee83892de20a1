// The batting game's information panels as the game drives them: the thrown-balls panel, the points
// displays, the pitch information, the result list, the swing hint and the ranking hit counter. Minimal for
// now (batting information panels): what is shown is kept here; nothing is drawn on the layouts yet.
#pragma once

#include <cstdint>
#include <cstdio>

struct MGBattingPanels {
    // Thrown-balls panel (balls left).
    bool thrownShown = false;
    int32_t ballCount = 0;
    int32_t ballsLeft = 0;
    int32_t thrownBusyFrames = 0;  // the panel's animation runs
    void ShowThrown(int32_t balls) {
        thrownShown = true;
        ballCount = ballsLeft = balls;
    }
    void ShowBallsLeft(int32_t n) { ballsLeft = n; }
    void HideThrown() { thrownShown = false; }
    bool IsThrownIdle() const { return thrownBusyFrames <= 0; }

    // Points displays and the points pop-up.
    bool getPointInfoShown = false;
    int32_t pointsShown = -1;
    int32_t pointsMultiplier = 1;
    int32_t pointsShows = 0;
    void ShowPoints(int32_t points, int32_t multiplier) {
        pointsShown = points;
        pointsMultiplier = multiplier > 1 ? multiplier : 1;
        ++pointsShows;
    }

    // Pitch information.
    bool pitchInfoShown = false;
    int32_t pitchInfoType = -1;
    void ShowPitchInfo(int32_t type) {
        pitchInfoShown = true;
        pitchInfoType = type;
    }
    void HidePitchInfo() { pitchInfoShown = false; }

    // Result list: one page of course, points, the new-record mark and the rank.
    bool resultOpen = false;
    int32_t resultPage = 0, resultPages = 0;
    int32_t resultCourse = -1, resultPoints = 0, resultRank = 0;
    bool resultNewRecord = false;
    bool OpenResult(int32_t course, int32_t points, bool newRecord, int32_t rank) {
        resultOpen = true;
        resultPage = 0;
        resultPages = 1;
        resultCourse = course;
        resultPoints = points;
        resultNewRecord = newRecord;
        resultRank = rank;
        return true;
    }
    // The next page; false once the last page has closed the list.
    bool NextResultPage() {
        if (++resultPage < resultPages) return true;
        resultOpen = false;
        return false;
    }

    bool swingHint = false;

    // Ranking hit counter.
    bool rankingShown = false;
    char rankingText[16] = {};
    void ShowRanking() { rankingShown = true; }
    void SetRankingText(int32_t points) { std::snprintf(rankingText, sizeof rankingText, "%d", points); }
    void HideRanking() { rankingShown = false; }

    void Update(float step) {
        if (thrownBusyFrames > 0) thrownBusyFrames -= step > 0.0f ? 1 : 0;
    }
};
