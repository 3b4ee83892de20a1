// The game language chosen at start-up from the platform's language name: it is the language index of the
// texts and data paths (0 Japanese, 1 traditional Chinese, 2 Korean, 3 other).
#pragma once

#include <cstdint>

#include "src/msg/language_index.h"

inline void SetGameLanguage(int32_t language) { SetLanguageIndex(language); }
inline int32_t GetGameLanguage() { return GetLanguageIndex(); }
