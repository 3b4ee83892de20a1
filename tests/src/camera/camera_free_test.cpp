// The free camera and its first-person companion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/camera/camera_collision.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_math.h"
#include "src/entity/entity_registry.h"
#include "src/action/act_arms_dispose.h"
#include "src/human.h"
#include "src/reactive_object/reactive_object.h"
#include "src/light_manager/light_manager.h"
#include "src/msg/ccc.h"
#include "src/save_data/system_data.h"
#include "src/mission/mission_val.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/bare_conversation.h"

namespace {

class FreeCamera : public camtest::CameraTest {
protected:
    void SetUp() override {
        camtest::CameraTest::SetUp();
        fighterSlots.SetPlayer(&player);
        player.SetInputMode(2);  // pad-driven: the stick queries answer
        free = new CCameraFree();
        freeId = Add(free);
        firstPerson = dynamic_cast<CCameraFirstPerson*>(cameras->FindCamera(free->m_firstPersonId));
        ASSERT_NE(firstPerson, nullptr);
        system = std::make_unique<CSystemData>();
        g_pSystemData = system.get();
    }
    void TearDown() override {
        g_pSystemData = nullptr;
        camtest::CameraTest::TearDown();
    }
    void Place(CCameraBase* c, const float* eye, const float* target) {
        c->SetTarget(target);
        c->SetEye(eye);
    }

