// The baccarat HUD over real layouts: objects taken and animated, the hands' digits and card faces, the
// result panel's figures, the score list's rows and marks, the seat panels, hiding around the item window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/30Bakara/bakara_customer.h"
#include "src/minigame/30Bakara/bakara_hud.h"
#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/card_game/card.h"
#include "src/msg/language_index.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"

namespace {

using namespace mng_bakara;

// An object whose nodes are the numbers given (addressed in sibling 0) and with the animations 0-3.
zelk_test::CsbObjectSpec HudObject(const std::vector<int>& numbers) {
    zelk_test::CsbObjectSpec o = zelk_test::csb_tree(numbers, kCsbNodePicture, 4);
    // The animations that csb_tree made are replaced by four short ones with the ids the HUD
    // plays, so a few frames are enough to carry an object from coming in to shown.
    o.anims.clear();
    for (uint8_t id = 0; id < 4; ++id) o.anims.push_back(zelk_test::CsbAnimSpec{id, 0, 4, {}});
    return o;
}

// Most objects get two nodes, which is enough for a total's digits. The exceptions are objects
// whose nodes the tests look at: 4 and 5 have one node for each of three cards, 7 has nodes for
// the score list, and 14 has the side pictures, name and ratio of a seat panel.
zelk_test::CsbProjectSpec BaccaratLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(0);
    for (int i = 0; i < kHudObjects; ++i) {
        std::vector<int> numbers = {1, 2};
        if (i == 4 || i == 5) numbers = {3, 5, 7};
        if (i == 7) numbers = {4, 5, 6};
        if (i == 14) numbers = {4, 5, 6, 8, 9};
        p.objects.push_back(HudObject(numbers));
    }
    return p;
}

// Four objects are fewer than the HUD has places for, so the fixture also covers loading from a
// layout that is shorter than expected.
zelk_test::CsbProjectSpec WinLoseLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(0);
    for (int i = 0; i < 4; ++i) p.objects.push_back(HudObject({1}));
    return p;
}

class BakaraHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading is spread over several turns: Pump moves the projects on, and SetupObjects takes
        // the objects once their layouts are there. The limit lets a load that does not finish
        // fail at the assertion below instead of looping on.
        for (int i = 0; i < 20 && !hud.IsLoaded(); ++i) {
            zelk_test::CseProjects::Pump();
            hud.SetupObjects();
        }
        ASSERT_TRUE(hud.IsLoaded());
        ASSERT_NE(hud.objects[14], nullptr);
    }
    // The texts written into one object's node since the last Take.
    std::vector<std::string> Texts(int32_t object, uint32_t node) const {
        // Filters the HUD's log of written texts, in the order they were written. The log also
        // holds texts for nodes these layouts do not build, such as 0x70010 of object 7, so a test
        // can check a text without adding its node.
        std::vector<std::string> out;
        for (const auto& w : hud.written)
            if (w.object == object && w.node == node) out.push_back(w.text);
        return out;
    }
    static bool NodeHidden(CSEObj* o, uint32_t node) {
        // A node that is not found answers false, the same as a node that is showing.
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    static float NodeFrame(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        // Frame 0 is a real value, both as the digit 0 and as the ace, so a missing node answers
        // -1 and cannot pass for it.
        return r != nullptr ? r->frame : -1.0f;
    }
    void Settle() {
        // Ten frames are more than the test animations last, so an object coming in has reached
        // its shown state afterwards.
        for (int i = 0; i < 10; ++i) zelk_test::CseProjects::Frames(1);
    }

    // Declared before the HUD so that the projects exist when it is constructed and are destroyed
    // after it.
    zelk_test::CseProjects projects{{{kHudLayoutName, BaccaratLayout()}, {kHudWinLoseLayoutName, WinLoseLayout()}}};
    CBakaraHud hud;
};

