#include "src/tool_src/test_dravik.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"

namespace {

class TestDravik : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
        g_pFont = &font;
        action = new CActionTestDravik(900, 0, 2, kActionNoParent);
    }
    void TearDown() override {
        delete action;
        actions.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_pActionManager = nullptr;
        g_pFont = nullptr;
    }
    void Frame(uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        action->LateUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    uint32_t Confirm() const { return 1u << (uint32_t(ConfirmButtonIndex) & 31); }
    // The file layer delivering a picture slot's texture.
    static void Deliver(CFileTexture* loader, int32_t texture) {
        loader->loaded = true;
        loader->result = 1;
        loader->texture = texture;
    }
    static std::string Path(const CFileTexture* loader) { return loader->path; }

    CActionManager actions;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CFont font;
    CActionTestDravik* action = nullptr;
};

TEST_F(TestDravik, BeforeAnyPressTheBarIsEmptyAndNoPictureIsDrawn) {
    EXPECT_EQ(Path(action->loaderA), "data/test/test_inst/rule_mjyaku00.dds");
    EXPECT_EQ(Path(action->loaderB), "data/test/test_inst/rule_mjyaku01.dds");
    ASSERT_NE(action->camera, nullptr);
    Frame();
    action->Draw();
    EXPECT_STREQ(font.m_lastText, "0％");
    EXPECT_FLOAT_EQ(action->barBack->m_width, 1024.0f);
    EXPECT_FLOAT_EQ(action->barFill->m_width, 0.0f);
    EXPECT_EQ(action->colourA, 0x00FFFFFFu);
    // A maximum of 0 shows 0 % and an empty bar.
    action->SetMaxFrames(0);
    action->Draw();
    EXPECT_STREQ(font.m_lastText, "0％");
}

// With the loop off: picture 0 fades in over 10 frames, 22 holds of 180 frames each end in a 10-frame
// cross-fade, then picture 22's hold and a 10-frame fade-out: 4,380 frames, while the bar counts on to 7,200.
TEST_F(TestDravik, ARunWithoutTheLoopShowsEveryPictureOnceIn4380Frames) {
    action->loop = 0;
    Deliver(action->loaderA, 11);
    Deliver(action->loaderB, 12);
    Frame(Confirm());
    int32_t frames = 1;
    int32_t crossFades = 0;
    uint8_t last = action->phase;
    while (action->phase != CActionTestDravik::kIdle && frames < 10000) {
        // Each new hidden slot is delivered at once.
        if (action->readyA == 0) Deliver(action->loaderA, 20 + frames);
        if (action->readyB == 0) Deliver(action->loaderB, 20 + frames);
        Frame();
        ++frames;
        if (action->phase == CActionTestDravik::kCrossFade && last != CActionTestDravik::kCrossFade) ++crossFades;
        last = action->phase;
    }
    EXPECT_EQ(frames, 4380);
    EXPECT_EQ(crossFades, 22);
    EXPECT_EQ(action->nextPicture, 0u);
    EXPECT_EQ(action->running, 1) << "the bar runs on";
    while (action->running != 0) Frame();
    EXPECT_EQ(action->progress, 7200u);
    // Once the bar has stopped, confirm restarts both slots from pictures 0 and 1.
    Frame(Confirm());
    EXPECT_EQ(action->readyA, 0) << "new loaders: nothing delivered yet";
    EXPECT_EQ(action->readyB, 0);
    EXPECT_EQ(Path(action->loaderA), "data/test/test_inst/rule_mjyaku00.dds");
    EXPECT_EQ(Path(action->loaderB), "data/test/test_inst/rule_mjyaku01.dds");
    EXPECT_EQ(action->phase, CActionTestDravik::kFadeIn);
}

TEST_F(TestDravik, TheFadeInEndsOneStepShortOfOpaqueAndTheLoopReturnsToPictureZero) {
    Deliver(action->loaderA, 11);
    Frame(Confirm());
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(action->phase, CActionTestDravik::kHold);
    EXPECT_EQ(action->colourA >> 24, (9u * 255u) / 10u);
    // Walk to the last picture's hold: with the loop on it cross-fades into picture 0.
    action->nextPicture = 23;
    action->phaseCounter = 179;
    Frame();
    EXPECT_EQ(action->phase, CActionTestDravik::kCrossFade);
    EXPECT_EQ(action->nextPicture, 0u);
    EXPECT_EQ(Path(action->loaderB), "data/test/test_inst/rule_mjyaku00.dds") << "the hidden slot loads picture 0";
}

// With the picture time not fixed, a maximum shorter than the 23 fades leaves no time to hold: each picture
// goes straight on to the next cross-fade.
TEST_F(TestDravik, TheComputedHoldTimeIsFlooredAtZero) {
    action->fixedTime = 0;
    action->SetMaxFrames(100);  // below 23 x 10
    Deliver(action->loaderA, 11);
    Deliver(action->loaderB, 12);
    Frame(Confirm());
    for (int i = 0; i < 9; ++i) Frame();
    ASSERT_EQ(action->phase, CActionTestDravik::kHold);
    Frame();
    EXPECT_EQ(action->phase, CActionTestDravik::kCrossFade) << "held for no frame";
}

TEST_F(TestDravik, ASlowPictureIsNotDrawnUntilItArrives) {
    Deliver(action->loaderA, 11);
    Frame(Confirm());
    Frame();
    action->Draw();
    EXPECT_EQ(action->pictureA->m_texture, 11);
    EXPECT_EQ(action->readyB, 0);
    EXPECT_NE(action->pictureB->m_texture, 12);
    Deliver(action->loaderB, 12);
    Frame();
    action->Draw();
    EXPECT_EQ(action->pictureB->m_texture, 12);
}

TEST_F(TestDravik, TheSettingsStepWrapsTheCursorAndEditsTheLines) {
    const auto press = [&](uint32_t bit) {
        pads[0].held = pads[0].pressed = 1u << bit;
        g_pInputDeviceManager->PreUpdate();
        action->UpdateSettings();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    };
    press(28);  // up from line 0 wraps to 5
    EXPECT_EQ(action->settingsCursor, 5);
    press(29);  // down from 5 wraps to 0
    EXPECT_EQ(action->settingsCursor, 0);
    press(31);  // right on line 0: one more frame and the bar runs
    EXPECT_EQ(action->maxFrames, 7201u);
    EXPECT_EQ(action->running, 1);
    press(29);
    press(30);  // left on line 1
    EXPECT_EQ(action->fadeTime, 9u);
    action->fadeTime = 1;
    press(30);
    EXPECT_EQ(action->fadeTime, 1u) << "never below 1";
    press(29);
    press(30);
    EXPECT_EQ(action->loop, 0);
    action->DrawSettings();
    EXPECT_STREQ(font.m_lastText, "リセット");
}

}  // namespace
