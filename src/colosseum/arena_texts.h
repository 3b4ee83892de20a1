// The arena screens' game texts by slot, read from the string table's bound text tables at the moment a
// screen prints them: 0-9 the fame titles, 21-26 and 30-35 the first and second protagonist's name and
// profile lines, 39/40 and 43/44 their tag presenter line and tag team name, 128-140 the all-star result's
// round, outcome, prize and title texts. A slot that names no text gives the empty text, never null.
#pragma once

#include <cstdint>

const char* ArenaGameText(int32_t slot);
// A text, or the empty text for none.
inline const char* ArenaTextOrEmpty(const char* text) { return text != nullptr ? text : ""; }
// The fixed title line of the first protagonist (he has no fame title of his own).
const char* ArenaFirstProtagonistEpithet();
