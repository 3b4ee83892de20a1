// The heat haze: its settings files (the second half of a long file), types without a file, the sprites'
// wrap to the opposite face and their edge fade, and the plain quads of the types above 100.
#include "src/effect/effect_haze.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/effect/weather_common.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_wind.h"
#include "tests/src/effect/weather_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/weather_record_writer.h"

namespace {
namespace weather_haze_test {

using zelk_test::DefaultHazeWords;
using zelk_test::HazeFile;
using zelk_test::WeatherWord;

TEST(HazeSettings, ALongFileHoldsItsRecordInTheSecondHalfAndNothingIsReadPastTheEnd) {
    std::vector<uint32_t> words = DefaultHazeWords();
    words[0] = 17;
    words[13] = WeatherWord(9.0f);
    words[15] = 0x1234;  // the seed: the record's last word
    float filler = 0.0f;
    const uint32_t fillerWord = 0xEEEEEEEEu;
    std::memcpy(&filler, &fillerWord, 4);
    struct Case {
        size_t front;
        size_t total;  // the file cut or padded (with filler) to this length; 0 as written
        int32_t count;
        float extentZ;
        int32_t seed;
    };
    // 64 bytes are the record; from 128 bytes on it starts at size / 2; a shorter file is read from 0 and
    // only as far as it goes.
    const Case cases[] = {{0, 0, 17, 9.0f, 0x1234},
                          {64, 0, 17, 9.0f, 0x1234},
                          {100, 200, 17, 9.0f, 0x1234},
                          {64, 100, int32_t(fillerWord), filler, int32_t(fillerWord)},
                          {0, 8, 17, 3.0f, 0},
                          {0, 2, 32, 3.0f, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = HazeFile(words, c.front);
        if (c.total != 0) file.resize(c.total, 0xEE);
        HazeSettings s;
        ASSERT_TRUE(ReadHazeSettings(s, file.data(), uint32_t(file.size())));
        EXPECT_EQ(s.spriteCount, c.count) << c.front << "/" << c.total;
        EXPECT_EQ(std::memcmp(&s.halfExtents[2], &c.extentZ, 4), 0) << c.front << "/" << c.total;
        EXPECT_EQ(s.seed, c.seed) << c.front << "/" << c.total;
    }
    HazeSettings s;
    EXPECT_FALSE(ReadHazeSettings(s, nullptr, 64));
}

class Haze : public weather_fixture::WeatherTest {
protected:
    CActHazeManager* Start(int32_t type, const std::vector<uint8_t>& file) {
        Store(kHazeSettingsRow, type, file);
        auto* haze = Make<CActHazeManager>(kActionIdHazeManager);
        EXPECT_NE(haze, nullptr);
        if (haze != nullptr) haze->SetHazeType(type);
        return haze;
    }
};

TEST_F(Haze, NothingRunsUntilASettingsRecordOfItsTypeIsLoadedAndBadTypesKeepTheSettings) {
    CActHazeManager* haze = Make<CActHazeManager>(kActionIdHazeManager);
    ASSERT_NE(haze, nullptr);
    haze->PostUpdate();
    EXPECT_EQ(haze->m_built, 0) << "all settings zero at creation: no sprites";
    std::vector<uint32_t> w = DefaultHazeWords();
    w[0] = 200;
    Store(kHazeSettingsRow, 5, zelk_test::BigEndianWords(w));
    haze->SetHazeType(5);
    haze->PostUpdate();
    EXPECT_EQ(haze->m_spriteCount, kHazeMaxSprites);
    for (int32_t type : {24, 101, 130, -3}) {
        haze->SetHazeType(type);
        haze->PostUpdate();
        EXPECT_EQ(haze->m_reloadPending, 0) << type;
        EXPECT_EQ(haze->m_settings.spriteCount, 200) << type;
    }
}

TEST_F(Haze, ASpriteLeavingTheBoxReappearsOnTheOppositeFaceInvisibleAndFadesIn) {
    std::vector<uint32_t> w = DefaultHazeWords();
    w[0] = 2;
    w[15] = 77;
    CActHazeManager* haze = Start(0, zelk_test::BigEndianWords(w));
    ASSERT_NE(haze, nullptr);
    haze->PostUpdate();
    ASSERT_EQ(haze->m_spriteCount, 2u);
    HazeSprite& s = haze->m_sprites[0];
    s.box[0] = 1.2f, s.box[1] = 0, s.box[2] = 0.5f;
    haze->m_sprites[1].box[0] = 0, haze->m_sprites[1].box[1] = 0.8f, haze->m_sprites[1].box[2] = 0.5f;
    haze->PostUpdate();
    EXPECT_FLOAT_EQ(s.box[0], -1.0f);
    EXPECT_EQ(s.intensity, 0.0f);
    // Inside, a quarter unit from the top face: half faded.
    EXPECT_NEAR(haze->m_sprites[1].intensity, 0.4f, 0.02f);
}

// A stage whose wind is not made yet still lets the camera's shift carry the sprites: as the camera
// slides, they stay where they are in the world.
TEST_F(Haze, WithAStageButNoWindTheSpritesStayInTheWorldAsTheCameraSlides) {
    auto* stage = new CActionStage(kStageActionId, 2, 2, kActionNoParent);
    ASSERT_EQ(GetActionById(kStageActionId), stage);
    // The program-wide wind is gone (another stage that made it has let go of it).
    CStageWind* const wind = g_pStageWind;
    g_pStageWind = nullptr;
    std::vector<uint32_t> w = DefaultHazeWords();
    w[0] = 8;
    w[7] = WeatherWord(1.0f);  // no turn, unit scale: the sprites move with the box shift itself
    w[8] = WeatherWord(1.0f);
    w[15] = 321;
    CActHazeManager* haze = Start(0, zelk_test::BigEndianWords(w));
    ASSERT_NE(haze, nullptr);
    haze->PostUpdate();
    ASSERT_EQ(haze->m_spriteCount, 8u);
    float before[8][3];
    for (uint32_t i = 0; i < 8; ++i) {
        const float* b = haze->m_sprites[i].box;
        weather::MatPoint(before[i], haze->m_volume, b[0], b[1], b[2]);
    }
    Place(0.3f, 1, 0, 0.3f, 1, 10);
    haze->PostUpdate();
    int32_t checked = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        const float* b = haze->m_sprites[i].box;
        if (std::fabs(b[0]) >= 0.999f) continue;  // wrapped to the opposite face
        float after[3];
        weather::MatPoint(after, haze->m_volume, b[0], b[1], b[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], before[i][k], 1e-4f) << i << " " << k;
        ++checked;
    }
    EXPECT_GT(checked, 4);
    g_pStageWind = wind;
}

// In a steady wind the sprites drift by the wind's strength in units per second: strength / 60 a frame at
// normal speed, in the wind's direction, wherever the box stands in the world (its place adds no drift).
TEST_F(Haze, InAWindTheSpritesDriftByItsStrengthPerSecondWhereverTheBoxIs) {
    auto* stage = new CActionStage(kStageActionId, 2, 2, kActionNoParent);
    ASSERT_EQ(GetActionById(kStageActionId), stage);
    ASSERT_NE(g_pStageWind, nullptr);
    const float saved[4] = {g_pStageWind->dir.current[0], g_pStageWind->dir.current[1], g_pStageWind->dir.current[2],
                            g_pStageWind->dir.current[3]};
    const float savedPower = g_pStageWind->power.power;
    const float direction[4] = {0.6f, 0.0f, 0.8f, 0.0f};
    std::memcpy(g_pStageWind->dir.current, direction, sizeof direction);
    g_pStageWind->power.power = 3.0f;
    struct Case {
        float eye[3], target[3];
    };
    const Case cases[] = {{{0, 1, 0}, {0, 1, 10}}, {{400, 5, -250}, {407, 4, -243}}};
    for (const Case& c : cases) {
        Place(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2]);
        std::vector<uint32_t> w = DefaultHazeWords();
        w[0] = 8;
        w[7] = WeatherWord(1.0f);  // no turn, unit scale: the sprites move with the wind itself
        w[8] = WeatherWord(1.0f);
        w[15] = 99;
        CActHazeManager* haze = Start(0, zelk_test::BigEndianWords(w));
        ASSERT_NE(haze, nullptr);
        haze->PostUpdate();
        ASSERT_EQ(haze->m_spriteCount, 8u);
        haze->m_sprites[0].box[0] = 0, haze->m_sprites[0].box[1] = 0, haze->m_sprites[0].box[2] = 0.5f;
        haze->PostUpdate();
        const float* b = haze->m_sprites[0].box;
        float before[3];
        weather::MatPoint(before, haze->m_volume, b[0], b[1], b[2]);
        haze->PostUpdate();
        float after[3];
        weather::MatPoint(after, haze->m_volume, b[0], b[1], b[2]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(after[k] - before[k], direction[k] * 3.0f / 60.0f, 1e-3f) << c.eye[0] << " axis " << k;
        haze->DestroyNow();
    }
    std::memcpy(g_pStageWind->dir.current, saved, sizeof saved);
    g_pStageWind->power.power = savedPower;
}

TEST_F(Haze, TypesAbove100DrawPlainQuadsAndTheNormalTypeGoesThroughTheShimmerTarget) {
    std::vector<uint32_t> w = DefaultHazeWords();
    w[0] = 3;
    w[1] = 255;
    CActHazeManager* haze = Start(2, zelk_test::BigEndianWords(w));
    ASSERT_NE(haze, nullptr);
    haze->PostUpdate();
    for (uint32_t i = 0; i < 3; ++i) {
        haze->m_sprites[i].box[0] = 0, haze->m_sprites[i].box[1] = 0, haze->m_sprites[i].box[2] = 0.5f;
    }
    haze->PostUpdate();
    haze->m_textureOverride = 4;
    zelk_test::recording_context recording;
    haze->Draw();
    auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u) << "the sprites into the shimmer target, then the full-screen distortion";
    EXPECT_EQ(draws[0].kind, vqd::kPrimitiveQuads);
    EXPECT_EQ(draws[0].count, 12u);
    const float* uv = reinterpret_cast<const float*>(draws[0].vertices.data() + 24 + 16);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 1.0f);
    haze->m_hazeType = 150;
    recording.clear();
    haze->Draw();
    draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 12u);
    haze->m_textureOverride = -1;
    recording.clear();
    haze->Draw();
    EXPECT_TRUE(recording.draws().empty()) << "no haze texture: nothing drawn";
}

