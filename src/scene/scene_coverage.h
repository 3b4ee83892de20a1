// The coverage percentage of the frame: how much of the screen the scene front end counted as covered (the
// pixels the shadow map's screen shadow volumes covered, 100 x that count / the render width x height).
#pragma once

#include "src/scene/shadow_map.h"

inline float GetCoveragePercentage() { return CShadowMap::GetCoverage(); }
