/*
 * Checks what the darts screens put on display by reading hidden flags, frozen frames and printed
 * texts back from the layout objects. A fixture installs the action manager (and, for the two full
 * screens, the font) in globals and registers a generated project whose nodes are plain numbers.
 * Ready() then pumps the loader and updates the screen until it is set up, and after that a test
 * calls show methods and looks at the nodes. The first group drives the base class through a small
 * subclass, the later ones the 01 and count-up screens. Screens are locals of the test bodies, so
 * they are gone before TearDown clears the globals.
 */
#include "src/minigame/04Darts/darts_cse.h"
#include "src/minigame/04Darts/darts_cse_01.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/minigame/04Darts/darts_rules.h"
#include "tests/support/cse_projects.h"

using namespace MGDarts;

namespace {

// Object 0 carries digit and anchor nodes 1-11, objects 1 and 2 the award name and count rows.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> DartsScreenProjects() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);  // its texture, no objects
    // Push order is the object index: these three trees become objects 0, 1 and 2, which the
    // getters of TestScreen and the Node() calls below count on.
    spec.objects.push_back(zelk_test::csb_tree({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    spec.objects.push_back(zelk_test::csb_tree({1, 2, 3, 4}));
    spec.objects.push_back(zelk_test::csb_tree({1}));
    return {{"pjs_mg_darts_01", spec}};
}

// A node id is built from the object index as well as the number, so Node(1, 2) has to be looked
// up on object 1 or on a clone of it, not on another object.
uint32_t Node(uint32_t object, uint32_t number) { return CseNodeId(object, 0, number); }

// A screen whose award list has two rows per player.
class TestScreen final : public MGDartsCse {
public:
    // With solo at 0 the screen keeps award rows for two players; the tests that need just one
    // player pass 1.
    explicit TestScreen(int32_t solo) : MGDartsCse(0, solo) {}
    ~TestScreen() override {
        // The list is built in OnLayoutReady(), so a screen deleted before that has nothing to
        // clear. Clearing happens here because the overrides of this class can no longer be
        // reached once the base destructor runs.
        if (m_ready != 0) ClearAwardList();
    }
    // Building the award list needs the loaded layout objects, so it waits for this hook. The
    // counter lets a test tell a single setup from none or a repeated one.
    void OnLayoutReady() override {
        ++readyCalls;
        BuildAwardList();
    }
    int32_t GetObjectCount() override { return 3; }
    int32_t GetAwardAnchorObject() override { return 0; }
    int32_t GetAwardNameObject() override { return 1; }
    int32_t GetAwardCountObject() override { return 2; }
    int32_t GetAwardRowCount() override { return 2; }
    int32_t GetAwardNameNodes(const uint32_t** out) override {
        // The array is static because the caller keeps reading it through the pointer after this
        // method returns. The position in it is the award number: award 1 is entry 1, which is
        // Node(1, 2).
        static const uint32_t kNames[4] = {Node(1, 1), Node(1, 2), Node(1, 3), Node(1, 4)};
        *out = kNames;
        return 4;
    }
    uint32_t GetAwardCountNode() override { return Node(2, 1); }
    // The three hooks append a word with a trailing space instead of drawing, so one string
    // records both which hooks ran and in which order over several passes.
    void DrawGameText() override { drawn += "game "; }
    void DrawResultText() override { drawn += "result "; }
    void DrawOverlayText() override { drawn += "overlay "; }
    // Sets the display mode directly, so the text pass can be checked without going through any
    // show method.
    void SetMode(int32_t mode) { m_displayMode = mode; }
    int32_t readyCalls = 0;
    std::string drawn;
};

// GoogleTest builds a new fixture object for each TEST_F, so node flags and frames changed by one
// test do not reach the next.
class DartsCse : public ::testing::Test {
protected:
    // The global points at a member of the fixture, so it is valid for just this test and is taken
    // back in TearDown().
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override { g_pActionManager = nullptr; }
    // Loads and builds the screen.
    void Ready(TestScreen& screen) {
        // Loading takes several rounds: Pump() moves the project loader on and Update() lets the
        // screen notice the result. The limit of five turns a layout that never arrives into a
        // failed assertion instead of an endless loop.
        for (int32_t i = 0; i < 5 && screen.IsReady() == 0; ++i) {
            zelk_test::CseProjects::Pump();
            screen.Update();
        }
        ASSERT_EQ(screen.IsReady(), 1);
    }
    // A node that is not found reads as not hidden, so a wrong id can satisfy a "not hidden"
    // check. Frame() gives -1 in that case, which is why the two are often used on the same node.
    static bool Hidden(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    // A digit is shown by freezing its node at the frame of the same number, so the frame is the
    // digit: 7 is frame 7. The result is -1 when the node is missing or not frozen; the hidden
    // flag is not looked at.
    static int32_t Frame(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? int32_t(r->frame) : -1;
    }
    CActionManager manager;
    zelk_test::CseProjects projects{DartsScreenProjects()};
};

}  // namespace

TEST_F(DartsCse, TwoPlaceNumbersClampAndHideTheLeadingPlace) {
    TestScreen screen(1);
    Ready(screen);
    CSEObj* obj = screen.GetObj(0);
    struct Case {
        int32_t value;
        bool tensShown;
        int32_t tens, ones;
    };
    // 123 is clamped to 99 and -5 to 0, while 7 and 10 sit on either side of the point where the
    // tens place appears. The -1 under tens is a filler.
    const Case cases[] = {{123, true, 9, 9}, {-5, false, -1, 0}, {7, false, -1, 7}, {42, true, 4, 2}, {10, true, 1, 0}};
    for (const Case& c : cases) {
        MGDartsCse::ShowNumber2(obj, c.value, Node(0, 1), Node(0, 2));
        EXPECT_EQ(!Hidden(obj, Node(0, 1)), c.tensShown) << c.value;
        // With the tens place hidden its frame does not matter, so the filler -1 is never
        // compared.
        if (c.tensShown) {
            EXPECT_EQ(Frame(obj, Node(0, 1)), c.tens) << c.value;
        }
        // The ones place stays up even for 0, so a number never vanishes completely: -5 reads as a
        // single 0.
        EXPECT_FALSE(Hidden(obj, Node(0, 2))) << c.value;
        EXPECT_EQ(Frame(obj, Node(0, 2)), c.ones) << c.value;
    }
}

TEST_F(DartsCse, DigitRowsShowAtLeastOneDigitAndFixedPointAtLeastThree) {
    TestScreen screen(1);
    Ready(screen);
    CSEObj* obj = screen.GetObj(0);
    const uint32_t nodes[4] = {Node(0, 1), Node(0, 2), Node(0, 3), Node(0, 4)};
    // Zero has no significant digit, yet the lowest place must show a 0 while the places above it
    // are hidden.
    MGDartsCse::ShowDigits(obj, 0, nodes, 4);
    EXPECT_EQ(Frame(obj, nodes[0]), 0);
    EXPECT_TRUE(Hidden(obj, nodes[1]));
    // The middle zero of 305 must be shown; hiding applies to places above the highest digit, here
    // nodes[3].
    MGDartsCse::ShowDigits(obj, 305, nodes, 4);  // least significant first
    EXPECT_EQ(Frame(obj, nodes[0]), 5);
    EXPECT_EQ(Frame(obj, nodes[1]), 0);
    EXPECT_EQ(Frame(obj, nodes[2]), 3);
    EXPECT_TRUE(Hidden(obj, nodes[3]));
    struct Case {
        float value;
        int32_t digits[3];
    };
    // The value is shown in hundredths with at least three digits: 0.5 becomes 50 and is padded to
    // 0, 5, 0 from the lowest place, which reads 0.50. The last case also fixes the rounding,
    // since cutting 1234.5 off would leave a 4 in the lowest place instead of a 5.
    const Case cases[] = {{0.0f, {0, 0, 0}}, {0.5f, {0, 5, 0}}, {12.345f, {5, 3, 2}}};
    for (const Case& c : cases) {
        MGDartsCse::ShowFixed2(obj, c.value, nodes, 4);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Frame(obj, nodes[i]), c.digits[i]) << c.value << " place " << i;
    }
    EXPECT_FALSE(Hidden(obj, nodes[3]));  // 12.345 -> 1235 has four digits
}

TEST_F(DartsCse, NamesStartAsPlayersAndLongNamesAreCut) {
    // Ready() is not called: the default names and SetPlayerName() have to work before the layout
    // is loaded.
    TestScreen screen(0);
    EXPECT_STREQ(screen.GetPlayerName(0), "PLAYER 1");
    EXPECT_STREQ(screen.GetPlayerName(1), "PLAYER 2");
    // Forty letters are well past the 31 that are kept, so the copy really has to cut and still
    // end the string.
    const std::string longName(40, 'A');
    screen.SetPlayerName(1, longName.c_str());
    EXPECT_EQ(std::string(screen.GetPlayerName(1)), std::string(31, 'A'));
    EXPECT_STREQ(screen.GetPlayerName(0), "PLAYER 1");  // the neighbouring field is untouched
}

TEST_F(DartsCse, AScreenGoneBeforeItsLayoutLoadedNeverSetsItselfUp) {
    // Allocated on the heap so that the delete below is a step of the test, run while the layout
    // is still not loaded.
    auto* screen = new TestScreen(0);
    // Without a Pump() before it, this Update() finds no finished layout, so OnLayoutReady() must
    // not be reached.
    screen->Update();  // nothing loaded yet
    EXPECT_EQ(screen->readyCalls, 0);
    // The row record of a player can be asked for at any time; before setup it simply holds no
    // rows.
    EXPECT_EQ(screen->GetAwardRows(0)->nameRows.count, 0);
    // m_ready is still 0 here, so the destructor skips ClearAwardList() and the base class has to
    // let go of a screen that was never set up.
    delete screen;
}

TEST_F(DartsCse, TheAwardListShowsEarnedAwardsInOrderUpToTheRowCount) {
    TestScreen screen(0);
    Ready(screen);
    EXPECT_EQ(screen.readyCalls, 1);
    const DartsCsePlayerAwards* first = screen.GetAwardRows(0);
    const DartsCsePlayerAwards* second = screen.GetAwardRows(1);
    // These are ASSERTs because the items are indexed below; with fewer rows the test must stop
    // here.
    ASSERT_EQ(first->nameRows.count, 2);
    ASSERT_EQ(second->nameRows.count, 2);
    EXPECT_EQ(first->nameRows.items[0].obj, screen.GetObj(1));  // the first row is the layout's own object
    // The owned mark separates the layout's own object from clones made for the list, so cleaning
    // up must leave this one to the layout.
    EXPECT_EQ(first->nameRows.items[0].owned, 0u);
    EXPECT_EQ(second->nameRows.items[0].owned, 1u);  // every other row is a clone
    DartsGameResult result;
    // The awards are set out of order on purpose: rows follow the award number, not the order of
    // assignment. Award 1 takes row 0, award 2 is skipped for its count of 0, award 3 takes row 1,
    // and award 7 finds both rows used.
    result.awards[0][1] = 2;
    result.awards[0][3] = 1;
    result.awards[0][2] = 0;
    result.awards[0][7] = 4;  // a third earned award has no row left
    screen.ShowAwardList(result);
    CSEObj* row0 = first->nameRows.items[0].obj;
    CSEObj* row1 = first->nameRows.items[1].obj;
    EXPECT_FALSE(row0->IsHidden());
    EXPECT_FALSE(Hidden(row0, Node(1, 2)));  // award 1 at position 1 of the node list
    EXPECT_TRUE(Hidden(row0, Node(1, 1)));
    // row1 is a clone of object 1 and is addressed with the same Node(1, n) ids. Award 3 is entry
    // 3 of the node list, hence Node(1, 4).
    EXPECT_FALSE(Hidden(row1, Node(1, 4)));  // award 3
    // Name row k and count row k belong together: the counts 2 and 1 stand beside awards 1 and 3.
    EXPECT_EQ(Frame(first->countRows.items[0].obj, Node(2, 1)), 2);
    EXPECT_EQ(Frame(first->countRows.items[1].obj, Node(2, 1)), 1);
    // The row object itself is hidden here, not merely its nodes, since there is no award to put
    // in it.
    EXPECT_TRUE(second->nameRows.items[0].obj->IsHidden());  // player 2 earned nothing
}

TEST_F(DartsCse, TheTextPassFollowsTheDisplayModeAndHoldsAnimationsInModesThreeAndFour) {
    TestScreen screen(1);
    // The mode is set first, so the empty string below is due to the missing layout and not to a
    // mode that draws nothing of its own.
    screen.SetMode(1);
    screen.DrawTexts();
    EXPECT_EQ(screen.drawn, "");  // nothing before the layout is set up
    Ready(screen);
    // Makes object 0 visible for the text passes below; it is also the object whose held flag is
    // read at the end.
    screen.GetObj(0)->SetHidden(0);
    screen.DrawTexts();
    screen.SetMode(3);
    screen.DrawTexts();
    screen.SetMode(0);
    screen.DrawTexts();
    // The string reads pass by pass: mode 1 gives "game overlay", mode 3 "result overlay", and
    // mode 0 just "overlay". The overlay comes last in each pass, so it lands on top of the other
    // texts.
    EXPECT_EQ(screen.drawn, "game overlay result overlay overlay ");
    // This is the mode of the action manager, a different value from the display mode set above.
    // DrawTexts() reads it on each pass, so the held flag goes on with 3 and off again with 0
    // without any further call.
    manager.m_gameMode = 3;
    screen.DrawTexts();
    EXPECT_NE(screen.GetObj(0)->m_flags & kCseHeld, 0u);
    manager.m_gameMode = 0;
    screen.DrawTexts();
    EXPECT_EQ(screen.GetObj(0)->m_flags & kCseHeld, 0u);
}

TEST_F(DartsCse, DecimalsSwitchBetweenTheShortAndTheLongForm) {
    TestScreen screen(1);
    Ready(screen);
    CSEObj* obj = screen.GetObj(0);
    // In order: three integer places for the long form, two for the short form, the short and the
    // long separator, then tenths and hundredths, which both forms share. Integer places run from
    // the highest down.
    const MGDartsCse::DecimalNodes nodes = {
        {Node(0, 1), Node(0, 2), Node(0, 3)}, {Node(0, 4), Node(0, 5)}, Node(0, 6), Node(0, 7), {Node(0, 8), Node(0, 9)}};
    // 123 needs three integer places, so nodes 1 to 3 and separator 7 are used and the short
    // form's nodes 4 and 6 go dark.
    MGDartsCse::ShowDecimal(obj, 123.45f, nodes);
    EXPECT_FALSE(Hidden(obj, Node(0, 7)));
    EXPECT_TRUE(Hidden(obj, Node(0, 6)));
    EXPECT_TRUE(Hidden(obj, Node(0, 4)));
    EXPECT_EQ(Frame(obj, Node(0, 1)), 1);
    EXPECT_EQ(Frame(obj, Node(0, 3)), 3);
    EXPECT_EQ(Frame(obj, Node(0, 8)), 4);
    // The same object goes from the long to the short form, so the nodes of 123.45 have to be
    // hidden again. 7.5 puts 7 in node 5, leaves the tens node 4 hidden and fills the decimals
    // with 5 and 0.
    MGDartsCse::ShowDecimal(obj, 7.5f, nodes);
    EXPECT_TRUE(Hidden(obj, Node(0, 7)));
    EXPECT_FALSE(Hidden(obj, Node(0, 6)));
    EXPECT_TRUE(Hidden(obj, Node(0, 1)));
    EXPECT_TRUE(Hidden(obj, Node(0, 4)));  // the tens place of 7
    EXPECT_EQ(Frame(obj, Node(0, 5)), 7);
    EXPECT_EQ(Frame(obj, Node(0, 8)), 5);
    EXPECT_EQ(Frame(obj, Node(0, 9)), 0);
}

TEST_F(DartsCse, SegmentsShowTheBullAloneOrTheRingOfTheMultiplier) {
    TestScreen screen(1);
    Ready(screen);
    CSEObj* obj = screen.GetObj(0);
    // The first node is the bull, then comes one set per multiplier: single, double, triple. A set
    // holds its ring node and two digit places.
    const MGDartsCse::SegmentNodes nodes = {
        Node(0, 1), {{Node(0, 2), Node(0, 3), Node(0, 4)}, {Node(0, 5), Node(0, 6), Node(0, 7)}, {Node(0, 8), Node(0, 9), Node(0, 10)}}};
    // Multiplier 3 selects the third set: node 8 is the ring, and 20 is written as 2 in node 9 and
    // 0 in node 10, highest place first.
    MGDartsCse::ShowSegment(obj, 3, 20, nodes);
    EXPECT_FALSE(Hidden(obj, Node(0, 8)));
    EXPECT_EQ(Frame(obj, Node(0, 9)), 2);
    EXPECT_EQ(Frame(obj, Node(0, 10)), 0);
    EXPECT_TRUE(Hidden(obj, Node(0, 1)));
    EXPECT_TRUE(Hidden(obj, Node(0, 2)));
    // A one-digit number goes in the first digit place and hides the second, unlike the two-place
    // numbers above, where the tens place is the hidden one. The triple set of the previous call
    // must be cleared too.
    MGDartsCse::ShowSegment(obj, 1, 7, nodes);
    EXPECT_EQ(Frame(obj, Node(0, 3)), 7);
    EXPECT_TRUE(Hidden(obj, Node(0, 4)));  // one place for 1-9
    EXPECT_TRUE(Hidden(obj, Node(0, 8)));
    // 25 has no ring or digits, so the bull node stands alone even though the multiplier is 1.
    MGDartsCse::ShowSegment(obj, 1, 25, nodes);
    EXPECT_FALSE(Hidden(obj, Node(0, 1)));
    EXPECT_TRUE(Hidden(obj, Node(0, 2)));
    // Multiplier 0 selects no set and serves to clear the segment, including the bull left up by
    // the call before.
    MGDartsCse::ShowSegment(obj, 0, 5, nodes);
    for (uint32_t n = 1; n <= 10; ++n) EXPECT_TRUE(Hidden(obj, Node(0, n))) << n;
}

namespace {

// The "01" layout: 27 objects, each with the nodes its operations use (nodes sit at x = 10 n, y = 5 n).
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> ZeroOneProjects() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);
    std::vector<int> numbers;
    // Every object gets the same nodes 1 to 128, so a check that reads the wrong object still
    // finds its node. The object index in the id is what keeps them apart.
    for (int n = 1; n <= 0x80; ++n) numbers.push_back(n);
    for (int i = 0; i < 27; ++i) spec.objects.push_back(zelk_test::csb_tree(numbers));
    // The name is the one the three-object layout above uses; a fixture registers just one of the
    // two, so they do not meet.
    return {{"pjs_mg_darts_01", spec}};
}

// Works like the fixture above, with a font added because the 01 screen prints the player names.
// CFont counts its prints and keeps the latest texts, which the name checks read.
class Darts01Screen : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    void Ready(MGDartsCse01& screen) {
        for (int32_t i = 0; i < 5 && screen.IsReady() == 0; ++i) {
            zelk_test::CseProjects::Pump();
            screen.Update();
        }
        ASSERT_EQ(screen.IsReady(), 1);
    }
    static bool NodeHidden(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    static int32_t NodeFrame(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? int32_t(r->frame) : -1;
    }
    // The printed texts since `from`, oldest first.
    std::vector<std::string> PrintedSince(int32_t from) const {
        std::vector<std::string> out;
        // The font stores print i in slot i % 8, so prints 6 to 8 lie in slots 6, 7 and 0. The
        // list is right as long as no more than eight texts were printed since `from`; beyond
        // that, older slots have been overwritten.
        for (int32_t i = from; i < font.m_prints; ++i) out.emplace_back(font.m_recent[i % 8].text);
        return out;
    }
    CActionManager manager;
    CFont font;
    zelk_test::CseProjects projects{ZeroOneProjects()};
};

}  // namespace

