// The talk camera: its parameter texts and entity references, the curves, key moves, the swing and orbit
// modes, the shot sequence of a fixed seed, motion clips reaching the camera that loaded them (in either
// byte order), and the focus block it starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/model/camera_clip.h"
#include "src/effect/screen_effect_manager.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_camera.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_state.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/cmt_writer.h"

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
