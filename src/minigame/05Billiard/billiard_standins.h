// The billiards hall's table model and 2-D screens, for the shell's files that include them together.
#pragma once

#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_screens.h"
