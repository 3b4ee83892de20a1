// Which club hostess the story has put forward. Minimal for now (cabaret minigames: the hostess story
// entries are not built): no hostess entry has its story flag set.
#pragma once

#include <cstdint>

// The index of the first of the ten hostess entries whose story flag is set; -1 when none is.
inline int32_t GetActiveHostessIndex() { return -1; }
