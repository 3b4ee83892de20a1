// The camera action: the free camera it brings, the pre-battle camera entry points, the skip rules and the
// camera-lock hint.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/library_context.h"
#include "src/action/action_camera.h"
#include "src/camera/camera_free.h"
#include "src/camera/pre_battle_camera.h"
#include "src/action/action_dispose_manager.h"
#include "src/file/file_enemy_dispose.h"
#include "src/action/act_arms_dispose.h"
#include "src/colosseum/ft_btl_manager.h"
#include "src/hact/hact_manager.h"
#include "src/hud/start_caption.h"
#include "tests/support/hud_actions.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/msg/ccc.h"
#include "src/action/action_message.h"
#include "src/input_device_manager.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/support/bare_conversation.h"
#include "engine/input/input_keyboard.h"
#include "src/cse/cse_resident.h"
#include "src/cse/sprite_manager.h"
#include "src/msg/language_index.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"

namespace {

// Tests drive the camera action by hand: they write pad values and fields directly, then call
// Update or Draw on the action. The manager's full Frame runs only where a camera switch or a
// destroyed action has to take effect first.
class CameraAction : public camtest::CameraTest {
protected:
    // The new device manager's pointer is not kept here; everything later reaches it through
    // g_pInputDeviceManager, which TearDown deletes. The pad table is in the library context
    // before that manager is made. A failed assertion here keeps the test body from running.
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = states;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        camtest::CameraTest::SetUp();
        action = dynamic_cast<CActionCamera*>(CreateAction(kCameraActionId, nullptr));
        ASSERT_NE(action, nullptr);
        Frame();  // the switch to the free camera
    }
    // Takes things down in reverse: cameras and actions first, then the device manager, and last
    // the context's pointer to the pad table. The context outlives the fixture, so without that
    // reset it would point into a destroyed member.
    void TearDown() override {
        camtest::CameraTest::TearDown();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
    }
    // Returns a reference, so a test writes buttons and stick straight into slot 0. A step that
    // needs a released pad has to clear them itself.
    PadButtonState& Pad() { return g_pInputDeviceManager->GetSlot(0)->m_state; }
    // A running automatic pre-battle camera at the given percentage of its duration.
    CActionPreBtlCamAuto* RunAutoShotAt(int32_t percent) {
        auto* shot = dynamic_cast<CActionPreBtlCamAuto*>(CreateAction(kPreBtlCamAutoId, nullptr));
        // The product comes before the division because percent / 100 alone is integer division:
        // 95 / 100 would give 0 and put every shot short of its end at the start.
        shot->m_time = shot->m_duration * percent / 100;
        action->SetMode(kCameraActionPreBattle);
        return shot;
    }

    // The library context holds a raw pointer to this array between SetUp and TearDown, so it is a
    // fixture member rather than a local of SetUp.
    vqd::PadState states[vqd::kPadStateCount] = {};
    // Points at the action under test without owning it. A test that destroys the action and goes
    // on using it must store the new one here.
    CActionCamera* action = nullptr;
};

TEST_F(CameraAction, BringsTheFreeCameraAndMakesItCurrent) {
    CCameraBase* free = cameras->FindFreeCamera();
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(cameras->GetCurrentCameraId()), action->m_freeCameraId);
    // The free camera belongs to the action's lifetime: after the action is destroyed and one
    // frame has run, the lookup finds no free camera.
    action->DestroyNow();
    Frame();
    EXPECT_EQ(cameras->FindFreeCamera(), nullptr);
}

TEST_F(CameraAction, ModeThreeRunsTheCutInHookWithoutBeingStored) {
    // The cut-in manager has to exist before SetMode(3), since the only trace of that call checked
    // here is the enabled flag on it; the action's own mode stays idle.
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    action->SetMode(3);
    EXPECT_NE(hact->m_flags & kHActFlagEnabled, 0u);  // the encounter opener enabled requests
    EXPECT_EQ(action->m_mode, kCameraActionIdle);
    EXPECT_EQ(action->IsNotInSpecialMode(), 1);
}

