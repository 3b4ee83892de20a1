// The coverage percentage of the frame: how much of the screen the scene front end counted as covered
// (100 x the counted value / the render-mode width x height).
#pragma once

// Minimal for now (waits on the scene front end's coverage count): the value is whatever was last set.
inline float& CoveragePercentageValue() {
    static float value = 0.0f;
    return value;
}
inline float GetCoveragePercentage() { return CoveragePercentageValue(); }