    Fighter player;
    CCameraFree* free = nullptr;
    CCameraFirstPerson* firstPerson = nullptr;
    int32_t freeId = -1;
    std::unique_ptr<CSystemData> system;
};

TEST_F(FreeCamera, RegistersItsFirstPersonCameraAndAsksForItsRemovalAtTheEnd) {
    EXPECT_EQ(firstPerson->GetKind(), kCameraKindFirstPerson);
    EXPECT_NE(free->m_flagWord & kCameraFlagUpdateWithFirstPerson, 0u);
    const int32_t id = free->m_firstPersonId;
    free->RemoveFirstPersonCamera();
    EXPECT_EQ(free->m_firstPersonId, -1);
    Frame();
    EXPECT_EQ(cameras->FindCamera(id), nullptr);
}

TEST_F(FreeCamera, ComingBackFromFirstPersonBlendsFromTheHeadToTheOrbitEye) {
    CurrentMissionStandIn = &mission;
    const float look[4] = {0, 1.4f, 0, 0}, orbit[4] = {0, 2.0f, 4.0f, 0};
    Place(free, orbit, look);
    const float head[4] = {0, 1.72f, 0, 0}, ahead[4] = {0, 1.72f, -1.5f, 0};
    std::memcpy(firstPerson->m_eye, head, 16);
    std::memcpy(firstPerson->m_target, ahead, 16);
    cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    cameras->SwitchNow(freeId, 1);
    // 0.3 s of blend; the switch has run its first frame.
    ASSERT_EQ(free->m_blendFrames, 17);
    EXPECT_EQ(free->m_backFromFirstPerson, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(free->m_eye[i], head[i], 0.05f) << i;  // the picture starts at the head
        EXPECT_FLOAT_EQ(free->m_firstPersonEye[i], orbit[i]) << i;
    }
    for (int frame = 0; frame < 17; ++frame) free->Update();
    EXPECT_EQ(free->m_blendFrames, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(free->m_eye[i], orbit[i], 1e-4f) << i;
    EXPECT_EQ(cameras->m_switched, 0);
}

// A blend from any other camera runs the whole update each frame: the line of sight keeps the last clear
// pivot on the moving look-at, and the eye glides from the previous view into the orbit.
TEST_F(FreeCamera, ABlendedEntryRunsTheWholeUpdateWhileItBlends) {
    ctt::empty_collision_world();
    CurrentMissionStandIn = &mission;
    const float look[4] = {0, 1.4f, 0, 0}, stored[4] = {0, 2.0f, 4.0f, 0};
    Place(free, stored, look);
    auto* previous = new CCameraStatic();
    const int32_t previousId = Add(previous);
    const float otherEye[4] = {5, 3, -2, 0}, otherLook[4] = {0, 1, 0, 0};
    std::memcpy(previous->m_eye, otherEye, 16);
    std::memcpy(previous->m_target, otherLook, 16);
    cameras->SwitchNow(previousId, 0);
    cameras->SwitchNow(freeId, 1);
    // 1.2 s of blend; the switch has run its first frame, which re-aimed the look-at once.
    ASSERT_EQ(free->m_blendFrames, 71);
    EXPECT_EQ(free->m_stateFlags & kFreeReaim, 0u);
    EXPECT_NEAR(free->m_eye[0], 5.0f, 0.5f);  // still near the previous view
    for (int frame = 0; frame < 71; ++frame) {
        for (int i = 0; i < 3; ++i) ASSERT_FLOAT_EQ(free->m_lastClearPivot[i], free->m_pivot[i]) << frame;
        free->Update();
    }
    EXPECT_EQ(free->m_blendFrames, 0);
    for (int frame = 0; frame < 240; ++frame) free->Update();
    // Settled at the stage distance on the side the previous view looked from: a standing player leaves
    // the yaw where the blend brought it, not on the eye stored before the switch.
    EXPECT_NEAR(free->m_orbitDistance, free->m_distance, 0.3f);
    EXPECT_GT(free->m_eye[0] - free->m_target[0], 1.0f);
    EXPECT_EQ(cameras->m_switched, 0);
}

// The blended entry blends while the mission is in play, and also while it is not but the mission
// manager is handing over to the next mission.
TEST_F(FreeCamera, ABlendedEntryBlendsOnlyInPlayOrWhileTheMissionHandsOver) {
    ctt::empty_collision_world();
    CreateMissionVal();
    struct Case {
        bool mission;
        int32_t notFinishing, handOver;
        bool blends;
    } cases[] = {{false, 0, 0, false}, {true, 0, 0, true}, {true, 1, 0, false}, {true, 1, 1, true}};
    auto* previous = new CCameraStatic();
    const int32_t previousId = Add(previous);
    const float otherEye[4] = {5, 3, -2, 0}, otherLook[4] = {0, 1, 0, 0};
    const float look[4] = {0, 1.4f, 0, 0}, stored[4] = {0, 2.0f, 4.0f, 0};
    for (const Case& c : cases) {
        CurrentMissionStandIn = c.mission ? &mission : nullptr;
        MissionFinishingStandIn = c.notFinishing;
        GetMissionVal()->handOver = c.handOver;
        free->m_handOverYaw = -1000.0f;
        Place(free, stored, look);
        std::memcpy(previous->m_eye, otherEye, 16);
        std::memcpy(previous->m_target, otherLook, 16);
        cameras->SwitchNow(previousId, 0);
        cameras->SwitchNow(freeId, 1);
        EXPECT_EQ(free->m_blendFrames > 0, c.blends) << c.mission << c.notFinishing << c.handOver;
        EXPECT_EQ(cameras->m_switched, c.blends ? 0 : 1) << c.mission << c.notFinishing << c.handOver;
    }
    DestroyMissionVal();
}

TEST_F(FreeCamera, TurnSpeedStaysFiniteWhenThePreviousDistanceIsZero) {
    cameras->SwitchNow(freeId, 0);
    const float look[4] = {0, 1.4f, 0, 0}, onTop[4] = {0, 2.0f, 0, 0};
    Place(free, onTop, look);
    ASSERT_EQ(free->m_orbitDistance, 0.0f);
    player.m_cameraStick[0] = 1.0f;
    free->Update();
    EXPECT_LE(std::abs(free->m_yawSpeed), 96);  // no division by zero: at most one acceleration step
    EXPECT_TRUE(std::isfinite(free->m_eye[0]) && std::isfinite(free->m_eye[2]));
    EXPECT_GE(free->m_orbitDistance, kFreeMinDistance);
}

TEST_F(FreeCamera, HeightBoundsAreTakenEachFrameAndTheRaisedMinimumDoesNotStick) {
    cameras->SwitchNow(freeId, 0);
    free->m_freeMaxHeight = 0.5f;  // below what standing close to the player asks for
    const float look[4] = {0, 1.4f, 0, 0}, close[4] = {0, 0.2f, 0.3f, 0};
    Place(free, close, look);
    free->Update();
    EXPECT_GE(free->m_targetHeight, 1.2f - 1e-4f);
    EXPECT_EQ(free->m_freeMaxHeight, 0.5f);
    EXPECT_EQ(free->m_freeMinHeight, free->m_minHeight);
}

TEST_F(FreeCamera, PadTurnAcceleratesBy96AndAReversalPassesThroughZero) {
    cameras->SwitchNow(freeId, 0);
    const float look[4] = {0, 1.4f, 0, 0}, eye[4] = {0, 2.0f, 4.1f, 0};
    Place(free, eye, look);
    player.m_cameraStick[0] = 1.0f;
    int32_t speeds[12];
    for (int32_t& s : speeds) {
        free->Update();
        s = free->m_yawSpeed;
    }
    EXPECT_EQ(std::abs(speeds[0]), 96);
    EXPECT_EQ(std::abs(speeds[1]), 192);
    player.m_cameraStick[0] = -1.0f;
    free->Update();
    const int32_t reversed = free->m_yawSpeed;
    EXPECT_LE(std::abs(reversed), 96);
    EXPECT_TRUE(reversed == 0 || (reversed > 0) != (speeds[11] > 0));
}

// The field of view a run gives, frame by frame from a settled camera: in a mission on foot the view widens
// from the second frame of the run by 1365 units at 1% of what is left (the step truncated, so it stops
// 99 short) and the distance pulls in by 0.375 over 15 frames; in an escape or a pursuit it widens from the
// 12th frame by 1820 units at 10%, at most 64 a frame. Anything else keeps the base field of view.
TEST_F(FreeCamera, RunningWidensTheViewOnlyWhereTheMissionAllowsIt) {
    ctt::empty_collision_world();
    constexpr uint32_t kBit31 = 1u << 31;
    struct Case {
        const char* name;
        uint32_t attributes;
        int32_t escape, pursuit;
        int32_t neutralMode;
        uint8_t mode5Byte;
        int32_t state;
        float stickX;
        uint8_t noWidening;
        int32_t firstWideFrame;  // 1-based frame of the first widening step; 0: the view never widens
        int32_t firstStep;
        int32_t widening;  // after 600 frames
        float pullIn;      // stage distance minus the target distance once the run has lasted
    } cases[] = {
        {"run", kBit31, 0, 0, 5, 0, 0, 1.0f, 0, 2, 13, 1365 - 99, 0.375f},
        {"run by the mode byte, stick half left", kBit31, 0, 0, 1, 1, 0, -0.5f, 0, 2, 13, 1365 - 99, 0.375f},
        {"run, stick centred", kBit31, 0, 0, 5, 0, 0, 0.0f, 0, 0, 0, 0, 0.0f},
        {"run while in mode 4", kBit31, 0, 0, 4, 1, 0, 1.0f, 0, 0, 0, 0, 0.0f},
        {"run, widening suppressed", kBit31, 0, 0, 5, 0, 0, 1.0f, 1, 0, 0, 0, 0.0f},
        {"run outside such missions", 0, 0, 0, 5, 0, 0, 1.0f, 0, 0, 0, 0, 0.0f},
        {"escape, mode 7", kBit31, 1, 0, 7, 0, 0, 1.0f, 0, 12, 64, 1820 - 9, 0.0f},
        {"pursuit, state 21", kBit31, 0, 1, 1, 0, 21, 0.0f, 0, 12, 64, 1820 - 9, 0.0f},
        {"escape, mode 5 run", kBit31, 1, 0, 5, 0, 0, 1.0f, 0, 0, 0, 0, 0.0f},
        {"escape, widening suppressed", kBit31, 1, 0, 7, 0, 0, 1.0f, 1, 0, 0, 0, 0.0f},
        {"escape outside such missions", 0, 1, 0, 7, 0, 0, 1.0f, 0, 0, 0, 0, 0.0f},
    };
    // The field of view in 16-bit units, to the nearest unit.
    const auto fov16 = [this] { return static_cast<int32_t>(std::lround(free->GetFov() * 65536.0f / 6.2831853f)); };
    cameras->SwitchNow(freeId, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionAttributeStandIn = c.attributes;
        EscapeMissionStandIn = c.escape;
        PursuitMissionStandIn = c.pursuit;
        player.neutralMode = 1;
        player.mode5Byte = 0;
        player.state = 0;
        player.m_moveStick[0] = 0.0f;
        free->SetDefaults(0);
        free->m_noWidening = c.noWidening;
        free->PlaceAtHeading(0, 0);
        for (int i = 0; i < 60; ++i) Frame();  // standing: settled at the base framing
        const int32_t base = free->m_baseFov;
        ASSERT_EQ(fov16(), base);
        player.neutralMode = c.neutralMode;
        player.mode5Byte = c.mode5Byte;
        player.state = c.state;
        player.m_moveStick[0] = c.stickX;
        int32_t firstWide = 0, firstStep = 0;
        for (int frame = 1; frame <= 600; ++frame) {
            Frame();
            const int32_t widening = fov16() - base;
            if (firstWide == 0 && widening != 0) firstWide = frame, firstStep = widening;
            if (frame == 30) {
                EXPECT_NEAR(free->m_distance - free->m_targetDistance, c.pullIn, 1e-5f);
            }
        }
        EXPECT_EQ(firstWide, c.firstWideFrame);
        EXPECT_EQ(firstStep, c.firstStep);
        EXPECT_EQ(fov16() - base, c.widening);
        // The orbit follows its target distance.
        EXPECT_NEAR(free->m_orbitDistance, free->m_distance - c.pullIn, 0.01f);
    }
}

// The run's pull-in takes 15 frames from the second frame on, and letting go of the stick lets the
// distance out again over 15 frames.
TEST_F(FreeCamera, TheRunsPullInComesAndGoesOverFifteenFrames) {
    ctt::empty_collision_world();
    MissionAttributeStandIn = 1u << 31;
    cameras->SwitchNow(freeId, 0);
    free->PlaceAtHeading(0, 0);
    for (int i = 0; i < 60; ++i) Frame();
    const float stage = free->m_distance;
    ASSERT_NEAR(free->m_targetDistance, stage, 1e-6f);
    player.state = 0;  // in its movement modes
    player.neutralMode = 5;
    player.m_moveStick[1] = 1.0f;
    for (int frame = 1; frame <= 20; ++frame) {
        Frame();
        const int32_t pulled = std::clamp(frame - 2, 0, 15);
        EXPECT_NEAR(free->m_targetDistance, stage - pulled * 0.025f, 1e-5f) << "running, frame " << frame;
    }
    player.m_moveStick[1] = 0.0f;
    for (int frame = 1; frame <= 16; ++frame) {
        Frame();
        EXPECT_NEAR(free->m_targetDistance, stage - std::max(15 - frame, 0) * 0.025f, 1e-5f) << "released, frame " << frame;
    }
    EXPECT_EQ(free->m_pullInFrames, 0);
}

// How strongly the yaw follows the player's movement: the weight climbs while the player runs (to 1 in half
// a second in mode 7, a second in mode 5, a second and a half otherwise) and falls by the frame time while
// the player stands or the lock-on holds.
TEST_F(FreeCamera, TheReturnWeightClimbsWithTheRunAndFallsWhileStandingOrLockedOn) {
    ctt::empty_collision_world();
    cameras->SwitchNow(freeId, 0);
    struct Case {
        const char* name;
        int32_t neutralMode;
        float start;
        uint8_t lockOn;
        float after15, after30, after60;
    } cases[] = {
        {"mode 7", 7, 0.0f, 0, 0.5f, 1.0f, 1.0f},
        {"mode 5", 5, 0.0f, 0, 0.25f, 0.5f, 1.0f},
        {"mode 4", 4, 0.0f, 0, 1.0f / 6.0f, 1.0f / 3.0f, 2.0f / 3.0f},
        {"standing", 1, 1.0f, 0, 0.75f, 0.5f, 0.0f},
        {"locked on while running", 7, 1.0f, 30, 0.75f, 0.55f, 1.0f},  // the counter runs out in frame 30
    };
    player.state = 0;  // in its movement modes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.neutralMode = 1;
        free->PlaceAtHeading(0, 0);
        player.neutralMode = c.neutralMode;
        free->m_returnWeight = c.start;
        free->m_lockOnCounter = c.lockOn;
        for (int frame = 1; frame <= 60; ++frame) {
            Frame();
            ASSERT_GE(free->m_returnWeight, 0.0f) << frame;
            ASSERT_LE(free->m_returnWeight, 1.0f) << frame;
            if (frame == 15) {
                EXPECT_NEAR(free->m_returnWeight, c.after15, 1e-4f);
            }
            if (frame == 30) {
                EXPECT_NEAR(free->m_returnWeight, c.after30, 1e-4f);
            }
        }
        EXPECT_NEAR(free->m_returnWeight, c.after60, 1e-4f);
    }
}

// The player steps aside: a standing player leaves the yaw where it was (the eye moves along, keeping its
// angle), a running player drags the yaw toward the eye's new bearing by the square of the weight.
TEST_F(FreeCamera, ThePlayersMovementDragsTheYawByTheSquareOfTheWeight) {
    ctt::empty_collision_world();
    cameras->SwitchNow(freeId, 0);
    struct Case {
        const char* name;
        int32_t neutralMode;
        float start;     // the weight before the frame
        float fraction;  // of the full drag, the weight after the frame squared
    } cases[] = {
        {"running, full weight", 7, 1.0f, 1.0f},
        {"standing, no weight", 1, 0.0f, 0.0f},
        {"running in mode 5, half weight", 5, 0.5f - 1.0f / 60.0f, 0.25f},
        {"standing, half weight", 1, 0.5f + 1.0f / 60.0f, 0.25f},
        {"running in mode 7, a quarter", 7, 0.25f - 2.0f / 60.0f, 0.0625f},
    };
    int32_t full = 0;
    player.state = 0;  // in its movement modes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.neutralMode = 1;
        player.SetPosition(EntityVec4{0, 0, 0, 0});
        free->PlaceAtHeading(0, 0);
        const int32_t yaw = free->m_yaw;
        player.neutralMode = c.neutralMode;
        player.SetPosition(EntityVec4{1.0f, 0, 0, 0});  // sideways to the view
        free->m_returnWeight = c.start;
        Frame();
        const int32_t turned = static_cast<int16_t>(free->m_yaw - yaw);
        if (c.fraction == 1.0f) {
            full = turned;
            ASSERT_GT(std::abs(full), 200) << "the eye's bearing changed";
        }
        EXPECT_NEAR(turned, full * c.fraction, 2.0f);
    }
}

