#include "src/human.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/camera/camera_base.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/mission/mission_flags.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_pack.h"
#include "src/human_draw_face.h"
#include "src/human_draw_object.h"
#include "src/human_render.h"
#include "src/mesh_human.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "tests/support/body_class_scope.h"
#include "tests/support/human_data_writer.h"
#include "src/human_draw_registry.h"
#include "src/wanderer/random15.h"
#include "tests/support/scenario_tables_scope.h"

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
    // The story flag tables start empty, as in a fresh process, and are put back at the end.
    zelk_test::ScenarioTablesScope tables{true};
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

// The near limit of the level of detail follows the current camera's kind: a human a quarter unit in front
// of a fixed camera (near limit 0) is drawn at full opacity, in front of an ordinary one (near limit 0.5) it
// is too near and starts to fade out.
TEST_F(HumanEntity, TheNearFadeFollowsTheCamerasKind) {
    struct Case {
        int32_t kind;
        float fade;
    };
    const Case kCases[] = {{kCameraKindBase, 0.75f}, {kCameraKindFixed, 1.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        StillCamera camera;
        camera.m_kind = c.kind;
        Human probe(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
        MakeReady(probe);
        probe.RunVisibility(&camera, 1 | 4, 1);
        Human h(At(0, 0, -0.25f - probe.m_cameraDepth), 0, 1, "c_em_a", 0, -1);
        MakeReady(h);
        h.m_lodLevel = 1;
        h.m_fade = 1.0f;
        h.RunVisibility(&camera, 1 | 4, 1);
        ASSERT_NEAR(h.m_cameraDepth, -0.25f, 1e-4f);
        EXPECT_FLOAT_EQ(h.m_fade, c.fade);
    }
    g_HumanCameraKind = 0;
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


// The emotion a talk scene gives the module is the expression the face blends in, and no other one.
TEST_F(HumanEntity, TheTalkEmotionsValueIsTheExpressionTheFaceBlendsIn) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    auto* talk = dynamic_cast<HumanTalkEmotion*>(h.FindModuleByName(kHumanTalkEmotionName));
    ASSERT_NE(talk, nullptr);
    CHumanDraw* draw = h.GetDraw();
    for (const int32_t expression : {2, 3, 12, 16}) {
        talk->SetIdle(false);
        talk->SetEmotion(expression);
        h.UpdateEffectChannels();
        for (const int32_t channel : {0, 1, 2, 3, 4, 12, 13, 14, 15, 16})
            EXPECT_FLOAT_EQ(draw->m_face.speeds[channel], channel == expression ? 1.0f / 16.0f : -1.0f / 16.0f)
                << "emotion " << expression << ", channel " << channel;
    }
    // Shown no more: the motion drives the face again and its expressions (none here) clear the channel.
    talk->SetIdle(true);
    h.UpdateEffectChannels();
    EXPECT_FLOAT_EQ(draw->m_face.values[16], 0.0f);
    EXPECT_FLOAT_EQ(draw->m_face.speeds[16], 0.0f);
}

// A module that counts its deletions.
class CountedModule : public EntityModule {
public:
    explicit CountedModule(int* deaths) : deaths_(deaths) {}
    ~CountedModule() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST_F(HumanEntity, AModelChangeDeletesTheEffectModulesAndDestructionTheRest) {
    int deaths[4] = {};
    auto* h = new Human(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    uint8_t key[32];
    AttachEntityModule(h, key, "HumanFlash", new CountedModule(&deaths[0]));
    AttachEntityModule(h, key, "HumanBodyOil", new CountedModule(&deaths[1]));
    AttachEntityModule(h, key, "HumanAuraEffect", new CountedModule(&deaths[2]));
    CountedModule other(&deaths[3]);
    AttachEntityModule(h, key, "SomebodyElses", &other);
    h->ChangeModel("c_em_b", 0, 0, -1, 0);
    EXPECT_EQ(deaths[0], 1);
    EXPECT_EQ(deaths[1], 1);
    EXPECT_EQ(deaths[2], 0);  // the aura stays through a model change
    EXPECT_NE(h->FindModuleByName("HumanAuraEffect"), nullptr);
    delete h;
    EXPECT_EQ(deaths[2], 1);
    EXPECT_EQ(deaths[3], 0);  // not the human's to delete
}

TEST_F(HumanEntity, EyesSitAtTheHeightOfTheHeightRowAndPointsFollowTheBones) {
    const uint32_t savedAttributes = MissionAttributeStandIn;
    const HumanMotionServices saved = g_HumanMotionServices;
    MissionAttributeStandIn = 0;
    // The model a name without info draws is given body class 10 before the human builds its draw.
    zelk_test::BodyClassScope own("c_em_default", 10);
    Human h(At(1, 2, 3), 0, 1, "c_em_a", 0, -1);
    for (int32_t row : {0, 16, 21}) {
        h.GetDraw()->m_heightClass = row;
        EntityVec4 eye{};
        h.GetEyePosition(&eye);
        EXPECT_FLOAT_EQ(eye.y, 2.0f + float(HumanHeightTable[row].centimetres) / 100.0f - 0.2f) << row;
        EXPECT_FLOAT_EQ(eye.x, 1.0f);
    }
    // Bone n of the motion stands at (n, 10, 0).
    g_HumanMotionServices.boneWorldPosition = [](Motion::HumanMotion*, int32_t bone, float out[4]) {
        out[0] = float(bone), out[1] = 10.0f, out[2] = 0.0f, out[3] = 1.0f;
        return true;
    };
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&h);  // never dereferenced by the stub
    h.m_neckBone = 7;
    h.m_faceBone = 9;
    EntityVec4 over{};
    h.GetOverheadPosition(&over);
    EXPECT_FLOAT_EQ(over.x, 9.0f);
    EXPECT_FLOAT_EQ(over.y, 10.3f);
    EntityVec4 centre{}, extra{};
    h.GetCentrePoint(&centre);
    h.GetExtraPoint(&extra);
    EXPECT_FLOAT_EQ(centre.x, 7.0f);  // the key bone, the neck
    EXPECT_FLOAT_EQ(extra.x, 7.0f);   // the entity default starts from the centre
    float c[4];
    h.GetCenterPosition(c);
    EXPECT_FLOAT_EQ(c[0], 7.0f);  // the neck
    {
        zelk_test::BodyClassScope large("c_em_default", 30);
        Human big(At(1, 2, 3), 0, 1, "c_em_a", 0, -1);
        big.m_motion = reinterpret_cast<Motion::HumanMotion*>(&big);
        big.GetCenterPosition(c);
        big.m_motion = nullptr;
        EXPECT_FLOAT_EQ(c[0], 22.0f);  // between bones 20 and 24
    }
    MissionAttributeStandIn = 1u << 29;
    EntityVec4 eye{};
    h.GetEyePosition(&eye);
    EXPECT_FLOAT_EQ(eye.x, 7.0f);  // the neck during such missions
    h.m_motion = nullptr;
    g_HumanMotionServices = saved;
    MissionAttributeStandIn = savedAttributes;
}


TEST_F(HumanEntity, WhileTheScenarioAsksForItEveryNewDrawCarriesTheGlobePart) {
    // The element table knows the globe part (one colour).
    std::string names = zelk_test::write_name_key_list({"c_bm_boyoyon_globe"}, true);
    SwapNameKeyList(names.data(), uint32_t(names.size()));
    g_HumanNameList.buffer = names.data();
    g_HumanNameList.size = uint32_t(names.size());
    const std::string colours = zelk_test::write_colour_list({{0, 1, 0}}, true);
    void* block = std::malloc(colours.size());
    std::memcpy(block, colours.data(), colours.size());
    ASSERT_TRUE(CreateColorList(block, uint32_t(colours.size())));
    BuildElementLists();
    auto hasGlobe = [](Human& h) {
        uint8_t key[32];
        MakeNameKey(key, "c_bm_boyoyon_globe");
        for (const human_draw::CDrawObject* o = h.GetDraw()->m_first; o != nullptr; o = o->next)
            if (std::memcmp(o->nameKey, key, 32) == 0) return true;
        return false;
    };
    CScenarioState::s_namedPairs[kHumanGlobePartFlagEntry] = {9, 4};
    CScenarioState::SetFlag(9, 4, true);
    {
        Human with(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
        EXPECT_TRUE(hasGlobe(with));
        CScenarioState::SetFlag(9, 4, false);
        Human without(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
        EXPECT_FALSE(hasGlobe(without));
        // A model change builds a new draw under the flag of that moment.
        with.ChangeModel("c_em_b", 0, 0, -1, 0);
        EXPECT_FALSE(hasGlobe(with));
    }
    ReleaseElementLists();
    g_HumanNameList = {};
    HumanCachesCollect();
}


// Fake motions: only their addresses are used by the stubs below.
// Two motions of no human: the human hands them to the services and reads their owner when it gives one back.
struct FakeMotions {
    Motion::HumanMotion a{nullptr, -1}, b{nullptr, -1};
    Motion::HumanMotion* A() { return &a; }
    Motion::HumanMotion* B() { return &b; }
};
std::vector<std::pair<void*, int32_t>> g_suspends;

TEST_F(HumanEntity, ATemporaryMotionSuspendsTheOwnOneUntilItIsRestored) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices = {};
    g_HumanMotionServices.setSuspended = [](Motion::HumanMotion* m, int32_t s) { g_suspends.push_back({m, s}); };
    g_suspends.clear();
    FakeMotions motions;
    {
        Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
        h.m_motion = motions.A();
        h.SetTemporaryMotion(motions.B());
        EXPECT_EQ(h.m_motion, motions.B());
        EXPECT_EQ(h.m_savedMotion, motions.A());
        h.SetTemporaryMotion(motions.A());  // one at a time
        EXPECT_EQ(h.m_motion, motions.B());
        h.RestoreMotion();
        EXPECT_EQ(h.m_motion, motions.A());
        EXPECT_EQ(h.m_savedMotion, nullptr);
        h.RestoreMotion();  // nothing saved: nothing happens
        EXPECT_EQ(h.m_motion, motions.A());
        // The destructor gives the own motion back before it goes.
        h.SetTemporaryMotion(motions.B());
        g_HumanMotionServices.destroyMotion = [](Motion::HumanMotion* m) { g_suspends.push_back({m, -1}); };
    }
    const std::vector<std::pair<void*, int32_t>> want = {
        {&motions.a, 1}, {&motions.a, 0}, {&motions.a, 1}, {&motions.a, 0}, {&motions.a, -1}};
    EXPECT_EQ(g_suspends, want);
    // A human without a motion of its own lends none: restoring leaves it without one, and its destructor
    // does not destroy the lent motion.
    g_suspends.clear();
    {
        Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
        h.m_motion = nullptr;
        h.SetTemporaryMotion(motions.B());
        EXPECT_EQ(h.m_motion, motions.B());
        h.SetTemporaryMotion(motions.A());  // still one at a time
        EXPECT_EQ(h.m_motion, motions.B());
        h.RestoreMotion();
        EXPECT_EQ(h.m_motion, nullptr);
        h.SetTemporaryMotion(motions.B());
    }
    EXPECT_TRUE(g_suspends.empty());
    g_HumanMotionServices = saved;
}

struct DropCase {
    bool onGround;
    uint8_t material;
    float humanY, groundY, height;
    bool want;
};
DropCase g_drop;

TEST_F(HumanEntity, OverADropOnAnEdgeOrHigherThanAskedInTheAir) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices = {};
    g_HumanMotionServices.groundContact = [](Motion::HumanMotion*, uint8_t* material, float point[4]) {
        *material = g_drop.material;
        point[1] = g_drop.groundY;
        return g_drop.onGround;
    };
    const DropCase cases[] = {
        {true, 44, 0.0f, 0.0f, 100.0f, true},  // an edge, whatever the height asked
        {true, 3, 5.0f, 0.0f, 0.8f, false},     // standing on anything else
        {false, 0, 1.0f, 0.0f, 0.8f, true},     // 1.0 above: more than 0.8
        {false, 0, 0.5f, 0.0f, 0.8f, false},
        {false, 44, 0.8f, 0.0f, 0.8f, false},   // exactly the height is not above it
    };
    FakeMotions motions;
    for (const DropCase& c : cases) {
        g_drop = c;
        Human h(At(0, c.humanY, 0), 0, 1, "c_em_a", 0, -1);
        h.m_motion = motions.A();
        EXPECT_EQ(h.IsOverDrop(c.height), c.want) << c.onGround << " " << c.humanY << " " << c.height;
        h.m_motion = nullptr;
    }
    g_HumanMotionServices = saved;
}

}  // namespace human_test
}  // namespace
