// The display information's container operations as the port layer names them: the engine's own
// (reserve and free the growable arrays; release, clear and copy adapter and output entries).
#pragma once

#include "engine/gs/display_containers.h"
