// The darts figures on the small motion world: their humans, the motions of their set, the entry that follows
// an ended motion, and the draw skip of a hidden figure.
#include <gtest/gtest.h>

#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/minigame/04Darts/darts_figure.h"
#include "src/motion/bone_motion.h"
#include "tests/src/human_motion_fixture.h"

namespace {

using namespace MGDarts;

// Checks how a darts figure turns an entry number into a motion request on its human, and what
// Update then does: write the play speed, start the following entry and skip the draw when hidden.
// The tests play nothing through; they write frame and status straight into the motion and read
// back the pending id, request flags and speed. SetUp prepares the global services, entity manager
// and live list before a figure is made, and TearDown resets them.
class DartsFigures : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        // Replaced after the install, which would otherwise overwrite it; the old services were
        // saved before both.
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        LiveHumanList = {nullptr, nullptr, 0};
    }
    void TearDown() override {
        g_pEntityManager = nullptr;
        LiveHumanList = {nullptr, nullptr, 0};
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    HumanMotionServices saved_;
    CActEntityManager registry;
};

TEST_F(DartsFigures, AFigureIsARegisteredHumanOfItsKindStandingWhereItWasPut) {
    const float at[4] = {1.0f, 0.5f, -3.0f, 1.0f};
    {
        DartsFigure figure(15, at, 0x4000);
        Human* h = figure.GetHuman();
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h->m_motion, nullptr);
        EXPECT_STREQ(h->GetName(), "Human");
        EXPECT_EQ(registry.ActiveCount(), 1u);
        EXPECT_TRUE(figure.IsFemale());
        EXPECT_NE(h->m_motion->optionFlags & 0x20000000u, 0u);
        float p[4];
        figure.GetPosition(p);
        EXPECT_EQ(p[0], 1.0f);
        EXPECT_EQ(p[2], -3.0f);
        EXPECT_EQ(figure.GetAngle() & 0xFFFF, 0x4000);
        figure.PlayMotion(0);
        EXPECT_EQ(h->m_motion->pendingId, 3245);  // the female set's "Happy"
    }
    // Leaving the scope destroyed the figure, and its human must have left the live list with it.
    EXPECT_EQ(LiveHumanList.count, 0u);
    DartsFigure bartender(21);
    EXPECT_FALSE(bartender.IsFemale());
    // Kind 30 yields no human, so playing and updating have to cope with a null one.
    DartsFigure none(30);
    EXPECT_EQ(none.GetHuman(), nullptr);
    none.PlayMotion(3);
    none.Update();  // nothing to drive
}

TEST_F(DartsFigures, BlendedOrCutMotionsAndTheSpeedWrittenEveryFrame) {
    DartsFigure figure(10);
    Motion::HumanMotion* motion = figure.GetHuman()->m_motion;
    // Cleared so that a cut bit seen later was set by PlayMotion: the blended call leaves it at 0,
    // the default call sets it.
    motion->requestFlags = 0;
    figure.PlayMotion(9, 1);  // ThrowF03Fast, blended
    EXPECT_EQ(motion->pendingId, 4738);
    EXPECT_EQ(motion->requestFlags & Motion::kRequestCut, 0u);
    figure.Update();
    EXPECT_EQ(motion->playSpeed, 2.0f);
    figure.PlayMotion(3);  // ThrowKamae, at once
    EXPECT_EQ(motion->pendingId, 3253);
    EXPECT_NE(motion->requestFlags & Motion::kRequestCut, 0u);
    figure.Update();
    EXPECT_EQ(motion->playSpeed, 1.0f);
}

TEST_F(DartsFigures, AnEndedMotionGoesOnWithItsNextEntryButNotInTheFrameItStarted) {
    struct Case {
        const char* what;
        int32_t entry;
        float frame;
        uint32_t status;
        int32_t nextId;  // 0: nothing follows yet
    };
    // A forward entry is over once 0x8000 or 0x4000 is set, a reversed one at frame 0. So entry 10
    // at frame 3 runs on despite 0x8000, while frame 0 with no status bit brings 3253.
    const Case cases[] = {
        {"forward, still running", 5, 4.0f, 0, 0},
        {"forward, at its end", 5, 9.0f, 0x8000, 4737},       // ThrowF01 -> ThrowF02
        {"forward, wrapped", 11, 2.0f, 0x4000, 3254},         // ThrowSlow -> Stand
        {"reversed, still running", 10, 3.0f, 0x8000, 0},
        {"reversed, at its first frame", 10, 0.0f, 0, 3253},  // ThrowF01Rev -> ThrowKamae
        {"nothing follows", 14, 9.0f, 0x8000, 0},
    };
    for (const Case& c : cases) {
        DartsFigure figure(0);
        Motion::HumanMotion* motion = figure.GetHuman()->m_motion;
        figure.PlayMotion(c.entry);
        // Written after PlayMotion, which leaves its own pending id; with that zeroed, a nonzero
        // id is a new request. For entry 5 with 0x8000, the first Update keeps 0 and the second
        // asks for 4737.
        motion->current.frame = c.frame;
        motion->mainStatus = c.status;
        motion->pendingId = 0;
        figure.Update();  // the frame the entry started: never left
        EXPECT_EQ(motion->pendingId, 0) << c.what;
        figure.Update();
        EXPECT_EQ(motion->pendingId, c.nextId) << c.what;
    }
    DartsFigure figure(0);
    figure.PlayMotion(10);
    EXPECT_EQ(figure.GetSpeed(), -1.0f);
    figure.Update();
    EXPECT_EQ(figure.GetHuman()->m_motion->playSpeed, -1.0f);  // backwards
}

TEST_F(DartsFigures, AHiddenFigureSkipsItsDrawEveryFrameButKeepsAnimating) {
    DartsFigure figure(0);
    Human* h = figure.GetHuman();
    figure.SetVisible(0);
    for (int i = 0; i < 3; ++i) {
        // Cleared before each Update, so the 1 found afterwards is that update's own write and not
        // a leftover.
        h->m_drawSkip[0] = 0;
        figure.Update();
        EXPECT_EQ(h->m_drawSkip[0], 1) << i;
        EXPECT_EQ(h->m_motion->playSpeed, 1.0f);
    }
    figure.SetVisible(1);
    h->m_drawSkip[0] = 0;
    figure.Update();
    EXPECT_EQ(h->m_drawSkip[0], 0);
}

TEST_F(DartsFigures, TheHandMatrixIsTheBoneUnderTheHumansFrame) {
    const float at[4] = {2.0f, 0.0f, 1.0f, 1.0f};
    DartsFigure figure(0, at, 0);
    float m[16];
    figure.GetBoneMatrix(45, m);  // the test skeleton has no such bone: the human's frame
    // Elements 12 and 14 hold the x and z translation, here the position the figure was given.
    EXPECT_NEAR(m[12], 2.0f, 1e-5f);
    EXPECT_NEAR(m[14], 1.0f, 1e-5f);
}

}  // namespace