TEST_F(Darts01Screen, AScoreUsesOneTwoOrThreeBoardDigitsEachCentredByItsOwnAnchorRow) {
    MGDartsCse01 screen(1);
    Ready(screen);
    struct Case {
        int32_t score;
        int32_t digits[3];
        int32_t count;
    };
    // Digits are listed highest place first, as the board shows them. Entries beyond count are
    // zero and never compared, because the loop skips places that are not shown.
    const Case cases[] = {{7, {7}, 1}, {42, {4, 2}, 2}, {501, {5, 0, 1}, 3}};
    for (const Case& c : cases) {
        screen.SetScore(0, c.score);
        for (int32_t i = 0; i < 3; ++i) {
            CSEObj* digit = screen.BoardDigit(0, i);
            ASSERT_NE(digit, nullptr);
            const bool shown = i < c.count;
            EXPECT_EQ(!NodeHidden(digit, cse01::kBoardDigitNodes[0]), shown) << c.score << " " << i;
            if (!shown) continue;
            EXPECT_EQ(NodeFrame(digit, cse01::kBoardDigitNodes[0]), c.digits[i]) << c.score << " " << i;
            // The digit object has two nodes for the same number, and both must follow the score.
            EXPECT_EQ(NodeFrame(digit, cse01::kBoardDigitNodes[1]), c.digits[i]) << c.score << " " << i;
            // The anchor of this place in the row of this digit count (node n sits at x = 10 n).
            const uint32_t anchor = cse01::kBoardAnchors[c.count - 1][i] & 0xFF;
            // Starting at -1 keeps a position that was never written from passing as a real one.
            float at[2] = {-1.0f, -1.0f}, ref[2] = {-1.0f, -1.0f};
            // Attaching only registers where the position is to be stored; Evaluate() fills it in,
            // so the value must not be read before that call.
            digit->AttachNodePosition(cse01::kBoardDigitNodes[0], at, 1);
            digit->Evaluate();
            screen.GetObj(cse01::kBoard)->AttachNodePosition(cse01::kBoardAnchors[c.count - 1][i], ref, 1);
            screen.GetObj(cse01::kBoard)->Evaluate();
            EXPECT_FLOAT_EQ(ref[0], 10.0f * float(anchor)) << c.score << " " << i;
            EXPECT_FLOAT_EQ(at[0], ref[0] + 10.0f) << c.score << " " << i;  // the digit node sits at x 10
        }
        // The plate score, least significant first, on the one-player plate.
        CSEObj* plate = screen.GetObj(cse01::kOnePlate);
        // The plate counts places from the lowest, the table from the highest, so the two are
        // compared back to front: for 501, kPlateScore[0][0] shows the 1 held in digits[2].
        EXPECT_EQ(NodeFrame(plate, cse01::kPlateScore[0][0]), c.digits[c.count - 1]) << c.score;
        EXPECT_EQ(NodeHidden(plate, cse01::kPlateScore[0][2]), c.count < 3) << c.score;
        // Big digits: one clone per place, the rest hidden.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(!NodeHidden(screen.BigDigit(0, i), cse01::kBigDigitNode[0]), i < c.count) << c.score << " " << i;
    }
}

