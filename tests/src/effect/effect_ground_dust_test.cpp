#include "src/effect/effect_ground_dust.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/human.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/random15.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/ground_dust_skeleton_writer.h"

namespace {
namespace effect_ground_dust_test {

class GroundDustTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, -1);
        zelk_test::add_ptc_selection_bodies(*ptc, {156260001, 156260010, 156260020});
        g_Random15State = 3;
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = previous;
    }
    // A model of the skeleton and its generator, every tracked bone well above the floor.
    EffectGroundPtcGenHumanDraw* Generator(zelk_test::ground_dust_skeleton& s) {
        poses.assign(s.bones, {});
        for (uint32_t b = 0; b < s.bones; ++b) Place(b, 0.0f, 0.5f);
        auto* g = CreateGroundPtcGenForModel(s.model(), Poses(), s.bones);
        if (g != nullptr) ++g->enableCount;
        return g;
    }
    void Place(uint32_t bone, float x, float y) {
        auto& m = poses[bone];
        m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    }
    const float (*Poses() const)[16] { return reinterpret_cast<const float(*)[16]>(poses[0].data()); }
    int32_t Frame(EffectGroundPtcGenHumanDraw* g) {
        const size_t before = ptc->m_played.size();
        g->UpdateBones(1, Poses());
        EffectGroundPtcMngr::GetInstance()->IsActive();
        return int32_t(ptc->m_played.size() - before);
    }

    CActionManager actions;
    CActionManager* previous = nullptr;
    CActionPtcMan* ptc = nullptr;
    std::vector<std::array<float, 16>> poses;
};

TEST_F(GroundDustTest, BonesAreFoundByNameAndTheStandardTableNeeds52Bones) {
    struct Case {
        uint32_t bones;       // model bone count
        bool standardOrder;   // names at the standard indices
        int32_t missing;      // tracked bone left out (-1 none)
        uint32_t boneMask, segmentMask;
        bool shared;
    };
    const Case cases[] = {
        {72, true, -1, 4095, 511, true},
        {52, true, -1, 4095, 511, true},
        // Twelve bones in tracked order: an own table (the standard indices reach 51).
        {12, false, -1, 4095, 511, false},
        {12, false, 5, 4095 & ~(1u << 5), 511 & ~(1u << 4), false},
        {12, false, 4, 4095 & ~(1u << 4), 511 & ~((1u << 2) | (1u << 3) | (1u << 4)), false},
    };
    for (const Case& c : cases) {
        zelk_test::ground_dust_skeleton s(c.bones, c.standardOrder, c.missing);
        EffectGroundPtcGen g;
        const uint32_t mask = FindGroundPtcBones(&g, s.model());
        EXPECT_EQ(mask, c.boneMask) << c.bones << " " << c.missing;
        EXPECT_EQ(GroundPtcSegmentMask(mask), c.segmentMask) << c.bones << " " << c.missing;
        EXPECT_EQ(g.bones == kGroundDustStandardBones, c.shared) << c.bones;
        for (int i = 0; i < kGroundDustBones; ++i)
            if ((mask >> i & 1) != 0) { EXPECT_EQ(g.bones[i], s.index[i]) << i; }
    }
    EffectGroundPtcGen g;
    EXPECT_EQ(FindGroundPtcBones(&g, nullptr), 0u);
}

TEST(GroundDustClass, TheContactSpeedChoosesTheClass) {
    struct Case {
        float dt, distance;
        int32_t dustClass;
    };
    const Case cases[] = {{1.0f, 0.01f, -1},  {1.0f, 0.02f, 0}, {1.0f, 0.14f, 1},
                          {1.0f, 0.3f, 2},    {0.5f, 0.1f, 1},  {0.0f, 0.0f, 2}};
    for (const Case& c : cases) {
        GroundDustSample s[2];
        s[1].time = c.dt;
        s[1].point[0] = c.distance;
        EXPECT_EQ(SelectGroundDustClass(s), c.dustClass) << c.dt << " " << c.distance;
    }
}

