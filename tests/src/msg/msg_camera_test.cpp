// The talk camera: its parameter texts and entity references, the curves, key moves, the swing and orbit
// modes, the shot sequence of a fixed seed, motion clips reaching the camera that loaded them (in either
// byte order), and, run by the camera manager's frames, the turn towards the talker, the framing of people
// in a line or behind a wall, the neck as the point people are framed by, and the focus blur it starts and
// takes off again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/hit_result.h"
#include "engine/gs/gs_context.h"
#include "engine/model/camera_clip.h"
#include "src/camera/camera_manager.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/effect/screen_effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_camera.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_state.h"
#include "src/util/collision_query.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/kctd_writer.h"

namespace {

TEST(MsgCameraText, FieldsSplitAtUnderscoresWithoutEmptyFields) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"a__b", {"a", "b"}},
        {"_lead_x", {"lead", "x"}},
        {"Player_FRONT_2_ON", {"Player", "FRONT", "2", "ON"}},
        {"", {}},
        {"1_2_3_4_5_6_7_8_9", {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const Case& c : cases) {
        char f[kMsgCameraFields][kMsgCameraFieldBytes];
        EXPECT_EQ(SplitCameraParamText(c.text, f), int32_t(c.fields.size())) << c.text;
        for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_STREQ(f[i], c.fields[i].c_str()) << c.text;
        for (size_t i = c.fields.size(); i < size_t(kMsgCameraFields); ++i) EXPECT_STREQ(f[i], "") << c.text;
    }
    const std::string longField(100, 'q');
    char f[kMsgCameraFields][kMsgCameraFieldBytes];
    SplitCameraParamText((longField + "_z").c_str(), f);
    EXPECT_EQ(std::strlen(f[0]), size_t(kMsgCameraFieldBytes - 1));
    EXPECT_STREQ(f[1], "z");
}

TEST(MsgCameraText, EntityReferencesAndCurves) {
    EXPECT_EQ(ParseCameraEntityRef("Player", 5), 0);
    EXPECT_EQ(ParseCameraEntityRef("Talker", 5), 5);
    EXPECT_EQ(ParseCameraEntityRef("1a2", 5), 0x1A2);
    EXPECT_EQ(ParseCameraEntityRef("1A2-9", 5), 0x1A2);
    EXPECT_EQ(ParseCameraEntityRef("g", 5), 16);  // letters run on past f in alphabet order
    struct Case {
        int32_t curve;
        float elapsed, duration, value;
    } cases[] = {
        {0, 1, 4, 0.25f}, {1, 1, 2, 0.25f}, {2, 1, 2, 0.75f}, {3, 1, 2, 0.5f},
        {0, 9, 4, 1.0f},  {3, 5, 0, 1.0f},  {1, -2, 4, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CameraCurve(c.curve, c.elapsed, c.duration), c.value, 1e-6f) << c.curve << " " << c.elapsed;
}

class MsgCameraTest : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        ownContext = vqd::g_gs_context == nullptr;
        if (ownContext) vqd::g_gs_context = &context;
        TalkEntityLookupStandIn = &Lookup;
        s_entities.clear();
    }
    void TearDown() override {
        TalkEntityLookupStandIn = nullptr;
        s_entities.clear();
        if (ownContext) vqd::g_gs_context = nullptr;
        MsgWorld::TearDown();
    }
    static Entity* Lookup(int32_t id) {
        for (auto& [n, e] : s_entities)
            if (n == id) return e;
        return nullptr;
    }
    static float HeadingDegrees(const float* eye, const float* target) {
        return std::atan2(eye[0] - target[0], eye[2] - target[2]) * 180.0f / 3.14159265f;
    }
    bool ownContext = false;
    vqd::gs_context context;
    static inline std::vector<std::pair<int32_t, Entity*>> s_entities;
};

