#include "src/minigame/32BoatChase/mgbc_boat_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/wanderer/random15.h"

namespace {

// A bare boat: the base's own behaviour, no derived class.
class BareBoat : public CMgBcBoatBase {};

TEST(MgBcBoatBase, TurnRateDecaysByTruncationUntilItStops) {
    BareBoat boat;
    boat.m_turnRate = 910;
    std::vector<int32_t> rates;
    for (int i = 0; i < 200 && boat.m_turnRate != 0; ++i) {
        boat.Update(nullptr);
        rates.push_back(boat.m_turnRate);
    }
    ASSERT_GE(rates.size(), 4u);
    EXPECT_EQ(rates[0], 837);
    EXPECT_EQ(rates[1], 770);
    EXPECT_EQ(rates[2], 708);
    EXPECT_EQ(rates.back(), 0);
    EXPECT_EQ(rates[rates.size() - 2], 1);  // 1 × 0.92 truncates to 0
}

TEST(MgBcBoatBase, HeadingWrapsIntoItsHalfOpenRangeAndTheTurnRateIsClamped) {
    struct Case {
        int32_t heading, input, wantHeading, wantRate;
    };
    // An input of n with no rate gives trunc(n × 0.92); +2 and -2 give +1 and -1.
    constexpr Case kCases[] = {
        {32767, 2, 32768, 1},
        {-32767, -2, 32768, -1},
        {0, 5000, 910, 910},
        {0, -5000, -910, -910},
    };
    for (const Case& c : kCases) {
        BareBoat boat;
        boat.m_heading = c.heading;
        boat.m_turnInput = c.input;
        boat.Update(nullptr);
        EXPECT_EQ(boat.m_turnRate, c.wantRate) << c.heading << " " << c.input;
        // 32768 is lowered to -32768, which is then raised back: both ends meet at 32768.
        EXPECT_EQ(boat.m_heading, c.wantHeading) << c.heading << " " << c.input;
    }
}

TEST(MgBcBoatBase, BankFollowsTheTurnRateAndAZeroMaximumTurnGivesNoRoll) {
    BareBoat boat;
    boat.m_turnInput = 5000;
    boat.Update(nullptr);
    EXPECT_EQ(boat.m_bank, int32_t(30.0f * 182.04445f));
    BareBoat still;
    still.m_maxTurnRate = 0;
    still.m_turnInput = 100;
    still.Update(nullptr);
    EXPECT_EQ(still.m_bank, 0);
    EXPECT_EQ(still.m_turnRate, 0);
}

TEST(MgBcBoatBase, SpeedIsClampedAfterTheDragAndTheDriftKeepsHitPointsInRange) {
    BareBoat boat;
    boat.m_speed = 0.8f;
    boat.m_acceleration = 0.5f;
    boat.m_maxHp = 100;
    boat.m_hp = 1;
    boat.m_hpDrift = -5;
    boat.Update(nullptr);
    EXPECT_FLOAT_EQ(boat.m_speed, 0.8f);  // min(1.274, 0.8)
    EXPECT_EQ(boat.m_hp, 0);
    boat.m_hpDrift = 500;
    boat.Update(nullptr);
    EXPECT_EQ(boat.m_hp, 100);
    boat.m_acceleration = -5.0f;
    boat.Update(nullptr);
    EXPECT_FLOAT_EQ(boat.m_speed, -0.2f);
}

TEST(MgBcBoatBase, APushFadesOverItsFramesAndSlowsTheBoat) {
    BareBoat boat;
    const float push[4] = {15.0f, 0.0f, 0.0f, 0.0f};
    boat.AddImpulse(push, 15);
    for (int r = 15; r >= 1; --r) {
        boat.m_velocity[0] = 0.0f;
        boat.m_speed = 1.0f;
        const float x = boat.m_position[0];
        boat.Step();
        EXPECT_NEAR(boat.m_position[0] - x, float(r), 1e-4f) << r;  // r/15 of 15
        EXPECT_NEAR(boat.m_speed, 1.0f - 0.1f * float(r - 1) / 15.0f, 1e-6f) << r;
    }
    const float x = boat.m_position[0];
    boat.m_velocity[0] = 0.0f;
    boat.Step();
    EXPECT_FLOAT_EQ(boat.m_position[0], x);  // the slot is free again
}

TEST(MgBcBoatBase, ANinthPushIsDropped) {
    BareBoat boat;
    const float push[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 9; ++i) boat.AddImpulse(push, 10);
    boat.Step();
    EXPECT_NEAR(boat.m_velocity[0], 8.0f, 1e-5f);
}

TEST(MgBcBoatBase, WaveAmplitudeShrinksWithSpeedAndAZeroMaximumCountsAsAtRest) {
    struct Case {
        float speed, maximum, amplitude;
    };
    constexpr Case kCases[] = {{0.0f, 0.8f, 0.035f}, {0.8f, 0.8f, 0.014f}, {-0.8f, 0.8f, 0.014f}, {0.5f, 0.0f, 0.035f}};
    for (const Case& c : kCases) {
        BareBoat boat;
        boat.m_speed = c.speed;
        boat.m_maxSpeed = c.maximum;
        boat.m_wavePhases[0] = 0x4000;  // sin = 1 at the phase before the step
        boat.Step();
        EXPECT_NEAR(boat.m_waveHeights[0], c.amplitude, 1e-6f) << c.speed << " " << c.maximum;
        EXPECT_TRUE(std::isfinite(boat.m_hullMatrix[0]));
    }
}

TEST(MgBcBoatBase, TheHullMatrixCarriesTheBowAlongTheHeading) {
    BareBoat boat;
    const float at[4] = {10.0f, 0.0f, -3.0f, 0.0f};
    boat.SetPose(at, 0x4000);  // heading +x
    std::fill(std::begin(boat.m_waveRates), std::end(boat.m_waveRates), 0);
    boat.Step();
    EXPECT_FLOAT_EQ(boat.m_hullMatrix[12], 10.0f);
    EXPECT_FLOAT_EQ(boat.m_hullMatrix[14], -3.0f);
    // The model's bow is -z: its row 2 points against the travel direction.
    EXPECT_NEAR(boat.m_hullMatrix[8], -1.0f, 1e-3f);
    EXPECT_NEAR(boat.m_hullMatrix[10], 0.0f, 1e-3f);
}

TEST(MgBcBoatBase, EachBoatRidesItsOwnWavesOfThreeHalfToFourHalfDegreesAFrame) {
    // 3.5 and 4.5 degrees in 16-bit angle units.
    const int32_t slowest = int32_t(3.5f * 182.04445f), fastest = int32_t(4.5f * 182.04445f);
    for (uint32_t seed : {0u, 1234u, 0x7FFFu}) {
        g_Random15State = seed;
        BareBoat first;
        BareBoat second;
        g_Random15State = seed;
        BareBoat again;  // the shared generator from the same point gives the same waves
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(first.m_waveRates[i], slowest) << seed << " " << i;
            EXPECT_LE(first.m_waveRates[i], fastest) << seed << " " << i;
            EXPECT_EQ(again.m_waveRates[i], first.m_waveRates[i]) << seed << " " << i;
        }
        EXPECT_FALSE(std::equal(std::begin(first.m_waveRates), std::end(first.m_waveRates), std::begin(second.m_waveRates)))
            << "the next boat draws on from the generator: " << seed;
        // Every step moves each wave on by its own rate.
        first.Step();
        first.Step();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(first.m_wavePhases[i], 2 * first.m_waveRates[i]) << seed << " " << i;
    }
    BareBoat boat;
    EXPECT_EQ(boat.m_wakeIds[0], kBcWakeEffect0);
    EXPECT_EQ(boat.m_wakeIds[1], kBcWakeEffect1);
}

}  // namespace

