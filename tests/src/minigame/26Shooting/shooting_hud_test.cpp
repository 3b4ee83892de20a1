// The first gallery's HUD: the scale, the score line's text and slide, floating texts behind the camera,
// the time bar's colours through the level-start pause, show on a HUD sliding out, and the text copy.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/minigame/26Shooting/shooting_hud.h"
#include "src/minigame/26Shooting/shooting_score.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"
#include <algorithm>
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

struct HudSeenVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

HudSeenVertex Vertex(const zelk_test::recorded_draw& d, size_t i) {
    HudSeenVertex v{};
    if (d.stride == sizeof v && (i + 1) * sizeof v <= d.vertices.size())
        std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
    return v;
}

class ShootingHud : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::render_context* c = recording.context();
        c->transform.screen_size_2d = vqd::float4{{1280.0f, 720.0f, 0.0f, 0.0f}};
    }
    void TearDown() override { objects.DestroyAll(); }
    void Frame() { objects.Update(1.0f); }
    MGShootingObjList objects;
    zelk_test::recording_context recording;
};

TEST(ShootingHudScale, FollowsTheReferenceLayout) {
    const struct {
        float w, h, s;
    } cases[] = {{1920, 1080, 1.5f}, {1024, 768, 0.8f}, {1280, 720, 1.0f}, {2560, 1080, 1.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ShootingHudScale(c.w, c.h), c.s) << c.w << "x" << c.h;
}

TEST_F(ShootingHud, AScoreOfZeroShowsScoreColonAndOneDigit) {
    ASSERT_EQ(MGShootingShowScore(), 1);
    MGShootingInfoScore* hud = MGShootingInfoScore::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->m_passMask, 8u);
    for (int32_t i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(hud->m_fade, 1.0f);
    recording.clear();
    hud->Draw(3);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[0].count, 8u);
    EXPECT_EQ(Vertex(draws[0], 0).colour, 0xFF000000u);
    EXPECT_EQ(Vertex(draws[0], 4).colour, 0xFF0000FFu);
    // "SCORE:0": seven glyphs, 20 pixels apart from 0.1 of the width, the line centred on 0.1 of the height.
    ASSERT_EQ(draws[1].count, 28u);
    EXPECT_FLOAT_EQ(Vertex(draws[1], 0).x, 128.0f);
    EXPECT_FLOAT_EQ(Vertex(draws[1], 0).y, 72.0f - 12.0f);
    EXPECT_FLOAT_EQ(Vertex(draws[1], 4).x, 148.0f);
    EXPECT_NEAR(Vertex(draws[1], 0).u, 0.01171875f + 2.0f / 16.0f, 1e-6f);  // "S" of "Q".."Z"
    EXPECT_NEAR(Vertex(draws[1], 0).v, 0.515625f, 1e-6f);
    EXPECT_NEAR(Vertex(draws[1], 20).u, 0.69921875f, 1e-6f);  // ":"
    EXPECT_NEAR(Vertex(draws[1], 24).u, 0.01171875f, 1e-6f);  // "0"
    EXPECT_FLOAT_EQ(Vertex(draws[0], 5).x, 7.0f * 20.0f + 128.0f);
}

// The lowest and highest y of the four vertices of quad q.
std::pair<float, float> QuadSpanY(const zelk_test::recorded_draw& d, size_t q) {
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 4 * q; i < 4 * q + 4; ++i) lo = std::min(lo, Vertex(d, i).y), hi = std::max(hi, Vertex(d, i).y);
    return {lo, hi};
}
float QuadRight(const zelk_test::recorded_draw& d, size_t q) {
    float hi = -1e9f;
    for (size_t i = 4 * q; i < 4 * q + 4; ++i) hi = std::max(hi, Vertex(d, i).x);
    return hi;
}

