// The training match coach under the name the cameras and the arena mission include.
#pragma once

#include "src/colosseum/ft_coach.h"
