#include "src/effect/effect_body_shock_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/human_draw.h"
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

}  // namespace effect_body_shock_wave_test
}  // namespace
