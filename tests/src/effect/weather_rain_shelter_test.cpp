// The streak rain under the stage's shelters and over its ground: the shelter boxes come from the ranges
// that hold a rain-cover item, a camera box sheltered on the camera's side or on either flank is widened and
// its drops respawn in its far half, and the three splash kinds land on the ground below their boxes unless a
// shelter lies within their margin of the landing point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_rain.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage/ranges_fixture.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/weather_record_writer.h"

namespace {
namespace weather_rain_shelter_test {

using zelk_test::WeatherWord;

constexpr uint16_t kCoverKind = uint16_t(stage::kRangeKindRainCover);
constexpr uint16_t kOtherKind = uint16_t(stage::kRangeKindSound);

float AxisLength(const float* m, int row) {
    return std::sqrt(m[4 * row] * m[4 * row] + m[4 * row + 1] * m[4 * row + 1] + m[4 * row + 2] * m[4 * row + 2]);
}

// A stage with its range-check manager, the camera (eye at (0, 1, 0) looking along +z at (0, 1, 10)), the
// effect files the rain's settings come from and, when asked, a floor at height 0.
class RainUnderCover : public ranges_test::RangesFixture {
protected:
    void SetUp() override {
        RangesFixture::SetUp();
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        CCameraBase* c = cameras->GetCurrentCamera();
        ASSERT_NE(c, nullptr);
        const float eye[4] = {0, 1, 0, 0}, target[4] = {0, 1, 10, 0};
        std::memcpy(c->m_eye, eye, sizeof eye);
        std::memcpy(c->m_target, target, sizeof target);
        savedRandom = g_Random15State;
        g_Random15State = 4321;
        EffectFileManagerSlot() = &effectFiles;
    }
    void TearDown() override {
        if (floorSet != ct::kInvalidHandle) ct::remove(floorSet);
        EffectFileManagerSlot() = nullptr;
        g_Random15State = savedRandom;
        RangesFixture::TearDown();
    }
    void AddFloor() {
        floor = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
            {{-50, 0, -50}, {-50, 0, 50}, {50, 0, -50}, {50, 0, 50}}, {{0, 1, 2}, {2, 1, 3}}, {}));
        floorSet = ct::register_set(floor.data(), uint32_t(floor.size()));
        ASSERT_NE(floorSet, ct::kInvalidHandle);
    }
    CActRainManager* StartRain(const std::vector<uint32_t>& words) {
        effectFiles.Release(kRainSettingsRow, 0);
        const std::vector<uint8_t> bytes = zelk_test::BigEndianWords(words);
        effectFiles.StoreData(kRainSettingsRow, 0, bytes.data(), uint32_t(bytes.size()), "weather", false);
        if (CActionBase* old = GetActionById(kActionIdRainManager)) old->DestroyNow();
        auto* rain = dynamic_cast<CActRainManager*>(CreateAction(kActionIdRainManager, nullptr));
        EXPECT_NE(rain, nullptr);
        if (rain != nullptr) rain->SetRainType(0);
        return rain;
    }
    static zelk_test::RangeFileSpec Range(uint16_t id, std::array<float, 3> centre, std::array<float, 3> extents,
                                          std::vector<std::pair<uint16_t, int16_t>> items,
                                          std::array<float, 4> rotation = {0, 0, 0, 1}) {
        zelk_test::RangeFileSpec s;
        s.id = id;
        s.centre = {centre[0], centre[1], centre[2], 1};
        s.extents = {extents[0], extents[1], extents[2], 0};
        s.rotation = rotation;
        s.items = std::move(items);
        s.groupBits = 1;
        return s;
    }

    CActionCameraManager* cameras = nullptr;
    CEffectFileManager effectFiles;
    std::vector<uint8_t> floor;
    uint32_t floorSet = ct::kInvalidHandle;
    uint32_t savedRandom = 0;
};

// Still drops and no splashes: only the box and the drops' layout move.
std::vector<uint32_t> StillRain() {
    std::vector<uint32_t> w = zelk_test::DefaultRainWords();
    w[0] = 64;
    w[1] = WeatherWord(0.0f);
    w[6] = w[7] = w[8] = 0;
    return w;
}

