// The load-game screen (id 243) lives with the boot and resident screens.
#pragma once

#include "src/file/load_game.h"
