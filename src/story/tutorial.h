// The tutorial window as the missions reach it: the window itself and its functions.
#pragma once

#include "src/action/action_tutorial.h"
