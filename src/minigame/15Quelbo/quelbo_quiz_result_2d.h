// The question result overlay: correct, wrong and no-answer marks, the scorer's banner, the lead-change
// comments, the two score counters, the points still needed, the target and the one-more-wins indicators.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"

namespace mng_quelbo {

// Puts question and match marks on screen from one layout, so that callers name an outcome instead
// of an object number. The inline helpers turn the outcome into a number for ShowMark: a drawn
// match at 258, 594 becomes ShowMark(11, 258, 594). The byte flags hold the shown state of the
// target, needed and reach indicators, and Toggle takes a flag by reference so that it can change
// the caller's state. The reach flags have two entries, so a contestant index for them must be 0
// or 1.
class CQuizResult2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_quiz_result";
    CQuizResult2D();
    ~CQuizResult2D() override;
    // Copying is barred because Layout and NoAnswerCopy are raw pointers that two overlays would
    // otherwise share.
    CQuizResult2D(const CQuizResult2D&) = delete;
    CQuizResult2D& operator=(const CQuizResult2D&) = delete;

    bool IsReady() override;
    void ShowCorrect();
    void ShowWrong();
    void ShowNoAnswer();
    void ShowNoAnswerSmall(float x, float y);
    void ShowTimeOver(float x, float y);
    void ShowPlayerBanner(float x, float y);
    void ShowOpponentBanner(float x, float y);
    void ShowVersusBanner(int32_t contestant, float x, float y);
    void ShowLevel();
    void ShowOvertake();
    void ShowTieBroken(int32_t contestant);
    void ShowRoundMark();
    void ShowMark(int32_t object, float x, float y);
    void ShowWinMark(float x, float y) { ShowMark(9, x, y); }
    void ShowLossMark(float x, float y) { ShowMark(10, x, y); }
    void ShowDrawMark(float x, float y) { ShowMark(11, x, y); }
    void ShowMatchWon(float x, float y) { ShowMark(12, x, y); }
    void ShowMatchLost(float x, float y) { ShowMark(13, x, y); }
    // Object 25 gets no position from its caller and is passed 0, 0.
    void ShowTotalHeadline() { ShowMark(25, 0.0f, 0.0f); }
    void EnterScoreCounters();
    void SetScore(int32_t contestant, int32_t value);
    void BeginScoring();
    void EndScoring();
    void LeaveScoreCounters();
    void SetNeeded(int32_t contestant, int32_t value);
    void ShowReachAnnounce(int32_t contestant, int32_t on);
    void ShowReachIndicator(int32_t contestant, int32_t on);
    void ShowNeeded(int32_t on);
    void SetTarget(int32_t value);
    void ShowTarget(int32_t on);
    void HideAll();

    CSEObj* Obj(int32_t i) const;
    CCSEObjAll* Layout = nullptr;
    CSEObj* NoAnswerCopy = nullptr;
    uint8_t TargetShown = 0;
    uint8_t NeededShown = 0;
    uint8_t ReachAnnounced[2] = {};
    uint8_t ReachShown[2] = {};

private:
    void ShowObj(int32_t i);
    void Toggle(uint8_t& flag, int32_t object, int32_t on, uint32_t followFlags);
};

}  // namespace mng_quelbo