TEST_F(MsgCameraTest, AMountainSwingOfNinetyDegreesOverTwoSecondsIsHalfwayAtFrame60) {
    CMsgCamera cam;
    const float eye[4] = {0, 1, 4, 0}, target[4] = {0, 1, 0, 0};
    std::memcpy(cam.m_eye, eye, 16);
    std::memcpy(cam.m_target, target, 16);
    cam.Start(9, "2_90_MOUNTAIN_VF", 0);
    for (int32_t i = 0; i < 60; ++i) cam.Update();
    EXPECT_NEAR(HeadingDegrees(cam.m_eye, cam.m_target), 45.0f, 0.05f);
    EXPECT_FLOAT_EQ(cam.m_target[0], 0.0f);
    for (int32_t i = 0; i < 80; ++i) cam.Update();
    EXPECT_NEAR(HeadingDegrees(cam.m_eye, cam.m_target), 90.0f, 0.05f);
    // Pivot "VT": the eye stays, the target swings round it.
    CMsgCamera vt;
    std::memcpy(vt.m_eye, eye, 16);
    std::memcpy(vt.m_target, target, 16);
    vt.Start(9, "1_180_LINE_VT", 0);
    for (int32_t i = 0; i < 60; ++i) vt.Update();
    EXPECT_NEAR(vt.m_eye[2], 4.0f, 1e-4f);
    EXPECT_NEAR(vt.m_target[2], 8.0f, 1e-3f);
}

TEST_F(MsgCameraTest, KeysMoveFromTheCurrentPoseHoldTheEndAndAdvanceTheQueue) {
    CMsgCamera cam;
    const float eye0[4] = {0, 1, 4, 0}, target0[4] = {0, 1, 0, 0};
    std::memcpy(cam.m_eye, eye0, 16);
    std::memcpy(cam.m_target, target0, 16);
    const float eye1[4] = {4, 1, 4, 0}, eye2[4] = {8, 1, 4, 0};
    cam.AddKey(0, 0.0f, eye1, target0, 0);  // duration 0: the end pose at once
    EXPECT_TRUE(cam.HasKeyPair());
    cam.Update();
    EXPECT_FLOAT_EQ(cam.m_eye[0], 4.0f);
    cam.ClearKeys();
    EXPECT_FALSE(cam.HasKeyPair());
    std::memcpy(cam.m_eye, eye0, 16);
    cam.AddKey(0, 2.0f, eye1, target0, 0);
    cam.AddKey(0, 2.0f, eye2, target0, 0);
    cam.Update();  // half a unit a frame: a quarter of the way
    EXPECT_FLOAT_EQ(cam.m_eye[0], 1.0f);
    for (int32_t i = 0; i < 3; ++i) cam.Update();  // reaches the first end key; the queue moves on
    EXPECT_FLOAT_EQ(cam.m_eye[0], 4.0f);
    for (int32_t i = 0; i < 4; ++i) cam.Update();
    EXPECT_FLOAT_EQ(cam.m_eye[0], 8.0f);
    for (int32_t i = 0; i < 4; ++i) cam.Update();  // two keys left: the end pose holds
    EXPECT_FLOAT_EQ(cam.m_eye[0], 8.0f);
    // Sixteen slots: the seventeenth key is dropped.
    cam.ClearKeys();
    for (int32_t i = 0; i < 20; ++i) cam.AddKey(0, 1.0f, eye1, target0, 0);
    int32_t used = 0;
    for (const auto& k : cam.keys) used += k.order != kMsgCameraKeyFree ? 1 : 0;
    EXPECT_EQ(used, kMsgCameraKeys);
}

TEST_F(MsgCameraTest, TheOrbitFromTheFrontPutsTheEyeInFrontOfTheEntityAtItsHeight) {
    Entity player;
    player.SetPosition(EntityVec4{3, 1.5f, -2, 0});
    player.SetAngle(0x4000);  // facing +x
    s_entities = {{0, &player}};  // the player, as the talk side resolves it
    CMsgCamera cam;
    cam.Start(6, "Player_FRONT_2", 0);
    EXPECT_NEAR(cam.m_target[0], 3.0f, 1e-5f);
    EXPECT_NEAR(cam.m_eye[0], 5.0f, 1e-4f);
    EXPECT_NEAR(cam.m_eye[1], 1.5f, 1e-5f);
    EXPECT_NEAR(cam.m_eye[2], -2.0f, 1e-4f);
    cam.Start(6, "Player_TOP_3", 0);
    EXPECT_NEAR(cam.m_eye[1], 4.5f, 1e-4f);
}

