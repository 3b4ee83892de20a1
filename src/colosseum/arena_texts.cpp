/*
 * Turns a screen's slot number into a pointer from the bound text tables by testing the slot
 * ranges in turn. ArenaTextOrEmpty stands between table and caller, so an unbound entry prints as
 * nothing.
 */
#include "src/colosseum/arena_texts.h"

#include "src/string_tbl/text_tables.h"

namespace {
namespace arena_texts {

// Profile sets: the full name, then nationality, height, weight, fighting style and age.
constexpr int32_t kProfileLines = 6;
// Each block starts at its own base and is indexed from there: slot 32 is entry 2 of the second
// profile.
constexpr int32_t kFirstProfile = 21;
constexpr int32_t kSecondProfile = 30;
constexpr int32_t kFirstTag = 39;
constexpr int32_t kSecondTag = 43;
constexpr int32_t kAllStarFirst = 128;

}  // namespace arena_texts
}  // namespace

const char* ArenaGameText(int32_t slot) {
    using namespace arena_texts;
    if (slot >= 0 && slot < 10) return ArenaTextOrEmpty(ArenaTitleNameTexts[slot]);
    if (slot >= kFirstProfile && slot < kFirstProfile + kProfileLines) return ArenaTextOrEmpty(HodanFighterProfileTexts[slot - kFirstProfile]);
    if (slot >= kSecondProfile && slot < kSecondProfile + kProfileLines)
        return ArenaTextOrEmpty(TorigaiFighterProfileTexts[slot - kSecondProfile]);
    if (slot == kFirstTag || slot == kFirstTag + 1) return ArenaTextOrEmpty(HodanTeamNameTexts[slot - kFirstTag]);
    if (slot == kSecondTag || slot == kSecondTag + 1) return ArenaTextOrEmpty(TorigaiTeamNameTexts[slot - kSecondTag]);
    // Works on the distance from 128, and each group subtracts its own first case again: slot 134
    // is case 6 and reads prize entry 1. Slots in the gaps below 128 give a negative distance and
    // reach the default.
    switch (slot - kAllStarFirst) {
        case 0: case 1: case 2: return ArenaTextOrEmpty(TournamentRoundFormatTexts[slot - kAllStarFirst]);
        case 3: case 4: return ArenaTextOrEmpty(BoutOutcomeTexts[slot - kAllStarFirst - 3]);
        case 5: case 6: case 7: return ArenaTextOrEmpty(TournamentPrizeFormatTexts[slot - kAllStarFirst - 5]);
        case 8: return ArenaTextOrEmpty(EarnedPopularityLabelText);
        case 9: return ArenaTextOrEmpty(TournamentTotalLabelText);
        case 10: return ArenaTextOrEmpty(TournamentFeeFormatText);
        case 11: case 12: return ArenaTextOrEmpty(AllStarTournamentTexts[slot - kAllStarFirst - 11]);
        default: return "";
    }
}

const char* ArenaFirstProtagonistEpithet() { return ArenaTextOrEmpty(ArenaTopTitleText); }