// The bonus line under the score: 12 pixels a glyph, 14.400001 high, 4 below the score's frame, sliding in
// from the left as its fade rises over 12 frames and back out once its 120 frames are over.
TEST_F(ShootingHud, TheBonusLineSlidesInUnderTheScoreAndOutAfterItsTime) {
    ASSERT_EQ(MGShootingShowScore(), 1);
    MGShootingInfoScore* hud = MGShootingInfoScore::Instance();
    ASSERT_NE(hud, nullptr);
    for (int32_t i = 0; i < 30; ++i) Frame();
    ASSERT_EQ(MGShootingSetBonusText(25, 10), 1);
    ASSERT_STREQ(hud->m_bonusText, "TIME:25xLEVEL:10 :250");  // 21 glyphs: the frame ends at 21 x 12 + 128
    const struct {
        int32_t frames;  // from the bonus being set
        int32_t draws;
        float shift;     // of the line to the left
    } cases[] = {
        {0, 2, 0.0f},                 // not faded in at all: only the score line
        {6, 4, -0.5f * 380.0f},       // half-way
        {12, 4, 0.0f},                // in
        {120, 4, 0.0f},               // still up on its last frame
        {135, 4, -0.5f * 380.0f},     // fading out at a third of the speed
        {150, 2, 0.0f},               // gone
    };
    int32_t done = 0;
    for (const auto& c : cases) {
        for (; done < c.frames; ++done) Frame();
        recording.clear();
        hud->Draw(3);
        const auto draws = recording.draws();
        ASSERT_EQ(int32_t(draws.size()), c.draws) << c.frames;
        if (c.draws == 2) continue;
        ASSERT_EQ(draws[2].count, 8u) << c.frames;
        EXPECT_EQ(Vertex(draws[2], 4).colour, 0xFF0000FFu);
        // Under the score's frame (60 + 24 + 4 = 88), the blue band 14.400001 high, the black one 4 around it.
        EXPECT_FLOAT_EQ(QuadSpanY(draws[2], 1).first, 88.0f) << c.frames;
        EXPECT_EQ(QuadSpanY(draws[2], 1).second, 88.0f + 14.400001f) << c.frames;
        EXPECT_FLOAT_EQ(QuadSpanY(draws[2], 0).first, 84.0f) << c.frames;
        EXPECT_NEAR(QuadRight(draws[2], 1), 380.0f + c.shift, 1e-3f) << c.frames;
        EXPECT_NEAR(QuadRight(draws[2], 0), 384.0f + c.shift, 1e-3f) << c.frames;
        ASSERT_EQ(draws[3].count, 21u * 4u) << c.frames;
        EXPECT_NEAR(Vertex(draws[3], 0).x, 128.0f + c.shift, 1e-3f) << c.frames;
        EXPECT_NEAR(Vertex(draws[3], 4).x - Vertex(draws[3], 0).x, 12.0f, 1e-4f) << c.frames;
        EXPECT_FLOAT_EQ(QuadSpanY(draws[3], 0).first, 88.0f) << c.frames;
        EXPECT_EQ(QuadSpanY(draws[3], 0).second, 88.0f + 14.400001f) << c.frames;
    }
}

// The score line stands under the mask's top bar once that reaches below a tenth of the screen.
TEST_F(ShootingHud, TheScoreLineMovesDownWithTheMasksTopBar) {
    ASSERT_EQ(MGShootingShowScore(), 1);
    MGShootingInfoScore* hud = MGShootingInfoScore::Instance();
    ASSERT_NE(hud, nullptr);
    const struct {
        bool mask;
        float coverage;  // set after the frames, -1 to keep what they made
        float top;       // of the score text: the edge x 720 - 12, never above 0.1 x 720 - 12
    } cases[] = {
        {false, -1.0f, 60.0f},
        {true, -1.0f, 144.0f - 12.0f},  // closed: the bar is a fifth of the screen
        {true, 0.25f, 60.0f},           // 0.05 of the screen: still the tenth
        {true, 0.75f, 108.0f - 12.0f},
    };
    for (const auto& c : cases) {
        if (c.mask) {
            ASSERT_EQ(MGShootingMask::Show(), 1);
        }
        for (int32_t i = 0; i < 30; ++i) Frame();
        if (c.coverage >= 0.0f) MGShootingMask::Instance()->m_coverage = c.coverage;
        recording.clear();
        hud->Draw(3);
        const auto draws = recording.draws();
        ASSERT_GE(draws.size(), 2u);
        EXPECT_FLOAT_EQ(Vertex(draws[1], 0).y, c.top) << c.mask << " " << c.coverage;
        EXPECT_FLOAT_EQ(QuadSpanY(draws[0], 1).first, c.top) << c.mask << " " << c.coverage;
    }
}

TEST_F(ShootingHud, AFloatingTextBehindTheCameraIsNotDrawnButAges) {
    MGShootingInfoSetUp setUp;
    setUp.life = 3.0f;
    setUp.space = 1;
    setUp.position[2] = 1.0f;  // in front of a camera looking down -z would be negative z
    std::strcpy(setUp.text, "Level 1");
    vqd::render_context* c = recording.context();
    // A perspective whose w is -z.
    for (int32_t i = 0; i < 3; ++i) c->transform.view_projection.m[i][i] = 1.0f;
    c->transform.view_projection.m[2][3] = -1.0f;
    c->transform.view_projection.m[3][3] = 0.0f;
    ASSERT_EQ(MGShootingInfoObj::Create(setUp), 1);
    auto* text = dynamic_cast<MGShootingInfoObj*>(objects.First());
    ASSERT_NE(text, nullptr);
    recording.clear();
    text->Draw(3);
    EXPECT_TRUE(recording.draws().empty());
    Frame();
    EXPECT_EQ(text->m_life, 2.0f);
    Frame();
    Frame();  // life 1: ends
    EXPECT_TRUE(objects.IsEmpty());
}

