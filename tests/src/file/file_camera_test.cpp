/*
 * Camera text is parsed into the fields of a CFileCamera, CreateCamera turns those into a camera
 * registered with the camera manager, and the tests compare both sides. Most cases pass text
 * straight to the parser; the last test goes through a real load and its data hook. Values missing
 * from the text matter as much as those present, because the camera then keeps its own. A text
 * without a kind yields no camera, and CreateCamera reports that as id 0.
 */
#include "src/file/file_camera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/action_manager.h"
#include "src/camera/camera_default.h"
#include "src/camera/camera_fixed.h"
#include "src/camera/camera_guide_line.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "tests/src/file/file_fixture.h"

namespace {
namespace camera_test {

// A parsed camera file, as the data hook leaves it (no file is read).
struct Parsed : CFileCamera {
    // The null path means there is nothing to read, so the text is parsed directly and the tests
    // need no file manager.
    explicit Parsed(const std::string& text) : CFileCamera(nullptr, 2, kFileLoadAlloc, 0) {
        Parse(text.data(), uint32_t(text.size()));
    }
};

class CameraFile : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
    }
    // Creates the camera and looks it up by the returned id. The result is null when no camera was
    // made or when its class is not T, so a test checks the kind and the creation together. The
    // pointer belongs to the manager and must not be deleted.
    template <typename T>
    T* Created(CFileCamera& file) {
        const uint32_t id = file.CreateCamera();
        return id == 0 ? nullptr : dynamic_cast<T*>(cameras->FindCamera(int32_t(id)));
    }
    CActionManager* manager = nullptr;
    CActionCameraManager* cameras = nullptr;
};

TEST_F(CameraFile, ParsesATypicalFile) {
    Parsed f("ID 12\r\nNAME ALLEY\r\nCAM 0 PERS 45.5 PX 1 PY 2 PZ 3 IX 4 IY 5 IZ 6\r\nMINH 1.5 OFSY 0.25 RANGEIN 9\r\n");
    EXPECT_EQ(f.id, 12u);
    EXPECT_EQ(f.kind, 15);
    EXPECT_EQ(f.point_count, 1u);
    EXPECT_EQ(f.point_fov[0], 45.5f);
    EXPECT_EQ(f.point_eye[0][0], 1.0f);
    EXPECT_EQ(f.point_eye[0][2], 3.0f);
    EXPECT_EQ(f.point_eye[0][3], CameraUnsetPosition.w);  // w is never written
    EXPECT_EQ(f.point_target[0][1], 5.0f);
    EXPECT_EQ(f.min_h, 1.5f);
    EXPECT_EQ(f.offset_y[1], 0.25f);
    EXPECT_EQ(f.range_in, 9u);
    // Position keys set no bit here; the flags record just PERS, MINH, OFSY and RANGEIN from this
    // text.
    EXPECT_EQ(f.given, kCameraGivenPers | kCameraGivenMinH | kCameraGivenOfsY | kCameraGivenRangeIn);
    auto* camera = Created<CCameraAlley>(f);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "CCameraAlley");
    // The ID in the file becomes the camera's group. It is not the id that CreateCamera returns.
    EXPECT_EQ(camera->m_group, 12);
    EXPECT_EQ(camera->m_pointFov[0], 45.5f);
    EXPECT_EQ(camera->m_pointEye[0][1], 2.0f);
    EXPECT_EQ(camera->m_target[2], 6.0f);  // the alley camera sets its own look-at point
    EXPECT_EQ(camera->m_minHeight, 1.5f);
    EXPECT_EQ(camera->m_maxHeight, 1.8f);  // not given: the camera keeps its own
    EXPECT_EQ(camera->m_sideRule, 9);
    EXPECT_EQ(camera->m_dataFlags, f.given);
}

TEST_F(CameraFile, ClampsThePointIndexToTheKindsLastPoint) {
    // QUAD has four points, so index 9 becomes 3 and the field of view lands in the last one.
    Parsed f("NAME QUAD CAM 9 PERS 50");
    EXPECT_EQ(f.point_index, 3u);
    EXPECT_EQ(f.point_fov[3], 50.0f);
    // A second kind keyword replaces kind and point count but keeps the point index.
    Parsed g("NAME PATH CAM 7 NAME PAN PERS 20");
    EXPECT_EQ(g.kind, 16);
    EXPECT_EQ(g.point_count, 2u);
    EXPECT_EQ(g.point_index, 7u);
    EXPECT_EQ(g.point_fov[7], 20.0f);
}

