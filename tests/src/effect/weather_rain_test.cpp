// The streak rain of the open street: its settings files, the seeded drop layout, the drop cap, the camera
// cut guard, the shelter boxes and the one quad batch it draws; and the rain filter's fade, constants and
// suppression counts.
#include "src/effect/effect_rain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "src/effect/effect_event_players_weather.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_rain_filter.h"
#include "tests/src/effect/weather_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/weather_record_writer.h"

namespace {
namespace weather_rain_test {

using zelk_test::BigEndianWords;
using zelk_test::DefaultRainWords;
using zelk_test::WeatherWord;

// Fixture shared by the streak rain tests. A test stores a settings record, starts the manager on
// its column and calls PostUpdate, which is where the record is read and the drops are built; the
// checks then look straight into the manager's fields.
class Rain : public weather_fixture::WeatherTest {
protected:
    // A rain that does not move its drops and spawns no splashes, so only the build uses the generator.
    static std::vector<uint32_t> StillRain(uint32_t count, uint32_t seed) {
        // Starts from the default record and changes only what has to be still. Word 0 is the drop
        // count, word 1 the fall speed and word 19 the layout seed.
        std::vector<uint32_t> w = DefaultRainWords();
        w[0] = count;
        w[1] = WeatherWord(0.0f);
        w[6] = w[7] = w[8] = 0;
        w[19] = seed;
        return w;
    }
    // The record is stored before the type is set, so the first PostUpdate finds it. EXPECT_NE is
    // used because gtest's ASSERT macros can't return from a function with a result; a null
    // manager goes back to the caller, which has to stop on it.
    CActRainManager* Start(int32_t type, const std::vector<uint32_t>& words) {
        Store(kRainSettingsRow, type, BigEndianWords(words));
        auto* rain = Make<CActRainManager>(kActionIdRainManager);
        EXPECT_NE(rain, nullptr);
        if (rain != nullptr) rain->SetRainType(type);
        return rain;
    }
    // Copies three floats for each drop in use, so 12 drops give 36. The copy outlives a rebuild
    // of m_drops, which lets a test compare the layouts before and after.
    static std::vector<float> Positions(const CActRainManager& rain) {
        std::vector<float> out;
        for (uint32_t i = 0; i < rain.m_dropCount; ++i) out.insert(out.end(), rain.m_drops[i].position, rain.m_drops[i].position + 3);
        return out;
    }
};

TEST_F(Rain, SettingsFilesAreReadOverTheDefaultsByTheirSize) {
    std::vector<uint32_t> words = DefaultRainWords();
    words[0] = 7;
    words[13] = WeatherWord(5.0f);
    words[19] = 99;
    struct Case {
        size_t bytes;
        int32_t dropCount;
        float extentZ;
        // Words 0, 13 and 19 sit at bytes 0, 52 and 76. So 4 bytes reach only the count, 6 add
        // half of word 1, 56 end just after the extent, and 80 are needed for the seed. A size of
        // 0 still succeeds and leaves all three at their defaults.
        int32_t seed;
    };
    // Short files change only the words they hold; bytes past the record are not read.
    const Case cases[] = {{80, 7, 5.0f, 99}, {4, 7, 3.0f, 0}, {6, 7, 3.0f, 0}, {56, 7, 5.0f, 0}, {120, 7, 5.0f, 99}, {0, 255, 3.0f, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = BigEndianWords(words, c.bytes);
        // Fills the tail with 0xFF so that a read running past byte 80 would bring in values that
        // stand out.
        if (c.bytes > 80) std::fill(file.begin() + 80, file.end(), 0xFF);
        RainSettings s;
        ASSERT_TRUE(ReadRainSettings(s, file.data(), uint32_t(file.size()))) << c.bytes;
        EXPECT_EQ(s.dropCount, c.dropCount) << c.bytes;
        EXPECT_FLOAT_EQ(s.halfExtents[2], c.extentZ) << c.bytes;
        EXPECT_EQ(s.seed, c.seed) << c.bytes;
    }
    // A null pointer is refused whatever size is given, and the settings still hold the default
    // count of 255 afterwards.
    RainSettings s;
    EXPECT_FALSE(ReadRainSettings(s, nullptr, 80));
    EXPECT_EQ(s.dropCount, 255);
}

TEST_F(Rain, ASeedRepeatsTheLayoutAndTheGeneratorMovesOnOneStep) {
    CActRainManager* rain = Start(3, StillRain(12, 1234));
    ASSERT_NE(rain, nullptr);
    // The same record goes into a second column, so that changing the type from 3 to 4 forces a
    // rebuild without changing any setting.
    Store(kRainSettingsRow, 4, BigEndianWords(StillRain(12, 1234)));
    g_Random15State = 77;
    rain->PostUpdate();
    ASSERT_EQ(rain->m_built, 1);
    // From 77 the step gives 77 * 85 + 127 = 6672, which already fits in 15 bits. One step in
    // total for 12 drops shows that their places are not drawn from the running generator.
    EXPECT_EQ(g_Random15State, (77u * 85u + 127u) & 0x7FFFu) << "the build took one step of the running generator";
    const std::vector<float> first = Positions(*rain);
    ASSERT_EQ(first.size(), 36u);
    rain->SetRainType(4);  // the same record again: rebuilt from the seed
    // A start state different from the first build's proves that the equal layout comes from the
    // seed. Here the step wraps: 425127 masked to 15 bits is 31911.
    g_Random15State = 5000;
    rain->PostUpdate();
    EXPECT_EQ(Positions(*rain), first);
    EXPECT_EQ(g_Random15State, (5000u * 85u + 127u) & 0x7FFFu);
    // Drop positions are kept in box units from -1 to 1; m_volume turns them into world places.
    for (float p : first) {
        EXPECT_GE(p, -1.0f);
        EXPECT_LE(p, 1.0f);
    }
}

TEST_F(Rain, TheDropCountIsCappedAtTheArrayAndZeroSwitchesTheRainOff) {
    CActRainManager* rain = Start(0, StillRain(1025, 0));
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    EXPECT_EQ(rain->m_dropCount, kRainMaxDrops);
    // The zero count comes as a second record on a running rain, so the test also covers dropping
    // a layout that was already built.
    Store(kRainSettingsRow, 1, BigEndianWords(StillRain(0, 0)));
    rain->SetRainType(1);
    rain->PostUpdate();
    EXPECT_EQ(rain->m_settings.dropCount, 0);
    EXPECT_EQ(rain->m_built, 0) << "a new record rebuilds, and count 0 builds nothing";
}

TEST_F(Rain, ATypeWithoutAFileKeepsTheSettingsAndAnUnloadedOnePauses) {
    CActRainManager* rain = Start(2, StillRain(5, 0));
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    ASSERT_EQ(rain->m_dropCount, 5u);
    // For these types the request is dropped instead of waiting: nothing stays pending and the
    // five drops of type 2 remain.
    for (int32_t type : {24, -7, 1000}) {
        rain->SetRainType(type);
        rain->PostUpdate();
        EXPECT_EQ(rain->m_reloadPending, 0) << type;
        EXPECT_EQ(rain->m_dropCount, 5u) << type;
    }
    rain->SetRainType(9);  // no file stored in column 9: the rain waits for it
    rain->PostUpdate();
    EXPECT_EQ(rain->m_reloadPending, 1);
}

TEST_F(Rain, ACameraJumpOfHalfAUnitMovesTheBoxWithoutShiftingTheDrops) {
    CActRainManager* rain = Start(0, StillRain(4, 0));
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    // The first PostUpdate gave the rain a previous camera place to measure from. Eye and look-at
    // point now both move 0.3 along z: the drops shift by -0.3 to stay put in the world, and the
    // velocity is 0.3 * 30 = 9 a second.
    Place(0, 1, 0.3f, 0, 1, 10.3f);
    rain->PostUpdate();
    EXPECT_NEAR(rain->m_cameraShift[2], -0.3f, 1e-5f);
    EXPECT_NEAR(rain->m_cameraVelocity[2], 9.0f, 1e-4f);
    // This step is 0.5, from 0.3 to 0.8, and already counts as a cut. Shift and velocity are
    // zeroed, not carried over from the frame before.
    Place(0, 1, 0.8f, 0, 1, 10.8f);
    rain->PostUpdate();
    EXPECT_EQ(rain->m_cameraShift[2], 0.0f);
    EXPECT_EQ(rain->m_cameraVelocity[2], 0.0f);
    EXPECT_NEAR(rain->m_volume[14], 10.8f, 1e-4f) << "the box follows the look-at point";
}

TEST_F(Rain, ShelterBoxesTestThePointMovedByTheMarginTowardTheirCentre) {
    weather::WeatherShelters shelters;
    const float q[4] = {0, 0, 0, 1};
    const float centre[3] = {10, 0, 0}, extents[3] = {1, 1, 1};
    ASSERT_TRUE(shelters.Add(centre, q, extents));
    // The zero y extent makes the box's matrix singular. The refused box must not take a slot
    // either, as the fill loop below relies on.
    const float flat[3] = {1, 0, 1};
    EXPECT_FALSE(shelters.Add(centre, q, flat)) << "a flat box has no inverse and shelters nothing";
    struct Case {
        float x, margin;
        bool sheltered;
    };
    // The box spans x from 9 to 11 and its faces count as inside. With margin 0.25 the point 11.2
    // is tested at 10.95 and is sheltered; with 0.5 the point 12 is tested at 11.5 and is not.
    const Case cases[] = {{10.5f, 0, true}, {11.0f, 0, true}, {11.2f, 0, false}, {11.2f, 0.25f, true}, {12.0f, 0.5f, false}};
    for (const Case& c : cases) {
        const float p[3] = {c.x, 0, 0};
        EXPECT_EQ(shelters.IsSheltered(p, c.margin), c.sheltered) << c.x << " margin " << c.margin;
    }
    // Starts at 1 because the first box already holds a slot. Every add up to kCapacity has to
    // succeed before the next one is refused.
    for (uint32_t i = 1; i < weather::WeatherShelters::kCapacity; ++i) ASSERT_TRUE(shelters.Add(centre, q, extents));
    EXPECT_FALSE(shelters.Add(centre, q, extents)) << "sixteen boxes at most";
}

TEST_F(Rain, ActiveDropsAreDrawnAsOneQuadBatchFadingTowardTheTop) {
    std::vector<uint32_t> w = StillRain(40, 321);
    // Words 14 to 16 are the streak's colour, found again in bytes 12 to 14 of each vertex.
    w[14] = 10, w[15] = 20, w[16] = 30;
    w[10] = WeatherWord(-10.0f);  // the box centred on the eye: half of it lies behind
    CActRainManager* rain = Start(0, w);
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    uint32_t active = 0, behind = 0;
    const float* eye = cameras->GetCurrentCamera()->GetEye();
    for (uint32_t i = 0; i < rain->m_dropCount; ++i) {
        active += rain->m_drops[i].active;
        float world[3];
        weather::MatPoint(world, rain->m_volume, rain->m_drops[i].position[0], rain->m_drops[i].position[1],
                          rain->m_drops[i].position[2]);
        // The camera looks along +z, so comparing z alone tells whether a drop lies at or behind
        // the eye.
        if (world[2] - eye[2] <= 0.0f) {
            ++behind;
            EXPECT_EQ(rain->m_drops[i].active, 0) << "drops behind the eye are not drawn";
        }
    }
    // The vertex reads below need at least one drawn drop.
    ASSERT_GT(active, 0u);
    zelk_test::recording_context recording;
    rain->Draw();
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, vqd::kPrimitiveQuads);
    EXPECT_EQ(draws[0].stride, 24u);
    ASSERT_EQ(draws[0].count, active * 4);
    // Vertex 0 is the clear top, vertex 2 the bottom at full alpha, and 1 and 3 are the sides at
    // half of it. Each vertex takes 24 bytes, with the position in the first 12 and the colour in
    // the next 4.
    const uint8_t alphas[4] = {0, 30, 60, 30};
    for (int k = 0; k < 4; ++k) {
        const uint8_t* v = draws[0].vertices.data() + 24 * k;
        EXPECT_EQ(v[12], 10);
        EXPECT_EQ(v[13], 20);
        EXPECT_EQ(v[14], 30);
        EXPECT_EQ(v[15], alphas[k]);
    }
    // The top and bottom vertices are a streak length apart (scaled by the distance, at most 3).
    float top[3], bottom[3];
    std::memcpy(top, draws[0].vertices.data(), 12);
    std::memcpy(bottom, draws[0].vertices.data() + 48, 12);
    const float d = std::sqrt((top[0] - bottom[0]) * (top[0] - bottom[0]) + (top[1] - bottom[1]) * (top[1] - bottom[1]) +
                              (top[2] - bottom[2]) * (top[2] - bottom[2]));
    // The streak is 0.5 long and the distance scales it by 1 to 3, hence the range from 0.5 to
    // 1.5.
    EXPECT_GE(d, 0.5f - 1e-4f);
    EXPECT_LE(d, 1.5f + 1e-4f);
    // Without a drop behind the eye, the check inside the loop above would never have run.
    EXPECT_GT(behind, 0u);
}

TEST_F(Rain, WithoutWindOrSpreadTheDropsFallStraightDown) {
    std::vector<uint32_t> w = StillRain(16, 9);
    w[1] = WeatherWord(0.5f);
    CActRainManager* rain = Start(0, w);
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    for (uint32_t i = 0; i < rain->m_dropCount; ++i) {
        EXPECT_NEAR(rain->m_drops[i].velocity[0], 0.0f, 1e-6f);
        EXPECT_NEAR(rain->m_drops[i].velocity[1], -0.5f, 1e-6f);
        EXPECT_NEAR(rain->m_drops[i].velocity[2], 0.0f, 1e-6f);
        // Element 5 is the vertical part of the drop's up axis; 1 means no tilt, whatever the
        // spin.
        EXPECT_NEAR(rain->m_drops[i].orientation[5], 1.0f, 1e-5f) << "spun about the vertical only";
    }
}

// ---- rain filter

TEST(RainFilterConstants, TheBaseFadesTowardOneAndAnUnusableBaseDrawsNothing) {
    RainFilterParams p = kRainFilterDefaults;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1};  // eye 2 above the origin
    RainFilterConstants k;
    ASSERT_TRUE(ComputeRainFilterConstants(p, 0.0f, view, &k));
    EXPECT_FLOAT_EQ(k.base, 0.994f);
    // With the default base this is 0.003 / 0.006018, about 0.4985.
    EXPECT_NEAR(k.factors[0], -0.003f / std::log(0.994f), 1e-3f);
    float last = k.base;
    // The faded base is the base raised to 1 - fade, so fade 0.5 gives about 0.997. Fade 1 is left
    // out: the formula would reach base 1, whose logarithm is 0 and can't be divided by.
    for (float fade : {0.25f, 0.5f, 0.9f}) {
        ASSERT_TRUE(ComputeRainFilterConstants(p, fade, view, &k)) << fade;
        EXPECT_NEAR(k.base, std::pow(0.994f, 1.0f - fade), 1e-4f);
        EXPECT_GT(k.base, last) << "b' approaches 1 as the fade proceeds";
        last = k.base;
    }
    // Word 7 = 1 with h = 0: the plane passes through the camera (the "up" program).
    p.words[6] = 0;
    ASSERT_TRUE(ComputeRainFilterConstants(p, 0.0f, view, &k));
    EXPECT_EQ(k.plane[3], 0.0f);
    // Word 7 = 0: the world plane y = 1 seen from an eye at height 2 lies below it.
    p.words[7] = 0;
    const float h = 1.0f;
    // The words are raw 32-bit values, so the float's bits are copied in; a plain assignment would
    // store the integer 1.
    std::memcpy(&p.words[6], &h, 4);
    ASSERT_TRUE(ComputeRainFilterConstants(p, 0.0f, view, &k));
    // Eye height 2 minus plane height 1.
    EXPECT_FLOAT_EQ(k.plane[3], 1.0f);
    // A base is usable only strictly between 0 and 1. NaN is in the list because it fails every
    // ordered comparison, so a check that merely rejects values outside the range would let it
    // through.
    for (float b : {1.0f, 0.0f, -0.5f, 2.0f, NAN}) {
        std::memcpy(&p.words[2], &b, 4);
        EXPECT_FALSE(ComputeRainFilterConstants(p, 0.0f, view, &k)) << b;
    }
}

TEST(RainFilterParamsFromStage, TheStageRecordIsByteSwappedAndAShortOneGivesTheDefaults) {
    std::vector<uint32_t> w = zelk_test::DefaultRainFilterWords();
    w[2] = WeatherWord(0.5f);
    const std::vector<uint8_t> record = BigEndianWords(w);
    EXPECT_TRUE(SetRainFilterParamsFromStage(record.data(), uint32_t(record.size())));
    EXPECT_FLOAT_EQ(GlobalRainFilterParams().Float(2), 0.5f);
    EXPECT_EQ(GlobalRainFilterParams().words[7], 1u);
    // One byte less than the eight words. The call reports failure and also replaces the 0.5 set
    // just before, so no earlier record lingers.
    EXPECT_FALSE(SetRainFilterParamsFromStage(record.data(), 31));
    EXPECT_FLOAT_EQ(GlobalRainFilterParams().Float(2), 0.994f);
    // Having no record at all counts as success, unlike a short one, and the defaults stand. They
    // are also what this test leaves in the global parameters.
    EXPECT_TRUE(SetRainFilterParamsFromStage(nullptr, 0));
    EXPECT_EQ(GlobalRainFilterParams().words[6], 8u);
}

TEST(RainFilterSuppression, ThePendingCountFloorsAtZeroAndTheFadeTakesSixtyFramesEachWay) {
    while (PendingRainFilterSuppression() > 0) UnsuppressRainFilter();
    // Were the count to reach -1 here, the next suppression would bring it to 0 and not to the
    // expected 1.
    UnsuppressRainFilter();
    EXPECT_EQ(PendingRainFilterSuppression(), 0);
    SuppressRainFilter();
    EXPECT_EQ(PendingRainFilterSuppression(), 1);
    EffectRainFilter filter;
    // Set by hand, since a filter constructed directly does not take over the pending count. That
    // count is still 1 until the last lines lower it.
    filter.m_suppression = 1;
    // IsActive is no plain query: each call moves the fade by 1/60 toward its goal. After 59 calls
    // it stands near 0.983, and the 60th completes it.
    for (int i = 0; i < 59; ++i) filter.IsActive();
    EXPECT_LT(filter.m_fade, 1.0f);
    filter.IsActive();
    EXPECT_NEAR(filter.m_fade, 1.0f, 1e-4f);
    filter.m_suppression = 0;
    for (int i = 0; i < 60; ++i) filter.IsActive();
    EXPECT_NEAR(filter.m_fade, 0.0f, 1e-4f);
    UnsuppressRainFilter();
    EXPECT_EQ(PendingRainFilterSuppression(), 0);
}

}  // namespace weather_rain_test
}  // namespace

