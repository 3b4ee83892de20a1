// The mission manager as the application shell reaches it.
#pragma once

#include "src/mission/mission.h"
