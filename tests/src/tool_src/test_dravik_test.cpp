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
#include "src/entity/entity_registry.h"
#include "src/file/file_texture.h"
#include "src/human.h"
#include "src/input_device_manager.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/src/motion/human_fixture.h"
#include "tests/support/motion_table_writer.h"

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

TEST_F(TestDravik, TheManagersFirstFrameGivesTheActionADrawNodeOfScenePasses1And2) {
    actions.RunFrame();
    uint32_t passes = 0;
    for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
        const PassNodeList& list = actions.m_passLists[pass];
        for (uint32_t i = 0; i < list.count; ++i)
            if (list.nodes[i]->GetOwner() == action) passes |= 1u << pass;
    }
    EXPECT_EQ(passes, 6u);
    // Each of the two passes draws the percentage; every other pass leaves it alone.
    for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
        font.m_lastText[0] = '\0';
        actions.m_scenePasses[pass]->Render();
        EXPECT_STREQ(font.m_lastText, pass == 1 || pass == 2 ? "0％" : "") << pass;
    }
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

// The action in the small motion world, with an entity registry: its human can be made and posed.
class TestDravikHuman : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        savedServices_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        // As for a human of the game with a body, its motion starts with collision on.
        g_HumanMotionServices.createMotion = [](Human* h) {
            Motion::HumanMotion* m = human_motion_fixture::MotionOnTestBank(h);
            if (m != nullptr) m->collision.SetEnabled(true);
            return m;
        };
        LiveHumanList = {nullptr, nullptr, 0};
        savedRegistry_ = g_pEntityManager;
        g_pEntityManager = &registry;
        g_pActionManager = &actions;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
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
        g_pEntityManager = savedRegistry_;
        LiveHumanList = {nullptr, nullptr, 0};
        g_HumanMotionServices = savedServices_;
        HumanWorld::TearDown();
    }
    void Frame() {
        g_pInputDeviceManager->PreUpdate();
        action->LateUpdate();
        g_pInputDeviceManager->PostUpdate();
    }
    // The motion tables grow to hold the human's motion set, whose one motion plays data that is in memory.
    void MakeMotionSetResident() {
        zelk_test::motion_property_spec props;
        props.data_names = {"still", "forward", "patterned", "Hand_parts_1_Gu", "fast", "absent", "raised"};
        for (int i = 0; i <= CActionTestDravik::kMotionSet; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 0));
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        ASSERT_NE(manager->IsMotionSetResident(CActionTestDravik::kMotionSet), 0);
    }
    bool Active(const Entity* e) const {
        for (uint64_t i = 0; i < registry.ActiveCount(); ++i)
            if (registry.ActiveAt(i) == e) return true;
        return false;
    }

    HumanMotionServices savedServices_;
    CActEntityManager* savedRegistry_ = nullptr;
    CActEntityManager registry;
    CActionManager actions;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionTestDravik* action = nullptr;
};

TEST_F(TestDravikHuman, TheCameraIsNamedAddedAimedAndSwitchedTo) {
    CcameraTest* camera = action->camera;
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "CcameraTest");
    EXPECT_FALSE(Active(camera)) << "a camera's active flag is clear: it is named but not listed";
    ASSERT_NE(g_pActionCameraManager, nullptr);
    ASSERT_EQ(g_pActionCameraManager->GetPendingSwitches(), 1u);
    const CameraRequest request = g_pActionCameraManager->GetPendingSwitch(0);
    EXPECT_EQ(g_pActionCameraManager->FindCamera(request.id), camera) << "the switch names the added camera";
    EXPECT_EQ(request.transition, 1);
    EXPECT_EQ(request.delay, 0);
    const float target[3] = {0.0f, 1.4f, 0.04f}, eye[3] = {-0.4f, 1.7f, -1.3f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(camera->GetTarget()[i], target[i]) << i;
        EXPECT_FLOAT_EQ(camera->GetEye()[i], eye[i]) << i;
    }
}

// No human while its motions are loading; once they are in memory it is made once, posed, named, listed as
// active, without motion collision, and held on its spot; the action's end takes it out of the active list.
TEST_F(TestDravikHuman, TheHumanIsMadeOnceItsMotionsArriveAndKeptOnItsSpot) {
    Frame();
    EXPECT_EQ(action->human, nullptr);
    EXPECT_EQ(action->humanCreated, 0);
    EXPECT_EQ(LiveHumanList.count, 0u);

    MakeMotionSetResident();
    if (HasFatalFailure()) return;
    Frame();
    Human* human = action->human;
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(action->humanCreated, 1);
    EXPECT_STREQ(human->GetName(), "Human");
    EXPECT_TRUE(Active(human));
    EXPECT_EQ(human->GetAngle(), 0x8000);
    Motion::HumanMotion* motion = human->m_motion;
    ASSERT_NE(motion, nullptr);
    EXPECT_FALSE(motion->collision.IsEnabled());
    EXPECT_EQ(g_HumanMotionServices.currentMotionId(motion), CActionTestDravik::kMotionSet) << "posed in its motion set";

    // Moved away, it is back on its spot after the next frame; no second human is made.
    human->SetPositionEx(EntityVec4{3.0f, 1.0f, 2.0f, 0.0f}, 0, 0);
    Frame();
    EXPECT_EQ(action->human, human);
    EXPECT_EQ(LiveHumanList.count, 1u);
    EntityVec4 at{};
    human->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, -0.45f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);

    delete action;
    action = nullptr;
    EXPECT_FALSE(Active(human));
    EXPECT_EQ(LiveHumanList.count, 0u) << "the human went with the action";
}

// The human comes out of its naming with its render passes: the main, luminance-map and shadow passes stand
// on the frame it is made, before anything else has touched it.
TEST_F(TestDravikHuman, TheHumanIsMadeWithItsRenderPasses) {
    MakeMotionSetResident();
    if (HasFatalFailure()) return;
    Frame();
    Human* human = action->human;
    ASSERT_NE(human, nullptr);
    EXPECT_NE(human->Geometries().first(), nullptr) << "the main passes' node";
    EXPECT_NE(human->m_shadowGeometry, nullptr);
    for (uint32_t pass = 0; pass < 7; ++pass) EXPECT_NE(human->m_renderNodes[pass], nullptr) << pass;
}

}  // namespace
