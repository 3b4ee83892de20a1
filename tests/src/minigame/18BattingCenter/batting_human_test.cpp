#include "src/minigame/18BattingCenter/batting_human.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/human_draw.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/human_particle_generators.h"
#include "src/mesh.h"
#include "tests/src/splash_skeleton.h"
#include "tests/support/body_class_scope.h"
#include "tests/support/keyed_object_factory.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/18BattingCenter/batting_ball.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_human_manager.h"
#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/motion/bone_motion.h"
#include "tests/src/human_motion_fixture.h"

namespace {

// The people of the cage on the small motion world: every human gets a motion on the test skeleton's bank.
class BattingHumans : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        savedGlobals = g_Batting;
        g_Batting = MGBattingGlobals{};
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        set = std::make_unique<MGBattingHumanSet>();
        sound = std::make_unique<MGBattingSound>();
        ballList = std::make_unique<MGBattingBallList>();
    }
    void TearDown() override {
        ballList.reset();
        sound.reset();
        set.reset();
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        g_Batting = savedGlobals;
        HumanWorld::TearDown();
    }
    MGBattingHumanDesc Desc(int32_t speaker = 0) {
        MGBattingHumanDesc d;
        d.modelName = "c_em_a";
        d.speaker = speaker;
        d.transform[3][0] = 1.0f;
        d.transform[3][2] = 2.0f;
        return d;
    }
    // The motion as the frame's update leaves it: a motion at a frame with its state word.
    static void Pose(MGBattingHuman& h, int32_t id, float frame, uint32_t status) {
        Motion::HumanMotion* m = h.human->m_motion;
        m->pendingId = 0;
        m->current.id = id;
        m->current.frame = frame;
        m->mainStatus = status;
    }

    MGBattingGlobals savedGlobals;
    HumanMotionServices saved_;
    CActEntityManager registry;
    std::unique_ptr<MGBattingHumanSet> set;
    std::unique_ptr<MGBattingSound> sound;
    std::unique_ptr<MGBattingBallList> ballList;
};

TEST_F(BattingHumans, AHumanIsARegisteredHumanOfTheSetAndLeavesBothWhenDestroyed) {
    MGBattingHumanBatter* b = set->AddBatter(Desc());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->human, nullptr);
    ASSERT_NE(b->human->m_motion, nullptr);
    EXPECT_STREQ(b->human->GetName(), "Human");
    EXPECT_EQ(registry.ActiveCount(), 1u);
    EXPECT_EQ(set->Count(), 1);
    EXPECT_EQ(g_Batting.humans, set.get());
    EXPECT_FLOAT_EQ(b->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(b->GetPosition().z, 2.0f);
    EXPECT_EQ(b->speedCurve, &b->defaultCurve);
    delete b;
    EXPECT_EQ(set->Count(), 0);
    registry.CompactActive();
    EXPECT_EQ(registry.ActiveCount(), 0u);
}

TEST_F(BattingHumans, QueuedMotionsStartInTheFirstUpdateAfterTheMotionBeforeEnds) {
    MGBattingHumanBatter* b = set->AddBatter(Desc());
    ASSERT_NE(b, nullptr);
    b->PlayMotionNow(2225);
    EXPECT_EQ(b->human->m_motion->pendingId, 2225);
    EXPECT_EQ(b->queueStarted, 1);
    ASSERT_TRUE(b->QueueMotion(2227));
    ASSERT_TRUE(b->QueueMotion(2228));
    struct Step {
        uint32_t status;  // the motion's state word before the update
        int32_t pending;  // the motion asked for by the update, 0 none
        int32_t started;
    };
    const Step steps[] = {
        {0, 0, 0},             // 2225 plays on
        {0x1000, 2227, 1},     // it ends: the head starts
        {0, 0, 0},
        {0x2000, 2228, 1},     // the next end starts the next
        {0x2000, 0, 0},        // nothing left
    };
    for (const Step& s : steps) {
        Pose(*b, b->GetMotionId(), 10.0f, s.status);
        b->Update(0.5f);
        EXPECT_EQ(b->human->m_motion->pendingId, s.pending) << s.status;
        EXPECT_EQ(b->queueStarted, s.started);
    }
    EXPECT_FALSE(b->IsMotionDone()) << "the motion has not ended";
    Pose(*b, 2228, 40.0f, 0x8000);
    EXPECT_TRUE(b->IsMotionDone());
    b->SetNextMotion(2016);
    EXPECT_EQ(b->GetMotionFrame(), -1.0f) << "the change waits for the motion's update";
    EXPECT_EQ(b->GetMotionId(), 2016);
    delete b;
}