// Each row runs one shot through a single deciding Update. Rows three and four differ only in the
// button, and rows two and five show that blocking stops the button but not a shot whose time has
// reached its full duration.
TEST_F(CameraAction, TheSkipButtonNeedsSkippingUnblockedWhileTheCameraMayEndOnItsOwnWord) {
    struct Case {
        int32_t percent;
        bool blocked;
        bool pressed;
        int32_t modeAfter;
    } cases[] = {
        {50, false, true, kCameraActionPreBattle},   // before 90 percent: no skip
        {95, true, true, kCameraActionPreBattle},    // blocked: the button does nothing
        {95, false, true, kCameraActionEnding},      // skipped
        {95, false, false, kCameraActionPreBattle},  // not pressed, not finished
        {100, true, false, kCameraActionEnding},     // finished: ends even while blocked
    };
    for (const Case& c : cases) {
        CActionPreBtlCamAuto* shot = RunAutoShotAt(c.percent);
        action->SetSkippable(1);
        action->SetSkipBlocked(c.blocked ? 1 : 0);
        // 256 is the bit the skip reads from the pressed buttons; at 95 percent, unblocked, it
        // alone decides between staying and ending.
        Pad().pressed = c.pressed ? 256u : 0u;
        action->Update();
        // The streamed values run together in a failure message: 95 percent, blocked and pressed
        // prints as 9511.
        EXPECT_EQ(action->m_mode, c.modeAfter) << c.percent << c.blocked << c.pressed;
        Pad().pressed = 0;
        action->Update();  // ending lasts one frame
        shot->DestroyNow();
        // Rows that neither skip nor finish are still in pre-battle mode here, so the mode is
        // forced back to idle to give the next row a clean start.
        action->m_mode = kCameraActionIdle;
    }
}

TEST_F(CameraAction, SkipPromptShowsFromNinetyPercentUnlessBlocked) {
    CActionPreBtlCamAuto* shot = RunAutoShotAt(80);
    action->SetSkippable(1);
    action->Draw();
    EXPECT_EQ(action->m_promptsDrawn, 0);
    // Moves the same shot to the threshold without an Update in between, so Draw itself must read
    // the shot's time. The 90 percent mark is included.
    shot->m_time = shot->m_duration * 90 / 100;
    action->Draw();
    EXPECT_EQ(action->m_promptsDrawn, 1);
    action->SetSkipBlocked(1);
    action->Draw();
    // Draw does not reset this counter, so a suppressed prompt shows as a count that stays at 1,
    // not as 0.
    EXPECT_EQ(action->m_promptsDrawn, 1);
}

TEST_F(CameraAction, TheHintLevelSaturatesAtTenAndFallsBackAtTheSameRate) {
    // The free camera in a restricted range takes no camera input: pushing the stick shows the hint.
    Pad().held = 0x800u;
    auto* free = dynamic_cast<CCameraFree*>(cameras->FindFreeCamera());
    ASSERT_NE(free, nullptr);
    // A camera that turns down camera input, which is the condition for the hint to rise while the
    // stick is pushed.
    struct Refuses : CCameraStatic {
        int32_t AcceptsCameraInput() override { return 0; }
    };
    auto* still = new Refuses();
    const int32_t id = Add(still);
    cameras->SwitchNow(id, 0);
    Pad().right_x = 1.0f;
    // The level gains 1 per Update, so 15 calls would reach 15 without the cap at 10. Four calls
    // after release bring it to 6, and ten more stop at 0 rather than at -4.
    for (int i = 0; i < 15; ++i) action->Update();
    EXPECT_FLOAT_EQ(action->m_hintLevel, 10.0f);
    Pad().held = 0;
    Pad().right_x = 0.0f;
    for (int i = 0; i < 4; ++i) action->Update();
    EXPECT_FLOAT_EQ(action->m_hintLevel, 6.0f);
    for (int i = 0; i < 10; ++i) action->Update();
    EXPECT_FLOAT_EQ(action->m_hintLevel, 0.0f);
}

