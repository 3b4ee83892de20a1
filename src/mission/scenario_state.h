// The story state lives with the message system; mission code includes it from here.
#pragma once

#include "src/msg/scenario_state.h"
