/*
 * Feeds known sample blocks into CSndRSA and checks the ring positions and peaks that come out.
 * Feed() advances write, MeasurePeak() consumes samples by moving read towards write, and read
 * equal to write means empty. Each test builds its own object, and those that feed samples call
 * Enable() first, since a disabled object ignores them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/snd_stream_rsa/snd_rsa.h"

namespace {

std::vector<int16_t> Ramp(int32_t count, int16_t first = 1) {
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = static_cast<int16_t>(first + i % 1000);
    return out;
}

TEST(SndRsa, OversizedBlocksAreDroppedAndAFullBlockWrapsToTheBase) {
    CSndRSA rsa;
    rsa.Enable();
    const std::vector<int16_t> big = Ramp(3201);
    rsa.Feed(0, big.data(), 3201);
    EXPECT_EQ(rsa.Ring(0)->write, 0u);
    const std::vector<int16_t> full = Ramp(3200);
    // The ring holds 3200 samples, so a full block brings write back to 0, where read also stands,
    // and the block cannot be told from no data.
    rsa.Feed(0, full.data(), 3200);
    EXPECT_EQ(rsa.Ring(0)->write, 0u);  // reads back empty
    EXPECT_EQ(rsa.MeasurePeak(0), 0);
    rsa.Feed(0, full.data(), 3000);
    rsa.Feed(0, full.data(), 500);  // wraps: 200 at the end, 300 at the base
    EXPECT_EQ(rsa.Ring(0)->write, 300u);
    EXPECT_EQ(rsa.Ring(0)->base[3199], full[199]);
    EXPECT_EQ(rsa.Ring(0)->base[299], full[499]);
    rsa.Feed(1, full.data(), 10);   // flag set: nothing
    rsa.Feed(0, full.data(), -5);   // nothing
    EXPECT_EQ(rsa.Ring(0)->write, 300u);
}

TEST(SndRsa, PeakTakes800SamplesAndZerosWhenEmpty) {
    CSndRSA rsa;
    rsa.Enable();
    std::vector<int16_t> block = Ramp(500);
    block[123] = -32768;
    rsa.Feed(0, block.data(), 500);
    // The magnitude of -32768 is 32768, which int16_t cannot hold, so the peak needs a wider type.
    EXPECT_EQ(rsa.MeasurePeak(0), 32768);
    EXPECT_EQ(rsa.Ring(0)->read, 500u);
    EXPECT_EQ(rsa.MeasurePeak(0), 0);
    rsa.Feed(0, block.data(), 100);
    rsa.Update();
    EXPECT_EQ(rsa.GetPeak(0), 100);
    rsa.Disable();
    rsa.Update();
    EXPECT_EQ(rsa.GetPeak(0), 0);
    EXPECT_EQ(rsa.GetPeak(1), 0);
    EXPECT_EQ(rsa.GetPeak(2), 0);
    rsa.Feed(0, block.data(), 100);  // disabled: nothing
    EXPECT_EQ(rsa.Ring(0)->write, 600u);
}

TEST(SndRsa, BandsAreZeroAndOutsideChannelsGiveZero) {
    CSndRSA rsa;
    EXPECT_EQ(rsa.GetBand(2, 0), 0.0f);
    EXPECT_EQ(rsa.GetBand(0, 64), 0.0f);
    EXPECT_EQ(rsa.GetBand(1, 63), 0.0f);
    EXPECT_EQ(rsa.GetBand(-1, 0), 0.0f);
    EXPECT_EQ(rsa.MeasurePeak(5), 0);
    EXPECT_EQ(rsa.Ring(2), nullptr);
}

}  // namespace
