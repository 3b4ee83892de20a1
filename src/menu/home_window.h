// The home menu lives with the actions.
#pragma once

#include "src/action/action_home_window.h"
