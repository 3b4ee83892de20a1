// The roulette task template: every roulette task is a billiards-framework task of its own class, run by the
// scene's task list; the template adds nothing, it only gives the roulette tasks one common name.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_task.h"

namespace mng_roulette {

// Every roulette task runs at precedence 3; the camera task runs after them all at 1.
constexpr uint32_t kRouletteTaskPrecedence = 3;
constexpr uint32_t kRouletteCameraTaskPrecedence = 1;
constexpr int32_t kRouletteCameraTaskId = 50001;
constexpr int32_t kRouletteRuleTaskId = 10101;

template <class T>
class CRouletteTask : public mng_billiard::CBilliardTask<T> {
public:
    explicit CRouletteTask(int32_t id = 0, uint32_t precedence = kRouletteTaskPrecedence)
        : mng_billiard::CBilliardTask<T>(id, precedence) {}
};

}  // namespace mng_roulette
