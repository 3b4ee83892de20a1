/*
 * Feeds target hits and new pitches straight to a course rule and checks the points, jingles and
 * standing flags that follow, with no ball flight involved. BattingRules starts from an empty
 * field and lets a test place its own targets, while BattingCardRules uses a full board that the
 * rule lays out in Start. MGBattingRule::Create takes just a kind, so the rule finds the field,
 * sound and score through global state. That is why both fixtures set up the globals before a rule
 * is made and drop the rule before the objects it works on.
 */
#include "src/minigame/18BattingCenter/batting_rule.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/batting_target_fixture.h"

namespace {

class BattingRules : public ::testing::Test {
protected:
    // The globals are cleared before the field and sound are built; clearing them afterwards would
    // wipe whatever those constructors had registered there.
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        field = std::make_unique<MGBattingField>();
        sound = std::make_unique<MGBattingSound>();
        g_Batting.score = &score;
    }
    // The rule goes before the sound and field it works on, and the saved globals come back last
    // so that the destructors still see the test's own.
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
    // Null when the current rule keeps no card, since dynamic_cast fails on another rule type;
    // kinds 2 and 3 give one in these tests.
    MGBattingRuleBingo* Bingo() { return dynamic_cast<MGBattingRuleBingo*>(rule.get()); }

    MGBattingGlobals saved;
    std::unique_ptr<MGBattingField> field;
    std::unique_ptr<MGBattingSound> sound;
    std::unique_ptr<MGBattingRule> rule;
    MGBattingScore score;
};

}  // namespace

// Each hit pays 50 * 2 = 100, so the two make 200. The multiplier stays in pendingMultiplier, and
// a hit on a target that is already down changes neither points, jingles nor its hit count.
TEST_F(BattingRules, EasyPays50TimesTheMultiplierForEachOfTwoTargets) {
    Make(0);
    rule->Start();
    EXPECT_EQ(field->lastLayout, 0);
    MGBattingTarget* a = Add(0);
    MGBattingTarget* b = Add(1);
    // Raises the two targets just added; a target that is not standing pays nothing, so this must
    // follow Add and precede the hits.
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
    // Negative numbers mark the special targets: -2 a bonus, -3 a billboard. They are raised by
    // hand because no layout has placed them.
    MGBattingTarget* bonus = Add(-2);
    MGBattingTarget* board = Add(-3);
    bonus->standing = board->standing = 1;
    Hit(bonus, 1);
    Hit(board, 1);
    EXPECT_EQ(score.points, 300);
    EXPECT_EQ(sound->homerunJingles, 1) << "a billboard plays no jingle";
    EXPECT_EQ(board->hits, 1);
}

namespace {

// The Hard course's card as a game start builds it: the rule's set-up lays the course out on the board.
class BattingCardRules : public batting_test::BattingBoard {
protected:
    // The score is attached after the base set-up, so nothing that set-up does to g_Batting can
    // drop it.
    void SetUp() override {
        batting_test::BattingBoard::SetUp();
        g_Batting.score = &score;
    }
    void TearDown() override {
        rule.reset();
        batting_test::BattingBoard::TearDown();
    }
    void StartHard() {
        rule.reset(MGBattingRule::Create(2));
        ASSERT_NE(rule, nullptr);
        rule->Start();
    }
    MGBattingRuleBingo* Bingo() { return dynamic_cast<MGBattingRuleBingo*>(rule.get()); }
    // Looks the target up as the board knows it: a billboard by its class, the others by number. A
    // missing target ends the helper before the rule sees a null.
    void Hit(int32_t number) {
        MGBattingTargetHit h;
        h.multiplier = 1;
        h.target = number == -3 ? field->FindFirstOfClass(kTargetBillboard) : field->FindByNumber(number);
        ASSERT_NE(h.target, nullptr) << number;
        rule->OnTargetHit(h);
    }
    std::unique_ptr<MGBattingRule> rule;
    MGBattingScore score;
};

}  // namespace