TEST_F(CameraFile, HandsOverOnlyPointsWithAFieldOfView) {
    Parsed f("NAME PATH CAM 0 PERS 30 PX 1 CAM 1 PX 99 IX 98 CAM 2 PERS 40 PY 2 IZ 7");
    auto* camera = Created<CCameraPath>(f);
    ASSERT_NE(camera, nullptr);
    // Counts the points handed over, not the highest index plus one. Points 0 and 2 are set here,
    // so a loop up to the count would miss point 2.
    EXPECT_EQ(camera->m_pointCount, 2u);
    EXPECT_EQ(camera->m_pointFov[0], 30.0f);
    EXPECT_EQ(camera->m_pointFov[2], 40.0f);  // a gap stays a gap
    EXPECT_EQ(camera->m_pointFov[1], kCameraUnsetFov);
    EXPECT_EQ(camera->m_pointEye[1][0], CameraUnsetPosition.x);  // "PX" of a point without "PERS" never arrives
    EXPECT_EQ(camera->m_pointEye[0][0], 1.0f);
    EXPECT_EQ(camera->m_pointEye[2][1], 2.0f);
    EXPECT_EQ(camera->m_pointTarget[2][2], 7.0f);
}

// Camera and file are listed apart because the two clamps differ: the initial height is written
// back to the file object, while the follow value is clamped just for the camera.
struct ValueCase {
    const char* text;
    float iniH;       // what the camera receives
    float fileIniH;   // what the file keeps after the hand-over
    float follow;     // what the camera receives
    float fileFollow;
};
// The height is raised to MINH first and lowered to MAXH last, so with MINH 3 and MAXH 2 the upper
// bound wins and 0 becomes 2. The follow value is limited to 0 to 1, so 3.5 arrives as 1 and -2 as
// 0.
const ValueCase kValueCases[] = {
    // Values not given keep the camera's own (the mission profile: height 0.9, follow rate 0.25).
    {"NAME FIXED MINH 1 MAXH 2 INIH 5", 2.0f, 2.0f, 0.25f, 0.0f},
    {"NAME FIXED MINH 3 MAXH 2 INIH 0", 2.0f, 2.0f, 0.25f, 0.0f},
    {"NAME FIXED MAXH 2 INIH 5", 5.0f, 5.0f, 0.25f, 0.0f},  // without both bounds no clamp
    {"NAME FIXED FOLLOW 3.5", 0.9f, 0.0f, 1.0f, 3.5f},
    {"NAME FIXED FOLLOW -2", 0.9f, 0.0f, 0.0f, -2.0f},
};

TEST_F(CameraFile, ClampsTheInitialHeightAndTheFollowValue) {
    for (const ValueCase& c : kValueCases) {
        Parsed f(c.text);
        auto* camera = Created<CCameraFixed>(f);
        ASSERT_NE(camera, nullptr) << c.text;
        EXPECT_EQ(camera->m_height, c.iniH) << c.text;
        EXPECT_EQ(f.ini_h, c.fileIniH) << c.text;
        EXPECT_EQ(camera->m_followRate, c.follow) << c.text;
        EXPECT_EQ(f.follow, c.fileFollow) << c.text;
    }
}

struct KeyCase {
    const char* text;
    int32_t moveMode;
    float moveValue;
    float moveSpeed;
    uint32_t chain;
    uint32_t given;
};
// Keys ignore case, and each move key picks a mode and fills either the value or the speed; mode 4
// means that no move key was read. LINEARSPEED also begins with LINEAR, so the longer key has to
// win. NOCHAIN is inverted: 1 clears chain, while 0 leaves it at 1.
const KeyCase kKeyCases[] = {
    {"name rail linearspeed 4", 2, 0.0f, 4.0f, 1, 0},
    {"NAME RAIL CURVESPEED 3", 3, 0.0f, 3.0f, 1, 0},
    {"NAME RAIL LINEAR 4", 0, 4.0f, 0.0f, 1, 0},
    {"NAME RAIL CURVE 1.5", 1, 1.5f, 0.0f, 1, 0},
    {"NAME RAIL NOCHAIN 0", 4, 0.0f, 0.0f, 1, kCameraGivenNoChain},
    {"NAME RAIL NOCHAIN 1", 4, 0.0f, 0.0f, 0, kCameraGivenNoChain},
    {"NAME RAIL NOCHAIN", 4, 0.0f, 0.0f, 1, kCameraGivenNoChain},  // no value reads 0
};

