// Chatter lines over passers-by: the message layer shows a line above a passer-by in view of the camera.
// The game reads no table of these lines (no loader names one), so a request is only kept as the last human
// asked for and counted; no line is shown rather than an invented one.
#pragma once

#include <cstdint>

class Human;

inline Human* g_LastPasserbyChatter = nullptr;
inline int32_t g_PasserbyChatterRequests = 0;

inline void ShowPasserbyChatter(Human* human) {
    g_LastPasserbyChatter = human;
    ++g_PasserbyChatterRequests;
}
