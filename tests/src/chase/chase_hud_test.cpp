/*
 * Drives a chase HUD built on a test layout and checks the outcome on the layout objects
 * themselves: their animation ids, positions and node flags. The fixture publishes the action
 * manager and the font through globals, creates the HUD and pumps the layout projects, after which
 * the HUD reports itself ready. Tests then call the HUD and read its objects by number through Obj
 * and their nodes through Frame and NodeHidden. Where a later stage of an animation is needed, a
 * test sets it by hand with SetAnim instead of running frames.
 */
#include "src/chase/chase_hud.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/action/action_manager.h"
#include "src/chase/chase_screens.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "tests/support/chase_hud_layout.h"
#include "tests/support/cse_projects.h"

namespace {

using zelk_test::ChaseHudNodeX;
using zelk_test::ChaseHudNodeY;

class ChaseHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
    }
    void TearDown() override {
        // The HUD goes first, while the manager, the font and both globals are still there.
        // DestroyAll runs before the globals are cleared, so that actions being destroyed can
        // still reach them.
        hud.reset();
        manager.DestroyAll();
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // A HUD of a chase mode whose layout has been set up.
    ChaseHud& Ready(int32_t mode = 1) {
        // A second call in the same test replaces the HUD, so the reference returned by the first
        // call dangles from here on.
        hud = std::make_unique<ChaseHud>();
        hud->chaseMode = mode;
        // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a
        // function that returns a reference. A failure here does not stop the test.
        EXPECT_TRUE(hud->Create());
        zelk_test::CseProjects::Pump();
        EXPECT_TRUE(hud->IsReady());
        return *hud;
    }
    CSEObj* Obj(int32_t n) { return hud->GetObject(n); }
    // Gives the frame a node is frozen on, or -1 if the node is missing or not frozen. A match
    // with 0.0 therefore also proves that the node exists and is frozen.
    static float Frame(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
    }
    // A missing node reads as not hidden, so only a true result proves that the node exists.
    static bool NodeHidden(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    // The protagonist's chase action with its escape flag.
    void Hodan(uint32_t escape) {
        auto* h = dynamic_cast<CActionChaseHodan*>(CreateAction(kActionChaseHodanId, nullptr));
        // ASSERT leaves this helper only; the calling test carries on.
        ASSERT_NE(h, nullptr);
        h->escapeFlag = escape;
    }

    CActionManager manager;
    CFont font;
    zelk_test::CseProjects projects{zelk_test::ChaseHudProjects()};
    std::unique_ptr<ChaseHud> hud;
};

TEST_F(ChaseHudTest, SetUpPutsEveryObjectOnItsHideAnimationAndTheModeChoosesThePlayerBadge) {
    ChaseHud& h = Ready(1);
    for (int32_t i = 0; i < kChaseHudObjects; ++i) {
        EXPECT_EQ(Obj(i)->m_animId, 4) << i;
        EXPECT_FALSE(Obj(i)->IsPlaying()) << i;
    }
    EXPECT_EQ(h.GetPlayerObject(), 2);
    EXPECT_EQ(h.GetTemplateObject(), 3);
    // Badge 0 is made of layout objects 3 and 6 themselves, while badge 1 has a main object of its
    // own.
    EXPECT_EQ(h.badges[0].main, Obj(3));
    EXPECT_EQ(h.badges[0].sub, Obj(6));
    ASSERT_NE(h.badges[1].main, nullptr);
    EXPECT_NE(h.badges[1].main, Obj(3));
    EXPECT_TRUE(h.badges[29].sub->IsHidden());
    ChaseHud& escape = Ready(2);  // an escape swaps the two roles
    EXPECT_EQ(escape.GetPlayerObject(), 3);
    EXPECT_EQ(escape.GetTemplateObject(), 2);
}

TEST_F(ChaseHudTest, RequestsWaitForTheLayoutAndAShowThenHideInOneFrameRunsBoth) {
    hud = std::make_unique<ChaseHud>();
    hud->RequestShow(kChaseHudWeaponHint, true);  // before the layout exists: pending
    EXPECT_EQ(hud->GetShowRequests(), kChaseHudWeaponHint);
    hud->Create();
    zelk_test::CseProjects::Pump();
    // Passing false leaves the hide pending until Update. The early show is pending too, so a
    // single Update has to handle both, the show first.
    hud->RequestHide(kChaseHudWeaponHint, false);
    EXPECT_EQ(hud->GetSettled() & kChaseHudWeaponHint, 0u);  // clear while its hide is pending
    hud->Update();
    EXPECT_EQ(hud->GetShowRequests(), 0u);
    EXPECT_EQ(hud->GetHideRequests(), 0u);
    EXPECT_NE(hud->GetSettled() & kChaseHudWeaponHint, 0u);
    EXPECT_FALSE(Obj(11)->IsHidden());  // shown: un-hidden and played in
    EXPECT_EQ(Obj(11)->m_animId, 4);    // then played out in the same update
    EXPECT_TRUE(Obj(11)->IsPlaying());
}

TEST_F(ChaseHudTest, CancelHideDropsOnlyPendingHides) {
    ChaseHud& h = Ready();
    h.RequestHide(kChaseHudTimer | kChaseHudPanel, false);
    // The return value is the set of hides that was pending before the call, which is why the call
    // that does cancel the timer returns the same mask.
    EXPECT_EQ(h.CancelHide(kChaseHudTrack), kChaseHudTimer | kChaseHudPanel);  // not pending: nothing changes
    EXPECT_EQ(h.GetHideRequests(), kChaseHudTimer | kChaseHudPanel);
    EXPECT_EQ(h.GetSettled() & kChaseHudTrack, 0u);
    EXPECT_EQ(h.CancelHide(kChaseHudTimer), kChaseHudTimer | kChaseHudPanel);
    EXPECT_EQ(h.GetHideRequests(), kChaseHudPanel);
    // A cancelled hide makes the element count as settled again, without an Update.
    EXPECT_NE(h.GetSettled() & kChaseHudTimer, 0u);
}

TEST_F(ChaseHudTest, TheTimerShowsMinutesSecondsAndHundredths) {
    ChaseHud& h = Ready();
    struct Case {
        uint32_t frames;
        float digits[6];
    };
    // Sixty frames make a second, and the digits run from node 7 (tens of minutes) to node 12.
    // 3661 frames are 61 seconds and one frame: 01, 01, and 1/60 s cut to 01 hundredths. 359999
    // ends on 59 frames, 59/60 s, which gives 98.
    const Case cases[] = {
        {216000, {6, 0, 0, 0, 0, 0}},  // sixty minutes, not wrapped
        {359999, {9, 9, 5, 9, 9, 8}},
        {400000, {9, 9, 5, 9, 9, 8}},  // past the limit shows the limit
        {3661, {0, 1, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        h.SetTime(c.frames);
        for (uint32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Frame(Obj(0), 7 + i), c.digits[i]) << c.frames << " node " << 7 + i;
    }
    h.ShowTime(false);
    for (uint32_t node = 7; node <= 12; ++node) EXPECT_TRUE(NodeHidden(Obj(0), node));
    h.ShowTime(true);
    EXPECT_FALSE(NodeHidden(Obj(0), 9));
}

TEST_F(ChaseHudTest, IntroShowPlacesTheTimerAndThePlayerBadgeAtTheirNodes) {
    ChaseHud& h = Ready();
    // With true and a ready layout the show takes effect inside the call; no Update runs before
    // the checks.
    h.RequestShow(kChaseHudTimer, true);
    EXPECT_FALSE(Obj(0)->IsHidden());
    EXPECT_EQ(Obj(0)->m_animId, 0);
    EXPECT_FLOAT_EQ(Obj(0)->m_x, ChaseHudNodeX(9, 0));  // node 0 of object 9
    h.ShowAll();
    EXPECT_EQ(Obj(8)->m_animId, 0);
    EXPECT_EQ(Obj(1)->m_animId, 0);
    CSEObj* p = Obj(h.GetPlayerObject());
    EXPECT_EQ(p->m_animId, 0);
    EXPECT_FLOAT_EQ(p->m_x, ChaseHudNodeX(1, 11));
    EXPECT_FLOAT_EQ(p->m_y, ChaseHudNodeY(0, 11));
    // Node ids here hold one number above the low byte and another in it: 2 << 8 | 1 is 513.
    EXPECT_TRUE(NodeHidden(p, 2u << 8 | 1));  // P1 hidden, P2 shown on frame 0
    EXPECT_FALSE(NodeHidden(p, 2u << 8 | 2));
    EXPECT_FLOAT_EQ(Frame(p, 2u << 8 | 2), 0.0f);
    h.HideAll(true);
    EXPECT_EQ(Obj(8)->m_animId, 4);
    EXPECT_EQ(Obj(1)->m_animId, 4);
    EXPECT_EQ(p->m_animId, 4);
}

TEST_F(ChaseHudTest, BadgesAllocateShowMoveAlongTheTrackAndTakeValuesWhileRunning) {
    ChaseHud& h = Ready();
    // Indices come out in rising order, -1 means that none is left, and a freed index can be
    // handed out again.
    for (int32_t i = 0; i < kChaseHudBadges; ++i) EXPECT_EQ(h.AllocMarker(), i);
    EXPECT_EQ(h.AllocMarker(), -1);
    EXPECT_FALSE(h.FreeMarker(-1));
    EXPECT_TRUE(h.FreeMarker(4));
    EXPECT_EQ(h.AllocMarker(), 4);
    h.ShowMarker(-1);  // nothing
    h.ShowMarker(4);
    ChaseHud::Badge& b = h.badges[4];
    EXPECT_TRUE(b.shown);
    EXPECT_FLOAT_EQ(b.sub->m_x, ChaseHudNodeX(1, 12));
    EXPECT_EQ(b.sub->m_priority, 0xFFFF);
    EXPECT_EQ(b.main->m_priority, 61440);
    // The main object is placed relative to the sub object, so it has to move whenever the sub
    // object does.
    EXPECT_FLOAT_EQ(b.main->m_x, b.sub->m_x + ChaseHudNodeX(6, 2));  // node 2 of the sub object
    h.SetBadgePosition(0.5f, 4);
    // Halfway along, the badge is 148 units from node 13 in y and keeps that node's x, so the
    // track runs along y.
    EXPECT_FLOAT_EQ(b.sub->m_y, ChaseHudNodeY(0, 13) + 148.0f);
    EXPECT_FLOAT_EQ(b.sub->m_x, ChaseHudNodeX(1, 13));
    // Values reach the layout only while the badge plays its run animation.
    h.SetMarkerLevel(4, 0.3f, false, 1);
    EXPECT_FLOAT_EQ(b.main->m_speed, 1.0f);
    // Showing the badge did not put it on animation 1, so the test selects the run animation
    // itself.
    b.main->SetAnim(1, 0);
    h.SetMarkerLevel(4, 0.3f, false, 1);
    EXPECT_FLOAT_EQ(b.main->m_speed, 0.3f);
    EXPECT_TRUE(NodeHidden(b.main, 3u << 8 | 1));
    EXPECT_FALSE(NodeHidden(b.main, 3u << 8 | 2));
    EXPECT_FLOAT_EQ(Frame(b.main, 3u << 8 | 2), 10.0f);  // on its last frame
    h.SetMarkerLevel(4, 0.5f, false, 7);  // another side: the speed only
    EXPECT_FLOAT_EQ(b.main->m_speed, 0.5f);
    EXPECT_FALSE(NodeHidden(b.main, 3u << 8 | 2));
    h.HideMarker(4);
    EXPECT_FALSE(b.shown);
    EXPECT_EQ(b.main->m_animId, 4);
    // Hiding also puts the first side node back on frame 0, undoing the choice made by
    // SetMarkerLevel.
    EXPECT_FLOAT_EQ(Frame(b.main, 3u << 8 | 1), 0.0f);
}

TEST_F(ChaseHudTest, TheTrackBarTurnsAtTwoThirdsOnlyInTheProtagonistsOwnChase) {
    ChaseHud& h = Ready();
    h.RequestShow(kChaseHudTrack, true);
    h.AllocMarker();
    h.SetBadgePosition(0.9f, 0);
    EXPECT_EQ(Obj(1)->m_animId, 0);  // no protagonist chase action: no turn
    Hodan(0);
    // The turn is decided inside SetBadgePosition, so the same 0.9 must be sent again once the
    // action exists. The first call did not use up the crossing.
    h.SetBadgePosition(0.9f, 0);
    EXPECT_EQ(Obj(1)->m_animId, 2);
    EXPECT_TRUE(h.GetBarFlag());
    h.SetBadgePosition(0.95f, 0);  // once per crossing
    EXPECT_EQ(Obj(1)->m_animId, 2);
    h.SetBadgePosition(0.1f, 0);
    EXPECT_EQ(Obj(1)->m_animId, 1);
    EXPECT_FALSE(h.GetBarFlag());
}

TEST_F(ChaseHudTest, CaptionsPrintWhileTheGaugePanelShowsInTheOrderOfTheChaseSide) {
    ChaseHud& h = Ready();
    h.SetCaption(0, "first");
    h.SetCaption(1, "second");
    Hodan(1);
    const int32_t before = font.m_prints;
    h.DrawCaptions();
    EXPECT_EQ(font.m_prints, before);  // the panel is not shown
    EXPECT_FALSE(h.IsGaugePanelShown());
    h.RequestShow(kChaseHudGaugePanel, true);
    // Moves the panel on to its run animation, in which it counts as shown.
    Obj(8)->SetAnim(1, 0);
    EXPECT_TRUE(h.IsGaugePanelShown());
    h.DrawCaptions();
    ASSERT_EQ(font.m_prints, before + 2);
    // The font keeps its last eight prints in a ring indexed by the running count: with before at
    // 7, the two captions would be in entries 7 and 0.
    EXPECT_STREQ(font.m_recent[before % 8].text, "second");  // the escape side prints caption 1 first
    EXPECT_STREQ(font.m_recent[(before + 1) % 8].text, "first");
    float anchor[2];
    h.GetGaugeAnchor(true, anchor);
    EXPECT_FLOAT_EQ(anchor[0], ChaseHudNodeX(8, 8));
    h.GetGaugeAnchor(false, anchor);
    EXPECT_FLOAT_EQ(anchor[0], ChaseHudNodeX(8, 7));
    // A null caption is not printed.
    h.SetCaption(0, nullptr);
    h.DrawCaptions();
    // Two prints from the earlier draw plus one now: caption 1 still prints without caption 0.
    EXPECT_EQ(font.m_prints, before + 3);
}

TEST_F(ChaseHudTest, ObjectsAreActiveWhilePlayingAndTheHeatSignToggles) {
    ChaseHud& h = Ready();
    EXPECT_FALSE(h.IsObjectActive(13));  // stopped on its hide animation
    EXPECT_FALSE(h.IsObjectActive(14));
    // Restarting the hide animation at frame 0 makes the object active again; the animation id
    // alone does not decide it.
    Obj(13)->SetAnim(4, 0);
    EXPECT_TRUE(h.IsObjectActive(13));  // hide frames left
    Obj(13)->SetAnim(6, 0);
    EXPECT_TRUE(h.IsObjectActive(13));
    Obj(9)->SetAnim(8, 0);
    h.ToggleHeatSign();
    EXPECT_EQ(Obj(9)->m_animId, 1);
    h.ToggleHeatSign();
    EXPECT_EQ(Obj(9)->m_animId, 8);
}

TEST_F(ChaseHudTest, TheDamageFlashPlaysOverThePlayerBadgeAndThePanel) {
    ChaseHud& h = Ready();
    h.RequestShow(kChaseHudDamage, true);
    EXPECT_FALSE(Obj(7)->IsHidden());
    EXPECT_FLOAT_EQ(Obj(7)->m_x, ChaseHudNodeX(1, 11));
    h.ShowDamageFlash();
    CSEObj* p = Obj(h.GetPlayerObject());
    EXPECT_EQ(p->m_animId, 5);
    // Animation 1 is queued behind the flash, so the badge goes back to running without another
    // call.
    EXPECT_EQ(p->m_nextAnim, p->m_record->FindAnim(1));
    EXPECT_EQ(Obj(8)->m_animId, 7);
}

}  // namespace
