#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/training_icons.h"
#include "src/msg/language_index.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/training_icon_layout.h"

namespace {
namespace ft_menus_view_test {

// The dojo frame project: object 15 (the list frame) holds the cursor anchors 0x24-0x2A, the row anchors
// 0x2B-0x31, the scroll-bar corners 0x32-0x33 and the panel anchors 0x34-0x3A; objects 16-18 are the match
// panel, the cursor and the row plate.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> MenuProjects() {
    zelk_test::CsbProjectSpec frame = zelk_test::simple_csb(19, 6);
    std::vector<int> anchors;
    for (int n = 0x24; n <= 0x3A; ++n) anchors.push_back(n);
    frame.objects[15] = zelk_test::csb_tree(anchors);
    frame.objects[15].anims = zelk_test::simple_csb(1, 4).objects[0].anims;
    frame.objects[17].anims = zelk_test::simple_csb(1, 4).objects[0].anims;
    return {{"pjs_t_ikusei", frame}, {"pjs_t_ikusei_icon", zelk_test::TrainingIconLayoutSpec()}};
}

class FtMenusView : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        Block().SetCurrentDisciple(1);
        Block().SetWord(1, kFdTurnsUsed, 10);
        Block().SetWord(1, kFdCondition, 60);
        for (int32_t f = 0; f < 9; ++f) Block().SetFacilityLevel(f, 0);
        zelk_test::CseProjects::Pump();
        frame.Setup(0);
        icons.Setup(0);
        ASSERT_TRUE(frame.IsBuilt());
        ASSERT_TRUE(icons.IsBuilt());
        savedFont = g_pFont;
        g_pFont = &font;
        savedLanguage = g_LanguageIndex;
        g_LanguageIndex = 0;
    }
    void TearDown() override {
        g_pFont = savedFont;
        g_LanguageIndex = savedLanguage;
        DojoTest::TearDown();
    }
    void Open(CFtMenuList& list) {
        CCSEObjAll* bound[kFtBoundLayouts] = {};
        bound[kFtBindFrame] = &frame;
        bound[kFtBindIcon] = &icons;
        list.BindLayouts(bound);
        list.m_hidden = 0;
        list.m_inactive = 0;
        list.OnVisibilityChanged(0, 0);
    }
    zelk_test::CseProjects projects{MenuProjects()};
    CCSEObjAll frame{"pjs_t_ikusei", 0};
    CCSEObjAll icons{"pjs_t_ikusei_icon", 0};
    CFont font;
    CFont* savedFont = nullptr;
    int savedLanguage = 0;
};

TEST_F(FtMenusView, MovesChoicesAndRefusalsSoundApart) {
    CActionFT_RegularMenu list(298, 8, 2, kActionNoParent);
    Open(list);
    FtInput down;
    down.pressed = down.repeat = 0x20000000u;
    FtInput decide;
    decide.decide = true;
    FtInput cancel;
    cancel.cancel = true;
    struct Case { int32_t condition, choice; FtInput in; uint32_t cue; } cases[] = {
        {60, 0, down, 0x10001}, {60, 3, decide, 0x10006}, {10, 3, decide, 0x10000}, {10, 8, decide, 0x10006}, {60, 2, cancel, 0x10000},
    };
    for (const Case& c : cases) {
        Block().SetWord(1, kFdCondition, c.condition);
        list.m_choice = c.choice;
        list.m_refusalHeld = 0;
        list.m_lastCue = 0;
        list.Step(c.in);
        EXPECT_EQ(list.m_lastCue, c.cue) << c.condition << " " << c.choice;
    }
}

