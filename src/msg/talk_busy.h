// Whether the message layer is busy (its busy byte, an open or waiting message, or a running heat action).
// Minimal for now: the value the message layer (or a test) sets.
#pragma once

#include <cstdint>

inline int32_t TalkBusyStandIn = 0;
inline int32_t IsTalkBusy() { return TalkBusyStandIn != 0 ? 1 : 0; }