TEST_F(FreeCamera, PlacingBehindThePlayerUsesItsHeadingUnlessAbsolute) {
    player.SetAngle(0x4000);
    free->PlaceAtHeading(0, 0);
    EXPECT_EQ(static_cast<int16_t>(free->m_yaw), static_cast<int16_t>(0x4000 - 0x8000));
    free->PlaceAtHeading(0x1000, 1);
    EXPECT_EQ(free->m_yaw, 0x1000);
    // A held placement is skipped once and released.
    free->m_stateFlags |= kFreePlacementHold;
    free->PlaceAtHeading(0x2000, 1);
    EXPECT_EQ(free->m_yaw, 0x1000);
    EXPECT_EQ(free->m_stateFlags & kFreePlacementHold, 0u);
}

// A target set from outside turns the view onto it whatever heading the player had when the view began.
TEST_F(FreeCamera, FirstPersonLooksAtTheTargetItIsGivenWhateverThePlayersHeading) {
    const float goal[4] = {3.0f, 1.72f, 4.0f, 0};
    for (int32_t heading : {0, 0x4000, 0x8000, 0x2345}) {
        player.SetAngle(heading);
        cameras->SwitchNow(freeId, 0);
        cameras->SwitchNow(firstPerson->GetCameraId(), 0);
        ASSERT_EQ(firstPerson->m_baseHeading, static_cast<int16_t>(heading - 0x8000));
        firstPerson->SetTarget(goal);
        firstPerson->Update();
        const CameraVec eye = CameraVec::Load(firstPerson->m_eye).NoW();
        const CameraVec view = (CameraVec::Load(firstPerson->m_target).NoW() - eye).Unit3();
        const CameraVec want = (CameraVec::Load(goal).NoW() - eye).Unit3();
        EXPECT_GT(view.Dot3(want), 0.999f) << heading;
    }
}

