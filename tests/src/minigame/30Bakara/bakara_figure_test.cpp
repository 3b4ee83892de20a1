// The protagonist's figure: its model by protagonist, the squeeze motion as the only one it plays, and the
// held card that follows it only while its draw is ready.
#include <gtest/gtest.h>

#include <cstring>

#include "src/minigame/30Bakara/bakara_human.h"
#include "src/minigame/30Bakara/squeeze_card.h"
#include "tests/src/minigame/30Bakara/bakara_figure_fake.h"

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

TEST(BakaraFigure, HeldCardWaitsForTheDrawAndFollowsTheFigure) {
    ScriptedFigure figure;
    figure.squeezeCard = new CSqueezeCard;
    // A card whose motion file has come (here: failed) is ready, without an animation.
    figure.squeezeCard->ready = 1;
    figure.cardHidden = 0;
    figure.drawReady = false;
    figure.Update();
    EXPECT_EQ(figure.squeezeCard->shown, 0);
    figure.drawReady = true;
    figure.Update();
    EXPECT_EQ(figure.squeezeCard->shown, 1);
    figure.cardHidden = 1;
    figure.Update();
    EXPECT_EQ(figure.squeezeCard->shown, 0);
    figure.ReleaseSqueezeCard();
    EXPECT_EQ(figure.squeezeCard, nullptr);
}

}  // namespace bakara_figure_test
