// The table's resources: the figure chosen by protagonist, and the rule pictures on the page viewer.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using namespace mng_bakara;

TEST(BakaraResources, ProtagonistsAboveThreeGetFigureZero) {
    struct Row {
        int32_t protagonist, figure;
    };
    const Row rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}};
    for (const Row& row : rows) EXPECT_EQ(BakaraFigureVariant(row.protagonist), row.figure) << row.protagonist;
}

class BakaraRulePictures : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
    }
    void Frame(CActionTurnPage* v) {
        files_->WaitAll();
        files_->Update();
        v->Update();
    }
    CBakaraResourceMng resources;
};

TEST_F(BakaraRulePictures, SevenPagesLoadAndASecondOpeningReusesTheViewer) {
    for (uint32_t i = 0; i < 7; ++i)
        dir_.write("data/2d/picture/rule_baccarat" + std::to_string(i) + ".dds", zelk_test::small_dds(i + 1));
    EXPECT_FALSE(resources.RulesLoaded()) << "no viewer yet";
    resources.CloseRules();  // nothing to close
    EXPECT_EQ(CBakaraResourceMng::RulesViewer(), nullptr);

    resources.OpenRules();
    CActionTurnPage* viewer = CBakaraResourceMng::RulesViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->IsSetUp());
    char name[260] = {};
    ASSERT_TRUE(viewer->FormatPageName(6, name, sizeof name));
    EXPECT_NE(std::string(name).find("data/2d/picture/rule_baccarat"), std::string::npos) << name;
    for (int i = 0; i < 40 && !resources.RulesLoaded(); ++i) Frame(viewer);
    EXPECT_TRUE(resources.RulesLoaded());

    // Opened again: the same viewer, set up anew, with no turn under way.
    resources.OpenRules();
    EXPECT_EQ(CBakaraResourceMng::RulesViewer(), viewer);
    EXPECT_EQ(viewer->TurnDir(), 0);
    EXPECT_EQ(viewer->PageIndex(), 0u);
    EXPECT_EQ(resources.rulesOpened, 2);

    resources.CloseRules();
    EXPECT_EQ(CBakaraResourceMng::RulesViewer(), nullptr);
    EXPECT_FALSE(resources.RulesLoaded());
    resources.RulesForward();  // nothing without a viewer
    EXPECT_EQ(resources.rulesPage, 0);
}

}  // namespace

#include "engine/base/angle.h"
#include "src/human_draw.h"
#include "src/minigame/30Bakara/bakara_human.h"
#include "tests/src/minigame/30Bakara/bakara_flow_fixture.h"

namespace bakara_test {

// What the table's set-up leaves in place, and the loaded test that waits for the figure.
TEST_F(BakaraFlow, SetUpPlacesTheShoeMarksMenuCursorAndFigure) {
    Start();
    CBakaraResourceMng& r = R();
    ASSERT_NE(r.hud, nullptr);
    EXPECT_NE(r.hud->layout, nullptr) << "the table layout starts loading with the table";
    EXPECT_NE(r.hud->winLoseLayout, nullptr) << "and so does the win-or-lose layout";
    ASSERT_NE(r.shoe, nullptr);
    EXPECT_FLOAT_EQ(r.shoe->GetPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(r.shoe->GetPosition().z, -0.3f);
    EXPECT_EQ(r.shoe->GetRotation().y, -vqd::angle16_sin(3640));
    EXPECT_EQ(r.shoe->GetRotation().w, vqd::angle16_cos(3640));
    EXPECT_TRUE(r.shoe->IsShown());
    EXPECT_EQ(r.shoe->entity.GetShadow(), 1);
    EXPECT_STREQ(r.shoe->entity.GetName(), "mng_bakara::CShoe");
    EXPECT_EQ(r.shoe->meshId, 700);
    ASSERT_NE(r.marks, nullptr);
    EXPECT_NE(r.marks->GetCameraMark(2), nullptr);
    ASSERT_NE(r.menu, nullptr);
    EXPECT_NE(r.menu->window, nullptr);
    ASSERT_NE(r.cursor, nullptr);
    EXPECT_NE(r.cursor->chips, nullptr);
    EXPECT_NE(r.cursor->Marker(kSideTie), nullptr);
    ASSERT_NE(r.human, nullptr);
    EXPECT_STREQ(r.human->GetName(), "CBakaraHuman");
    EXPECT_NE(r.human->squeezeCard, nullptr);
    EXPECT_EQ(r.human->cardHidden, 1);
    // The table waits in state 2 while the figure's draw is not built.
    ASSERT_NE(r.human->m_humanDraw, nullptr);
    r.human->m_humanDraw->m_state = 0;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(State(), kSeqWaitLoad);
    EXPECT_FALSE(r.IsLoaded());
    r.human->m_humanDraw->m_state = CHumanDraw::kReady;
    for (int i = 0; i < 10 && State() == kSeqWaitLoad; ++i) Frame();
    // The state the sequence moves on to (the next one waits in its record until the next frame).
    EXPECT_EQ(State() != 0 ? State() : Seq().Next(), kSeqGreeting);
}

}  // namespace bakara_test
