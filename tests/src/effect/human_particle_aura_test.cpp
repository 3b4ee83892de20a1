/*
 * Tests the module that hangs aura particles on a human's bones. Fakes for the bone and world
 * matrices let a test move bones and human by writing two global arrays, and a bare Human carries
 * the module that SetUp attaches and looks up. Tests start, finish and kill particles in the body,
 * start and finish links, then read position, visibility and flags from the instances. The last
 * test goes through the human-level aura calls and the table of kinds instead.
 */
#include "src/effect/human_particle_aura.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/effect/human_aura_effect.h"
#include "src/human.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/ptc_test_bodies.h"

namespace {
namespace human_particle_aura_test {

// 72 bone matrices whose translation x is the bone number.
float g_bones[72][16];
const float (*FakeBones(Motion::HumanMotion*, uint32_t* count))[16] {
    *count = 72;
    // Hands out the global array itself, so a test moves bones by writing g_bones and the next
    // read sees it.
    return g_bones;
}

// Where the human stands: its motion's world matrix (the origin unless a test moves it).
float g_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The size comes from g_world because out, as a parameter, is only a pointer.
void FakeWorld(Motion::HumanMotion*, float out[16]) { std::memcpy(out, g_world, sizeof g_world); }

class ParticleAuraTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        for (int b = 0; b < 72; ++b) {
            std::memset(g_bones[b], 0, sizeof g_bones[b]);
            g_bones[b][0] = g_bones[b][5] = g_bones[b][10] = g_bones[b][15] = 1.0f;
            g_bones[b][12] = float(b);
        }
        // Kept whole before the two fakes go in, so that TearDown can put both entries back.
        saved = g_HumanMotionServices;
        g_HumanMotionServices.boneMatrices = &FakeBones;
        g_HumanMotionServices.worldMatrix = &FakeWorld;
        // Tests write to g_world and g_bones, so both are rebuilt before each test.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(g_world, identity, sizeof g_world);
        // A bare human (the placed ones attach the module in their constructor).
        human = new Human();
        // The address of an int passes for the motion. The fakes never look at it, and TearDown
        // clears it before the human is deleted.
        human->m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
        ASSERT_TRUE(AttachHumanParticleAura(human));
        aura = FindHumanParticleAura(human);
    }
    void TearDown() override {
        human->m_motion = nullptr;
        RemoveEntityModule(human, kHumanParticleAuraName);
        delete human;
        g_HumanMotionServices = saved;
        actions.DestroyAll();
        g_pActionManager = previous;
    }
    CActionPtcMan* Ptc() {
        // Made on first request, so a test that never calls Ptc() runs without a particle manager.
        // The registered bodies cover the effect ids that the tests expect to spawn.
        if (ptc == nullptr) {
            ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, -1);
            zelk_test::add_ptc_bodies(*ptc, {33990001, 1, 2, 3, 4, 5, 6, 10, 12, 13, 14, 15, 99, 200, 201, 202, 203, 204, 205, 300, 400});
        }
        return ptc;
    }
    int32_t Live() const {
        int32_t n = 0;
        for (const auto& set : aura->links)
            for (const PtcLink& l : set) n += l ? 1 : 0;
        return n;
    }

    CActionManager actions;
    CActionManager* previous = nullptr;
    CActionPtcMan* ptc = nullptr;
    HumanMotionServices saved;
    Human* human = nullptr;
    HumanAuraEffect* aura = nullptr;
    int motionStandIn = 0;
};

TEST_F(ParticleAuraTest, NothingSpawnsWithoutTheParticleManager) {
    const int32_t ids[6] = {1, 2, 3, 4, 5, 6};
    aura->Start(ids, 7, 1, 1, nullptr);
    EXPECT_EQ(Live(), 0);
}

TEST_F(ParticleAuraTest, TheDefaultStartFillsOnlyStartSlotZeroAtBone11) {
    Ptc();
    aura->StartDefault();
    EXPECT_EQ(Live(), 1);
    CPtcInstance* p = aura->links[HumanAuraEffect::kStart][0].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_effectId, 33990001u);
    // The fake bones carry their number in x and the world matrix is the identity, so 11 reads
    // directly as bone 11.
    EXPECT_EQ(p->m_matrix[12], 11.0f) << "on its bone";
    EXPECT_FALSE(aura->HasBodyParticle());
}