TEST_F(GroundDustTest, AFootSlidingThroughTheLayerEmitsAtTheClassSpacing) {
    zelk_test::ground_dust_skeleton s(52, true, -1);
    struct Case {
        float speed;
        int32_t particles;  // over the contact's first seven frames
    };
    // The floor is 100 below the hip (no collision world): the hip at 100 puts it at 0, the contact plane at
    // 0.2 and the lower legs' layer at 0.25.
    // Every particle thins the following path a little (1 / (N / 48 + 1)).
    for (const Case& c : {Case{0.01f, 0}, Case{0.125f, 2}, Case{0.375f, 4}}) {
        EffectGroundPtcGenHumanDraw* g = Generator(s);
        ASSERT_NE(g, nullptr);
        Place(10, 0.0f, 100.0f);
        EXPECT_EQ(Frame(g), 0) << "the first started frame only samples";
        EXPECT_EQ(Frame(g), 0) << "standing still: no segment changes side";
        int32_t total = 0;
        for (int f = 0; f < 8; ++f) {
            // The right shin's lower end drags below the contact plane, the upper one stays above its layer.
            Place(3, float(f) * c.speed, 0.5f);
            Place(5, float(f) * c.speed, 0.1f);
            total += Frame(g);
        }
        EXPECT_EQ(total, c.particles) << c.speed;
        delete g;
    }
}

TEST_F(GroundDustTest, FortyEightRecentParticlesHalveTheRateAndTheRingForgetsAfter30Frames) {
    zelk_test::ground_dust_skeleton s(52, true, -1);
    EffectGroundPtcGenHumanDraw* g = Generator(s);
    ASSERT_NE(g, nullptr);
    EffectGroundPtcMngr* m = EffectGroundPtcMngr::GetInstance();
    GroundDustSample samples[2];
    samples[1].time = 1.0f;
    samples[0].point[0] = 1.6f;  // a path of 1.6 on the floor
    float acc = -1.0f;
    EXPECT_EQ(g->Emit(&acc, 0, samples, 0), 4);
    EXPECT_EQ(m->recentTotal, 4);
    m->recentTotal = 48;
    acc = -1.0f;
    EXPECT_EQ(g->Emit(&acc, 0, samples, 19), 2) << "half the path counts";
    EXPECT_EQ(zelk_test::last_live_ptc(*ptc)->m_startParam, 19);
    // A new contact shorter than the spacing still emits one.
    m->recentTotal = 0;
    samples[0].point[0] = 0.1f;
    acc = -1.0f;
    EXPECT_EQ(g->Emit(&acc, 0, samples, 0), 1);
    // A broken pose: a path of 1e15 starts at most 64 particles, one that is not a number none.
    m->recentTotal = 0;
    samples[0].point[0] = 1e15f;
    acc = -1.0f;
    EXPECT_EQ(g->Emit(&acc, 0, samples, 0), 64);
    EXPECT_LT(acc, 0.4f);
    samples[0].point[0] = std::nanf("");
    acc = -1.0f;
    EXPECT_EQ(g->Emit(&acc, 0, samples, 0), 0);
    EXPECT_EQ(acc, -1.0f);
    m->recentTotal = 0;
    std::memset(m->ring, 0, sizeof m->ring);
    m->AddEmitted(5);
    for (int f = 0; f < 29; ++f) m->IsActive();
    EXPECT_EQ(m->recentTotal, 5);
    m->IsActive();
    EXPECT_EQ(m->recentTotal, 0) << "30 frames later";
    delete g;
}