TEST_F(RainUnderCover, EveryRangeWithARainCoverItemGivesOneShelterBox) {
    const float q90[4] = {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)};  // a quarter turn about Y
    Load({Range(1, {-20, 0, 0}, {1, 1, 1}, {{kCoverKind, 0}}),
          Range(2, {0, 0, -20}, {1, 1, 1}, {{kOtherKind, 0}}),
          Range(3, {0, 5, -30}, {1, 1, 1}, {{kOtherKind, 0}, {kCoverKind, 0}, {kCoverKind, 1}}),
          Range(4, {20, 0, 0}, {4, 1, 0.5f}, {{kCoverKind, 0}}, {q90[0], q90[1], q90[2], q90[3]})});
    CActRainManager* rain = StartRain(StillRain());
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    EXPECT_EQ(rain->m_shelters.count, 3u) << "one box per range, whatever its number of cover items";
    struct Case {
        float p[3];
        bool sheltered;
    };
    const Case cases[] = {
        {{-20, 0.5f, 0.5f}, true},  {{0, 0, -20}, false},  // not a cover range
        {{0, 5.5f, -30}, true},     {{20, 0, 3.5f}, true},  // the turned box runs along z
        {{23.5f, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rain->IsSheltered(c.p, 0.0f), c.sheltered) << c.p[0] << "," << c.p[1] << "," << c.p[2];
}

TEST_F(RainUnderCover, ABoxShelteredOnTheCamerasSideOrAFlankWidensAndRespawnsItsDropsInItsFarHalf) {
    // The box: centred at (0, 3, 10) with half extents 3, so its mid-height corners stand at x = +-3,
    // z = 7 (the camera's side) and z = 13.
    struct Case {
        const char* what;
        std::array<float, 3> centre, extents;
        bool sheltered;
    };
    const Case cases[] = {
        {"no cover", {0, -40, 0}, {1, 1, 1}, false},
        {"the eye under cover", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, true},
        {"the camera's side", {0, 3, 7}, {4, 0.5f, 0.5f}, true},
        {"the far side alone", {0, 3, 13}, {4, 0.5f, 0.5f}, false},
        {"the right flank", {3, 3, 10}, {0.5f, 0.5f, 4}, true},
        {"the left flank", {-3, 3, 10}, {0.5f, 0.5f, 4}, true},
        {"one corner", {3, 3, 7}, {0.5f, 0.5f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        ranges->UnloadRanges();
        Load({Range(1, c.centre, c.extents, {{kCoverKind, 0}})});
        // Falling drops, a third of the box a frame: within 15 frames every drop has left the bottom and
        // started again. The box is tested against the shelters of the frame before.
        std::vector<uint32_t> w = StillRain();
        w[1] = WeatherWord(1.0f);
        CActRainManager* rain = StartRain(w);
        ASSERT_NE(rain, nullptr);
        for (int frame = 0; frame < 15; ++frame) rain->PostUpdate();
        ASSERT_EQ(rain->m_built, 1) << c.what;
        EXPECT_EQ(rain->m_sheltered, c.sheltered ? 1 : 0) << c.what;
        const float widen = c.sheltered ? 2.0f : 1.0f;
        EXPECT_NEAR(AxisLength(rain->m_volume, 0), 3.0f * widen, 1e-4f) << c.what;
        EXPECT_NEAR(AxisLength(rain->m_volume, 1), 3.0f, 1e-4f) << c.what;
        EXPECT_NEAR(AxisLength(rain->m_volume, 2), 3.0f * widen, 1e-4f) << c.what;
        EXPECT_NEAR(AxisLength(rain->m_splash, 0), 3.0f * widen, 1e-4f) << c.what << ": the splash box too";
        EXPECT_NEAR(AxisLength(rain->m_splash, 1), 3.0f, 1e-4f) << c.what;
        float nearest = 1.0f;
        for (uint32_t i = 0; i < rain->m_dropCount; ++i) nearest = std::fmin(nearest, rain->m_drops[i].position[2]);
        if (c.sheltered) {
            EXPECT_GE(nearest, 0.0f) << c.what << ": the drops keep to the far half";
        } else {
            EXPECT_LT(nearest, 0.0f) << c.what;
        }
    }
}

TEST_F(RainUnderCover, SplashesLandOnTheGroundUnlessAShelterLiesWithinTheirMargin) {
    AddFloor();
    auto* ptc = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(ptc, nullptr);
    // Splashes that last 6000 ticks: each attempt restarts its slot's timer at 60 frames.
    zelk_test::add_ptc_bodies(*ptc, {int32_t(kRainGroundSplash), int32_t(kRainNearSplash), int32_t(kRainFarSplash)}, 0,
                              true, 6000);
    // One slot of each kind, and boxes shrunk to a point 20 units above (0, 0, 10): every splash of a kind
    // lands at one spot, 0.025 above the floor.
    std::vector<uint32_t> w = StillRain();
    w[6] = w[7] = w[8] = 1;
    w[9] = WeatherWord(20.0f);
    w[11] = w[13] = WeatherWord(0.001f);
    w[18] = WeatherWord(0.001f);
    // A cover over the spot whose underside stands `gap` above the landing point: a splash is kept off when
    // the landing point moved up by its margin (ground 0.1, near 1.0, far 2.3) reaches it.
    struct Case {
        bool floor;
        float gap;  // negative: no cover
        bool ground, nearSplash, farSplash;
    };
    const Case cases[] = {
        {true, -1.0f, true, true, true},   {true, 0.05f, false, false, false}, {true, 0.5f, true, false, false},
        {true, 1.5f, true, true, false},   {true, 3.0f, true, true, true},
        {false, -1.0f, false, false, false},  // nothing below within 99 units: no splash
    };
    for (const Case& c : cases) {
        if (!c.floor && floorSet != ct::kInvalidHandle) {
            ct::remove(floorSet);
            floorSet = ct::kInvalidHandle;
        }
        ranges->UnloadRanges();
        if (c.gap >= 0.0f) {
            const float bottom = 0.025f + c.gap, top = 10.0f;
            Load({Range(1, {0, (bottom + top) / 2, 10}, {1, (top - bottom) / 2, 1}, {{kCoverKind, 0}})});
        }
        ptc->KillAll();
        CActRainManager* rain = StartRain(w);
        ASSERT_NE(rain, nullptr);
        // The slots' first timers are below 60 frames: within 61 frames each slot tries once, and only once.
        for (int frame = 0; frame < 61; ++frame) rain->PostUpdate();
        const std::string what = std::string(c.floor ? "floor" : "no floor") + ", gap " + std::to_string(c.gap);
        EXPECT_EQ(rain->m_sheltered, 0) << what;
        EXPECT_EQ(ptc->CountLive(kRainGroundSplash), c.ground ? 1 : 0) << what;
        EXPECT_EQ(ptc->CountLive(kRainNearSplash), c.nearSplash ? 1 : 0) << what;
        EXPECT_EQ(ptc->CountLive(kRainFarSplash), c.farSplash ? 1 : 0) << what;
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_GT(rain->m_splashTimers[kind][0], 0.0f) << what << ": every attempt restarts the timer";
    }
}

}  // namespace weather_rain_shelter_test
}  // namespace
