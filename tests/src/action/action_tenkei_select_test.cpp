// The revelation select: it waits for its three pictures, opens, counts the time down and, once the time
// is up and the cursor has played its confirm, plays out and reports the choice; labels beyond their buffer
// are refused, and without the select the quiz's questions end at once with option 0.
#include "src/action/action_tenkei_select.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "src/action/action_manager.h"
#include "src/action/action_revelation.h"
#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"

namespace {
namespace tenkei_select_test {

// Objects 0-3 of the select's layout: anchors 31-39 on the base, the frame template's picture nodes, and the
// animations the select plays (0 in, 1 hold, 2 out, 4 confirm, 6 cursor out), two frames each.
zelk_test::CsbProjectSpec SelectLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int o = 0; o < 4; ++o) {
        p.objects.push_back(zelk_test::csb_tree({1, 2, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
        for (uint8_t id : {0, 1, 2, 4, 6}) p.objects.back().anims.push_back(zelk_test::CsbAnimSpec{id, 0, 2, {}});
    }
    return p;
}

// The three pictures of the name "q", as members of the layout folder's pack (where the select looks).
std::vector<zelk_test::ParMember> Pictures() {
    std::vector<zelk_test::ParMember> members;
    for (int i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "tenkei/2d_cf_tenkei_q%d%d.dds", GetRevelationTimeVariant(), i);
        members.push_back(zelk_test::ParMember{name, std::string(16, char(i)), 0, -1});
    }
    return members;
}

class TenkeiSelect : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &actions; }
    void TearDown() override {
        actions.DestroyAll();
        actions.FlushDestroyQueue();
        g_pActionManager = nullptr;
    }
    CActionTenkeiSelect* Make() {
        auto* s = dynamic_cast<CActionTenkeiSelect*>(CreateAction(kTenkeiSelectActionId, nullptr));
        EXPECT_NE(s, nullptr);
        zelk_test::CseProjects::Pump();
        s->PostUpdate();  // builds the options once the layout is in
        EXPECT_NE(s->built & 0x80000000u, 0u);
        return s;
    }

    zelk_test::CseProjects projects{{{"pjs_tenkei", SelectLayout()}}, Pictures()};
    CActionManager actions;
};

TEST_F(TenkeiSelect, WithoutTheSelectTheChoiceIsOverAtOnceWithOptionZero) {
    RevelationSelectReset();
    RevelationSelectStart(120.0f);
    EXPECT_EQ(RevelationSelectIsFinished(), 0);
    EXPECT_EQ(RevelationSelectIsOver(), 1);
    EXPECT_EQ(RevelationSelectGetChoice(), 0);
}

TEST_F(TenkeiSelect, LabelsBeyondTheirBufferOrOptionsAreRefused) {
    CActionTenkeiSelect* s = Make();
    RevelationSelectSetOptionLabel(1, "east");
    EXPECT_STREQ(s->OptionLabel(1), "east");
    const std::string longest(511, 'a'), tooLong(512, 'b');
    RevelationSelectSetOptionLabel(1, longest.c_str());
    EXPECT_EQ(std::string(s->OptionLabel(1)), longest);
    RevelationSelectSetOptionLabel(1, tooLong.c_str());
    RevelationSelectSetOptionLabel(1, nullptr);
    RevelationSelectSetOptionLabel(3, "west");
    EXPECT_EQ(std::string(s->OptionLabel(1)), longest);
    EXPECT_STREQ(s->OptionLabel(2), "");
}

TEST_F(TenkeiSelect, AStartedChoiceRunsUntilTheTimeIsUpAndPlaysOut) {
    CActionTenkeiSelect* s = Make();
    RevelationSelectReset();
    RevelationSelectLoadPictures("q");
    RevelationSelectStart(0.25f);
    EXPECT_EQ(s->duration, 1.0f) << "at least one frame";
    RevelationSelectStart(3.0f);
    zelk_test::CseProjects::Pump();
    s->PostUpdate();  // waiting: the pictures are in
    EXPECT_EQ(s->state, kTenkeiSelectWaiting);
    ASSERT_TRUE(s->ArePicturesLoaded());
    s->PostUpdate();  // opening
    EXPECT_EQ(s->state, kTenkeiSelectOpening);
    s->PostUpdate();
    EXPECT_EQ(s->state, kTenkeiSelectOpening) << "waits for the base's hold animation";
    s->Layout()->GetObj(0)->SetAnim(1, 0);
    s->PostUpdate();
    s->PostUpdate();  // choosing
    EXPECT_EQ(s->state, kTenkeiSelectChoosing);
    EXPECT_EQ(s->elapsed, 1.0f);
    EXPECT_EQ(RevelationSelectIsOver(), 0);
    s->PostUpdate();
    s->PostUpdate();
    EXPECT_EQ(s->elapsed, 3.0f);
    s->PostUpdate();  // the time is up: decided
    s->PostUpdate();
    EXPECT_EQ(s->state, kTenkeiSelectDecided);
    EXPECT_EQ(RevelationSelectIsFinished(), 0);
    zelk_test::CseProjects::Frames(3);  // the cursor's in-animation ends on its hold
    s->PostUpdate();
    s->PostUpdate();
    EXPECT_EQ(RevelationSelectIsFinished(), 1);
    EXPECT_EQ(RevelationSelectGetChoice(), 0);
    RevelationSelectReset();
    EXPECT_EQ(s->state, kTenkeiSelectIdle);
    EXPECT_EQ(s->OptionPicture(0), nullptr);
}

// Pictures that do not load still open the choice (drawn absent), so the quiz waiting on it goes on; loading
// again without a reset replaces the pictures.
TEST_F(TenkeiSelect, PicturesThatFailToLoadAreShownAbsentAndTheChoiceStillOpens) {
    CActionTenkeiSelect* s = Make();
    RevelationSelectReset();
    RevelationSelectLoadPictures("missing");
    RevelationSelectLoadPictures("missing");  // replaces the three loaders
    RevelationSelectStart(60.0f);
    for (int i = 0; i < 10 && s->state != kTenkeiSelectOpening; ++i) {
        zelk_test::CseProjects::Pump();
        s->PostUpdate();
    }
    EXPECT_EQ(s->state, kTenkeiSelectOpening) << "a failed picture does not hold the select in its wait";
    for (int n = 0; n < 3; ++n) EXPECT_FALSE(s->HasPicture(n)) << n;
    s->Draw();  // draws the captions, no picture
    RevelationSelectReset();
    RevelationSelectStart(60.0f);
    s->PostUpdate();
    s->PostUpdate();
    EXPECT_EQ(s->state, kTenkeiSelectWaiting) << "without pictures asked for, the select waits for them";
}

}  // namespace tenkei_select_test
}  // namespace