TEST_F(Darts01Screen, AFourthDartInOneTurnChangesNothingUntilTheHitsAreReset) {
    MGDartsCse01 screen(0);
    Ready(screen);
    screen.ShowGameBoard();
    CSEObj* icons = screen.GetObj(cse01::kIcons);
    CSEObj* hits = screen.GetObj(cse01::kHits);
    screen.ShowDartHit(0, 3, 20);
    // An icon stands for a dart still to be thrown, so the first one goes out with the first hit
    // while the second stays.
    EXPECT_TRUE(NodeHidden(icons, cse01::kIconNodes[0]));
    EXPECT_FALSE(NodeHidden(icons, cse01::kIconNodes[1]));
    // HitNodes() gives the segment nodes for one dart. sets[] is indexed by multiplier minus one,
    // so a triple is sets[2], and entry 0 of a set is its ring.
    const MGDartsCse::SegmentNodes first = cse01::HitNodes(cse01::kHits, 0);
    EXPECT_FALSE(NodeHidden(hits, first.sets[2][0]));  // the triple set of dart 0
    screen.ShowDartHit(1, 1, 0);                       // a miss: the mark row's miss node at frame 4
    uint32_t marks[8];
    cse01::MarkNodes(1, marks);
    EXPECT_EQ(NodeFrame(screen.GetObj(cse01::kMarks), marks[0]), 4);
    // A double with the number 50 is shown by the bull node of dart 2, as the check after the
    // fourth dart confirms.
    screen.ShowDartHit(2, 2, 50);
    EXPECT_EQ(screen.DartsShown(), 3);
    EXPECT_TRUE(NodeHidden(icons, cse01::kIconNodes[2]));
    // Dart indexes run from 0 to 2. Index 3 must be dropped entirely: neither the count nor the
    // nodes of an earlier dart may change.
    screen.ShowDartHit(3, 3, 19);
    EXPECT_EQ(screen.DartsShown(), 3);
    // Nothing of the three shown hits was replaced.
    EXPECT_FALSE(NodeHidden(hits, first.sets[2][0]));
    EXPECT_FALSE(NodeHidden(hits, cse01::HitNodes(cse01::kHits, 2).bull));
    // Resetting brings the three icons back and clears the hits, so the next turn can start again
    // at dart 0.
    screen.ResetDartHits();
    EXPECT_EQ(screen.DartsShown(), 0);
    for (uint32_t node : cse01::kIconNodes) EXPECT_FALSE(NodeHidden(icons, node));
    EXPECT_TRUE(NodeHidden(hits, first.sets[2][0]));
}

