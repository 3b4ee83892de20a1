#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/cse/layout.h"
#include "src/file/file_mail.h"
#include "src/file/file_texture.h"
#include "src/scene/scene_pass.h"
#include "tests/src/minigame/survival_tag/tag_game_fixture.h"
#include "tests/support/cse_projects.h"

namespace {

using namespace survival_tag;

// An element with the digit and gauge nodes and the four animations the HUD plays (enter, two shown
// variants, leave), each ten frames long.
zelk_test::CsbObjectSpec HudElement(const std::vector<int>& nodes) {
    zelk_test::CsbObjectSpec o = zelk_test::csb_tree(nodes);
    o.anims.clear();
    for (uint8_t id = 0; id < 4; ++id) o.anims.push_back(zelk_test::CsbAnimSpec{id, 0, 10, {}});
    return o;
}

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
    int32_t Anim(CSEObj* o) const { return o != nullptr ? o->m_animId : -9; }
    zelk_test::CseProjects projects{DrawLayouts()};
    CHud* hud = nullptr;
    int32_t savedPass = SceneCameras.currentPass;
};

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
    m->hurry = 1;
    Draw();
    EXPECT_EQ(Anim(hud->TimerObject()), kAnimHurry);
    // A mail left unread hides the counter, the timer and the panels.
    ASSERT_EQ(m->mail->Queue(40), 1);
    m->mail->ShowNext();
    Draw();
    EXPECT_EQ(Anim(hud->Element(kElementHunters)), kAnimLeave);
    EXPECT_EQ(Anim(hud->TimerObject()), kAnimLeave);
    EXPECT_EQ(Anim(hud->Element(kElementGauge)), kAnimEnter) << "the panel follows the order, not the mail";
    // Not drawn outside pass 22.
    Read(40);
    SceneCameras.currentPass = 10;
    m->Draw();
    EXPECT_EQ(Anim(hud->Element(kElementHunters)), kAnimLeave);
}

TEST_F(TagHudDraw, TheRankingCounterShowsOnlyInTheLongGameAfterTheFirstHelp) {
    ::CNetRankingCounter* counter = hud->ranking;
    ASSERT_EQ(counter->IsReady(), 1);
    const struct {
        int32_t variant, helpPending;
        bool shows;
    } cases[] = {{0, 0, false}, {1, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        counter->Leave();
        m->variant = c.variant;
        m->firstHelpPending = c.helpPending;
        Draw();
        EXPECT_EQ(counter->IsLeaving() == 0, c.shows) << c.variant << " " << c.helpPending;
    }
}

}  // namespace
