/*
 * Covers the roulette screen displays: the rolling counters, the result and history numbers and
 * the bar. The CBetFrame tests work on a bare object, calling SetValues and then Update once a
 * frame. The others go through a scene whose manager loads the made-up projects of ScreenProject,
 * and read back the node records the calls leave behind or the strings the font recorded. Several
 * effects are checked only after Update or DrawTexts, so the order of calls matters.
 */
#include "src/minigame/11Roulette/roulette_cse.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/cse_projects.h"

using namespace mng_roulette;
using roulette_test::RouletteTest;

namespace {

// An object whose nodes answer every id the screens use: top-level groups (siblings 0 up), each with children
// numbered 1-0x10, and animations 0 to 3 of three frames.
zelk_test::CsbObjectSpec ScreenObject() {
    zelk_test::CsbObjectSpec object;
    for (int sibling = 0; sibling < 4; ++sibling) {
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        // The group's index is taken before the push, while size() still equals it. Each group
        // adds 17 nodes, so the groups land at 0, 17, 34 and 51.
        const int16_t parent = int16_t(object.nodes.size());
        object.nodes.push_back(group);
        for (int n = 1; n <= 0x10; ++n) {
            zelk_test::CsbNodeSpec node;
            node.parent = parent;
            node.number = uint8_t(n);
            node.x = 10.0f * float(n) + 100.0f * float(sibling);
            object.nodes.push_back(node);
        }
    }
    for (uint8_t id : {0, 1, 2, 3}) {
        zelk_test::CsbAnimSpec anim;
        anim.id = id;
        anim.end = 3;
        object.anims.push_back(anim);
    }
    return object;
}

zelk_test::CsbProjectSpec ScreenProject(int objects) {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);
    for (int i = 0; i < objects; ++i) spec.objects.push_back(ScreenObject());
    return spec;
}

