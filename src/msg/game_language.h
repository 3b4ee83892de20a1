// The game language the message system reads texts in: 0 Japanese, 1 traditional Chinese, 2 Korean, 3 other.
// Minimal for now: the value is only kept.
#pragma once

#include <cstdint>

inline int32_t g_GameLanguage = 3;
inline void SetGameLanguage(int32_t language) { g_GameLanguage = language; }
inline int32_t GetGameLanguage() { return g_GameLanguage; }
