// The heat-action loader's view of the action set ("data/motion/ActionSet.cas"): the motion system's own
// loader, which answers motion ids by motion name.
#pragma once

#include "src/motion/file_motion_set.h"

using CFileMotionSetNames = CFileMotionSet;

// The motion manager's action-set loader while a motion manager exists; null otherwise.
inline CFileMotionSetNames* g_pFileMotionSetNames = nullptr;
