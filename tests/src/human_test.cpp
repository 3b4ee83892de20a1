#include "src/human.h"

#include <gtest/gtest.h>

#include "src/camera/camera_base.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human_draw_face.h"
#include "src/human_draw_registry.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_test {

EntityVec4 At(float x, float y, float z) {
    EntityVec4 v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = 1.0f;
    return v;
}

class StillCamera : public CCameraBase {
public:
    void Update() override {}
};

class HumanEntity : public ::testing::Test {
protected:
    void SetUp() override { LiveHumanList = {nullptr, nullptr, 0}; }
    void TearDown() override { LiveHumanList = {nullptr, nullptr, 0}; }
    // A human whose draw (no known parts) is ready.
    static void MakeReady(Human& h) { CHumanDraw::UpdateLoadState(h.GetDraw()); }
};

TEST_F(HumanEntity, HumansJoinAndLeaveTheLiveListInOrder) {
    auto* a = new Human(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    auto* b = new Human(At(0, 0, 0), 0, 1, "c_em_b", 0, -1);
    auto* c = new Human(At(0, 0, 0), 0, 1, "c_em_c", 0, -1);
    EXPECT_EQ(LiveHumanList.first, a);
    EXPECT_EQ(LiveHumanList.last, c);
    EXPECT_EQ(LiveHumanList.count, 3u);
    ASSERT_NE(a->m_humanDraw, nullptr);
    EXPECT_EQ(a->GetDraw(), a->m_humanDraw);
    EXPECT_EQ(a->m_classNumber, 10u);  // no character record
    EXPECT_EQ(a->m_classBit, 1u << 10);
    delete b;
    EXPECT_EQ(a->m_nextLive, c);
    EXPECT_EQ(c->m_prevLive, a);
    delete a;
    EXPECT_EQ(LiveHumanList.first, c);
    delete c;
    EXPECT_EQ(LiveHumanList.first, nullptr);
    EXPECT_EQ(LiveHumanList.last, nullptr);
    EXPECT_EQ(LiveHumanList.count, 0u);
}

TEST_F(HumanEntity, VoiceKindsAndInterestLevelsAreKeptInRange) {
    Human h;
    EXPECT_EQ(h.SetVoiceKind(103), 103);
    EXPECT_EQ(h.SetVoiceKind(104), 0);
    EXPECT_EQ(h.SetVoiceKind(1000), 0);
    EXPECT_EQ(h.SetInterestLevel(42), 42);
    EXPECT_EQ(h.SetInterestLevel(100), 100);
    EXPECT_EQ(h.SetInterestLevel(-5), 100);
    for (int i = 0; i < 50; ++i) {
        const int32_t v = h.SetInterestLevel(-1);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 99);
    }
    h.m_classBit = 1u << 4;
    h.ResetInterest();
    EXPECT_EQ(h.m_interestMask, 1u << 4);
    EXPECT_EQ(h.m_interestLevel, 0);
}

TEST_F(HumanEntity, AnUnreadyDrawIsNeverDrawnAndASkipRequestSkipsOneUpdate) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    h.GetDraw()->m_state = 1;
    h.UpdateVisibility(nullptr, 0x1F);
    EXPECT_EQ(h.m_passFlags, 0);
    MakeReady(h);
    h.GetDraw()->m_state = 0;
    CHumanDraw::UpdateLoadState(h.GetDraw());
    ASSERT_TRUE(h.IsDrawReady());
    h.UpdateVisibility(nullptr, 0x1F);
    EXPECT_EQ(h.m_passFlags, 7);
    h.RequestDrawSkip();
    h.UpdateVisibility(nullptr, 0x1F);
    EXPECT_EQ(h.m_passFlags, 0);
    EXPECT_EQ(h.m_drawSkipped, 1);
    h.UpdateVisibility(nullptr, 0x1F);
    EXPECT_EQ(h.m_passFlags, 7);
    EXPECT_EQ(h.m_drawSkipped, 0);
    EXPECT_TRUE(h.IsDrawnInMainPasses());
    EXPECT_TRUE(h.IsDrawnInShadowPasses());
}

TEST_F(HumanEntity, AfterAModelChangeTheNextUpdateDrawsNothing) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    CHumanDraw* old = h.GetDraw();
    h.ChangeModel("c_em_b", 0, 0, -1, 0);
    ASSERT_NE(h.GetDraw(), nullptr);
    EXPECT_NE(h.GetDraw(), old);
    MakeReady(h);
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.m_passFlags, 0);
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.m_passFlags, 7);
}

TEST_F(HumanEntity, ATranslucentHumanCastsNoShadow) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    h.m_oneShotAlphaFlag = 1;
    h.m_oneShotAlpha = 0.5f;
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.m_alpha, 0.5f);
    EXPECT_EQ(h.m_passFlags, 3);
    EXPECT_EQ(h.m_oneShotAlphaFlag, 0);  // one frame only
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.m_passFlags, 7);
    h.m_noShadow = 1;
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.m_passFlags, 3);
}

TEST_F(HumanEntity, ACrowdHumanBeyondTheFarLimitFadesOverFourUpdates) {
    StillCamera camera;
    Human h(At(0, 0, -60.0f), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    h.m_lodLevel = 4;
    const float fades[4] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        h.RunVisibility(&camera, 2 | 4, 1);
        EXPECT_FLOAT_EQ(h.m_fade, fades[i]) << i;
        if (i < 3) {
            EXPECT_EQ(h.m_lodLevel, 4) << i;
            EXPECT_EQ(h.m_passFlags & 3, 3) << i;
        }
    }
    EXPECT_EQ(h.m_lodLevel, 5);
    EXPECT_EQ(h.m_passFlags, 0);
    EXPECT_LT(h.m_cameraDepth, -30.0f);
    // A plain human (crowd 0) is never faded far away: its level stays drawable.
    h.m_fade = 1.0f;
    h.UpdateVisibility(&camera, 2 | 4);
    EXPECT_EQ(h.m_lodLevel, 1);
    EXPECT_EQ(h.m_passFlags & 3, 3);
    EXPECT_EQ(h.m_passFlags & 4, 0);  // level 4 depth beyond 30: no shadow
}

