#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "src/colosseum/ft_skills.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/string_tbl/text_tables.h"
#include "src/msg/scenario_state.h"
#include "src/msg/system_event.h"
#include "tests/src/colosseum/dojo_fixture.h"

namespace {

int32_t SkFlagOn(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0 ? 1 : 0; }

class FtSkills : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        for (int32_t n = 1185; n <= 1204; ++n) touchedFlags.push_back(n);
        for (int32_t n : {1272, 1306, 1322}) touchedFlags.push_back(n);
        // Nothing learned yet.
        for (int32_t d = 0; d < 5; ++d) {
            Block().SetWord(d, kFdSkillMask, 0);
            Block().SetWord(d, kFdSpecialMoveMask, 0);
        }
    }
    void MenuCount(int32_t d, int32_t menu, int32_t n) { Block().SetByte(d, int32_t(farm_block::kMenuCountAt) + menu, n); }
    void Lessons(int32_t d, std::vector<int32_t> open) {
        for (int32_t m = 0; m < 10; ++m) Block().SetByte(d, int32_t(farm_block::kUnlockBytesAt) + m, open[size_t(m)]);
    }
};

TEST_F(FtSkills, EachDiscipleHasItsOwnThresholds) {
    // Muscle training 5 times teaches disciple 3 skill 0, not disciple 2.
    for (int32_t d : {2, 3}) MenuCount(d, 3, 5);
    EXPECT_TRUE(FtSkillCondition(Block(), 3, 0));
    EXPECT_FALSE(FtSkillCondition(Block(), 2, 0));
    EXPECT_FALSE(FtSkillCondition(Block(), 5, 0));  // the current-disciple alias is no disciple here
    EXPECT_FALSE(FtSkillCondition(Block(), -1, 0));
    // Skill 9: five opponent wins and Morale 80.
    Block().SetWord(0, kFdOpponentWins0, 4);
    Block().SetWord(0, kFdOpponentWins0 + 3, 3);
    Block().SetWord(0, kFdMorale, 79);
    EXPECT_FALSE(FtSkillCondition(Block(), 0, 9));
    Block().SetWord(0, kFdMorale, 80);
    EXPECT_TRUE(FtSkillCondition(Block(), 0, 9));
    // Skill 8 needs skills 0, 4 and 7.
    Block().SetSkillBit(1, 0);
    Block().SetSkillBit(1, 4);
    EXPECT_FALSE(FtSkillCondition(Block(), 1, 8));
    Block().SetSkillBit(1, 7);
    EXPECT_TRUE(FtSkillCondition(Block(), 1, 8));
    // Skill 7: Morale 60 and story flag 1272.
    Block().SetWord(1, kFdMorale, 60);
    EXPECT_FALSE(FtSkillCondition(Block(), 1, 7));
    Flag(1272);
    EXPECT_TRUE(FtSkillCondition(Block(), 1, 7));
}

// Skills 0-6 each count their own record up to disciple 2's thresholds: the muscle, road-work, dash, break
// and condition menus, the sparring sessions (special item 0) and the special moves learned; skill 9 sums
// the opponent wins of all fifteen kinds.
TEST_F(FtSkills, EachCountingSkillReadsItsOwnCounter) {
    const int32_t d = 2;
    auto clear = [&] {
        for (int32_t m = 0; m < 9; ++m) MenuCount(d, m, 0);
        for (int32_t i = 0; i < 9; ++i) Block().SetByte(d, int32_t(farm_block::kSpecialCountAt) + i, 0);
        Block().SetWord(d, kFdSpecialMoveMask, 0);
    };
    struct Case {
        int32_t skill;
        std::function<void(int32_t)> count;
        int32_t need;
    };
    auto menu = [&](int32_t m) { return [this, m, d](int32_t n) { MenuCount(d, m, n); }; };
    const Case cases[] = {
        {0, menu(3), 15}, {1, menu(4), 10}, {2, menu(5), 15}, {3, menu(8), 10}, {5, menu(7), 20},
        {4, [&](int32_t n) { Block().SetByte(d, int32_t(farm_block::kSpecialCountAt) + 0, n); }, 5},
        {6, [&](int32_t n) { Block().SetWord(d, kFdSpecialMoveMask, int32_t(~(0xFFFFFFFFu >> n))); }, 3},
    };
    for (const Case& c : cases) {
        clear();
        c.count(c.need - 1);
        EXPECT_FALSE(FtSkillCondition(Block(), d, c.skill)) << c.skill;
        c.count(c.need);
        EXPECT_TRUE(FtSkillCondition(Block(), d, c.skill)) << c.skill;
        for (int32_t other = 0; other < 7; ++other)
            if (other != c.skill) {
                EXPECT_FALSE(FtSkillCondition(Block(), d, other)) << c.skill << " teaches " << other;
            }
    }
    Block().SetWord(d, kFdMorale, 80);
    Block().SetWord(d, kFdOpponentWins0 + 14, 5);  // all in the last kind
    EXPECT_TRUE(FtSkillCondition(Block(), d, 9));
}

