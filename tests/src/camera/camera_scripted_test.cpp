// The cut-scene, heat-action and rolling cameras.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/collision/collision_world.h"
#include "engine/input/input_keyboard.h"
#include "engine/gs/gs_context.h"
#include "engine/model/camera_clip.h"
#include "src/camera/camera_capture.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_rolling.h"
#include "src/camera/camera_scripted.h"
#include "src/action/action_event.h"
#include "src/hact/hact_manager.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/kctd_writer.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/camera/pre_battle_camera.h"
#include "tests/support/recording_context.h"

namespace {

using ScriptedCamera = camtest::CameraTest;

// A main-camera track that writes a fixed sample.
class FixedCameraTrack : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodeMainCamera); }
    int32_t EvaluateCamera(AuthCameraRecord* record, float) override {
        record->sample.eye[0] = 1.0f;
        record->sample.field_of_view = 0.5f;
        return 1;
    }
};

TEST_F(ScriptedCamera, CutSceneCameraTakesTheSceneCameraOnceTheSceneIsReadyAndNotBefore) {
    auto* camera = new CCameraAuth();
    Add(camera);
    auto* event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
    ASSERT_NE(event, nullptr);
    event->playerTree = new FixedCameraTrack();
    for (int32_t state : {0, 21, 25}) {
        event->state = state;
        camera->m_eye[0] = 0.0f;
        camera->Update();  // still loading: the camera keeps its view
        EXPECT_EQ(camera->m_eye[0], 0.0f) << state;
        EXPECT_EQ(event->state, state);
    }
    event->state = kEventStateReady;  // ready and not held: the camera's first call starts the scene
    camera->Update();
    EXPECT_EQ(event->state, kEventStatePlaying);
    EXPECT_EQ(camera->m_eye[0], 1.0f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 0.5f);
}

// The manager's draw pass hands the current cut-scene or motion camera's view and projection to the
// renderer again, whatever was set after the frame's update.
TEST_F(ScriptedCamera, TheDrawPassHandsTheCutSceneAndMotionCamerasViewsToTheRenderer) {
    zelk_test::recording_context recording;
    const vqd::render_context* rc = recording.context();
    ASSERT_NE(rc, nullptr);
    CCameraBase* made[] = {new CCameraAuth(), new CCameraMotion()};
    for (CCameraBase* camera : made) {
        const int32_t id = Add(camera);
        const float eye[4] = {1, 2, 8, 0}, target[4] = {-1, 1, 0, 0};
        camera->CCameraBase::SetEye(eye);
        camera->CCameraBase::SetTarget(target);
        cameras->SetCurrentCamera(id, 0);
        Frame();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vqd::gs_set_view_matrix(identity);  // another draw's view
        vqd::gs_set_projection_matrix(identity);
        cameras->Draw();
        EXPECT_EQ(std::memcmp(rc->transform.view.m, camera->m_view, 64), 0) << camera->GetKind();
        EXPECT_EQ(std::memcmp(rc->transform.projection.m, camera->m_projection, 64), 0) << camera->GetKind();
    }
}