TEST_F(ShootingHud, TheFloatingTextIsCopiedCutToItsField) {
    MGShootingInfoSetUp setUp;
    setUp.life = 10.0f;
    std::memset(setUp.text, 'A', sizeof setUp.text);  // no terminator
    ASSERT_EQ(MGShootingInfoObj::Create(setUp), 1);
    auto* text = dynamic_cast<MGShootingInfoObj*>(objects.First());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text->m_text), 63u);
    recording.clear();
    text->Draw(3);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 4u * 63u);
    // A cut that would fall inside a UTF-8 sequence drops the whole sequence.
    MGShootingInfoSetUp wide;
    wide.life = 10.0f;
    std::memset(wide.text, 'B', sizeof wide.text);
    wide.text[62] = char(0xE3), wide.text[63] = char(0x81);  // a three-byte sequence cut after two
    ASSERT_EQ(MGShootingInfoObj::Create(wide), 1);
    auto* cut = dynamic_cast<MGShootingInfoObj*>(text->m_link.nextOwner);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(cut->m_text), 62u);
    // Screen space: (0, 0) is the centre of the screen.
    EXPECT_FLOAT_EQ(Vertex(draws[0], 0).x, 640.0f);
    EXPECT_FLOAT_EQ(Vertex(draws[0], 0).y, 360.0f);
}

TEST_F(ShootingHud, TheTimeBarSwapsColoursWhenThePauseEnds) {
    MGShootingClock clock;
    clock.SetTime(9000);
    clock.Start(600);
    ASSERT_EQ(MGShootingShowTimer(), 1);
    MGShootingInfoTimer* hud = MGShootingInfoTimer::Instance();
    for (int32_t i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(hud->m_pauseGauge, 1.0f, 1e-5f);
    recording.clear();
    hud->Draw(3);
    auto draws = recording.draws();
    ASSERT_GE(draws.size(), 3u);
    EXPECT_EQ(Vertex(draws[0], 4).colour, 0xFF0000FFu);
    EXPECT_EQ(Vertex(draws[1], 0).colour, 0xFF00FFFFu);
    // At a full gauge the bar reaches 0.1 of the width.
    EXPECT_NEAR(Vertex(draws[0], 4).x, 128.0f, 1e-2f);
    clock.m_pause = 0;
    Frame();
    EXPECT_EQ(hud->m_pauseGauge, 0.0f);
    recording.clear();
    hud->Draw(3);
    draws = recording.draws();
    ASSERT_GE(draws.size(), 3u);
    EXPECT_EQ(Vertex(draws[0], 4).colour, 0xFF00FFFFu);
    EXPECT_EQ(Vertex(draws[1], 0).colour, 0xFF0000FFu);
    // The bar shrinks at once to the label before the value: no dashes between them.
    const float labelLeft = Vertex(draws[0], 4).x;
    EXPECT_NEAR(Vertex(draws[2], 0).x - labelLeft, 11.0f * 20.0f, 1e-2f);
    EXPECT_EQ(draws.size(), 3u);
}

TEST_F(ShootingHud, ShowOnAHudSlidingOutKeepsItAndSlidesItBack) {
    ASSERT_EQ(MGShootingShowScore(), 1);
    MGShootingInfoScore* hud = MGShootingInfoScore::Instance();
    for (int32_t i = 0; i < 30; ++i) Frame();
    MGShootingHideScore();
    Frame();
    Frame();
    EXPECT_NEAR(hud->m_fade, 1.0f - 2.0f * 0.083333336f, 1e-6f);
    ASSERT_EQ(MGShootingShowScore(), 1);
    EXPECT_EQ(MGShootingInfoScore::Instance(), hud);
    Frame();
    EXPECT_NEAR(hud->m_fade, 1.0f - 2.0f * 0.083333336f + 0.033333335f, 1e-6f);
    // Hidden for good, it ends once slid out.
    MGShootingHideScore();
    for (int32_t i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(MGShootingInfoScore::Instance(), nullptr);
    EXPECT_EQ(MGShootingSetBonusText(1, 1), 0);
}

}  // namespace
