/*
 * Drives the survival caption through the action manager: a send names a caption kind and a hold
 * time, and the manager then answers whether the caption is done. The fixture publishes its own
 * manager globally, since creating the action and sending to it go through that manager. Layout
 * animation and action updates are stepped separately, so the tests move a caption onto its loop
 * by hand before they count hold frames.
 */
#include "src/action/action_survival_caption.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"

namespace {

// Four caption objects: animation 0 (in, 2 frames), the holding loop with id 1 (4 frames), out with id 2
// (2 frames).
zelk_test::CsbProjectSpec CaptionLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int o = 0; o < 4; ++o) {
        p.objects.push_back(zelk_test::csb_tree({1}));
        p.objects.back().anims = {zelk_test::CsbAnimSpec{0, 0, 2, {}}, zelk_test::CsbAnimSpec{1, 0, 4, {}},
                                  zelk_test::CsbAnimSpec{2, 0, 2, {}}};
    }
    return p;
}

class SurvivalCaptionTest : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        g_pActionManager = nullptr;
    }
    // With build false the action is returned before its layout has been pumped in. EXPECT does
    // not stop the test, hence the null check before the first update.
    CActionSurvivalCaption* Make(bool build = true) {
        auto* c = dynamic_cast<CActionSurvivalCaption*>(CreateAction(kSurvivalCaptionActionId, nullptr));
        EXPECT_NE(c, nullptr);
        if (c != nullptr && build) {
            zelk_test::CseProjects::Pump();
            c->Update();
            EXPECT_EQ(c->IsLayoutReady(), 1);
        }
        return c;
    }
    // The layout's in-animation is over: the object holds on its loop (as the layout's next animation does).
    static void Holding(CActionSurvivalCaption* c) { c->GetLayout()->GetObj(c->GetCaptionKind())->SetAnim(1, 0); }
    // Declared before the manager, so it is destroyed after it.
    zelk_test::CseProjects projects{{{kSurvivalCaptionLayout, CaptionLayout()}}};
    CActionManager manager;
};

TEST_F(SurvivalCaptionTest, WithoutTheActionSendingDoesNothingAndItIsDone) {
    manager.SendSurvivalCaption(1, 30);
    EXPECT_EQ(manager.IsSurvivalCaptionDone(), 1);
    // The earlier send was not kept for an action created later: the kind still reads as none.
    CActionSurvivalCaption* c = Make();
    EXPECT_EQ(c->GetCaptionKind(), kSurvivalCaptionNone);
    EXPECT_EQ(manager.IsSurvivalCaptionDone(), 1);  // nothing selected
}

TEST_F(SurvivalCaptionTest, HoldTimesCountOnTheHoldingLoopThenTheCaptionPlaysOut) {
    struct Case {
        int32_t frames;
        int32_t updatesToOut;  // -1: stays
    };
    // A hold of 3 starts the out-animation on the third update on the loop; 0 and -1 never run
    // out, so those cases end at the 20-update cap below.
    constexpr Case kCases[] = {{1, 1}, {3, 3}, {0, -1}, {-1, -1}};
    for (const Case& c : kCases) {
        CActionSurvivalCaption* caption = Make();
        manager.SendSurvivalCaption(1, c.frames);
        EXPECT_EQ(caption->IsActive(), 1) << c.frames;
        EXPECT_EQ(caption->GetLayout()->GetObj(1)->m_animId, 0) << c.frames;
        EXPECT_EQ(manager.IsSurvivalCaptionDone(), 0) << c.frames;
        caption->Update();  // still playing in: no count
        EXPECT_EQ(caption->GetHoldFrames(), c.frames) << c.frames;
        Holding(caption);
        int32_t n = 0;
        while (caption->IsActive() != 0 && n < 20) {
            caption->Update();
            ++n;
        }
        if (c.updatesToOut < 0) {
            EXPECT_EQ(caption->IsActive(), 1) << c.frames;
            EXPECT_EQ(manager.IsSurvivalCaptionDone(), 0) << c.frames;
        } else {
            EXPECT_EQ(n, c.updatesToOut) << c.frames;
            CSEObj* object = caption->GetLayout()->GetObj(1);
            EXPECT_EQ(object->m_animId, kSurvivalCaptionOutAnim) << c.frames;
            EXPECT_EQ(manager.IsSurvivalCaptionDone(), 0) << c.frames;  // the out-animation plays
            // Four frames outlast the two-frame out-animation. The caption is inactive from its
            // start, but done only after its end.
            zelk_test::CseProjects::Frames(4);
            EXPECT_EQ(manager.IsSurvivalCaptionDone(), 1) << c.frames;
        }
        caption->DestroyNow();
    }
}

TEST_F(SurvivalCaptionTest, KindsAboveThreeAreStoredButShowNothing) {
    CActionSurvivalCaption* c = Make();
    // Kind 4 is one past the last object, 3; it reports done at once, so waiting on it cannot
    // hang.
    manager.SendSurvivalCaption(4, 30);
    EXPECT_EQ(c->GetCaptionKind(), 4);
    EXPECT_EQ(c->GetHoldFrames(), 30);
    EXPECT_EQ(c->IsActive(), 0);
    EXPECT_EQ(manager.IsSurvivalCaptionDone(), 1);
}

TEST_F(SurvivalCaptionTest, ACaptionBeforeTheLayoutIsStoredNotStarted) {
    CActionSurvivalCaption* c = Make(false);
    manager.SendSurvivalCaption(2, 40);
    EXPECT_EQ(c->GetCaptionKind(), 2);
    EXPECT_EQ(manager.IsSurvivalCaptionDone(), 1);
}

TEST_F(SurvivalCaptionTest, TheActiveCaptionIsHiddenInModeThree) {
    CActionSurvivalCaption* c = Make();
    // A hold of 0 keeps the caption active across both draws, so only the mode changes its
    // visibility.
    manager.SendSurvivalCaption(3, 0);
    manager.m_gameMode = 3;
    c->Draw();
    EXPECT_TRUE(c->GetLayout()->GetObj(3)->IsHidden());
    manager.m_gameMode = 1;
    c->Draw();
    EXPECT_FALSE(c->GetLayout()->GetObj(3)->IsHidden());
}

}  // namespace