TEST_F(FreeCamera, FirstPersonInversionOptionsEachTurnOneAxis) {
    struct Case {
        uint8_t option10, option11;
        float x, y;  // expected signs of the stick axes after inversion
    } cases[] = {{0, 0, -1, 1}, {1, 0, 1, 1}, {0, 1, -1, -1}, {1, 1, 1, -1}};
    player.m_cameraStick[0] = 0.5f;
    player.m_cameraStick[1] = 0.5f;
    for (const Case& c : cases) {
        system->m_options[10] = c.option10;
        system->m_options[11] = c.option11;
        EXPECT_FLOAT_EQ(firstPerson->GetStickX(), 0.5f * c.x);
        EXPECT_FLOAT_EQ(firstPerson->GetStickY(), 0.5f * c.y);
    }
}

TEST_F(FreeCamera, FirstPersonPitchStopsAtTheLimitAndTurnsAccelerate) {
    cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    player.m_cameraStick[1] = -1.0f;
    for (int i = 0; i < 200; ++i) firstPerson->Update();
    EXPECT_EQ(firstPerson->m_blendPitch, kFirstPersonPitchLimit);
    player.m_cameraStick[1] = 0.0f;
    player.m_cameraStick[0] = 1.0f;
    int32_t speed = 0;
    for (int i = 0; i < 8; ++i) {
        firstPerson->Update();
        EXPECT_EQ(std::abs(firstPerson->m_yawSpeed), std::min(96 * (i + 1), 768)) << i;
        speed = firstPerson->m_yawSpeed;
    }
    EXPECT_EQ(std::abs(speed), 768);
}