TEST_F(BattingCardRules, HardCardPaysEachLineOnceAndTheLastCellGetsItsJingle) {
    StartHard();
    for (int32_t i = 0; i < 9; ++i) {
        ASSERT_NE(Bingo()->cells[i], nullptr) << i;
        EXPECT_EQ(Bingo()->cells[i], field->FindByNumber(i)) << "the card's cell " << i << " is the board's target";
    }
    EXPECT_EQ(field->CountStanding(kTargetMain), 9u);
    EXPECT_EQ(field->CountStanding(kTargetBillboard), 1u);
    Hit(0);
    Hit(4);
    EXPECT_EQ(score.points, 40);
    Hit(8);
    EXPECT_EQ(score.points, 60 + 50) << "the diagonal pays once";
    Hit(-3);
    EXPECT_EQ(score.points, 110) << "a billboard pays nothing";
    EXPECT_EQ(sound->panelJingles, 3);
    // Cells 1 and 5 finish no line, because 7 still stands in column 1 and 3 in row 1; they add
    // just 2 * 20.
    Hit(1);
    Hit(5);
    EXPECT_EQ(score.points, 150);
    Hit(2);  // completes row 0 and column 2 at once
    EXPECT_EQ(score.points, 170 + 50 + 50);
    EXPECT_EQ(Bingo()->diagonalDone, 1);
    // The card's final cell, 7, is counted in lastPanelJingles instead of panelJingles, so the
    // nine cells split into 8 and 1.
    for (int32_t i : {3, 6, 7}) Hit(i);
    EXPECT_EQ(sound->lastPanelJingles, 1) << "only the card's last cell";
    EXPECT_EQ(sound->panelJingles, 8);
    EXPECT_FALSE(rule->IsCourseCleared()) << "the hard course never clears";
    EXPECT_FALSE(rule->IsClearingSwing(0));
}

TEST_F(BattingCardRules, ACellWhoseMarkerIsMissingStaysEmptyAndCountsAsDownInItsLines) {
    // Must come before StartHard, since the rule's Start builds the targets from these markers.
    resource->markers[4] = nullptr;
    StartHard();
    EXPECT_EQ(Bingo()->cells[4], nullptr);
    EXPECT_EQ(Bingo()->cells[3], field->FindByNumber(3));
    EXPECT_EQ(Bingo()->CountStandingCells(), 8u);
    Hit(0);
    EXPECT_EQ(score.points, 20);
    Hit(8);
    EXPECT_EQ(score.points, 40 + 50) << "the diagonal through the empty centre is whole";
    EXPECT_EQ(Bingo()->diagonalDone, 1);
    // Cell 1 leaves column 1 open because 7 stands, and cell 2 leaves column 2 open because 5
    // does. Only row 0 is added: 4 * 20 + 2 * 50 = 180.
    Hit(1);
    Hit(2);
    EXPECT_EQ(score.points, 80 + 50 + 50) << "row 0; the column and anti-diagonal through the centre still stand";
}

// Three rows, three columns and two diagonals make the 8 lines, so a full clear is worth 180 + 400
// = 580. The revival waits for the next OnNewPitch, which also resets the line flags so that the
// lines can pay again.
TEST_F(BattingCardRules, AfterAFullClearTheNextPitchRevivesTheCardRaisesOneBonusAndReopensTheLines) {
    StartHard();
    rule->OnNewPitch();
    EXPECT_EQ(field->CountStanding(kTargetBonus), 0u) << "no bonus while main targets stand";
    for (int32_t i = 0; i < 9; ++i) Hit(i);
    const int32_t cleared = score.points;
    EXPECT_EQ(cleared, 9 * 20 + 8 * 50);
    rule->OnNewPitch();
    EXPECT_EQ(field->CountStanding(kTargetMain), 9u);
    EXPECT_EQ(field->CountStanding(kTargetBonus), 1u);
    EXPECT_EQ(Bingo()->rowDone[0], 0);
    EXPECT_EQ(field->FindByNumber(0)->displayResets, 1);
    rule->OnNewPitch();
    EXPECT_EQ(field->CountStanding(kTargetBonus), 0u) << "the bonus stands for one pitch";
}

// IsClearingSwing is true when the number of hits equals the number of main targets still
// standing, here 2; IsCourseCleared needs none left standing.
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

TEST_F(BattingRules, UltraHardPays20ACell50ALineOfItsFiveByFiveCardAnd500ABonusTarget) {
    Make(3);
    MGBattingRuleBingo* card = Bingo();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cardSize, 5);
    // Start is not called, so the cells are filled by hand; the rule checks its lines through this
    // array.
    for (int32_t i = 0; i < 25; ++i) card->cells[i] = Add(i);
    field->ReviveClass(kTargetMain);
    for (int32_t col = 0; col < 4; ++col) Hit(card->cells[col]);
    EXPECT_EQ(score.points, 80) << "four cells, no line yet";
    Hit(card->cells[4]);
    EXPECT_EQ(score.points, 100 + 50) << "row 0 complete";
    EXPECT_EQ(card->rowDone[0], 1);
    MGBattingTarget* bonus = Add(-2);
    bonus->standing = 1;
    Hit(bonus, 2);
    EXPECT_EQ(score.points, 150 + 2 * 500);
    // Five of the 25 cells are down, so exactly 20 hits would clear the course.
    EXPECT_TRUE(rule->IsClearingSwing(20));
    EXPECT_FALSE(rule->IsClearingSwing(21)) << "more hits than standing targets is not the clearing count";
    EXPECT_FALSE(rule->IsClearingSwing(19));
}

// Create(4) yields a rule whose kind reads 6 and which clears bit 4 of the field's flags. Start
// adds no targets, so the one placed here stays alone, and Instance turns null once the rule is
// destroyed.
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