TEST_F(MsgCameraTest, AFixedSeedRepeatsTheCutSequence) {
    Entity a, b;
    s_entities = {{0, &a}, {0x10, &b}};
    conversation->AddTalkParticipant(0);
    conversation->AddTalkParticipant(0x10);
    auto sequence = [&](const char* text) {
        CMsgCamera cam;
        cam.Start(3, text, 0);
        std::vector<int32_t> shots;
        for (int32_t i = 0; i < 8; ++i) {
            cam.PickShot(i % 2 == 0 ? 0x10 : 0, 0);
            shots.push_back(cam.shot);
        }
        return shots;
    };
    g_Random15State = 1;
    const std::vector<int32_t> first = sequence("1234_Player");
    g_Random15State = 99;
    EXPECT_EQ(sequence("1234_Player"), first);
    g_Random15State = 1;
    EXPECT_NE(sequence("4321_Player"), first);
    for (int32_t s : first) {
        EXPECT_GE(s, 0);
        EXPECT_LT(s, 30);
    }
}

TEST_F(MsgCameraTest, AClipReachesTheCameraThatLoadedItAndPlaysInEitherByteOrder) {
    for (bool bigEndian : {false, true}) {
        zelk_test::cmt_spec spec;
        zelk_test::cmt_path path;
        path.flags = zelk_test::kCmtFlagLookAt;
        path.rate = 60.0f;
        const float e0[3] = {1, 2, 3}, e1[3] = {5, 2, 3}, t[3] = {1, 2, -3};
        path.keys.push_back(zelk_test::cmt_look_at_key(e0, 0.7f, t, 0));
        path.keys.push_back(zelk_test::cmt_look_at_key(e1, 0.7f, t, 0));
        spec.paths.push_back(path);
        const std::vector<uint8_t> bytes = zelk_test::cmt_build(spec, bigEndian);
        char file[128];
        std::snprintf(file, sizeof file, "data/wdr%s/cmt/walk.cmt", GetLanguageSuffix());
        dir.write(file, std::string(bytes.begin(), bytes.end()));
        auto* owner = new CMsgCamera;
        auto* current = new CMsgCamera;
        owner->LoadMotion("walk");
        conversation->talkCamera = current;  // the talk has moved on to another camera meanwhile
        for (int32_t i = 0; i < 16 && owner->motionClip == nullptr; ++i) FileFrame();
        ASSERT_NE(owner->motionClip, nullptr) << bigEndian;
        EXPECT_EQ(current->motionClip, nullptr);
        owner->SelectMotionClip(1);  // past the clip table
        EXPECT_EQ(owner->playingClip, nullptr);
        owner->SelectMotionClip(0);
        ASSERT_NE(owner->playingClip, nullptr);
        owner->Update();
        EXPECT_NEAR(owner->m_eye[0], 1.0f, 1e-4f);
        owner->Update();  // a frame at rate 60: the last key, then the clip stops
        EXPECT_EQ(owner->playingClip, nullptr);
        delete current;
        delete owner;
        EXPECT_EQ(conversation->talkCamera, nullptr);
    }
    // Damaged bytes make no clip.
    CMsgCamera cam;
    const uint8_t junk[40] = {'C', 'M', 'T', 'P', 0xFF, 0xFF};
    cam.TakeMotionData(junk, sizeof junk);
    EXPECT_TRUE(cam.motionClip == nullptr || cam.motionClip->path_count == 0);
    cam.SelectMotionClip(0);
    EXPECT_EQ(cam.playingClip, nullptr);
}

TEST_F(MsgCameraTest, AClipWhoseValuesAreNotNumbersKeepsTheCameraUsable) {
    zelk_test::cmt_spec spec;
    zelk_test::cmt_path path;
    path.flags = zelk_test::kCmtFlagLookAt;
    path.rate = std::nanf("");
    const float nan = std::nanf("");
    const float e[3] = {nan, 2, 3}, t[3] = {1, 2, -3};
    path.keys.push_back(zelk_test::cmt_look_at_key(e, nan, t, 0));
    path.keys.push_back(zelk_test::cmt_look_at_key(e, nan, t, 0));
    spec.paths.push_back(path);
    std::vector<uint8_t> bytes = zelk_test::cmt_build(spec);
    CMsgCamera cam;
    const float fov = cam.GetFov();
    cam.TakeMotionData(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(cam.motionClip, nullptr);
    cam.SelectMotionClip(0);
    for (int32_t i = 0; i < 4; ++i) cam.Update();
    EXPECT_FLOAT_EQ(cam.GetFov(), fov);
    EXPECT_TRUE(std::isfinite(cam.m_eye[0]));
    EXPECT_EQ(cam.playingClip, nullptr);  // the rate falls back to 60: the two keys are played through
}

TEST_F(MsgCameraTest, TheRollTurnsTheUpVector) {
    CMsgCamera cam;
    SetTalkCameraRoll(&cam, 0x4000);
    EXPECT_NEAR(cam.m_up[0], -1.0f, 1e-6f);
    EXPECT_NEAR(cam.m_up[1], 0.0f, 1e-6f);
}

}  // namespace