TEST_F(FtSkills, OneSkillIsLearnedPerScreenAndAScriptFlagComesFirst) {
    Block().SetCurrentDisciple(1);
    MenuCount(1, 4, 10);  // road work: skill 1
    MenuCount(1, 5, 15);  // dash: skill 2
    FarmSaveBlock block = Block();
    EXPECT_EQ(FtLearnNextSkill(block, 0), -1);  // a card of another disciple teaches nothing
    EXPECT_EQ(FtLearnNextSkill(block, 1), 1);
    EXPECT_EQ(SkFlagOn(1186), 1);
    EXPECT_TRUE(block.TestSkillBit(1, 1));
    EXPECT_FALSE(block.TestSkillBit(1, 2));
    // A script's flag teaches skill 3 next although its condition is not met.
    Flag(1188);
    EXPECT_EQ(FtLearnNextSkill(block, 1), 3);
    EXPECT_EQ(FtLearnNextSkill(block, 1), 2);
    EXPECT_EQ(FtLearnNextSkill(block, 1), -1);  // nothing twice
    EXPECT_EQ(block.CountLearnedSkills(1), 3);
}

TEST_F(FtSkills, TheTeachingChoiceOffersWhatTheDiscipleMayLearnNow) {
    struct Case { int32_t disciple, turns; std::vector<int32_t> open; std::vector<int32_t> flags; std::vector<int32_t> offered; } cases[] = {
        {0, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1300, 1301, 1302, 1303}, {0, 1, 7}},   // the introduction weeks
        {0, 5, {1, 0, 1, 1, 1, 0, 0, 1, 0, 1}, {1300}, {0, 4, 7}},                     // 2, 3 wait for 0 and 1; 9 for 0-3
        {1, 0, {0, 0, 2, 0, 0, 0, 0, 0, 0, 1}, {}, {2}},
        {1, 0, {0, 1, 2, 1, 0, 0, 0, 0, 0, 0}, {}, {1}},                               // move 1 open: 2 and 3 wait
        {1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 3, 1}, {1303}, {8, 9}},
        {1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        Block().SetCurrentDisciple(c.disciple);
        Block().SetWord(c.disciple, kFdTurnsUsed, c.turns);
        Lessons(c.disciple, c.open);
        for (int32_t f = 1300; f <= 1303; ++f) Flag(f, 0);
        for (int32_t f : c.flags) Flag(f);
        CActionFT_LearnHactSelect choice(kFtLearnHactSelectActionId, 8, 2, kActionNoParent);
        EXPECT_EQ(std::vector<int32_t>(choice.m_items, choice.m_items + choice.m_itemCount), c.offered) << c.disciple << " " << c.turns;
    }
}

TEST_F(FtSkills, LessonsCountDownToTheMove) {
    Block().SetCurrentDisciple(2);
    Lessons(2, {0, 0, 0, 3, 0, 0, 0, 0, 0, 0});
    struct Step { int32_t left, continued, more, learned; } steps[] = {{2, 0, 1, 0}, {1, 1, 1, 0}, {0, 1, 1, 1}};
    for (const Step& s : steps) {
        Flag(1306, 0);
        EXPECT_TRUE(CActionFT_LearnHactSelect::GiveLesson(3));
        EXPECT_EQ(Block().GetUnlockByte(2, 3), s.left);
        EXPECT_EQ(SkFlagOn(1306), s.continued);
        EXPECT_EQ(SkFlagOn(1198), s.learned);
        EXPECT_EQ((uint32_t(Block().GetWord(2, kFdSpecialMoveMask)) >> 28) & 1u, uint32_t(s.learned));
        if (s.left > 0) { EXPECT_EQ(SkFlagOn(1322), s.more); }
    }
    // A move without open lessons is refused and never wraps to 255.
    EXPECT_FALSE(CActionFT_LearnHactSelect::GiveLesson(3));
    EXPECT_EQ(Block().GetUnlockByte(2, 3), 0);
    EXPECT_FALSE(CActionFT_LearnHactSelect::GiveLesson(10));
}

