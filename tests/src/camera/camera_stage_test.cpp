#include "src/camera/camera_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/input/input_device.h"
#include "engine/input/input_mouse.h"
#include "src/camera/camera_default.h"
#include "src/camera/camera_fixed.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_math.h"
#include "src/action/action_fighter_manager.h"
#include "src/file/file_camera.h"
#include "src/file/file_base.h"
#include "src/stage/stage_action.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

using Stage = camtest::CameraTest;

// A stage camera that only holds what it is given.
class Plain : public CCameraStage {};

TEST_F(Stage, ANewBaseCameraHasAFiftyDegreeFieldOfView) {
    CCameraStatic c;
    EXPECT_EQ(c.GetFovAngle16(), 9102);
    EXPECT_NEAR(c.GetFovDegrees(), 50.0f, 1e-4f);
}

TEST_F(Stage, OnlyTheLow23BitsOfAnAngleFieldOfViewCount) {
    struct Case {
        int32_t angle;
        float radians;
    };
    const Case cases[] = {{0x10000, 6.2831855f}, {0x7FFFFF, -9.58738e-05f}, {-1, -9.58738e-05f}, {9102, 0.87264f}};
    CCameraStatic c;
    for (const Case& k : cases) {
        c.SetFovAngle16(k.angle);
        EXPECT_NEAR(c.GetFov(), k.radians, 1e-4f) << k.angle;
    }
}

TEST_F(Stage, TheEyeIsTheEntityPositionAndADegenerateViewFallsBack) {
    CCameraStatic c;
    const float eye[4] = {3, 4, 5, 9};
    c.SetEye(eye);
    EntityVec4 p;
    c.GetPosition(&p);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.w, 0.0f);
    c.GetCentrePoint(&p);
    EXPECT_EQ(p.y, 0.0f);
    c.SetTarget(eye);  // eye on the target
    c.UpdateView();
    for (float v : c.m_view) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(c.m_view[12], 0.0f);  // the fallback view stands at the origin
    EXPECT_NEAR(c.m_view[10], -1.0f, 1e-6f);
    EXPECT_EQ(c.AssignId(7), 0u);
    c.AssignId(9);
    EXPECT_EQ(c.GetCameraId(), 7u);
}

struct ProfileCase {
    uint32_t missionBits;
    int32_t battleKind;
    int32_t escape;
    int32_t stageId;
    float distance, height;
    int32_t fov;
    float lookAtHeight;  // the target offset's y; x, z and w stay 0
};
constexpr ProfileCase kProfiles[] = {
    {0, 0, 0, 0, 4.1f, 0.6f, 6553, 1.4f},             // the normal walking camera
    {1u << 30, 0, 0, 0, 3.3f, 0.9f, 10012, 1.5f},     // a mission camera
    {1u << 30, 2, 0, 0, 6.0f, 0.9f, 12743, 1.5f},     // a wide battle wins over the plain mission row
    {1u << 30, 39, 0, 0, 6.0f, 0.9f, 12743, 1.5f},
    {0, 0, 1, 3, 2.7f, 0.55f, 10012, 1.3f},           // an escape away from the city district
    {0, 0, 1, ST_HAZURO, 3.5f, 0.54f, 7736, 1.55f},   // an escape in the city district
};

TEST_F(Stage, TheFramingProfileFollowsTheGameSituation) {
    auto* fighters = dynamic_cast<CActionFighterManager*>(CreateAction(3, nullptr));
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(fighters, nullptr);
    ASSERT_NE(stage, nullptr);
    for (const ProfileCase& c : kProfiles) {
        MissionAttributeStandIn = c.missionBits;
        fighters->battleEventIndex = c.battleKind;
        EscapeMissionStandIn = c.escape;
        stage->m_stageId = c.stageId;
        Plain cam;
        EXPECT_FLOAT_EQ(cam.m_distance, c.distance) << c.fov;
        EXPECT_FLOAT_EQ(cam.m_height, c.height) << c.fov;
        EXPECT_NEAR(cam.GetFovAngle16(), c.fov, 1) << c.fov;
        EXPECT_FLOAT_EQ(cam.m_targetOffset[1], c.lookAtHeight) << c.fov;
        EXPECT_EQ(cam.m_targetOffset[0], 0.0f);
        EXPECT_EQ(cam.m_targetOffset[2], 0.0f);
        EXPECT_EQ(cam.m_targetOffset[3], 0.0f);
    }
}