namespace {
// The message player turns the talk camera to each step's speaker as the step begins: the camera focuses the
// participant who speaks.
TEST_F(MsgCameraTest, AStepThatBeginsTurnsTheTalkCameraToItsSpeaker) {
    Entity a, b;
    s_entities = {{0, &a}, {0x10, &b}};
    conversation->AddTalkParticipant(0);
    conversation->AddTalkParticipant(0x10);
    CMsgCamera cam;
    cam.Start(3, "1234_Player", 0);
    ASSERT_EQ(cam.focused, 0) << "the first speaker is the player";
    conversation->talkCamera = &cam;
    zelk_test::MsgEventSpec speaker;
    speaker.kind = 2;
    speaker.code = 7;  // the step's speaker: the person 0x10
    speaker.z = 0x10;
    const zelk_test::MsgImageSpec spec = zelk_test::one_talk_image({{"line", -1, {speaker}, false}});
    CMsgPlay* p = Start(spec);
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(p->speakerId, 0x10);
    EXPECT_EQ(cam.focused, 1);
    conversation->talkCamera = nullptr;
    conversation->EndTalk();
}
}  // namespace

namespace {
// The talk's own camera, made by the conversation action and run by the camera manager's frames, with a
// screen-effect manager of the test's own for the focus blur it drives.
class TalkCameraFrames : public MsgCameraTest {
protected:
    void SetUp() override {
        MsgCameraTest::SetUp();
        if (HasFatalFailure()) return;
        savedScreens = ScreenEffectManagerSlot();
        ScreenEffectManagerSlot() = &screens;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
    }
    void TearDown() override {
        if (cameras != nullptr) {
            conversation->RemoveTalkCamera();
            cameras->Update();
            cameras->DestroyNow();
        }
        for (uint32_t set : sets) ct::remove(set);
        ScreenEffectManagerSlot() = savedScreens;
        MsgCameraTest::TearDown();
    }
    // The talk camera, current, starting from the given pose as its rest pose.
    CMsgCamera* TalkCamera(const float eye[4], const float target[4]) {
        conversation->CreateTalkCamera();
        CMsgCamera* cam = conversation->talkCamera;
        if (cam == nullptr) return nullptr;
        cam->SetEye(eye);
        cam->SetTarget(target);
        std::memcpy(cam->restEye, eye, 16);
        std::memcpy(cam->restTarget, target, 16);
        cameras->SwitchNow(conversation->talkCameraId, 0);
        return cam;
    }
    // A wall in the plane z = `z` from x0 to x1, 3 high, facing +z.
    void Wall(float x0, float x1, float z) {
        std::vector<uint8_t> block = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
            {{x0, 0, z}, {x1, 0, z}, {x0, 3, z}, {x1, 3, z}}, {{0, 1, 2}, {1, 3, 2}}, {}));
        blocks.push_back(std::move(block));
        const uint32_t set = ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
        ASSERT_NE(set, ct::kInvalidHandle);
        sets.push_back(set);
    }
    static bool Blocked(const float* a, const float* b) {
        uint8_t hit = 0;
        ct::hit_result r{};
        CheckLineCollision(&hit, Brix::vec4{a[0], a[1], a[2], 0}, Brix::vec4{b[0], b[1], b[2], 0}, 0xFFFFFFFF, &r);
        return hit != 0;
    }
    // The yaw of a horizontal direction in 16-bit units (0 along +z, 16,384 along +x).
    static float Yaw16(float x, float z) { return std::atan2(x, z) * 32768.0f / 3.14159265f; }
    static float Wrap16(float a) {
        while (a > 32768.0f) a -= 65536.0f;
        while (a < -32768.0f) a += 65536.0f;
        return a;
    }

    CScreenEffectManager screens;
    CScreenEffectManager* savedScreens = nullptr;
    CActionCameraManager* cameras = nullptr;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint32_t> sets;
};

