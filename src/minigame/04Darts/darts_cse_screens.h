// The game screens of each game kind (the "01" and count-up screens and the prize-roulette screen have their own files). Minimal
// for now (darts game screens): the cricket and bull-hunter screens load their layout projects and
// hide them when built; the operations the game calls keep the base's empty bodies.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_cse.h"
#include "src/minigame/04Darts/darts_cse_01.h"
#include "src/minigame/04Darts/darts_cse_roulette.h"

namespace MGDarts {

template <int32_t kProject, int32_t kObjects>
class MGDartsCseGameScreen : public MGDartsCse {
public:
    explicit MGDartsCseGameScreen(int32_t solo) : MGDartsCse(kProject, solo) {}
    void OnLayoutReady() override { MGDartsCse::Suspend(); }
    int32_t GetObjectCount() override { return kObjects; }
    void ShowGameBoard() override { m_displayMode = 1; }
    void ShowTurnBoard() override { m_displayMode = 1; }
    void ShowTurnChange(int32_t /*player*/) override { m_displayMode = 2; }
    void ShowResult(const DartsGameResult& /*result*/) override { m_displayMode = 3; }
    void ClearResult() override { m_displayMode = 0; }
};

class MGDartsCseCricket final : public MGDartsCseGameScreen<1, 36> {
public:
    using MGDartsCseGameScreen::MGDartsCseGameScreen;
};
class MGDartsCseBullHunter final : public MGDartsCseGameScreen<4, 3> {
public:
    using MGDartsCseGameScreen::MGDartsCseGameScreen;
};

}  // namespace MGDarts
