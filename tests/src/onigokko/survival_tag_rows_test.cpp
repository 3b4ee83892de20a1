/*
 * Checks the six result rows against tag game state set by hand. Each case writes the round, clear
 * and saved-time counters and two story flags, then a new result screen is created, its row values
 * copied and the screen destroyed. The last test destroys the game first and expects zeros.
 */
#include <gtest/gtest.h>

#include "src/msg/scenario_state.h"
#include "src/onigokko/survival_tag_result.h"
#include "tests/src/minigame/survival_tag/tag_game_fixture.h"

namespace {

constexpr const char kTagTimeOver[] = "ONIGOKKO_\x83\x5E\x83\x43\x83\x80\x83\x49\x81\x5B\x83\x6F\x81\x5B";
constexpr const char kTagChaseWon[] = "COMMON_\x83\x60\x83\x46\x83\x43\x83\x58\x90\xAC\x8C\xF7";

class TagResultRows : public zelk_test::TagGameTest {
protected:
    void TearDown() override {
        SetScenarioFlagByName(kTagTimeOver, 0);
        SetScenarioFlagByName(kTagChaseWon, 0);
        TagGameTest::TearDown();
    }
    std::vector<double> Rows() {
        auto* r = dynamic_cast<CActionSurvivalOnigokkoResult*>(CreateAction(kSurvivalTagResultActionId, nullptr));
        EXPECT_NE(r, nullptr);
        std::vector<double> out;
        if (r == nullptr) return out;
        for (int32_t i = 0; i < CActionSurvivalOnigokkoResult::kRowCount; ++i) out.push_back(r->GetRows()[i].value);
        r->DestroyNow();
        return out;
    }
};

TEST_F(TagResultRows, TheRowsComeFromTheGamesOutcome) {
    // Clears total rounds * 37 + cleared: 2 rounds and 5 make 79, paid at 30000 each (2370000),
    // while the time-over case pays 15000 (7 give 105000). Saved frames count in whole seconds of
    // 60, so 95 * 60 gives 95 and 47500, and 59 gives nothing.
    const struct {
        uint32_t rounds, cleared, savedFrames;
        bool failed, chaseWon;
        std::vector<double> rows;
    } cases[] = {
        {0, 7, 95 * 60, true, false, {7, 105000, 95, 47500, 0, 152500}},
        {2, 5, 0, false, false, {79, 2370000, 0, 0, 0, 2370000}},
        {0, 3, 59, false, true, {3, 90000, 0, 0, 500000, 590000}},
    };
    for (const auto& c : cases) {
        m->rounds = c.rounds;
        m->clearedInRound = c.cleared;
        *m->savedTime = c.savedFrames;
        SetScenarioFlagByName(kTagTimeOver, c.failed ? 1 : 0);
        SetScenarioFlagByName(kTagChaseWon, c.chaseWon ? 1 : 0);
        EXPECT_EQ(Rows(), c.rows) << c.rounds << " " << c.cleared;
    }
}

TEST_F(TagResultRows, WithoutTheGameEveryRowIsZero) {
    m->clearedInRound = 4;
    tag->DestroyNow();
    EXPECT_EQ(Rows(), std::vector<double>(6, 0.0));
}

}  // namespace
