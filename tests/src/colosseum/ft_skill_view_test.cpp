#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/colosseum/ft_dojo_screens.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/cse_projects.h"

namespace {
namespace ft_skill_view_test {

// The skill project: the skill panel's empty marks 27-29, texts 30-32, free count 33 and highlight anchors
// 35-37; the move panel's 0x1D-0x20; the list panel's cursor anchors, rows, title, bar and prompt nodes.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> SkillProjects() {
    zelk_test::CsbProjectSpec set = zelk_test::simple_csb(6, 6);
    const auto anims = set.objects[0].anims;
    set.objects[0] = zelk_test::csb_tree({27, 28, 29, 30, 31, 32, 33, 35, 36, 37});
    set.objects[1] = zelk_test::csb_tree({0x1D, 0x1E, 0x1F, 0x20});
    std::vector<int> list;
    for (int n = 0x17; n <= 0x2F; ++n) list.push_back(n);
    set.objects[4] = zelk_test::csb_tree(list);
    for (int i : {0, 1, 4}) set.objects[size_t(i)].anims = anims;
    return {{"pjs_t_ikusei_skill_set", set}};
}

class FtSkillView : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        Block().SetCurrentDisciple(1);
        // Skills 0, 2 and 5 and move 1 learned; skill 2 in slot 0, the rest empty.
        Block().SetWord(1, kFdSkillMask, int32_t(0x80000000u | 0x20000000u | 0x04000000u));
        Block().SetWord(1, kFdSpecialMoveMask, int32_t(0x40000000u));
        Block().SetWord(1, kFdEquippedSkill0, 2);
        Block().SetWord(1, kFdEquippedSkill0 + 1, kFarmEmptySlot);
        Block().SetWord(1, kFdEquippedSkill0 + 2, kFarmEmptySlot);
        Block().SetWord(1, kFdEquippedSpecialMove, kFarmEmptySlot);
        zelk_test::CseProjects::Pump();
        set.Setup(0);
        ASSERT_TRUE(set.IsBuilt());
        window = new CActionFT_SkillWindow(301, 8, 2, kActionNoParent);
        CCSEObjAll* bound[kFtBoundLayouts] = {};
        bound[kFtBindSkillSet] = &set;
        window->BindLayouts(bound);
        window->m_hidden = 0;
        window->m_inactive = 0;
        window->OnVisibilityChanged(0, 0);
        savedFont = g_pFont;
        g_pFont = &font;
        savedLanguage = g_LanguageIndex;
        g_LanguageIndex = 0;
    }
    void TearDown() override {
        delete window;
        g_pFont = savedFont;
        g_LanguageIndex = savedLanguage;
        DojoTest::TearDown();
    }
    bool PromptShown() const { return (window->m_listPanel->FindNode(0x4002A)->flags & kCseNodeForcedHidden) == 0; }
    zelk_test::CseProjects projects{SkillProjects()};
    CCSEObjAll set{"pjs_t_ikusei_skill_set", 0};
    CActionFT_SkillWindow* window = nullptr;
    CFont font;
    CFont* savedFont = nullptr;
    int savedLanguage = 0;
};

TEST_F(FtSkillView, EveryStepSoundsAndThePromptFollowsTheList) {
    FtInput decide;
    decide.decide = true;
    FtInput down;
    down.repeat = 0x20000000u;
    EXPECT_FALSE(PromptShown());
    window->m_slot = 1;
    window->Step(decide, false);
    EXPECT_EQ(window->m_mode, 1);
    EXPECT_EQ(window->m_lastCue, 0x10003u);
    EXPECT_TRUE(PromptShown());
    // Skill 2 stands in slot 0 already: refused.
    window->m_list = 2;
    window->Step(decide, false);
    EXPECT_EQ(window->m_lastCue, 0x10000u);
    EXPECT_EQ(window->m_mode, 1);
    window->Step(down, false);
    EXPECT_EQ(window->m_lastCue, 0x10001u);
    // Skill 5 is learned and free.
    window->m_list = 5;
    window->Step(decide, false);
    EXPECT_EQ(window->m_lastCue, 0x10006u);
    EXPECT_EQ(window->m_mode, 0);
    EXPECT_FALSE(PromptShown());
    EXPECT_EQ(Block().GetWord(1, kFdEquippedSkill0 + 1), 5);
    // Removing from an empty slot only sounds the refusal.
    window->m_slot = 2;
    window->Step(decide, false);
    window->m_list = 0;
    window->Step({}, true);
    EXPECT_EQ(window->m_lastCue, 0x10000u);
    EXPECT_EQ(window->m_refused, 1);
    EXPECT_EQ(window->m_mode, 1);
}