TEST_F(BattingHumans, AnAcceleratingSpeedStaysWithinZeroAndOneAndIsHandedToTheMotion) {
    struct Case {
        float start, acceleration;
        int steps;
        float speed;
    };
    const Case cases[] = {
        {0.25f, 0.1f, 5, 0.5f},   // 0.25 + 5 x 0.5 x 0.1
        {0.5f, 1.0f, 10, 1.0f},   // capped at 1
        {0.5f, -1.0f, 10, 0.0f},  // and at 0
    };
    MGBattingHumanBatter* b = set->AddBatter(Desc());
    ASSERT_NE(b, nullptr);
    for (const Case& c : cases) {
        b->PlayMotionNow(3703, kBattingNoSituation, new MGBattingHuman::MotSpdAcc(c.start, c.acceleration));
        for (int i = 0; i < c.steps; ++i) b->Update(0.5f);
        EXPECT_NEAR(b->Speed(), c.speed, 1e-5f) << c.start << " " << c.acceleration;
        EXPECT_NEAR(b->human->m_motion->playSpeed, c.speed, 1e-5f);
    }
    b->PlayMotionNow(2225);
    EXPECT_EQ(b->speedCurve, &b->defaultCurve) << "a motion without a curve plays at 1";
    delete b;
}

TEST_F(BattingHumans, NoSituationOrNoSpeakerSaysNothingAndLeavesTheTalkFlags) {
    struct Case {
        int32_t speaker, situation;
        bool spoken;
    };
    const Case cases[] = {{0, 3, true}, {0, kBattingNoSituation, false}, {kBattingNoSpeaker, 3, false}, {4, 5, true}};
    for (const Case& c : cases) {
        MGBattingHumanBatter* b = set->AddBatter(Desc(c.speaker));
        ASSERT_NE(b, nullptr);
        const int32_t before = sound->voices;
        b->PlayVoiceCue(c.situation);
        EXPECT_EQ(sound->voices - before, c.spoken ? 1 : 0) << c.speaker << " " << c.situation;
        EXPECT_EQ(b->talkFlags, c.spoken ? 1u : 0u);
        // The line has no sound handle that plays: the lip-sync ends with the next update.
        b->Update(0.5f);
        EXPECT_EQ(b->talkFlags & 1u, 0u);
        delete b;
    }
}

TEST_F(BattingHumans, TheCheeringGirlCheersAtOnceAndQueuesTheNextCheerWhenOneEnds) {
    MGBattingHumanDesc d = Desc();
    FillCheerTamselDesc(d);
    d.modelName = "c_em_a";
    MGBattingHumanCheerTamsel* girl = set->AddCheerTamsel(d);
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(girl->speaker, 4);
    EXPECT_EQ(girl->kind, 1);
    const int32_t first = girl->GetMotionId();
    EXPECT_NE(std::find(std::begin(kBattingCheerMotions), std::end(kBattingCheerMotions), first), std::end(kBattingCheerMotions));
    // The cheer ends: the next is queued and started in the same update.
    girl->Update(0.5f);
    Pose(*girl, first, 30.0f, 0xF000);
    girl->Update(0.5f);
    const int32_t second = girl->human->m_motion->pendingId;
    EXPECT_NE(std::find(std::begin(kBattingCheerMotions), std::end(kBattingCheerMotions), second), std::end(kBattingCheerMotions));
    const int32_t voices = sound->voices;
    girl->React(3);
    EXPECT_NE(std::find(std::begin(kBattingReactMotions), std::end(kBattingReactMotions), girl->GetMotionId()),
              std::end(kBattingReactMotions));
    EXPECT_EQ(sound->lastVoice, 5);
    EXPECT_EQ(sound->voices - voices, 1);
    EXPECT_EQ(girl->talkFlags & 2u, 2u) << "a talk emotion is shown";
    delete girl;
}

