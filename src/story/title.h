// The title screen is src/action/action_title.h; this name stays for the callers that include it here.
#pragma once

#include "src/action/action_title.h"