TEST_F(GroundDustTest, TheEventPlayerSwitchesAModelOnAndItsDestructorEndsIt) {
    zelk_test::ground_dust_skeleton s(52, true, -1);
    poses.assign(s.bones, {});
    for (uint32_t b = 0; b < s.bones; ++b) Place(b, 0.0f, 0.5f);
    EffectEventParams p;
    p.ownerModel = s.model();
    p.ownerPose = &poses[0][0];
    p.ownerNodeCount = int32_t(s.bones);
    {
        EffectGroundPtcGenEventPlayer player;
        ASSERT_TRUE(player.Begin(p));
        ASSERT_NE(player.modelGenerator, nullptr);
        EXPECT_EQ(player.modelGenerator->enableCount, 1);
        // Fewer matrices than the generator holds are not read.
        p.ownerNodeCount = 3;
        player.Update(p);
        EXPECT_EQ(player.modelGenerator->active, 0);
        p.ownerNodeCount = int32_t(s.bones);
        player.Update(p);
        EXPECT_EQ(player.modelGenerator->active, 1);
    }
    EXPECT_TRUE(EffectGroundPtcMngr::GetInstance()->generators.empty()) << "the destructor ended it";
    // A fighter slot of 32 or more names no fighter, and without a target Begin fails.
    EffectEventParams none;
    none.fighterSlot = 40;
    EffectGroundPtcGenEventPlayer player;
    EXPECT_FALSE(player.Begin(none));
    // Bones whose matrices are missing are not tracked.
    p.ownerNodeCount = 20;
    EffectGroundPtcGenHumanDraw* g = CreateGroundPtcGenForModel(s.model(), Poses(), 20);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->boneIndex[9], -1) << "bone 49 is past 20 matrices";
    EXPECT_EQ(g->boneIndex[0], 3);
    delete g;
}

TEST_F(GroundDustTest, WhileAHeatActionPlaysTheModelsBonesAreRootedAtItsOrigin) {
    zelk_test::ground_dust_skeleton s(52, true, -1);
    poses.assign(s.bones, {});
    for (uint32_t b = 0; b < s.bones; ++b) Place(b, 1.0f, 0.5f);
    EffectEventParams p;
    p.ownerModel = s.model();
    p.ownerPose = &poses[0][0];
    p.ownerNodeCount = int32_t(s.bones);
    auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);  // the action manager owns it
    auto* play = new CHActPlayData(0, nullptr, hact);
    hact->m_playData = play;  // freed by the manager should the test stop early
    // The origin: a quarter turn about Y (x goes to -z) and a move to (10, 0, 5).
    const float origin[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 5, 1};
    std::memcpy(play->originMatrix, origin, sizeof origin);
    const uint32_t hip = s.index[4];
    struct Case {
        int32_t state;
        float x, y, z;  // where the hip bone at (1, 0.5, 0) ends up
    };
    const Case cases[] = {{eHActPlay, 10.0f, 0.5f, 4.0f}, {eHActIdle, 1.0f, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        hact->m_state = c.state;
        EffectGroundPtcGenEventPlayer player;
        ASSERT_TRUE(player.Begin(p));
        ASSERT_NE(player.modelGenerator, nullptr);
        for (int frame = 0; frame < 2; ++frame) {  // as created, then as updated
            const float* m = player.modelGenerator->matrices[hip];
            EXPECT_NEAR(m[12], c.x, 1e-5f) << c.state << " frame " << frame;
            EXPECT_NEAR(m[13], c.y, 1e-5f) << c.state << " frame " << frame;
            EXPECT_NEAR(m[14], c.z, 1e-5f) << c.state << " frame " << frame;
            player.Update(p);
        }
    }
    hact->m_state = eHActIdle;
    hact->m_playData = nullptr;
    delete play;
}

TEST_F(GroundDustTest, TheModuleCountsItsUsersAndNeverGoesBelowZero) {
    Human human;
    HumanGroundPtcGen* m = EnsureEntityModule<HumanGroundPtcGen>(&human, kHumanGroundPtcGenName);
    ASSERT_NE(m, nullptr);
    m->generator = new EffectGroundPtcGen(&human);
    RetainHumanGroundPtcGen(&human);
    EXPECT_EQ(m->generator->enableCount, 1);
    ReleaseHumanGroundPtcGen(&human);
    ReleaseHumanGroundPtcGen(&human);
    EXPECT_EQ(m->generator->enableCount, 0);
    EXPECT_TRUE(EnsureHumanGroundPtcGen(&human, 1)) << "an existing generator is linked again";
    EXPECT_TRUE(m->generator->link.is_linked());
    EXPECT_EQ(m->generator->enableCount, 1);
    m->generator->started = 1;
    ResetGroundPtcGens();
    EXPECT_EQ(m->generator->started, 0);
    m->generator->started = 1;
    ResetHumanGroundPtcGen(&human);
    EXPECT_EQ(m->generator->started, 0);
    RemoveEntityModule(&human, kHumanGroundPtcGenName);
}

}  // namespace effect_ground_dust_test
}  // namespace
