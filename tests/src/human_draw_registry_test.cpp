#include "src/human_draw_registry.h"

#include <gtest/gtest.h>

namespace {
namespace human_draw_registry_test {

TEST(HumanDrawRegistry, HandsOutSlots1To255ThenZeroAndReusesReleasedSlotsInRingOrder) {
    HumanDrawRegistry r;
    r.Init();
    auto* draw = reinterpret_cast<CHumanDraw*>(&r);
    for (uint32_t i = 1; i <= 255; ++i) ASSERT_EQ(r.Acquire(draw), i);
    EXPECT_EQ(r.Acquire(draw), 0u);
    EXPECT_TRUE(r.Release(7));
    EXPECT_EQ(r.DrawOf(7), nullptr);
    EXPECT_TRUE(r.Release(9));
    // The ring reads slots back in the order they were written.
    EXPECT_EQ(r.Acquire(draw), 7u);
    EXPECT_EQ(r.Acquire(draw), 9u);
    EXPECT_EQ(r.Acquire(draw), 0u);
}

TEST(HumanDrawRegistry, RefusesSlotZeroOutOfRangeAndDoubleReleases) {
    HumanDrawRegistry r;
    r.Init();
    auto* draw = reinterpret_cast<CHumanDraw*>(&r);
    const uint32_t a = r.Acquire(draw);
    EXPECT_FALSE(r.Release(0));
    EXPECT_FALSE(r.Release(256));
    EXPECT_FALSE(r.Release(200));  // never handed out
    EXPECT_TRUE(r.Release(a));
    EXPECT_FALSE(r.Release(a));
    EXPECT_EQ(r.freeCount, 255u);
}

TEST(HumanDrawRegistry, SamplingListsOnlyWhenEnabledAndTheFirstFrameBlendsFully) {
    EXPECT_TRUE(HumanDrawRegistry::SamplingAllowed(0, 1, true, false));
    EXPECT_TRUE(HumanDrawRegistry::SamplingAllowed(0, 2, true, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(0, 0, true, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(3, 1, true, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(0, 1, false, false));
    EXPECT_FALSE(HumanDrawRegistry::SamplingAllowed(0, 1, true, true));

    HumanDrawRegistry r;
    r.Init();
    auto* draw = reinterpret_cast<CHumanDraw*>(&r);
    const uint32_t s = r.Acquire(draw);
    r.enabled = 0;
    r.AddVisible(s);
    r.QueueNew(s);
    EXPECT_EQ(r.visibleCount, 0u);
    EXPECT_EQ(r.newCount, 0u);
    float f = 0;
    EXPECT_FALSE(r.PrepareSampling(&f));
    EXPECT_EQ(r.currentTarget, 27);
    EXPECT_EQ(f, 1.0f);
    r.enabled = 1;
    r.AddVisible(s);
    r.AddVisible(0);  // slot 0 holds no draw
    r.QueueNew(s);
    EXPECT_EQ(r.visibleCount, 1u);
    EXPECT_TRUE(r.PrepareSampling(&f));
    EXPECT_EQ(f, 1.0f);  // the reset asked while disabled
    EXPECT_EQ(r.currentTarget, 28);
    EXPECT_TRUE(r.PrepareSampling(&f));
    EXPECT_FLOAT_EQ(f, 0.15f);
}

}  // namespace human_draw_registry_test
}  // namespace