TEST_F(Darts01Screen, TheFinishHintStaysUpUntilHiddenAndTheStartLabelNamesTheVariant) {
    MGDartsCse01 screen(1);
    Ready(screen);
    // The first argument is a dart index from 0 to 2, so 5 is refused and leaves no hint behind.
    screen.ShowFinishHint(5, 3, 20);  // no fourth dart
    EXPECT_EQ(screen.HintShown(), 0);
    screen.ShowFinishHint(1, 2, 16);
    EXPECT_EQ(screen.HintShown(), 1);
    EXPECT_FALSE(screen.GetObj(cse01::kHintFrame)->IsHidden());
    // The turn change hides the frame but does not forget the hint: ShowTurnBoard() puts it back
    // without a new ShowFinishHint(). HideFinishHint() is what ends it.
    screen.ShowTurnChange(0);
    EXPECT_TRUE(screen.GetObj(cse01::kHintFrame)->IsHidden());
    EXPECT_EQ(screen.GetDisplayMode(), 2);
    screen.ShowTurnBoard();
    EXPECT_FALSE(screen.GetObj(cse01::kHintFrame)->IsHidden());
    screen.HideFinishHint();
    EXPECT_TRUE(screen.GetObj(cse01::kHintFrame)->IsHidden());
    // The variant is an index into the four labels, and it is applied to several objects, so each
    // must show label 2 and hide the other three.
    screen.SetStartScoreLabel(2);
    for (int32_t object : cse01::kStartLabelObjects)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(NodeHidden(screen.GetObj(object), cse01::Node(uint32_t(object), cse01::kStartLabels[i])), i != 2)
                << object << " " << i;
    // The valid variants are 0 to 3; anything else leaves both the labels and the stored variant
    // as they were.
    screen.SetStartScoreLabel(4);  // not a variant: kept
    EXPECT_EQ(screen.StartVariant(), 2);
}

TEST_F(Darts01Screen, InningScoresShowOnThePlateAndWaitHiddenOnTheBoardABustIsADash) {
    MGDartsCse01 screen(0);
    Ready(screen);
    struct Case {
        int32_t player, row, score;
        int32_t digits[3];  // least significant first; -1 hidden
        bool dash;
    };
    // A score of 0 and a bust differ: 0 shows a single 0, while -1 hides all three digits and
    // shows the dash. 180 fills the places as 0, 8, 1 from the lowest.
    const Case cases[] = {{0, 0, 45, {5, 4, -1}, false}, {1, 4, 180, {0, 8, 1}, false},
                          {0, 2, 0, {0, -1, -1}, false}, {1, 1, -1, {-1, -1, -1}, true}};
    for (const Case& c : cases) {
        screen.SetInningScore(c.player, c.row, c.score);
        // A score is written to two row objects, one on the plate and one on the board, and their
        // nodes must match.
        for (CSEObj* row : {screen.PlateRow(c.player, c.row), screen.BoardRow(c.player, c.row)}) {
            ASSERT_NE(row, nullptr);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(NodeHidden(row, cse01::kRowNodes[i]) ? -1 : NodeFrame(row, cse01::kRowNodes[i]), c.digits[i])
                    << c.score << " " << i;
            EXPECT_EQ(!NodeHidden(row, cse01::kRowNodes[3]), c.dash) << c.score;
        }
        // The row object stays hidden although its nodes are already set; ShowTurnChange() later
        // makes it visible with the score in place.
        EXPECT_TRUE(screen.BoardRow(c.player, c.row)->IsHidden()) << c.score;
    }
    // Clearing hides the digits and the dash alike, so an inning not yet played looks different
    // from one that scored 0.
    screen.ClearInningScore(0, 0);
    for (uint32_t node : cse01::kRowNodes) EXPECT_TRUE(NodeHidden(screen.PlateRow(0, 0), node));
    // Rows out of range belong to nobody.
    screen.SetInningScore(0, 5, 10);
    screen.SetInningScore(2, 0, 10);
    EXPECT_EQ(screen.PlateRow(0, 5), nullptr);
    // Each row stands at its inning anchor on the player's plate.
    float at[2] = {-1.0f, -1.0f}, ref[2] = {-1.0f, -1.0f};
    // Row 3 never received a score, so its place comes from the setup of the layout and not from
    // SetInningScore().
    screen.PlateRow(1, 3)->AttachNodePosition(cse01::kRowNodes[0], at, 1);
    screen.PlateRow(1, 3)->Evaluate();
    screen.GetObj(2)->AttachNodePosition(cse01::Node(2, cse01::kRowAnchor + 3), ref, 1);
    screen.GetObj(2)->Evaluate();
    // The row object stands at the anchor and its first node lies 10 further right inside it,
    // hence the added 10.
    EXPECT_FLOAT_EQ(at[0], ref[0] + 10.0f);
}