// The turn of mode 10 pans the view towards the talker, 2,048 units a frame, and stops once it is on him.
TEST_F(TalkCameraFrames, TheTurnPansTowardsTheTalkerAndStopsOnHim) {
    for (float side : {1.0f, -1.0f}) {
        Entity player, talker;
        talker.SetPosition(EntityVec4{4.0f * side, 1.5f, 0, 0});  // a quarter turn to one side of the view
        s_entities = {{0, &player}, {0x601, &talker}};
        conversation->ClearTalkParticipants();
        conversation->AddTalkParticipant(0);
        conversation->AddTalkParticipant(0x601);
        const float eye[4] = {0, 1.5f, 0, 0}, target[4] = {0, 1.5f, 4, 0};
        CMsgCamera* cam = TalkCamera(eye, target);
        ASSERT_NE(cam, nullptr);
        cam->Start(10, "", 0);
        ASSERT_EQ(cam->turning, 0) << "a quarter turn away: the camera pans";
        const float talkerYaw = Yaw16(4.0f * side, 0.0f);
        float error = std::fabs(Wrap16(talkerYaw - Yaw16(cam->m_target[0] - cam->m_eye[0], cam->m_target[2] - cam->m_eye[2])));
        for (int32_t frame = 1; frame <= 8; ++frame) {
            cameras->Update();
            const float now = std::fabs(
                Wrap16(talkerYaw - Yaw16(cam->m_target[0] - cam->m_eye[0], cam->m_target[2] - cam->m_eye[2])));
            EXPECT_NEAR(now, std::max(error - 2048.0f, 0.0f), 2.0f) << side << " frame " << frame;
            error = now;
            EXPECT_FLOAT_EQ(cam->m_eye[0], 0.0f) << "the view turns about the eye";
            if (frame < 8) {
                EXPECT_EQ(cam->turning, 0) << side << " frame " << frame;
            }
        }
        EXPECT_EQ(cam->turning, 1) << side;
        EXPECT_NE(player.GetFlags() & kEntityFlagHidden, 0u) << "the player is hidden while the view turns";
        conversation->RemoveTalkCamera();
        cameras->Update();
    }
}

// A focus the talk set is taken off the screen when the talk camera goes: the blur's parameters outlive it.
TEST_F(TalkCameraFrames, TheFocusBlurIsResetWhenTheTalkCameraGoes) {
    const float eye[4] = {0, 1.5f, 5, 0}, target[4] = {0, 1.5f, 0, 0};
    CMsgCamera* cam = TalkCamera(eye, target);
    ASSERT_NE(cam, nullptr);
    cam->Start(1, "", 0);
    cam->SetFocus(1, 200, 0.0f);
    cameras->Update();
    auto* blur = static_cast<CScreenEffectFocusBlur*>(screens.Effect(kScreenEffectFocusBlur));
    ASSERT_NE(blur, nullptr);
    // The amount is the near layer's alpha, an integer; the near and far starts follow the eye's distance.
    EXPECT_EQ(blur->base.nearAlpha, 200u);
    EXPECT_NEAR(blur->base.nearStart, 5.0f / 64.0f + 0.02f, 1e-5f);
    EXPECT_NEAR(blur->base.farStart, 5.0f / 64.0f + 0.005f, 1e-5f);
    EXPECT_FLOAT_EQ(blur->base.farPower, 15.0f);
    EXPECT_FLOAT_EQ(blur->base.layerValue, 1.0f);
    conversation->RemoveTalkCamera();
    cameras->Update();  // the removal destroys the camera
    EXPECT_EQ(blur->base.nearAlpha, 0u) << "the blur is off again";
    EXPECT_FLOAT_EQ(blur->base.nearStart, FocusBlurParams{}.nearStart);
    EXPECT_FLOAT_EQ(blur->base.farPower, FocusBlurParams{}.farPower);
}