TEST_F(FreeCamera, AimZoomNarrowsByTenDegreesAndRestoresTheFieldOfViewExactly) {
    cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    firstPerson->SetFovDegrees(50.0f);
    const float before = firstPerson->GetFov();
    auto* talk = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    talk->m_lookZoomRequest = 1;
    for (int i = 0; i < 200; ++i) firstPerson->Update();
    EXPECT_FLOAT_EQ(firstPerson->GetFovDegrees(), firstPerson->m_zoomBaseFov - 10.0f);
    EXPECT_NEAR(firstPerson->m_zoomBaseFov, 50.0f, 1e-4f);
    talk->m_lookZoomRequest = 0;
    talk->m_lookOnTarget = 1;
    for (int i = 0; i < 200; ++i) firstPerson->Update();
    EXPECT_EQ(firstPerson->GetFov(), before);
    EXPECT_EQ(firstPerson->m_zoomTargetFov, 0.0f);
    EXPECT_EQ(talk->m_lookOnTarget, 0);  // the zoom going back clears the answer
}

TEST_F(FreeCamera, PushingTheMovementStickLeavesFirstPersonBlended) {
    cameras->SwitchNow(freeId, 0);
    cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    player.m_moveStick[0] = 0.95f;
    firstPerson->Update();
    ASSERT_GE(cameras->GetPendingSwitches(), 1u);
    const CameraRequest r = cameras->GetPendingSwitch(cameras->GetPendingSwitches() - 1);
    EXPECT_EQ(r.id, freeId);
    EXPECT_EQ(r.transition, 1);
}

