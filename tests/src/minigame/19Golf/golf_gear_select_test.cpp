// The golf gear screen: the levels a choice gives, the moves through the owned gear (wrapping when pressed,
// stopping when held), the gauges, the input delay, and what confirm and cancel leave behind.
#include <gtest/gtest.h>

#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/item_inventory.h"
#include "src/minigame/19Golf/golf_gear_select.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "tests/src/minigame/19Golf/golf_screen_fixture.h"
#include "tests/support/bare_conversation.h"

namespace {

// Button bits in the form that Frame and Press take, so they can be combined with each other and
// with Confirm() in one mask.
constexpr uint32_t kUp = 1u << 28, kDown = 1u << 29, kLeft = 1u << 30, kRight = 1u << 31;

TEST(GolfGearLevels, StatsBecomeLevelsAndLevelsGaugeTargets) {
    // A level is 4 minus the stat, with the stat held to 0..4, and each level takes 20 off a full
    // gauge. Stat 3 gives level 1 and 100 - 20 = 80; stats -3 and 7 check that both ends clamp
    // instead of running past levels 4 and 0.
    const struct {
        int32_t stat, level;
        float target;
    } cases[] = {{-3, 4, 20.0f}, {0, 4, 20.0f}, {1, 3, 40.0f}, {2, 2, 60.0f}, {3, 1, 80.0f}, {4, 0, 100.0f}, {7, 0, 100.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(GolfStatToLevel(c.stat), c.level) << c.stat;
        EXPECT_EQ(GolfGaugeTarget(c.level), c.target) << c.stat;
    }
}

// A step is 3.0, so the 80 between 20 and 100 needs 26 whole steps to reach 98 and a 27th that
// lands on 100 exactly. The 58 to 60 case checks that a step longer than the rest of the way does
// not overshoot.
TEST(GolfGearLevels, AGaugeFrom20To100Takes27Frames) {
    const struct {
        float from, to;
        int32_t frames;
    } cases[] = {{20.0f, 100.0f, 27}, {100.0f, 20.0f, 27}, {60.0f, 60.0f, 1}, {58.0f, 60.0f, 1}};
    for (const auto& c : cases) {
        float v = c.from;
        int32_t frames = 0;
        // The body runs before the check, so a gauge already at its target counts as 1 frame. The
        // cap of 100 ends the loop if a step never lands on the target exactly.
        do {
            v = GolfStepGauge(v, c.to);
            ++frames;
        } while (v != c.to && frames < 100);
        EXPECT_EQ(frames, c.frames) << c.from << " to " << c.to;
    }
}

// Base of the gear screen tests: it registers the gear items, gives the player some of them, opens
// the screen ready for input and drives it frame by frame. Items 1045, 1046 and 1047 are club sets
// 1 to 3 and 1048 is ball 1; set 0 and ball 0 need no item.
class GolfGearSelect : public golf_test::GolfScreen {
protected:
    std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> Projects() const override {
        return {{kGolfGearSelectLayout, zelk_test::simple_csb(11, 8, 10)}};
    }
    // The chosen flag and the two mode flags that decide the result word; the result word test
    // also walks this list to clear them between its cases.
    std::vector<int32_t> Flags() const override { return {kGolfGearChosenFlag, 939, 951}; }
    // The base runs first because the item table filled here belongs to it. The protagonist is a
    // global that tests overwrite, so its value is kept for TearDown.
    void SetUp() override {
        golf_test::GolfScreen::SetUp();
        savedProtagonist = ProtagonistStandIn;
        for (uint16_t item : {1045, 1046, 1047, 1048}) items->Item(item, "gear");
    }
    void TearDown() override {
        ProtagonistStandIn = savedProtagonist;
        golf_test::GolfScreen::TearDown();
    }
    // Puts each item in the next empty slot of the list. A failed ASSERT here leaves this helper
    // but not the test that called it.
    void Own(std::initializer_list<uint16_t> gear) {
        for (uint16_t item : gear) {
            const int32_t slot = FindEmptyInventorySlot(kInventoryKindList, 4);
            ASSERT_GE(slot, 0);
            ASSERT_NE(AddInventoryItem(kInventoryKindList, slot, item, 0, 0, 1, 4), nullptr);
        }
    }
    // Opens the screen and runs it past the layout's build and the input delay.
    CActionGolfGearSelect* OpenReady() {
        // A null return covers both a failed creation and an action of another type, so callers
        // assert on the result before using it.
        auto* screen = dynamic_cast<CActionGolfGearSelect*>(CreateAction(kGolfGearSelectActionId, nullptr));
        if (screen == nullptr) return nullptr;
        // The wait for the layout is capped at 60 frames. The second loop then runs until the
        // delay counter reaches kInputDelay, after which the very next press is taken.
        for (int i = 0; i < 60 && !screen->m_layout->IsBuilt(); ++i) Frame(screen);
        while (screen->m_inputDelay < CActionGolfGearSelect::kInputDelay) Frame(screen);
        return screen;
    }
    // Holds a button for `frames` frames (pressed on the first); the selection after each frame.
    std::vector<int32_t> Hold(CActionGolfGearSelect* screen, uint32_t bit, int32_t frames) {
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < frames; ++i) {
            // The second argument is the held mask and the third the newly pressed one. Only frame
            // 0 carries the press, so later changes of the selection come from holding.
            Frame(screen, bit, i == 0 ? bit : 0);
            seen.push_back(screen->m_row == 0 ? screen->m_set : screen->m_ball);
        }
        // One frame without the button ends the hold, so that a later press counts as a new one.
        // Its selection is not recorded.
        Frame(screen);
        return seen;
    }
    // Tests write through one returned block and read through another, so the returned value has
    // to refer to the stored save data, not to a private copy of it.
    mng_golf::GolfSaveBlock Block() const { return mng_golf::GetGolfSaveBlock(); }

    int32_t savedProtagonist = 0;
};

// Checks that the levels shown before confirming are the ones saved. Protagonist 2 with set 3 has
// distance 6, spin 3 and lie 0, which gives levels 0, 1 and 4; adding the ball lowers spin to 2,
// hence the 0, 2, 4 of the first row.
TEST_F(GolfGearSelect, ConfirmSavesTheLevelsOfTheProtagonistWithTheChosenGear) {
    const struct {
        int32_t protagonist;
        int32_t rights;  // presses on the club row from the rental set
        bool ball;
        int32_t levels[3];
        int32_t setItem, ballItem;
    } cases[] = {
        {2, 3, true, {0, 2, 4}, 1047, 1048},
        {3, 2, false, {3, 0, 1}, 1046, 0},
        {0, 0, false, {1, 1, 1}, 0, 0},
        {1, 1, true, {0, 4, 1}, 1045, 1048},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh fixture, otherwise the gear given by Own would pile up in
        // the inventory. Tearing down first pairs with the SetUp the test framework has already
        // run, and its final TearDown pairs with the last SetUp here.
        TearDown();
        SetUp();
        ProtagonistStandIn = c.protagonist;
        Own({1045, 1046, 1047, 1048});
        // Starts the save at the lowest grade, so any other level found afterwards was written by
        // the confirm.
        Block().SetGearLevels(4, 4, 4);
        CActionGolfGearSelect* screen = OpenReady();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->m_set, 0) << "each opening starts with the rental gear";
        // The counts include the gear that needs no item: three owned sets plus the rental one,
        // and one owned ball plus ball 0.
        EXPECT_EQ(screen->m_setCount, 4);
        EXPECT_EQ(screen->m_ballCount, 2);
        // The plain frame after each press releases the button, so each round of the loop is a
        // separate press that moves by one set.
        for (int32_t i = 0; i < c.rights; ++i) Press(screen, kRight), Frame(screen);
        if (c.ball) {
            Press(screen, kDown);
            Frame(screen);
            EXPECT_EQ(screen->m_row, 1);
            Press(screen, kRight);
            Frame(screen);
        }
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(screen->Level(k), c.levels[k]) << c.protagonist << " stat " << k;
        Press(screen, Confirm());
        // The flag, levels and items are checked right after the press: confirm writes them as the
        // closing starts, not when the screen is gone.
        EXPECT_EQ(screen->m_closing, 1);
        EXPECT_TRUE(Flag(kGolfGearChosenFlag));
        EXPECT_EQ(Block().ClubLevel(), c.levels[0]) << c.protagonist;
        EXPECT_EQ(Block().SpinLevel(), c.levels[1]) << c.protagonist;
        EXPECT_EQ(Block().LieLevel(), c.levels[2]) << c.protagonist;
        // The rental set and ball 0 are saved as item 0.
        EXPECT_EQ(Block().ClubSetItem(), c.setItem) << c.protagonist;
        EXPECT_EQ(Block().BallItem(), c.ballItem) << c.protagonist;
    }
}

