// Crowd-voice cue tables and their picks.
#include "src/vosk_physics/voice_cues.h"

#include <gtest/gtest.h>

namespace {
namespace voice_cues_test {

TEST(VoiceCues, TableShapes) {
    const ops::AreaVoiceRow* rows = ops::GetAreaVoiceCues();
    EXPECT_EQ(rows[0].entry_count, 9u);
    EXPECT_EQ(rows[1].entry_count, 13u);
    EXPECT_EQ(rows[2].entry_count, 1u);
    // A cue keeps its sheet number in the upper 16 bits. Both ends of this 166-cue list fit an
    // unbroken run: 1938 + 165 = 2103.
    const ops::VoiceCueList& big = rows[0].entries[7][0];
    ASSERT_EQ(big.count, 166u);
    EXPECT_EQ(big.cues[0], 1938u << 16);
    EXPECT_EQ(big.cues[165], 2103u << 16);
    EXPECT_EQ(rows[0].entries[7][2].cues[0], 1772u << 16);
    EXPECT_EQ(rows[1].entries[3][0].count, 17u);
    EXPECT_EQ(rows[1].entries[3][2].count, 13u);
    EXPECT_EQ(rows[1].entries[12][2].count, 1u);
    EXPECT_EQ(rows[1].entries[12][2].cues[0], 0u);
    const ops::VoiceCueList* general = *ops::GetGeneralVoiceCues();
    EXPECT_EQ(general[0].count, 57u);
    EXPECT_EQ(general[2].count, 41u);
    EXPECT_EQ(general[1].count, 1u);
}

TEST(VoiceCues, PicksFollowTheGeneratorAndTheBounds) {
    uint32_t x = 0;
    // General list 1 holds a single cue, so the draw cannot change the pick, yet the generator
    // still advances: 0 * 85 + 127 = 127.
    EXPECT_EQ(ops::PickGeneralVoiceCue(1, &x), 0u);
    EXPECT_EQ(x, 127u);
    x = 5;
    EXPECT_EQ(ops::PickGeneralVoiceCue(4, &x), 0u);
    EXPECT_EQ(x, 5u);
    // Out of the table: 0 without touching the generator.
    EXPECT_EQ(ops::PickAreaVoiceCue(1, 13, 0, &x), 0u);
    // Row 2 has one entry, so index 1 is the first past its end. The two picks after it go wrong
    // in the first and the third argument instead.
    EXPECT_EQ(ops::PickAreaVoiceCue(2, 1, 0, &x), 0u);
    EXPECT_EQ(ops::PickAreaVoiceCue(3, 0, 0, &x), 0u);
    EXPECT_EQ(ops::PickAreaVoiceCue(0, 0, 4, &x), 0u);
    EXPECT_EQ(x, 5u);
    // (0, 7, 0): x becomes 552, and 552 mod 166 = 54 -> sheet 1938 + 54.
    EXPECT_EQ(ops::PickAreaVoiceCue(0, 7, 0, &x), (1938u + 552u % 166u) << 16);
    EXPECT_EQ(x, 552u);
}

}  // namespace voice_cues_test
}  // namespace