// The aim turns the view toward the target while the zoom runs, then answers whether the target lies inside
// the window: 1024 units, 3072 for the one wide target. A passer-by without a loaded model is aimed at by its
// position, like any other entity.
TEST_F(FreeCamera, AimTurnsTowardTheTargetAndAnswersByItsWindow) {
    struct Case {
        const char* name;
        uint32_t id;
        int32_t offset;  // the target's direction from the view, 16-bit units
        int32_t onTarget;
    };
    const Case cases[] = {
        {"Target", 77, 3000, 1},
        {"Wanderer", 78, -3000, 1},
        {"Target", 79, 16000, 0},       // a quarter turn away: the first frames' turn leaves too much
        {"Target", 9503237, 16000, 1},  // the wide window takes it
    };
    CActEntityManager registry;
    g_pEntityManager = &registry;
    for (const Case& c : cases) {
        cameras->SwitchNow(firstPerson->GetCameraId(), 0);
        firstPerson->SetFovDegrees(50.0f);
        firstPerson->m_zoomTargetFov = firstPerson->m_zoomBaseFov = 0.0f;
        firstPerson->m_yawOffset = 0;
        firstPerson->m_blendPitch = 0;
        firstPerson->Update();
        const int32_t heading = firstPerson->m_baseHeading + firstPerson->m_yawOffset;
        const CameraVec eye = CameraVec::Load(firstPerson->m_eye);
        const CameraVec at = eye + RotateVectorY16(CameraVec{0.0f, 0.0f, -6.0f, 0.0f}, heading + c.offset);
        std::unique_ptr<Entity> target(std::strcmp(c.name, "Wanderer") == 0 ? new Human() : new Entity());
        target->SetNameAndRegister(c.name);
        target->SetIdFromValue(c.id);
        target->SetPosition(EntityVec4{at.x, at.y, at.z, 0.0f});
        auto* talk = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        talk->m_lookTargetId = c.id;
        talk->m_lookZoomRequest = 1;
        for (int i = 0; i < 120; ++i) firstPerson->Update();
        EXPECT_EQ(talk->m_lookOnTarget, c.onTarget) << c.name << " " << c.offset;
        // The view turned toward the target's side.
        EXPECT_EQ(firstPerson->m_yawOffset > 0, c.offset > 0) << c.name << " " << c.offset;
        talk->DestroyNow();
        registry.Forget(target.get());
    }
    g_pEntityManager = nullptr;
}

// A person who is not a passer-by is aimed at by the neck, the reference point of a human.
float AimNeck[4] = {};
TEST_F(FreeCamera, AimAtAPersonWhoIsNotAPasserByGoesForTheNeck) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneWorldPosition = [](Motion::HumanMotion*, int32_t, float out[4]) {
        std::memcpy(out, AimNeck, sizeof AimNeck);
        return true;
    };
    CActEntityManager registry;
    g_pEntityManager = &registry;
    cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    firstPerson->SetFovDegrees(50.0f);
    firstPerson->Update();
    const int32_t heading = firstPerson->m_baseHeading + firstPerson->m_yawOffset;
    const CameraVec eye = CameraVec::Load(firstPerson->m_eye).NoW();
    const CameraVec feet = eye + RotateVectorY16(CameraVec{0.0f, 0.0f, -6.0f, 0.0f}, heading + 2000);
    const CameraVec neck = feet + CameraVec{0.0f, 2.5f, 0.0f, 0.0f};
    neck.Store(AimNeck);
    Human person;
    person.SetNameAndRegister("Target");
    person.SetIdFromValue(80);
    person.SetPosition(EntityVec4{feet.x, feet.y, feet.z, 0.0f});
    person.m_motion = reinterpret_cast<Motion::HumanMotion*>(&person);  // never dereferenced by the stub
    auto* talk = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    talk->m_lookTargetId = 80;
    talk->m_lookZoomRequest = 1;
    for (int i = 0; i < 120; ++i) firstPerson->Update();
    const CameraVec e = CameraVec::Load(firstPerson->m_eye).NoW();
    const CameraVec view = (CameraVec::Load(firstPerson->m_target).NoW() - e).Unit3();
    EXPECT_GT(view.Dot3((neck - e).Unit3()), view.Dot3((feet - e).Unit3()));
    EXPECT_EQ(talk->m_lookOnTarget, 1);
    talk->DestroyNow();
    person.m_motion = nullptr;
    registry.Forget(&person);
    g_pEntityManager = nullptr;
    g_HumanMotionServices = saved;
}

// The light manager holds its light sets exactly while the first-person camera is current.
TEST_F(FreeCamera, TheLightManagerHoldsItsSetsWhileFirstPersonIsCurrent) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    cameras->SwitchNow(freeId, 0);
    EXPECT_EQ(lights->lightsLocked, 0);
    cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    EXPECT_EQ(lights->lightsLocked, 1);
    cameras->SwitchNow(freeId, 0);
    EXPECT_EQ(lights->lightsLocked, 0);
}

reactive_object* MakeFirstPersonTestObject(const uint8_t*, const EntityVec4& position, const float*, int32_t, int32_t,
                                           int32_t, int32_t) {
    auto* o = new reactive_object();
    o->SetPosition(position);
    return o;
}

