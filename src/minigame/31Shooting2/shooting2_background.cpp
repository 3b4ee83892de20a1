/*
 * Sets up one time-of-day background and moves its hour while it lives. Create allocates the class
 * for the kind and runs Preset, which draws random values between table rows and hands them to the
 * environment's sky, clouds and ground. After that Update adds the rate to the hour, and
 * SetLevelFraction renews the rate from the steps Update has counted. A missing sun cycle, sky or
 * cloud effect is skipped.
 */
#include "src/minigame/31Shooting2/shooting2_background.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/effect/effect_cloud.h"
#include "src/effect/effect_sky_scatter.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_moon.h"
#include "src/minigame/31Shooting2/shooting2_random.h"

namespace MGShooting {

namespace {
constexpr float kBgEpsilon = 1.1920929e-7f;
constexpr float kBgPi = 3.1415927f;
constexpr float kBgTwoPi = 6.2831855f;

struct BackgroundPreset {
    float startHour, endHour;
    int32_t sky[2], cloud[2], ground[2];
    bool moon;
};
// Indexed by kind; the masked world's hours are drawn at creation.
constexpr BackgroundPreset kBackgroundPresets[kShooting2BackgroundKinds] = {
    {6.1f, 7.1f, {0, 1}, {2, 3}, {0, 2}, false},    // evening
    {-4.8f, -2.8f, {2, 3}, {2, 3}, {0, 2}, true},   // moon rise
    {-3.8f, 5.8f, {2, 3}, {2, 3}, {0, 1}, true},    // night
    {4.8f, 6.8f, {2, 3}, {2, 3}, {0, 2}, true},     // moon set
    {-5.1f, -4.1f, {0, 1}, {2, 3}, {0, 2}, false},  // mooning
    {-2.1f, 6.1f, {0, 1}, {0, 1}, {0, 1}, false},   // day
    {0.0f, 0.0f, {4, 4}, {4, 4}, {0, 0}, false},    // masked world
};

// Sky row: sky 23, cloud 23, sky 9, sky 10, sky 11, sky 12, sky 24, sky 25, sky 26.
constexpr float kBackgroundSky[5][9] = {
    {1.0f, 4.0f, 1.0f, -0.998f, 0.1f, -0.8f, 0.01f, 0.02f, 0.05f},
    {1.0f, 4.0f, 1.0f, -0.998f, 0.1f, -0.8f, 0.01f, 0.02f, 0.05f},
    {0.5f, 0.5f, 0.3f, -0.8f, 0.1f, -0.7f, 0.01f, 0.01f, 0.1f},
    {0.5f, 0.5f, 0.3f, -0.8f, 0.1f, -0.7f, 0.01f, 0.01f, 0.1f},
    {0.1f, 0.0f, 1.0f, -0.8f, 1.0f, -0.2f, 0.01f, 0.01f, 0.01f},
};
// Draw order of the sky row's columns, and the sky-scatter word each sky column goes to.
constexpr int32_t kBackgroundSkyColumns[8] = {0, 2, 3, 4, 5, 6, 7, 8};
constexpr int32_t kBackgroundSkyWords[8] = {23, 9, 10, 11, 12, 24, 25, 26};
// Column 1 of the sky row goes here, into the cloud parameters, which is why the column list above
// skips it.
constexpr int32_t kBackgroundCloudSkyWord = 23;
// Cloud row: cloud 43, cloud 8.
constexpr float kBackgroundCloud[5][2] = {{0.5f, 128.0f}, {0.7f, 192.0f}, {0.3f, 128.0f}, {0.6f, 256.0f}, {1.0f, 128.0f}};
constexpr int32_t kBackgroundCloudWords[2] = {43, 8};
constexpr float kBackgroundGround[3] = {0.994f, 0.996f, 0.984f};

float BgRandom() { return Shooting2Random15Unit(); }
float BgBetween(float a, float b) { return a + BgRandom() * (b - a); }

void BgSunPath(EffectSolarCycle* cycle, float a) {
    const float c = std::cos(a), s = std::sin(a);
    const float rows[16] = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    if (cycle != nullptr) std::memcpy(cycle->orientation, rows, sizeof rows);
}

// Addresses a parameter by its index in 4-byte words, so word 23 is byte 92. The word must lie
// inside Params, and a changed struct layout needs new word numbers.
template <class Params>
void BgSetWord(Params& params, int32_t word, float value) {
    static_assert(sizeof(Params) % sizeof(float) == 0);
    std::memcpy(reinterpret_cast<unsigned char*>(&params) + size_t(word) * sizeof(float), &value, sizeof value);
}

// The random draws come in a fixed order (three angles, the size, the light from z down to x) and
// are made even without a sky, so later draws do not depend on having one.
void BgMoon(EffectSkyScatterMGShooting2* sky) {
    float a[3], s[3], c[3];
    for (int32_t i = 0; i < 3; ++i) a[i] = kBgTwoPi * BgRandom();
    for (int32_t i = 0; i < 3; ++i) s[i] = std::sin(a[i]), c[i] = std::cos(a[i]);
    MGShooting2MoonDesc desc;
    const float rows[3][4] = {
        {c[1] * c[2], c[0] * s[2] + s[0] * s[1] * c[2], s[0] * s[2] - c[0] * s[1] * c[2], 0.0f},
        {-c[1] * s[2], c[0] * c[2] - s[0] * s[1] * s[2], s[0] * c[2] + c[0] * s[1] * s[2], 0.0f},
        {s[1], -s[0] * c[1], c[0] * c[1], 0.0f},
    };
    std::memcpy(desc.axes, rows, sizeof rows);
    desc.size = 0.1f + 0.20000002f * BgRandom();
    float d[3];
    for (int32_t i = 2; i >= 0; --i) d[i] = BgRandom() - 0.5f;
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A vector too short to normalise would mean dividing by nearly 0, so the light falls back to
    // (0, 0, 1).
    for (int32_t i = 0; i < 3; ++i) desc.lightDirection[i] = l <= kBgEpsilon ? (i == 2 ? 1.0f : 0.0f) : d[i] / l;
    if (sky != nullptr) sky->SetMoon(MGShooting2Moon::Create(desc));
}
}  // namespace

MGShooting2Background* MGShooting2Background::Create(int32_t kind, EffectSolarCycle* sunCycle) {
    MGShooting2Background* bg = nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    switch (kind) {
        case kShooting2Evening: bg = new (std::nothrow) MGShooting2BackgroundEvening; break;
        case kShooting2MoonRise: bg = new (std::nothrow) MGShooting2BackgroundMoonRise; break;
        case kShooting2Night: bg = new (std::nothrow) MGShooting2BackgroundNight; break;
        case kShooting2MoonSet: bg = new (std::nothrow) MGShooting2BackgroundMoonSet; break;
        case kShooting2Mooning: bg = new (std::nothrow) MGShooting2BackgroundMooning; break;
        case kShooting2Day: bg = new (std::nothrow) MGShooting2BackgroundDay; break;
        case kShooting2MaskWorld: bg = new (std::nothrow) MGShooting2BackgroundMaskWorld; break;
        default: break;
    }
    // Popped before the null check so that unknown kinds and failed allocations also leave the
    // category stack balanced.
    vqd::heap_pop_category();
    if (bg == nullptr) return nullptr;
    // Preset writes through m_sunCycle, so it has to be stored first.
    bg->m_sunCycle = sunCycle;
    bg->Preset(kind);
    return bg;
}

void MGShooting2Background::Preset(int32_t kind) {
    const BackgroundPreset& p = kBackgroundPresets[kind];
    // For draws from 0 to 1 the angle lies between 54 and 126 degrees, and half the time a half
    // turn moves it to 234 to 306; a draw of 0.5 gives 90 or 270.
    float a = 0.9424779f + 1.2566369f * BgRandom();
    if (BgRandom() < 0.5f) a += kBgPi;
    BgSunPath(m_sunCycle, a);
    m_startHour = p.startHour, m_endHour = p.endHour;
    if (kind == kShooting2MaskWorld) {
        // Replaces the path set above with one between -108 and -126 degrees. Start and end hour
        // are the same value, so Update holds the hour still.
        BgSunPath(m_sunCycle, -1.8849558f - 0.31415904f * BgRandom());
        m_startHour = m_endHour = 5.1f * BgRandom() - 5.1f;
    }
    m_rate = 0.0f;
    if (m_sunCycle != nullptr) m_sunCycle->hour = m_startHour;

    MGShooting2Environment* env = MGShooting2Environment::Instance();
    EffectSkyScatterParams sky = EffectSkyScatter::GetDefaultParams();
    EffectCloudParams cloud = EffectCloud::GetDefaultParams();
    const float* skyA = kBackgroundSky[p.sky[0]];
    const float* skyB = kBackgroundSky[p.sky[1]];
    // Each column gets its own draw, so a result can mix both rows; words not listed keep their
    // defaults. Evening's two sky rows are equal and give fixed values, while its clouds get 0.3
    // to 0.6 in word 43 and 128 to 256 in word 8.
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t col = kBackgroundSkyColumns[i];
        BgSetWord(sky, kBackgroundSkyWords[i], BgBetween(skyA[col], skyB[col]));
    }
    BgSetWord(cloud, kBackgroundCloudSkyWord, BgBetween(skyA[1], skyB[1]));
    for (int32_t i = 0; i < 2; ++i)
        BgSetWord(cloud, kBackgroundCloudWords[i], BgBetween(kBackgroundCloud[p.cloud[0]][i], kBackgroundCloud[p.cloud[1]][i]));
    if (env != nullptr && env->m_sky != nullptr) env->m_sky->SetParams(sky);
    if (env != nullptr && env->m_clouds != nullptr) env->m_clouds->SetParams(cloud);