TEST_F(Darts01Screen, TheGameRulesFillTheInningRowsAsTheDartsLand) {
    MGDartsCse01 screen(1);
    Ready(screen);
    DartsGameRules rules;
    rules.SetupGame(kGameZeroOne, 0, 0, 1, -1);
    // Joins the real rules to the screen, so that scoring a dart drives the display. The screen is
    // declared first and therefore outlives the rules that point to it.
    rules.m_screen = &screen;
    screen.ShowGameBoard();
    auto hit = [](int32_t number, int32_t multiplier) {
        DartsThrow t;
        t.number = number;
        t.multiplier = multiplier;
        return t;
    };
    // A triple 20 scores 60: 0 in the ones, 6 in the tens, hundreds hidden. The remaining score
    // drops from 301 to 241, so the highest big digit becomes 2.
    rules.ScoreDart(hit(20, 3));
    CSEObj* row = screen.PlateRow(0, 0);
    EXPECT_EQ(NodeFrame(row, cse01::kRowNodes[0]), 0);
    EXPECT_EQ(NodeFrame(row, cse01::kRowNodes[1]), 6);
    EXPECT_TRUE(NodeHidden(row, cse01::kRowNodes[2]));
    EXPECT_EQ(screen.DartsShown(), 1);
    EXPECT_EQ(NodeFrame(screen.BigDigit(0, 0), cse01::kBigDigitNode[0]), 2);  // 241 left
}

TEST_F(Darts01Screen, InningCountersAndLabelsUseOneDigitNodeBelowTenAndTwoFromTen) {
    MGDartsCse01 screen(1);
    Ready(screen);
    // Inning 9 of 12 covers both forms at once: 9 uses the single node and leaves the tens hidden,
    // while 12 hides its single node and uses tens and ones.
    screen.SetInning(0, 9, 12);
    for (int32_t object : {cse01::kPlate[0], cse01::kBoard}) {
        CSEObj* obj = screen.GetObj(object);
        const uint32_t o = uint32_t(object);
        EXPECT_EQ(NodeFrame(obj, cse01::Node(o, cse01::kInningCounter.single)), 9) << object;
        EXPECT_TRUE(NodeHidden(obj, cse01::Node(o, cse01::kInningCounter.tens))) << object;
        EXPECT_TRUE(NodeHidden(obj, cse01::Node(o, cse01::kInningsCounter.single))) << object;
        EXPECT_EQ(NodeFrame(obj, cse01::Node(o, cse01::kInningsCounter.tens)), 1) << object;
        EXPECT_EQ(NodeFrame(obj, cse01::Node(o, cse01::kInningsCounter.ones)), 2) << object;
    }
    // A solo game leaves the second plate alone.
    EXPECT_EQ(NodeFrame(screen.GetObj(cse01::kPlate[1]), cse01::Node(2, cse01::kInningCounter.single)), -1);

    // The argument is the number of innings before the first row, so row k is labelled 5 + k + 1.
    screen.SetInningLabels(5);  // rows 6 to 10
    for (int32_t object : {cse01::kLabelColumns[0], cse01::kLabelColumns[1], cse01::kBoard}) {
        CSEObj* obj = screen.GetObj(object);
        const uint32_t o = uint32_t(object);
        for (uint32_t k = 0; k < 4; ++k) {
            // The label nodes of successive rows have successive ids, so adding k to the first id
            // reaches row k.
            EXPECT_EQ(NodeFrame(obj, cse01::Node(o, cse01::kInningLabel.single + k)), int32_t(6 + k)) << object;
            EXPECT_TRUE(NodeHidden(obj, cse01::Node(o, cse01::kInningLabel.tens + k))) << object;
        }
        // The last row is inning 10, the first with two digits, so it leaves its single node
        // hidden and shows 1 and 0 instead.
        EXPECT_TRUE(NodeHidden(obj, cse01::Node(o, cse01::kInningLabel.single + 4))) << object;
        EXPECT_EQ(NodeFrame(obj, cse01::Node(o, cse01::kInningLabel.tens + 4)), 1) << object;
        EXPECT_EQ(NodeFrame(obj, cse01::Node(o, cse01::kInningLabel.ones + 4)), 0) << object;
    }
}

TEST_F(Darts01Screen, TheTurnChangeShowsOnlyThePlayersBoardRowsAndTheBoardBringsThePlateBack) {
    MGDartsCse01 screen(0);
    Ready(screen);
    screen.ShowGameBoard();
    screen.ShowTurnChange(1);
    for (int32_t r = 0; r < cse01::kRowsPerPlayer; ++r) {
        EXPECT_TRUE(screen.BoardRow(0, r)->IsHidden()) << r;
        EXPECT_FALSE(screen.BoardRow(1, r)->IsHidden()) << r;
        EXPECT_TRUE(screen.PlateRow(0, r)->IsHidden()) << r;
    }
    // The big digits belong to the plate view and disappear with the plate rows.
    EXPECT_TRUE(screen.BigDigit(0, 0)->IsHidden());
    screen.ShowTurnBoard();
    for (int32_t r = 0; r < cse01::kRowsPerPlayer; ++r) {
        EXPECT_TRUE(screen.BoardRow(1, r)->IsHidden()) << r;
        EXPECT_FALSE(screen.PlateRow(0, r)->IsHidden()) << r;
    }
    // This reads the flag of the digit object. Whether the digit inside it is shown is decided
    // separately on its node by the score.
    EXPECT_FALSE(screen.BigDigit(1, 2)->IsHidden());
}