TEST_F(BakaraHudTest, ObjectsStartOutComeInAndStayShownUntilHidden) {
    for (int32_t i = 0; i < kHudObjects; ++i) EXPECT_TRUE(hud.IsObjectOut(i)) << i;
    hud.ShowObject(8);
    EXPECT_FALSE(hud.IsObjectOut(8));
    EXPECT_TRUE(hud.IsObjectAnim(8, kHudAnimIn));
    // Only frames carry the object from coming in to shown; the call to ShowObject just starts it.
    Settle();
    EXPECT_TRUE(hud.IsObjectAnim(8, kHudAnimShown));
    hud.ShowObject(8, 7);  // no such mode
    EXPECT_TRUE(hud.IsObjectAnim(8, kHudAnimShown));
    hud.HideObject(8);
    // A hidden object counts as out at once, with no frame run in between. An index past the
    // objects gives the same answer.
    EXPECT_TRUE(hud.IsObjectOut(8));
    EXPECT_TRUE(hud.IsObjectOut(99));
}

// Two cards a side show card nodes 1 and 2 only, a face-down card its back (13); totals split into digits.
TEST_F(BakaraHudTest, HandsShowTheirTotalsDigitsAndOnlyTheCardsDealt) {
    // All six objects of the two hands have to be shown, since DrawHands leaves out the cards of a
    // side whose total is out.
    for (int32_t o : {1, 3, 5, 0, 2, 4}) hud.ShowObject(o);
    CBanker banker;
    CPlayer player;
    CBKCard queen, hidden, five, ace;
    queen.rank = 11;
    queen.revealed = 1;
    hidden.rank = 4;
    five.rank = 4;
    five.revealed = 1;
    ace.rank = 0;
    ace.revealed = 1;
    banker.AddCard(&queen);
    banker.AddCard(&hidden);
    // The open totals are set by hand and count face-up cards only. The banker's queen is worth 0
    // and his other card is still down; the player's five and ace make 5 + 1 = 6.
    banker.openTotal = 0;
    player.AddCard(&five);
    player.AddCard(&ace);
    player.openTotal = 6;
    hud.DrawHands(&banker, &player);
    CSEObj* bankerCards = hud.objects[4];
    CSEObj* playerCards = hud.objects[5];
    EXPECT_FALSE(NodeHidden(bankerCards, 0x40005));
    EXPECT_FALSE(NodeHidden(bankerCards, 0x40003));
    EXPECT_TRUE(NodeHidden(bankerCards, 0x40007));
    // Node 5 takes the first card dealt and node 3 the second, while node 7 stays hidden until
    // there is a third. A face-up card's frame is its rank, so the queen gives 11.
    EXPECT_FLOAT_EQ(NodeFrame(bankerCards, 0x40005), 11.0f);
    EXPECT_FLOAT_EQ(NodeFrame(bankerCards, 0x40003), 13.0f) << "face down: the back";
    EXPECT_FLOAT_EQ(NodeFrame(playerCards, 0x50005), 4.0f);
    EXPECT_TRUE(NodeHidden(playerCards, 0x50007));
    // Node 2 carries the units: a total of 6 puts it on frame 6, and a total of 0 leaves both
    // digits on frame 0. For these two objects the upper half of the node key is crossed, 3 for
    // object 2 and 2 for object 3, whereas the other keys in these tests carry the object's own
    // index.
    EXPECT_FLOAT_EQ(NodeFrame(hud.objects[2], 0x30001), 0.0f);
    EXPECT_FLOAT_EQ(NodeFrame(hud.objects[2], 0x30002), 0.0f);
    EXPECT_FLOAT_EQ(NodeFrame(hud.objects[3], 0x20002), 6.0f);
    // A side whose total is not shown hides its cards.
    hud.HideObject(2);
    hud.DrawHands(&banker, &player);
    EXPECT_TRUE(NodeHidden(bankerCards, 0x40005));
    EXPECT_TRUE(NodeHidden(bankerCards, 0x40003));
}

