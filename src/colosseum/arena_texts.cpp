#include "src/colosseum/arena_texts.h"

#include "src/string_tbl/text_tables.h"

namespace {
namespace arena_texts {

// Profile sets: the full name, then nationality, height, weight, fighting style and age.
constexpr int32_t kProfileLines = 6;
constexpr int32_t kFirstProfile = 21;
constexpr int32_t kSecondProfile = 30;
constexpr int32_t kFirstTag = 39;
constexpr int32_t kSecondTag = 43;
constexpr int32_t kAllStarFirst = 128;

const char* Safe(const char* t) { return t != nullptr ? t : ""; }

}  // namespace arena_texts
}  // namespace

const char* ArenaGameText(int32_t slot) {
    using namespace arena_texts;
    if (slot >= 0 && slot < 10) return Safe(ArenaTitleNameTexts[slot]);
    if (slot >= kFirstProfile && slot < kFirstProfile + kProfileLines) return Safe(HodanFighterProfileTexts[slot - kFirstProfile]);
    if (slot >= kSecondProfile && slot < kSecondProfile + kProfileLines)
        return Safe(TorigaiFighterProfileTexts[slot - kSecondProfile]);
    if (slot == kFirstTag || slot == kFirstTag + 1) return Safe(HodanTeamNameTexts[slot - kFirstTag]);
    if (slot == kSecondTag || slot == kSecondTag + 1) return Safe(TorigaiTeamNameTexts[slot - kSecondTag]);
    switch (slot - kAllStarFirst) {
        case 0: case 1: case 2: return Safe(TournamentRoundFormatTexts[slot - kAllStarFirst]);
        case 3: case 4: return Safe(BoutOutcomeTexts[slot - kAllStarFirst - 3]);
        case 5: case 6: case 7: return Safe(TournamentPrizeFormatTexts[slot - kAllStarFirst - 5]);
        case 8: return Safe(EarnedPopularityLabelText);
        case 9: return Safe(TournamentTotalLabelText);
        case 10: return Safe(TournamentFeeFormatText);
        case 11: case 12: return Safe(AllStarTournamentTexts[slot - kAllStarFirst - 11]);
        default: return "";
    }
}

const char* ArenaFirstProtagonistEpithet() { return arena_texts::Safe(ArenaTopTitleText); }