TEST_F(Stage, BlendsFollowTheirCurveAndTime) {
    Plain cam;
    cam.m_blendTime = 0.5f;
    cam.m_blendCurve = 0;
    // Curve 0 closes 1/n of the gap each frame and lands on the goal on the last frame.
    float v = 0.0f;
    int frames = static_cast<int>(cam.m_blendTime * 60.0f);
    EXPECT_EQ(frames, 30);
    for (int n = frames; n >= 1; --n) {
        const float before = v;
        v = cam.StepBlend(v, 30.0f, n);
        if (n > 1) {
            EXPECT_NEAR(v - before, (30.0f - before) / float(n), 1e-4f);
        }
    }
    EXPECT_EQ(v, 30.0f);
    // The smoothstep curve also lands exactly on the goal and passes its middle half-way.
    cam.m_blendCurve = 1;
    v = 0.0f;
    for (int n = 30; n >= 16; --n) v = cam.StepBlend(v, 1.0f, n);
    EXPECT_NEAR(v, 0.5f, 0.02f);
    for (int n = 15; n >= 1; --n) v = cam.StepBlend(v, 1.0f, n);
    EXPECT_EQ(v, 1.0f);
    cam.m_blendCurve = kCameraBlendNone;
    EXPECT_EQ(cam.StepBlend(0.0f, 5.0f, 10), 5.0f);
}

TEST_F(Stage, ABlendStartsOnlyWithACurveAndAPositiveTimeAndItsSpeedSetsTheTime) {
    auto* previous = new CCameraStatic();
    const float pe[4] = {0, 0, 0, 0}, pt[4] = {0, 0, -1, 0};
    previous->SetEye(pe);
    previous->SetTarget(pt);
    const int32_t ip = Add(previous);
    auto* cam = new Plain();
    const float eye[4] = {3, 0, 4, 0};
    cam->SetEye(eye);
    const int32_t ic = Add(cam);
    cameras->SetCurrentCamera(ip, 0);
    cameras->SetCurrentCamera(ic, 0);
    EXPECT_EQ(cam->StartBlendFromPrevious(), 0);  // blend time 0
    cam->m_blendCurve = 0;
    cam->m_blendSpeed = 2.0f;  // the eyes are 5 apart: 2.5 seconds
    cameras->m_switched = 1;
    EXPECT_EQ(cam->StartBlendFromPrevious(), 1);
    EXPECT_FLOAT_EQ(cam->m_blendTime, 2.5f);
    EXPECT_EQ(cam->m_blendFrames, 150);
    EXPECT_EQ(cameras->m_switched, 0);  // a started blend is no cut
    EXPECT_EQ(cam->m_eye[0], 0.0f);     // the blend starts from the previous eye
    EXPECT_NEAR(cam->m_target[2], -cam->m_distance, 1e-5f);
}