TEST_F(BattingHumans, ThePitcherCharacterReleasesAfterFrame121OrAtOnceWhenItsMotionChanged) {
    MGBattingPlacement placement;
    placement.origin[2] = 18.0f;
    std::unique_ptr<MGBattingPitcherHuman> pitcher(MGBattingPitcherHuman::Create(placement));
    ASSERT_NE(pitcher, nullptr);
    MGBattingHumanPitcher& c = *pitcher->character;
    EXPECT_EQ(c.GetMotionId(), 2220);
    EXPECT_NEAR(c.GetPosition().z, 20.0f, 1e-4f) << "2 m ahead of the machine along its third axis";
    EXPECT_TRUE(pitcher->StartPitch());
    EXPECT_EQ(c.GetMotionId(), 6647);
    ASSERT_NE(c.ball, nullptr) << "the ball is in the hand during the wind-up";
    EXPECT_EQ(ballList->Count(kBallHeld), 1);
    struct Case {
        float frame;
        uint32_t status;
        bool released;
    };
    const Case cases[] = {{100.0f, 0, false}, {120.5f, 0, false}, {121.0f, 0, true}, {50.0f, 0x8000, true}};
    for (const Case& k : cases) {
        Pose(c, 6647, k.frame, k.status);
        c.queueStarted = 0;
        EXPECT_EQ(pitcher->IsReleased(), k.released) << k.frame;
    }
    Pose(c, 6647, 112.0f, 0);
    const int32_t cues = sound->cues;
    pitcher->Update(0.5f);
    EXPECT_EQ(pitcher->windUp, 0) << "ball in hand cue after frame 111";
    EXPECT_EQ(sound->cues - cues, 1);
    pitcher->AfterRelease();
    EXPECT_EQ(c.ball, nullptr);
    EXPECT_EQ(ballList->Count(kBallHeld), 0);
    pitcher->StartPitch();
    Pose(c, 2016, 10.0f, 0);
    EXPECT_TRUE(pitcher->IsReleased()) << "a motion other than the pitch";
}

