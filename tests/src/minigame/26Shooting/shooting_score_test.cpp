// The four-digit score and the game clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/minigame/26Shooting/shooting_score.h"

using namespace MGShooting;

namespace {

// The longest score needs 39 characters and a terminator, so 48 bytes are enough, and the return
// copies the text out of the local buffer.
std::string Text(const MGShootingScore& s) {
    char buffer[48];
    s.ToText(buffer);
    return buffer;
}

TEST(ShootingScore, AddCarriesThroughTheBase) {
    MGShootingScore s;
    // The digits count in base kTop + 1 = 4294967290, least significant first. 4294967289 + 7 =
    // 4294967296, which is one whole base and 6 over.
    s.Set(4294967289u);
    s.Add(7);
    EXPECT_EQ(s.m_digit[0], 6u);
    EXPECT_EQ(s.m_digit[1], 1u);

    s.Set(0);
    s.m_digit[1] = MGShootingScore::kTop;
    s.m_digit[2] = MGShootingScore::kTop;
    // With the three low digits full, adding 1 empties each in turn and passes the carry on until
    // it rests in digit 3.
    s.m_digit[0] = MGShootingScore::kTop;
    s.Add(1);
    EXPECT_EQ(s.m_digit[0], 0u);
    EXPECT_EQ(s.m_digit[1], 0u);
    EXPECT_EQ(s.m_digit[2], 0u);
    EXPECT_EQ(s.m_digit[3], 1u);
}

TEST(ShootingScore, StaysAtItsCeiling) {
    MGShootingScore s;
    for (uint32_t& d : s.m_digit) d = MGShootingScore::kTop;
    // A carry out of the highest digit has nowhere to go, so a full score stays full instead of
    // wrapping to a small one.
    s.Add(100);
    for (uint32_t d : s.m_digit) EXPECT_EQ(d, MGShootingScore::kTop);
}

TEST(ShootingScore, DecimalText) {
    // The cases lie on both sides of the base: d1 = 1 is worth 4294967290, so {5, 1} must read
    // 4294967295, and 1000000 must keep its inner zeros.
    const struct { uint32_t d0, d1; const char* text; } cases[] = {
        {0, 0, "0"}, {7, 0, "7"}, {4294967289u, 0, "4294967289"}, {0, 1, "4294967290"}, {5, 1, "4294967295"},
        {1000000, 0, "1000000"},
    };
    for (const auto& c : cases) {
        MGShootingScore s;
        s.m_digit[0] = c.d0;
        s.m_digit[1] = c.d1;
        EXPECT_EQ(Text(s), c.text);
    }
    MGShootingScore z;
    uint8_t digits[MGShootingScore::kMaxDigits];
    // Zero still yields one digit, so the score is never shown as empty text.
    EXPECT_EQ(z.ToDigits(digits), 1);
    EXPECT_EQ(digits[0], 0);
}

TEST(ShootingScore, TopScoreGivesAtMost39Digits) {
    MGShootingScore s;
    for (uint32_t& d : s.m_digit) d = MGShootingScore::kTop;
    uint8_t digits[MGShootingScore::kMaxDigits];
    EXPECT_EQ(s.ToDigits(digits), 39);
    EXPECT_EQ(Text(s).size(), 39u);
}

TEST(ShootingClock, PauseThenOneTickASecond) {
    MGShootingClock clock;
    int32_t ticks = 0;
    clock.SetTime(9000);
    // Time runs at 300 units a second and 5 a frame: the pause of 600 lasts 120 frames, then 9000
    // lasts 1800 frames, or 30 seconds.
    clock.Start(600);
    int32_t frames = 0;
    // Drive with a counting stand-in: a tick is a change of whole seconds while the clock runs.
    int32_t lastSecond = clock.m_time / 300;
    while (clock.m_pause > 0) {
        clock.Update();
        ++frames;
        EXPECT_EQ(clock.m_time, 9000);
    }
    EXPECT_EQ(frames, 120);
    frames = 0;
    while (clock.m_time > 0) {
        clock.Update();
        ++frames;
        if (clock.m_time / 300 != lastSecond) ++ticks, lastSecond = clock.m_time / 300;
    }
    EXPECT_EQ(frames, 1800);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(MGShootingClock::Instance(), &clock);
}

TEST(ShootingClock, ShownTimeReachesTheTimeFromEitherSide) {
    const struct { int32_t shown, time; } cases[] = {{0, 5}, {6, 5}, {10, 5}, {0, 9000}, {9000, 0}};
    for (const auto& c : cases) {
        MGShootingClock clock;
        clock.m_shown = c.shown;
        clock.m_time = c.time;
        int32_t frames = 0;
        while (clock.m_shown != c.time && frames < 200) {
            const int32_t gap = c.time - clock.m_shown;
            clock.Update();
            // c.time - gap is the value shown before the update, so moved is this frame's step; it
            // must be nonzero and point towards the time.
            const int32_t moved = clock.m_shown - (c.time - gap);
            EXPECT_EQ(moved > 0, gap > 0);
            EXPECT_NE(moved, 0);
            ++frames;
        }
        EXPECT_EQ(clock.m_shown, c.time) << c.shown << " -> " << c.time;
    }
    MGShootingClock step;
    step.m_time = 5;
    step.m_shown = 0;
    step.Update();
    EXPECT_EQ(step.m_shown, 2);  // ceil(5 / 4)
    step.m_time = 0;
    step.m_shown = 5;
    step.Update();
    EXPECT_EQ(step.m_shown, 3);  // -5 moves by 2
}

TEST(ShootingClock, TimeBonusRoundsSecondsUp) {
    MGShootingClock clock;
    clock.m_time = 301;
    // 301 units count as 2 seconds, and the argument plus one multiplies them: 2 x 1 = 2, then 2 x
    // 5 = 10.
    EXPECT_EQ(clock.TimeBonus(0), 2);
    EXPECT_EQ(clock.TimeBonus(4), 10);
    clock.m_time = 0;
    EXPECT_EQ(clock.TimeBonus(9), 0);
}

}  // namespace