// A person is framed by the neck, not by the feet: the participants' points, the orbit and the follow aim
// at the key bone.
TEST_F(TalkCameraFrames, PeopleAreFramedByTheirNeckNotTheirFeet) {
    struct RestoreServices {
        HumanMotionServices saved = g_HumanMotionServices;
        ~RestoreServices() { g_HumanMotionServices = saved; }
    } restore;
    g_HumanMotionServices.boneWorldPosition = [](Motion::HumanMotion*, int32_t bone, float out[4]) {
        if (bone != 7) return false;
        out[0] = 2.0f, out[1] = 1.45f, out[2] = 0.0f, out[3] = 1.0f;  // the neck of a person standing at (2, 0, 0)
        return true;
    };
    // The person goes before its motion: its talk module stops the motion on the way out.
    auto owner = std::make_unique<Human>();
    Human& person = *owner;
    person.m_motion = new Motion::HumanMotion(&person, 0);
    person.m_neckBone = 7;
    person.SetPosition(EntityVec4{2.0f, 0.0f, 0.0f, 0.0f});
    s_entities = {{0x601, &person}};
    conversation->AddTalkParticipant(0x601);
    const float eye[4] = {2, 1.5f, 5, 0}, target[4] = {2, 1.5f, 0, 0};
    CMsgCamera* cam = TalkCamera(eye, target);
    ASSERT_NE(cam, nullptr);
    struct Case {
        int32_t mode;
        const char* text;
    } cases[] = {{6, "601_FRONT_2"}, {5, "601_100"}};
    for (const Case& c : cases) {
        cam->Start(c.mode, c.text, 0);
        cameras->Update();
        EXPECT_NEAR(cam->participants[0].smooth[1], 1.45f, 1e-5f) << c.mode;
        EXPECT_NEAR(cam->m_target[0], 2.0f, 1e-5f) << c.mode;
        EXPECT_NEAR(cam->m_target[1], 1.45f, 1e-5f) << c.mode;
    }
    conversation->RemoveTalkCamera();
    cameras->Update();
    conversation->ClearTalkParticipants();
    Motion::HumanMotion* motion = person.m_motion;
    person.m_motion = nullptr;
    s_entities = {};
    owner.reset();
    delete motion;
}
}  // namespace

