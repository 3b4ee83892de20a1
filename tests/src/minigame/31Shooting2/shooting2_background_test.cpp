// The second gallery's backgrounds: each kind's hours and table rows, the sun path's side, the hour that
// waits for a level fraction and never passes the end, the rate estimate and its guard, and the moon that
// lives exactly as long as a night background.
#include "src/minigame/31Shooting2/shooting2_background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "src/effect/effect_cloud.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/wanderer/random15.h"
#include "tests/support/random15_pin.h"
#include "tests/support/graphics_fixture.h"

using namespace MGShooting;

namespace {

// An environment with a sky and clouds that were never started (the presets only hand them records).
struct Scenery {
    Scenery() {
        env.m_sky = new EffectSkyScatterMGShooting2;
        env.m_clouds = new EffectCloudMGShooting2;
    }
    MGShooting2Environment env;
};

TEST(Shooting2Background, EachKindStartsAtItsHourWithItsRowsAndAMoonOnlyAtNight) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::Random15Pin pin(1234);
    const struct {
        int32_t kind;
        float start, end;
        float sky9lo, sky9hi, cloud43lo, cloud43hi, ground12lo, ground12hi;
        bool moon;
    } cases[] = {
        {kShooting2Evening, 6.1f, 7.1f, 1.0f, 1.0f, 0.3f, 0.6f, 0.984f, 0.994f, false},
        {kShooting2MoonRise, -4.8f, -2.8f, 0.3f, 0.3f, 0.3f, 0.6f, 0.984f, 0.994f, true},
        {kShooting2Night, -3.8f, 5.8f, 0.3f, 0.3f, 0.3f, 0.6f, 0.994f, 0.996f, true},
        {kShooting2MoonSet, 4.8f, 6.8f, 0.3f, 0.3f, 0.3f, 0.6f, 0.984f, 0.994f, true},
        {kShooting2Mooning, -5.1f, -4.1f, 1.0f, 1.0f, 0.3f, 0.6f, 0.984f, 0.994f, false},
        {kShooting2Day, -2.1f, 6.1f, 1.0f, 1.0f, 0.5f, 0.7f, 0.994f, 0.996f, false},
    };
    for (const auto& c : cases) {
        Scenery s;
        std::unique_ptr<MGShooting2Background> bg(MGShooting2Background::Create(c.kind, &s.env.m_sunCycle));
        ASSERT_NE(bg, nullptr) << c.kind;
        EXPECT_EQ(bg->m_startHour, c.start) << c.kind;
        EXPECT_EQ(bg->m_endHour, c.end) << c.kind;
        EXPECT_EQ(s.env.m_sunCycle.hour, c.start);
        EXPECT_EQ(bg->m_rate, 0.0f);
        const float* o = s.env.m_sunCycle.orientation;
        EXPECT_EQ(o[5], 1.0f);
        EXPECT_FLOAT_EQ(o[0], o[10]) << "a turn about y";
        EXPECT_FLOAT_EQ(o[2], -o[8]);
        const float p9 = s.env.m_sky->Params().Phase1Scale;
        EXPECT_GE(p9, c.sky9lo - 1e-6f);
        EXPECT_LE(p9, c.sky9hi + 1e-6f);
        const float t43 = s.env.m_clouds->Params().ThresholdLow;
        EXPECT_GE(t43, c.cloud43lo - 1e-6f) << c.kind;
        EXPECT_LE(t43, c.cloud43hi + 1e-6f) << c.kind;
        const float g12 = s.env.m_ground.m_shading[12];
        EXPECT_GE(g12, c.ground12lo - 1e-6f) << c.kind;
        EXPECT_LE(g12, c.ground12hi + 1e-6f) << c.kind;
        for (int32_t i = 9; i <= 11; ++i) {
            EXPECT_GE(s.env.m_ground.m_shading[i], 0.08f);
            EXPECT_LE(s.env.m_ground.m_shading[i], 0.12f + 1e-6f);
        }
        EXPECT_EQ(s.env.m_sky->m_moon != nullptr, c.moon) << c.kind;
        if (c.moon) {
            const MGShooting2Moon* m = s.env.m_sky->m_moon;
            EXPECT_GE(m->m_size, 0.1f);
            EXPECT_LE(m->m_size, 0.3f + 1e-6f);
            const float* l = m->m_lightDirection;
            EXPECT_NEAR(l[0] * l[0] + l[1] * l[1] + l[2] * l[2], 1.0f, 1e-5f);
            const float* a = m->m_axes[0];
            EXPECT_NEAR(a[0] * a[0] + a[1] * a[1] + a[2] * a[2], 1.0f, 1e-5f);
        }
        // Destroying a night background takes its moon; the others leave the sky's moon alone.
        MGShooting2Moon* before = s.env.m_sky->m_moon;
        if (!c.moon) s.env.m_sky->SetMoon(before = new MGShooting2Moon);
        bg.reset();
        EXPECT_EQ(s.env.m_sky->m_moon, c.moon ? nullptr : before) << c.kind;
    }
}

