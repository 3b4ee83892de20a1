// The bowling objects the game manager drives that belong to the rest of the bowling game: the 2-D screen,
// the lanes and their resource set, the bowlers, the throw control and the heat actions.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/07Bowling/bowling_ball.h"
#include "src/minigame/07Bowling/bowling_camera.h"
#include "src/minigame/07Bowling/bowling_deck_machine.h"
#include "src/minigame/07Bowling/bowling_hact.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/minigame/07Bowling/bowling_lane.h"
#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_resource.h"
#include "src/minigame/07Bowling/bowling_score.h"
#include "src/minigame/07Bowling/bowling_screen.h"
#include "src/minigame/07Bowling/bowling_stage.h"
#include "src/minigame/07Bowling/bowling_throw_control.h"