TEST_F(FtSkillView, SlotsListAndCountsAreDrawn) {
    window->Draw();
    // Three skill slots, the move slot, eight list rows, the title and two free counts.
    EXPECT_EQ(font.m_prints, 3 + 1 + 8 + 1 + 2);
    // Slot 0 holds a skill: its empty mark hidden; slots 1 and 2 and the move slot show theirs.
    EXPECT_NE(window->m_skillPanel->FindNode(27)->flags & kCseNodeForcedHidden, 0u);
    EXPECT_EQ(window->m_skillPanel->FindNode(28)->flags & kCseNodeForcedHidden, 0u);
    EXPECT_EQ(window->m_movePanel->FindNode(0x1001D)->flags & kCseNodeForcedHidden, 0u);
    // The list's scroll bar is drawn from the dojo's sprite pieces.
    EXPECT_EQ(zelk_test::ScrollBarPieceTextures([this] { window->Draw(); }), zelk_test::kScrollBarPieceTextures);
    // The last print is the move slot's free count: one move slot free.
    EXPECT_NE(std::string(font.m_lastText).find('1'), std::string::npos);
    // With the list open the remove prompt joins.
    FtInput decide;
    decide.decide = true;
    window->Step(decide, false);
    font.m_prints = 0;
    window->Draw();
    EXPECT_EQ(font.m_prints, 3 + 1 + 8 + 1 + 2 + 1);
    EXPECT_STREQ(font.m_lastText, "<Action:Button_Triangle@UI>");
}

TEST_F(FtSkillView, HidingClosesPanelsHighlightsAndTheCursor) {
    window->OnVisibilityChanged(0, 1);
    for (CSEObj* obj : {window->m_skillPanel, window->m_movePanel, window->m_listPanel}) EXPECT_EQ(obj->m_animId, 2);
    for (CSEObj* obj : {window->m_skillHighlight, window->m_moveHighlight}) EXPECT_EQ(obj->m_animId, 5);
    EXPECT_EQ(window->m_listCursor->m_animId, 3);
}

}  // namespace ft_skill_view_test
}  // namespace

namespace {
namespace ft_skill_view_test {

// Until the string table is bound the slots show the built-in names of the skill and the move they hold.
TEST_F(FtSkillView, EquippedNamesAreTheBuiltInOnesBeforeTheStringTableIsBound) {
    const char* savedSkill = FighterSkillNameTexts[2];
    const char* savedMove = FighterSpecialMoveNameTexts[1];
    FighterSkillNameTexts[2] = "";
    FighterSpecialMoveNameTexts[1] = "";
    Block().SetWord(1, kFdEquippedSpecialMove, 1);
    window->OnVisibilityChanged(0, 0);
    window->m_switchDelay = 4;  // the list is not drawn: the slot prints are the first four
    font.m_prints = 0;
    window->Draw();
    FighterSkillNameTexts[2] = savedSkill;
    FighterSpecialMoveNameTexts[1] = savedMove;
    auto recorded = [](const char* name) { return std::string(name).substr(0, sizeof(CFont::PrintRecord::text) - 1); };
    EXPECT_EQ(std::string(font.m_recent[0].text), recorded("スタートダッシュ"));
    EXPECT_EQ(std::string(font.m_recent[3].text), recorded("タイガー・ジャーマンＳＰ"));
}

}  // namespace ft_skill_view_test
}  // namespace
