// Whether the running scenario turns blood effects off.
// Minimal for now (waits on the character-effects subsystem's scenario rule): a switch that starts off.
#pragma once

inline bool g_BloodOffByScenario = false;

inline bool IsBloodOffByScenario() { return g_BloodOffByScenario; }