TEST_F(FtMenusView, TheListDrawsItsVisibleRowsWithIconsOnThem) {
    Block().SetFacilityLevel(2, 2);
    CActionFT_RegularMenu list(298, 8, 2, kActionNoParent);
    Open(list);
    list.m_choice = 8;
    list.m_top = 2;
    list.m_end = 8;
    list.Draw();
    EXPECT_EQ(font.m_prints, 7);
    EXPECT_STREQ(font.m_lastText, list.Label(8));
    // Entries 2-8 show their icons; the two scrolled away stay hidden.
    for (int32_t e = 0; e < 9; ++e) {
        ASSERT_NE(list.m_icons[e], nullptr);
        EXPECT_EQ(list.m_icons[e]->IsHidden(), e < 2) << e;
        EXPECT_EQ(list.m_icons[e]->GetIndex(), TrainingMenuIconObject(kTrainingIconRegular, e, kTrainingIconList));
    }
    // Each icon shows the mark of its facility's level alone: level 2 on entry 2, level 0 elsewhere.
    EXPECT_EQ(zelk_test::ShownTrainingIconMarks(list.m_icons[2]), 0b100);
    EXPECT_EQ(zelk_test::ShownTrainingIconMarks(list.m_icons[3]), 0b001);
    // The cursor stands on the last visible row's anchor, not the first's.
    list.Step({});
    const float last = list.m_cursorObj->m_x;
    list.m_choice = 2;
    list.Step({});
    EXPECT_NE(list.m_cursorObj->m_x, last);
    // Leaving while hidden closes the frame and hides rows and icons.
    list.m_hidden = 1;
    list.m_inactive = 1;
    list.OnActiveChanged();
    EXPECT_EQ(list.m_frame->m_animId, 2);
    EXPECT_EQ(list.m_cursorObj->m_animId, 3);
    for (CSEObj* row : list.m_rows) EXPECT_TRUE(row->IsHidden());
    for (CSEObj* icon : list.m_icons) EXPECT_TRUE(icon->IsHidden());
}

// Both training lists draw their scroll bar from the dojo's six sprite pieces.
TEST_F(FtMenusView, TheScrollBarIsDrawnFromTheSpritePieces) {
    CActionFT_RegularMenu regular(298, 8, 2, kActionNoParent);
    CActionFT_SpecialMenu special(302, 8, 2, kActionNoParent);
    for (CFtMenuList* list : {static_cast<CFtMenuList*>(&regular), static_cast<CFtMenuList*>(&special)}) {
        Open(*list);
        EXPECT_EQ(zelk_test::ScrollBarPieceTextures([list] { list->Draw(); }), zelk_test::kScrollBarPieceTextures)
            << list->GetId();
    }
}

TEST_F(FtMenusView, MatchRowsShowTheirPanelInsteadOfTheLabel) {
    CActionFT_SpecialMenu list(302, 8, 2, kActionNoParent);
    Open(list);
    list.m_choice = 8;
    list.m_top = 2;
    list.m_end = 8;
    list.Draw();
    // Seven rows, three of them match panels: four labels and three win counts printed.
    EXPECT_EQ(font.m_prints, 4 + 3);
    EXPECT_STREQ(font.m_lastText, list.Label(8));
    for (int32_t k = 0; k < 3; ++k) {
        ASSERT_NE(list.m_matchPanels[k], nullptr);
        EXPECT_FALSE(list.m_matchPanels[k]->IsHidden()) << k;
    }
    // Scrolled back to the head only match row 5 and 6 are in view (rows 0-6).
    list.m_top = 0;
    list.m_end = 6;
    list.Draw();
    EXPECT_FALSE(list.m_matchPanels[0]->IsHidden());
    EXPECT_FALSE(list.m_matchPanels[1]->IsHidden());
    EXPECT_TRUE(list.m_matchPanels[2]->IsHidden());
    EXPECT_EQ(list.m_icons[0]->GetIndex(), TrainingMenuIconObject(kTrainingIconSpecial, 0, kTrainingIconList));
    // Each panel counts the whole dojo's wins over its kind.
    zelk_test::ScopedDbTextTables texts({{{1, 123}, "${value}"}});
    Block().SetWord(0, kFdOpponentWins0 + 5, 3);
    Block().SetWord(4, kFdOpponentWins0 + 5, 4);
    EXPECT_NE(CActionFT_SpecialMenu::MatchWinsText(18).find('7'), std::string::npos);
    EXPECT_EQ(CActionFT_SpecialMenu::MatchWinsText(17).find('7'), std::string::npos);
    EXPECT_EQ(CActionFT_SpecialMenu::MatchWinsText(99).find('7'), std::string::npos);
}

TEST_F(FtMenusView, TheWinsOfAMatchKindAreTheTextTablesTemplateFilledWithTheDojosCount) {
    zelk_test::ScopedDbTextTables texts({{{1, 123}, "wins ${value}!"}, {{1, 122}, "other"}});
    ASSERT_TRUE(texts.Ready());
    Block().SetWord(1, kFdOpponentWins0 + 2, 5);
    Block().SetWord(3, kFdOpponentWins0 + 2, 6);
    EXPECT_EQ(CActionFT_SpecialMenu::MatchWinsText(15), "wins 11!");
    EXPECT_EQ(CActionFT_SpecialMenu::MatchWinsText(16), "wins 0!");
}

}  // namespace ft_menus_view_test
}  // namespace