TEST_F(BakaraHudTest, TheResultPanelShowsRateWinningsAndTotal) {
    hud.ShowObject(6);
    // coup: the outcome the sheet recorded last (-1: none yet), told in the panel.
    const struct {
        // The payout includes the stake, so winnings are payout less stake and the rate is
        // winnings over stake. With 1000 staked, 9000 paid gives 8000 and 8.00, 1950 gives 950 and
        // 0.95, and a loss gives -1000 and -1.00. Result 3 shows zeros although its payout is 0
        // too, so the figures depend on the result and not on the payout alone.
        int32_t side, result, payout, coup;
        const char *rate, *winnings, *total, *outcome;
    } cases[] = {
        {kSideTie, 0, 9000, kSideTie, "8.00", "8,000", "9,000", "DRAW_GAME"},
        {kSideTie, 1, 0, kSidePlayer, "-1.00", "-1,000", "0", "PLAYER_WIN"},
        {kSideBanker, 0, 1950, kSideBanker, "0.95", "950", "1,950", "BANKER_WIN"},
        {kSidePlayer, 3, 0, -1, "0.00", "0", "0", nullptr},
    };
    for (const auto& c : cases) {
        CCustomerPlayer me;
        me.side = c.side;
        me.stake = 1000;
        me.payout = c.payout;
        if (c.coup >= 0) {
            me.sheet.Record(kSideBanker, 0);  // an earlier coup: only the last one is told
            // The second argument marks the coup as lost, which among these cases holds for result
            // 1 only.
            me.sheet.Record(c.coup, c.result == 1 ? 1 : 0);
        }
        // The log grows with every draw, so it is emptied before each case; otherwise the
        // single-entry comparisons below would also see earlier texts.
        hud.written.clear();
        CFont font;
        // The global font points at a local one just for the draw, to count what is printed, and
        // is cleared before the local goes out of scope.
        g_pFont = &font;
        hud.DrawResultPanel(c.result, &me);
        g_pFont = nullptr;
        // What reaches the screen: six labels, the side, the coup's outcome once one is recorded, the stake,
        // the rate, the winnings and last the total.
        EXPECT_EQ(font.m_prints, c.outcome != nullptr ? 12 : 11) << c.side << " " << c.result;
        EXPECT_STREQ(font.m_lastText, c.total) << c.side << " " << c.result;
        EXPECT_FLOAT_EQ(font.m_z, 12288.0f);
        EXPECT_EQ(Texts(6, 0x6020b), std::vector<std::string>{c.rate}) << c.side << " " << c.result;
        EXPECT_EQ(Texts(6, 0x60204), std::vector<std::string>{c.winnings}) << c.side << " " << c.result;
        EXPECT_EQ(Texts(6, 0x60206), std::vector<std::string>{c.total}) << c.side << " " << c.result;
        EXPECT_EQ(Texts(6, 0x60201), std::vector<std::string>{"1,000"});
        // Only the number of side texts is checked here; their wording belongs to the string table
        // test below.
        EXPECT_EQ(Texts(6, 0x60207).size(), 1u);
        EXPECT_EQ(Texts(6, 0x60209), c.outcome != nullptr ? std::vector<std::string>{c.outcome} : std::vector<std::string>{})
            << c.side << " " << c.result;
    }
    // Languages other than index 3 print amounts as plain numbers.
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 0;
    CCustomerPlayer tie;
    tie.side = kSideTie;
    tie.stake = 1000;
    tie.payout = 9000;
    hud.written.clear();
    // Drawn with no font set: the texts are logged all the same. The language is put back right
    // after the draw, before any check, because it is global.
    hud.DrawResultPanel(0, &tie);
    g_LanguageIndex = savedLanguage;
    EXPECT_EQ(Texts(6, 0x60206), std::vector<std::string>{"9000"});
    hud.HideObject(6);
    hud.written.clear();
    CCustomerPlayer me;
    hud.DrawResultPanel(0, &me);
    EXPECT_TRUE(hud.written.empty()) << "nothing is written into a panel that is out";
}

