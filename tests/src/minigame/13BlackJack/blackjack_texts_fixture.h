// The blackjack tables' texts as a loaded string table binds them, put back to the built-in state afterwards.
#pragma once

#include <utility>
#include <vector>

#include "src/string_tbl/text_tables.h"

namespace zelk_test {

// Each slot is a global pointer that game code reads directly, so the object swaps pointers rather
// than text. The replacements are string literals and outlive it. Keep one alive for as long as
// the bound texts are wanted.
class BoundBlackjackTexts {
public:
    BoundBlackjackTexts() {
        Bind(&BetCaptionText, "Bet!");
        Bind(&RebetCaptionText, "Again!");
        Bind(&BlackjackInsurancePromptText, "Insure?");
        Bind(&HeldChipsLabelText, "Held");
        Bind(&BetChipsLabelText, "Staked");
        const char* const actions[5] = {"Hit!", "Stand!", "Double!", "Split!", "Give up!"};
        for (int i = 0; i < 5; ++i) Bind(&BlackjackActionTexts[i], actions[i]);
        const char* const challenge[3] = {"Take it", "Play on", "Leave"};
        for (int i = 0; i < 3; ++i) Bind(&BlackjackChallengeChoiceTexts[i], challenge[i]);
        const char* const more[2] = {"More", "Enough"};
        for (int i = 0; i < 2; ++i) Bind(&BlackjackContinueChoiceTexts[i], more[i]);
        const char* const courses[4] = {"Full deck", "No 2-4", "No 7-9", "No faces"};
        for (int i = 0; i < 4; ++i) Bind(&BlackjackDeckRuleTexts[i], courses[i]);
        const char* const totals[4] = {"Stake", "Paid", "Total", "Won"};
        for (int i = 0; i < 4; ++i) Bind(&BlackjackTotalsLabelTexts[i], totals[i]);
        Bind(&YesNoTexts[0], "Yes");
        Bind(&YesNoTexts[1], "No");
    }
    ~BoundBlackjackTexts() {
        // Restores in binding order, which is right because the constructor binds each slot once.
        // A slot bound twice would end on the first replacement, not on the text it began with.
        for (auto& [slot, saved] : saved_) *slot = saved;
    }
    // A copy would hold the same saved pointers and write them back a second time.
    BoundBlackjackTexts(const BoundBlackjackTexts&) = delete;
    BoundBlackjackTexts& operator=(const BoundBlackjackTexts&) = delete;

private:
    void Bind(const char** slot, const char* text) {
        // The old pointer has to be stored before the slot is overwritten, or there is nothing to
        // restore.
        saved_.emplace_back(slot, *slot);
        *slot = text;
    }
    std::vector<std::pair<const char**, const char*>> saved_;
};

}  // namespace zelk_test