// Entering first person hides the world objects around the player; once the free camera is back and hands
// over again, they show again.
TEST_F(FreeCamera, FirstPersonHidesTheObjectsAroundThePlayerUntilTheViewHandsOver) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    g_ReactiveObjectFactory = &MakeFirstPersonTestObject;
    auto* arms = dynamic_cast<CActArmsDispose*>(CreateAction(kArmsDisposeActionId, nullptr));
    ASSERT_NE(arms, nullptr);
    const float identity[4] = {0, 0, 0, 1};
    const uint8_t key[16] = {'C', 'A', 'N'};
    player.SetPosition(EntityVec4{3, 0, 3, 0});
    reactive_object* near = arms->SpawnObjectAt(key, EntityVec4{4, 0.5f, 2, 0}, identity, 0, 1, 1, nullptr);
    reactive_object* far = arms->SpawnObjectAt(key, EntityVec4{12, 0, 3, 0}, identity, 0, 1, 1, nullptr);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    cameras->SwitchNow(freeId, 0);
    Frame();
    cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    EXPECT_NE(near->state & kObjHeldLook, 0u);
    EXPECT_EQ(far->state & kObjHeldLook, 0u);
    Frame();  // first person does not hand over: the object stays hidden
    EXPECT_NE(near->state & kObjHeldLook, 0u);
    cameras->SwitchNow(freeId, 0);
    Frame();
    EXPECT_EQ(near->state & kObjHeldLook, 0u);
    arms->DestroyNow();
    g_ReactiveObjectFactory = nullptr;
    g_pEntityManager = nullptr;
}


// ---- look-back views

// A two-sided upright wall of the given collision kinds through the centre, facing along the horizontal
// normal, 4 wide and 8 high.
std::vector<uint8_t> LookBackWall(const CameraVec& centre, const CameraVec& normal, uint32_t mask) {
    const CameraVec side = CameraVec{-normal.z, 0.0f, normal.x, 0.0f}.Unit3() * 2.0f;
    const CameraVec up{0.0f, 4.0f, 0.0f, 0.0f};
    auto corner = [&](const CameraVec& p) { return std::array<float, 3>{p.x, p.y, p.z}; };
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(
        {corner(centre - side - up), corner(centre + side - up), corner(centre - side + up), corner(centre + side + up)},
        {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}, {1, 2, 3}}, {});
    for (auto& t : set.triangles) t.mask = mask;
    return zelk_test::write_kctd(set);
}

class LookBack : public FreeCamera {
protected:
    void SetUp() override {
        FreeCamera::SetUp();
        ctt::empty_collision_world();
        player.SetPosition(EntityVec4{2.0f, 0.0f, -3.0f, 0.0f});
        player.SetAngle(0x1234);
        player.state = 0;
        player.neutralMode = 7;  // running
        cameras->SwitchNow(freeId, 0);
        cameras->SwitchNow(firstPerson->GetCameraId(), 0);
    }
    void TearDown() override {
        ctt::empty_collision_world();
        FreeCamera::TearDown();
    }
    // Holds pad 0x40 and/or 0x80 (the fighter's held bits 4 and 5).
    void Hold(bool b40, bool b80) { player.inputRecord.held = (b40 ? 1u << 4 : 0u) | (b80 ? 1u << 5 : 0u); }
    CameraVec Head() const { return CameraVec{2.0f, kFirstPersonEyeHeight, -3.0f, 0.0f}; }
    // Whether the camera asked for a cut back to the free camera since `before` requests were pending.
    bool CutBack(uint32_t before) const {
        for (uint32_t i = before; i < cameras->GetPendingSwitches(); ++i) {
            const CameraRequest r = cameras->GetPendingSwitch(i);
            if (r.id == freeId && r.transition == 0) return true;
        }
        return false;
    }
};

// While the run lasts and a shoulder button is held the view stays, turning to the other shoulder when its
// own button is let go; releasing both buttons or stopping the run cuts back to the previous camera.
TEST_F(LookBack, ShoulderButtonsToggleTheSideAndReleasingOrStoppingCutsBack) {
    struct Case {
        int32_t mode;
        bool running, b40, b80;
        int32_t wantMode;
        bool cut;
    };
    const Case cases[] = {
        {1, true, true, false, 1, false},  {1, true, false, true, 2, false}, {1, true, true, true, 1, false},
        {2, true, false, true, 2, false},  {2, true, true, false, 1, false}, {2, true, true, true, 2, false},
        {1, true, false, false, 1, true},  {2, true, false, false, 2, true}, {1, false, true, false, 1, true},
        {2, false, false, true, 2, true},
    };
    for (const Case& c : cases) {
        firstPerson->m_lookMode = c.mode;
        player.neutralMode = c.running ? 7 : 1;
        Hold(c.b40, c.b80);
        const uint32_t before = cameras->GetPendingSwitches();
        firstPerson->Update();
        const std::string row = std::to_string(c.mode) + " " + std::to_string(c.running) + " " +
                                std::to_string(c.b40) + std::to_string(c.b80);
        EXPECT_EQ(firstPerson->m_lookMode, c.wantMode) << row;
        EXPECT_EQ(CutBack(before), c.cut) << row;
        // The view over the shoulder of the mode it ended in, whatever the buttons did.
        EXPECT_EQ(firstPerson->m_blendPitch, -5376) << row;
        EXPECT_EQ(firstPerson->m_yawOffset, c.wantMode == 1 ? kFirstPersonLookBackYaw : -kFirstPersonLookBackYaw) << row;
        EXPECT_EQ(firstPerson->m_baseHeading, static_cast<int16_t>(0x1234 - 0x8000)) << row;
    }
}