// The pitcher's ball sits in the throwing hand: bone 45's own axes place it, not the body's. The character
// stands turned a quarter and its hand bone is turned a quarter the other way and tipped, so the hand's axes,
// the body's and the world's all differ.
TEST_F(BattingHumans, ThePitchersBallIsTakenAndHeldInTheFrameOfTheThrowingHandBone) {
    MGBattingPlacement placement;
    placement.axes[0][0] = 0.0f, placement.axes[0][2] = -1.0f;  // x: -z
    placement.axes[2][0] = 1.0f, placement.axes[2][2] = 0.0f;   // z: +x
    placement.origin[2] = 18.0f;
    std::unique_ptr<MGBattingPitcherHuman> pitcher(MGBattingPitcherHuman::Create(placement));
    ASSERT_NE(pitcher, nullptr);
    MGBattingHumanPitcher& c = *pitcher->character;
    Motion::HumanMotion* motion = c.human->m_motion;
    // Forty-six bones, all identity but the hand: x along the body's +y, y along its -x tipped toward z.
    std::vector<float> bones(46 * 16, 0.0f);
    for (int n = 0; n < 46; ++n) bones[16 * n] = bones[16 * n + 5] = bones[16 * n + 10] = bones[16 * n + 15] = 1.0f;
    const float s = std::sqrt(0.5f);
    const float hand[16] = {0, 1, 0, 0, -s, 0, s, 0, s, 0, s, 0, 0.3f, 1.4f, 0.2f, 1};
    std::copy(std::begin(hand), std::end(hand), bones.begin() + 16 * 45);
    float* savedBones = motion->bones;
    const uint32_t savedCount = motion->boneCount;
    motion->bones = bones.data();
    motion->boneCount = 46;
    motion->chipWritesPose = true;  // the pose is not rebuilt over the bones set here
    // M = hand x body world, row by row.
    const float* w = motion->GetWorldMatrix();
    float m[16];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            m[4 * r + k] = hand[4 * r] * w[k] + hand[4 * r + 1] * w[4 + k] + hand[4 * r + 2] * w[8 + k] + hand[4 * r + 3] * w[12 + k];
    ASSERT_GT(std::fabs(m[0] - w[0]) + std::fabs(m[5] - w[5]), 0.5f) << "the hand's axes are not the body's";
    const MGBattingVec palm{m[12] - 0.04f * m[0] - 0.02f * m[4], m[13] - 0.04f * m[1] - 0.02f * m[5],
                            m[14] - 0.04f * m[2] - 0.02f * m[6], 1.0f};

    ASSERT_TRUE(pitcher->StartPitch());
    ASSERT_NE(c.ball, nullptr);
    const MGBattingBall& ball = *c.ball;
    auto expectMatrix = [](const float* got, const float* want, const char* what) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " " << i;
    };
    // Taken: the hand bone's matrix is both of the ball's matrices, and its position the ball's.
    expectMatrix(ball.orientation, m, "taken");
    expectMatrix(ball.previousOrientation, m, "taken, previous");
    EXPECT_NEAR(ball.position.x, m[12], 1e-4f);
    EXPECT_NEAR(ball.position.y, m[13], 1e-4f);
    EXPECT_NEAR(ball.position.z, m[14], 1e-4f);
    // Held (the action's late update): the palm point along the hand's axes, the ball there turned as the hand.
    set->LateUpdate();
    struct Case {
        const char* what;
        MGBattingVec got;
    };
    const Case cases[] = {{"hand point", c.GetHandPoint()}, {"held ball", ball.position}, {"release point", pitcher->GetReleasePoint()}};
    for (const Case& k : cases) {
        EXPECT_NEAR(k.got.x, palm.x, 1e-4f) << k.what;
        EXPECT_NEAR(k.got.y, palm.y, 1e-4f) << k.what;
        EXPECT_NEAR(k.got.z, palm.z, 1e-4f) << k.what;
    }
    float held[16];
    std::copy(m, m + 16, held);
    held[12] = palm.x, held[13] = palm.y, held[14] = palm.z;
    expectMatrix(ball.orientation, held, "held");
    pitcher->AfterRelease();
    motion->bones = savedBones;
    motion->boneCount = savedCount;
    motion->chipWritesPose = false;
}

TEST_F(BattingHumans, TheBatterTakesItsBatInTheFirstUpdateOnceItsModelIsReady) {
    CActionManager manager;
    g_pActionManager = &manager;
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    {
        MGBattingHumanBatter* batter = set->AddBatter(Desc());
        ASSERT_NE(batter, nullptr);
        ASSERT_NE(batter->human->m_humanDraw, nullptr);
        batter->human->m_humanDraw->m_state = CHumanDraw::kReady - 1;
        for (int i = 0; i < 3; ++i) set->Update(0.5f);
        EXPECT_EQ(batter->bat, 0u) << "no bat while the model loads";
        batter->human->m_humanDraw->m_state = CHumanDraw::kReady;
        set->Update(0.5f);
        EXPECT_NE(batter->bat, 0u) << "the first update with the model ready";
        ASSERT_NE(batter->batObject, nullptr);
        uint8_t key[16];
        MakeUpperNameKey16("ZADOD8000", key);
        EXPECT_EQ(std::memcmp(batter->batObject->params.key, key, sizeof key), 0);
        const uint32_t bat = batter->bat;
        set->Update(0.5f);
        EXPECT_EQ(batter->bat, bat) << "one bat only";
        delete batter;
    }
    manager.DestroyAll();
    g_ReactiveObjectFactory = nullptr;
    g_pActionManager = nullptr;
}

TEST_F(BattingHumans, ThePitcherCharacterAnswersTheBattersContactAndLoss) {
    MGBattingHumanPitcher* p = set->AddPitcher(Desc());
    ASSERT_NE(p, nullptr);
    PlayPitcherContactReaction(*p);
    EXPECT_EQ(p->human->m_motion->pendingId, 2016);
    ASSERT_EQ(p->motionQueue.size(), 1u);
    EXPECT_EQ(p->motionQueue.front().motionId, 1136);
    PlayPitcherWinSequence(*p);
    EXPECT_EQ(p->GetMotionId(), 1127);
    ASSERT_EQ(p->motionQueue.size(), 2u);
    EXPECT_EQ(p->motionQueue.front().motionId, 1146);
    EXPECT_EQ(p->motionQueue.back().motionId, 1136);
    delete p;
}