namespace {
namespace weather_rain_filter_test {

using zelk_test::WeatherWord;

class RainFilterTest : public weather_fixture::WeatherTest {
protected:
    // The filter has to go first. While it exists, UnsuppressRainFilter lowers the filter's own
    // count, not the pending one the loop waits on. The parameters are global as well and would
    // otherwise reach the next test.
    void TearDown() override {
        ReleaseEffectRainFilter();
        while (PendingRainFilterSuppression() > 0) UnsuppressRainFilter();
        GlobalRainFilterParams() = kRainFilterDefaults;
        weather_fixture::WeatherTest::TearDown();
    }
    // Being a member, it outlives TearDown, so the filter is released while the graphics layer
    // still exists.
    zelk_test::ScopedGraphics graphics;
};

TEST_F(RainFilterTest, SuppressionRaisedBeforeTheFilterIsCarriedIntoItAndTheOverrideIsDrawnWith) {
    SuppressRainFilter();
    ASSERT_TRUE(EnsureEffectRainFilter());
    EffectRainFilter* filter = EffectRainFilter::GetInstance();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->m_suppression, 1);
    // The count is moved, not copied; otherwise one suppression would need two releases.
    EXPECT_EQ(PendingRainFilterSuppression(), 0);
    EXPECT_TRUE(EnsureEffectRainFilter());
    EXPECT_EQ(EffectRainFilter::GetInstance(), filter) << "one filter at most";
    UnsuppressRainFilter();
    UnsuppressRainFilter();
    EXPECT_EQ(filter->m_suppression, 0) << "the count stops at 0";
    // A timeline override replaces the record while it is at the front: the element's kind data is its type
    // word, then the eight words.
    std::vector<uint32_t> w = zelk_test::DefaultRainFilterWords();
    // Index 2 is the base here, before the type word is put in front. These words stay in host
    // order, unlike the big-endian stage record.
    w[2] = WeatherWord(0.5f);
    w.insert(w.begin(), 1079u);
    EffectCmnData element;
    // The element only points into w, so w must neither grow nor go away while the player may
    // still read it.
    element.kind = reinterpret_cast<uint8_t*>(w.data());
    element.kindSize = uint32_t(w.size() * 4);
    EffectEventParams params;
    params.element = &element;
    std::unique_ptr<EffectEventPlayer> player(CreateEffectEventPlayer(1079));
    ASSERT_NE(player, nullptr);
    player->SetActive(true);
    player->Tick(params);
    ASSERT_EQ(player->state, kEffectEventRunning);
    zelk_test::recording_context recording;
    filter->RunPass(0);
    // Register 208 carries the base and 209 the first factor, 0.003 / 0.6931 or about 0.00433. The
    // base arrives as exactly 0.5 because the suppression was lowered to 0 above, so no fade
    // alters it.
    EXPECT_FLOAT_EQ(recording.context()->ps_registers[208].v[0], 0.5f);
    EXPECT_NEAR(recording.context()->ps_registers[209].v[0], -0.003f / std::log(0.5f), 1e-5f);
    player->SetActive(false);
    // Cleared so that the packets checked below can only come from the second pass.
    recording.clear();
    filter->RunPass(0);
    EXPECT_FLOAT_EQ(recording.context()->ps_registers[208].v[0], 0.994f);
    EXPECT_FALSE(recording.packets().empty());
    ReleaseEffectRainFilter();
    EXPECT_EQ(EffectRainFilter::GetInstance(), nullptr);
}

// The rain area's cover range and its filter keep one count: the filter's, or the pending one before it.
TEST_F(RainFilterTest, TheCoverRangeCountsOnTheFilterTheRainAreaHolds) {
    // The rain state is global, so it is reset here and again at the end.
    g_EffectRain = EffectRainState{};
    // Two entries with no filter yet: the pending count holds both until EnsureRainFilter hands
    // them over.
    EffectRainFilterRange::OnEnterCoveredRange(nullptr, 0);
    EffectRainFilterRange::OnEnterCoveredRange(nullptr, 0);
    EXPECT_EQ(PendingRainFilterSuppression(), 2);
    EnsureRainFilter();
    EffectRainFilter* filter = EffectRainFilter::GetInstance();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(g_EffectRain.filter, 1);
    EXPECT_EQ(filter->m_suppression, 2);
    EXPECT_EQ(PendingRainFilterSuppression(), 0);
    EffectRainFilterRange::OnLeaveCoveredRange(nullptr, 0, 0);
    EXPECT_EQ(filter->m_suppression, 1);
    // The filter is ended while its count is still 1, as when the area goes away with the player
    // under cover. The late leave that follows must then find nothing to lower.
    EndRainFilter();
    EXPECT_EQ(EffectRainFilter::GetInstance(), nullptr);
    EXPECT_EQ(g_EffectRain.filter, 0);
    // Leaving after the filter is gone lowers nothing below 0.
    EffectRainFilterRange::OnLeaveCoveredRange(nullptr, 0, 0);
    EXPECT_EQ(PendingRainFilterSuppression(), 0);
    g_EffectRain = EffectRainState{};
}

}  // namespace weather_rain_filter_test
}  // namespace