// The shared generator's next values from a seed, as the presets draw them.
struct BgDraws {
    uint32_t x;
    float operator()() {
        x = (x * 85u + 127u) & 0x7FFFu;
        return float(x) / 32767.0f;
    }
};

float BgWord(const void* params, int32_t word) {
    float v;
    std::memcpy(&v, static_cast<const unsigned char*>(params) + size_t(word) * sizeof(float), sizeof v);
    return v;
}

TEST(Shooting2Background, APresetTakesItsDrawsInTheirOrder) {
    zelk_test::ScopedGraphics graphics;
    for (const uint32_t seed : {1234u, 4321u}) {
        zelk_test::Random15Pin pin(seed);
        BgDraws r{seed};
        Scenery s;
        std::unique_ptr<MGShooting2Background> bg(MGShooting2Background::Create(kShooting2MoonRise, &s.env.m_sunCycle));
        ASSERT_NE(bg, nullptr);
        // The sun path's angle, then its side.
        float a = 0.9424779f + 1.2566369f * r();
        if (r() < 0.5f) a += 3.1415927f;
        EXPECT_FLOAT_EQ(s.env.m_sunCycle.orientation[0], std::cos(a)) << seed;
        EXPECT_FLOAT_EQ(s.env.m_sunCycle.orientation[8], std::sin(a)) << seed;
        // Nine sky draws (the moon rows agree on both sides), then cloud 43 before cloud 8.
        for (int32_t i = 0; i < 9; ++i) r();
        const float t43 = r(), t8 = r();
        EXPECT_FLOAT_EQ(BgWord(&s.env.m_clouds->Params(), 43), 0.3f + t43 * 0.3f) << seed;
        EXPECT_FLOAT_EQ(BgWord(&s.env.m_clouds->Params(), 8), 128.0f + t8 * 128.0f) << seed;
        // Ground 12 before 9, 10, 11.
        EXPECT_FLOAT_EQ(s.env.m_ground.m_shading[12], 0.994f + r() * (0.984f - 0.994f)) << seed;
        for (int32_t i = 9; i <= 11; ++i) EXPECT_FLOAT_EQ(s.env.m_ground.m_shading[i], 0.08f + 0.04f * r()) << i;
        // The moon: its three angles, its size, then its direction drawn z, y, x.
        const MGShooting2Moon* m = s.env.m_sky->m_moon;
        ASSERT_NE(m, nullptr);
        float c[3], sn[3];
        for (int32_t i = 0; i < 3; ++i) {
            const float t = 6.2831855f * r();
            c[i] = std::cos(t), sn[i] = std::sin(t);
        }
        EXPECT_FLOAT_EQ(m->m_axes[0][0], c[1] * c[2]) << seed;
        EXPECT_FLOAT_EQ(m->m_axes[1][0], -c[1] * sn[2]) << seed;
        EXPECT_FLOAT_EQ(m->m_axes[2][0], sn[1]) << seed;
        EXPECT_FLOAT_EQ(m->m_axes[2][1], -sn[0] * c[1]) << seed;
        EXPECT_FLOAT_EQ(m->m_size, 0.1f + 0.20000002f * r()) << seed;
        float d[3];
        for (int32_t i = 2; i >= 0; --i) d[i] = r() - 0.5f;
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(m->m_lightDirection[i], d[i] / l, 1e-6f) << seed << " " << i;
        EXPECT_EQ(g_Random15State, r.x) << "no other draw";
    }
    // The masked world: side and angle of the ordinary path, the replacing angle, then its one hour.
    zelk_test::Random15Pin pin(99);
    BgDraws r{99};
    Scenery s;
    std::unique_ptr<MGShooting2Background> bg(MGShooting2Background::Create(kShooting2MaskWorld, &s.env.m_sunCycle));
    ASSERT_NE(bg, nullptr);
    r(), r();
    const float a = -1.8849558f - 0.31415904f * r();
    EXPECT_FLOAT_EQ(s.env.m_sunCycle.orientation[0], std::cos(a));
    EXPECT_FLOAT_EQ(s.env.m_sunCycle.orientation[8], std::sin(a));
    EXPECT_FLOAT_EQ(bg->m_startHour, 5.1f * r() - 5.1f);
}

