// The pause root lives with the other pause actions.
#pragma once

#include "src/action/action_pause.h"
