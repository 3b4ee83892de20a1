// The bowlers' display names by name row (0-18). The string table binds them at start-up; a row it does not
// bind stays null, and a bowler with a null row shows no name.
#pragma once

inline const char* BowlerDisplayNameTable[19] = {};
