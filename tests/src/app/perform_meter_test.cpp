/*
 * Feeds frame times in seconds to a meter and checks what it draws and remembers. The rectangles
 * come in a fixed order, so the tests address them by index: 0 to 3 outline, 4 to 6 ticks, 7
 * current time, 8 peak.
 */
#include <gtest/gtest.h>

#include "src/app/perform_meter.h"

namespace {

TEST(PerformMeter, OutlineTicksAndBarsScaledToFourFramePeriods) {
    CPerformMeter meter(10.0f, 20.0f, 200.0f, 8.0f, 0.02f);  // 200 units = 0.08 s
    meter.Sample(0.03f);
    meter.Sample(0.01f);
    PerformMeterRect r[CPerformMeter::kRectCount];
    ASSERT_EQ(meter.BuildRects(r, CPerformMeter::kRectCount), 9);
    // One second spans 200 / 0.08 = 2500 units, so 0.01 s gives a bar 25 wide and 0.03 s one 75
    // wide.
    EXPECT_FLOAT_EQ(r[0].w, 200.0f);
    EXPECT_FLOAT_EQ(r[1].y, 27.0f);
    EXPECT_FLOAT_EQ(r[3].x, 209.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(r[4 + k].x, 10.0f + 50.0f * (k + 1)) << k;
        EXPECT_EQ(r[4 + k].colour, CPerformMeter::kTickColour);
    }
    EXPECT_FLOAT_EQ(r[7].w, 25.0f);  // current 0.01 s
    EXPECT_EQ(r[7].colour, CPerformMeter::kCurrentColour);
    EXPECT_FLOAT_EQ(r[8].w, 75.0f);  // peak 0.03 s
    EXPECT_FLOAT_EQ(r[8].y, 24.0f);
    meter.Sample(1.0f);  // past the meter: the bars stop at its end
    meter.BuildRects(r, CPerformMeter::kRectCount);
    EXPECT_FLOAT_EQ(r[7].w, 200.0f);
    // A smaller capacity cuts the list short, and the count returned is what was written.
    EXPECT_EQ(meter.BuildRects(r, 2), 2);
}

TEST(PerformMeter, PeakHoldsForSixtySamples) {
    CPerformMeter meter(0, 0, 100, 10);
    meter.Sample(0.05f);
    for (int i = 0; i < CPerformMeter::kPeakHoldSamples; ++i) meter.Sample(0.016f);
    EXPECT_FLOAT_EQ(meter.GetPeak(), 0.05f);
    // The 61st lower sample ends the hold and becomes the peak itself.
    meter.Sample(0.017f);
    EXPECT_FLOAT_EQ(meter.GetPeak(), 0.017f);
    meter.Sample(0.02f);  // a higher time takes over at once
    EXPECT_FLOAT_EQ(meter.GetPeak(), 0.02f);
    EXPECT_FLOAT_EQ(meter.GetCurrent(), 0.02f);
    meter.Draw();
}

}  // namespace