#include "engine/base/angle.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {

// A hull of one opaque and one translucent part that notes the "handle" and "engine" node matrices at
// each draw.
class PoseMesh : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 2; }
    uint16_t PartMaterialAttribute(uint32_t p) const override { return p == 0 ? 0x11 : 0x22; }
    void DrawPartItems(uint32_t) override {
        handleAtDraw.assign(handle, handle + 16);
        engineAtDraw.assign(engine, engine + 16);
    }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 1.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    float handle[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    float engine[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::vector<float> handleAtDraw, engineAtDraw;
};

TEST(MgBcBoatDraw, TheOpaqueHullTurnsItsHandleAndEngineByTheBankForTheDrawOnly) {
    BareBoat boat;
    PoseMesh hull;
    BcBoatModelBinding models{&hull, nullptr, hull.handle, hull.engine};
    boat.UpdateVisibility(&models, true);
    ASSERT_TRUE(boat.IsVisible());
    boat.m_bank = 0x1000;
    const float s = vqd::angle16_sin(0x1000), c = vqd::angle16_cos(0x1000);
    boat.DrawOpaque(&models);
    ASSERT_EQ(hull.handleAtDraw.size(), 16u);
    // Handle about its z axis: row 0 = c row 0 + s row 1. Engine about its y axis by -bank: row 0 = c row 0 + s row 2.
    EXPECT_FLOAT_EQ(hull.handleAtDraw[0], c);
    EXPECT_FLOAT_EQ(hull.handleAtDraw[1], s);
    EXPECT_FLOAT_EQ(hull.engineAtDraw[0], c);
    EXPECT_FLOAT_EQ(hull.engineAtDraw[2], s);
    EXPECT_FLOAT_EQ(hull.handleAtDraw[12], 5.0f);  // the node stays where it is
    EXPECT_FLOAT_EQ(hull.handle[0], 1.0f);  // put back after the draw
    EXPECT_FLOAT_EQ(hull.engine[2], 0.0f);
    hull.handleAtDraw.clear();
    boat.DrawSorted(&models);  // the sorted pass draws without the turn
    ASSERT_EQ(hull.handleAtDraw.size(), 16u);
    EXPECT_FLOAT_EQ(hull.handleAtDraw[0], 1.0f);
}

TEST(MgBcBoatDraw, AnInvisibleBoatDrawsNothingAndLayerZeroNeverDraws) {
    BareBoat boat;
    PoseMesh hull;
    BcBoatModelBinding models{&hull, nullptr, nullptr, nullptr};
    boat.UpdateVisibility(&models, false);
    EXPECT_FALSE(boat.IsVisible());
    boat.DrawOpaque(&models);
    boat.DrawSorted(&models);
    EXPECT_TRUE(hull.handleAtDraw.empty());
    boat.UpdateVisibility(&models, true);
    boat.DrawShadowLayer0(&models);
    boat.DrawShadowLayer1(&models);  // no camera: never near it
    EXPECT_TRUE(hull.handleAtDraw.empty());
}

}  // namespace
