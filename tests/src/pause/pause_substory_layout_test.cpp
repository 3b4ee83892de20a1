// The side-story page over a small "pjs_pause_substory" and the pause root's "pjs_pause": rows, cursor,
// arrows, tab frames and badges placed and shown as the lists and the cursor say, and the texts it prints.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_explanation_substory.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_pages.h"
#include "src/pause/pause_substory.h"
#include "src/sixaxis_slot.h"
#include "tests/support/cse_projects.h"
#include "tests/support/pause_layouts.h"
#include "tests/support/scenario_state_writer.h"

namespace {
namespace substory_layout_test {

uint32_t Node(int32_t object, uint32_t n) { return uint32_t(object) << 16 | n; }

bool NodeHidden(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
}

float FixedFrame(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
}

class SubstoryLayout : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        saved = g_pFileSubstory;
        g_pFileSubstory = nullptr;
        table = std::make_unique<CFileSubstory>("", 2u, 1u);
        table->loaded = true;
        ProtagonistStandIn = 1;  // first tab 0 (group 1)
        PauseLayoutCreate();
        ASSERT_TRUE(zelk_test::CseProjects::Build(*GetPauseRootLayout()));
        ASSERT_NE(CreateAction(kPauseRootId, nullptr), nullptr);
    }
    void TearDown() override {
        page.reset();
        if (!scenario.empty()) CScenarioState::Destroy();
        for (uint32_t k = 0; k < kSubstoryCategories; ++k) {
            table->lists[k] = nullptr;
            table->entryCounts[k] = table->completedCounts[k] = 0;
        }
        manager.DestroyAll();
        PauseLayoutRelease();
        g_pFileSubstory = saved;
        ProtagonistStandIn = 0;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // Group 1 lists `count` stories titled "story n"; the page is opened and run until its layout is set up.
    void OpenWith(uint32_t count) {
        titles.clear();
        for (uint32_t i = 0; i < count; ++i) titles.push_back("story " + std::to_string(i));
        entries.clear();
        for (uint32_t i = 0; i < count; ++i) entries.push_back(SubstoryEntry{titles[i].c_str(), "", "about it", " "});
        table->lists[1] = entries.empty() ? nullptr : entries.data();
        table->entryCounts[1] = count;
        page = std::make_unique<CPauseSubstory>();
        page->UseTable(table.get());
        page->Open();
        for (int i = 0; i < 60 && page->Layout() != nullptr && page->Row(0) == nullptr; ++i) Frame();
        ASSERT_NE(page->Row(0), nullptr);
        Frame();
    }
    void Frame(const PauseInput& in = {}) {
        zelk_test::CseProjects::Pump();
        page->Step(in);
        zelk_test::CseProjects::Frames(1);
    }
    CSEObj* Obj(int32_t n) { return page->Layout()->GetObj(n); }

    CActionManager manager;
    zelk_test::CseProjects projects{zelk_test::PausePageProjects()};
    CFont font;
    CFileSubstory* saved = nullptr;
    std::unique_ptr<CFileSubstory> table;
    std::vector<std::string> titles;
    std::vector<SubstoryEntry> entries;
    std::unique_ptr<CPauseSubstory> page;
    std::vector<uint8_t> scenario;  // the scenario state's image, while a test made one
};

TEST_F(SubstoryLayout, RowsCursorAndArrowsArePlacedAtTheirNodesAndTheArrowsShowWhereTheListGoes) {
    OpenWith(9);
    for (int32_t i = 0; i < CPauseSubstory::kRows; ++i)
        EXPECT_FLOAT_EQ(page->Row(i)->m_y, zelk_test::PausePageNodeY(44 + i)) << i;
    EXPECT_FLOAT_EQ(Obj(1)->m_y, zelk_test::PausePageNodeY(44));
    EXPECT_FLOAT_EQ(Obj(3)->m_x, zelk_test::PausePageNodeX(43));
    EXPECT_FLOAT_EQ(Obj(4)->m_x, zelk_test::PausePageNodeX(51));
    EXPECT_TRUE(NodeHidden(Obj(4), Node(4, 1))) << "on the first story nothing is above";
    EXPECT_FALSE(NodeHidden(Obj(4), Node(4, 2)));
    EXPECT_TRUE(Obj(2)->IsHidden()) << "the row object itself is not shown";
    // Tab frames: the chosen tab 0 at an odd frame (1, or 3 complete), the others at an even one.
    EXPECT_EQ(int(FixedFrame(Obj(0), Node(0, 42))) % 2, 1);
    EXPECT_EQ(int(FixedFrame(Obj(0), Node(0, 39))) % 2, 0);
    EXPECT_FALSE(NodeHidden(Obj(0), Node(0, 40))) << "every tab enabled";
    EXPECT_FALSE(NodeHidden(Obj(3), Node(3, 1))) << "more than one tab: the tab arrows show";
    PauseInput up;
    up.pressed = kPadMenuUp;
    Frame(up);  // wraps to the last story
    ASSERT_EQ(page->m_cursor, 8);
    EXPECT_EQ(page->m_top, 2);
    Frame();
    EXPECT_FLOAT_EQ(Obj(1)->m_y, zelk_test::PausePageNodeY(44 + 6)) << "the cursor on the last visible row";
    EXPECT_FALSE(NodeHidden(Obj(4), Node(4, 1)));
    EXPECT_TRUE(NodeHidden(Obj(4), Node(4, 2))) << "on the last story nothing is below";
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(page->Row(6)->m_animId, 2) << "the row under the cursor";
    EXPECT_EQ(page->Row(5)->m_animId, 1);
}

TEST_F(SubstoryLayout, AnEmptyTabHidesBothListArrowsAndCountsZeroOfZero) {
    OpenWith(0);
    EXPECT_TRUE(NodeHidden(Obj(4), Node(4, 1)));
    EXPECT_TRUE(NodeHidden(Obj(4), Node(4, 2)));
    page->Draw();
    bool zero = false;
    for (const CFont::PrintRecord& r : font.m_recent) zero = zero || std::strcmp(r.text, "0/0") == 0;
    EXPECT_TRUE(zero);
}

TEST_F(SubstoryLayout, TheRowsShowTheTitlesAndTheRootShowsTheChosenStorysDescription) {
    OpenWith(2);
    page->Draw();
    bool title = false;
    for (const CFont::PrintRecord& r : font.m_recent) title = title || std::strcmp(r.text, "story 1") == 0;
    EXPECT_TRUE(title);
    EXPECT_STREQ(font.m_lastText, "about it") << "the description comes last, on the root's object 2";
    EXPECT_EQ(font.m_lastX, int32_t(zelk_test::PausePageNodeX(4)));
}

// A story listed before any row of its table names a title has none: its row shows nothing, not a
// placeholder for the missing text.
TEST_F(SubstoryLayout, AStoryWithoutATitleShowsAnEmptyRow) {
    OpenWith(2);
    entries[0].title = nullptr;
    page->Draw();
    bool printed = false, placeholder = false;
    for (const CFont::PrintRecord& r : font.m_recent) {
        printed = printed || std::strcmp(r.text, "story 1") == 0;
        placeholder = placeholder || std::strstr(r.text, "null") != nullptr;
    }
    EXPECT_TRUE(printed);
    EXPECT_FALSE(placeholder);
}

TEST_F(SubstoryLayout, CancelPlaysTheClosingAnimations) {
    OpenWith(3);
    PauseInput cancel;
    cancel.cancel = true;
    Frame(cancel);
    EXPECT_EQ(page->GetResult(), 1);
    EXPECT_EQ(Obj(0)->m_animId, 2);
    EXPECT_EQ(page->Row(0)->m_animId, 3);
    EXPECT_EQ(Obj(3)->m_animId, 4);
    EXPECT_EQ(GetPauseRootLayout()->GetObj(0)->m_animId, 2);
}

// The pause root drives its own side-story page: the page stays open long after its set-up has let the root
// go (it may always be closed, but nothing asks for it), and ends the menu once its closing flag is set.
TEST_F(SubstoryLayout, ThePauseRootKeepsThePageOpenUntilItsClosingFlagIsSet) {
    auto* root = dynamic_cast<CActionPauseRoot*>(GetActionById(kPauseRootId));
    ASSERT_NE(root, nullptr);
    auto* own = dynamic_cast<CPauseSubstory*>(root->Page(kPausePageSubstory));
    ASSERT_NE(own, nullptr);
    entries.assign(3, SubstoryEntry{"story", "", "about it", " "});
    table->lists[1] = entries.data();
    table->entryCounts[1] = 3;
    own->UseTable(table.get());
    struct Case {
        bool byRoot;  // the pause button (the root's close request) instead of the page's own flag
    };
    for (const Case c : {Case{false}, Case{true}}) {
        root->Open();
        root->Update();
        ASSERT_TRUE(root->OpenPage(kPausePageSubstory));
        for (int i = 0; i < 120; ++i) {
            zelk_test::CseProjects::Pump();
            root->Update();
            zelk_test::CseProjects::Frames(1);
        }
        ASSERT_NE(own->Row(0), nullptr) << "the page has set up";
        EXPECT_EQ(root->m_pageBusy, 0) << "and let the root go";
        EXPECT_EQ(root->OpenPageNumber(), kPausePageSubstory) << "yet it stays open";
        EXPECT_EQ(own->GetClosing(), 0);
        if (c.byRoot) root->RequestClose();
        else own->SetClosing(1);
        for (int i = 0; i < 4 && root->IsOpen(); ++i) root->Update();
        EXPECT_EQ(own->GetClosing(), 1) << c.byRoot;
        EXPECT_EQ(own->Layout(), nullptr) << c.byRoot << ": the page was closed";
        EXPECT_FALSE(root->IsOpen()) << c.byRoot << ": its result ended the menu";
    }
}

// The scenario data bounds each protagonist group's side stories with two named flags (the groups between
// them): group 0 has 3 stories, group 1 2, groups 2 and 3 one each, 7 in all.
std::vector<uint8_t> SideStoryRangesImage() {
    zelk_test::ScenarioStateDesc d;
    for (int g = 0; g < 45; ++g) d.groups.push_back({"G" + std::to_string(g), {"F"}});
    d.namedFlags.assign(60, {0, 0});
    d.namedFlags[58] = {10, 0};
    d.namedFlags[59] = {14, 0};
    d.namedFlags[52] = {20, 0};
    d.namedFlags[53] = {23, 0};
    d.namedFlags[54] = {30, 0};
    d.namedFlags[55] = {32, 0};
    d.namedFlags[56] = {40, 0};
    d.namedFlags[57] = {42, 0};
    return zelk_test::write_scenario_state(d);
}

TEST_F(SubstoryLayout, TabsAndBadgesShowAGroupCompleteAndEveryStoryCleared) {
    scenario = SideStoryRangesImage();
    ASSERT_NE(CScenarioState::CreateFromImage(scenario.data(), uint32_t(scenario.size())), nullptr);
    // Cleared stories per group 0-3; the tab frames of tabs 0-3 (groups 1, 2, 3, 0; the chosen tab 0 at
    // 1, or 3 when complete; the others at 0, or 2); whether the tab badge and the overall badge show.
    struct Case {
        uint32_t cleared[4];
        int frames[4];
        bool tabBadge, allBadge;
    } const cases[] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0}, false, false},
        {{2, 2, 0, 0}, {3, 0, 0, 2}, true, false},   // group 0 counts complete one story short
        {{1, 1, 1, 1}, {1, 2, 2, 0}, false, false},
        {{3, 2, 1, 1}, {3, 2, 2, 2}, true, true},    // every story: the overall badge
        {{2, 2, 1, 1}, {3, 2, 2, 2}, true, false},   // one short overall: no overall badge
    };
    OpenWith(2);
    for (const Case& c : cases) {
        for (uint32_t k = 0; k < kSubstoryCategories; ++k) table->completedCounts[k] = c.cleared[k];
        Frame();
        const uint32_t tabNodes[4] = {42, 41, 40, 39};
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(int(FixedFrame(Obj(0), Node(0, tabNodes[t]))), c.frames[t]) << "tab " << t << ", case " << &c - cases;
        EXPECT_EQ(!page->Badge(0)->IsHidden(), c.tabBadge) << &c - cases;
        EXPECT_EQ(!page->Badge(1)->IsHidden(), c.allBadge) << &c - cases;
    }
}

}  // namespace substory_layout_test
}  // namespace