// The labels, the side and outcome texts and the lane headers are the string table's once it has bound
// them; the built-in texts stand until then.
TEST_F(BakaraHudTest, TextsComeFromTheStringTableWithTheBuiltInsUntilItIsBound) {
    // The text tables are global, so their pointers are saved here and copied back at the end for
    // the tests that follow.
    const char* keys[4];
    const char* labels[6];
    const char* captions[3];
    std::copy(std::begin(BaccaratOutcomeKeyTexts), std::end(BaccaratOutcomeKeyTexts), keys);
    std::copy(std::begin(BaccaratTallyLabelTexts), std::end(BaccaratTallyLabelTexts), labels);
    std::copy(std::begin(BaccaratOutcomeCaptionTexts), std::end(BaccaratOutcomeCaptionTexts), captions);
    // Outcome texts are indexed by side: tie, banker, player. One table serves both the side
    // backed and the coup's outcome, so a bet on the tie reads "Egalite" while a banker's win
    // reads "Banque gagne".
    const char* boundKeys[4] = {"Egalite", "Banque gagne", "Joueur gagne", "-"};
    const char* boundLabels[6] = {"Pari", "Resultat", "Mise", "Gains", "Total", "-"};
    const char* boundCaptions[3] = {"EGAL", "BANQUE", "JOUEUR"};
    hud.ShowObject(6);
    hud.ShowObject(kHudScoreList);
    const struct {
        bool bound;
        const char *side, *outcome, *prediction, *payout, *total, *tieLane, *playerLane;
    } rows[] = {
        {false, "DRAW_GAME", "BANKER_WIN", "予想", "配当", "合計", "TIE", "PLAYER"},
        {true, "Egalite", "Banque gagne", "Pari", "Gains", "Total", "EGAL", "JOUEUR"},
    };
    // Both rows go through the same HUD, the unbound one first. The second passes only if the
    // texts are looked up at each draw and not kept from the first.
    for (const auto& row : rows) {
        for (int i = 0; i < 4; ++i) BaccaratOutcomeKeyTexts[i] = row.bound ? boundKeys[i] : "";
        for (int i = 0; i < 6; ++i) BaccaratTallyLabelTexts[i] = row.bound ? boundLabels[i] : "";
        for (int i = 0; i < 3; ++i) BaccaratOutcomeCaptionTexts[i] = row.bound ? boundCaptions[i] : "";
        CCustomerPlayer me;
        me.side = kSideTie;
        me.stake = 1000;
        me.sheet.Record(kSideBanker, 1);
        hud.written.clear();
        // The panel and the list are drawn after a single clear; their texts stay apart because
        // each is logged under its own object, 6 and 7.
        hud.DrawResultPanel(1, &me);
        hud.DrawScoreList(0, &me.sheet);
        EXPECT_EQ(Texts(6, 0x60207), std::vector<std::string>{row.side}) << row.bound;
        EXPECT_EQ(Texts(6, 0x60209), std::vector<std::string>{row.outcome}) << row.bound;
        EXPECT_EQ(Texts(6, 0x60208), std::vector<std::string>{row.prediction}) << row.bound;
        EXPECT_EQ(Texts(6, 0x60203), std::vector<std::string>{row.payout}) << row.bound;
        EXPECT_EQ(Texts(6, 0x60205), std::vector<std::string>{row.total}) << row.bound;
        EXPECT_EQ(Texts(7, 0x70004), std::vector<std::string>{row.tieLane}) << row.bound;
        EXPECT_EQ(Texts(7, 0x70006), std::vector<std::string>{row.playerLane}) << row.bound;
    }
    std::copy(std::begin(keys), std::end(keys), BaccaratOutcomeKeyTexts);
    std::copy(std::begin(labels), std::end(labels), BaccaratTallyLabelTexts);
    std::copy(std::begin(captions), std::end(captions), BaccaratOutcomeCaptionTexts);
}