// A blended switch blends only with a linear or smoothstep curve and a positive time (or speed); any other
// curve, the data default among them, makes the switch a cut: the camera stands at its own eye at once, the
// frame counts as a cut and no blend holds anything back.
TEST_F(Stage, ABlendedSwitchWithoutABlendingCurveIsACut) {
    struct Case {
        int32_t curve;
        float time, speed;
        bool blends;
    };
    constexpr Case kCases[] = {
        {kCameraBlendNone, 0.5f, 0.0f, false}, {kCameraBlendNone, 0.0f, 2.0f, false}, {7, 0.5f, 0.0f, false},
        {-1, 0.5f, 0.0f, false},               {0, 0.0f, 0.0f, false},                {0, 0.5f, 0.0f, true},
        {3, 0.0f, 2.0f, true},
    };
    CurrentMissionStandIn = &mission;  // blends start only while a mission runs
    PlayerPositionStandIn[2] = 20.0f;
    const float eyeA[4] = {10, 3, 0, 0}, targetA[4] = {10, 1, -5, 0};
    const float eyeB[4] = {-4, 2.5f, 7, 0}, targetB[4] = {-4, 1, 2, 0};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " time " << c.time << " speed " << c.speed);
        auto* first = new CCameraFixed();
        first->SetPointEye(0, eyeA);
        first->SetPointTarget(0, targetA);
        first->m_pointCount = 1;
        auto* second = new CCameraFixed();
        second->SetPointEye(0, eyeB);
        second->SetPointTarget(0, targetB);
        second->m_pointCount = 1;
        second->m_blendCurve = c.curve;
        second->m_blendTime = c.time;
        second->m_blendSpeed = c.speed;
        cameras->RequestSwitch(Add(first), 0, 0);
        Frame();
        StageCameraCutFlag = 0;
        cameras->RequestSwitch(Add(second), 1, 0);
        Frame();
        EXPECT_EQ(second->IsBlending(), c.blends ? 1 : 0);
        EXPECT_EQ(cameras->m_cut, c.blends ? 0 : 1);
        EXPECT_EQ(StageCameraCutFlag, c.blends ? 0 : 1);
        EXPECT_EQ(second->m_eye[0] == eyeB[0], !c.blends);
    }
}

TEST_F(Stage, TheFollowedTargetStaysInsideTheDeadZone) {
    Plain cam;
    const float eye[4] = {0, 0, 10, 0}, target[4] = {0, 0, 0, 0};
    cam.SetEye(eye);
    float out[4];
    const float near[4] = {0.2f, 0, 0, 0};
    cam.FollowTarget(out, near, target, cam.m_followRate);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    const float far[4] = {2.25f, 0, 0, 0};
    cam.FollowTarget(out, far, target, cam.m_followRate);
    EXPECT_NEAR(out[0], 0.5f, 1e-3f);  // (2.25 - 0.25) x 0.25
}

TEST_F(Stage, HeadingControlEndsOnALargeStickTurnAndItsFramesStopAt120) {
    Plain cam;
    const float eye[4] = {0, 0, 10, 0}, target[4] = {0, 0, 0, 0};
    cam.SetEye(eye);
    cam.SetTarget(target);
    cam.SetHeadingControl(1);
    cam.m_controlledHeading = 0x3000;
    cam.TurnToHeading(0);
    for (int i = 0; i < 200; ++i) cam.TurnToHeading(0);
    EXPECT_EQ(cam.m_controlFrames, 120);
    EXPECT_EQ(cam.m_headingControl, 1);
    cam.TurnToHeading(8192);
    EXPECT_EQ(cam.m_headingControl, 0);
    EXPECT_EQ(cam.GetViewHeading(), static_cast<int16_t>(cam.ComputeOwnHeading()));
    EXPECT_EQ(cam.GetInputHeading(), 8192);
}