TEST_F(Darts01Screen, ResumeBringsBackWhatSuspendHidButNeitherTheResultNorTheAwards) {
    MGDartsCse01 screen(0);
    Ready(screen);
    screen.ShowGameBoard();
    screen.ShowTurnChange(0);  // the board digits of the first player are up
    DartsGameResult result;
    result.awards[0][0] = 1;
    // Showing a result after the turn change leaves the board digits and the rows of player 0 up
    // as well, so suspending has to deal with all of these at once.
    screen.ShowResult(result);
    const DartsCsePlayerAwards* awards = screen.GetAwardRows(0);
    ASSERT_NE(awards, nullptr);
    ASSERT_GT(awards->nameRows.count, 0);
    std::vector<int32_t> shown;
    // Records the visible objects just before suspending; Resume() is measured against this list
    // and not against a fixed one.
    for (int32_t i = 0; i < cse01::kObjects; ++i)
        if (!screen.GetObj(i)->IsHidden()) shown.push_back(i);
    screen.Suspend();
    for (int32_t i = 0; i < cse01::kObjects; ++i) EXPECT_TRUE(screen.GetObj(i)->IsHidden()) << i;
    // Clones are not in the object loop above, so board rows, board digits and award rows need
    // checks of their own.
    EXPECT_TRUE(screen.BoardRow(0, 0)->IsHidden());
    EXPECT_TRUE(screen.BoardDigit(0, 1)->IsHidden());
    EXPECT_TRUE(awards->nameRows.items[0].obj->IsHidden());
    screen.Resume();
    for (int32_t i = 0; i < cse01::kObjects; ++i) {
        // The award rows' own objects (names 14, counts 26) stay hidden with the rows.
        const bool expected = i != cse01::kTwoResult && i != 14 && i != 26 &&
                              std::find(shown.begin(), shown.end(), i) != shown.end();
        EXPECT_EQ(!screen.GetObj(i)->IsHidden(), expected) << i;
    }
    // The rows of player 0 were up when the screen was suspended and return; those of player 1
    // were hidden by the turn change and must not appear.
    EXPECT_FALSE(screen.BoardRow(0, 0)->IsHidden());
    EXPECT_TRUE(screen.BoardRow(1, 0)->IsHidden());
    EXPECT_FALSE(screen.BoardDigit(0, 1)->IsHidden());
    EXPECT_TRUE(awards->nameRows.items[0].obj->IsHidden());
}

TEST_F(Darts01Screen, AwardRowsStayOffTheBoardUntilTheResultGivesThemAnAward) {
    struct Case {
        int32_t solo;
        int32_t players;
    };
    // A solo screen has rows for one player, the other for two; the last player of each is the one
    // given an award below.
    const Case cases[] = {{1, 1}, {0, 2}};
    for (const Case& c : cases) {
        // Declared inside the loop, so the screen of the first case is destroyed before the second
        // one is built.
        MGDartsCse01 screen(c.solo);
        Ready(screen);
        screen.ShowGameBoard();
        for (int32_t p = 0; p < c.players; ++p) {
            const DartsCsePlayerAwards* awards = screen.GetAwardRows(p);
            ASSERT_NE(awards, nullptr);
            ASSERT_EQ(awards->nameRows.count, MGDartsCse01::kAwardRows);
            for (int32_t k = 0; k < awards->nameRows.count; ++k) {
                EXPECT_TRUE(awards->nameRows.items[k].obj->IsHidden()) << c.solo << " player " << p << " row " << k;
                EXPECT_TRUE(awards->countRows.items[k].obj->IsHidden()) << c.solo << " player " << p << " row " << k;
            }
        }
        // The result brings up exactly the rows of the awards earned.
        DartsGameResult result;
        // Award 2 is the only one earned, so it moves up into row 0 and row 1 stays hidden: rows
        // are filled without gaps.
        result.awards[c.players - 1][2] = 3;
        screen.ShowResult(result);
        const DartsCsePlayerAwards* awards = screen.GetAwardRows(c.players - 1);
        EXPECT_FALSE(awards->nameRows.items[0].obj->IsHidden());
        EXPECT_FALSE(awards->countRows.items[0].obj->IsHidden());
        EXPECT_TRUE(awards->nameRows.items[1].obj->IsHidden());
    }
}

TEST_F(Darts01Screen, TheTwoPlayerResultShowsTheLeadOfTheWinnerAndItsBanner) {
    MGDartsCse01 screen(0);
    Ready(screen);
    struct Case {
        int32_t winner, first, second;
        int32_t lead[2][3];  // least significant first; -1 hidden
    };
    // The lead is the difference on the winner's side: 301 - 45 = 256 gives 6, 5, 2 and 40 - 12 =
    // 28 gives 8, 2 with the third place hidden. Winner 2 means a draw, which shows no lead on
    // either side.
    const Case cases[] = {{0, 301, 45, {{6, 5, 2}, {-1, -1, -1}}},
                          {1, 12, 40, {{-1, -1, -1}, {8, 2, -1}}},
                          {2, 77, 77, {{-1, -1, -1}, {-1, -1, -1}}}};
    CSEObj* obj = screen.GetObj(cse01::kTwoResult);
    CSEObj* banner = screen.GetObj(cse01::kBanner);
    // One screen shows the three results in turn, so each has to clear the lead and the banner of
    // the one before.
    for (const Case& c : cases) {
        DartsGameResult result;
        result.winner = c.winner;
        result.score[0] = c.first;
        result.score[1] = c.second;
        result.rating[0] = 12.35f;
        screen.ShowResult(result);
        EXPECT_EQ(screen.GetDisplayMode(), 3);
        EXPECT_FALSE(obj->IsHidden());
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(NodeHidden(obj, cse01::kLead[side][i]) ? -1 : NodeFrame(obj, cse01::kLead[side][i]),
                          c.lead[side][i])
                    << c.winner << " " << side << " " << i;
        EXPECT_EQ(NodeFrame(obj, cse01::kTwoScore[0][0]), c.first % 10) << c.winner;
        // The fourth place is for thousands, which none of these scores reach.
        EXPECT_TRUE(NodeHidden(obj, cse01::kTwoScore[0][3])) << c.winner;
        // 12.35 with two decimals: 1235.
        EXPECT_EQ(NodeFrame(obj, cse01::kTwoRating[0][0]), 5) << c.winner;
        EXPECT_EQ(NodeFrame(obj, cse01::kTwoRating[0][3]), 1) << c.winner;
        for (int32_t p = 0; p < 2; ++p)
            EXPECT_EQ(!NodeHidden(banner, cse01::Node(cse01::kBanner, cse01::kBannerBase[p] + 6)), c.winner == p)
                << c.winner << " " << p;
        EXPECT_EQ(!NodeHidden(banner, cse01::kBannerFirst), c.winner == 0) << c.winner;
        EXPECT_EQ(!NodeHidden(banner, cse01::kBannerSecond), c.winner == 1) << c.winner;
        EXPECT_EQ(!NodeHidden(banner, cse01::kBannerDraw[0]), c.winner == 2) << c.winner;
    }
    screen.ClearResult();
    EXPECT_EQ(screen.GetDisplayMode(), 0);
    EXPECT_TRUE(obj->IsHidden());
}