// A batting human raises ground dust: its human gets the dust module (switched on once) when the body's
// skeleton has the bones the dust follows, and none when it lacks them.
TEST_F(BattingHumans, AHumanWhoseSkeletonHasTheDustBonesRaisesGroundDust) {
    CActionManager manager;  // the dust manager is an action of its own
    g_pActionManager = &manager;
    SplashSkeleton skeleton;
    // The skeleton mesh is had through a stand-in human's draw and shared as the test model's body class.
    Human standIn(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    skeleton.Give(standIn);
    CMesh* mesh = standIn.GetDraw()->m_skeleton;
    SplashSkeleton::Take(standIn);
    ASSERT_NE(mesh, nullptr);
    constexpr int32_t kClass = 87;
    CMesh* saved = SetSharedMesh(kClass, mesh);
    {
        // The test model has no info of its own, so its draw is built as the default model.
        zelk_test::BodyClassScope body("c_em_default", kClass);
        MGBattingHumanBatter* batter = set->AddBatter(Desc());
        ASSERT_NE(batter, nullptr);
        HumanGroundPtcGen* dust = FindHumanGroundPtcGen(batter->human);
        ASSERT_NE(dust, nullptr);
        ASSERT_NE(dust->generator, nullptr);
        EXPECT_EQ(dust->generator->enableCount, 1);
        EXPECT_TRUE(dust->generator->link.is_linked());
        SplashSkeleton::Take(*batter->human);
        delete batter;
    }
    SetSharedMesh(kClass, saved);
    MGBattingHumanBatter* plain = set->AddBatter(Desc());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(FindHumanGroundPtcGen(plain->human), nullptr) << "the test skeleton has none of the bones";
    delete plain;
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

// A motion cut in at once or a jump in place makes both the dust and the splash generators sample afresh
// (they stay on the human); a motion that waits for the next update leaves them sampling.
TEST_F(BattingHumans, ACutInMotionOrAJumpInPlaceStartsTheDustAndSplashAfresh) {
    struct Case {
        const char* what;
        void (*act)(MGBattingHuman&);
        bool afresh;
    };
    const Case cases[] = {
        {"motion now", [](MGBattingHuman& h) { h.PlayMotionNow(2225); }, true},
        {"set position", [](MGBattingHuman& h) { h.SetPosition({3.0f, 0.0f, 1.0f, 1.0f}); }, true},
        {"pitcher's win", [](MGBattingHuman& h) { PlayPitcherWinSequence(h); }, true},
        {"next motion", [](MGBattingHuman& h) { h.SetNextMotion(2225); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MGBattingHumanPitcher* p = set->AddPitcher(Desc());
        ASSERT_NE(p, nullptr);
        // The test body has no bones the generators track, so their samplers are put in by hand.
        auto* dust = EnsureEntityModule<HumanGroundPtcGen>(p->human, kHumanGroundPtcGenName);
        ASSERT_NE(dust, nullptr);
        if (dust->generator == nullptr) dust->generator = new EffectGroundPtcGen(p->human);
        auto* splash = EnsureEntityModule<HumanWaterfacePtcGen>(p->human, kHumanWaterfacePtcGenName);
        ASSERT_NE(splash, nullptr);
        if (splash->generator == nullptr) splash->generator = new EffectWaterfacePtcGen(p->human);
        dust->generator->started = 1;
        splash->generator->primed = 1;
        c.act(*p);
        ASSERT_EQ(FindHumanGroundPtcGen(p->human), dust);
        ASSERT_EQ(FindHumanWaterfacePtcGen(p->human), splash) << "the splash module stays on the human";
        EXPECT_EQ(dust->generator->started == 0, c.afresh);
        EXPECT_EQ(splash->generator->primed == 0, c.afresh);
        delete p;
    }
}

}  // namespace
