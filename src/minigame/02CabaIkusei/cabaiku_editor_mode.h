// Whether the club-training game (action 252) has its dress-up editor open in mode 0. Minimal for now: the
// game is not built, so the answer is the value a caller stores here.
#pragma once

#include <cstdint>

inline int32_t ClubTrainingEditorMode0StandIn = 0;

// 1 when the club-training game exists, has its dress-up editor object and that object's mode is 0.
inline int32_t IsClubTrainingEditorInMode0() { return ClubTrainingEditorMode0StandIn != 0 ? 1 : 0; }