TEST_F(ScriptedCamera, HeatActionCameraMovesOnlyWhileTheHeatActionPlaysAndShowsTheMotionThroughItsAnchor) {
    vqd::gs_context context;
    const bool ownContext = vqd::g_gs_context == nullptr;
    if (ownContext) vqd::g_gs_context = &context;
    zelk_test::cmt_spec spec;
    zelk_test::cmt_path path;
    path.flags = zelk_test::kCmtFlagLookAt;
    const float e0[3] = {1, 2, 3}, t0[3] = {1, 2, -3};
    path.keys.push_back(zelk_test::cmt_look_at_key(e0, 0.7f, t0, 0));
    path.keys.push_back(zelk_test::cmt_look_at_key(e0, 0.7f, t0, 0));
    spec.paths.push_back(path);
    std::vector<uint8_t> data = zelk_test::cmt_build(spec);
    vqd::cgs_motion_clip* clip = vqd::cgs_motion_clip_create(data.data(), data.size(), nullptr);
    ASSERT_NE(clip, nullptr);

    auto* camera = new CCameraHAct();
    Add(camera);
    camera->SetSource(&clip->paths[0]);
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    camera->Update();  // not playing: nothing moves
    EXPECT_NE(camera->m_eye[0], 1.0f);
    hact->m_state = 3;
    camera->Update();  // identity anchor: the motion in its own coordinates
    EXPECT_FLOAT_EQ(camera->m_eye[0], 1.0f);
    EXPECT_FLOAT_EQ(camera->m_eye[2], 3.0f);
    EXPECT_EQ(g_pHeatActionCamera, camera);
    EXPECT_EQ(hact->m_cameraSteps, 1);
    const float anchor[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};  // a quarter turn, moved by 10 in x
    camera->SetBaseMatrix(anchor);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->m_eye[0], 10.0f + 3.0f);
    EXPECT_FLOAT_EQ(camera->m_eye[2], -1.0f);
    camera->m_source = nullptr;
    vqd::cgs_motion_clip_release(clip);
    if (ownContext) vqd::g_gs_context = nullptr;
}

class RollingCamera : public camtest::CameraTest {
protected:
    void SetUp() override {
        camtest::CameraTest::SetUp();
        fighterSlots.SetPlayer(&player);
        fighterSlots.Place(1, &chased, kRoleChaser);
        player.chaseTarget = 1;
        chased.SetPosition(EntityVec4{0, 0, -6, 0});
        free = new CCameraFree();
        cameras->SwitchNow(Add(free), 0);
        rolling = new CCameraRolling();
        Add(rolling);
    }
    Fighter player, chased;
    CCameraFree* free = nullptr;
    CCameraRolling* rolling = nullptr;
};

TEST_F(RollingCamera, StyleNamesAreComparedInLowerCase) {
    struct Case {
        const char* name;
        int32_t style;
    } cases[] = {{"DIDAVER", kRollingDidaver}, {"Billiards", kRollingBilliards}, {"", kRollingSimple},
                 {"SIMPLE", kRollingSimple},   {"other", kRollingOther}};
    for (const Case& c : cases) {
        rolling->Setup(c.name, 0, 240.0f);
        EXPECT_EQ(rolling->m_style, c.style) << c.name;
    }
}

TEST_F(RollingCamera, TheDidaverEyeStopsHalfwayBetweenTheLastTwoPoints) {
    rolling->Setup("didaver", 0, 240.0f);
    rolling->m_advance = 1;
    for (int i = 0; i < 300; ++i) rolling->Step();
    EXPECT_EQ(rolling->m_elapsed, 240.0f);
    float offset[4];
    CCameraRolling::PathOffset(240.0f, offset);
    EXPECT_FLOAT_EQ(offset[2], 0.5f * (-0.8f - 1.3f));
    // At the end the view is the free camera's.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rolling->m_eye[i], free->m_eye[i], 1e-4f);
    EXPECT_EQ(free->m_headingLock, 1);
}

// The simple opening is the free camera's own view throughout, its heading eased in quadratically from the
// entry heading to the chase heading.
TEST_F(RollingCamera, TheSimpleOpeningShowsTheFreeViewTurningWithAnEaseIn) {
    rolling->Setup("simple", 0x4000, 240.0f);
    rolling->EnterBlended();
    const int32_t entry = rolling->m_entryHeading;
    const int32_t turn = static_cast<int16_t>(static_cast<uint16_t>(0x4000 - entry));
    ASSERT_GT(std::abs(turn), 0x1000);
    rolling->m_advance = 1;
    struct Mark {
        int32_t frame;
        float share;  // of the turn the locked heading has made
    } marks[] = {{1, 0.0f}, {61, 1.0f / 16.0f}, {121, 0.25f}, {181, 9.0f / 16.0f}, {241, 1.0f}};
    int32_t frame = 0;
    for (const Mark& m : marks) {
        while (frame < m.frame) {
            rolling->Step();
            ++frame;
            for (int i = 0; i < 3; ++i) ASSERT_NEAR(rolling->m_eye[i], free->m_eye[i], 1e-4f) << frame;
        }
        const int32_t made = static_cast<int16_t>(static_cast<uint16_t>(free->m_lockedHeading - entry));
        EXPECT_NEAR(made, m.share * turn, 2.0f) << m.frame;
    }
}