class RouletteScreens : public roulette_test::RouletteTest {
protected:
    void SetUp() override {
        RouletteTest::SetUp();
        // Set before Create, so the scene is built with a font in place. The font is a member of
        // this fixture, so TearDown has to clear the global pointer.
        g_pFont = &font;
        ASSERT_NE(Create(), nullptr);
        // Layouts become ready as the loader is pumped. Five rounds is the limit, so one that
        // never loads fails the assert below instead of hanging the test.
        for (int i = 0; i < 5 && !scene->cse->AreLayoutsReady(); ++i) zelk_test::CseProjects::Pump();
        ASSERT_TRUE(scene->cse->AreLayoutsReady());
        cse = scene->cse;
    }
    void TearDown() override {
        RouletteTest::TearDown();
        g_pFont = nullptr;
    }
    // A missing object or node gives false, the same answer as a visible node.
    static bool Hidden(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj != nullptr ? obj->FindNode(node) : nullptr;
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    // -1 stands for a node that is missing or not frozen, so a matching frame number also shows
    // that the node is frozen.
    static float Frame(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj != nullptr ? obj->FindNode(node) : nullptr;
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
    }
    static float OffsetX(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj != nullptr ? obj->FindNode(node) : nullptr;
        return r != nullptr ? r->offsetX : -999.0f;
    }
    // The texts printed since `from`, oldest first.
    std::vector<std::string> PrintedSince(int32_t from) const {
        std::vector<std::string> out;
        // m_recent is a ring of eight in which print i sits in slot i % 8, print 10 in slot 2 for
        // example. The result is right only while at most eight prints have been made since
        // `from`.
        for (int32_t i = from; i < font.m_prints; ++i) out.push_back(font.m_recent[i % 8].text);
        return out;
    }

    CFont font;
    // Mounted before the scene asks for its layouts.
    zelk_test::CseProjects projects{{{"pjs_mg_roulette", ScreenProject(7)}, {"pjs_mg_casino_winlose", ScreenProject(8)}}};
    CRouletteCSEManager* cse = nullptr;
};

TEST(RouletteBetFrame, CountersRollTowardTheirTargetsNoFasterThan500AFrame) {
    struct Case { const char* what; int32_t to, step, updates; };
    // The step is the difference / 60, truncated, its size held between 1 and 500. For 1000 it is
    // 16: 62 updates reach 992, and the 63rd is cut short to land on 1000. For 30 the division
    // gives 0, and without the minimum of 1 the counter would never move.
    const Case cases[] = {
        {"0 to 1000: 1000 / 60 truncated", 1000, 16, 63},
        {"0 to 100000: capped", 100000, 500, 200},
        {"0 to 30: at least 1", 30, 1, 30},
        {"0 to -600", -600, -10, 60},
    };
    for (const Case& c : cases) {
        CRouletteCSEManager::CBetFrame frame;
        frame.SetValues(0, 0);
        frame.Update();  // the first values snap
        frame.SetValues(c.to, 0);
        EXPECT_EQ(frame.stepBet, c.step) << c.what;
        int updates = 0;
        while (frame.shownBet != c.to && updates < 1000) {
            frame.Update();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.what;
        frame.Update();
        EXPECT_EQ(frame.shownBet, c.to) << c.what << ": it stops exactly there";
        EXPECT_EQ(frame.shownChips, 0) << c.what;
    }
}

TEST(RouletteBetFrame, TheFirstValuesAndThoseAfterSnapNextJumpOnTheNextUpdate) {
    CRouletteCSEManager::CBetFrame frame;
    frame.SetValues(300, 5000);
    EXPECT_EQ(frame.shownBet, 0) << "the jump happens on the update";
    frame.Update();
    EXPECT_EQ(frame.shownBet, 300);
    EXPECT_EQ(frame.shownChips, 5000);
    frame.SetValues(360, 5000);
    frame.Update();
    EXPECT_EQ(frame.shownBet, 301) << "later values roll";
    // SnapNext only marks the next SetValues. The roll under way goes on by its step of 60 / 60 =
    // 1 to 302; after that 900 and 100 are taken at once.
    frame.SnapNext();
    frame.Update();
    EXPECT_EQ(frame.shownBet, 302) << "the snap waits for the next values";
    frame.SetValues(900, 100);
    frame.Update();
    EXPECT_EQ(frame.shownBet, 900);
    EXPECT_EQ(frame.shownChips, 100);
}

TEST(RouletteBetFrame, AValueEqualToItsTargetLeavesTheRollAlone) {
    CRouletteCSEManager::CBetFrame frame;
    frame.SetValues(0, 0);
    frame.Update();
    frame.SetValues(600, 0);
    for (int i = 0; i < 10; ++i) frame.Update();
    ASSERT_EQ(frame.shownBet, 100);
    // Working the step out again from the 100 shown would give 500 / 60 = 8, so sending the same
    // values repeatedly would slow the roll down.
    frame.SetValues(600, 0);
    EXPECT_EQ(frame.stepBet, 10) << "the step was not worked out again from the value shown";
    frame.Update();
    EXPECT_EQ(frame.shownBet, 110);
}

TEST_F(RouletteScreens, ResultNumbersShowOneCentredDigitTwoDigitsOrTwoZeros) {
    struct Case { const char* what; bool red; int32_t n; float units, tens; bool tensShown; float shift; };
    // Each digit is the frame its node is frozen on. A single digit hides the tens node and moves
    // the units by -32. Black goes from 7 to 17 and red from 37 to 9, so a shift or a tens digit
    // left over from the call before would fail, in either direction.
    const Case cases[] = {
        {"black 7", false, 7, 7, -1, false, -32.0f},
        {"black 17", false, 17, 7, 1, true, 0.0f},
        {"red 37 is 00", true, 37, 0, 0, true, 0.0f},
        {"red 9", true, 9, 9, -1, false, -32.0f},
    };
    for (const Case& c : cases) {
        CRouletteCSEManager::CNumber& number = c.red ? static_cast<CRouletteCSEManager::CNumber&>(cse->redNumber)
                                                      : cse->blackNumber;
        const uint32_t base = c.red ? 0x50000 : 0x40000;
        number.Show(c.n);
        CSEObj* obj = number.GetObj();
        ASSERT_NE(obj, nullptr);
        EXPECT_FALSE(obj->IsHidden()) << c.what;
        EXPECT_EQ(Frame(obj, base + 4), c.units) << c.what;
        EXPECT_EQ(Hidden(obj, base + 3), !c.tensShown) << c.what;
        if (c.tensShown) { EXPECT_EQ(Frame(obj, base + 3), c.tens) << c.what; }
        EXPECT_EQ(OffsetX(obj, base + 4), c.shift) << c.what;
    }
}

TEST_F(RouletteScreens, TheNumberFrameIgnoresZeroAndDoubleZeroAndTheZeroShowsOneOrTwo) {
    CSEObj* fuchi = cse->numberFuchi.GetObj();
    ASSERT_NE(fuchi, nullptr);
    for (int32_t n : {0, 37}) {
        // These two numbers are shown by number0 instead, so the frame must neither appear nor
        // freeze a digit; -1 means the units node is not frozen.
        cse->numberFuchi.Show(n);
        EXPECT_TRUE(fuchi->IsHidden()) << n << ": built hidden, left alone";
        EXPECT_EQ(Frame(fuchi, 0x20002), -1.0f) << n;
    }
    cse->numberFuchi.Show(23);
    EXPECT_FALSE(fuchi->IsHidden());
    EXPECT_EQ(Frame(fuchi, 0x20002), 3.0f);
    EXPECT_EQ(Frame(fuchi, 0x20003), 2.0f);
    // Hide takes the number to tell whether the frame was in use for it: 37 leaves the frame
    // alone, while 23 starts animation 2.
    cse->numberFuchi.Hide(37);
    EXPECT_NE(fuchi->m_animIndex, 2) << "hiding 00 does not close it";
    cse->numberFuchi.Hide(23);
    EXPECT_EQ(fuchi->m_animIndex, 2);

    CSEObj* zero = cse->number0.GetObj();
    cse->number0.Show(0);
    EXPECT_FALSE(Hidden(zero, 0x70008));
    EXPECT_TRUE(Hidden(zero, 0x7000A));
    cse->number0.Show(37);
    EXPECT_TRUE(Hidden(zero, 0x70008));
    EXPECT_FALSE(Hidden(zero, 0x7000A));
}

TEST_F(RouletteScreens, TheHistoryKeepsEightNumbersAndWritesDoubleZeroAs00) {
    cse->CreateHistory();
    auto& history = cse->historyNumber;
    // -1 marks an empty place, which prints no text and shows no colour.
    for (int32_t i = 0; i < kRouletteHistoryEntries; ++i) history.SetEntry(i, -1);
    history.SetEntry(0, 37);
    history.SetEntry(1, 5);
    history.SetEntry(7, 12);
    history.SetEntry(8, 30);
    history.SetEntry(-1, 30);
    EXPECT_EQ(history.numbers[7], 12) << "index 8 or more, or below 0, changes nothing";
    history.ShowAll();
    const int32_t before = font.m_prints;
    cse->DrawTexts();
    std::vector<std::string> printed = PrintedSince(before);
    // The bet frame's two counters and the last stake come first.
    ASSERT_EQ(printed.size(), 3u + 3u);
    // Texts follow the entry index, and the empty places 2 to 6 print nothing, so entry 7 comes
    // right after entry 1.
    EXPECT_EQ(printed[3], "00");
    EXPECT_EQ(printed[4], "5");
    EXPECT_EQ(printed[5], "12");

    // The newest entry and the older ones use different colour nodes: green on entry 0 is 0x60002,
    // red on entry 1 is 0x60004.
    cse->Update();
    // 00 is green on the newest entry; 5 is red on an older one; an empty place shows no colour.
    EXPECT_FALSE(Hidden(history.entries[0], 0x60002));
    EXPECT_TRUE(Hidden(history.entries[0], 0x60001));
    EXPECT_TRUE(Hidden(history.entries[0], 0x60005));
    EXPECT_FALSE(Hidden(history.entries[1], 0x60004));
    EXPECT_TRUE(Hidden(history.entries[1], 0x60001));
    for (uint32_t node = 0x60001; node <= 0x60006; ++node) EXPECT_TRUE(Hidden(history.entries[2], node)) << node;
}

TEST_F(RouletteScreens, NoTextIsDrawnUnderAnOverlayWindow) {
    int overlay = 0;
    manager.m_overlayWindow = reinterpret_cast<CActionBase*>(&overlay);  // only its presence is read
    const int32_t before = font.m_prints;
    cse->DrawTexts();
    EXPECT_EQ(font.m_prints, before);
    // Cleared before the local it points at goes out of scope. The same call then prints again,
    // which shows that the window alone held the texts back.
    manager.m_overlayWindow = nullptr;
    cse->DrawTexts();
    EXPECT_EQ(font.m_prints, before + 3);
}

TEST_F(RouletteScreens, TheBarsDigitsShowOnlyInItsSteadyAnimation) {
    CSEObj* bar = cse->bar.GetObj();
    cse->bar.SetNumber(42);
    EXPECT_EQ(Frame(bar, 0x10202), 4.0f);
    EXPECT_EQ(Frame(bar, 0x10201), 2.0f);
    cse->bar.Show();
    cse->Update();
    EXPECT_TRUE(Hidden(bar, 0x10202)) << "opening, animation 0";
    // Switches straight to animation 1 instead of playing the opening through. The digits are
    // checked after another Update, which sets their visibility from the current animation.
    bar->SetAnim(1, kCseAnimRawIndex);
    cse->Update();
    EXPECT_FALSE(Hidden(bar, 0x10202));
    EXPECT_FALSE(Hidden(bar, 0x10201));
}

}  // namespace
