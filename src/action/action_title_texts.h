// The text tables the title screen and its special-games menu show. Their texts come from the string
// table; the built-in texts are not kept here, so an element stays null (nothing printed) until the string
// table binds it. Minimal for now (string table: these tables are not declared with the others yet).
#pragma once

#include <cstdint>

#include "src/string_tbl/text_tables.h"

namespace title_text {

inline const char* TitleMenuTexts[10] = {};
inline const char* TitleMenuHelpTexts[10] = {};
inline const char* DifficultyNameTexts[4] = {};
inline const char* DifficultyHelpTexts[4] = {};
inline const char* DifficultySelectTitleText = nullptr;
inline const char* PremiumStartChoiceTexts[2] = {};
inline const char* PremiumStartChoiceHelpTexts[2] = {};
inline const char* PremiumAdventureTitleText = nullptr;
inline const char* SpecialGameMenuTexts[2] = {};
inline const char* SpecialGameMenuHelpTexts[2] = {};
inline const char* SpecialGameNoItemText = nullptr;
inline const char* SpecialGamesTitleText = nullptr;
inline const char* VersusGameNameTexts[5] = {};
inline const char* VersusGameHelpTexts[5] = {};
inline const char* SpecialKaraokeSongTexts[3] = {};
inline const char* SpecialKaraokeSongHelpTexts[3] = {};
inline const char* VersusCharacterSelectTitleTexts[2] = {};
inline const char* VersusCharacterSelectHelpTexts[2] = {};

// Element n of a table of N texts, null outside it.
template <int32_t N>
const char* Element(const char* (&table)[N], int32_t n) {
    return n >= 0 && n < N ? table[n] : nullptr;
}

}  // namespace title_text