TEST_F(ParticleAuraTest, BodyParticlesSitOnTheirBonesAndFollowWithTheDrawAlpha) {
    Ptc();
    const int32_t ids[6] = {10, -1, 12, 13, 14, 15};
    // Slot 1 and the start particle have the id -1 and stay empty, which leaves five. The 0 after
    // the start id makes them start hidden.
    aura->Start(ids, -1, 0, 1, nullptr);
    EXPECT_EQ(Live(), 5);
    const int32_t bones[6] = {11, 13, 25, 48, 26, 49};
    for (int s : {0, 2, 3, 4, 5}) {
        CPtcInstance* p = aura->links[HumanAuraEffect::kBody][s].get();
        ASSERT_NE(p, nullptr) << s;
        EXPECT_EQ(p->m_matrix[12], float(bones[s])) << s;
        EXPECT_EQ(p->m_visible, 0);
    }
    // A particle that died by itself is skipped; the others move with their bones.
    ptc->DeleteInstance(aura->links[HumanAuraEffect::kBody][2].get());
    for (auto& b : g_bones) b[13] = 4.0f;
    human->m_fade = 0.5f;
    human->m_alpha = 0.5f;
    aura->Update();
    CPtcInstance* p = aura->links[HumanAuraEffect::kBody][0].get();
    EXPECT_EQ(p->m_matrix[13], 4.0f);
    // The factor is the product of fade and alpha: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(p->m_factor, 0.25f);
    aura->SetVisible(1);
    EXPECT_EQ(p->m_visible, 1);
}

// The motion's bones are in model space: a human standing away from the origin, turned a quarter, wears its
// particles on its own bones, when they are spawned and as they follow.
TEST_F(ParticleAuraTest, ParticlesSitOnTheBonesOfAHumanAwayFromTheOrigin) {
    Ptc();
    // A quarter turn about the vertical axis (row vectors: x goes to -z), standing at (100, 0, 50).
    const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 100, 0, 50, 1};
    std::memcpy(g_world, world, sizeof g_world);
    const int32_t ids[6] = {10, -1, -1, -1, -1, 15};
    aura->Start(ids, 33990001, 1, 1, nullptr);
    // The finish is soft, so the body links stay filled and all three sets can be checked
    // together.
    aura->Finish(99, 1, 1, nullptr);
    struct Case {
        int32_t set, slot, bone;
    } cases[] = {{HumanAuraEffect::kBody, 0, 11}, {HumanAuraEffect::kBody, 5, 49},
                 {HumanAuraEffect::kStart, 0, 11}, {HumanAuraEffect::kFinish, 0, 11}};
    for (const Case& c : cases) {
        CPtcInstance* p = aura->links[c.set][c.slot].get();
        ASSERT_NE(p, nullptr) << c.set << "/" << c.slot;
        EXPECT_FLOAT_EQ(p->m_matrix[12], 100.0f) << c.set << "/" << c.slot;
        // A bone at (b, 0, 0) in model space lands at (100, 0, 50 - b): bone 11 at z 39, bone 49
        // at z 1.
        EXPECT_FLOAT_EQ(p->m_matrix[14], 50.0f - float(c.bone)) << c.set << "/" << c.slot;
        EXPECT_FLOAT_EQ(p->m_matrix[2], -1.0f) << "turned with the human";
    }
    g_world[12] = -30.0f;
    aura->Update();
    EXPECT_FLOAT_EQ(aura->links[HumanAuraEffect::kBody][5]->m_matrix[12], -30.0f) << "follows the human";
    EXPECT_FLOAT_EQ(aura->links[HumanAuraEffect::kBody][5]->m_matrix[14], 50.0f - 49.0f);
    aura->KillAll();
}

// Resuming lets every particle take its spawn history afresh (the bodies' filled flags), nothing else.
TEST_F(ParticleAuraTest, ResumeAllClearsTheFilledFlagsOfEveryParticle) {
    Ptc();
    const int32_t ids[6] = {1, 2, 3, 4, 5, 6};
    aura->Start(ids, 33990001, 1, 1, nullptr);
    aura->Finish(99, 1, 1, nullptr);
    // Six body particles, one start and one finish particle.
    ASSERT_EQ(Live(), 8);
    // The bits are set by hand, so the test does not depend on frames having run to fill a
    // history.
    for (auto& set : aura->links)
        for (PtcLink& l : set)
            if (CPtcInstance* p = l.get()) p->m_insFlags |= kPtcInsFilledMask;
    aura->ResumeAll();
    for (auto& set : aura->links)
        for (PtcLink& l : set)
            if (CPtcInstance* p = l.get()) {
                EXPECT_EQ(p->m_insFlags & kPtcInsFilledMask, 0u) << p->m_effectId;
                EXPECT_NE(p->m_insFlags & kPtcInsPlaying, 0u) << "still playing";
            }
    aura->KillAll();
}

