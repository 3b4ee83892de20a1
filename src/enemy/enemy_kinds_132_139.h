// The installer table rows of kinds 132 and 139 (their routines are EnemyControl's).
#pragma once

#include "src/enemy/enemy_control.h"