TEST_F(Darts01Screen, TheOnePlayerResultPicksTheScoreSetByDigitsAndTheRatingRowByLength) {
    MGDartsCse01 screen(1);
    Ready(screen);
    struct Case {
        int32_t score;
        float rating;
        int32_t ratingRow;
    };
    // The rating row depends on the length of the number in hundredths: 9.5 is 950 and 45.67 is
    // 4567, which fit the short row, while 123.4 is 12340 with five digits and needs the long one.
    const Case cases[] = {{7, 9.5f, 0}, {42, 45.67f, 0}, {501, 123.4f, 1}};
    CSEObj* obj = screen.GetObj(cse01::kOneResult);
    for (const Case& c : cases) {
        DartsGameResult result;
        result.score[0] = c.score;
        result.rating[0] = c.rating;
        screen.ShowResult(result);
        // The number of digits picks the score set: 42 has two, so set 1 is shown and sets 0 and 2
        // are hidden.
        const int32_t n = c.score < 10 ? 1 : c.score < 100 ? 2 : 3;
        for (int32_t set = 0; set < 3; ++set)
            EXPECT_EQ(!NodeHidden(obj, cse01::kOneScore[set][0]), set == n - 1) << c.score << " " << set;
        EXPECT_EQ(NodeFrame(obj, cse01::kOneScore[n - 1][0]), c.score % 10) << c.score;
        EXPECT_EQ(!NodeHidden(obj, cse01::kOneRatingPoints[0]), c.ratingRow == 0) << c.score;
        EXPECT_EQ(!NodeHidden(obj, cse01::kOneRatingPoints[1]), c.ratingRow == 1) << c.score;
    }
    // 950 on the short row: three places, the leading one hidden.
    DartsGameResult result;
    result.rating[0] = 9.5f;
    screen.ShowResult(result);
    EXPECT_EQ(NodeFrame(obj, cse01::kOneRatingShort[2]), 9);
    EXPECT_TRUE(NodeHidden(obj, cse01::kOneRatingShort[3]));
}

TEST_F(Darts01Screen, EachDisplayModeDrawsItsOwnNames) {
    MGDartsCse01 screen(0);
    Ready(screen);
    screen.SetPlayerName(0, "HANNAH");
    screen.SetPlayerName(1, "GEORGE");
    screen.DrawTexts();
    EXPECT_EQ(font.m_prints, 0);  // nothing is up yet
    screen.ShowGameBoard();
    // Remembering the print count before a pass separates its texts from those of earlier passes.
    int32_t from = font.m_prints;
    screen.DrawTexts();
    EXPECT_EQ(PrintedSince(from), (std::vector<std::string>{"HANNAH", "GEORGE"}));
    EXPECT_EQ(font.m_colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(font.m_z, 32768.0f);
    // In the turn change both names are still printed, but the last colour used is the one of
    // player 1 instead of white.
    screen.ShowTurnChange(1);
    from = font.m_prints;
    screen.DrawTexts();
    EXPECT_EQ(PrintedSince(from), (std::vector<std::string>{"HANNAH", "GEORGE"}));
    EXPECT_EQ(font.m_colour, GetUiColor(1));
    DartsGameResult result;
    screen.ShowResult(result);
    from = font.m_prints;
    screen.DrawTexts();
    EXPECT_EQ(PrintedSince(from), (std::vector<std::string>{"HANNAH", "GEORGE"}));
    // A window that owns the screen keeps the result names away.
    manager.m_overlayWindow = reinterpret_cast<CActionBase*>(&screen);
    from = font.m_prints;
    screen.DrawTexts();
    EXPECT_EQ(font.m_prints, from);
    // The pointer refers to a local of this test, so it is taken back before that local goes away.
    manager.m_overlayWindow = nullptr;
}

namespace {

std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> CountUpProjects() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);
    std::vector<int> numbers;
    for (int n = 1; n <= 0x40; ++n) numbers.push_back(n);
    for (int i = 0; i < 24; ++i) spec.objects.push_back(zelk_test::csb_tree(numbers));
    return {{"pjs_mg_darts_countup", spec}};
}

// Same setup as for the 01 screen, but with the count-up project and one reader that combines the
// hidden flag and the frame.
class DartsCountUpScreen : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    static void Ready(MGDartsCseCountUp& screen) {
        for (int32_t i = 0; i < 5 && screen.IsReady() == 0; ++i) {
            zelk_test::CseProjects::Pump();
            screen.Update();
        }
        ASSERT_EQ(screen.IsReady(), 1);
    }
    // Gives the digit for a visible, frozen node, -1 for a missing or hidden one and -2 for one
    // that is visible without a frozen frame. Separators and draw nodes are therefore compared
    // with -1 alone, as they need not carry a digit.
    static int32_t ShownFrame(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj->FindNode(node);
        if (r == nullptr || (r->flags & kCseNodeForcedHidden) != 0) return -1;
        return (r->flags & kCseNodeFrozen) != 0 ? int32_t(r->frame) : -2;
    }
    CActionManager manager;
    CFont font;
    zelk_test::CseProjects projects{CountUpProjects()};
};

}  // namespace

TEST_F(DartsCountUpScreen, AScoreFromAThousandShowsItsLastThreeDigitsAndNineNineNineOnTheTurnPlates) {
    MGDartsCseCountUp screen(1);
    for (int32_t i = 0; i < 5 && screen.IsReady() == 0; ++i) {
        zelk_test::CseProjects::Pump();
        screen.Update();
    }
    ASSERT_EQ(screen.IsReady(), 1);
    struct Case {
        int32_t score;
        int32_t plate[3];  // highest place first; -1 hidden
        int32_t turn[3];
    };
    // The two displays treat 1234 differently: the plate and the board keep its last three digits,
    // 234, while the turn plates stop at 999. 56 fills the first two plate places and leaves the
    // three-place turn nodes hidden.
    const Case cases[] = {{1234, {2, 3, 4}, {9, 9, 9}}, {56, {5, 6, -1}, {-1, -1, -1}}, {999, {9, 9, 9}, {9, 9, 9}}};
    for (const Case& c : cases) {
        screen.SetScore(0, c.score);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ShownFrame(screen.BigDigit(0, i), cse01::kBigDigitNode[0]), c.plate[i]) << c.score << " " << i;
            // There is one set of board digits for both players, and each digit has a node per
            // player. With player 0 scoring, the other player's node must stay hidden.
            EXPECT_EQ(ShownFrame(screen.BoardDigit(i), cseCountUp::kBoardPlayerNodes[0]), c.plate[i])
                << c.score << " " << i;
            EXPECT_EQ(ShownFrame(screen.BoardDigit(i), cseCountUp::kBoardPlayerNodes[1]), -1) << c.score;
            EXPECT_EQ(ShownFrame(screen.GetObj(cse01::kOnePlate), cseCountUp::kTurnThree[0][i]), c.turn[i])
                << c.score << " " << i;
        }
    }
}

TEST_F(DartsCountUpScreen, ThePredictionIsTheAveragePerDartTimesNine) {
    MGDartsCseCountUp screen(0);
    // With no dart counted there is nothing to divide by, and the prediction is 0. The layout is
    // never loaded here: scores and dart counts are kept without it.
    screen.SetScore(1, 60);  // no dart counted yet
    EXPECT_EQ(screen.GetPrediction(1), 0);
    // Each call counts as one dart whatever the score, so four calls with 0 on the same inning
    // make four darts.
    for (int32_t d = 0; d < 4; ++d) screen.SetInningScore(1, 0, 0);
    // The average keeps its fraction until the end, where 157.5 is cut to 157; with whole numbers
    // 70 / 4 would be 17 and the result 153.
    screen.SetScore(1, 70);  // 70 / 4 x 9 = 157.5
    EXPECT_EQ(screen.GetPrediction(1), 157);
    EXPECT_EQ(screen.GetDartsCounted(0), 0);
}