// The look-back eye stands 1.3 behind the head, opposite the view; a wall of the eye's collision kind between
// the head and that eye cuts back at once, a wall of another kind does not. The view here slants down and
// sideways, so the lines tested cross the walls at a slant.
TEST_F(LookBack, TheEyeStandsBehindTheHeadAndAWallInBetweenCutsBack) {
    Hold(true, false);
    firstPerson->m_lookMode = 1;
    uint32_t before = cameras->GetPendingSwitches();
    firstPerson->Update();
    ASSERT_FALSE(CutBack(before));
    const CameraVec eye = CameraVec::Load(firstPerson->m_eye).NoW();
    const CameraVec back = eye - Head();
    EXPECT_NEAR(back.Length3(), 1.3f, 1e-4f);
    const CameraVec view = (CameraVec::Load(firstPerson->m_target).NoW() - eye).Unit3();
    EXPECT_LT(back.Unit3().Dot3(view), -0.9999f);
    // The second shoulder looks back the other way.
    Hold(false, true);
    firstPerson->m_lookMode = 2;
    firstPerson->Update();
    const CameraVec other = CameraVec::Load(firstPerson->m_eye).NoW() - Head();
    EXPECT_NEAR(other.Length3(), 1.3f, 1e-4f);
    EXPECT_LT(other.Unit3().Dot3(back.Unit3()), 0.99f);

    struct Case {
        uint32_t mask;
        bool cut;
    };
    const CameraVec flat = CameraVec{back.x, 0.0f, back.z, 0.0f}.Unit3();
    for (const Case& c : {Case{kCameraMaskEye, true}, Case{kCameraMaskTarget, false}}) {
        ctt::empty_collision_world();
        std::vector<uint8_t> wall = LookBackWall(Head() + back * 0.5f, flat, c.mask);
        ASSERT_NE(ct::register_set(wall.data(), uint32_t(wall.size())), ct::kInvalidHandle);
        Hold(true, false);
        firstPerson->m_lookMode = 1;
        before = cameras->GetPendingSwitches();
        firstPerson->Update();
        EXPECT_EQ(CutBack(before), c.cut) << c.mask;
        ctt::empty_collision_world();
    }
    // The look-at stops on a wall of the look-at's kind across the view, between the eye and the head.
    std::vector<uint8_t> ahead = LookBackWall(eye + view * 0.65f, flat, kCameraMaskTarget);
    ASSERT_NE(ct::register_set(ahead.data(), uint32_t(ahead.size())), ct::kInvalidHandle);
    Hold(true, false);
    firstPerson->m_lookMode = 1;
    firstPerson->Update();
    EXPECT_NEAR((CameraVec::Load(firstPerson->m_target).NoW() - eye).Length3(), 0.65f, 1e-3f);
    ctt::empty_collision_world();
}

// The shoulder line runs 1.3 back from the player's feet, 35 degrees off the heading to one side or the
// other; only the side whose line meets a wall answers blocked.
TEST_F(LookBack, TheShoulderLineIsBlockedOnlyOnTheSideOfTheWall) {
    player.SetAngle(0);
    EXPECT_EQ(firstPerson->IsShoulderLineBlocked(0), 0);
    EXPECT_EQ(firstPerson->IsShoulderLineBlocked(1), 0);
    // The player faces +z; the side-0 line ends near (2 - 0.75, 0, -3 - 1.07), the side-1 line near
    // (2 + 0.75, 0, -4.07). A wall across x = 1.5 meets only the first.
    std::vector<uint8_t> wall = LookBackWall(CameraVec{1.5f, 0.0f, -3.5f, 0.0f}, CameraVec{1, 0, 0, 0}, kCameraMaskEye);
    ASSERT_NE(ct::register_set(wall.data(), uint32_t(wall.size())), ct::kInvalidHandle);
    EXPECT_EQ(firstPerson->IsShoulderLineBlocked(0), 1);
    EXPECT_EQ(firstPerson->IsShoulderLineBlocked(1), 0);
    ctt::empty_collision_world();
}

}  // namespace
