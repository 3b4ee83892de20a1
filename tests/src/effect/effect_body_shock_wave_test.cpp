#include "src/effect/effect_body_shock_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/file/file_texture.h"
#include "src/human_draw.h"
#include "tests/support/body_test_human.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_body_shock_wave_test {

class BodyShockWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        draw.m_heightClass = 16;  // scale 1
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
    }
    // A ring of the kind put in flight on the holder, without the random variation.
    static BodyShockWave* Fly(EffectBodyShockWave* h, int32_t kind) {
        BodyShockWave* r = h->free.next_owner();
        if (r == nullptr) return nullptr;
        r->link.unlink();
        BodyShockWaveRequest request;
        request.kind = kind;
        request.direction[0] = 1.0f;
        InitBodyShockWave(r, *GetBodyShockWaveKind(kind), request);
        r->texture = 7;
        r->link.insert_after(h->active);
        return r;
    }
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    CHumanDraw draw;
};

TEST_F(BodyShockWaveTest, ARingGrowsByTheDecayingSpeedAndReachesItsEndValuesWithItsLife) {
    EffectBodyShockWave* h = EffectBodyShockWave::Create(nullptr, &draw);
    ASSERT_NE(h, nullptr);
    BodyShockWave* r = Fly(h, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->halfBand, 0.445f);
    EXPECT_FLOAT_EQ(r->halfBandEnd, 1.95f);
    const float v0 = 7.23f / 60.0f;
    float sum = 0.0f, decay = 1.0f;
    for (int n = 1; n <= 8; ++n) {
        h->Update(1.0f);
        decay *= 0.94f;
        sum += decay;
        EXPECT_NEAR(r->radius, 0.3f + v0 * sum, 1e-5f) << n;
        // Equal shares of the remaining distance: after n of 9 frames, n / 9 of the way.
        EXPECT_NEAR(r->intensity, 0.6f + (0.3f - 0.6f) * float(n) / 9.0f, 1e-5f) << n;
        EXPECT_NEAR(r->halfBand, 0.445f + (1.95f - 0.445f) * float(n) / 9.0f, 1e-5f) << n;
    }
    EXPECT_TRUE(h->HasRings());
    h->Update(1.0f);
    EXPECT_FALSE(h->HasRings()) << "ends after 9 frames";
    EXPECT_EQ(h->free.next_owner(), r) << "back at the front of the free list";
    // A step of 2 uses decay^2 and twice the speed.
    BodyShockWave* s = Fly(h, 1);
    h->Update(2.0f);
    EXPECT_NEAR(s->radius, 0.3f + v0 * 0.94f * 0.94f * 2.0f, 1e-5f);
    delete h;
}

TEST_F(BodyShockWaveTest, OneRingUsesTheSingleRingConstantsAndEmptySlotsOfSeveralAreNeutral) {
    EffectBodyShockWave* h = EffectBodyShockWave::Create(nullptr, &draw);
    ASSERT_NE(h, nullptr);
    BodyShockWave* r = Fly(h, 0);
    zelk_test::recording_context rec;
    vqd::float4* regs = &rec.context()->vs_registers[224];
    regs[6].v[0] = 42.0f;
    h->Draw();
    const float inner = 0.3f - 0.48f, outer = 0.3f + 0.48f;
    EXPECT_NEAR(regs[0].v[0], -inner / (outer - inner), 1e-5f);
    EXPECT_NEAR(regs[1].v[0], 1.0f / (outer - inner), 1e-5f);
    EXPECT_FLOAT_EQ(regs[3].v[0], 0.3f * 0.15f) << "position + radius x drift";
    EXPECT_FLOAT_EQ(regs[3].v[3], 0.445f);
    EXPECT_FLOAT_EQ(regs[4].v[3], (2.11f + 3.0f) / 2.0f);
    EXPECT_FLOAT_EQ(regs[5].v[3], 0.6f);
    EXPECT_EQ(regs[6].v[0], 42.0f) << "six registers only";

    Fly(h, 1);
    Fly(h, 0);
    h->Draw();
    EXPECT_EQ(regs[0].v[3], -1.0f) << "slot 3 of three rings";
    EXPECT_EQ(regs[1].v[3], 0.0f);
    EXPECT_EQ(regs[12].v[0], 0.0f) << "its vectors are zero";
    EXPECT_NEAR(regs[0].v[2], -inner / (outer - inner), 1e-5f) << "the oldest ring is in slot 2";
    (void)r;
    delete h;
}