// With the mouse looking, its vertical movement turns the pitch by a scale the mouse sensitivity sets in steps
// of ten: 4 at the standard 50, 0.6 more or less for each step of ten above or below it.
TEST_F(Stage, TheMouseSensitivityScalesThePitchInTensSteps) {
    InputMouse mouse;
    mouse.m_mouseLook = 1;
    mouse.m_moveDown = 2.5f;  // a vertical movement of 0.1
    InputDeviceStatus status;
    InputMouse* savedMouse = g_pInputMouse.exchange(&mouse);
    InputDeviceStatus* savedStatus = g_pInputDeviceStatus;
    g_pInputDeviceStatus = &status;
    Fighter player;
    fighterSlots.SetPlayer(&player);
    Plain camera;
    struct Case {
        int32_t sensitivity;
        float scale;
    };
    for (const Case c : {Case{50, 4.0f}, Case{59, 4.0f}, Case{60, 4.6f}, Case{100, 7.0f}, Case{0, 1.0f}}) {
        status.m_mouseSensitivity = c.sensitivity;
        g_CameraPitchAccumulator = 0.0f;
        EXPECT_NEAR(std::fabs(camera.GetPitchInput()), 0.1f / 20.0f * c.scale, 1e-6f) << c.sensitivity;
    }
    g_CameraPitchAccumulator = 0.0f;
    g_pInputDeviceStatus = savedStatus;
    g_pInputMouse.store(savedMouse);
}

TEST_F(Stage, AShakeIsCappedAndNeverMovesTheStoredCamera) {
    Plain cam;
    cam.StartShake(100);
    EXPECT_EQ(cam.m_shakeIntensity, 20);
    EXPECT_EQ(cam.m_shakeFrames, 30);
    const float eye[4] = {1, 2, 3, 0};
    cam.SetEye(eye);
    cam.UpdateView();
    EXPECT_EQ(cam.m_eye[1], 2.0f);
    EXPECT_EQ(cam.m_shakeFrames, 29);
}

// ---- stage registration and camera areas

struct CameraText : CFileCamera {
    explicit CameraText(const char* text) : CFileCamera(nullptr, 2, kFileLoadAlloc, 0) {
        Parse(text, static_cast<uint32_t>(std::strlen(text)));
    }
};

// The stage's id list is made for the first registration's records: cameras of a later, longer registration
// beyond it are made but not listed, and the list is never overrun.
TEST_F(Stage, ALaterRegistrationListsNoMoreCamerasThanTheListHolds) {
    CameraText a("ID 5 NAME PAN CAM 0 PERS 40"), b("ID 6 NAME PAN CAM 0 PERS 40"), c("ID 7 NAME PAN CAM 0 PERS 40");
    CFileCamera* first[1] = {&a};
    cameras->RegisterStageCameras(first, 1);
    ASSERT_EQ(cameras->GetStageCameraCount(), 1u);
    const int32_t listed = cameras->GetStageCameraIds()[0];
    CFileCamera* more[2] = {&b, &c};
    EXPECT_EQ(cameras->RegisterStageCameras(more, 2), 1);
    EXPECT_EQ(cameras->GetStageCameraCount(), 1u);
    EXPECT_EQ(cameras->GetStageCameraIds()[0], listed);
    cameras->UnregisterStageCameras();
    EXPECT_EQ(cameras->GetStageCameraCount(), 0u);
}

TEST_F(Stage, TheStageDefaultOverrideArisesOnlyInTheDefaultCamerasOwnArea) {
    auto* free = new CCameraFree();
    Add(free);
    const float baseDistance = free->m_distance;
    CameraText def("ID 1 NAME DEFAULT CAM 0 PERS 40 INID 3.0");
    CameraText off("ID 2 NAME OFFSTREET CAM 0 PERS 30 INID 5.0");
    CFileCamera* records[2] = {&def, &off};
    cameras->RegisterStageCameras(records, 2);
    ASSERT_EQ(cameras->GetStageCameraCount(), 2u);
    // Registration gives the free camera the stage's framing for good: no override is left to restore.
    EXPECT_FLOAT_EQ(free->m_distance, 3.0f);
    EXPECT_EQ(free->m_override, nullptr);

    const CameraAreaRecord defaultArea{10, 0, 1}, offStreetArea{11, 0, 2};
    cameras->OnCameraAreaEnter(&defaultArea, 0);
    EXPECT_EQ(free->m_override, cameras->GetDefaultCamera());
    Frame();
    EXPECT_EQ(cameras->GetCurrentCamera(), free);
    // An off-street area while the default override holds: the override stays, the switch still happens.
    cameras->OnCameraAreaEnter(&offStreetArea, 0);
    EXPECT_EQ(free->m_override, cameras->GetDefaultCamera());
    EXPECT_EQ(cameras->GetPendingSwitch(0).id, static_cast<int32_t>(free->GetCameraId()));
    cameras->OnCameraAreaLeave(&defaultArea.areaId, 0);
    EXPECT_EQ(free->m_override, nullptr);
    cameras->OnCameraAreaEnter(&offStreetArea, 0);
    EXPECT_FLOAT_EQ(free->m_distance, 5.0f);
    cameras->UnregisterStageCameras();
    EXPECT_EQ(cameras->GetStageCameraCount(), 0u);
    EXPECT_FLOAT_EQ(free->m_distance, baseDistance);
    EXPECT_EQ(cameras->GetDefaultCamera(), nullptr);
}

