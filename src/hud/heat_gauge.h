// The heat gauge's heat-mode level: the heat a fighter needs for heat mode, 6800, or 10800 while the second
// protagonist is played. Minimal for now: the gauge does not switch it yet; it is the value a caller (or a
// test) sets.
#pragma once

constexpr float kHeatModeLevelDefault = 6800.0f;
constexpr float kHeatModeLevelProtagonist2 = 10800.0f;

inline float HeatModeLevel = kHeatModeLevelDefault;
