// The protagonist's figure: its model by protagonist, the squeeze motion as the only one it plays, and the
// held card that follows it only while its draw is ready.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/minigame/30Bakara/bakara_human.h"
#include "src/minigame/30Bakara/bakara_animation.h"
#include "src/minigame/30Bakara/squeeze_card.h"
#include "tests/src/minigame/30Bakara/bakara_figure_fake.h"
#include "tests/support/sound_core_fixture.h"

namespace bakara_figure_test {

using namespace mng_bakara;

TEST(BakaraFigure, ModelOfEachProtagonist) {
    struct Row {
        int32_t protagonist;
        const char* model;
    };
    const Row rows[] = {{0, "c_am_hodan_darts"},   {1, "c_am_sekimon_darts"}, {2, "c_am_torigai_darts"},
                        {3, "c_am_minegawa_darts"}, {4, "c_am_hodan_darts"},   {-1, "c_am_hodan_darts"}};
    for (const Row& row : rows) EXPECT_STREQ(BakaraFigureModel(row.protagonist), row.model) << row.protagonist;
}

TEST(BakaraFigure, BeforeTheFirstSqueezeTheMotionReadsAsNotStarted) {
    ScriptedFigure figure;
    figure.frame = 50.0f;
    figure.endFrame = 10.0f;
    EXPECT_EQ(figure.GetMotionFrame(), 0.0f);
    EXPECT_FALSE(figure.IsMotionEnded());
    figure.SetMotionFrame(33.0f);
    EXPECT_TRUE(figure.written.empty());
    EXPECT_EQ(figure.cardHidden, 1);
    EXPECT_EQ(figure.startMotion, 255);
}

TEST(BakaraFigure, OnlyTheSqueezeMotionPlays) {
    ScriptedFigure figure;
    for (int32_t index : {1, -1, 2}) {
        figure.PlayMotion(index, false);
        EXPECT_EQ(figure.motionIndex, kFigureNoMotion) << index;
        EXPECT_TRUE(figure.started.empty()) << index;
    }
    figure.PlayMotion(0, true);
    EXPECT_EQ(figure.motionIndex, 0);
    ASSERT_EQ(figure.started.size(), 1u);
    EXPECT_EQ(figure.started[0], kFigureSqueezeMotion);
    EXPECT_TRUE(figure.keptCloth);
    figure.frame = 64.0f;
    figure.endFrame = 130.0f;
    EXPECT_EQ(figure.GetMotionFrame(), 64.0f);
    EXPECT_FALSE(figure.IsMotionEnded());
    figure.frame = 130.0f;
    EXPECT_TRUE(figure.IsMotionEnded());
}

// The held card is ready once its motion file has come; it shows only while the figure's draw is ready and
// the card not hidden, and sits on the figure's placement.
class BakaraFigureFiles : public zelk_test::SoundCoreTest {};

TEST_F(BakaraFigureFiles, HeldCardWaitsForItsMotionAndTheDrawAndFollowsTheFigure) {
    dir_.write(kSqueezeCardMotion, std::string(64, '\0'));
    ScriptedFigure figure;
    figure.Setup();
    ASSERT_NE(figure.squeezeCard, nullptr);
    figure.cardHidden = 0;
    figure.root[0] = 0.1f;
    figure.root[1] = 0.2f;
    figure.root[2] = 0.3f;
    figure.rootHeading = 0x4000;
    EXPECT_FALSE(figure.IsReady()) << "the card's motion has not come yet";
    figure.Update();
    EXPECT_EQ(figure.squeezeCard->shown, 0);
    for (int i = 0; i < 10 && !figure.squeezeCard->IsReady(); ++i) {
        files_->WaitAll();
        files_->Update();
    }
    ASSERT_TRUE(figure.squeezeCard->IsReady());
    ASSERT_NE(figure.squeezeCard->animation, nullptr);
    figure.drawReady = false;
    figure.Update();
    EXPECT_EQ(figure.squeezeCard->shown, 0);
    figure.drawReady = true;
    figure.Update();
    EXPECT_EQ(figure.squeezeCard->shown, 1);
    // A quarter turn: the card's base is the figure's, turned about Y and moved to its root.
    const float* world = figure.squeezeCard->animation->world;
    EXPECT_NEAR(world[0], 0.0f, 1e-4f);
    EXPECT_NEAR(world[2], -1.0f, 1e-4f);
    EXPECT_NEAR(world[8], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(world[12], 0.1f);
    EXPECT_FLOAT_EQ(world[13], 0.2f);
    EXPECT_FLOAT_EQ(world[14], 0.3f);
    figure.cardHidden = 1;
    figure.Update();
    EXPECT_EQ(figure.squeezeCard->shown, 0);
    figure.ReleaseSqueezeCard();
    EXPECT_EQ(figure.squeezeCard, nullptr);
}

}  // namespace bakara_figure_test