TEST_F(BodyShockWaveTest, AFifthRingReplacesTheOneClosestToItsEndAndMissingTexturesAddNothing) {
    EffectBodyShockWave* h = EffectBodyShockWave::Create(nullptr, &draw);
    ASSERT_NE(h, nullptr);
    BodyShockWave* rings[4];
    for (int i = 0; i < 4; ++i) rings[i] = Fly(h, 0);
    rings[2]->life = 1.0f;
    BodyShockWaveRequest request;
    EXPECT_FALSE(h->AddRing(request)) << "the ring texture is not loaded";
    EXPECT_EQ(h->free.next_owner(), rings[2]) << "the replaced ring went back to the free list";
    int inFlight = 0;
    for (BodyShockWave* r = h->active.next_owner(); r != nullptr; r = r->link.next_owner()) ++inFlight;
    EXPECT_EQ(inFlight, 3);
    // A holder left without rings goes at the next update.
    EffectBodyShockWaveMngr* m = EffectBodyShockWaveMngr::GetInstance();
    for (BodyShockWave* r = h->active.next_owner(); r != nullptr; r = h->active.next_owner()) r->link.insert_after(h->free);
    EXPECT_EQ(m->IsActive(), 0);
    EXPECT_TRUE(m->elements.empty());
}

TEST_F(BodyShockWaveTest, HandlesClearTheirHolderAndSpawnWithoutAFighterFails) {
    BodyShockWaveHandle handle;
    const float a[3] = {0, 1, 0}, d[3] = {0, 0, 1};
    EXPECT_FALSE(handle.Spawn(nullptr, 0, a, d, a));
    handle.holder = EffectBodyShockWave::Create(nullptr, &draw);
    ASSERT_NE(handle.holder, nullptr);
    handle.holder->handle = &handle;
    handle.Clear();
    EXPECT_EQ(handle.holder, nullptr);
    EXPECT_TRUE(EffectBodyShockWaveMngr::GetInstance()->elements.empty());
}

// A blow's ring is placed in the struck fighter's chest space: 60 % of the way from the contact point to a
// point a quarter unit in front of the chest towards the attacker, facing 80 % of the way from the hit
// direction to the attacker's direction.
TEST_F(BodyShockWaveTest, ABlowsRingLiesBetweenTheContactAndTheChestAndFacesMostlyFromTheAttacker) {
    zelk_test::ScopedGraphics graphics;
    const std::string dds = zelk_test::small_dds(3);
    const int32_t texture = FileCreateTexture(dds.data(), dds.size(), "shockwave00", 3);
    ASSERT_GE(texture, 0);
    zelk_test::BodyTestHuman body{72};
    // The model stands at x = 1; the chest bone is 1.5 up and turned a quarter about y: its x axis points
    // along world -z and its z axis along world +x, so a world offset (dx, dy, dz) from the chest is
    // (-dz, dy, dx) in its space.
    body.model[12] = 1.0f;
    float* chest = body.matrices[kBodyShockWaveChestBone];
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1.5f, 0, 1};
    std::memcpy(chest, turned, sizeof turned);
    Fighter fighter;
    fighter.m_motion = body.human.m_motion;  // the stand-in motion with the bone table above
    fighter.GetDraw()->m_boneCount = 72;
    const float a[3] = {1.0f, 1.7f, -0.3f};  // the contact: (0.3, 0.2, 0) in chest space
    const float d[3] = {1.0f, 0.0f, 0.0f};   // the hit direction: (0, 0, 1) in chest space
    const float r = 1.0f / std::sqrt(0.68f);
    struct Case {
        const char* name;
        float p[3];  // the attacker's chest
        float position[3], direction[3];
    };
    const Case cases[] = {
        // v = (0, 0, 1), Q' = (0.25, 0, 0), v' = (-1, 0, 0).
        {"attacker in front", {1.0f, 1.5f, -2.0f}, {0.27f, 0.08f, 0.0f}, {-0.8f * r, 0.0f, 0.2f * r}},
        // P equals the chest C = (1, 1.5, 0): v is left zero, Q is the chest itself and the direction the hit's.
        {"attacker at the chest", {1.0f, 1.5f, 0.0f}, {0.12f, 0.08f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        // v is a unit vector however far off the attacker is: v = (0, 0, -1), Q' = (-0.25, 0, 0), v' = (1, 0, 0).
        {"attacker far behind", {1.0f, 1.5f, 40.0f}, {-0.03f, 0.08f, 0.0f}, {0.8f * r, 0.0f, 0.2f * r}},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(fighter.bodyShockWave.Spawn(&fighter, 0, a, d, k.p)) << k.name;
        EffectBodyShockWave* h = fighter.bodyShockWave.holder;
        ASSERT_NE(h, nullptr) << k.name;
        const BodyShockWave* ring = h->active.next_owner();
        ASSERT_NE(ring, nullptr) << k.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(ring->position[i], k.position[i], 1e-5f) << k.name << " position " << i;
            EXPECT_NEAR(ring->direction[i], k.direction[i], 1e-4f) << k.name << " direction " << i;
            EXPECT_NEAR(ring->drift[i], 0.15f * k.direction[i], 1e-4f) << k.name << " drift " << i;
        }
        fighter.bodyShockWave.Clear();
    }
    fighter.m_motion = nullptr;
    vqd::gs_release_texture(texture);
}

}  // namespace effect_body_shock_wave_test
}  // namespace
