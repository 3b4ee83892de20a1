// Chatter lines over passers-by: the message layer shows a line above a passer-by in view of the camera.
// Minimal for now (passer-by chatter lines: no table of these lines is read yet): the requests are counted and
// the last human kept.
#pragma once

#include <cstdint>

class Human;

inline Human* g_LastPasserbyChatter = nullptr;
inline int32_t g_PasserbyChatterRequests = 0;

inline void ShowPasserbyChatter(Human* human) {
    g_LastPasserbyChatter = human;
    ++g_PasserbyChatterRequests;
}
