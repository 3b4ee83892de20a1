// The bowling objects the game manager drives that belong to the rest of the bowling game: the 2-D screen,
// the lanes and their resource set, and the heat actions. Minimal for now (heat actions): the heat-action
// manager keeps the state the manager reads and records the calls it gets.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/07Bowling/bowling_ball.h"
#include "src/minigame/07Bowling/bowling_camera.h"
#include "src/minigame/07Bowling/bowling_deck_machine.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/minigame/07Bowling/bowling_lane.h"
#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_resource.h"
#include "src/minigame/07Bowling/bowling_score.h"
#include "src/minigame/07Bowling/bowling_screen.h"
#include "src/minigame/07Bowling/bowling_stage.h"
#include "src/minigame/07Bowling/bowling_throw_control.h"

namespace mng_bowling {

class CBowlingHActManager {
public:
    void LoadArchives() { archivesRequested = 1; }
    bool HasHeatAction(int32_t character) const { return character >= 0 && character == heatCharacter; }
    void Request(int32_t character) { requested.push_back(character); }
    bool IsBusy() const { return busy != 0; }
    int32_t archivesRequested = 0;
    int32_t heatCharacter = -1;
    int32_t busy = 0;
    std::vector<int32_t> requested;
};

}  // namespace mng_bowling
