/*
 * Drives the dojo windows of the training mode by hand against small layouts built from specs, and
 * compares what they show with the save data. The fixture first writes a known save block, then
 * builds the layouts, then creates the main action, and a test fetches a child window from that
 * action and binds the layouts to it. From there a test changes saved words or the state mask,
 * calls Step, Update or Draw itself, and reads back node flags, positions, cues and recorded
 * prints. Animations move on when a test asks for frames, so the order of frame advance and window
 * update matters. The save block, the font and the input devices are global state shared with the
 * windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "src/cse/cse_services.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/util/number_text.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/ikusei_table_writer.h"

namespace {

using zelk_test::CsbObjectSpec;
using zelk_test::CsbProjectSpec;
using zelk_test::DeliverTable;

// An object with a node for each number (node n at 10 n, 5 n) and animations 0-3 of `length` frames.
CsbObjectSpec Tree(std::vector<int> numbers, uint16_t length = 20) {
    // The helper's tree already brings animation 0, so the loop below adds only ids 1 to 3, all of
    // the same length.
    CsbObjectSpec o = zelk_test::csb_tree(numbers, kCsbNodePicture, length);
    for (uint8_t id = 1; id <= 3; ++id) {
        zelk_test::CsbAnimSpec a;
        a.id = id;
        a.end = length;
        o.anims.push_back(a);
    }
    return o;
}
// Both ends are included: Range(121, 155) gives 35 numbers. With from above to the result is
// empty.
std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int n = from; n <= to; ++n) out.push_back(n);
    return out;
}
// Keeps the defaults of an empty project and replaces just its object list, so an object's index
// in the vector is its index in the layout.
CsbProjectSpec Project(std::vector<CsbObjectSpec> objects) {
    CsbProjectSpec p = zelk_test::simple_csb(0);
    p.objects = std::move(objects);
    return p;
}
// Fills places whose content does not matter here, so that objects behind them keep their index.
// The count must not be negative, as the cast to size_t would turn it into a huge length.
std::vector<CsbObjectSpec> Plain(int count) { return std::vector<CsbObjectSpec>(size_t(count), Tree({0})); }

// The names must match the ones SetUp passes to CCSEObjAll. Tests address a node as object index
// times 0x10000 plus node number, so moving an object in these lists or dropping a number breaks
// the ids used further down: 0xE0024 is node 36 of object 14 in the first project.
std::vector<std::pair<std::string, CsbProjectSpec>> DojoProjects() {
    std::vector<CsbObjectSpec> frame = Plain(15);
    frame[14] = Tree({36, 37, 38, 68, 69, 70, 71, 72});
    std::vector<int> arrows = {43, 44, 45, 46};
    // Adds the twelve multiples of 3 from 3 to 36, the arrow nodes of the three abilities. Ability
    // A alone uses 3, 12, 21 and 30.
    for (int n = 3; n <= 36; n += 3) arrows.push_back(n);
    std::vector<CsbObjectSpec> status = {Tree({17, 22, 23, 24, 25, 26, 27}), Tree(arrows), Tree({0}), Tree({0}), Tree({0}),
                                         Tree({0x01, 0x11, 0x19, 0x21, 0x29}), Tree({0x01, 0x09, 0x10, 0x17, 0x1E, 0x25}, 30), Tree({0})};
    // Object 0 carries the whole run 121 to 155 because level icons, highlight frames and cursor
    // places of the shop are all looked up there, for example 122, 133 and 143.
    std::vector<CsbObjectSpec> upgrade = {Tree(Range(121, 155)), Tree({1, 2}), Tree({1, 2, 3}), Tree({0}), Tree({0}), Tree({0}), Tree({0}),
                                          Tree({0}, 10), Tree({0}, 10)};
    return {{"pjs_t_ikusei", Project(frame)},
            {"pjs_t_ikusei_status", Project(status)},
            {"pjs_t_ikusei_training", Project(Plain(1))},
            {"pjs_t_ikusei_icon", Project(Plain(18))},
            {"pjs_t_ikusei_status_dojo", Project({Tree(Range(127, 161)), Tree({1, 2, 3})})},
            {"pjs_t_ikusei_skill_set", Project(Plain(1))},
            {"pjs_t_ikusei_shisetukyouka", Project(upgrade)}};
}

// A missing object or node counts as hidden. A check for "not hidden" therefore also proves that
// the node exists, while a check for "hidden" does not.
bool NodeHidden(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r == nullptr || (r->flags & kCseNodeForcedHidden) != 0;
}
// The screen position of a node as the layout evaluates it.
std::pair<float, float> At(CSEObj* o, uint32_t node) {
    float p[2] = {};
    o->AttachNodePosition(node, p, 1);
    o->Evaluate();
    return {p[0], p[1]};
}
std::pair<float, float> Pos(const CSEObj* o) { return {o->m_x, o->m_y}; }

// Puts a recording font and language 0 in place for one scope and restores both on exit. The
// language is fixed because the tests compare printed text literally.
struct Fonts {
    Fonts() : saved(g_pFont), savedLanguage(g_LanguageIndex) {
        g_pFont = &font;
        g_LanguageIndex = 0;
    }
    ~Fonts() {
        g_pFont = saved;
        g_LanguageIndex = savedLanguage;
    }
    // Print n of the last eight.
    const char* Text(int32_t n) const { return font.m_recent[n % 8].text; }
    CFont font;
    CFont* saved;
    int savedLanguage;
};

class FtViews : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        // Covers the flags used below, such as 1150, 1152 and 1153, which a test sets, and 1705,
        // which a rank-raising purchase is expected to raise.
        touchedFlags.insert(touchedFlags.end(), {1149, 1150, 1151, 1152, 1153, 1269, 1270, 1271, 1469, 1470, 1471, 1472, 1473, 1602, 1688,
                                                 1705, 1706});
        Block().SetCurrentDisciple(1);
        // All five disciples get the same plain record, so a sum over the dojo depends only on
        // what a test writes itself.
        for (int32_t d = 0; d < 5; ++d) {
            Block().SetWord(d, kFdTurnsUsed, 10);
            Block().SetWord(d, kFdLosses, 0);
            Block().SetWord(d, kFdPrizeMoney, 0);
        }
        // Only disciple 1, the current one, gets full values. Later numbers build on them: 100 +
        // 300 gives the maximum HP of 400, HP 30 gives a bar time of 3, and the ability caps of
        // 100 cut 99 + 3 down to 100.
        for (auto [w, v] : {std::pair{kFdHpMaxCap, 500}, {kFdHpMax, 100}, {kFdHp, 30}, {kFdCondition, 60}, {kFdMorale, 50},
                            {kFdStatACap, 100}, {kFdStatBCap, 100}, {kFdStatCCap, 100}, {kFdStatA, 0}, {kFdStatB, 0}, {kFdStatC, 0}})
            Block().SetWord(1, w, v);
        for (int32_t f = 0; f < 9; ++f) Block().SetFacilityLevel(f, 0);
        // The order is that of the binding indexes: tests and windows pick a layout by constant,
        // such as layouts[kFtBindStatusDojo], so a swapped name would bind the wrong project.
        const char* names[kFtBoundLayouts] = {"pjs_t_ikusei", "pjs_t_ikusei_status", "pjs_t_ikusei_training", "pjs_t_ikusei_icon",
                                              "pjs_t_ikusei_status_dojo", "pjs_t_ikusei_skill_set", "pjs_t_ikusei_shisetukyouka"};
        for (int32_t i = 0; i < kFtBoundLayouts; ++i) {
            owned[i] = std::make_unique<CCSEObjAll>(names[i], 0);
            ASSERT_TRUE(zelk_test::CseProjects::Build(*owned[i])) << names[i];
            layouts[i] = owned[i].get();
        }
        main = dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr));
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        // The mode's own file requests end while their owners still live.
        zelk_test::CseProjects::Pump();
        // The actions go before the layouts, since the windows were bound to raw pointers into the
        // objects that owned frees on the next line.
        manager->DestroyAll();
        for (auto& l : owned) l.reset();
        DojoTest::TearDown();
    }
    // A child window as the main action makes it, bound to the test's layouts.
    template <class T>
    T* Window(int32_t id) {
        T* w = main->Child<T>(id);
        // A fatal ASSERT needs a function returning void, so this only records the failure and
        // still returns null. That is why callers repeat the check with ASSERT_NE before using the
        // window.
        EXPECT_NE(w, nullptr);
        if (w != nullptr) w->BindLayouts(layouts);
        return w;
    }
    // Declared ahead of the layouts, so it is constructed before them and destroyed after them.
    zelk_test::CseProjects projects{DojoProjects()};
    std::unique_ptr<CCSEObjAll> owned[kFtBoundLayouts];
    CCSEObjAll* layouts[kFtBoundLayouts] = {};
    CActionFighterTrainingMain* main = nullptr;
};

// ---- the dojo standing

TEST_F(FtViews, TheStandingShowsEachFacilityLevelAtItsNodes) {
    // Two facilities are raised and the rest stay at 0, which gives the cases below one example of
    // every level from 0 to 2.
    Block().SetFacilityLevel(4, 2);
    Block().SetFacilityLevel(0, 1);
    auto* standing = Window<CActionFT_FarmStateWindow>(294);
    ASSERT_NE(standing, nullptr);
    CSEObj* panel = layouts[kFtBindStatusDojo]->GetObj(0);
    ASSERT_EQ(standing->m_panel, panel);
    // Road work (facility 4) sits at nodes 135 and 144, out of the numbering of the other facilities.
    EXPECT_EQ(Pos(standing->m_levelIcons[4]), At(panel, 135));
    EXPECT_EQ(Pos(standing->m_menuIcons[4]), At(panel, 144));
    EXPECT_EQ(Pos(standing->m_levelIcons[5]), At(panel, 131));
    EXPECT_EQ(Pos(standing->m_menuIcons[8]), At(panel, 143));
    standing->ApplyStateMask(FtStateMask(kFtStateFarmState));
    // The visible node is 0x10001 plus the level: facility 4 at level 2 shows 0x10003, facility 7
    // at level 0 shows 0x10001. The inner loop also checks that the other two marks are off.
    struct Case { int32_t facility; uint32_t shown; } cases[] = {{4, 0x10003}, {0, 0x10002}, {7, 0x10001}};
    for (const Case& c : cases)
        for (uint32_t node : {0x10001u, 0x10002u, 0x10003u})
            EXPECT_EQ(NodeHidden(standing->m_levelIcons[c.facility], node), node != c.shown) << c.facility << " " << node;
    EXPECT_FALSE(standing->m_levelIcons[4]->IsHidden());
    // The panel moves: the icons follow on the next update.
    panel->SetPosition(40.0f, 8.0f);
    standing->Update();
    EXPECT_EQ(Pos(standing->m_levelIcons[4]), At(panel, 135));
    // The standing does not belong to this state, so both icon sets must vanish, including those
    // whose level is above 0.
    standing->ApplyStateMask(FtStateMask(kFtStateFarmMenu));
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_TRUE(standing->m_levelIcons[i]->IsHidden()) << i;
        EXPECT_TRUE(standing->m_menuIcons[i]->IsHidden()) << i;
    }
}

TEST_F(FtViews, TheStandingDrawsItsTotalsAndTheFirstTrainedPortraits) {
    // Equal records make the sums easy to follow: 5 x 3 wins and 5 x 1 losses print as 15 and 5,
    // and 5 x 20 turns as 100.
    for (int32_t d = 0; d < 5; ++d) {
        Block().SetWord(d, kFdWins, 3);
        Block().SetWord(d, kFdLosses, 1);
        Block().SetWord(d, kFdTurnsUsed, 20);
        Block().SetWord(d, kFdPrizeMoney, 250000);
    }
    // Three trained disciples by the flags of disciples 1, 3 and 4: the portraits are still those of 0, 1 and 2.
    for (int32_t n : {1150, 1152, 1153}) CScenarioState::SetNamedFlag(n, 1);
    auto* standing = Window<CActionFT_FarmStateWindow>(294);
    ASSERT_NE(standing, nullptr);
    standing->ComputeTotals();
    // Textures 20 to 24 are marks for this test. They let the filter below pick the portraits out
    // of the batch and tell which disciple a quad belongs to.
    for (int32_t i = 0; i < 5; ++i) main->m_disciplePortraits[i]->texture = 20 + i;
    Fonts fonts;
    zelk_test::ScopedBatchList batch;
    standing->Draw();  // hidden
    EXPECT_EQ(fonts.font.m_prints, 0);
    standing->ApplyStateMask(FtStateMask(kFtStateFarmState));
    standing->Draw();
    // The exact count matters for the reads that follow: with 12 prints the ring holds numbers 4
    // to 11.
    ASSERT_EQ(fonts.font.m_prints, 12);
    // The last eight: from the record label on.
    EXPECT_STREQ(fonts.Text(4), "通算成績");
    EXPECT_STREQ(fonts.Text(5), "15勝5敗");
    EXPECT_STREQ(fonts.Text(7), "100ターン");
    EXPECT_STREQ(fonts.Text(9), "0 / 15");
    EXPECT_STREQ(fonts.Text(11), "3/5");
    std::vector<zelk_test::DrawnQuad> portraits;
    for (const auto& q : zelk_test::batched_quads())
        if (q.texture >= 20) portraits.push_back(q);
    ASSERT_EQ(portraits.size(), 3u);
    // Sorting by texture makes the checks independent of the order in which the quads were
    // batched.
    std::sort(portraits.begin(), portraits.end(), [](const auto& x, const auto& y) { return x.texture < y.texture; });
    CSEObj* panel = standing->m_panel;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(portraits[size_t(i)].texture, 20 + i);
        EXPECT_NEAR(portraits[size_t(i)].width(), 69.6f, 0.01f);
        EXPECT_NEAR(portraits[size_t(i)].height(), 91.2f, 0.01f);
        EXPECT_NEAR(portraits[size_t(i)].left(), At(panel, 145 + uint32_t(i)).first, 0.01f) << i;
    }
}

// ---- the facility upgrades

class FtUpgradeView : public FtViews {
protected:
    void SetUp() override {
        FtViews::SetUp();
        shop = Window<CActionFT_FarmUpdate>(304);
        ASSERT_NE(shop, nullptr);
        // Level 1 costs 100 x (facility + 1), level 2 1000 x (facility + 1).
        zelk_test::IkuseiRows rows;
        // A row is one facility, with the level 1 price in the third column and the level 2 price
        // in the fourth. Facility 1 thus has 200 and 2000.
        for (int32_t r = 0; r < 9; ++r) rows.push_back({"0", "0", std::to_string(100 * (r + 1)), std::to_string(1000 * (r + 1))});
        // The bytes are kept in a member, so they stay alive after SetUp returns.
        prices = zelk_test::write_ikusei_table(rows, 4);
        DeliverTable(*shop->m_prices, prices);
        main->EnterState(kFtStateFarmUpdate);
        ASSERT_TRUE(shop->IsActive());
    }
    CActionFT_FarmUpdate* shop = nullptr;
    std::string prices;
};

TEST_F(FtUpgradeView, ARankRaisingPurchaseHoldsInputThroughBothStagesOfTheShow) {
    Block().SetFacilityLevel(0, 1);  // 300 of the 500 the first rank ends at
    CActionFT_MoneyWindow* money = main->Child<CActionFT_MoneyWindow>(kFtMoneyWindowActionId);
    ASSERT_NE(money, nullptr);
    // Brings the rank up to date and pins it at 0 before buying, so the show that follows belongs
    // to this purchase.
    money->RefreshRank();
    ASSERT_EQ(Block().GetFarmRank(), 0);
    // Counter 7 is the money the shop spends. Level 1 of facility 1 costs 200, which leaves the
    // 9800 checked below.
    g_pSaveData->SetCounterFor(7, 10000, 4);
    shop->m_choice = 1;
    FtInput decide;
    decide.decide = true;
    shop->Step(decide);
    EXPECT_EQ(Block().GetFacilityLevel(1), 1);
    EXPECT_EQ(g_pSaveData->GetCounter(7), 9800);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1705, 1), 1);
    EXPECT_EQ(shop->m_lastCue, 0x1001Fu);
    EXPECT_EQ(shop->m_rankShowWait, 1);
    // The effect plays on the bought facility's level icon.
    EXPECT_EQ(Pos(shop->m_buyEffect), At(shop->m_panel, 122));
    FtInput down;
    down.pressed = 0x20000000u;
    int32_t frames = 0;
    // The down input is offered on every frame and must not move the choice. Frames advance before
    // Step so that the shop sees the new animation time, and the limit of 40 turns a show that
    // never ends into a failure instead of a hang.
    for (; frames < 40 && shop->m_rankShowWait != 0; ++frames) {
        zelk_test::CseProjects::Frames(1);
        shop->Step(down);
        EXPECT_EQ(shop->m_choice, 1);
    }
    EXPECT_GT(frames, 5);  // the first animation ran before the second stage
    EXPECT_EQ(shop->m_rankShowPlaying, 1);
    EXPECT_EQ(shop->m_lastCue, 0x1000Au);
    // The second stage ends once the first animation reports its end again: one frame, however long the
    // second animation plays on.
    for (frames = 0; frames < 40 && shop->m_rankShowPlaying != 0; ++frames) {
        zelk_test::CseProjects::Frames(1);
        shop->Step(down);
        EXPECT_EQ(shop->m_choice, 1);
    }
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(shop->m_rankShow2->IsFinished());
    // The same input that was ignored during the show now moves the choice from 1 to 2, which
    // proves it was held back and not simply invalid.
    shop->Step(down);
    EXPECT_EQ(shop->m_choice, 2);
    EXPECT_EQ(shop->m_lastCue, 0x10001u);
}

TEST_F(FtUpgradeView, RefusalsAndMovesSoundTheirCues) {
    // 50 is less than the 100 that level 1 of facility 0 costs, so the decision is refused and the
    // level stays 0.
    g_pSaveData->SetCounterFor(7, 50, 4);
    FtInput decide;
    decide.decide = true;
    FtInput up;
    up.pressed = 0x10000000u;
    shop->m_lastCue = 0;
    shop->Step(up);  // at the top: no move, no cue
    EXPECT_EQ(shop->m_lastCue, 0u);
    shop->Step(decide);  // 100 needed
    EXPECT_EQ(shop->m_lastCue, 0x10000u);
    EXPECT_EQ(Block().GetFacilityLevel(0), 0);
    // Refusal and cancel share cue 0x10000. Without this reset the cancel check would pass on the
    // cue left by the refused purchase.
    shop->m_lastCue = 0;
    FtInput cancel;
    cancel.cancel = true;
    shop->Step(cancel);
    EXPECT_EQ(shop->m_cancelled, 1);
    EXPECT_EQ(shop->m_lastCue, 0x10000u);
}

TEST_F(FtUpgradeView, TheHighlightAndCursorFollowTheChosenFacility) {
    FtInput none;
    // The cursor node is 139 plus the row in view, choice minus top: 4 - 0 gives 143 and 8 - 2
    // gives 145. The frame node follows the facility instead, with facility 4 out of sequence at
    // 138 and the only one here using the wide frame.
    struct Case { int32_t choice, top; bool wide; uint32_t cursorNode, frameNode; } cases[] = {
        {4, 0, true, 143, 138}, {3, 0, false, 142, 133}, {8, 2, false, 145, 137}, {2, 2, false, 139, 132}};
    for (const Case& c : cases) {
        shop->m_choice = c.choice;
        shop->m_top = c.top;
        // The list shows seven rows and m_bottom is the last visible one, not one past it. Keep
        // the two fields six apart when setting them by hand.
        shop->m_bottom = c.top + 6;
        // An empty input is enough, since Step also places the highlight and the cursor.
        shop->Step(none);
        CSEObj* shown = c.wide ? shop->m_frameWide : shop->m_frameNormal;
        CSEObj* other = c.wide ? shop->m_frameNormal : shop->m_frameWide;
        EXPECT_FALSE(shown->IsHidden()) << c.choice;
        EXPECT_TRUE(other->IsHidden()) << c.choice;
        EXPECT_EQ(Pos(shown), At(shop->m_panel, c.frameNode)) << c.choice;
        EXPECT_EQ(Pos(shop->m_cursorObj), At(shop->m_panel, c.cursorNode)) << c.choice;
    }
}

TEST_F(FtUpgradeView, TheMouseWheelScrollsAndAHoveredRowTakesTheCursor) {
    // The local devices replace the global ones until the end of the test. Use only EXPECT in
    // between: a failing ASSERT would return early and leave the globals pointing at destroyed
    // objects.
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    keyboard.SetActiveDevice(1);
    // The point (0, 0) lies above the list, which starts at y 222, so no hovered row competes with
    // the wheel for the choice.
    mouse.m_cursorX = 0;
    mouse.m_cursorY = 0;
    FtInput none;
    mouse.m_wheelDown = 1.0f;
    // One notch shifts the view from rows 0-6 to 1-7 and the choice goes along from 0 to 1.
    shop->Step(none);
    EXPECT_EQ(shop->m_top, 1);
    EXPECT_EQ(shop->m_bottom, 7);
    EXPECT_EQ(shop->m_choice, 1);
    EXPECT_EQ(shop->m_lastCue, 0x10001u);
    mouse.m_wheelDown = 0.0f;
    mouse.m_wheelUp = 1.0f;
    shop->Step(none);
    // The extra notch checks the stop at the top: neither the view nor the choice may go below 0.
    shop->Step(none);  // already at the top
    EXPECT_EQ(shop->m_top, 0);
    EXPECT_EQ(shop->m_choice, 0);
    mouse.m_wheelUp = 0.0f;
    // Row 3 of the list (rows 42 high, 1 apart, from y 222).
    mouse.m_cursorX = 700;
    // This gives y 361, ten units into row 3, which begins at 222 + 129 = 351.
    mouse.m_cursorY = 222 + 43 * 3 + 10;
    shop->m_lastCue = 0;
    shop->Step(none);
    EXPECT_EQ(shop->m_choice, 3);
    EXPECT_EQ(shop->m_lastCue, 0x10001u);
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(FtUpgradeView, RowsShowTheNextLevelAndItsPriceOrTheMaxedText) {
    // Facilities 5, 6 and 8 stand at levels 0, 1 and 2, so the visible rows cover a first
    // purchase, a second one and a maxed facility.
    Block().SetFacilityLevel(5, 0);
    Block().SetFacilityLevel(6, 1);
    Block().SetFacilityLevel(8, 2);
    shop->m_top = 2;
    shop->m_bottom = 8;
    Fonts fonts;
    shop->Draw();
    // The title, then a name and a price per row; the last eight are rows 3-6 (facilities 5-8).
    ASSERT_EQ(fonts.font.m_prints, 15);
    char price[64];
    // Row k prints its name as number 1 + 2k and its price as 2 + 2k. Facility 5 is row 3 with the
    // view starting at 2, hence prints 7 and 8, and its level 1 price is 100 x 6 = 600.
    EXPECT_STREQ(fonts.Text(7), "ダッシュ Lv.2");
    FormatLargeNumber(price, sizeof price, 600, kAmountMoney, false);
    EXPECT_STREQ(fonts.Text(8), price);
    EXPECT_STREQ(fonts.Text(9), "講義 Lv.3");
    // Facility 6 already has level 1, so the row offers level 2 at 1000 x 7 = 7000.
    FormatLargeNumber(price, sizeof price, 7000, kAmountMoney, false);
    EXPECT_STREQ(fonts.Text(10), price);
    EXPECT_STREQ(fonts.Text(13), "");  // maxed: the string table's text (none here)
    // The list's scroll bar is drawn from the dojo's sprite pieces.
    EXPECT_EQ(zelk_test::ScrollBarPieceTextures([this] { shop->Draw(); }), zelk_test::kScrollBarPieceTextures);
    // The scroll bar check drew the shop again and raised the count. Setting it back to 15 makes
    // the next draw's single title print come out as 16.
    fonts.font.m_prints = 15;
    // Without the price table only the box and the title are drawn.
    shop->m_prices->result = 0;
    shop->Draw();
    EXPECT_EQ(fonts.font.m_prints, 16);
}

// ---- the disciple's status

using FtHumanView = FtViews;

TEST_F(FtHumanView, AbilityChangesShowTheirArrowAndNoneAtTheCap) {
    auto* human = Window<CActionFT_HumanWindow>(295);
    ASSERT_NE(human, nullptr);
    CSEObj* arrows = human->m_arrows;
    ASSERT_NE(arrows, nullptr);
    // Small and large steps have separate arrows in both directions: 3 and 12 upward, 21 and 30
    // downward. 99 + 3 is cut to the cap of 100 and shows none, while 5 - 20 stops at 0 and still
    // shows the large downward arrow.
    struct Case { int32_t start, d, stored; uint32_t shown; } cases[] = {
        {10, 1, 11, 3}, {10, 5, 15, 12}, {10, -1, 9, 21}, {10, -4, 6, 30}, {99, 3, 100, 0}, {5, -20, 0, 30}};
    for (const Case& c : cases) {
        Block().SetWord(1, kFdStatA, c.start);
        // Clears the arrow of the previous case, which would otherwise count as a second one
        // shown.
        human->ResetArrows();
        human->ChangeStatA(c.d);
        EXPECT_EQ(Block().GetWord(1, kFdStatA), c.stored) << c.start << " " << c.d;
        EXPECT_EQ(human->m_target[0], c.stored);
        EXPECT_EQ(human->m_from[0], c.start);
        for (uint32_t n : {3u, 12u, 21u, 30u}) EXPECT_EQ(NodeHidden(arrows, 0x10000 | n), n != c.shown) << c.start << " " << c.d << " " << n;
    }
    // B and C have arrows of their own.
    human->ResetArrows();
    // B gains 2 and lights node 18, C loses 1 and lights node 24, and node 12, the upward arrow of
    // A, has to stay dark.
    human->ChangeStatB(2);
    human->ChangeStatC(-1);
    EXPECT_FALSE(NodeHidden(arrows, 0x10000 | 18));
    EXPECT_FALSE(NodeHidden(arrows, 0x10000 | 24));
    EXPECT_TRUE(NodeHidden(arrows, 0x10000 | 12));
}

TEST_F(FtHumanView, DisplayedValuesReachTheirTargetsOverTheirFrames) {
    auto* human = Window<CActionFT_HumanWindow>(295);
    ASSERT_NE(human, nullptr);
    // The window has to be in a state that shows it, because a hidden one does not advance its
    // displayed values, as the end of this test checks.
    human->ApplyStateMask(FtStateMask(kFtStateFarmMenu));
    human->ChangeStatA(90);
    human->ChangeHpMax(300);
    EXPECT_EQ(Block().GetWord(1, kFdHpMax), 400);
    // After 30 updates the second maximum-HP value has arrived at 400, while the first is still on
    // its way from 100.
    for (int32_t f = 0; f < 30; ++f) human->Update();
    EXPECT_EQ(human->m_shown[CActionFT_HumanWindow::kHpMax2], 400);
    EXPECT_LT(human->m_shown[CActionFT_HumanWindow::kHpMax], 400);
    EXPECT_GT(human->m_shown[CActionFT_HumanWindow::kHpMax], 100);
    // Brings the total to 179 updates, one short of the end. The single update after it completes
    // the 180 an ability change takes.
    for (int32_t f = 30; f < 179; ++f) human->Update();
    EXPECT_LT(human->m_shown[CActionFT_HumanWindow::kStatA], 90);
    human->Update();
    EXPECT_EQ(human->m_shown[CActionFT_HumanWindow::kStatA], 90);
    EXPECT_EQ(human->m_shown[CActionFT_HumanWindow::kHpMax], 400);
    // The bars show the shown values in tens.
    Fonts fonts;
    human->Draw();
    // 400 and 30 divided by ten give the bar times 40 and 3.
    EXPECT_EQ(human->m_hpMaxBar->m_time, 40.0f);
    EXPECT_EQ(human->m_hpBar->m_time, 3.0f);
    // A snap ends a running change at once.
    human->ChangeStatB(50);
    human->SnapValues();
    EXPECT_EQ(human->m_shown[CActionFT_HumanWindow::kStatB], 50);
    // Hidden, the display stands still.
    human->ChangeStatC(40);
    human->ApplyStateMask(FtStateMask(kFtStateSkillWindow));
    // 200 updates would be more than the 180 a visible change needs, so a value still at 0 shows
    // that hiding stopped it.
    for (int32_t f = 0; f < 200; ++f) human->Update();
    EXPECT_EQ(human->m_shown[CActionFT_HumanWindow::kStatC], 0);
}

TEST_F(FtHumanView, ALevelChangeKeepsTheOldLevelUntilTheSwitchFrame) {
    Block().SetWord(1, kFdCondition, 30);
    auto* human = Window<CActionFT_HumanWindow>(295);
    ASSERT_NE(human, nullptr);
    human->ApplyStateMask(FtStateMask(kFtStateFarmMenu));
    human->m_condition = 30;
    human->SnapValues();
    CSEObj* level = human->m_conditionLevel;
    EXPECT_FALSE(NodeHidden(level, 0x60025));  // level 1
    // 30 + 20 crosses from level 1 to level 2. The saved word changes at once, while the picture
    // keeps node 0x25 until the refresh has run to its switch frame.
    human->ChangeCondition(20);
    EXPECT_EQ(Block().GetWord(1, kFdCondition), 50);
    EXPECT_EQ(human->m_conditionRefresh, 1);
    human->Update();
    EXPECT_FALSE(NodeHidden(level, 0x60025));
    EXPECT_TRUE(NodeHidden(level, 0x6001E));
    // Each pass moves the animation first and then lets the window look at it. The refresh flag
    // drops when the level is switched, and the limit of 20 keeps a missed switch from looping
    // forever.
    for (int32_t f = 0; f < 20 && human->m_conditionRefresh != 0; ++f) {
        zelk_test::CseProjects::Frames(1);
        human->Update();
    }
    EXPECT_EQ(human->m_conditionRefresh, 0);
    EXPECT_GT(level->m_time, 14.0f);
    EXPECT_TRUE(NodeHidden(level, 0x60025));
    EXPECT_FALSE(NodeHidden(level, 0x6001E));  // level 2
    // A change within the level starts no refresh.
    human->ChangeCondition(5);
    EXPECT_EQ(human->m_conditionRefresh, 0);
    human->ChangeMorale(-40);  // 50 to 10: level 2 to 0
    EXPECT_EQ(Block().GetWord(1, kFdMorale), 10);
    EXPECT_EQ(human->m_moraleRefresh, 1);
}

TEST_F(FtHumanView, TheFinalWeekStartsHealthy) {
    // At 49 and 69 turns used, a condition below 20 is lifted to 20 and a higher one is kept. At
    // 48 turns nothing is lifted, so 5 stays 5.
    struct Case { int32_t turns, condition, after; } cases[] = {{49, 5, 20}, {49, 35, 35}, {48, 5, 5}, {69, 0, 20}};
    for (const Case& c : cases) {
        Block().SetWord(1, kFdTurnsUsed, c.turns);
        Block().SetWord(1, kFdCondition, c.condition);
        // Construction alone applies the rule and writes the save block, so no state change or
        // update is needed before the checks.
        CActionFT_HumanWindow human(295, 8, 2, kActionNoParent);
        EXPECT_EQ(Block().GetWord(1, kFdCondition), c.after) << c.turns << " " << c.condition;
        EXPECT_EQ(human.m_condition, c.after);
        EXPECT_EQ(human.m_turns, c.turns);
    }
}

TEST_F(FtHumanView, TheFrameShowsThePeriodAndGreysEmptySlots) {
    main->m_startDisciple = 1;
    Block().SetWord(1, kFdEquippedSkill0, 2);
    Block().SetWord(1, kFdEquippedSkill0 + 1, kFarmEmptySlot);
    Block().SetWord(1, kFdEquippedSkill0 + 2, 77);  // a stray word reads as empty
    Block().SetWord(1, kFdEquippedSpecialMove, kFarmEmptySlot);
    // More turns than the display allows: the print is cut to 999 while the saved word stays 1200.
    Block().SetWord(1, kFdTurnsUsed, 1200);
    auto* human = Window<CActionFT_HumanWindow>(295);
    ASSERT_NE(human, nullptr);
    human->m_turns = 1200;
    main->EnterState(kFtStateFarmMenu);
    Fonts fonts;
    human->Draw();
    // Title, name, period label and value, three skills and the move.
    ASSERT_EQ(fonts.font.m_prints, 8);
    EXPECT_STREQ(fonts.Text(0), "二番弟子");
    EXPECT_STREQ(fonts.Text(3), "999ターン目");
    EXPECT_STREQ(fonts.Text(5), "--");
    EXPECT_EQ(fonts.font.m_recent[5].colour, 0x80808080u);
    EXPECT_STREQ(fonts.Text(6), "--");
    EXPECT_STREQ(fonts.Text(7), "--");
    EXPECT_NE(fonts.font.m_recent[4].colour, 0x80808080u);
    // The held skill by its built-in name: the string table is not bound here.
    EXPECT_STREQ(fonts.Text(4), "スタートダッシュ");
    CSEObj* frame = human->m_frameObj;
    // These ids are nodes 36, 37, 38 and 68 of object 14. Only the first may be visible in this
    // state.
    EXPECT_FALSE(NodeHidden(frame, 0xE0024));
    EXPECT_TRUE(NodeHidden(frame, 0xE0025));
    EXPECT_TRUE(NodeHidden(frame, 0xE0026));
    EXPECT_TRUE(NodeHidden(frame, 0xE0044));
    // In the menus and the week only the title and the name are drawn.
    for (int32_t state : {kFtStateRegularMenu, kFtStateSpecialMenu, kFtStateScheduleExec}) {
        main->SwitchState(state);
        // The count is taken anew for each state, so the check is the two prints of this draw and
        // not a running total.
        const int32_t before = fonts.font.m_prints;
        human->Draw();
        EXPECT_EQ(fonts.font.m_prints, before + 2) << state;
    }
}

TEST_F(FtHumanView, TheWeekDropsALossThatWouldLeaveTheHealthyCondition) {
    auto* week = dynamic_cast<CActionFT_ScheduleExecWindow*>(CreateAction(kFtScheduleExecActionId, main));
    ASSERT_NE(week, nullptr);
    week->LoadParams();
    // All 29 training rows take 10 off the condition and change nothing else. The other three
    // tables hold only zeros, so whichever of them is used cannot add a change of its own.
    zelk_test::IkuseiRows rows(29, zelk_test::IkuseiRows::value_type{"0", "0", "0", "0", "0", "-10", "0"});
    std::string bytes[4] = {zelk_test::write_ikusei_table(rows, 7), zelk_test::write_ikusei_table({{"0", "0", "0", "0", "0"}}, 5),
                            zelk_test::write_ikusei_table({{"0", "0", "0", "0", "0"}}, 5),
                            zelk_test::write_ikusei_table({{"0", "0", "0", "0", "0", "0"}}, 6)};
    DeliverTable(*week->m_training, bytes[0]);
    DeliverTable(*week->m_sabori, bytes[1]);
    DeliverTable(*week->m_selfTraining, bytes[2]);
    DeliverTable(*week->m_hurt, bytes[3]);
    week->m_slot = 0;
    week->m_slots[0] = 0;
    // A loss is dropped whole when it would end below 20: 25 - 10 = 15, so 25 stays. Landing
    // exactly on 20 is allowed, so 30 does become 20.
    struct Case { int32_t condition, after; } cases[] = {{25, 25}, {40, 30}, {30, 20}};
    for (const Case& c : cases) {
        Block().SetWord(1, kFdCondition, c.condition);
        week->ApplySlotResult();
        EXPECT_EQ(Block().GetWord(1, kFdCondition), c.after) << c.condition;
    }
}

}  // namespace