    float shading[MGShooting2Ground::kShadingCount];
    std::memcpy(shading, MGShooting2Ground::kDefaultShading, sizeof shading);
    if (kind == kShooting2MaskWorld) {
        static const float kMasked[8] = {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 8.0f, 0.0f, 0.0f};
        static const float kMaskedTail[4] = {0.96f, 0.5f, 1.0f, 8.0f};
        // Entries 9 to 11 are not written in this branch and keep the default shading.
        std::memcpy(shading, kMasked, sizeof kMasked);
        shading[8] = 0.0f;
        std::memcpy(shading + 12, kMaskedTail, sizeof kMaskedTail);
    } else {
        shading[12] = BgBetween(kBackgroundGround[p.ground[0]], kBackgroundGround[p.ground[1]]);
        for (int32_t i = 9; i <= 11; ++i) shading[i] = 0.08f + 0.04f * BgRandom();
    }
    if (env != nullptr) env->m_ground.SetShading(shading);

    if (p.moon) BgMoon(env != nullptr ? env->m_sky : nullptr);
}

// The rate is added once per call, not scaled by step; step only feeds the count for
// SetLevelFraction. Until a fraction sets a rate, the hour waits at its start.
void MGShooting2Background::Update(float step) {
    m_accumulatedStep += step;
    if (m_sunCycle == nullptr) return;
    const float hour = m_sunCycle->hour + m_rate;
    m_sunCycle->hour = hour < m_endHour ? hour : m_endHour;
}