TEST_F(GolfGearSelect, PressedMovesWrapOverTheOwnedSetsAndHeldMovesStopAtTheEnds) {
    Own({1045, 1047, 1048});
    CActionGolfGearSelect* screen = OpenReady();
    ASSERT_NE(screen, nullptr);
    // The count is of sets that can be chosen, while m_set holds the set's own number. With set 2
    // missing the count is 3, yet m_set can still be 3.
    EXPECT_EQ(screen->m_setCount, 3);
    const std::vector<int32_t> want = {1, 3, 0};
    for (int32_t set : want) {
        Press(screen, kRight);
        Frame(screen);
        EXPECT_EQ(screen->m_set, set) << "set 2 is not owned and is passed over";
    }
    Press(screen, kLeft);
    Frame(screen);
    EXPECT_EQ(screen->m_set, 3) << "left from the first wraps to the last";
    // Two presses walk back from 3 to 1 and from 1 to 0, which shows that set 2 is passed over to
    // the left as well.
    Press(screen, kLeft);
    Frame(screen);
    Press(screen, kLeft);
    Frame(screen);
    ASSERT_EQ(screen->m_set, 0);
    Press(screen, kRight);
    Frame(screen);
    ASSERT_EQ(screen->m_set, 1);
    // The hold starts at set 1, so its first frame moves to set 3, the last owned. A wrap while
    // held would go on to set 0.
    const std::vector<int32_t> held = Hold(screen, kRight, 80);
    EXPECT_EQ(held.front(), 3) << "the press itself moves on";
    EXPECT_EQ(held.back(), 3) << "held, it stops at the last owned set";
    // The ball row: held left from ball 1 goes to ball 0 and stays there.
    Press(screen, kUp);
    Frame(screen);
    // Up from the club row reaches the ball row, so with two rows the vertical move wraps.
    ASSERT_EQ(screen->m_row, 1);
    Press(screen, kRight);
    Frame(screen);
    ASSERT_EQ(screen->m_ball, 1);
    const std::vector<int32_t> left = Hold(screen, kLeft, 80);
    EXPECT_EQ(left.front(), 0);
    EXPECT_EQ(left.back(), 0);
    // With two balls a wrap would flip between 0 and 1 and might be back at 0 on the last frame,
    // so every frame is checked.
    for (int32_t v : left) EXPECT_EQ(v, 0) << "never wrapped back to ball 1 while held";
}

