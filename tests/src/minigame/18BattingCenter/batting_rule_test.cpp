#include "src/minigame/18BattingCenter/batting_rule.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/wanderer/random15.h"

namespace {

class BattingRules : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        field = std::make_unique<MGBattingField>();
        sound = std::make_unique<MGBattingSound>();
        g_Batting.score = &score;
    }
    void TearDown() override {
        rule.reset();
        sound.reset();
        field.reset();
        g_Batting = saved;
    }
    // Targets for the rule's set-up: the field's layouts are not built here, so the test places them.
    MGBattingTarget* Add(int32_t number) { return field->Adopt(std::make_unique<MGBattingTarget>(number)); }
    void Make(int32_t kind) {
        rule.reset(MGBattingRule::Create(kind));
        ASSERT_NE(rule, nullptr);
    }
    void Hit(MGBattingTarget* t, int32_t multiplier = 1) {
        MGBattingTargetHit h;
        h.multiplier = multiplier;
        h.target = t;
        rule->OnTargetHit(h);
    }
    MGBattingRuleBingo* Bingo() { return dynamic_cast<MGBattingRuleBingo*>(rule.get()); }

    MGBattingGlobals saved;
    std::unique_ptr<MGBattingField> field;
    std::unique_ptr<MGBattingSound> sound;
    std::unique_ptr<MGBattingRule> rule;
    MGBattingScore score;
};

}  // namespace

TEST_F(BattingRules, EasyPays50TimesTheMultiplierForEachOfTwoTargets) {
    Make(0);
    rule->Start();
    EXPECT_EQ(field->lastLayout, 0);
    MGBattingTarget* a = Add(0);
    MGBattingTarget* b = Add(1);
    field->ReviveClass(kTargetMain);
    Hit(a, 2);
    Hit(b, 2);
    EXPECT_EQ(score.points, 200);
    EXPECT_EQ(score.pendingMultiplier, 2);
    EXPECT_EQ(sound->homerunJingles, 2);
    EXPECT_EQ(a->standing, 0);
    EXPECT_EQ(a->hits, 1);
    // Reported again once down: nothing.
    Hit(a, 2);
    EXPECT_EQ(score.points, 200);
    EXPECT_EQ(sound->homerunJingles, 2);
    EXPECT_EQ(a->hits, 1);
}

TEST_F(BattingRules, BonusAndBillboardOnTheHomerunCourses) {
    Make(1);
    MGBattingTarget* bonus = Add(-2);
    MGBattingTarget* board = Add(-3);
    bonus->standing = board->standing = 1;
    Hit(bonus, 1);
    Hit(board, 1);
    EXPECT_EQ(score.points, 300);
    EXPECT_EQ(sound->homerunJingles, 1) << "a billboard plays no jingle";
    EXPECT_EQ(board->hits, 1);
}

TEST_F(BattingRules, HardCardPaysEachLineOnceAndTheLastCellGetsItsJingle) {
    Make(2);
    Bingo()->Start();  // the layouts are data: the test places the card's targets after the set-up
    for (int32_t i = 0; i < 9; ++i) Add(i);
    MGBattingTarget* board = Add(-3);
    for (int32_t i = 0; i < 9; ++i) Bingo()->cells[i] = field->FindByNumber(i), Bingo()->cells[i]->standing = 1;
    board->standing = 1;
    Hit(field->FindByNumber(0));
    Hit(field->FindByNumber(4));
    EXPECT_EQ(score.points, 40);
    Hit(field->FindByNumber(8));
    EXPECT_EQ(score.points, 60 + 50) << "the diagonal pays once";
    Hit(board);
    EXPECT_EQ(score.points, 110) << "a billboard pays nothing";
    EXPECT_EQ(sound->panelJingles, 3);
    Hit(field->FindByNumber(1));
    Hit(field->FindByNumber(5));
    EXPECT_EQ(score.points, 150);
    Hit(field->FindByNumber(2));  // completes row 0 and column 2 at once
    EXPECT_EQ(score.points, 170 + 50 + 50);
    EXPECT_EQ(Bingo()->diagonalDone, 1);
    for (int32_t i : {3, 6, 7}) Hit(field->FindByNumber(i));
    EXPECT_EQ(sound->lastPanelJingles, 1) << "only the card's last cell";
    EXPECT_EQ(sound->panelJingles, 8);
    EXPECT_FALSE(rule->IsCourseCleared()) << "the hard course never clears";
    EXPECT_FALSE(rule->IsClearingSwing(0));
}

TEST_F(BattingRules, AfterAFullClearTheNextPitchRevivesTheCardRaisesOneBonusAndReopensTheLines) {
    Make(2);
    Bingo()->Start();
    for (int32_t i = 0; i < 9; ++i) Add(i);
    Add(-2);
    Add(-2);
    for (int32_t i = 0; i < 9; ++i) Bingo()->cells[i] = field->FindByNumber(i);
    field->ReviveClass(kTargetMain);
    rule->OnNewPitch();
    EXPECT_EQ(field->CountStanding(kTargetBonus), 0u) << "no bonus while main targets stand";
    for (int32_t i = 0; i < 9; ++i) Hit(field->FindByNumber(i));
    const int32_t cleared = score.points;
    EXPECT_EQ(cleared, 9 * 20 + 8 * 50);
    rule->OnNewPitch();
    EXPECT_EQ(field->CountStanding(kTargetMain), 9u);
    EXPECT_EQ(field->CountStanding(kTargetBonus), 1u);
    EXPECT_EQ(Bingo()->rowDone[0], 0);
    EXPECT_EQ(field->targets[0]->displayResets, 1);
    rule->OnNewPitch();
    EXPECT_EQ(field->CountStanding(kTargetBonus), 0u) << "the bonus stands for one pitch";
}

TEST_F(BattingRules, UltraHardClearsWhenNoMainTargetStands) {
    Make(3);
    MGBattingTarget* a = Add(0);
    MGBattingTarget* b = Add(1);
    a->standing = b->standing = 1;
    EXPECT_TRUE(rule->IsClearingSwing(2));
    EXPECT_FALSE(rule->IsClearingSwing(1));
    EXPECT_FALSE(rule->IsCourseCleared());
    a->standing = b->standing = 0;
    EXPECT_TRUE(rule->IsCourseCleared());
}

TEST_F(BattingRules, TheFreeRuleSetsNothingUpScoresNothingAndStopsHitMovies) {
    MGBattingTarget* a = Add(0);
    a->standing = 1;
    Make(4);
    EXPECT_EQ(rule->kind, 6);
    EXPECT_EQ(field->flags & 4, 0);
    rule->Start();
    rule->OnNewPitch();
    Hit(a);
    EXPECT_EQ(score.points, 0);
    EXPECT_EQ(a->standing, 1);
    EXPECT_EQ(field->targets.size(), 1u);
    EXPECT_FALSE(rule->IsCourseCleared());
    EXPECT_EQ(MGBattingRule::Instance(), rule.get());
    rule.reset();
    EXPECT_EQ(MGBattingRule::Instance(), nullptr);
}
