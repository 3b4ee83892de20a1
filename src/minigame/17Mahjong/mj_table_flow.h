// The table flow's event queue as the wall and dora routines use it. Minimal for now: the table flow fills
// this file (the queue is only written here, nothing runs the events yet).
#pragma once

#include <cstdint>

constexpr int32_t kMjCommandRevealDora = 3;
constexpr int32_t kMjCommandAdvanceTurn = 5;

// Queues command `command` with its two arguments at the back of the event ring; false when the ring is full.
bool MjPushCommand(int32_t command, int32_t a, int32_t b);