// Walking from the default camera's area straight into an off-street area: the leave of the first area is
// a hand-over, so the default framing stays on the free camera and the off-street one is refused.
TEST_F(Stage, WalkingStraightFromTheDefaultAreaIntoAnOffStreetAreaKeepsTheDefaultFraming) {
    auto* free = new CCameraFree();
    const int32_t freeId = Add(free);
    CameraText def("ID 1 NAME DEFAULT CAM 0 PERS 40 INID 3.0");
    CameraText off("ID 2 NAME OFFSTREET CAM 0 PERS 30 INID 5.0");
    CFileCamera* records[2] = {&def, &off};
    cameras->RegisterStageCameras(records, 2);
    ASSERT_NE(cameras->GetDefaultCamera(), nullptr);
    // Two touching areas; the off-street one wins where their borders overlap.
    zelk_test::RangeFileSpec defaultArea = AreaBox(10, {0, 0, 0, 1}, {5, 5, 5, 0}, 0, 1);
    zelk_test::RangeFileSpec offStreetArea = AreaBox(11, {10, 0, 0, 1}, {5, 5, 5, 0}, 0, 2);
    offStreetArea.precedence = 1;
    stage::CStageRangeCheckMan* ranges = LoadStageRanges({defaultArea, offStreetArea});
    ASSERT_NE(ranges, nullptr);
    Fighter player;
    fighterSlots.SetPlayer(&player);
    player.m_position = {0, 0, 0, 1};
    ranges->Update();
    Frame();
    ASSERT_EQ(free->m_override, cameras->GetDefaultCamera());
    ASSERT_EQ(cameras->GetCurrentCameraId(), freeId);

    player.m_position = {12, 0, 0, 1};
    ranges->Update();
    EXPECT_EQ(free->m_override, cameras->GetDefaultCamera());
    EXPECT_FLOAT_EQ(free->m_distance, 3.0f);
    ASSERT_EQ(cameras->GetPendingSwitches(), 1u);
    EXPECT_EQ(cameras->GetPendingSwitch(0).id, freeId);
    Frame();

    // Leaving the off-street area for open street gives the free camera back its own framing.
    player.m_position = {40, 0, 0, 1};
    ranges->Update();
    EXPECT_EQ(free->m_override, nullptr);
    EXPECT_FLOAT_EQ(free->m_distance, 3.0f);
    EXPECT_EQ(free->m_areaId, 11);
}

