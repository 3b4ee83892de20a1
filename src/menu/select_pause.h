// The select-button pause lives with the other pause actions.
#pragma once

#include "src/action/action_pause.h"