// With no gear items each row still has its one free choice, so both counts are 1 and there is
// nowhere to move.
TEST_F(GolfGearSelect, OwningNothingHidesTheArrowsAndMovesChangeNothing) {
    CActionGolfGearSelect* screen = OpenReady();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_setCount, 1);
    EXPECT_EQ(screen->m_ballCount, 1);
    // Index 0 of the arrow arrays is the club row and index 1 the ball row.
    for (CSEObj* arrow : {screen->m_leftArrows[0], screen->m_leftArrows[1], screen->m_rightArrows[0], screen->m_rightArrows[1]}) {
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->IsHidden());
    }
    for (uint32_t b : {kRight, kLeft}) {
        Press(screen, b);
        Frame(screen);
    }
    EXPECT_EQ(screen->m_set, 0);
    Press(screen, kDown);
    Frame(screen);
    // The hold covers both the first press and the repeated moves on the ball row.
    Hold(screen, kRight, 40);
    EXPECT_EQ(screen->m_ball, 0);
}

TEST_F(GolfGearSelect, InputWaits20UpdatesAndCancelSavesNothingButSetsTheResultWord) {
    // The screen reports its result to a conversation, so one has to exist before the screen is
    // destroyed.
    CCCC* ccc = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(ccc, nullptr);
    Own({1045});
    // Level 3 in all three places is the mark that must still be there after the cancel.
    Block().SetGearLevels(3, 3, 3);
    auto* screen = dynamic_cast<CActionGolfGearSelect*>(CreateAction(kGolfGearSelectActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    // OpenReady is not used because the delay itself is under test. Confirm is pressed during the
    // build too, and must have no effect.
    for (int i = 0; i < 60 && !screen->m_layout->IsBuilt(); ++i) Press(screen, Confirm());
    ASSERT_TRUE(screen->m_layout->IsBuilt());
    // The frame that built the layout was the first of the 20.
    for (uint32_t i = 1; i < CActionGolfGearSelect::kInputDelay; ++i) Press(screen, kRight | Confirm());
    // The 19 updates above carried both a move and a confirm, and neither was taken.
    EXPECT_EQ(screen->m_closing, 0);
    EXPECT_EQ(screen->m_set, 0);
    EXPECT_FALSE(Flag(kGolfGearChosenFlag));
    // The gauges run meanwhile: from 0 toward level 1's 80, 3.0 a frame once the first refresh set the target.
    EXPECT_EQ(screen->m_gauge[0], 19 * 3.0f);
    EXPECT_EQ(screen->m_gaugeTarget[0], 80.0f);
    // This is the first update after the delay, so the cancel is accepted at once.
    Press(screen, Cancel());
    EXPECT_EQ(screen->m_closing, 1);
    Press(screen, Confirm());
    EXPECT_FALSE(Flag(kGolfGearChosenFlag)) << "confirm during the closing is ignored";
    // Animation 2 is the ordinary closing one. Object 1 is the club row, which has the focus here
    // and therefore gets 7.
    EXPECT_EQ(screen->m_layout->GetObj(0)->m_animId, 2);
    EXPECT_EQ(screen->m_layout->GetObj(1)->m_animId, 7) << "the focused row closes with its own animation";
    int frames = 0;
    for (; frames < 60 && !Killed(screen); ++frames) Frame(screen);
    EXPECT_TRUE(Killed(screen));
    EXPECT_EQ(Block().ClubLevel(), 3) << "cancel writes nothing";
    EXPECT_EQ(Block().ClubSetItem(), 0);
    // The slot is cleared after the screen is killed and before the queue is flushed, which shows
    // that the result word is written when the screen is actually destroyed.
    ccc->resultSlots[0] = 0;
    actions.FlushDestroyQueue();
    EXPECT_EQ(ccc->resultSlots[0], 1) << "flag 940 clear: the talk learns the gear was not chosen";
}

// The chosen flag is set in all three cases, so the mode flag alone decides the word: 0 without
// one, 1 with 939 or 951.
TEST_F(GolfGearSelect, AfterAConfirmedChoiceTheResultWordIsSetOnlyForTheVersusAndDoublesModes) {
    CCCC* ccc = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(ccc, nullptr);
    const struct {
        int32_t modeFlag;  // 0 none
        uint16_t want;
    } cases[] = {{0, 0}, {939, 1}, {951, 1}};
    for (const auto& c : cases) {
        // Clears the chosen flag left by the previous case's confirm along with both mode flags.
        for (int32_t n : Flags()) CScenarioState::SetNamedFlag(n, 0);
        if (c.modeFlag != 0) CScenarioState::SetNamedFlag(c.modeFlag, 1);
        CActionGolfGearSelect* screen = OpenReady();
        ASSERT_NE(screen, nullptr);
        Press(screen, Confirm());
        // Zeroed after the confirm, so a 1 found below was written by the destruction. DestroyNow
        // goes straight there without playing the closing animation.
        ccc->resultSlots[0] = 0;
        screen->DestroyNow();
        EXPECT_EQ(ccc->resultSlots[0], c.want) << c.modeFlag;
    }
}

// The layout with the nodes the screen places things at: the club row's icon places 49-52, the panel's grade
// and bar places 40-45, the grade icon's five grades; node n of such an object lies at (10 n, 5 n).
class GolfGearSelectLayout : public GolfGearSelect {
protected:
    std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> Projects() const override {
        zelk_test::CsbProjectSpec p = zelk_test::simple_csb(11, 8, 10);
        // Replaces an object's nodes with the numbered ones and drops its animation tracks, so
        // that the nodes stay at their (10 n, 5 n) places while animations run.
        auto tree = [&](int32_t object, const std::vector<int>& numbers) {
            p.objects[size_t(object)].nodes = zelk_test::csb_tree(numbers).nodes;
            for (auto& a : p.objects[size_t(object)].anims) a.tracks.clear();
        };
        tree(1, {0, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55});
        tree(3, {0, 40, 41, 42, 43, 44, 45});
        tree(4, {1, 2, 3, 4, 5});
        return {{kGolfGearSelectLayout, p}};
    }
    // The node key holds the object number in the upper 16 bits and the node in the lower 16. A
    // node that is not found counts as not hidden, so a grade node missing from the tree fails the
    // check wherever a hidden one is expected.
    static bool NodeHidden(CSEObj* o, uint32_t object, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(object << 16 | node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
};

TEST_F(GolfGearSelectLayout, TheGradesTheCursorAndTheRowFocusFollowTheChoice) {
    ProtagonistStandIn = 2;
    Own({1047});
    CActionGolfGearSelect* screen = OpenReady();
    ASSERT_NE(screen, nullptr);
    CSEObj* cursor = screen->m_layout->GetObj(7);
    // Only the difference from this starting x is compared, so the row's own position on the
    // screen does not matter.
    const float rentalX = cursor->m_x;
    Press(screen, kRight);
    Frame(screen);
    ASSERT_EQ(screen->m_set, 3);
    EXPECT_FLOAT_EQ(cursor->m_x - rentalX, 30.0f) << "the cursor moved from icon place 49 to place 52";
    // Protagonist 2 with set 3: distance 6, spin 3, lie 0: levels 0, 1 and 4.
    const int32_t grades[3] = {0, 1, 4};
    for (int32_t k = 0; k < 3; ++k) {
        CSEObj* icon = screen->m_gradeIcons[k];
        ASSERT_NE(icon, nullptr);
        // Grade nodes are numbered from 1 and levels from 0: level 4 shows node 5 and hides nodes
        // 1 to 4.
        for (int32_t level = 0; level < 5; ++level)
            EXPECT_EQ(NodeHidden(icon, 4, uint32_t(1 + level)), level != grades[k]) << "stat " << k << " grade node " << 1 + level;
        EXPECT_EQ(screen->m_gaugeTarget[k], GolfGaugeTarget(grades[k]));
    }
    EXPECT_FLOAT_EQ(screen->m_gradeIcons[1]->m_x - screen->m_gradeIcons[0]->m_x, 10.0f) << "at panel places 40 and 41";
    // The third stat's icon is at place 42 and its bar at 45; three places of 10 make 30.
    EXPECT_FLOAT_EQ(screen->m_gaugeBars[2]->m_x - screen->m_gradeIcons[2]->m_x, 30.0f) << "bars at places 43-45";
    EXPECT_EQ(screen->m_gaugeBars[0]->m_time, screen->m_gauge[0]) << "the bar's time is the gauge value";
    // The icons, bars and arrows seen on the screen are separate objects, so the ones they are
    // made from must stay hidden.
    for (int32_t i : {4, 5, 9, 10}) EXPECT_TRUE(screen->m_layout->GetObj(i)->IsHidden()) << "template " << i;
    EXPECT_FALSE(screen->m_rightArrows[0]->IsHidden()) << "two sets owned";
    EXPECT_TRUE(screen->m_rightArrows[1]->IsHidden()) << "one ball";
    Press(screen, kDown);
    EXPECT_EQ(screen->m_row, 1);
    EXPECT_EQ(screen->m_layout->GetObj(2)->m_animId, 3) << "the ball row takes the focus";
    EXPECT_EQ(screen->m_layout->GetObj(1)->m_animId, 5) << "the club row lets it go";
    // Confirming from the ball row swaps the closing animations of the two rows: object 2 now gets
    // 7 and object 1 the ordinary 2.
    Press(screen, Confirm());
    EXPECT_EQ(screen->m_layout->GetObj(2)->m_animId, 7) << "the focused row closes with its own animation";
    EXPECT_EQ(screen->m_layout->GetObj(1)->m_animId, 2);
    for (int32_t i : {0, 3, 6, 7, 8}) EXPECT_EQ(screen->m_layout->GetObj(i)->m_animId, 2) << i;
}

// Set 0 is the rental clubs, named by their bound text (built in "レンタル" when no table gives it).
TEST_F(GolfGearSelectLayout, TheRentalSetIsNamedByItsBuiltInText) {
    // Owning a set does not select it: the screen still opens on set 0, whose name comes from a
    // text and not from the item table.
    Own({1047});
    CActionGolfGearSelect* screen = OpenReady();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->m_set, 0);
    CFont font;
    CFont* savedFont = g_pFont;
    // Draw prints through the global font, so a local one is put there to record the texts.
    g_pFont = &font;
    screen->Draw();
    ASSERT_GE(font.m_prints, 1);
    EXPECT_STREQ(font.m_recent[0].text, "レンタル");
    g_pFont = savedFont;
}

// The name holds printf conversions. Used as a format string it would make %s read and %n write
// through arguments that were never passed, so it has to arrive at the font unchanged.
TEST_F(GolfGearSelectLayout, GearNamesArePrintedAsTheyStandEvenWithConversionsInThem) {
    items->Item(1047, "Pro %s %n 100%");
    Own({1047});
    CActionGolfGearSelect* screen = OpenReady();
    ASSERT_NE(screen, nullptr);
    Press(screen, kRight);
    CFont font;
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    screen->Draw();
    // Exactly four texts are printed; the set's name is at index 0 and the button tags for confirm
    // and cancel are at 2 and 3.
    ASSERT_EQ(font.m_prints, 4);
    EXPECT_STREQ(font.m_recent[0].text, "Pro %s %n 100%");
    EXPECT_STREQ(font.m_recent[2].text, "<Action:Button_Circle,UI>");
    EXPECT_STREQ(font.m_recent[3].text, "<Action:Button_Cross,UI>");
    g_pFont = savedFont;
}

// The screen under the pointer: the keyboard and mouse are the active device.
class GolfGearSelectMouse : public GolfGearSelect {
protected:
    // The globals are pointed at this fixture's own devices, and the old pointers are kept for
    // TearDown.
    void SetUp() override {
        GolfGearSelect::SetUp();
        savedKeyboard = g_pInputKeyboard.load();
        savedMouse = g_pInputMouse.load();
        g_pInputKeyboard.store(&keyboard);
        g_pInputMouse.store(&mouse);
        keyboard.SetActiveDevice(1);
    }
    // The old pointers go back before the base is torn down and before the keyboard and mouse,
    // members of this fixture, are destroyed.
    void TearDown() override {
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
        GolfGearSelect::TearDown();
    }
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse* savedMouse = nullptr;
};

TEST_F(GolfGearSelectMouse, ThePointerFocusesRowsAndTheHeldButtonPicksOwnedGear) {
    Own({1045, 1047, 1048});
    CActionGolfGearSelect* screen = OpenReady();
    ASSERT_NE(screen, nullptr);
    // The cases run in order on one screen, each starting from the selection the one before left.
    // Club cells begin at x 439 and repeat every 68, so set 3 is hit at 439 + 204 + 5 = 648, while
    // 439 + 58 + 4 = 501 falls short of the next cell at 507 and picks nothing.
    const struct {
        const char* what;
        int32_t x, y, button;
        int32_t row, set, ball;
    } cases[] = {
        {"over the ball row", 300, 187 + 176 + 10, 0, 1, 0, 0},
        {"over club set 3 without the button", 439 + 3 * 68 + 5, 270, 0, 0, 0, 0},
        {"over club set 3 with the button", 439 + 3 * 68 + 5, 270, 1, 0, 3, 0},
        {"over club set 2, not owned", 439 + 2 * 68 + 5, 270, 1, 0, 3, 0},
        {"in the gap between two cells", 439 + 58 + 4, 270, 1, 0, 3, 0},
        {"over ball 1 with the button", 441 + 68 + 5, 451, 1, 1, 3, 1},
        {"off both rows", 50, 50, 1, 1, 3, 1},
    };
    for (const auto& c : cases) {
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        // This is the held state, not a fresh press: from the third case on it stays at 1, and a
        // pick still happens when the pointer reaches an owned cell.
        mouse.m_buttons[0] = c.button;
        Frame(screen);
        EXPECT_EQ(screen->m_row, c.row) << c.what;
        EXPECT_EQ(screen->m_set, c.set) << c.what;
        EXPECT_EQ(screen->m_ball, c.ball) << c.what;
    }
}

}  // namespace
