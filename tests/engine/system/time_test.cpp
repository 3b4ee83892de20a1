/*
 * Checks tick conversions, the counter, sleeping and local time, each test starting after
 * time_init has returned 0. The conversion tests build their inputs from time_frequency, so they
 * assume no particular counter rate.
 */
#include "engine/system/time.h"

#include <gtest/gtest.h>

#include "engine/base/library_context.h"

namespace {

class Time : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vqd::time_init(), 0u); }
};

TEST_F(Time, OneSecondOfTicksConverts) {
    const uint64_t second = static_cast<uint64_t>(vqd::time_frequency());
    ASSERT_GT(second, 0u);
    EXPECT_EQ(vqd::time_ticks_to_msec(second), 1000u);
    EXPECT_EQ(vqd::time_ticks_to_usec(second), 1000000u);
    EXPECT_EQ(vqd::time_ticks_to_nsec(second / 1000), 1000000u);
    EXPECT_EQ(vqd::time_ticks_to_3000ths(second), 3000u);
    EXPECT_EQ(vqd::time_ticks_to_usec(0), 0u);
}

TEST_F(Time, LongDeltasSaturateButTheSeedUnitWraps) {
    const uint64_t second = static_cast<uint64_t>(vqd::time_frequency());
    // Ten seconds are 10,000,000,000 ns, more than the 4,294,967,295 a 32-bit result can hold, so
    // the result stays at its maximum instead of wrapping.
    EXPECT_EQ(vqd::time_ticks_to_nsec(10 * second), 0xFFFFFFFFu);
    EXPECT_EQ(vqd::time_ticks_to_usec(~uint64_t{0}), 0xFFFFFFFFu);  // the delta is unsigned
    // 1,431,656 seconds are 4,294,968,000 units of 1/3000 s: the low 32 bits are 704.
    EXPECT_NEAR(double(vqd::time_ticks_to_3000ths(1431656 * second)), 704.0, 1.0);
}

TEST_F(Time, CounterAdvancesAndSleepUsecWaitsAtLeastItsArgument) {
    const int64_t before = vqd::time_counter();
    EXPECT_GE(vqd::sleep_usec(2000), 2000u);
    // The counter is read again only after the sleep returns, so the measured span covers all of
    // it.
    EXPECT_GE(vqd::time_ticks_to_usec(uint64_t(vqd::time_counter() - before)), 2000u);
    EXPECT_LT(vqd::sleep_usec(0), 1000000u);  // one yield
}

TEST_F(Time, LocalTimeFieldsAreInRange) {
    vqd::local_time t{};
    vqd::time_local(&t);
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_LE(t.day_of_week, 6);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    // 60 leaves room for a leap second.
    EXPECT_LE(t.second, 60);
}

}  // namespace