// spent / done is the number of steps the stretch from the last fraction to 1 takes at the pace
// just measured. Going from 0 to 0.25 in 100 steps gives 400; evening, still at 6.1 with its end
// at 7.1, then gets a rate of 1 / 400 = 0.0025.
void MGShooting2Background::SetLevelFraction(float fraction) {
    const float done = fraction - m_lastFraction;
    const float spent = (1.0f - m_lastFraction) * m_accumulatedStep;
    // Without steps spent (or with no room left) there is nothing to predict from: the rate stays.
    if (done > kBgEpsilon && spent > kBgEpsilon && m_sunCycle != nullptr)
        m_rate = (m_endHour - m_sunCycle->hour) / (spent / done);
    // Stored even when the rate was kept: reporting the same fraction twice drops the steps
    // counted in between.
    m_lastFraction = fraction;
    m_accumulatedStep = 0.0f;
}

// Clears whatever moon the sky holds, so an old night background must be destroyed before the next
// is created, or it takes the new moon away.
MGShooting2BackgroundMoonBase::~MGShooting2BackgroundMoonBase() {
    MGShooting2Environment* env = MGShooting2Environment::Instance();
    if (env != nullptr && env->m_sky != nullptr) env->m_sky->SetMoon(nullptr);
}

}  // namespace MGShooting