TEST_F(RollingCamera, WithoutAChasedFighterTheViewHolds) {
    rolling->Setup("didaver", 0, 240.0f);
    rolling->Place(0.0f);
    const float held = rolling->m_eye[1];
    player.chaseTarget = kNoSlot;
    player.SetPosition(EntityVec4{5, 5, 5, 0});
    rolling->Place(100.0f);
    EXPECT_EQ(rolling->m_eye[1], held);
}

// The billiards opening (time 0, the opening shot unblended) frames every alive fighter, raised by 1.0, up to
// the 120-pixel margins, whether the fighters stand close or far apart.
TEST_F(RollingCamera, TheBilliardsOpeningFillsThePictureUpToTheMargins) {
    Fighter third;
    fighterSlots.Place(2, &third, kRoleEnemy);
    for (float spread : {2.0f, 25.0f}) {
        third.SetPosition(EntityVec4{spread, 0, -3, 0});
        rolling->Setup("billiards", 0, 240.0f);
        rolling->Place(0.0f);
        float points[32][4];
        const uint32_t count = CCameraRolling::CollectFighterPoints(points, 32);
        ASSERT_EQ(count, 3u);
        float slack = 1e9f;
        for (uint32_t i = 0; i < count; ++i) {
            float sx = 0, sy = 0;
            ASSERT_TRUE(camtest::ProjectToScreen(rolling->m_eye, rolling->m_target, rolling->GetFov(), points[i],
                                                 &sx, &sy));
            EXPECT_GE(sx, 120.0f - 0.5f) << spread;
            EXPECT_GE(sy, 120.0f - 0.5f) << spread;
            EXPECT_LE(sx, 1160.0f + 0.5f) << spread;
            EXPECT_LE(sy, 600.0f + 0.5f) << spread;
            slack = std::min({slack, sx - 120.0f, sy - 120.0f, 1160.0f - sx, 600.0f - sy});
        }
        EXPECT_NEAR(slack, 0.0f, 1.0f) << spread;
    }
}

TEST_F(RollingCamera, DestroyingItReleasesTheFreeCamerasHeadingLock) {
    rolling->Setup("simple", 0x4000, 240.0f);
    rolling->Step();
    EXPECT_EQ(free->m_headingLock, 1);
    cameras->RequestRemove(static_cast<int32_t>(rolling->GetCameraId()), 0, 0);
    Frame();
    EXPECT_EQ(free->m_headingLock, 0);
}

}  // namespace

namespace {

class CaptureCamera : public camtest::CameraTest {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = states;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        camtest::CameraTest::SetUp();
        capture = dynamic_cast<CCameraCapture*>(cameras->FindCamera(static_cast<int32_t>(g_CaptureCameraId)));
        ASSERT_NE(capture, nullptr);
    }
    void TearDown() override {
        camtest::CameraTest::TearDown();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
    }
    PadButtonState& Pad() { return g_pInputDeviceManager->GetSlot(0)->m_state; }
    vqd::PadState states[vqd::kPadStateCount] = {};
    CCameraCapture* capture = nullptr;
};

TEST_F(CaptureCamera, DistanceAndHeightStayInTheirRangesWhateverTheInput) {
    Pad().held = 0x10u | 0x80u;  // modifier + farther
    Pad().left_y = 1.0f;
    for (int i = 0; i < 200; ++i) capture->Update();
    EXPECT_EQ(capture->m_orbitDistance, 10.0f);
    EXPECT_GE(capture->m_orbitHeight, -5.0f);
    EXPECT_LE(capture->m_orbitHeight, 5.0f);
    Pad().held = 0x10u | 0x20u;  // nearer
    Pad().left_y = -1.0f;
    for (int i = 0; i < 200; ++i) capture->Update();
    EXPECT_FLOAT_EQ(capture->m_orbitDistance, 0.1f);
    EXPECT_GE(capture->m_orbitHeight, -5.0f);
    EXPECT_LE(capture->m_orbitHeight, 5.0f);
    // The field of view stops at 20480 units (past it the projection degenerates) and at 256.
    Pad().held = 0x10u | 0x2000u;
    for (int i = 0; i < 400; ++i) capture->Update();
    EXPECT_EQ(capture->GetFovAngle16(), 20480);
    Pad().held = 0x10u | 0x1000u;
    for (int i = 0; i < 400; ++i) capture->Update();
    EXPECT_EQ(capture->GetFovAngle16(), 256);
}

