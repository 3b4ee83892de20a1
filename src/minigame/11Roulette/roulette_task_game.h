// The game task: the visit at the table as one job (greeting, rounds, continue question, farewell). The main
// task starts its job and waits for it to end.
#pragma once

#include <cstdint>

#include "src/minigame/11Roulette/roulette_task.h"

namespace mng_roulette {

// The pause answers of the table.
constexpr int32_t kRoulettePauseBlocked = 2;
constexpr int32_t kRoulettePauseAllowed = 13;

// Minimal for now: the job, the rounds and the tasks it creates (camera, board, wheels, talk) come with the
// roulette game task.
class CRouletteTaskGame final : public CRouletteTask<CRouletteTaskGame> {
public:
    CRouletteTaskGame() { ResetHandlers(); }
    // Starts the job; minimal for now: the job runs until someone ends it.
    void Start() {
        ResetHandlers();
        m_idle = 0;
    }
    // Minimal for now: the board's rule menu, the only time the pause is blocked, does not exist yet.
    int32_t GetPauseMode() const { return ruleMenuOpen != 0 ? kRoulettePauseBlocked : kRoulettePauseAllowed; }
    // Minimal for now: counts the simulation spins asked for.
    void StartSimulation() { ++simulationsStarted; }

    int32_t ruleMenuOpen = 0;
    int32_t simulationsStarted = 0;
};

}  // namespace mng_roulette
