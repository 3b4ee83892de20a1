// The darts machine's LED scoreboard. Minimal for now (darts LED scoreboard): always ready; it remembers
// the last page and dart it was asked to show.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_board.h"

namespace MGDarts {

class DartsLedBoard {
public:
    void Update() {}
    bool IsReady() const { return true; }
    void ResetText() {}
    void ShowGamePage(int32_t gameType) { m_gamePage = gameType; }
    void ShowCricketBoard(int32_t /*player*/, const int32_t* /*marks*/, const int32_t* /*targets*/,
                          const int32_t* /*hidden*/, int32_t shown) {
        m_cricketShown = shown;
    }
    void ShowDart(int32_t displayKind, const DartsThrow& hit) {
        m_dartKind = displayKind;
        m_lastDart = hit;
    }
    void ShowPage(int32_t page) { m_lastPage = page; }
    void ShowMarksCount(int32_t marks) { m_marks = marks; }
    void ShowBaseFrame() {}
    void StopAnimation() {}

    int32_t m_gamePage = -1;
    int32_t m_cricketShown = 0;
    int32_t m_dartKind = -1;
    DartsThrow m_lastDart;
    int32_t m_lastPage = 0;
    int32_t m_marks = 0;
};

}  // namespace MGDarts