TEST_F(DartsCountUpScreen, EachDartsInningScoreFillsTheRowsOfItsPlayerAndCountsTheDart) {
    MGDartsCseCountUp screen(0);
    Ready(screen);
    screen.SetInning(0, 2, 3);
    screen.SetInning(1, 3, 3);
    EXPECT_EQ(ShownFrame(screen.GetObj(cse01::kPlate[0]), cse01::Node(0, cseCountUp::kInning)), 2);
    // The board has a single inning counter and it keeps the 2 of player 0, although player 1 was
    // set to 3 afterwards. The plates show their own player's inning.
    EXPECT_EQ(ShownFrame(screen.GetObj(cse01::kBoard), cse01::Node(4, cseCountUp::kInning)), 2);
    EXPECT_EQ(ShownFrame(screen.GetObj(cse01::kBoard), cse01::Node(4, cseCountUp::kInnings)), 3);
    EXPECT_EQ(ShownFrame(screen.GetObj(cse01::kPlate[1]), cse01::Node(2, cseCountUp::kInning)), 3);
    // Two calls for the same inning: the second score replaces the first, so 60 is shown and not
    // 117, while both calls count as darts.
    screen.SetInningScore(1, 2, 57);
    screen.SetInningScore(1, 2, 60);
    EXPECT_EQ(screen.GetDartsCounted(1), 2);
    for (CSEObj* row : {screen.PlateRow(1, 2), screen.BoardRow(1, 2)}) {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(ShownFrame(row, cse01::kRowNodes[0]), 0);
        EXPECT_EQ(ShownFrame(row, cse01::kRowNodes[1]), 6);
        EXPECT_EQ(ShownFrame(row, cse01::kRowNodes[2]), -1);
    }
    EXPECT_EQ(screen.PlateRow(1, 3), nullptr);  // three innings per player
    // The board rows of the player come up with the turn change, the board digits with them.
    screen.ShowTurnChange(1);
    EXPECT_FALSE(screen.BoardRow(1, 2)->IsHidden());
    EXPECT_TRUE(screen.BoardRow(0, 2)->IsHidden());
    EXPECT_FALSE(screen.BoardDigit(0)->IsHidden());
    // Suspending hides the cloned rows and digits too, and Resume() must bring back exactly what
    // the turn change had put up.
    screen.Suspend();
    EXPECT_TRUE(screen.BoardRow(1, 2)->IsHidden());
    EXPECT_TRUE(screen.BoardDigit(0)->IsHidden());
    screen.Resume();
    EXPECT_FALSE(screen.BoardRow(1, 2)->IsHidden());
    EXPECT_FALSE(screen.BoardDigit(0)->IsHidden());
}

TEST_F(DartsCountUpScreen, TheTurnChangePrintsTheNamesAndTheFirstPlayersPrediction) {
    MGDartsCseCountUp screen(1);
    Ready(screen);
    screen.SetPlayerName(0, "ALICE");
    // Four darts and a score of 70 give the prediction of 157 worked out in the test above.
    for (int32_t d = 0; d < 4; ++d) screen.SetInningScore(0, 0, 0);
    screen.SetScore(0, 70);
    screen.ShowGameBoard();
    screen.DrawTexts();
    ASSERT_EQ(font.m_prints, 1);
    EXPECT_STREQ(font.m_recent[0].text, "ALICE");
    screen.ShowTurnChange(0);
    screen.DrawTexts();
    // The turn change adds two prints to the first one: the name, then the prediction. With fewer
    // than eight prints in all, slot and print number are the same.
    ASSERT_EQ(font.m_prints, 3);
    EXPECT_STREQ(font.m_recent[1].text, "ALICE");
    EXPECT_STREQ(font.m_recent[2].text, "GAME PREDICTION 157");
    EXPECT_EQ(font.m_align, cseCountUp::kPredictionAlign);
}

TEST_F(DartsCountUpScreen, ATwoPlayerResultShowsTheLeadOnTheWinnersSetOrTheDrawNodes) {
    MGDartsCseCountUp screen(0);
    Ready(screen);
    CSEObj* obj = screen.GetObj(cse01::kTwoResult);
    struct Case {
        int32_t winner, first, second;
        int32_t lead[2][3];  // highest place first; -1 hidden
    };
    // 420 - 95 = 325 fills the three places. 102 - 60 = 42 hides the first place and keeps its
    // digits on the right, unlike the plate scores, which fill from the left.
    const Case cases[] = {{0, 420, 95, {{3, 2, 5}, {-1, -1, -1}}},
                          {1, 60, 102, {{-1, -1, -1}, {-1, 4, 2}}},
                          {2, 250, 250, {{-1, -1, -1}, {-1, -1, -1}}}};
    for (const Case& c : cases) {
        DartsGameResult result;
        result.winner = c.winner;
        result.score[0] = c.first;
        result.score[1] = c.second;
        result.rating[1] = 104.5f;
        screen.ShowResult(result);
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(ShownFrame(obj, cseCountUp::kLead[side][i]), c.lead[side][i]) << c.winner << " " << i;
        EXPECT_EQ(ShownFrame(obj, cseCountUp::kDraw[0]) != -1, c.winner == 2) << c.winner;
        // The indexes are player, row and place: row 2 is the one for three-digit scores and place
        // 2 its hundreds. 420 gives 4 there, while 60 uses another row and leaves this node
        // hidden.
        EXPECT_EQ(ShownFrame(obj, cseCountUp::kTwoScore[0][2][2]), c.first >= 100 ? (c.first / 100) % 10 : -1)
            << c.winner;
        // From 100 the rating takes three integer places and the long separator.
        EXPECT_EQ(ShownFrame(obj, cseCountUp::kTwoRating[1].three[0]), 1) << c.winner;
        EXPECT_NE(ShownFrame(obj, cseCountUp::kTwoRating[1].longSeparator), -1) << c.winner;
    }
}

// Each final score of a two-player result takes the node row of its own digit count, the other rows stay
// hidden: 7 on the one-place row, 42 on the two-place row, and so on up to four places.
TEST_F(DartsCountUpScreen, ATwoPlayerResultShowsEachScoreOnTheRowOfItsDigitCount) {
    MGDartsCseCountUp screen(0);
    Ready(screen);
    CSEObj* obj = screen.GetObj(cse01::kTwoResult);
    struct Case {
        int32_t first, second;
    };
    // Between them the pairs use rows of one to four places, and the final 0 must still take the
    // one-place row and show a 0.
    for (const Case& c : {Case{7, 42}, Case{501, 1234}, Case{42, 0}}) {
        DartsGameResult result;
        result.winner = c.first > c.second ? 0 : 1;
        result.score[0] = c.first;
        result.score[1] = c.second;
        screen.ShowResult(result);
        for (int32_t p = 0; p < 2; ++p) {
            const int32_t score = result.score[p];
            const int32_t places = score >= 1000 ? 4 : score >= 100 ? 3 : score >= 10 ? 2 : 1;
            for (int32_t row = 0; row < 4; ++row) {
                int32_t rest = score;
                // A row has one place more than its index, lowest place first, and the division by
                // ten moves on to the next digit. `rest` starts from the full score for every row:
                // 1234 expects 4, 3, 2, 1 on row 3 and hidden nodes on rows 0 to 2.
                for (int32_t i = 0; i <= row; ++i, rest /= 10) {
                    const int32_t want = row == places - 1 ? rest % 10 : -1;
                    EXPECT_EQ(ShownFrame(obj, cseCountUp::kTwoScore[p][row][i]), want)
                        << "score " << score << " row " << row << " place " << i;
                }
            }
        }
    }
}