// Walking from the default camera's area straight into an area whose group has no camera: that area takes
// nothing, so the first one is left as if for open street and the free camera is no longer the default's.
TEST_F(Stage, WalkingStraightIntoAnAreaWithoutACameraLeavesTheFirstArea) {
    auto* free = new CCameraFree();
    const int32_t freeId = Add(free);
    CameraText def("ID 1 NAME DEFAULT CAM 0 PERS 40 INID 3.0");
    CFileCamera* records[1] = {&def};
    cameras->RegisterStageCameras(records, 1);
    ASSERT_NE(cameras->GetDefaultCamera(), nullptr);
    zelk_test::RangeFileSpec defaultArea = AreaBox(10, {0, 0, 0, 1}, {5, 5, 5, 0}, 0, 1);
    zelk_test::RangeFileSpec bare = AreaBox(12, {10, 0, 0, 1}, {5, 5, 5, 0}, 0, 7);  // no camera of group 7
    bare.precedence = 1;
    stage::CStageRangeCheckMan* ranges = LoadStageRanges({defaultArea, bare});
    ASSERT_NE(ranges, nullptr);
    Fighter player;
    fighterSlots.SetPlayer(&player);
    player.m_position = {0, 0, 0, 1};
    ranges->Update();
    Frame();
    ASSERT_EQ(free->m_override, cameras->GetDefaultCamera());

    player.m_position = {12, 0, 0, 1};
    ranges->Update();
    EXPECT_EQ(free->m_override, nullptr);
    EXPECT_EQ(free->m_areaId, 10);
    Frame();
    EXPECT_EQ(cameras->GetCurrentCameraId(), freeId);
}

TEST_F(Stage, RestoringWithACameraThatIsNotTheOverrideChangesNothing) {
    auto* free = new CCameraFree();
    Add(free);
    auto* a = new CCameraDefault();
    auto* b = new CCameraOffStreet();
    a->m_dataFlags = b->m_dataFlags = kCameraDataDistance;
    a->m_distance = 3.0f;
    b->m_distance = 9.0f;
    Add(a);
    Add(b);
    a->ApplyToFreeCamera();
    b->RestoreFreeCamera();
    EXPECT_EQ(free->m_override, a);
    EXPECT_FLOAT_EQ(free->m_distance, 3.0f);
}

// An area camera's framing is lent to the free camera field by field, and leaving the area gives back exactly
// the free camera's own values for the fields it lent, leaving the others as they are by then.
TEST_F(Stage, LeavingAnAreaGivesTheFreeCameraBackItsOwnFramingForTheLentFields) {
    auto* free = new CCameraFree();
    Add(free);
    auto own = [free] {
        free->m_baseFov = 9000;
        free->m_minHeight = -0.7f;
        free->m_maxHeight = 2.9f;
        free->m_baseHeight = free->m_height = 1.3f;
        free->m_baseDistance = free->m_distance = 4.4f;
        free->m_deadZone = 0.6f;
        free->m_unread = 0.45f;
        const float offset[4] = {0.1f, 1.7f, 0.2f, 0};
        std::memcpy(free->m_targetOffset, offset, sizeof offset);
    };
    auto* area = new CCameraOffStreet();
    Add(area);
    area->SetFovAngle16(6000);
    area->m_minHeight = 0.5f;
    area->m_maxHeight = 5.0f;
    area->m_height = 2.5f;
    area->m_distance = 7.0f;
    area->m_deadZone = 0.05f;
    area->m_unread = 0.9f;
    const float areaOffset[4] = {-1, 0.4f, 3, 0};
    std::memcpy(area->m_targetOffset, areaOffset, sizeof areaOffset);

    struct Case {
        uint32_t flag;
        bool (*lent)(const CCameraFree*);      // the free camera shows the area's value
        bool (*restored)(const CCameraFree*);  // the free camera shows its own value again
    };
    const Case cases[] = {
        {kCameraDataFov, [](const CCameraFree* f) { return f->m_baseFov == 6000; },
         [](const CCameraFree* f) { return f->m_baseFov == 9000; }},
        {kCameraDataMinHeight, [](const CCameraFree* f) { return f->m_minHeight == 0.5f; },
         [](const CCameraFree* f) { return f->m_minHeight == -0.7f; }},
        {kCameraDataMaxHeight, [](const CCameraFree* f) { return f->m_maxHeight == 5.0f; },
         [](const CCameraFree* f) { return f->m_maxHeight == 2.9f; }},
        {kCameraDataHeight, [](const CCameraFree* f) { return f->m_baseHeight == 2.5f && f->m_height == 2.5f; },
         [](const CCameraFree* f) { return f->m_baseHeight == 1.3f && f->m_height == 1.3f; }},
        {kCameraDataDistance, [](const CCameraFree* f) { return f->m_baseDistance == 7.0f && f->m_distance == 7.0f; },
         [](const CCameraFree* f) { return f->m_baseDistance == 4.4f && f->m_distance == 4.4f; }},
        {kCameraDataDeadZone, [](const CCameraFree* f) { return f->m_deadZone == 0.05f; },
         [](const CCameraFree* f) { return f->m_deadZone == 0.6f; }},
        {kCameraDataUnread, [](const CCameraFree* f) { return f->m_unread == 0.9f; },
         [](const CCameraFree* f) { return f->m_unread == 0.45f; }},
        {kCameraDataTargetOffset, [](const CCameraFree* f) { return f->m_targetOffset[0] == -1 && f->m_targetOffset[2] == 3; },
         [](const CCameraFree* f) { return f->m_targetOffset[0] == 0.1f && f->m_targetOffset[1] == 1.7f; }},
    };
    for (const Case& c : cases) {
        own();
        area->m_dataFlags = c.flag;
        area->ApplyToFreeCamera();
        EXPECT_EQ(free->m_override, area) << std::hex << c.flag;
        EXPECT_TRUE(c.lent(free)) << std::hex << c.flag;
        // Something else changes the free camera's dead zone meanwhile: only a lent field is given back.
        if (c.flag != kCameraDataDeadZone) free->m_deadZone = 0.33f;
        free->m_overrideCounter = 5;
        area->RestoreFreeCamera();
        EXPECT_TRUE(c.restored(free)) << std::hex << c.flag;
        if (c.flag != kCameraDataDeadZone) {
            EXPECT_FLOAT_EQ(free->m_deadZone, 0.33f) << std::hex << c.flag;
        }
        EXPECT_EQ(free->m_override, nullptr);
        EXPECT_EQ(free->m_overrideCounter, 0);
    }
}