TEST_F(HumanEntity, WithoutMotionServicesAHumanHasItsTalkEmotionButNoMotion) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices = {};
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    EXPECT_NE(dynamic_cast<HumanTalkEmotion*>(h.FindModuleByName(kHumanTalkEmotionName)), nullptr);
    EXPECT_EQ(h.FindModuleByName(kHumanMotionModuleName), nullptr);
    h.CreateRenderPasses();
    EXPECT_EQ(h.m_motion, nullptr);
    g_HumanMotionServices = saved;
}


TEST(HumanExpressions, TheCrossFadeSetsTheTenExpressionChannelsAndLeavesTheRest) {
    struct Case {
        int32_t a, b;
        float x;
        float want[20];  // channels 5-11 and 17-19 must stay as they were (0.5)
    };
    const float h = 0.5f;
    const Case cases[] = {
        {2, 13, 0.25f, {0, 0, 0.75f, 0, 0, h, h, h, h, h, h, h, 0, 0.25f, 0, 0, 0, h, h, h}},
        {3, 3, 0.25f, {0, 0, 0, 1, 0, h, h, h, h, h, h, h, 0, 0, 0, 0, 0, h, h, h}},  // a == b: x is 1
        {-1, -1, 0.5f, {0, 0, 0, 0, 0, h, h, h, h, h, h, h, 0, 0, 0, 0, 0, h, h, h}},
        {7, 16, 1.0f, {0, 0, 0, 0, 0, h, h, h, h, h, h, h, 0, 0, 0, 0, 1, h, h, h}},  // 7 is no expression
    };
    for (const Case& c : cases) {
        CHumanDraw draw;
        for (int i = 0; i < 20; ++i) draw.SetEffectChannel(i, 0.5f);
        CrossFadeExpressionChannels(c.a, c.b, c.x, &draw, 0);
        for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(draw.m_face.values[i], c.want[i]) << c.a << "," << c.b << " ch " << i;
    }
    // Frozen expressions are left alone.
    CHumanDraw frozen;
    frozen.m_flags |= CHumanDraw::kFlagFreezeExpressions;
    frozen.SetEffectChannel(2, 0.5f);
    CrossFadeExpressionChannels(0, 0, 1.0f, &frozen, 1);
    EXPECT_FLOAT_EQ(frozen.m_face.values[2], 0.5f);
    EXPECT_FLOAT_EQ(frozen.m_face.values[0], 0.0f);
}

TEST(HumanExpressions, TheBlinkFadesInWithTheFlagUnlessAnExpressionIsChannel1) {
    struct Case {
        int32_t a, b, flag;
        bool blink;
    };
    const Case cases[] = {{0, 2, 1, true}, {1, 2, 1, false}, {0, 1, 1, false}, {0, 2, 0, false}};
    for (const Case& c : cases) {
        CHumanDraw draw;
        draw.m_face.speeds[kFaceBlinkChannel] = -1.0f;
        CrossFadeExpressionChannels(c.a, c.b, 0.5f, &draw, c.flag);
        EXPECT_EQ(draw.m_face.speeds[kFaceBlinkChannel] > 0.0f, c.blink) << c.a << "," << c.b << "," << c.flag;
    }
}

TEST_F(HumanEntity, ATalkingHumansChannelsFollowItsTalkModuleAndASilentOneTheMotion) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    auto* talk = dynamic_cast<HumanTalkEmotion*>(h.FindModuleByName(kHumanTalkEmotionName));
    ASSERT_NE(talk, nullptr);
    CHumanDraw* draw = h.GetDraw();
    // Silent: the motion's expressions (none here) clear the expression channels; every channel fades.
    draw->SetEffectChannel(2, 1.0f);
    draw->SetEffectChannel(11, 1.0f);
    h.UpdateEffectChannels();
    EXPECT_FLOAT_EQ(draw->m_face.values[2], 0.0f);
    EXPECT_LT(draw->m_face.speeds[11], 0.0f);
    // Talking with flag bit 0: the talk channel rises fast; bit 2 raises the blink's extra weight.
    talk->flags = HumanTalkEmotion::kPlaying | 1u | 4u;
    draw->SetEffectChannel(2, 1.0f);
    h.UpdateEffectChannels();
    EXPECT_FLOAT_EQ(draw->m_face.values[2], 1.0f - 1.0f / 16.0f * HumanFaceFrameStep());
    EXPECT_FLOAT_EQ(draw->m_face.speeds[11], 0.25f);
    EXPECT_FLOAT_EQ(draw->m_face.extraBSpeed, 1.0f / 16.0f);
    // A held channel set keeps its speeds for the frame.
    talk->flags = HumanTalkEmotion::kPlaying;
    draw->SetEffectChannelSpeed(3, 0.5f);
    draw->m_flags |= CHumanDraw::kFlagKeepChannelSpeeds;
    h.UpdateEffectChannels();
    EXPECT_FLOAT_EQ(draw->m_face.speeds[3], 0.5f);
}

}  // namespace human_test
}  // namespace