// While the modifier is in use the camera's listener takes every button and both axes of each stick back
// from the listeners polled before it; without the modifier it reads only what they left.
TEST_F(CaptureCamera, WithTheModifierInUseTheListenerReadsTheSticksAListenerAboveItClaimed) {
    // A screen above the camera that claims both sticks and the modifier for itself.
    struct Claimer : CSIXAXISListener {
        void SetupMasks() override {
            if (InputClaimPair* shared = static_cast<CSIXAXISSlot*>(m_slot)->m_state.claim) {
                shared->axes &= ~0xFFu;
                shared->buttons &= ~0x10;
            }
        }
    };
    auto* claimer = new Claimer();
    CActInputDeviceManager::AttachListener(0, claimer, 0);
    // One frame of the input layer and the camera, with the pad as the engine shows it.
    auto frame = [&](uint32_t held) {
        states[0].held = held;
        states[0].left_x = 1.0f;
        g_pInputDeviceManager->PreUpdate();
        capture->Update();
        g_pInputDeviceManager->PostUpdate();
    };
    frame(0);  // the camera's listener moves to its row
    struct Case {
        bool enabled;  // the modifier was in use the frame before
        bool turned;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        capture->m_listener->m_enabled = c.enabled ? 1u : 0u;
        const int32_t yaw = capture->m_orbitYaw;
        frame(0x10u);
        EXPECT_EQ(capture->m_orbitYaw != yaw, c.turned) << c.enabled;
        EXPECT_EQ(capture->m_printFrames != 0, c.enabled) << c.enabled;  // the modifier reached the camera
        capture->m_printFrames = 0;
    }
    CActInputDeviceManager::DetachListener(claimer);
    delete claimer;
}

TEST_F(CaptureCamera, OverOpenGroundTheEyeSitsHeightAboveTheCentreAndTheReadOutLastsASecond) {
    Pad().held = 0x10u;
    capture->Update();
    EXPECT_EQ(capture->m_printFrames, 60);
    Pad().held = 0;
    capture->Update();
    EXPECT_NEAR(capture->m_eye[1], capture->m_target[1] + capture->m_orbitHeight, 1e-5f);
    for (int i = 0; i < 60; ++i) capture->ApplyToRender();
    EXPECT_EQ(capture->m_printFrames, 0);
}

// Over a step higher than the orbit centre the eye keeps its height above the step.
TEST_F(CaptureCamera, OverAStepHigherThanTheCentreTheEyeSitsHeightAboveTheStep) {
    for (int i = 0; i < 30; ++i) capture->Update();  // the centre settles on the player
    const float centre = capture->m_target[1];
    const float probeFrom = centre + capture->m_targetOffset[1];
    ASSERT_GT(probeFrom, centre + 0.1f) << "the ground probe starts above the centre";
    const float step = (centre + probeFrom) * 0.5f;
    const std::vector<std::array<float, 3>> v = {{-50, step, -50}, {-50, step, 50}, {50, step, -50}, {50, step, 50}};
    std::vector<uint8_t> block = zelk_test::write_kctd(
        zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}, {2, 1, 0}, {3, 1, 2}}, {}));
    const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(set, ct::kInvalidHandle);
    capture->Update();
    EXPECT_NEAR(capture->m_eye[1], step + capture->m_orbitHeight, 1e-4f);
    EXPECT_GT(capture->m_eye[1], capture->m_target[1] + capture->m_orbitHeight + 1e-3f);
    ct::remove(set);
    capture->Update();
    EXPECT_NEAR(capture->m_eye[1], capture->m_target[1] + capture->m_orbitHeight, 1e-4f) << "step gone";
}