// The hint and the skip prompt's frame show their sprite textures; the skip prompt's button shows the button
// glyph of the pad (15) or, with keyboard and mouse in the keyboard layout, of the keyboard (0).
TEST_F(CameraAction, TheHintAndTheSkipPromptDrawTheirSpriteTexturesAndTheButtonGlyph) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::CseProjects projects({}, {{"about.txt", "x", 0, -1}});
    // The mount is given a pointer into this string, so the string stays in scope until the
    // unmount at the end of the test.
    std::string pack = zelk_test::write_par({{"2d_cse_common.dds", zelk_test::small_dds(3)}});
    // The archive name carries the current language's suffix, so the mount follows whichever
    // language is set.
    const uint32_t mount = vqd::archive_mount(("data/2d/tex_common" + std::string(GetLanguageSuffix())).c_str(),
                                              pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
    ASSERT_NE(mount, 0u);
    // The common texture has no usable id right after this call: the load is pumped and the
    // textures updated before the id is read.
    CseLoadCommonTexture();
    zelk_test::CseProjects::Pump();
    UpdateCommonTextures();
    const int32_t common = CseGetCommonTextureId();
    ASSERT_GE(common, 0);
    CSpriteManager sprites;
    CSpriteManager* const savedSprites = g_pSpriteManager;
    g_pSpriteManager = &sprites;
    // Sprite 10 is the hint and 47 the skip prompt's frame. Their texture ids are made up and
    // distinct, so each drawn quad can be recognised by its texture alone.
    sprites.SetTexture(10, 910);
    sprites.SetTexture(47, 947);
    // The action binds its sprites when it is made.
    action->DestroyNow();
    Frame();
    action = dynamic_cast<CActionCamera*>(CreateAction(kCameraActionId, nullptr));
    ASSERT_NE(action, nullptr);
    InputKeyboard keyboard(0);
    InputKeyboard* const savedKeyboard = g_pInputKeyboard.exchange(&keyboard);

    zelk_test::ScopedBatchList batch;
    // Sets the level directly instead of pushing a stick for ten updates. With the action idle,
    // the hint is the only quad drawn.
    action->m_hintLevel = 10.0f;
    action->Draw();
    std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texture, 910);
    EXPECT_FLOAT_EQ(q[0].width(), 48.0f);
    EXPECT_FLOAT_EQ(q[0].centreX(), 640.0f);

    // 95 percent lies between the prompt's threshold and the end of the shot, so the prompt shows
    // and the updates in the loop do not finish the camera.
    CActionPreBtlCamAuto* shot = RunAutoShotAt(95);
    action->SetSkippable(1);
    struct Case {
        bool keyboardLayout;
        int32_t column, row;  // the glyph's cell in the common texture's 8 x 4 grid
    } cases[] = {{false, 4, 1}, {true, 0, 0}};
    for (const Case& c : cases) {
        keyboard.SetActiveDevice(c.keyboardLayout ? kInputDeviceKeyboardMouse : kInputDeviceGamepad);
        keyboard.SetSwappedDefaults(c.keyboardLayout ? 2 : 0);
        action->Update();
        ASSERT_EQ(action->m_mode, kCameraActionPreBattle);
        batch.clear();
        action->Draw();
        q = zelk_test::batched_quads();
        ASSERT_EQ(q.size(), 2u) << c.keyboardLayout;
        // The frame is picked out by its texture, so the test accepts the two quads in either
        // order.
        const zelk_test::DrawnQuad& frame = q[0].texture == 947 ? q[0] : q[1];
        const zelk_test::DrawnQuad& glyph = q[0].texture == 947 ? q[1] : q[0];
        EXPECT_EQ(frame.texture, 947) << c.keyboardLayout;
        EXPECT_EQ(glyph.texture, common) << c.keyboardLayout;
        // The pad's cell at column 4, row 1 starts at u = 4 / 8 = 0.5 and v = 1 / 4 = 0.25; the
        // keyboard's cell starts at 0, 0.
        EXPECT_FLOAT_EQ(glyph.uv[0], float(c.column) / 8.0f) << c.keyboardLayout;
        EXPECT_FLOAT_EQ(glyph.uv[1], float(c.row) / 4.0f) << c.keyboardLayout;
    }
    shot->DestroyNow();
    g_pInputKeyboard.store(savedKeyboard);
    // The action bound its sprites from the local sprite manager, so it is destroyed and a frame
    // run while that manager is still installed. Only then is the saved pointer put back, and the
    // common texture is released before its archive is unmounted.
    action->DestroyNow();
    Frame();
    g_pSpriteManager = savedSprites;
    CseReleaseCommonTexture();
    vqd::archive_unmount(mount);
}

TEST_F(CameraAction, StartingEndsTheRunningCameraAndAttachedNamesStayInWorldCoordinates) {
    auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    ASSERT_NE(dispose, nullptr);
    auto* file = new CFileEnemyDispose(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
    ASSERT_TRUE(file->Allocate(3));
    dispose->AdoptFile(file);
    // A motion camera is already running, so the start below must end it; "rnd" then brings the
    // automatic camera in its place.
    CreateAction(kPreBtlCamMotionId, nullptr);
    action->StartPreBattleCamera("rnd");
    EXPECT_EQ(manager->GetById(kPreBtlCamMotionId), nullptr);
    auto* shot = dynamic_cast<CActionPreBtlCamAuto*>(manager->GetById(kPreBtlCamAutoId));
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(shot->m_cameraId, 0);

    CreateAction(kPreloadMotionCamId, nullptr);
    // Puts the player away from the world origin, so a camera placed at the player reads 7 and one
    // left in world coordinates reads 0.
    PlayerPositionStandIn[0] = 7.0f;
    action->StartPreBattleCamera("a_street");
    EXPECT_EQ(manager->GetById(kPreBtlCamAutoId), nullptr);
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(manager->GetById(kPreBtlCamMotionId));
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetOrigin()[0], 0.0f);
    EXPECT_NE(motion->m_flags2 & 4u, 0u);
    // A preloaded shot is placed at the player only while a mission runs.
    for (const bool inMission : {false, true}) {
        // Each pass makes its own preload after this call, because ending the cameras takes the
        // previous one with it.
        action->EndPreBattleCameras();  // ends the running camera and its preload
        CurrentMissionStandIn = inMission ? &mission : nullptr;
        CreateAction(kPreloadMotionCamId, nullptr);
        action->StartPreBattleCamera("street");
        motion = dynamic_cast<CActionPreBtlCamMotion*>(manager->GetById(kPreBtlCamMotionId));
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->GetOrigin()[0], inMission ? 7.0f : 0.0f) << inMission;
    }
}

