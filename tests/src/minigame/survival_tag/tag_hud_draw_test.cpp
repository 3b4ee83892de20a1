/*
 * Draws the HUD through the game manager and checks which animation each element ends up in, what
 * is printed and which quads come out. Small made-up layouts stand behind it: SetUp pumps them in,
 * marks the pictures and mail file as loaded, and requires the manager to be ready before a test
 * starts. Tests then change the hunters, orders, mails or timers and call Draw, which first
 * selects pass 22. The ambient fixture also installs an effect file manager, which has to be there
 * before the game is created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/effect_file_manager.h"
#include "src/file/file_mail.h"
#include "src/file/file_texture.h"
#include "src/scene/scene_pass.h"
#include "tests/src/minigame/survival_tag/tag_game_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/effect_element_writer.h"

namespace {

using namespace survival_tag;

// An element with the digit and gauge nodes and the four animations the HUD plays (enter, two shown
// variants, leave), each ten frames long.
zelk_test::CsbObjectSpec HudElement(const std::vector<int>& nodes) {
    zelk_test::CsbObjectSpec o = zelk_test::csb_tree(nodes);
    // The tree's own animations are dropped so that ids 0 to 3 are the only ones an element has.
    o.anims.clear();
    for (uint8_t id = 0; id < 4; ++id) o.anims.push_back(zelk_test::CsbAnimSpec{id, 0, 10, {}});
    return o;
}

// Each project is paired with the name it is served under. The HUD project needs three objects
// because the tests address its elements by index, and the timer project has a single object with
// six digit nodes.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> DrawLayouts() {
    zelk_test::CsbProjectSpec hud, timer, ranking;
    hud.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    timer.textures = ranking.textures = hud.textures;
    for (int i = 0; i < 3; ++i) hud.objects.push_back(HudElement({5, 6, 13}));
    timer.objects.push_back(HudElement({7, 8, 9, 10, 11, 12}));
    for (int i = 0; i < 3; ++i) ranking.objects.push_back(HudElement({11}));
    return {{"pjs_onigokko", hud}, {"pjs_timer", timer}, {"pjs_mg_net_ranking", ranking}};
}

class TagHudDraw : public zelk_test::TagGameTest {
protected:
    void SetUp() override {
        TagGameTest::SetUp();
        // The pumping is limited to five rounds, so a layout that never arrives fails the assert
        // below instead of hanging the test.
        for (int i = 0; i < 5 && m->resources->hud->IsReady() == 0; ++i) zelk_test::CseProjects::Pump();
        ASSERT_EQ(m->resources->hud->IsReady(), 1);
        // The pictures and the mail file as if they had arrived.
        m->resources->helpPicture->loaded = true;
        m->resources->mailFile->loaded = true;
        ASSERT_EQ(m->IsReady(), 1);
        hud = m->resources->hud;
    }
    void TearDown() override {
        SceneCameras.currentPass = savedPass;
        TagGameTest::TearDown();
    }
    void Draw() {
        SceneCameras.currentPass = 22;
        m->Draw();
    }
    // A missing object gives -9, which matches none of the animation ids 0 to 3, so a check fails
    // instead of following a null pointer.
    int32_t Anim(CSEObj* o) const { return o != nullptr ? o->m_animId : -9; }
    // Built together with the fixture object, so the layouts are already on offer when SetUp
    // creates the game.
    zelk_test::CseProjects projects{DrawLayouts()};
    CHud* hud = nullptr;
    int32_t savedPass = SceneCameras.currentPass;
};

// One chaser brings in the hunter counter, order 25 the gauge panel and not the picture panel, and
// the order timer the timer object.
TEST_F(TagHudDraw, ChasersOrdersAndAnUnreadMailDriveTheElements) {
    m->hunters->SetChasing(3, 1);
    m->orders->current = 25;  // a gauge order
    m->orders->active = 1;
    m->StartOrderTimer(3, 0);
    Draw();
    EXPECT_EQ(Anim(hud->Element(kElementHunters)), kAnimEnter);
    EXPECT_EQ(Anim(hud->Element(kElementGauge)), kAnimEnter);
    EXPECT_EQ(Anim(hud->Element(kElementPicture)), kAnimLeave);
    EXPECT_EQ(Anim(hud->TimerObject()), kAnimEnter);
    // The timer is already on screen; the hurry flag moves the same object from its enter
    // animation to the hurry one.
    m->hurry = 1;
    Draw();
    EXPECT_EQ(Anim(hud->TimerObject()), kAnimHurry);
    // A mail left unread hides the counter, the timer and the panels.
    ASSERT_EQ(m->mail->Queue(40), 1);
    // The mail has to be queued first; ShowNext then puts it up, and it counts as unread until its
    // read bit is set.
    m->mail->ShowNext();
    Draw();
    EXPECT_EQ(Anim(hud->Element(kElementHunters)), kAnimLeave);
    EXPECT_EQ(Anim(hud->TimerObject()), kAnimLeave);
    EXPECT_EQ(Anim(hud->Element(kElementGauge)), kAnimEnter) << "the panel follows the order, not the mail";
    // Not drawn outside pass 22.
    Read(40);
    // Mail 40 is read by now and no longer holds the counter back, so a counter still in its leave
    // animation shows that this draw was skipped.
    SceneCameras.currentPass = 10;
    m->Draw();
    EXPECT_EQ(Anim(hud->Element(kElementHunters)), kAnimLeave);
}

TEST_F(TagHudDraw, TheRankingCounterShowsOnlyInTheLongGameAfterTheFirstHelp) {
    ::CNetRankingBoard* counter = hud->ranking;
    ASSERT_TRUE(counter->Bind());
    CFont font;
    CFont* savedFont = g_pFont;
    // The local font records what is printed. The global pointer is given back before the font
    // goes out of scope.
    g_pFont = &font;
    m->rounds = 1;
    // Together with the one round above, this gives the running total of 42 expected on the panel.
    m->clearedInRound = 5;
    const struct {
        // The counter needs both a nonzero variant and no pending first help; the first two rows
        // each fail one of these conditions.
        int32_t variant, helpPending;
        bool shows;
    } cases[] = {{0, 0, false}, {1, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        // Puts the counter into the same state before each case, so the result does not depend on
        // the case before it.
        counter->Disappear(0, 1);
        counter->SetAnim(0, 2);
        m->variant = c.variant;
        m->firstHelpPending = c.helpPending;
        Draw();
        EXPECT_EQ(!counter->TestAnim(0, 0), c.shows) << c.variant << " " << c.helpPending;
        EXPECT_EQ(counter->IsOnScreen(0) && !hud->ranking->objects[0]->IsHidden(), c.shows);
        // Shown, the running total is printed once, on the first panel.
        EXPECT_EQ(font.m_prints, c.shows ? 1 : 0) << c.variant << " " << c.helpPending;
        // The recorded text is read only when something was printed.
        if (c.shows) { EXPECT_STREQ(font.m_recent[0].text, "42"); }
        font.m_prints = 0;
    }
    g_pFont = savedFont;
}

TEST_F(TagHudDraw, TheElementsWaitAtTheLastFrameOfTheirLeaveAnimation) {
    for (int32_t i = 0; i < kHudElements; ++i) {
        CSEObj* o = hud->Element(i);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->m_animId, kAnimLeave) << i;
        EXPECT_EQ(o->m_time, 10.0f) << i << ": the leave animation's last frame";
        // Waiting elements are stopped but not hidden as objects. The HUD counts them as not shown
        // because they stand at the end of the leave animation.
        EXPECT_FALSE(o->IsPlaying()) << i;
        EXPECT_FALSE(o->IsHidden()) << i;
        EXPECT_EQ(hud->IsShown(i), 0) << i;
    }
    // Nothing to show: a draw leaves them where they wait rather than playing their leave again.
    Draw();
    // A replayed leave animation would show as a time other than 10 or as a playing object.
    for (int32_t i = 0; i < kHudElements; ++i) {
        EXPECT_EQ(hud->Element(i)->m_time, 10.0f) << i;
        EXPECT_FALSE(hud->Element(i)->IsPlaying()) << i;
    }
}

TEST_F(TagHudDraw, AnElementIsHiddenByItsLeaveAnimationAndShownUntilItsLastFrame) {
    // (animation, time) → IsHidden mode 0, mode 1, IsShown; the animations are ten frames long
    const struct {
        int32_t anim;
        float time;
        // Mode 0 asks whether the leave animation is set, at whatever time. Mode 1 asks whether
        // the time is still at most 9, the last frame of ten counted from 0. An element is shown
        // unless it is leaving and past that frame: leave at 9.0 is shown, at 9.5 it is not, and
        // enter at 10.0 still is.
        int32_t leaving, beforeEnd, shown;
    } cases[] = {{kAnimLeave, 0.0f, 1, 1, 1},  {kAnimLeave, 9.0f, 1, 1, 1}, {kAnimLeave, 9.5f, 1, 0, 0},
                 {kAnimLeave, 10.0f, 1, 0, 0}, {kAnimEnter, 10.0f, 0, 0, 1}, {kAnimHurry, 0.0f, 0, 1, 1}};
    CSEObj* o = hud->Element(kElementGauge);
    for (const auto& c : cases) {
        o->SetAnim(c.anim, 0);
        // Written after SetAnim, so the case's time stands whatever SetAnim leaves there.
        o->m_time = c.time;
        EXPECT_EQ(hud->IsHidden(kElementGauge, 0), c.leaving) << c.anim << " " << c.time;
        EXPECT_EQ(hud->IsHidden(kElementGauge, 1), c.beforeEnd) << c.anim << " " << c.time;
        EXPECT_EQ(hud->IsShown(kElementGauge), c.shown) << c.anim << " " << c.time;
    }
}

TEST_F(TagHudDraw, APictureOrderDrawsItsPictureOnThePanel) {
    zelk_test::ScopedBatchList display;  // 16:9: layout sizes reach the list unmapped
    ASSERT_EQ(hud->LoadOrderPicture("onigokko_pic_31"), 1);
    // The request was made by the load above; filling in its result by hand spares the test a real
    // file.
    hud->orderPicture->loaded = true;
    hud->orderPicture->result = 1;
    hud->orderPicture->texture = 6;
    m->orders->current = 31;  // a picture order
    m->orders->active = 1;
    // The panel waits at the end of its leave animation: no picture yet.
    EXPECT_TRUE(zelk_test::CaptureTagQuads([&] { hud->DrawPicture(); }).empty());
    // A single draw both starts the panel's enter animation and draws the picture on it, with no
    // frame in between.
    std::vector<zelk_test::TagQuad> quads = zelk_test::CaptureTagQuads([&] { Draw(); });
    EXPECT_EQ(Anim(hud->Element(kElementPicture)), kAnimEnter);
    // The capture also holds the quads of the layouts, so the picture is picked out by its exact
    // size of 196 by 256.
    std::vector<zelk_test::TagQuad> pictures;
    for (const auto& q : quads)
        if (q.width == 196.0f && q.height == 256.0f) pictures.push_back(q);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].texture, uint16_t(6 + 1)) << "the list keeps handles from 1";
    // A picture still loading is not drawn.
    hud->orderPicture->loaded = false;
    for (const auto& q : zelk_test::CaptureTagQuads([&] { hud->DrawPicture(); }))
        EXPECT_FALSE(q.width == 196.0f && q.height == 256.0f);
}

// The ambient effect (event 27) fades while a hunter chases and plays on once none does; taking the stop
// back lets the slot's elements go, to be built again.
class TagHudAmbient : public TagHudDraw {
protected:
    void SetUp() override {
        // The manager and its records go in before the base SetUp, which creates the game and
        // already asks whether it is ready.
        EffectFileManagerSlot() = &effects;
        effects.StoreData(kEffectFileArchiveRow, 0, "", 0, "effect_always", true);
        const std::string file = zelk_test::write_effect_mep(
            {zelk_test::effect_cmn_element(1056, 0.0f, 100.0f, {zelk_test::effect_f32(1.0f)})});
        effects.StoreData(kEffectFileMepRow, kAmbientEvent, file.data(), uint32_t(file.size()), "event.mep", false);
        TagHudDraw::SetUp();
    }
    void TearDown() override {
        // The game is torn down while the effect manager is still installed; the slot is cleared
        // only afterwards.
        TagHudDraw::TearDown();
        EffectFileManagerSlot() = nullptr;
    }
    CEffectFileManager effects;
};

TEST_F(TagHudAmbient, AChaseStopsTheAmbientEffectAndItsEndTakesTheStopBack) {
    auto* events = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
    ASSERT_NE(events, nullptr);
    // IsReady does more than answer: with the event action now present, this call returns 0 and
    // starts the ambient event, and the second call returns 1.
    EXPECT_EQ(m->IsReady(), 0) << "the ambient effect starts first";
    ASSERT_TRUE(events->IsStarted(kAmbientEvent));
    ASSERT_EQ(m->IsReady(), 1);
    events->Trigger(kAmbientEvent);
    // The trigger alone is not enough here: the slot's element list is looked at after this
    // update.
    events->PostUpdate();
    ASSERT_NE(events->Slot(kAmbientEvent)->smallList, nullptr);
    m->hunters->SetChasing(0, 1);
    Draw();
    EXPECT_TRUE(events->IsStopping(kAmbientEvent));
    m->hunters->SetChasing(0, 0);
    Draw();
    EXPECT_FALSE(events->IsStopping(kAmbientEvent));
    EXPECT_EQ(events->Slot(kAmbientEvent)->smallList, nullptr) << "the slot's elements are let go";
    // The list was null just before, so a list found after this update is a newly built one.
    events->PostUpdate();
    EXPECT_TRUE(events->IsPlaying(kAmbientEvent)) << "the effect plays on";
    EXPECT_NE(events->Slot(kAmbientEvent)->smallList, nullptr);
}

}  // namespace