TEST_F(Haze, TheScreenEffectMakesSetsAndRemovesTheAction) {
    auto effect = std::make_unique<CScreenEffectHaze>();
    auto* haze = dynamic_cast<CActHazeManager*>(GetActionById(kActionIdHazeManager));
    ASSERT_NE(haze, nullptr) << "made when the screen effect starts";
    EXPECT_EQ(haze->m_hazeType, -1);
    effect->working.number = 3;
    effect->LateUpdate();
    EXPECT_EQ(GetActionById(kActionIdHazeManager), haze);
    EXPECT_EQ(haze->m_hazeType, 3);
    effect->working.number = 4;
    effect->LateUpdate();
    EXPECT_EQ(GetActionById(kActionIdHazeManager), haze);
    EXPECT_EQ(haze->m_hazeType, 4);
    effect->working.number = -1;
    effect->LateUpdate();
    EXPECT_EQ(GetActionById(kActionIdHazeManager), nullptr) << "type -1 removes it at once";
    effect->working.number = 5;
    effect->LateUpdate();
    haze = dynamic_cast<CActHazeManager*>(GetActionById(kActionIdHazeManager));
    ASSERT_NE(haze, nullptr) << "a type again makes it again";
    EXPECT_EQ(haze->m_hazeType, 5);
    effect.reset();
    EXPECT_EQ(GetActionById(kActionIdHazeManager), nullptr) << "the screen effect takes its action with it";
}

}  // namespace weather_haze_test
}  // namespace
