#include "src/scene/water.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct WaterTest : ::testing::Test {
    void SetUp() override {
        WaterState::Reset();
        WaterState::SetWaterLevel(2.0f);
        CRippleManager::Create();
    }
    void TearDown() override { WaterState::Reset(); }
};

TEST_F(WaterTest, TheReflectionLivesWhileAnyRequesterHoldsIt) {
    WaterState::EnableReflection(0);
    WaterState::EnableReflection(1);
    WaterState::DisableReflection(0);
    EXPECT_TRUE(WaterState::HasReflection());
    WaterState::DisableReflection(1);
    EXPECT_FALSE(WaterState::HasReflection());
    EXPECT_EQ(WaterState::GetReflectionMatrix(nullptr), 0);
}

TEST_F(WaterTest, TheLevelMirrorsAboutThePlaneYEqualsLevel) {
    WaterState::EnableReflection(0);
    WaterState::SetWaterLevel(3.0f);
    float m[16];
    ASSERT_EQ(WaterState::GetReflectionMatrix(m), 1);
    // A point at height 5 mirrors to height 1: y' = -y + 2 x level.
    const float y = 5.0f;
    EXPECT_FLOAT_EQ(y * m[5] + m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
}

TEST_F(WaterTest, RipplesAreRefusedAboveTheWaterAndCutWhereSpheresMeetIt) {
    const float at[3] = {0, 2.0f, 0}, above[3] = {0, 2.01f, 0};
    EXPECT_EQ(CRippleManager::AddRipple(at, 1, 1, 0), 1);
    EXPECT_EQ(CRippleManager::AddRipple(above, 1, 1, 0), 0);
    const float centre[3] = {0, 3.0f, 0};
    ASSERT_EQ(CRippleManager::AddRippleSphere(centre, 2.0f, 1, 0), 1);
    const RippleRecord* r = CRippleManager::FirstRipple()->next;
    EXPECT_NEAR(r->radius, 2.0f * std::sqrt(0.75f), 1e-5f);
    const float far[3] = {0, 5.0f, 0};
    EXPECT_EQ(CRippleManager::AddRippleSphere(far, 2.0f, 1, 0), 0);
    const float from[3] = {0, 4, 0}, to[3] = {4, 0, 0}, dry[3] = {4, 3, 0};
    ASSERT_EQ(CRippleManager::AddRippleCrossing(from, to, 1, 1, 0), 1);
    EXPECT_FLOAT_EQ(r->next->position[0], 2.0f);
    EXPECT_EQ(CRippleManager::AddRippleCrossing(from, dry, 1, 1, 0), 0);
}

TEST_F(WaterTest, ARippleAgesThroughFourStepsAndAOneShotLeavesAfterOne) {
    const float p[3] = {0, 0, 0};
    CRippleManager::AddRipple(p, 1, 1, 0);
    CRippleManager::AddRipple(p, 1, 1, 1);
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::RippleCount(), 1u);
    CRippleManager::Step();
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::FirstRipple()->age, 3);
    CRippleManager::Step();
    EXPECT_EQ(CRippleManager::RippleCount(), 0u);
    CRippleManager::AddRipple(p, 1, 1, 0);
    EXPECT_EQ(CRippleManager::RippleCount(), 1u) << "the list takes ripples again once emptied";
}

TEST_F(WaterTest, WaveScrollIsPerFrame) {
    WaterState::SetWaveScroll(60.0f, 0.0f);
    EXPECT_EQ(WaterState::IsWaveScrollOn(), 1);
    EXPECT_FLOAT_EQ(WaterState::GetWaveScroll()[0], 1.0f);
    WaterState::SetWaveScroll(0.0f, 0.0f);
    EXPECT_EQ(WaterState::IsWaveScrollOn(), 0);
}

}  // namespace