// Whatever holds the screen (a talk, a message, the start caption, the crane game) keeps the hint away even
// while the player pushes the stick on a camera that refuses camera input.
TEST_F(CameraAction, TheHintStaysAwayWhileSomethingElseHoldsTheScreen) {
    struct Refuses : CCameraStatic {
        int32_t AcceptsCameraInput() override { return 0; }
    };
    cameras->SwitchNow(Add(new Refuses()), 0);
    Pad().right_x = 1.0f;
    enum Holder { kNone, kTalk, kMessage, kCaption, kCrane };
    struct Case {
        Holder holder;
        // The row without a holder is the control: five updates give 5, which proves that the
        // zeros in the other rows come from the holder and not from a missing stick push.
        float level;
    } cases[] = {{kNone, 5.0f}, {kTalk, 0.0f}, {kMessage, 0.0f}, {kCaption, 0.0f}, {kCrane, 0.0f}};
    for (const Case& c : cases) {
        CActionBase* made = nullptr;
        if (c.holder == kTalk) {
            auto* talk = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
            // Existing is not enough to hold the screen; the talk player must be marked busy, just
            // as the message is opened and the crane game put into a phase below.
            talk->m_busyWord = 1;
            made = talk;
        } else if (c.holder == kMessage) {
            auto* msg = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
            msg->Control(eMessageOpen);  // held open
            made = msg;
        } else if (c.holder == kCrane) {
            auto* crane = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
            crane->organizer->phase = mg_ufo::kPhaseEntering;
            made = crane;
        }
        // Declared outside the branch so that the caption lives through the updates. The caption
        // comes second and is therefore destroyed first, while its project files still exist.
        std::unique_ptr<zelk_test::CseProjects> hudFiles;
        std::unique_ptr<CActionStartCaption> caption;
        if (c.holder == kCaption) {
            hudFiles = std::make_unique<zelk_test::CseProjects>(zelk_test::HudProjectSpecs());
            caption = zelk_test::MakeHudAction<CActionStartCaption>(kStartCaptionActionId);
            ASSERT_TRUE(zelk_test::ShowBattleCaption(*caption));
        }
        // Catches a holder whose creation or cast failed, which would otherwise leave the row
        // testing an empty screen.
        ASSERT_TRUE(made != nullptr || c.holder == kNone || c.holder == kCaption) << c.holder;
        action->m_hintLevel = 0.0f;
        for (int i = 0; i < 5; ++i) action->Update();
        EXPECT_FLOAT_EQ(action->m_hintLevel, c.level) << c.holder;
        // Removes this row's holder so that the next row is tested with its own holder alone.
        if (made != nullptr) made->DestroyNow();
    }
    // An idle talk player and message window hold nothing.
    zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
    CreateAction(kMessageActionId, nullptr);
    action->m_hintLevel = 0.0f;
    action->Update();
    EXPECT_FLOAT_EQ(action->m_hintLevel, 1.0f);
}

// The end of a cut-in, whether the pre-battle camera ends or a mission calls mode 3, lets the weapons in the
// world show their highlights again; the ended pre-battle camera also starts the training battle.
TEST_F(CameraAction, TheEndOfACutInReachesTheTrainingBattleAndTheWeaponsInTheWorld) {
    auto* arms = dynamic_cast<CActArmsDispose*>(CreateAction(kArmsDisposeActionId, nullptr));
    auto* training = dynamic_cast<CActionFT_BTLManager*>(CreateAction(kFighterTrainingBattleActionId, nullptr));
    ASSERT_NE(arms, nullptr);
    ASSERT_NE(training, nullptr);
    // Two bits are set to show that the end of a cut-in clears only 0x2: 0x3 becomes 0x1, so
    // suppression under the other bit survives.
    arms->suppressFlags = 0x3u;
    action->SetMode(3);
    EXPECT_EQ(arms->suppressFlags, 0x1u);
    EXPECT_EQ(training->m_cutInEnds, 0);  // mode 3 is the heat action's and the weapons' end only

    arms->suppressFlags = 0x2u;
    // At 100 percent the shot is finished, so the single Update below ends the camera without a
    // button press, and the training battle is told exactly once.
    CActionPreBtlCamAuto* shot = RunAutoShotAt(100);
    action->SetSkippable(1);
    action->Update();
    EXPECT_EQ(action->m_mode, kCameraActionEnding);
    EXPECT_EQ(arms->suppressFlags, 0u);
    EXPECT_EQ(training->m_cutInEnds, 1);
    shot->DestroyNow();
}

}  // namespace