namespace {
// Two people in a line from the eye: the framing swings the eye 45 degrees round the target to the side that
// keeps them on the sides of each other they are on now.
TEST_F(TalkCameraFrames, TwoPeopleInALineMakeTheEyeSwingToTheSideThatKeepsTheirOrder) {
    for (float offset : {0.2f, -0.2f}) {
        Entity near, far;
        near.SetPosition(EntityVec4{0, 1.5f, 0, 0});
        far.SetPosition(EntityVec4{offset, 1.5f, -2, 0});  // just behind the first, seen from the eye
        s_entities = {{0, &near}, {0x601, &far}};
        conversation->ClearTalkParticipants();
        conversation->AddTalkParticipant(0);
        conversation->AddTalkParticipant(0x601);
        const float eye[4] = {0, 1.5f, 5, 0}, target[4] = {0, 1.5f, 0, 0};
        CMsgCamera* cam = TalkCamera(eye, target);
        ASSERT_NE(cam, nullptr);
        cam->Start(0, "", 1);
        cameras->Update();
        // The target is the centre of the two; the eye stands 1.25 times their distance from it.
        const float centre[3] = {offset * 0.5f, 1.5f, -1.0f};
        EXPECT_NEAR(cam->m_target[0], centre[0], 1e-4f);
        EXPECT_NEAR(cam->m_target[2], centre[2], 1e-4f);
        const float ex = cam->m_eye[0] - centre[0], ez = cam->m_eye[2] - centre[2];
        EXPECT_NEAR(std::sqrt(ex * ex + ez * ez), 1.25f * std::sqrt(offset * offset + 4.0f), 1e-3f) << offset;
        const float before = Yaw16(eye[0] - centre[0], eye[2] - centre[2]);
        const float turned = Wrap16(Yaw16(ex, ez) - before);
        EXPECT_NEAR(std::fabs(turned), 8192.0f, 4.0f) << offset;
        // Seen from the new eye, the first person is on the same side of the second as seen from the old.
        auto side = [&](float x, float z) {
            const float fx = centre[0] - x, fz = centre[2] - z;
            return fz * (0.0f - offset) - fx * (0.0f + 2.0f) > 0.0f;
        };
        EXPECT_EQ(side(cam->m_eye[0], cam->m_eye[2]), side(eye[0], eye[2])) << offset;
        EXPECT_NEAR(cam->m_eye[1], 1.5f, 1e-4f) << "no longer in a line: the eye is not lifted";
        conversation->RemoveTalkCamera();
        cameras->Update();
    }
}

// One person standing above the other is in a line from every eye: after the swing the eye is lifted 0.5.
TEST_F(TalkCameraFrames, PeopleStillInALineAfterTheSwingLiftTheEyeHalfAUnit) {
    Entity low, high;
    low.SetPosition(EntityVec4{0, 0, 0, 0});
    high.SetPosition(EntityVec4{0, 3, 0, 0});
    s_entities = {{0, &low}, {0x601, &high}};
    conversation->AddTalkParticipant(0);
    conversation->AddTalkParticipant(0x601);
    const float eye[4] = {0, 1.5f, 5, 0}, target[4] = {0, 1.5f, 0, 0};
    CMsgCamera* cam = TalkCamera(eye, target);
    ASSERT_NE(cam, nullptr);
    cam->Start(0, "", 1);
    cameras->Update();
    // Neither side keeps an order (they are one above the other): the negative quarter-of-a-right-angle
    // swing; then the target drops by half their height difference, the distance is 3.5 + 3, and the lift.
    const float h = std::sqrt(0.5f) * 5.0f;
    const float d[3] = {-h, 1.5f, h};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(cam->m_target[1], 0.0f, 1e-4f);
    EXPECT_NEAR(cam->m_eye[0], d[0] / l * 6.5f, 1e-3f);
    EXPECT_NEAR(cam->m_eye[2], d[2] / l * 6.5f, 1e-3f);
    EXPECT_NEAR(cam->m_eye[1], d[1] / l * 6.5f + 0.5f, 1e-3f);
}

// A wall between the eye and the target: the eye swings a quarter turn round the target to the side it can
// reach, and sees the target again.
TEST_F(TalkCameraFrames, AWallBeforeTheTargetSwingsTheEyeAQuarterTurnToTheFreeSide) {
    struct Case {
        float x0, x1;  // the wall's extent at z = 2.5
        float eyeSide;  // where the eye ends up, in x from the target
    } cases[] = {{-3.0f, 1.0f, 1.0f}, {-1.0f, 5.0f, -1.0f}};
    for (const Case& c : cases) {
        for (uint32_t set : sets) ct::remove(set);
        sets.clear();
        Wall(c.x0, c.x1, 2.5f);
        Entity a, b;
        a.SetPosition(EntityVec4{0, 1.5f, 0, 0});
        b.SetPosition(EntityVec4{3, 1.5f, 0, 0});
        s_entities = {{0, &a}, {0x601, &b}};
        conversation->ClearTalkParticipants();
        conversation->AddTalkParticipant(0);
        conversation->AddTalkParticipant(0x601);
        const float eye[4] = {0, 1.5f, 5, 0}, target[4] = {0, 1.5f, 0, 0};
        const float centre[4] = {1.5f, 1.5f, 0, 0};
        ASSERT_TRUE(Blocked(eye, centre)) << "the wall hides the people from the rest eye";
        CMsgCamera* cam = TalkCamera(eye, target);
        ASSERT_NE(cam, nullptr);
        cam->Start(0, "", 1);
        cameras->Update();
        EXPECT_NEAR(cam->m_target[0], 1.5f, 1e-4f);
        EXPECT_FALSE(Blocked(cam->m_eye, cam->m_target)) << c.x0;
        EXPECT_GT((cam->m_eye[0] - cam->m_target[0]) * c.eyeSide, 3.0f) << c.x0;
        EXPECT_LT(cam->m_eye[2], 2.5f) << "in front of the wall " << c.x0;
        conversation->RemoveTalkCamera();
        cameras->Update();
    }
}

// A person held in a partner motion is moved by it: the talk keeps framing the point where the person was.
TEST_F(TalkCameraFrames, APersonInAPartnerMotionKeepsThePointTheTalkFramesBy) {
    struct RestoreServices {
        HumanMotionServices saved = g_HumanMotionServices;
        ~RestoreServices() { g_HumanMotionServices = saved; }
    } restore;
    static bool s_linked = false;
    s_linked = false;
    g_HumanMotionServices.isPartnerLinked = [](Motion::HumanMotion*) { return s_linked; };
    // The person goes before its motion: its talk module stops the motion on the way out.
    auto owner = std::make_unique<Human>();
    Human& person = *owner;
    person.m_motion = new Motion::HumanMotion(&person, 0);
    person.SetFlags(person.GetFlags() | kEntityFlagActive);
    person.SetPosition(EntityVec4{0, 1.5f, 0, 0});
    s_entities = {{0x601, &person}};
    conversation->AddTalkParticipant(0x601);
    const float eye[4] = {0, 1.5f, 5, 0}, target[4] = {0, 1.5f, 0, 0};
    CMsgCamera* cam = TalkCamera(eye, target);
    ASSERT_NE(cam, nullptr);
    cam->Start(0, "", 0);
    cameras->Update();
    EXPECT_NEAR(cam->m_target[0], 0.0f, 1e-5f);
    s_linked = true;
    person.SetPosition(EntityVec4{2, 1.5f, 0, 0});
    person.SetAngle(0x4000);
    for (int32_t i = 0; i < 3; ++i) cameras->Update();
    EXPECT_NEAR(cam->participants[0].smooth[0], 0.0f, 1e-5f) << "held where the partner motion took over";
    EXPECT_EQ(cam->participants[0].heading, 0);
    EXPECT_NEAR(cam->m_target[0], 0.0f, 1e-5f);
    s_linked = false;
    cameras->Update();
    EXPECT_NEAR(cam->participants[0].smooth[0], 2.0f, 1e-5f) << "let go: the point jumps to the person";
    EXPECT_NEAR(cam->m_target[0], 2.0f, 1e-5f);
    EXPECT_EQ(cam->participants[0].heading, 0x4000);
    conversation->RemoveTalkCamera();
    cameras->Update();
    conversation->ClearTalkParticipants();
    Motion::HumanMotion* motion = person.m_motion;
    person.m_motion = nullptr;
    s_entities = {};
    owner.reset();
    delete motion;
}
}  // namespace

