// The second gallery's two-digit score: carries, the ceiling, division by ten and its decimal text.
#include <gtest/gtest.h>

#include <string>

#include "src/minigame/31Shooting2/shooting2_score.h"

using namespace MGShooting;

namespace {

TEST(Shooting2Score, AddCarriesInSixtyFourBitsAndStopsAtTheCeiling) {
    struct Case { uint32_t low, high, add, wantLow, wantHigh; };
    constexpr uint32_t kTop = MGShooting2Score::kTop;
    // A digit counts up to kTop, one less than the base 4294967290. In the third case the sum
    // 4300000000 no longer fits in 32 bits; taking off the base leaves 5032710 and carries 3 to 4.
    // The last two cases share a full high digit: a carry pins both digits at kTop, while a sum
    // that needs no carry is added as usual.
    constexpr Case kCases[] = {
        {5, 0, 7, 12, 0},
        {kTop, 0, 7, 6, 1},             // ...289 + 7 wraps to 6 with a carry
        {4000000000u, 3, 300000000u, 4000000000u + 300000000u - MGShooting2Score::kBase, 4},
        {kTop - 1, kTop, 5, kTop, kTop},  // the ceiling holds both digits
        {10, kTop, 5, 15, kTop},
    };
    for (const Case& c : kCases) {
        MGShooting2Score s;
        s.m_digit[0] = c.low, s.m_digit[1] = c.high;
        s.Add(c.add);
        EXPECT_EQ(s.m_digit[0], c.wantLow) << c.low;
        EXPECT_EQ(s.m_digit[1], c.wantHigh) << c.low;
    }
}

TEST(Shooting2Score, TextOfZeroTheBaseAndTheLongestScore) {
    char text[32];
    MGShooting2Score s;
    s.ToText(text);
    EXPECT_STREQ(text, "0");
    // One in the high digit and zero in the low one is exactly one base, so the text is the base
    // itself.
    s.m_digit[1] = 1;
    s.ToText(text);
    EXPECT_STREQ(text, "4294967290");
    // Set has to clear the high digit left from the step above, or the text would come out a whole
    // base too large.
    s.Set(1234567);
    s.ToText(text);
    EXPECT_STREQ(text, "1234567");
    s.m_digit[0] = MGShooting2Score::kTop, s.m_digit[1] = MGShooting2Score::kTop;
    uint8_t digits[18];
    EXPECT_EQ(s.ToDigits(digits), 18);  // 19 decimal digits, cut at 18
    s.ToText(text);
    EXPECT_EQ(std::string(text).size(), 18u);
}

}  // namespace

namespace {

TEST(Shooting2Clock, ShownTimeEasesBothWaysAndReachesTheTime) {
    struct Case { int32_t time, shown, want; };
    // Each step covers a quarter of the gap, rounded up: a gap of 5 moves 2, 100 moves 25 and 1
    // moves 1. Rounding down would leave the display stuck short of the time once the gap fell
    // below four.
    constexpr Case kCases[] = {{5, 0, 2}, {0, 1, 0}, {0, 5, 3}, {100, 0, 25}};
    for (const Case& c : kCases) {
        MGShooting::MGShooting2Clock clock;
        clock.m_time = c.time;
        clock.m_shown = c.shown;
        clock.Update();  // not running: only the display moves
        EXPECT_EQ(clock.m_shown, c.want) << c.time << " " << c.shown;
    }
    MGShooting::MGShooting2Clock clock;
    EXPECT_EQ(MGShooting::MGShooting2Clock::Instance(), &clock);
    clock.SetTime(9000);
    clock.m_shown = 9000;
    // The pause is spent at the same 5 units an update as the time: 120 updates use up the 600,
    // and the next 60 take 300 from the 9000.
    clock.Start(600);
    for (int32_t i = 0; i < 120; ++i) clock.Update();
    EXPECT_EQ(clock.m_time, 9000);  // the pause runs out first
    for (int32_t i = 0; i < 60; ++i) clock.Update();
    EXPECT_EQ(clock.m_time, 8700);
    // 8700 is 29 times 300, the amount those 60 updates took.
    EXPECT_EQ(clock.TimeBonus(4), 29 * 5);
}

TEST(Shooting2Clock, IsRegisteredApartFromTheFirstGallerysClock) {
    MGShooting::MGShootingClock first;
    {
        // The inner scope destroys this clock before the last two checks, which then show that its
        // destructor clears its own type's instance and no other.
        MGShooting::MGShooting2Clock second;
        EXPECT_EQ(MGShooting::MGShootingClock::Instance(), &first);
        EXPECT_EQ(MGShooting::MGShooting2Clock::Instance(), &second);
    }
    EXPECT_EQ(MGShooting::MGShooting2Clock::Instance(), nullptr);
    EXPECT_EQ(MGShooting::MGShootingClock::Instance(), &first);  // the other gallery's clock stays
}

}  // namespace