TEST_F(BakaraHudTest, TheScoreListNumbersItsRowsAndMarksTheCoupsShown) {
    hud.ShowObject(kHudScoreList);
    CRecordSheet sheet;
    // The first row number is the scroll position plus one, and ten rows are numbered however few
    // coups there are. Twelve coups scrolled by 2 give rows 3 to 12 with ten marks; four coups
    // give rows 1 to 10 with four marks.
    const struct {
        int32_t coups, first, firstRow, marks;
    } cases[] = {{0, 0, 1, 0}, {12, 2, 3, 10}, {4, 0, 1, 4}};
    for (const auto& c : cases) {
        sheet = CRecordSheet{};
        // The sides go round tie, banker, player, so in the last case coups 0 and 3 are the ties
        // whose distance is measured below.
        for (int32_t k = 0; k < c.coups; ++k) sheet.Record(k % 3, 0);
        hud.written.clear();
        hud.DrawScoreList(c.first, &sheet);
        // Nodes 0x70007 to 0x70010 are the ten row numbers, so checking the first and the last
        // pins both ends of the list.
        EXPECT_EQ(Texts(7, 0x70007), std::vector<std::string>{std::to_string(c.firstRow)}) << c.coups;
        EXPECT_EQ(Texts(7, 0x70010), std::vector<std::string>{std::to_string(c.firstRow + 9)}) << c.coups;
        int32_t shown = 0;
        // Each row has a possible mark in every lane, and a coup shows the one in the lane of its
        // outcome, so the visible marks add up to the coups on screen.
        for (int32_t i = 0; i < kHudMarks; ++i)
            for (CSEObj* m : {hud.tieMarks[i], hud.bankerMarks[i], hud.playerMarks[i]})
                shown += m != nullptr && !m->IsHidden() ? 1 : 0;
        EXPECT_EQ(shown, c.marks) << c.coups;
    }
    // Rows of one lane lie 38 pixels apart: two tie coups in rows 0 and 3.
    EXPECT_FLOAT_EQ(hud.tieMarks[3]->m_x - hud.tieMarks[0]->m_x, 3 * 38.0f);
    hud.HideObject(kHudScoreList);
    // The sheet still holds four coups, but with the list out the draw only hides the marks left
    // from before.
    hud.DrawScoreList(0, &sheet);
    for (int32_t i = 0; i < kHudMarks; ++i) EXPECT_TRUE(hud.tieMarks[i]->IsHidden()) << "every mark hidden first";
}

TEST_F(BakaraHudTest, SeatPanelsShowBesideTheirCustomersButNeverForSeatFive) {
    CCustomerCPU left, mine;
    left.seat = 3;
    left.side = kSideBanker;
    std::snprintf(left.name, sizeof left.name, "%s", "Kenta");
    mine.seat = 5;
    // The seat is the index into the seat panels. Seat 5 goes through the same calls as seat 3 and
    // must leave no trace in the log.
    hud.ShowSeatPanel(&left);
    hud.ShowSeatPanel(&mine);
    hud.written.clear();
    hud.DrawSeatPanel(&left);
    hud.DrawSeatPanel(&mine);
    // Texts of all seat panels are logged under object 14, so a single entry shows that no other
    // seat wrote one.
    EXPECT_EQ(Texts(14, 0xE0009).size(), 1u) << "only seat 3 writes its ratio";
    EXPECT_EQ(Texts(14, 0xE0008), (std::vector<std::string>{"Kenta"})) << "and its customer's name";
    // Node 5 is the picture for a bet on the banker, the side this customer backs; the picture for
    // another side is forced hidden.
    EXPECT_FALSE(NodeHidden(hud.seatPanels[3], 0xE0005));
    EXPECT_TRUE(NodeHidden(hud.seatPanels[3], 0xE0004));
    hud.HideSeatPanel(&left);
    hud.written.clear();
    hud.DrawSeatPanel(&left);
    EXPECT_TRUE(hud.written.empty());
}