TEST_F(Stage, AnExclusiveCameraKeepsTheScreenAndTheAreaCameraComesBackAfterIt) {
    CameraText rec("ID 5 NAME PAN CAM 0 PERS 40");
    CFileCamera* records[1] = {&rec};
    cameras->RegisterStageCameras(records, 1);
    const int32_t areaCamera = cameras->GetStageCameraIds()[0];
    auto* talk = new camtest::Counting(kCameraKindTalk);
    const int32_t it = Add(talk);
    cameras->SetCurrentCamera(it, 0);
    const CameraAreaRecord record{3, 0, 5};
    cameras->OnCameraAreaEnter(&record, 0);
    Frame();
    EXPECT_EQ(cameras->GetCurrentCameraId(), it);
    cameras->RequestRemove(it, 0, 0);
    Frame();
    EXPECT_EQ(cameras->GetCurrentCameraId(), areaCamera);
}

TEST_F(Stage, AnEntranceAreaIsRefusedWhileThePlayerPushesAwayFromIt) {
    CameraText rec("ID 6 NAME PAN CAM 0 PERS 40");
    CFileCamera* records[1] = {&rec};
    cameras->RegisterStageCameras(records, 1);
    const int32_t areaCamera = cameras->GetStageCameraIds()[0];
    auto* view = dynamic_cast<CCameraStatic*>(cameras->GetCurrentCamera());
    ASSERT_NE(view, nullptr);
    const float eye[4] = {0, 2, 10, 0}, target[4] = {0, 0, 0, 0};  // heading 0x8000: stick y is world +z
    view->SetEye(eye);
    view->SetTarget(target);
    const int32_t freeId = Add(new CCameraFree());
    // An entrance range (kind 13) around the origin whose item names the area camera's group 6.
    stage::CStageRangeCheckMan* ranges = LoadStageRanges({AreaBox(8, {0, 0, 0, 1}, {5, 5, 5, 0}, 13, 6)});
    ASSERT_NE(ranges, nullptr);
    Fighter player;
    fighterSlots.SetPlayer(&player);
    player.m_position = {0, 0, 0, 1};
    ranges->playerFrameCounter = 1;  // past the first frame: the entrance check is on
    player.m_moveStick[1] = -1.0f;   // away from the area's forward axis (+z)
    ranges->Update();
    EXPECT_EQ(cameras->GetPendingSwitches(), 0u);
    EXPECT_EQ(ranges->FindEntryByKind(0), nullptr);  // refused: the binding is dropped, so it is tried again
    player.m_moveStick[1] = 1.0f;
    ranges->Update();
    ASSERT_EQ(cameras->GetPendingSwitches(), 1u);
    EXPECT_EQ(cameras->GetPendingSwitch(0).id, areaCamera);
    EXPECT_EQ(static_cast<CCameraStage*>(cameras->FindCamera(areaCamera))->m_areaId, 8);
    ASSERT_NE(ranges->FindEntryByKind(0), nullptr);
    player.m_position = {20, 0, 0, 1};  // out of the area: back to the free camera
    ranges->Update();
    EXPECT_EQ(ranges->FindEntryByKind(0), nullptr);
    ASSERT_EQ(cameras->GetPendingSwitches(), 1u);
    EXPECT_EQ(cameras->GetPendingSwitch(0).id, freeId);
}

