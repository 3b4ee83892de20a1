/*
 * Drives the blackjack HUD over made-up layouts and checks which objects it plays, where they sit
 * and what it prints. The fixture seats one human on a ring, hands ring and dealer to the HUD and
 * pumps the layouts until the HUD is ready. A test then makes a request through Raise, Drop or a
 * Show call, and Update turns it into animation numbers, hidden nodes and frozen frames; for
 * texts, Draw follows and the font's records are read back. On the panels, animation 0 is the
 * coming in, 1 the rest and 2 the leaving. Action manager, font, language and bet values are
 * globals, so changes to them outlive a test unless put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/blackjack_player.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_table_hud.h"
#include "src/msg/language_index.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/13BlackJack/blackjack_cards_fixture.h"
#include "tests/src/minigame/13BlackJack/blackjack_texts_fixture.h"
#include "tests/support/cse_projects.h"

namespace {

namespace bj = mng_blackjack;
using namespace zelk_test::bj_rank;

// An object whose nodes answer the HUD's node ids: top-level groups 0-6 (number 0, group s at x = 100 s) with
// nodes 1-8 under each (node n 10 n below its group), and animations 0-4 of 10 frames.
zelk_test::CsbObjectSpec HudObject() {
    // Only x, y and the node number vary, so a position read later names its node: group 2, node 7
    // lies at x = 200, y = 50 + 70 = 120. The text tests compute their expected print positions
    // from exactly this spacing.
    zelk_test::CsbObjectSpec object;
    for (int s = 0; s < 7; ++s) {
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        group.x = 100.0f * float(s);
        group.y = 50.0f;
        object.nodes.push_back(group);
        // The parent is an index into the flat node list, taken right after the group is pushed
        // and before its children are. Each group fills nine entries, so the groups land at 0, 9,
        // 18 and so on.
        const int16_t parent = int16_t(object.nodes.size() - 1);
        for (int n = 1; n <= 8; ++n) {
            zelk_test::CsbNodeSpec node;
            node.parent = parent;
            node.number = uint8_t(n);
            node.y = 10.0f * float(n);
            object.nodes.push_back(node);
        }
    }
    for (int a = 0; a < 5; ++a) {
        zelk_test::CsbAnimSpec anim;
        anim.id = uint8_t(a);
        // Several tests count on this length: the result banner ends after 10 updates, and waits
        // of 12 or 15 frames are chosen to outlast it.
        anim.end = 10;
        object.anims.push_back(anim);
    }
    return object;
}

// The project's objects are identical copies, so tests tell them apart by their slot in the HUD or
// by pointer, not by content.
zelk_test::CsbProjectSpec HudProject(int objects) {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int i = 0; i < objects; ++i) p.objects.push_back(HudObject());
    return p;
}

// The three counts set how many objects layouts A, B and C hold. With 17, 4 and 10 the HUD's slots
// run 0-16 for A, 17-20 for B and 21-30 for C; slots 31-40 are further plays of objects from A.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> HudProjects(int a, int b, int c) {
    return {{"pjs_mg_blackjack", HudProject(a)}, {"pjs_mg_blackjack02", HudProject(b)}, {"pjs_mg_casino_winlose", HudProject(c)}};
}

class BlackjackHud : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        ring.Build();
        ring.Seat(&human, 2);
        dealer.CreateHand();
        dealer.SetLayout(ring.Layout(bj::kDealerLayout));
    }
    void TearDown() override {
        // The layouts are released while the action manager is still reachable through its global
        // pointer, which is cleared only afterwards. Member destructors run later still, after
        // TearDown has returned.
        hud.ReleaseLayouts();
        g_pActionManager = nullptr;
    }
    // Each fixture test calls this first, since the object slots are read without null checks
    // afterwards. It returns void because a fatal gtest assertion needs that.
    void Ready() {
        ASSERT_EQ(hud.CreateLayouts(), 1);
        hud.SetSeats(&ring);
        hud.SetDealer(&dealer);
        // Loading finishes over several pumps, so the HUD is polled; the limit of five turns a
        // layout that never arrives into a failed assertion instead of an endless loop.
        for (int i = 0; i < 5 && hud.IsReady() == 0; ++i) zelk_test::CseProjects::Pump();
        ASSERT_EQ(hud.IsReady(), 1);
    }
    // Gives the frame a node is frozen on, or -1 if the object or node is missing or the node is
    // not frozen. Comparing the result with a digit therefore also proves that the HUD froze the
    // node.
    static int32_t Pattern(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? int32_t(r->frame) : -1;
    }
    // A node that cannot be found counts as not hidden. The object itself must exist, as it is
    // used without a check.
    static bool Hidden(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    // Only x differs between cards, so a popup's x tells which card it was placed over.
    bj::CCard* Card(int32_t rank, float x) {
        bj::CCard* c = cards.Rank(rank);
        c->position = {x, 0.01f, -0.2f, 0.0f};
        return c;
    }

    CActionManager manager;
    // Declared before the HUD so that it is destroyed after it: members are torn down in reverse
    // order of declaration.
    zelk_test::CseProjects projects{HudProjects(17, 4, 10)};
    bj::CSeatRing ring;
    bj::CPlayer human{0};
    bj::CDealer dealer;
    bj::CBJTableHud hud;
    zelk_test::BJCards cards;
};

TEST_F(BlackjackHud, TwoPopupsShowOverTheLastCardOfEachHandAndDropFortyFramesAfterTheSecond) {
    Ready();
    // Hand 0 ends with the card at x = 0.2 and hand 1 with the one at 0.5. Any other card picked
    // for a popup would give a different x.
    human.hands[0].AddCard(Card(T, 0.1f));
    human.hands[0].AddCard(Card(A, 0.2f));
    human.hands[1].AddCard(Card(T, 0.3f));
    human.hands[1].AddCard(Card(K, 0.4f));
    human.hands[1].AddCard(Card(5, 0.5f));
    human.popupHand = 0;
    hud.Raise(bj::kHudPopup21);
    // Ten updates separate the two popups so that the timers can be told apart: counted from the
    // first popup, 40 frames would be over 30 updates after the second, well before the check at
    // 39.
    for (int i = 0; i < 10; ++i) hud.Update();
    human.popupHand = 1;
    hud.Raise(bj::kHudPopupBust);
    EXPECT_EQ(hud.popupCount, 2u);
    EXPECT_EQ(hud.popupPositions[0].x, 0.2f) << "the 21 popup over hand 0's last card";
    EXPECT_EQ(hud.popupPositions[1].x, 0.5f) << "the bust popup over hand 1's last card";
    // Slots 31 and 32 are the first and second play of the 21 popup, 33 and 34 those of the bust
    // popup. The 21 was raised first and the bust second, hence 31 and 34.
    EXPECT_EQ(hud.objects[31]->m_animId, 0);
    EXPECT_EQ(hud.objects[34]->m_animId, 0) << "the second slot's bust popup";
    EXPECT_NE(hud.objects[34], hud.objects[33]) << "a second instance";
    hud.Raise(bj::kHudPopup21);
    EXPECT_EQ(hud.popupCount, 2u) << "no third slot";
    for (int i = 0; i < 39; ++i) hud.Update();
    EXPECT_NE(hud.IsShown(bj::kHudPopup21 | bj::kHudPopupBust), 0u) << "39 frames after the second";
    hud.Update();
    EXPECT_EQ(hud.IsShown(bj::kHudPopup21 | bj::kHudPopupBust), 0u);
    // The request bits clear on the fortieth update, but the leaving animation and the reset of
    // the count are checked one update later. All four slots get animation 2, including 32 and 33,
    // which were not used here.
    hud.Update();
    for (int i : {31, 32, 33, 34}) EXPECT_EQ(hud.objects[i]->m_animId, 2) << i;
    EXPECT_EQ(hud.popupCount, 0u);
}

TEST_F(BlackjackHud, TheCourseBannerShowsOnlyItsCourseNode) {
    Ready();
    struct Case {
        int32_t course;
        uint32_t shown;
    };
    // Course 0 has no node of its own: its shown value 0 matches none of the three ids, so all
    // three must be hidden. Nothing is dropped between cases, so each call also has to hide the
    // node of the course before.
    for (const Case& c : {Case{0, 0}, Case{1, 0x30001}, Case{2, 0x30002}, Case{3, 0x30003}}) {
        hud.ShowCourse(c.course, bj::kHudCourse);
        hud.Update();
        for (uint32_t node = 0x30001; node <= 0x30003; ++node)
            EXPECT_EQ(Hidden(hud.objects[3], node), node != c.shown) << c.course << " " << std::hex << node;
        EXPECT_EQ(hud.objects[20]->m_animId, 0);
    }
}

TEST_F(BlackjackHud, TheTotalsFollowTheHandsEveryFrameAndTheUpCardWaitsForTheDealersCard) {
    Ready();
    // Ranks are zero-based indexes, so 4 is a five. Ten plus five makes 15, which the total shows
    // as tens digit 1 and ones digit 5 on two separate nodes.
    human.ReceiveCard(Card(T, 0.0f));
    human.ReceiveCard(Card(4, 0.0f));  // a five
    hud.Raise(bj::kHudTotals | bj::kHudUpCard);
    hud.Update();
    EXPECT_EQ(Pattern(hud.objects[13], 0xD0101), 1);
    EXPECT_EQ(Pattern(hud.objects[13], 0xD0102), 5);
    // Frame 14 stands for no card. Card frames are the rank index plus one, so the dealer's index
    // 8 turns this same node to 9 further down.
    EXPECT_EQ(Pattern(hud.objects[7], 0x70003), 14) << "no dealer card yet";
    EXPECT_EQ(Pattern(hud.objects[7], 0x70005), 14);
    // The total goes from 15 to 19, so the tens node stays at 1 and only the ones node moves, from
    // 5 to 9. Raise is not called again: Update reads the hand anew on every frame.
    human.ReceiveCard(Card(3, 0.0f));  // a four
    dealer.AddCard(Card(8, 0.0f));
    hud.Update();
    EXPECT_EQ(Pattern(hud.objects[13], 0xD0101), 1);
    EXPECT_EQ(Pattern(hud.objects[13], 0xD0102), 9) << "the hit shows the same frame";
    EXPECT_EQ(Pattern(hud.objects[1], 0x10003), int32_t(dealer.VisibleTotal() % 10));
    EXPECT_EQ(Pattern(hud.objects[7], 0x70003), 9) << "rank index 8 + 1";
    hud.Drop(bj::kHudTotals | bj::kHudUpCard);
    hud.Update();
    EXPECT_EQ(hud.raiseWord & (bj::kHudTotals | bj::kHudUpCard), 0u);
    // The two displays leave in different ways: the total plays its leaving animation, while the
    // up card simply stops playing.
    EXPECT_EQ(hud.objects[13]->m_animId, 2);
    EXPECT_FALSE(hud.objects[7]->IsPlaying());
}

TEST_F(BlackjackHud, TalliesTakeTheirAnchorsInTurnUntilDroppedAndStopAtTheirLimits) {
    Ready();
    float x[3] = {};
    // Raising the same request again without a drop starts a further tally instead of replaying
    // the last one: counts 0, 1 and 2 go to slots 35, 36 and 37, and nextScoreTally moves up by
    // one each time.
    for (uint32_t count = 0; count < 3; ++count) {
        hud.SetScore(1, count);
        hud.Raise(bj::kHudDuelScore);
        hud.Update();
        x[count] = hud.objects[35 + count]->m_x;
        EXPECT_EQ(hud.objects[35 + count]->m_animId, 0) << count;
    }
    EXPECT_EQ(hud.nextScoreTally, 3u);
    // Win anchors 0xF0200, 0xF0500, 0xF0600: groups 2, 5 and 6.
    EXPECT_LT(x[0], x[1]);
    // The groups lie 100 apart, so the three anchors are 200, 500 and 600 along x. The exact gap
    // of 100 between the last two rules out groups 3 and 4 for the middle tally.
    EXPECT_LT(x[1], x[2]);
    EXPECT_FLOAT_EQ(x[2] - x[1], 100.0f) << "the third win takes 0xF0600";
    // Only score counts 0 to 2 have an anchor. A count of 3 must use up no slot, so nextScoreTally
    // stays at 3 although the request is raised.
    hud.SetScore(1, 3);
    hud.Raise(bj::kHudDuelScore);
    hud.Update();
    EXPECT_EQ(hud.nextScoreTally, 3u) << "a score count of 3 has no anchor";
    hud.Drop(bj::kHudDuelScore);
    hud.Update();
    EXPECT_EQ(hud.nextScoreTally, 0u);
    for (int i = 35; i < 38; ++i) EXPECT_EQ(hud.objects[i]->m_animId, 2) << i;
    // The counter is set directly to its limit. Slots 35 to 40 hold six tallies, so at 6 there is
    // no slot left, and a raise must leave the counter alone even with a score count that has an
    // anchor.
    hud.nextScoreTally = 6;
    hud.SetScore(2, 0);
    hud.Raise(bj::kHudDuelScore);
    hud.Update();
    EXPECT_EQ(hud.nextScoreTally, 6u) << "six tallies at most";
}

TEST_F(BlackjackHud, SavingDropsEveryShownRequestAndRestoringRaisesThemAgain) {
    Ready();
    hud.Raise(bj::kHudBetting | bj::kHudDealing | bj::kHudTotals);
    hud.Update();
    hud.SaveAndDropAll();
    // Saving clears the request bits at once, but the objects start to leave only with the next
    // Update. Restoring works the same way: bits first, animation 0 one Update later.
    EXPECT_EQ(hud.IsShown(bj::kHudAllRequests), 0u);
    hud.Update();
    EXPECT_EQ(hud.objects[5]->m_animId, 2);
    EXPECT_EQ(hud.objects[2]->m_animId, 2);
    hud.RestoreAll();
    EXPECT_EQ(hud.IsShown(bj::kHudBetting | bj::kHudDealing | bj::kHudTotals), bj::kHudBetting | bj::kHudDealing | bj::kHudTotals);
    hud.Update();
    EXPECT_EQ(hud.objects[5]->m_animId, 0);
    // Hiding is separate from the requests: the object raised just before gets its hidden flag,
    // and ShowAll clears that flag again without any new Raise.
    hud.HideAll();
    EXPECT_TRUE(hud.objects[5]->IsHidden());
    EXPECT_EQ(hud.AllHidden(), 1u);
    // The second popup slot and the later duel tallies are plays of layout A's objects of their own: they hide too.
    for (int32_t i : {32, 34, 36, 37, 38, 39, 40}) {
        ASSERT_NE(hud.objects[i], nullptr) << i;
        EXPECT_TRUE(hud.objects[i]->IsHidden()) << i;
    }
    hud.ShowAll();
    EXPECT_FALSE(hud.objects[5]->IsHidden());
    for (int32_t i : {32, 34, 36, 37, 38, 39, 40}) EXPECT_FALSE(hud.objects[i]->IsHidden()) << i;
}

TEST_F(BlackjackHud, TheResultBannerRestartsItsObjectsAndEndsAfterObjectFoursAnimation) {
    Ready();
    struct Case {
        uint32_t kind;
        std::vector<int> objects;
    };
    for (const Case& c : {Case{0, {21, 24}}, Case{1, {22}}, Case{2, {27}}}) {
        // The objects are hidden beforehand so that the checks below prove ShowResult and Update
        // bring them back, not merely that they were visible all along.
        for (int i : c.objects) hud.objects[i]->SetHidden(1);
        hud.ShowResult(c.kind);
        hud.Update();
        for (int i : c.objects) {
            EXPECT_FALSE(hud.objects[i]->IsHidden()) << c.kind;
            EXPECT_TRUE(hud.objects[i]->IsPlaying()) << c.kind;
        }
        // Counting starts at 1 because one Update has already run for this banner, so n is the
        // number of the update on which the request clears. The cap of 100 ends the loop if it
        // never does.
        int32_t n = 1;
        while (hud.IsShown(bj::kHudBanner) != 0 && n < 100) {
            hud.Update();
            ++n;
        }
        EXPECT_EQ(n, 10) << "object 4's animation is 10 frames";
    }
}

// The duel title, the course banner's second part and the result banners wait, held at the start of their
// animation, until they are raised; raising one sets its time running and leaves the others still.
TEST_F(BlackjackHud, TheTitleAndBannersStayHeldUntilRaisedAndPlayOnceRaised) {
    Ready();
    // Both conditions are needed: the held flag alone would pass for an object that had already
    // moved on, and a time of zero alone for one that is free to run.
    auto still = [&](int i) {
        CSEObj* o = hud.objects[i];
        return (o->m_flags & kCseHeld) != 0 && o->m_time == 0.0f;
    };
    zelk_test::CseProjects::Frames(3);
    // Slots 17 to 30 are all of layouts B and C. They must be visible yet unmoved after three
    // frames, so the waiting is done by holding them, not by hiding them.
    for (int i = 17; i <= 30; ++i) {
        EXPECT_FALSE(hud.objects[i]->IsHidden()) << i;
        EXPECT_TRUE(still(i)) << i << " played before it was raised";
    }
    struct Case {
        const char* raise;
        std::vector<int> plays;
    };
    const Case kCases[] = {{"the won banner", {21, 24}}, {"the duel title", {17}}, {"the course banner", {20}},
                           {"the lost banner", {22}}, {"the tied banner", {27}}};
    // Gathers the objects raised so far across the cases. Those may be in any state; every other
    // slot from 17 to 30 must still be held at time zero after each new raise.
    std::vector<int> raised;
    for (const Case& c : kCases) {
        const std::string r = c.raise;
        if (r == "the duel title") hud.StartDuelTitle();
        else if (r == "the course banner") hud.ShowCourse(1, bj::kHudCourse);
        else hud.ShowResult(r == "the won banner" ? 0 : r == "the lost banner" ? 1 : 2);
        hud.Update();
        zelk_test::CseProjects::Frames(3);
        raised.insert(raised.end(), c.plays.begin(), c.plays.end());
        for (int i : c.plays) {
            EXPECT_EQ(hud.objects[i]->m_flags & kCseHeld, 0u) << c.raise << " " << i;
            EXPECT_GT(hud.objects[i]->m_time, 0.0f) << c.raise << " " << i;
        }
        for (int i = 17; i <= 30; ++i) {
            const bool wasRaised = std::find(raised.begin(), raised.end(), i) != raised.end();
            EXPECT_TRUE(wasRaised || still(i)) << c.raise << " " << i;
        }
    }
    // The title was started in the second of five cases, so four cases of three frames each, 12 in
    // all, have passed: enough for its 10-frame animation.
    EXPECT_EQ(hud.DuelTitleDone(), 1) << "the raised title ran to its end";
}

// ---- layouts that hold more or fewer objects than the table knows

TEST(BlackjackHudLayouts, OnlyTheKnownObjectsAreStoredAndMissingOnesAreSkipped) {
    struct Case {
        int a, b, c;
    };
    // The first case has more objects than the table's 17, 4 and 10, the second fewer. A plain
    // TEST is used because the fixture's project counts are fixed.
    for (const Case& k : {Case{20, 6, 12}, Case{10, 2, 3}}) {
        CActionManager manager;
        g_pActionManager = &manager;
        {
            zelk_test::CseProjects projects{HudProjects(k.a, k.b, k.c)};
            bj::CSeatRing ring;
            ring.Build();
            bj::CPlayer human{0};
            ring.Seat(&human, 2);
            bj::CDealer dealer;
            dealer.CreateHand();
            bj::CBJTableHud hud;
            ASSERT_EQ(hud.CreateLayouts(), 1);
            hud.SetSeats(&ring);
            hud.SetDealer(&dealer);
            for (int i = 0; i < 5 && hud.IsReady() == 0; ++i) zelk_test::CseProjects::Pump();
            ASSERT_EQ(hud.IsReady(), 1) << k.a;
            if (k.a >= 17) {
                EXPECT_EQ(hud.objects[16], hud.layoutA->GetObj(16));
                // A surplus object must not push the later layouts along: B still begins at slot
                // 17 and C at 21, whatever A holds.
                EXPECT_EQ(hud.objects[17], hud.layoutB->GetObj(0)) << "A's 18th object is not stored";
                EXPECT_EQ(hud.objects[21], hud.layoutC->GetObj(0));
                EXPECT_EQ(hud.objects[30], hud.layoutC->GetObj(9));
                EXPECT_NE(hud.objects[40], nullptr);
            } else {
                // With 10, 2 and 3 objects the filled slots end at 9, 18 and 23, so 12, 19 and 24
                // are among the empty ones. Extra plays depend on their source object in A: those
                // whose source is beyond slot 9 are null too.
                for (int i : {12, 15, 16, 19, 20, 24, 30, 31, 32, 35, 36, 40}) EXPECT_EQ(hud.objects[i], nullptr) << i;
                EXPECT_NE(hud.objects[34], nullptr) << "A has an object 6";
            }
            // Every display runs over whatever objects exist.
            hud.Raise(bj::kHudAllRequests & ~(bj::kHudPopup21 | bj::kHudPopupBust));
            for (int i = 0; i < 3; ++i) hud.Update();
            hud.Drop(bj::kHudAllRequests);
            hud.Update();
            // The duel title ends with its animation (10 frames of the layouts' own pass).
            hud.StartDuelTitle();
            // Asked before any layout frame has run, so the answer must be no. Later the same call
            // reports the end, and the title is then no longer playing.
            EXPECT_EQ(hud.DuelTitleDone(), 0) << k.b;
            zelk_test::CseProjects::Frames(12);
            EXPECT_EQ(hud.DuelTitleDone(), 1) << k.b;
            EXPECT_FALSE(hud.objects[17]->IsPlaying()) << "stopped once done";
            hud.Draw();
        }
        g_pActionManager = nullptr;
    }
}

TEST(BlackjackHudText, AmountsArePlacedIntoTheTemplateAsTextNeverAsAFormat) {
    char text[64];
    const int saved = g_LanguageIndex;
    struct Case {
        int language;
        int32_t value;
        const char* want;
    };
    // No template table is loaded, so the bare number comes out. Language 3 groups the digits,
    // language 0 does not, and a negative amount keeps its sign.
    for (const Case& c : {Case{0, 1500, "1500"}, Case{3, 1500, "1,500"}, Case{0, -200, "-200"}}) {
        g_LanguageIndex = c.language;
        bj::FormatHudAmount(text, sizeof text, c.value);
        EXPECT_STREQ(text, c.want) << c.value;
    }
    g_LanguageIndex = saved;
}

// ---- the win/lose panel's texts

// What the font printed for the panel: the label texts of the bound text table (else the built-in ones) and
// each amount through the message table's template (else as the bare number), each at its own node.
TEST_F(BlackjackHud, TheWinLosePanelPrintsItsLabelsAndAmountsAtTheirNodes) {
    CFont font;
    g_pFont = &font;
    Ready();
    const int savedLanguage = g_LanguageIndex;
    struct Print {
        uint32_t node;
        std::string text;
    };
    struct Case {
        const char* what;
        bool boundTexts;
        const char* amountTemplate;  // row 1, column 110 of db table 14; null: no table loaded
        int language;
        int32_t mode;
        std::vector<Print> want;
    };
    // The expected prints are in drawing order, since record k is compared with entry k. The total
    // is stake plus net, 300 + 1200 = 1500. Duel mode prints just a label and the net amount, so
    // it expects two records instead of six.
    const Case cases[] = {
        {"built-in labels, bare amounts", false, nullptr, 0, bj::BJ_MODE_NORMAL,
         {{0xE0207, "BET"}, {0xE0201, "300"}, {0xE0202, "配当"}, {0xE0208, "1200"}, {0xE0203, "合計"}, {0xE0204, "1500"}}},
        {"bound labels, templated amounts", true, "${value} chips", 0, bj::BJ_MODE_CHALLENGE,
         {{0xE0207, "Stake"}, {0xE0201, "300 chips"}, {0xE0202, "Paid"}, {0xE0208, "1200 chips"}, {0xE0203, "Total"},
          {0xE0204, "1500 chips"}}},
        {"templated amounts with separators", false, "${value} chips", 3, bj::BJ_MODE_NORMAL,
         {{0xE0207, "BET"}, {0xE0201, "300 chips"}, {0xE0202, "配当"}, {0xE0208, "1,200 chips"}, {0xE0203, "合計"},
          {0xE0204, "1,500 chips"}}},
        {"duel, built-in label", false, "${value} chips", 0, bj::BJ_MODE_DUEL, {{0xE0206, "獲得"}, {0xE0205, "1200 chips"}}},
        {"duel, bound label", true, nullptr, 0, bj::BJ_MODE_DUEL, {{0xE0206, "Won"}, {0xE0205, "1200"}}},
    };
    for (const Case& c : cases) {
        // Both optionals live for one pass of the loop, so bound labels or a template from one
        // case are gone before the next, which may expect the built-in ones.
        std::optional<zelk_test::BoundBlackjackTexts> texts;
        if (c.boundTexts) texts.emplace();
        std::optional<zelk_test::ScopedDbTextTables> table14;
        if (c.amountTemplate != nullptr) {
            table14.emplace(zelk_test::DbTextCells{{{1, 110}, c.amountTemplate}});
            ASSERT_TRUE(table14->Ready()) << c.what;
        }
        g_LanguageIndex = c.language;
        bj::BJMode = c.mode;
        bj::BJRoundStake = 300;
        bj::BJRoundNet = 1200;
        hud.Raise(bj::kHudWinLosePanel);
        hud.Update();
        EXPECT_EQ(hud.objects[14]->m_animId, 0) << c.what;
        hud.Draw();
        EXPECT_EQ(font.m_prints, 0) << "nothing while the panel is coming in: " << c.what;
        // The layout's resting animation follows the appearance.
        hud.objects[14]->SetAnim(1, 0);
        hud.Draw();
        ASSERT_EQ(font.m_prints, int32_t(c.want.size())) << c.what;
        for (size_t k = 0; k < c.want.size(); ++k) {
            // Example: 0xE0207 gives group 2 and node 7, so the print is expected at x = 200, y =
            // 50 + 7 * 10 = 120.
            const CFont::PrintRecord& r = font.m_recent[k];
            EXPECT_STREQ(r.text, c.want[k].text.c_str()) << c.what << " #" << k;
            // Group (node >> 8 & 0xFF) at x = 100 per group, y = 50; node (node & 0xFF) 10 per number below it.
            EXPECT_EQ(r.x, int32_t(100 * ((c.want[k].node >> 8) & 0xFF))) << c.what << " #" << k;
            EXPECT_EQ(r.y, int32_t(50 + 10 * (c.want[k].node & 0xFF))) << c.what << " #" << k;
        }
        // Cleared for the next case, which again expects a count of zero during the appearance and
        // reads the records from index 0.
        font.m_prints = 0;
        hud.Drop(bj::kHudWinLosePanel);
        hud.Update();
    }
    g_LanguageIndex = savedLanguage;
    bj::BJMode = bj::BJ_MODE_NORMAL;
    bj::BJRoundStake = bj::BJRoundNet = 0;
    // The font is a local object, so the global pointer to it has to be cleared before the
    // function returns.
    g_pFont = nullptr;
}

// The limits panel prints the table's limits and the player panel the human's name, held chips and stake (bet
// plus extra stake), each at its node and only while resting; numbers take separators in language 3.
TEST_F(BlackjackHud, TheLimitsAndPlayerPanelsPrintTheLimitsAndTheHumansNameChipsAndStake) {
    CFont font;
    g_pFont = &font;
    Ready();
    const int savedLanguage = g_LanguageIndex;
    const int32_t savedLimits[2] = {bj::BJMinimumBet, bj::BJMaximumBet};
    bj::BJMinimumBet = 100;
    bj::BJMaximumBet = 5000;
    human.SetName("Seat Two");
    human.chips.held = 12500;
    // Bet and extra are equal, so a panel that left one out would print 300 instead of the
    // expected 600.
    human.chips.bet = 300;
    human.chips.extra = 300;
    struct Print {
        uint32_t node;
        const char* text;
    };
    struct Case {
        int language;
        std::vector<Print> want;
    };
    // The betting panel's two limits come before the dealing panel's three texts, and chips (node
    // 3) before stake (node 2). Only numbers of four digits or more change between the languages.
    const Case cases[] = {
        {0, {{0x50001, "100"}, {0x50002, "5000"}, {0x20001, "Seat Two"}, {0x20003, "12500"}, {0x20002, "600"}}},
        {3, {{0x50001, "100"}, {0x50002, "5,000"}, {0x20001, "Seat Two"}, {0x20003, "12,500"}, {0x20002, "600"}}},
    };
    for (const Case& c : cases) {
        g_LanguageIndex = c.language;
        hud.Raise(bj::kHudBetting | bj::kHudDealing);
        hud.Update();
        hud.Draw();
        EXPECT_EQ(font.m_prints, 0) << "nothing while the panels come in";
        hud.objects[5]->SetAnim(1, 0);
        hud.objects[2]->SetAnim(1, 0);
        hud.Draw();
        ASSERT_EQ(font.m_prints, int32_t(c.want.size())) << c.language;
        for (size_t k = 0; k < c.want.size(); ++k) {
            const CFont::PrintRecord& r = font.m_recent[k];
            EXPECT_STREQ(r.text, c.want[k].text) << c.language << " #" << k;
            EXPECT_EQ(r.x, int32_t(100 * ((c.want[k].node >> 8) & 0xFF))) << c.language << " #" << k;
            EXPECT_EQ(r.y, int32_t(50 + 10 * (c.want[k].node & 0xFF))) << c.language << " #" << k;
        }
        font.m_prints = 0;
        hud.Drop(bj::kHudBetting | bj::kHudDealing);
        hud.Update();
        // The panels were resting and printing a moment ago; after the drop a single Update is
        // enough to silence them, before the leaving animation has had time to play.
        hud.Draw();
        EXPECT_EQ(font.m_prints, 0) << "nothing once they leave";
    }
    g_LanguageIndex = savedLanguage;
    bj::BJMinimumBet = savedLimits[0];
    bj::BJMaximumBet = savedLimits[1];
    g_pFont = nullptr;
}

}  // namespace

namespace {

// Raised panels come in and then rest by themselves: once its appearance has played, each panel prints its texts
// (the table limits, the human's name, chips and stake, the win/lose labels and amounts) without anyone choosing
// its resting animation, and stops printing once it has left.
TEST_F(BlackjackHud, RaisedPanelsRestAfterTheirAppearanceAndThenPrint) {
    CFont font;
    g_pFont = &font;
    Ready();
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 0;
    const int32_t savedLimits[2] = {bj::BJMinimumBet, bj::BJMaximumBet};
    bj::BJMinimumBet = 100;
    bj::BJMaximumBet = 5000;
    // Normal mode matters for the win/lose panel, which prints six texts there but only two in a
    // duel.
    bj::BJMode = bj::BJ_MODE_NORMAL;
    human.SetName("Seat Two");
    struct Case {
        uint32_t bit;
        int32_t object;
        int32_t prints;
        const char* text;  // one of the texts it prints
    };
    const Case cases[] = {
        {bj::kHudBetting, 5, 2, "5000"},
        {bj::kHudDealing, 2, 3, "Seat Two"},
        {bj::kHudWinLosePanel, 14, 6, "BET"},
    };
    for (const Case& c : cases) {
        font.m_prints = 0;
        hud.Raise(c.bit);
        hud.Update();
        hud.Draw();
        EXPECT_EQ(font.m_prints, 0) << "nothing while the panel comes in: " << c.object;
        // Fifteen frames outlast the 10-frame appearance. The HUD is not updated in between, so
        // the change to animation 1 must happen while the layouts run their own frames.
        zelk_test::CseProjects::Frames(15);
        EXPECT_EQ(hud.objects[c.object]->m_animId, 1) << c.object;
        hud.Draw();
        ASSERT_EQ(font.m_prints, c.prints) << c.object;
        bool found = false;
        // The text may be at any position: this test checks that the panel prints at all, while
        // order and place are left to the tests that set the resting animation themselves.
        for (int32_t k = 0; k < c.prints; ++k) found = found || std::strcmp(font.m_recent[k].text, c.text) == 0;
        EXPECT_TRUE(found) << c.object << " " << c.text;
        font.m_prints = 0;
        hud.Drop(c.bit);
        hud.Update();
        zelk_test::CseProjects::Frames(15);
        hud.Draw();
        EXPECT_EQ(font.m_prints, 0) << "nothing once it has left: " << c.object;
    }
    g_LanguageIndex = savedLanguage;
    bj::BJMinimumBet = savedLimits[0];
    bj::BJMaximumBet = savedLimits[1];
    g_pFont = nullptr;
}

}  // namespace
