#include "src/hud/press_notice.h"

#include <gtest/gtest.h>

#include "src/camera/camera_manager.h"
#include "src/camera/camera_base.h"
#include "src/cse/sprite.h"
#include "tests/src/hud/hud_fixture.h"

namespace {

class HudPress : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        press = Create<CActionPress>(kPressActionId);
        ASSERT_NE(press, nullptr);
    }
    CActionPress* press = nullptr;
};

TEST_F(HudPress, RequestsOpenReplaceAndRemoveTheButtonsNotices) {
    struct Step {
        int32_t kind;
        float value;
        int32_t button;
        int32_t open;        // open slots after the frame
        int32_t kindOfSlot0;
    };
    const Step steps[] = {
        {10, 0.0f, 1, 1, 10},               // shows
        {11, 0.0f, 1, 1, 11},               // the same button: replaced in place
        {kPressShowPrompt, 0.0f, 2, 2, 11},  // another button: a second slot
        {kPressRemovePrompt, 0.0f, 1, 1, 0}, // removes button 1's notice
    };
    for (const Step& s : steps) {
        AddPressRequest(s.kind, s.value, s.button);
        EXPECT_EQ(press->PendingRequests().size(), 1u);
        Frame(press);
        EXPECT_TRUE(press->PendingRequests().empty());
        EXPECT_EQ(press->OpenSlotCount(), s.open) << s.kind;
        EXPECT_EQ(press->Slot(0).kind, s.kindOfSlot0) << s.kind;
    }
}

TEST_F(HudPress, ATimedNoticeLastsItsFramesAndTheTenSlotsAreTheLimit) {
    AddPressRequest(11, 5.0f, 3);
    Frame(press, 5);
    EXPECT_EQ(press->OpenSlotCount(), 1);
    Frame(press);
    EXPECT_EQ(press->OpenSlotCount(), 0);
    for (int32_t b = 0; b < kPressSlotCount + 2; ++b) AddPressRequest(10, 0.0f, 100 + b);
    Frame(press);
    EXPECT_EQ(press->OpenSlotCount(), kPressSlotCount);  // the eleventh and twelfth find no slot
    ClearPressSlots();
    EXPECT_EQ(press->OpenSlotCount(), 0);
}

TEST_F(HudPress, OpenNoticesDrawTheirButtonAndPlayTheirKindsAnimation) {
    AddPressRequest(2, 0.0f, 7);
    Frame(press, 2);  // the layout loads
    ASSERT_EQ(press->OpenSlotCount(), 1);
    const auto quads = Drawn(press);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].centreX(), 100.0f, 20.0f);  // slot 0's text node
    EXPECT_NEAR(quads[0].centreY(), 50.0f, 20.0f);
}

class HudButton : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        button = Create<CActionButton>(kButtonActionId);
        ASSERT_NE(button, nullptr);
    }
    CActionButton* button = nullptr;
};

TEST_F(HudButton, TheKindShowsThePromptAndZeroHidesIt) {
    ShowActionButton(4, 30);
    Frame(button, 2);  // the layout loads
    EXPECT_EQ(button->GetKind(), 4);
    EXPECT_EQ(button->GetParameter(), 30);
    EXPECT_EQ(Drawn(button).size(), 1u);
    ShowActionButton(0, 30);
    Frame(button);
    EXPECT_EQ(button->GetParameter(), 0);
    EXPECT_TRUE(Drawn(button).empty());
}

TEST_F(HudButton, SubmittedCommandsAreTheFramesPromptsAndTheResetClearsTheRecords) {
    CSpriteCommand command;
    command.SetParam(3, 35);
    command.SetParam(0, 28);
    Frame(button);  // the layout loads
    command.Submit();
    Frame(button);
    ASSERT_EQ(button->FrameButtons().size(), 2u);
    EXPECT_EQ(button->FrameButtons()[0], 28);
    EXPECT_EQ(button->FrameButtons()[1], 35);
    EXPECT_EQ(Drawn(button).size(), 2u);
    ClearSubmittedSpriteCommands();
    Frame(button);
    EXPECT_TRUE(button->FrameButtons().empty());
    ShowActionButton(9, 30);
    ResetHudLayout();
    EXPECT_EQ(button->GetKind(), 0);
    for (int32_t i = 0; i < kButtonRecordCount; ++i) {
        EXPECT_FLOAT_EQ(button->Record(i).width, kButtonRecordSize);
        EXPECT_FLOAT_EQ(button->Record(i).height, kButtonRecordSize);
        EXPECT_EQ(button->Record(i).words[0], 0);
    }
}

TEST_F(HudTest, TheFirstPersonCursorShowsOnAnimationZeroAndHidesOnTwo) {
    auto* cursor = Create<CActionFirstPersonCursor>(kFirstPersonCursorActionId);
    ASSERT_NE(cursor, nullptr);
    cursor->Show();
    Frame(cursor);
    ASSERT_NE(cursor->GetLayout(), nullptr);
    ASSERT_TRUE(cursor->GetLayout()->IsBuilt());
    EXPECT_EQ(cursor->GetLayout()->GetObj(0)->m_animId, 0);
    EXPECT_TRUE(cursor->GetLayout()->GetObj(0)->IsPlaying());
    cursor->Hide();
    EXPECT_EQ(cursor->GetLayout()->GetObj(0)->m_animId, 2);
    cursor->Close();
    EXPECT_EQ(cursor->GetLayout(), nullptr);
}

TEST_F(HudTest, TheArrowKeepsTheFramesRequestsAndTheTalkIndicatorGoesThroughIt) {
    const float at[3] = {1.0f, 2.0f, 3.0f};
    ShowTalkIndicator(1, at, 1.5f);  // no arrow: nothing
    auto* arrow = Create<CActionArrow>(kArrowActionId);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetHeapCategory(), 2);
    arrow->ShowArrow(2, at, true, 1.0f);
    ShowTalkIndicator(1, at, 1.5f);
    ASSERT_EQ(arrow->FrameRequests().size(), 2u);
    EXPECT_TRUE(arrow->FrameRequests()[0].strong);
    EXPECT_FLOAT_EQ(arrow->FrameRequests()[1].strength, 1.0f);  // clamped to 0-1
    EXPECT_TRUE(Drawn(arrow).empty());  // no camera to place them with
    EXPECT_FALSE(arrow->DrawnThisFrame());
    arrow->Update();  // the next frame starts empty
    EXPECT_TRUE(arrow->FrameRequests().empty());
}

TEST_F(HudTest, TheArrowsAreDrawnOnceAFrameOverTheirPointOnTheScreen) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(new CCameraStatic())));  // identity view
    auto* arrow = Create<CActionArrow>(kArrowActionId);
    const float at[3] = {0.0f, 0.0f, 0.5f};  // the centre of the screen
    arrow->ShowArrow(2, at, true, 1.0f);
    ShowTalkIndicator(1, at, 0.5f);
    const auto quads = Drawn(arrow);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].centreX(), 640.0f, 0.5f);
    EXPECT_LT(quads[0].centreY(), 360.0f);  // above its point
    EXPECT_EQ(quads[0].colour[0] >> 24, 255u);  // the strong style
    EXPECT_EQ(quads[1].colour[0] >> 24, 128u);  // the indicator as strong as the talk
    EXPECT_TRUE(arrow->DrawnThisFrame());
    EXPECT_TRUE(Drawn(arrow).empty());  // once a frame
}

}  // namespace
