// The text tables the title screen and its special-games menu show, under the screens' own namespace: the
// string table's tables (bound from the file, or their built-in texts).
#pragma once

#include <cstdint>

#include "src/string_tbl/text_tables.h"

namespace title_text {

using ::TitleMenuTexts;
using ::TitleMenuHelpTexts;
using ::DifficultyNameTexts;
using ::DifficultyHelpTexts;
using ::DifficultySelectTitleText;
using ::PremiumStartChoiceTexts;
using ::PremiumStartChoiceHelpTexts;
using ::PremiumAdventureTitleText;
using ::SpecialGameMenuTexts;
using ::SpecialGameMenuHelpTexts;
using ::SpecialGameNoItemText;
using ::SpecialGamesTitleText;
using ::VersusGameNameTexts;
using ::VersusGameHelpTexts;
using ::SpecialKaraokeSongTexts;
using ::SpecialKaraokeSongHelpTexts;
using ::VersusCharacterSelectTitleTexts;
using ::VersusCharacterSelectHelpTexts;

// Element n of a table of N texts, null outside it.
template <int32_t N>
const char* Element(const char* (&table)[N], int32_t n) {
    return n >= 0 && n < N ? table[n] : nullptr;
}

}  // namespace title_text