TEST_F(CameraFile, ReadsTheMoveKeysAndTheChainFlag) {
    for (const KeyCase& c : kKeyCases) {
        Parsed f(c.text);
        EXPECT_EQ(f.move_mode, c.moveMode) << c.text;
        EXPECT_EQ(f.move_value, c.moveValue) << c.text;
        EXPECT_EQ(f.move_speed, c.moveSpeed) << c.text;
        EXPECT_EQ(f.chain, c.chain) << c.text;
        EXPECT_EQ(f.given, c.given) << c.text;
        auto* camera = Created<CCameraRail>(f);
        ASSERT_NE(camera, nullptr) << c.text;
        EXPECT_EQ(camera->m_blendCurve, c.moveMode) << c.text;
        EXPECT_EQ(camera->m_leaveTransition, c.chain) << c.text;
    }
}

struct KindCase {
    const char* text;
    int32_t kind;
    uint32_t id;
};
// Before a kind is known an unknown token ends the parse, but an ID read earlier stays. After a
// kind, "garbage" changes neither kind nor id. NAME itself is optional: "ALLEY ID 5" gives both.
const KindCase kKindCases[] = {
    {" ID 3 NAME ALLEY", kCameraFileNoKind, 0},     // a leading blank ends the parse
    {"\nNAME ALLEY", kCameraFileNoKind, 0},
    {"\xEF\xBB\xBFNAME ALLEY", kCameraFileNoKind, 0},  // a byte-order mark is a separator
    {"ID 4 FOO NAME ALLEY", kCameraFileNoKind, 4},  // an unknown token before the kind: the id stays
    {"ALLEY ID 5", 15, 5},
    {"NAMEX_PATHWAY", 19, 0},                       // keys are prefixes of their tokens
    {"ID 2 NAME OFFSTREET garbage CAM 0 PERS 10", 26, 2},
    {"", kCameraFileNoKind, 0},
};

TEST_F(CameraFile, EndsAtOnceWithoutAKindFirst) {
    for (const KindCase& c : kKindCases) {
        Parsed f(c.text);
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.id, c.id) << c.text;
        if (c.kind == kCameraFileNoKind) {
            EXPECT_EQ(f.CreateCamera(), 0u) << c.text;
        }
    }
}

TEST_F(CameraFile, ReadsTheTextOnlyUpToItsFirstZeroByte) {
    // The explicit length of 29 keeps the zero byte and the text after it in the string; without
    // it the string would end at the zero. If the parser read on, "PERS 77" would replace the 9 of
    // point 1.
    const std::string text("NAME PAN CAM 1 PERS 9\0PERS 77", 29);
    Parsed f(text);
    EXPECT_EQ(f.point_fov[1], 9.0f);
}

TEST_F(CameraFile, ADefaultCameraBecomesTheManagersDefaultStageCamera) {
    Parsed f("NAME DEFAULT CAM 0 PERS 60 PX 1 PY 2 PZ 3");
    auto* camera = Created<CCameraDefault>(f);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(cameras->GetDefaultCamera(), camera);
    EXPECT_NEAR(camera->GetFovDegrees(), 60.0f, 1e-4f);
    EXPECT_EQ(camera->m_eye[1], 2.0f);
}

TEST_F(CameraFile, GivesNoCameraWhenTheManagerHasNoId) {
    Parsed f("NAME SQUARE");
    // Uses up the manager's ids: each filler that is accepted stays with the manager, and the
    // first refusal ends the loop.
    for (;;) {
        auto* filler = new CCameraStatic();
        if (cameras->AddCamera(filler) != kCameraIdFailure) continue;
        delete filler;  // not registered: still ours
        break;
    }
    EXPECT_EQ(f.CreateCamera(), 0u);
}

class CameraFileLoads : public file_test::Loaders {};

TEST_F(CameraFileLoads, TheDataHookParsesAndAFailedLoadKeepsTheDefaults) {
    // Index 15 is kept for CHASE, so this kind has at least 16 points.
    const std::string path = dir.write("st/cam_01.txt", "ID 7\nNAME CHASE\nCAM 15 PERS 33\n");
    CFileCamera f(path.c_str(), 2, kFileLoadAlloc, 0);
    CFileCamera missing(dir.file("st/none.txt").c_str(), 2, kFileLoadAlloc, 0);
    Pump();
    EXPECT_EQ(f.id, 7u);
    EXPECT_EQ(f.kind, 20);
    EXPECT_EQ(f.point_fov[15], 33.0f);
    // The failed load still counts as loaded, but nothing was parsed. The values below are those
    // the loader has from construction, and the missing kind makes CreateCamera return 0.
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.kind, kCameraFileNoKind);
    EXPECT_EQ(missing.point_fov[0], kCameraFileNoFov);
    EXPECT_EQ(missing.init_deg, -1000.0f);
    EXPECT_EQ(missing.chain, 1u);
    EXPECT_EQ(missing.move_mode, 4);
    EXPECT_EQ(missing.CreateCamera(), 0u);
}

}  // namespace camera_test
}  // namespace
