// The baccarat camera: cuts, glides that settle exactly on their target, and the turn to the table's sides.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/minigame/30Bakara/bakara_camera.h"
#include "src/sixaxis_slot.h"

namespace {

using namespace mng_bakara;

class StillPoint final : public CBakaraFollowed {
public:
    void GetFollowPosition(float out[4]) const override {
        for (int i = 0; i < 4; ++i) out[i] = at[i];
    }
    float at[4] = {0.3f, 0.1f, -0.4f, 0.0f};
};

class BakaraCamera : public ::testing::Test {
protected:
    void SetUp() override {
        camera = std::make_unique<CBakaraCamera>();
        camera->Enter();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) camera->Update();
    }
    std::unique_ptr<CBakaraCamera> camera;
};

TEST_F(BakaraCamera, EnterPutsTheViewOnTheOverview) {
    const float* eye = camera->GetEye();
    const float* target = camera->GetTarget();
    EXPECT_FLOAT_EQ(eye[1], 1.859f);
    EXPECT_FLOAT_EQ(eye[2], 2.195f);
    EXPECT_FLOAT_EQ(target[1], -0.009f);
    EXPECT_FLOAT_EQ(target[2], 0.152f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 0.34906584f);
    EXPECT_FALSE(camera->IsBusy());
}

// Smooth 0 cuts in the call; keep gliding 0 without an arrival cuts at the next step; with an arrival
// pending the camera glides and is busy until it has come within the arrival spheres.
TEST_F(BakaraCamera, CutsHappenInTheCallOrAtTheNextStepAndGlidesKeepTheCameraBusy) {
    const float point[4] = {0.5f, 0.2f, 0.3f, 0.0f};
    camera->SetLookAt(point, 0, 0, 0);
    EXPECT_FLOAT_EQ(camera->lookAt.current[0], 0.5f) << "cut in the call";
    Frames(1);
    EXPECT_FLOAT_EQ(camera->GetTarget()[0], 0.5f);

    const float eye[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    camera->SetEyeAt(eye, 1, 0, 0);
    EXPECT_FLOAT_EQ(camera->eye.current[0], 0.0f) << "not yet";
    Frames(1);
    EXPECT_FLOAT_EQ(camera->GetEye()[0], 1.0f) << "cut at the next step";

    const float far[4] = {-1.0f, 2.0f, 3.0f, 0.0f};
    camera->SetEyeAt(far, 1, 1, 1);
    EXPECT_TRUE(camera->IsBusy());
    Frames(1);
    EXPECT_GT(camera->GetEye()[0], -1.0f) << "gliding";
    int frames = 1;
    while (camera->IsBusy() && frames < 400) Frames(1), ++frames;
    EXPECT_LT(frames, 400);
}

// Stiffness 0.0625 and damping 0.5 settle without passing the target, and end on it exactly.
TEST_F(BakaraCamera, AGlideNeverOvershootsAndEndsExactlyOnItsTarget) {
    const float target[4] = {0.8f, -0.3f, 1.7f, 0.0f};
    const float start[3] = {camera->eye.current[0], camera->eye.current[1], camera->eye.current[2]};
    camera->SetEyeAt(target, 1, 1, 0);
    for (int f = 0; f < 600; ++f) {
        Frames(1);
        for (int i = 0; i < 3; ++i) {
            const float lo = std::fmin(start[i], target[i]), hi = std::fmax(start[i], target[i]);
            ASSERT_GE(camera->eye.current[i], lo) << f << " " << i;
            ASSERT_LE(camera->eye.current[i], hi) << f << " " << i;
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(camera->eye.current[i], target[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(camera->GetEye()[i], target[i]) << i;
}

TEST_F(BakaraCamera, AFollowedObjectIsCutToAndTrackedUntilTheFollowIsCleared) {
    StillPoint object;
    camera->FollowLookAt(&object, 0, 1, 0);
    EXPECT_FLOAT_EQ(camera->lookAt.current[0], 0.3f);
    object.at[0] = 0.6f;
    Frames(300);
    EXPECT_FLOAT_EQ(camera->lookAt.current[0], 0.6f);
    EXPECT_TRUE(camera->IsLookingAtCentre(0.001f));
    camera->ClearFollow();
    object.at[0] = -2.0f;
    Frames(10);
    EXPECT_FLOAT_EQ(camera->lookAt.current[0], 0.6f);
}

// The stick turns the view 15 degrees to one side; let go, the view comes back to the centre.
TEST_F(BakaraCamera, TheStickTurnsTheViewToASideAndLettingGoBringsItBack) {
    camera->SetSideViews(2730, 0.01f);
    EXPECT_TRUE(camera->IsLookingAtCentre(0.1f));
    EXPECT_FALSE(camera->IsLookingAtSide(0, 0.1f));
    PadButtonState pad{};
    const struct {
        float stick;
        int32_t side;  // -1: the centre
    } cases[] = {{1.0f, 1}, {0.0f, -1}, {-1.0f, 0}, {0.0f, -1}};
    for (const auto& c : cases) {
        pad.left_x = c.stick;
        for (int f = 0; f < 600; ++f) {
            camera->SetTurnInput(&pad);
            Frames(1);
        }
        EXPECT_EQ(camera->IsLookingAtSide(0, 0.001f), c.side == 0) << c.stick;
        EXPECT_EQ(camera->IsLookingAtSide(1, 0.001f), c.side == 1) << c.stick;
        EXPECT_EQ(camera->IsLookingAtCentre(0.001f), c.side == -1) << c.stick;
    }
    pad.left_x = 1.0f;
    for (int f = 0; f < 600; ++f) camera->SetTurnInput(&pad), Frames(1);
    camera->Recentre();
    Frames(600);
    EXPECT_TRUE(camera->IsLookingAtCentre(0.001f));
}

// With the keyboard and mouse, the left and right thirds of the screen (426 pixels each) turn the view to
// that side; the middle third lets it come back.
TEST_F(BakaraCamera, TheMouseInTheOuterThirdsTurnsTheViewAndTheMiddleBringsItBack) {
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputKeyboard.store(&keyboard);
    g_pInputMouse.store(&mouse);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    camera->SetSideViews(2730, 0.01f);
    const struct {
        int32_t x;
        int32_t side;  // -1: the centre
    } cases[] = {{100, 0}, {640, -1}, {1200, 1}, {425, 0}, {426, -1}, {853, 1}, {852, -1}};
    for (const auto& c : cases) {
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = 360;
        for (int f = 0; f < 600; ++f) {
            camera->SetTurnInput(nullptr);
            Frames(1);
        }
        EXPECT_EQ(camera->IsLookingAtSide(0, 0.001f), c.side == 0) << c.x;
        EXPECT_EQ(camera->IsLookingAtSide(1, 0.001f), c.side == 1) << c.x;
        EXPECT_EQ(camera->IsLookingAtCentre(0.001f), c.side == -1) << c.x;
    }
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace
