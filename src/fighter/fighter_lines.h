// The segment test behind the fighters' line-of-sight questions: true when collision of a class lies between
// two points. The collision world answers by default; a test or tool may script the answer.
#pragma once

#include <cstdint>

using FighterLineQuery = bool (*)(const float from[4], const float to[4], uint32_t collisionClass);

// Installs a query (null: the collision world again); returns the previous one.
FighterLineQuery SetFighterLineQuery(FighterLineQuery query);
bool IsFighterLineBlocked(const float from[4], const float to[4], uint32_t collisionClass);