TEST_F(BakaraHudTest, HidingAllRecordsTheVisibleObjectsAndRestoringShowsThemAgain) {
    hud.objects[3]->SetHidden(1);  // already hidden: not recorded
    hud.HideAll();
    // One less than the full count because object 3 was hidden beforehand. RestoreAll shows just
    // the recorded objects, which is why 3 stays hidden at the end.
    EXPECT_EQ(hud.hiddenList.size(), size_t(kHudObjects - 1));
    for (int32_t i = 0; i < kHudObjects; ++i) EXPECT_TRUE(hud.objects[i]->IsHidden()) << i;
    EXPECT_FALSE(hud.seatPanels[0]->IsHidden()) << "seat panels keep their state";
    hud.RestoreAll();
    for (int32_t i = 0; i < kHudObjects; ++i) EXPECT_EQ(hud.objects[i]->IsHidden(), i == 3) << i;
}

}  // namespace

namespace {

TEST_F(BakaraHudTest, TheProtagonistsPanelShowsHisStakeChipsAndWinRatio) {
    CSaveData save;
    // This counter is the one the panel prints as chips. The save data is local, so the global
    // pointer to it is cleared once the panel is drawn.
    save.SetCounterFor(1, 12345, 4);
    g_pSaveData = &save;
    hud.ShowObject(8);
    CCustomerPlayer me;
    me.stake = 2500;
    // One loss in four coups gives 3 / 4, written as the bare number 75.
    for (int32_t lost : {0, 1, 0, 0}) me.sheet.Record(kSideBanker, lost);
    hud.written.clear();
    CFont font;
    g_pFont = &font;
    hud.DrawPlayerPanel(&me);
    g_pFont = nullptr;
    g_pSaveData = nullptr;
    EXPECT_EQ(font.m_prints, 4) << "name, stake, chips and ratio";
    EXPECT_FLOAT_EQ(font.m_z, 12288.0f);
    EXPECT_EQ(Texts(8, 0x80200), std::vector<std::string>{"2,500"});
    EXPECT_EQ(Texts(8, 0x80300), std::vector<std::string>{"12,345"});
    EXPECT_EQ(Texts(8, 0x80400), std::vector<std::string>{"75"});
    ASSERT_EQ(Texts(8, 0x80500).size(), 1u);
    EXPECT_FALSE(Texts(8, 0x80500)[0].empty()) << "the protagonist's name";
}

}  // namespace