namespace {
// A fighter who grabs somebody is held by the grab: the talk keeps framing the point and heading he had, and
// follows him again once he lets go. A grab partner value held counts as a grab.
TEST_F(TalkCameraFrames, AGrabbingFighterKeepsThePointTheTalkFramesBy) {
    for (const bool byPartnerValue : {false, true}) {
        SCOPED_TRACE(byPartnerValue ? "a grab partner held" : "grab bit 18");
        auto owner = std::make_unique<Fighter>();
        Fighter& fighter = *owner;
        fighter.m_motion = new Motion::HumanMotion(&fighter, 0);
        fighter.SetFlags(fighter.GetFlags() | kEntityFlagActive);
        fighter.SetPosition(EntityVec4{0, 1.5f, 0, 0});
        s_entities = {{0x601, &fighter}};
        conversation->ClearTalkParticipants();
        conversation->AddTalkParticipant(0x601);
        const float eye[4] = {0, 1.5f, 5, 0}, target[4] = {0, 1.5f, 0, 0};
        CMsgCamera* cam = TalkCamera(eye, target);
        ASSERT_NE(cam, nullptr);
        cam->Start(0, "", 0);
        cameras->Update();
        EXPECT_NEAR(cam->m_target[0], 0.0f, 1e-5f);
        if (byPartnerValue)
            fighter.grabValue = 3;
        else
            fighter.stateFlags |= kStateFlagGrab18;
        fighter.SetPosition(EntityVec4{2, 1.5f, 0, 0});
        fighter.SetAngle(0x4000);
        for (int32_t i = 0; i < 3; ++i) cameras->Update();
        EXPECT_NEAR(cam->participants[0].smooth[0], 0.0f, 1e-5f) << "held where the grab took over";
        EXPECT_EQ(cam->participants[0].heading, 0);
        EXPECT_NEAR(cam->m_target[0], 0.0f, 1e-5f);
        fighter.grabValue = 0;
        fighter.stateFlags &= ~kStateFlagGrab18;
        cameras->Update();
        EXPECT_NEAR(cam->participants[0].smooth[0], 2.0f, 1e-5f) << "let go: the point jumps to him";
        EXPECT_NEAR(cam->m_target[0], 2.0f, 1e-5f);
        EXPECT_EQ(cam->participants[0].heading, 0x4000);
        conversation->RemoveTalkCamera();
        cameras->Update();
        conversation->ClearTalkParticipants();
        Motion::HumanMotion* motion = fighter.m_motion;
        fighter.m_motion = nullptr;
        s_entities = {};
        owner.reset();
        delete motion;
    }
}
}  // namespace
