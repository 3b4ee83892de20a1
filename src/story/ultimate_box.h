// The ultimate challenge box as the missions reach it.
#pragma once

#include "src/action/action_ultimate_box.h"