namespace {

// Layouts holding more objects than the HUD uses: only the first fifteen and ten are taken, the rest are
// never touched, and objects past them answer as out.
TEST(BakaraHudLayouts, ObjectsBeyondTheHudsOwnAreNeverTaken) {
    zelk_test::CsbProjectSpec big = BaccaratLayout();
    // Five more make 20 objects against the HUD's 15, and eight more make 12 banners against its
    // 10, so indices 17 and 11 exist in the layouts but lie past the HUD's own.
    for (int i = 0; i < 5; ++i) big.objects.push_back(HudObject({1}));
    zelk_test::CsbProjectSpec banners = WinLoseLayout();
    for (int i = 0; i < 8; ++i) banners.objects.push_back(HudObject({1}));
    zelk_test::CseProjects projects{{{kHudLayoutName, big}, {kHudWinLoseLayoutName, banners}}};
    CBakaraHud hud;
    for (int i = 0; i < 20 && !hud.IsLoaded(); ++i) {
        zelk_test::CseProjects::Pump();
        hud.SetupObjects();
    }
    ASSERT_TRUE(hud.IsLoaded());
    ASSERT_EQ(hud.layout->GetObjCount(), 20);
    ASSERT_EQ(hud.winLoseLayout->GetObjCount(), 12);
    for (int32_t i = 0; i < kHudObjects; ++i) EXPECT_EQ(hud.objects[i], hud.layout->GetObj(i)) << i;
    for (int32_t i = 0; i < kHudWinLoseObjects; ++i) EXPECT_EQ(hud.winLoseObjects[i], hud.winLoseLayout->GetObj(i)) << i;
    // Setup plays the out animation on the objects it takes, so a different animation here shows
    // that object 17 was left alone.
    EXPECT_NE(hud.layout->GetObj(17)->m_animId, kHudAnimOut) << "left as the layout built it";
    hud.ShowObject(17);
    hud.ShowWinLose(11);
    EXPECT_TRUE(hud.IsObjectOut(17));
    EXPECT_TRUE(hud.IsWinLoseState(11, 0));
    // The state is remembered because HideAll and RestoreAll must pass this object by, whichever
    // way it was built.
    const bool hiddenBefore = hud.layout->GetObj(17)->IsHidden();
    hud.HideAll();
    EXPECT_EQ(hud.hiddenList.size(), size_t(kHudObjects));
    hud.RestoreAll();
    EXPECT_EQ(hud.layout->GetObj(17)->IsHidden(), hiddenBefore);
}

// A layout that cannot be read leaves the HUD loaded with no objects: the table never waits for it, and
// every operation answers as if the objects had played their animations at once.
TEST(BakaraHudLayouts, UnreadableLayoutsLeaveTheHudLoadedAndEmpty) {
    // With no projects at all, neither layout can be found under its name.
    zelk_test::CseProjects projects{{}};
    CBakaraHud hud;
    for (int i = 0; i < 20 && !hud.IsLoaded(); ++i) {
        zelk_test::CseProjects::Pump();
        hud.SetupObjects();
    }
    ASSERT_TRUE(hud.IsLoaded());
    EXPECT_EQ(hud.objects[0], nullptr);
    hud.ShowObject(8);
    // With a real object this would first be the animation for coming in; without one the shown
    // state is reached with no frame run.
    EXPECT_TRUE(hud.IsObjectAnim(8, kHudAnimShown));
    hud.HideObject(8);
    EXPECT_TRUE(hud.IsObjectOut(8));
    hud.ShowWinLose(1);
    EXPECT_TRUE(hud.IsWinLoseState(1, 1));
    CCustomerPlayer me;
    // From here on the calls only have to return: they run with null objects, no marks and no seat
    // panels.
    hud.DrawPlayerPanel(&me);
    hud.DrawScoreList(0, &me.sheet);
    hud.DrawPrompt();
    hud.HideAll();
    hud.RestoreAll();
}

}  // namespace

// Drawn every frame, the hands' card objects play their animation on from where it started.
TEST_F(BakaraHudTest, HandCardsPlayTheirAnimationOnAcrossFramesOfDrawing) {
    for (int32_t o : {1, 3, 5, 0, 2, 4}) hud.ShowObject(o);
    CBanker banker;
    CPlayer player;
    // One card is face up and the other face down, so both ways of drawing a card are covered, one
    // on each side.
    CBKCard two, three;
    two.rank = 1;
    two.revealed = 1;
    three.rank = 2;
    banker.AddCard(&two);
    player.AddCard(&three);
    hud.DrawHands(&banker, &player);
    CSEObj* cards[2] = {hud.objects[4], hud.objects[5]};
    float started[2] = {};
    for (int32_t k = 0; k < 2; ++k) {
        // The first DrawHands starts this animation itself; ShowObject had left the cards in
        // another one.
        ASSERT_EQ(cards[k]->m_animId, kHudAnimSecondIn) << k;
        started[k] = cards[k]->m_time;
    }
    // The frame runs before the draw, as in play. If DrawHands started the animation afresh each
    // time, the time would fall back to its starting value and the last comparison would fail.
    for (int i = 0; i < 3; ++i) {
        zelk_test::CseProjects::Frames(1);
        hud.DrawHands(&banker, &player);
    }
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(cards[k]->m_animId, kHudAnimSecondIn) << k;
        EXPECT_GT(cards[k]->m_time, started[k]) << "object " << 4 + k << " held at its first frame";
    }
}