TEST_F(FtSkills, TheChoiceTeachesOnlyAnEntryOfItsList) {
    Block().SetCurrentDisciple(1);
    Lessons(1, {2, 0, 0, 0, 0, 0, 0, 1, 0, 0});
    auto* choice = dynamic_cast<CActionFT_LearnHactSelect*>(CreateAction(kFtLearnHactSelectActionId, nullptr));
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->m_itemCount, 2u);
    CActionFT_LearnHactSelect::OnChosen(2, 0, nullptr);  // one past the list: nothing taught, the choice ends
    EXPECT_EQ(Block().GetUnlockByte(1, 0), 2);
    EXPECT_EQ(Block().GetUnlockByte(1, 7), 1);
    EXPECT_EQ(GetActionById(kFtLearnHactSelectActionId), nullptr);
    CreateAction(kFtLearnHactSelectActionId, nullptr);
    CActionFT_LearnHactSelect::OnChosen(5, 0, nullptr);  // far past it
    EXPECT_EQ(Block().GetUnlockByte(1, 0), 2);
    EXPECT_EQ(Block().GetUnlockByte(1, 7), 1);
    EXPECT_EQ(GetActionById(kFtLearnHactSelectActionId), nullptr);
    CreateAction(kFtLearnHactSelectActionId, nullptr);
    CActionFT_LearnHactSelect::OnChosen(1, 0, nullptr);
    EXPECT_EQ(Block().GetUnlockByte(1, 7), 0);
    EXPECT_EQ(SkFlagOn(1202), 1);
}

// The talk's choice window lists the moves on offer by name, the built-in ones until the string table is bound.
TEST_F(FtSkills, TheChoiceListsTheOfferedMovesByName) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    Block().SetCurrentDisciple(1);
    Lessons(1, {2, 0, 0, 0, 0, 0, 0, 1, 0, 0});
    const char* saved[2] = {FighterSpecialMoveNameTexts[0], FighterSpecialMoveNameTexts[7]};
    FighterSpecialMoveNameTexts[0] = FighterSpecialMoveNameTexts[7] = "";
    auto* choice = dynamic_cast<CActionFT_LearnHactSelect*>(CreateAction(kFtLearnHactSelectActionId, nullptr));
    FighterSpecialMoveNameTexts[0] = saved[0];
    FighterSpecialMoveNameTexts[7] = saved[1];
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(talk->m_choice, nullptr);
    ASSERT_EQ(talk->m_choice->m_request.count, 2);
    EXPECT_STREQ(talk->m_choice->m_request.options[0].text, "タイガー・スラム");
    EXPECT_STREQ(talk->m_choice->m_request.options[1].text, "金網おろしの極み");
    choice->DestroyNow();
    talk->DestroyNow();
}

// A teaching with nothing to teach shows the empty choice and ends with it, so the script's next teaching
// opens its own choice.
TEST_F(FtSkills, AnEmptyTeachingChoiceEndsAndTheNextTeachingOpensAgain) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    Block().SetCurrentDisciple(1);
    Lessons(1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    RunSystemEvent(116);
    ASSERT_NE(GetActionById(kFtLearnHactSelectActionId), nullptr);
    ASSERT_NE(talk->m_choice, nullptr);
    EXPECT_EQ(talk->m_choice->m_request.count, 0);
    for (int i = 0; i < 3; ++i) manager->RunFrame();
    EXPECT_EQ(GetActionById(kFtLearnHactSelectActionId), nullptr);
    EXPECT_EQ(talk->m_choice, nullptr);
    // A later week has a lesson open: the same command shows it.
    Lessons(1, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0});
    RunSystemEvent(116);
    auto* choice = dynamic_cast<CActionFT_LearnHactSelect*>(GetActionById(kFtLearnHactSelectActionId));
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(talk->m_choice, nullptr);
    EXPECT_EQ(talk->m_choice->m_request.count, 1);
    CActionFT_LearnHactSelect::OnChosen(0, 0, nullptr);
    EXPECT_EQ(Block().GetUnlockByte(1, 7), 1);
    EXPECT_EQ(GetActionById(kFtLearnHactSelectActionId), nullptr);
    talk->DestroyNow();
}

}  // namespace
