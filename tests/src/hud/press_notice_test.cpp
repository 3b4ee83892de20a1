#include "src/hud/press_notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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
        {kPressRemovePrompt, 0.0f, 0, 1, 11}, // hides the button prompt, whatever its button; not the notice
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

// The prompt glyphs in the frame's batch: the 32 x 32 quads at the prompt's priority (the layouts' own
// quads have other priorities, the guide texts other sizes).
std::vector<zelk_test::DrawnQuad> PromptGlyphs() {
    std::vector<zelk_test::DrawnQuad> out;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
        if (q.priority == 0x3800 && std::abs(q.height() - 32.0f) < 0.5f && std::abs(q.width() - 32.0f) < 0.5f) out.push_back(q);
    return out;
}

// The frame's prints that carry a text.
std::vector<std::string> Prints(const CFont& font) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < std::min(font.m_prints, 8); ++i) out.emplace_back(font.m_recent[i].text);
    return out;
}

TEST_F(HudButton, WordNOfACommandIsTheGuideTextOfButtonNAndTheEndOfThe2dPassShowsIt) {
    Frame(button, 2);  // the layout loads
    ASSERT_TRUE(button->GetLayout() != nullptr && button->GetLayout()->IsBuilt());
    CSpriteCommand command;  // as a menu page submits it from its draw, after the prompt's update
    command.SetParam(0, kGuideTextDecide);
    command.SetParam(1, kGuideTextBack);
    command.Submit();
    batch.clear();
    CSEQueueLayouts(0);  // the end of the layer-0 2-D draw
    ASSERT_EQ(button->FramePrompts().size(), 2u);
    EXPECT_EQ(button->FramePrompts()[0].button, 0);
    EXPECT_EQ(button->FramePrompts()[0].text, kGuideTextDecide);
    EXPECT_EQ(button->FramePrompts()[1].button, 1);
    EXPECT_EQ(button->FramePrompts()[1].text, kGuideTextBack);
    EXPECT_EQ(PromptGlyphs().size(), 2u);  // one glyph a button, not one a text number
    const std::vector<std::string> prints = Prints(font);
    EXPECT_NE(std::find(prints.begin(), prints.end(), "決定"), prints.end());
    EXPECT_NE(std::find(prints.begin(), prints.end(), "戻る"), prints.end());
    EXPECT_FALSE(button->GetLayout()->GetObj(1)->IsHidden());  // the prompt row
    EXPECT_TRUE(GetSubmittedSpriteCommands().empty());
    // A frame without commands hides the row again.
    Frame(button);
    batch.clear();
    CSEQueueLayouts(0);
    EXPECT_TRUE(button->FramePrompts().empty());
    EXPECT_TRUE(PromptGlyphs().empty());
    EXPECT_TRUE(button->GetLayout()->GetObj(1)->IsHidden());
}

TEST_F(HudButton, ALaterCommandForAButtonWinsAndAnUnknownTextDrawsOnlyTheGlyph) {
    Frame(button, 2);
    CSpriteCommand first, second;
    first.SetParam(3, 35);
    first.SetParam(0, kGuideTextSelect);
    second.SetParam(0, kGuideTextEquip);
    first.Submit();
    second.Submit();
    const int32_t printsBefore = font.m_prints;
    batch.clear();
    CSEQueueLayouts(0);
    ASSERT_EQ(button->FramePrompts().size(), 2u);
    EXPECT_EQ(button->FramePrompts()[0].text, kGuideTextEquip);
    EXPECT_EQ(button->FramePrompts()[1].button, 3);
    EXPECT_EQ(PromptGlyphs().size(), 2u);
    EXPECT_EQ(font.m_prints - printsBefore, 1);  // 35 has no text here
}

TEST_F(HudButton, TheResetClearsTheRecords) {
    Frame(button);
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
