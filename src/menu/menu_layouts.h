// The menus' resident layouts live with the other resident layouts.
#pragma once

#include "src/cse/cse_resident.h"