// The ground probe finds a step whose polygons meet right under the eye: on the edge two triangles share, and
// at the corner four of them share.
TEST_F(CaptureCamera, TheGroundProbeFindsAStepWherePolygonsMeetUnderTheEye) {
    for (int i = 0; i < 30; ++i) capture->Update();  // the centre settles on the player
    const float centre = capture->m_target[1];
    const float step = centre + capture->m_targetOffset[1] * 0.5f;
    const float x = capture->m_eye[0], z = capture->m_eye[2];
    auto at = [&](float dx, float dz) { return std::array<float, 3>{x + dx, step, z + dz}; };
    struct Floor {
        const char* name;
        std::vector<std::array<float, 3>> vertices;
        std::vector<std::array<uint32_t, 3>> triangles;  // all facing up
    };
    const Floor floors[] = {
        {"shared edge", {at(-5, -5), at(-5, 5), at(5, -5), at(5, 5)}, {{0, 1, 2}, {2, 1, 3}}},
        {"shared corner",
         {at(0, 0), at(-5, -5), at(-5, 5), at(5, 5), at(5, -5)},
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}},
    };
    for (const Floor& f : floors) {
        std::vector<uint8_t> block = zelk_test::write_kctd(zelk_test::kctd_single_leaf(f.vertices, f.triangles, {}));
        const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
        ASSERT_NE(set, ct::kInvalidHandle) << f.name;
        capture->Update();
        EXPECT_NEAR(capture->m_eye[0], x, 1e-5f) << f.name;
        EXPECT_NEAR(capture->m_eye[2], z, 1e-5f) << f.name;
        EXPECT_NEAR(capture->m_eye[1], step + capture->m_orbitHeight, 1e-4f) << f.name;
        ct::remove(set);
    }
}

// With the modifier held, the reset button puts distance and height back to the stage profile's and the
// roll to 0: start on a pad and on the keyboard's usual layout, its own bit on the keyboard's alternative
// layout (its setting 2) while keyboard and mouse are in use; a pad keeps start whatever the keyboard's layout.
TEST_F(CaptureCamera, TheResetButtonFollowsTheKeyboardLayout) {
    InputKeyboard keyboard(0);
    InputKeyboard* const saved = g_pInputKeyboard.exchange(&keyboard);
    struct Case {
        bool keyboardActive;
        int32_t layout;  // the keyboard's setting byte 2
        uint32_t pressed;
        bool resets;
    };
    constexpr Case kCases[] = {
        {true, 0, 0x100u, true},  {true, 0, 0x2u, false},  {true, 1, 0x100u, true},
        {true, 2, 0x2u, true},    {true, 2, 0x100u, false}, {false, 0, 0x100u, true},
        {false, 2, 0x100u, true}, {false, 2, 0x2u, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "keyboard " << c.keyboardActive << " layout " << c.layout << " pressed "
                                        << c.pressed);
        keyboard.SetActiveDevice(c.keyboardActive ? kInputDeviceKeyboardMouse : kInputDeviceGamepad);
        keyboard.SetSwappedDefaults(c.layout);
        capture->m_orbitDistance = 3.0f;
        capture->m_orbitHeight = -2.0f;
        capture->m_roll = 0x800;
        Pad().held = 0x10u;
        Pad().pressed = c.pressed;
        capture->Update();
        const float distance = std::clamp(capture->m_distance, capture->m_minDistance, capture->m_maxDistance);
        const float height = std::clamp(capture->m_height, capture->m_minHeight, capture->m_maxHeight);
        ASSERT_NE(distance, 3.0f);
        ASSERT_NE(height, -2.0f);
        EXPECT_EQ(capture->m_orbitDistance == distance, c.resets);
        EXPECT_EQ(capture->m_orbitHeight == height, c.resets);
        EXPECT_EQ(capture->m_roll == 0, c.resets);
    }
    Pad().held = Pad().pressed = 0;
    g_pInputKeyboard.store(saved);
}

}  // namespace
