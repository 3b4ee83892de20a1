// The game screens by game kind: the "01" and count-up screens, the cricket and shoot-out screens, and the
// bull-hunter screen (one counter of bulls); the prize-roulette overlay has its own file.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_cse.h"
#include "src/minigame/04Darts/darts_cse_01.h"
#include "src/minigame/04Darts/darts_cse_cricket.h"
#include "src/minigame/04Darts/darts_cse_roulette.h"
#include "src/minigame/04Darts/darts_cse_shootout.h"

namespace MGDarts {

namespace cseBullHunter {
constexpr int32_t kObjects = 3;
constexpr int32_t kCounter = 0;
constexpr int32_t kAnchorObject = 2;
constexpr uint32_t kAnchorNode = 0x20300;
constexpr uint32_t kCounterText = 0x1;  // the counter's text node in object 0
constexpr float kTextPriority = 32768.0f;
}  // namespace cseBullHunter

class MGDartsCseBullHunter final : public MGDartsCse {
public:
    explicit MGDartsCseBullHunter(int32_t solo) : MGDartsCse(4, solo) {}
    void OnLayoutReady() override;
    void Suspend() override { ShowObject(cseBullHunter::kCounter, 1); }
    void Resume() override { ShowObject(cseBullHunter::kCounter, 0); }
    int32_t GetObjectCount() override { return cseBullHunter::kObjects; }
    void ShowGameBoard() override;
    // The number of bulls to show; the player is not used.
    void SetScore(int32_t /*player*/, int32_t score) override { m_bulls = score; }
    void DrawGameText() override;
    int32_t Bulls() const { return m_bulls; }

private:
    int32_t m_bulls = 0;
};

}  // namespace MGDarts
