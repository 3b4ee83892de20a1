// ActionStandardFadeFrames: the action manager's standard fade length in frames, which screens use for their
// fades and waits unless they name another. The text gives no value of the manager's own,
// so it holds the half-second the screens are tuned to.
#pragma once

#include <cstdint>

inline int32_t ActionStandardFadeFrames = 30;