TEST_F(ParticleAuraTest, FinishFadesTheBodySoftlyOrCutsItAtOnce) {
    Ptc();
    const int32_t ids[6] = {1, 1, 1, 1, 1, 1};
    // Soft comes first, so the second round starts while the first body is still dying, and its
    // hard finish must leave no body link filled.
    for (int32_t soft : {1, 0}) {
        aura->Start(ids, -1, 1, 0, nullptr);
        aura->Finish(99, 1, soft, nullptr);
        CPtcInstance* finish = aura->links[HumanAuraEffect::kFinish][0].get();
        ASSERT_NE(finish, nullptr);
        EXPECT_EQ(finish->m_effectId, 99u);
        EXPECT_EQ(finish->m_matrix[12], 11.0f);
        if (soft != 0) {
            ASSERT_TRUE(aura->HasBodyParticle());
            // A soft finish stops the emission while the link stays valid, which is why
            // HasBodyParticle is still true.
            EXPECT_TRUE(aura->links[HumanAuraEffect::kBody][5]->HasStoppedEmitting());
        } else {
            EXPECT_FALSE(aura->HasBodyParticle()) << "killed at once";
        }
    }
    aura->Cut();
    aura->KillAll();
    EXPECT_EQ(Live(), 0);
    // The manager's own count is checked as well, since empty links would not reveal an instance
    // that was unlinked but left alive.
    EXPECT_TRUE((ptc->LiveCount() == 0));
}

// The fighters' aura calls reach the module: a configured kind starts its particles visible and ends with
// its finish particle while the body dies out; hiding, the switch-off and the heat aura act on the same
// particles; a kind without a row shows nothing.
TEST_F(ParticleAuraTest, TheFightersAuraCallsDriveTheParticlesOfTheConfiguredKind) {
    Ptc();
    ParticleAuraKind row;
    // The ids 200 to 205 follow the slots, so 203 below identifies slot 3.
    for (int s = 0; s < 6; ++s) row.bodyIds[s] = 200 + s;
    row.startId = 300;
    row.finishId = 400;
    SetParticleAuraKind(5, &row);

    HumanAuraStart(human, 4, 0);
    EXPECT_EQ(Live(), 0) << "kind 4 has no row";
    HumanAuraStart(human, 5, 0);
    EXPECT_EQ(Live(), 7) << "six body particles and the start particle";
    CPtcInstance* body = aura->links[HumanAuraEffect::kBody][3].get();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->m_effectId, 203u);
    EXPECT_EQ(body->m_visible, 1);
    EXPECT_EQ(aura->links[HumanAuraEffect::kStart][0]->m_effectId, 300u);
    // Hide, show and refresh are all checked through the same body pointer, so they must act on
    // the running instance and not replace it.
    HumanAuraShow(human, 0);
    EXPECT_EQ(body->m_visible, 0);
    HumanAuraShow(human, 1);
    for (auto& b : g_bones) b[13] = 3.0f;
    HumanAuraRefresh(human);
    EXPECT_EQ(body->m_matrix[13], 3.0f) << "refreshed onto its bone";
    HumanAuraEnd(human, 5);
    ASSERT_NE(aura->links[HumanAuraEffect::kFinish][0].get(), nullptr);
    EXPECT_EQ(aura->links[HumanAuraEffect::kFinish][0]->m_effectId, 400u);
    ASSERT_TRUE(aura->HasBodyParticle());
    EXPECT_TRUE(aura->links[HumanAuraEffect::kBody][0]->HasStoppedEmitting()) << "dies out";

    HumanAuraStart(human, 5, 0);
    EXPECT_TRUE(aura->HasBodyParticle());
    EXPECT_FALSE(aura->links[HumanAuraEffect::kBody][0]->HasStoppedEmitting()) << "started again";
    // Unlike HumanAuraEnd, this leaves no body particle to die out.
    HumanAuraSwitchOff(human);
    EXPECT_FALSE(aura->HasBodyParticle()) << "switched off at once";

    // The table of kinds outlives this test, so the entry is cleared to keep kind 5 from reaching
    // later ones.
    SetParticleAuraKind(5, nullptr);
    EXPECT_EQ(GetParticleAuraKind(5), nullptr);
    // 27 is one past the last kind, so setting it must leave no entry behind.
    SetParticleAuraKind(27, &row);
    EXPECT_EQ(GetParticleAuraKind(27), nullptr) << "kinds 0-26 only";
    aura->KillAll();
}

}  // namespace human_particle_aura_test
}  // namespace