TEST(Shooting2Background, MaskedWorldHasOneHourAndItsFixedGroundBlock) {
    zelk_test::Random15Pin pin(77);
    Scenery s;
    std::unique_ptr<MGShooting2Background> bg(MGShooting2Background::Create(kShooting2MaskWorld, &s.env.m_sunCycle));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->m_startHour, bg->m_endHour);
    EXPECT_GE(bg->m_startHour, -5.1f);
    EXPECT_LE(bg->m_startHour, 0.0f);
    const float want[16] = {0, 0, 0, 0.5f, 1.0f, 8.0f, 0, 0, 0, 0.1f, 0.1f, 0.1f, 0.96f, 0.5f, 1.0f, 8.0f};
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(s.env.m_ground.m_shading[i], want[i]) << i;
    EXPECT_EQ(s.env.m_sky->Params().Phase1Scale, 1.0f) << "row 4 on both sides";
    EXPECT_EQ(s.env.m_sky->Params().SunIntensity, 0.1f);
    // The sun path of the masked world lies between -0.6 pi and -0.7 pi.
    const float a = std::atan2(s.env.m_sunCycle.orientation[8], s.env.m_sunCycle.orientation[0]);
    EXPECT_LE(a, -1.8849558f + 1e-5f);
    EXPECT_GE(a, -2.1991149f - 1e-5f);
}

TEST(Shooting2Background, HourWaitsForAFractionThenRunsToTheEndAndNoFurther) {
    EffectSolarCycle cycle;
    std::unique_ptr<MGShooting2Background> bg(MGShooting2Background::Create(kShooting2Day, &cycle));
    ASSERT_NE(bg, nullptr);
    for (int32_t i = 0; i < 10; ++i) bg->Update(1.0f);
    EXPECT_EQ(cycle.hour, -2.1f) << "rate 0 before the first fraction";
    // A tenth of the level in 10 steps: the estimate spreads the hours left over (1 - 0) x 10 / 0.1 steps.
    bg->SetLevelFraction(0.1f);
    EXPECT_EQ(bg->m_accumulatedStep, 0.0f);
    EXPECT_NEAR(bg->m_rate, (6.1f + 2.1f) / 100.0f, 1e-6f);
    for (int32_t i = 0; i < 45; ++i) bg->Update(1.0f);
    EXPECT_NEAR(cycle.hour, -2.1f + 45.0f * bg->m_rate, 1e-4f);
    // The same fraction again changes nothing but the accumulated step.
    const float rate = bg->m_rate;
    bg->SetLevelFraction(0.1f);
    EXPECT_EQ(bg->m_rate, rate);
    EXPECT_EQ(bg->m_accumulatedStep, 0.0f);
    EXPECT_EQ(bg->m_lastFraction, 0.1f);
    for (int32_t i = 0; i < 200; ++i) bg->Update(1.0f);
    EXPECT_EQ(cycle.hour, 6.1f) << "never past the end";
    cycle.hour = 9.0f;
    bg->Update(1.0f);
    EXPECT_EQ(cycle.hour, 6.1f) << "moved beyond the end by someone else: back to it";
}

TEST(Shooting2Background, AFractionWithoutStepsSpentKeepsTheRate) {
    EffectSolarCycle cycle;
    std::unique_ptr<MGShooting2Background> bg(MGShooting2Background::Create(kShooting2Night, &cycle));
    ASSERT_NE(bg, nullptr);
    bg->Update(2.0f);
    bg->SetLevelFraction(0.5f);
    const float rate = bg->m_rate;
    ASSERT_GT(rate, 0.0f);
    bg->SetLevelFraction(0.75f);  // no step since the last fraction
    EXPECT_EQ(bg->m_rate, rate);
    bg->Update(1.0f);
    EXPECT_TRUE(std::isfinite(cycle.hour));
    EXPECT_EQ(MGShooting2Background::Create(kShooting2BackgroundKinds, &cycle), nullptr);
}

TEST(Shooting2Background, TheEnvironmentOwnsOneBackgroundAndFollowsItsHour) {
    Scenery s;
    EXPECT_TRUE(s.env.SetBackground(kShooting2Day));
    EXPECT_EQ(s.env.m_background, kShooting2Day);
    EXPECT_EQ(s.env.m_hour, -2.1f);
    // Half the level in one step: the 8.2 hours left run at 4.1 an hour-step from then on.
    s.env.Update(1.0f);
    EXPECT_EQ(s.env.m_hour, -2.1f);
    s.env.m_backgroundState->SetLevelFraction(0.5f);
    s.env.Update(1.0f);
    EXPECT_FLOAT_EQ(s.env.m_hour, 2.0f);
    EXPECT_TRUE(s.env.SetBackground(kShooting2Evening));
    EXPECT_EQ(s.env.m_hour, 6.1f);
    EXPECT_FALSE(s.env.SetBackground(-1));
    EXPECT_EQ(s.env.m_backgroundState, nullptr);
}

}  // namespace
