// The pieces of the billiards hall that its own later parts fill: the table's collision model. Each keeps
// the operations the shell and the task framework call, with the least body.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/minigame/05Billiard/billiard_screens.h"

namespace mng_billiard {

// Minimal for now (billiards table model): the kind of table the model was built for.
struct CBilliardModel {
    int32_t kind = 0;
};

}  // namespace mng_billiard