// Only a push more than 45 degrees away from the entrance's forward axis refuses it: across it or slanting
// away less than that the player is taken in.
TEST_F(Stage, AnEntranceAreaTakesAPlayerWhoPushesAcrossIt) {
    CameraText rec("ID 6 NAME PAN CAM 0 PERS 40");
    CFileCamera* records[1] = {&rec};
    cameras->RegisterStageCameras(records, 1);
    auto* view = dynamic_cast<CCameraStatic*>(cameras->GetCurrentCamera());
    ASSERT_NE(view, nullptr);
    const float eye[4] = {0, 2, 10, 0}, target[4] = {0, 0, 0, 0};  // heading 0x8000: stick y is world +z
    view->SetEye(eye);
    view->SetTarget(target);
    Add(new CCameraFree());
    stage::CStageRangeCheckMan* ranges = LoadStageRanges({AreaBox(8, {0, 0, 0, 1}, {5, 5, 5, 0}, 13, 6)});
    ASSERT_NE(ranges, nullptr);
    Fighter player;
    fighterSlots.SetPlayer(&player);
    ranges->playerFrameCounter = 1;
    struct Case {
        float x, y;
        bool taken;
    };
    for (const Case c : {Case{1.0f, 0.0f, true}, Case{-0.8f, -0.6f, true}, Case{0.6f, -0.8f, false},
                         Case{0.0f, 1.0f, true}}) {
        player.m_position = {0, 0, 0, 1};
        player.m_moveStick[0] = c.x;
        player.m_moveStick[1] = c.y;
        ranges->Update();
        EXPECT_EQ(ranges->FindEntryByKind(0) != nullptr, c.taken) << c.x << " " << c.y;
        player.m_position = {20, 0, 0, 1};
        ranges->Update();
    }
}

TEST_F(Stage, TheFreeCameraRefusesInputWhileThePlayerStandsInARestrictedRange) {
    auto* free = new CCameraFree();
    Add(free);
    stage::CStageRangeCheckMan* ranges = LoadStageRanges({AreaBox(9, {0, 0, 0, 1}, {5, 5, 5, 0}, 16, 0)});
    ASSERT_NE(ranges, nullptr);
    Fighter player;
    fighterSlots.SetPlayer(&player);
    player.m_position = {0, 0, 0, 1};
    ranges->Update();
    free->Update();
    EXPECT_EQ(free->AcceptsCameraInput(), 0);
    player.m_position = {20, 0, 0, 1};
    ranges->Update();
    free->Update();
    EXPECT_EQ(free->AcceptsCameraInput(), 1);
}

}  // namespace
