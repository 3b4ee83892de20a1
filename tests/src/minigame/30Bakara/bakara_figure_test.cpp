// The protagonist's figure: its model by protagonist, the squeeze motion as the only one it plays, and the
// held card that follows it only while its draw is ready.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/minigame/30Bakara/bakara_human.h"
#include "src/minigame/30Bakara/bakara_animation.h"
#include "src/minigame/30Bakara/squeeze_card.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/motion/human_motion.h"
#include "tests/src/human_motion_fixture.h"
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

// The figure on the small motion world: the motion services give it a human motion on the test skeleton's
// bank, and the entity registry takes it in, which runs its set-up in the scene.
class BakaraSeatedFigure : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
    }
    void TearDown() override {
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    HumanMotionServices saved_;
    CActEntityManager registry;
};

// However the squeeze motion's root travels, the figure keeps its seat and heading: the held card, placed
// on the figure's position and heading every update, stays at the table.
TEST_F(BakaraSeatedFigure, TheMotionsRootDoesNotCarryTheFigureOffItsSeat) {
    std::unique_ptr<CBakaraHuman> figure(new CBakaraHuman(0));
    figure->SetFlags(figure->GetFlags() | kEntityFlagActive);
    figure->SetNameAndRegister("CBakaraHuman");
    Motion::HumanMotion* motion = figure->m_motion;
    ASSERT_NE(motion, nullptr);
    motion->collision.SetNoGravity(true);
    // The test world's walking motion stands in for the squeeze: its root goes 1.0 forward every 10 frames.
    motion->ChangeMotion(motion_test::kForward);
    for (int frame = 0; frame < 25; ++frame) {
        Frame(motion);
        figure->Update();
    }
    EXPECT_GT(motion->current.frame, 0.0f) << "the motion played";
    EntityVec4 p{};
    figure->GetPosition(&p);
    EXPECT_NEAR(p.x, -0.031f, 1e-4f);
    EXPECT_NEAR(p.z, 0.53f, 1e-4f);
    EXPECT_EQ(figure->GetAngle() & 0xFFFF, 0x8000);
}

}  // namespace bakara_figure_test
