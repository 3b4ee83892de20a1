// Whether the club-training game has its dress-up editor open. The stage parts that freeze under the editor
// sit below the minigames, so the club-training office installs the answer when it starts; 0 without it.
#pragma once

#include <cstdint>

inline int32_t (*g_ClubTrainingEditorQuery)() = nullptr;

// 1 when the club-training game exists and its office is in the dress-up editor.
inline int32_t IsClubTrainingEditorInMode0() {
    return g_ClubTrainingEditorQuery != nullptr && g_ClubTrainingEditorQuery() != 0 ? 1 : 0;
}
