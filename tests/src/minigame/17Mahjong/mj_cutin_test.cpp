#include "src/minigame/17Mahjong/mj_cutin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/wanderer/random15.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"
#include "engine/gs/gs_immediate.h"
#include "src/file/file_texture.h"

namespace {

class MjCutInTest : public ::testing::Test {
protected:
    void SetUp() override {
        MjTableReset();
        MjFrozenScreenReset();
        g_MjCutInRequest = MjCutInRequest{};
        savedCharacter = g_MjVisit.protagonistCharacter;
        savedPictures = g_MjVisit.pictures;
        g_MjVisit.pictures = &pictures;
        g_MjVisit.protagonistCharacter = 29;
        g_Random15State = 3;
    }
    void TearDown() override {
        g_MjVisit.protagonistCharacter = savedCharacter;
        g_MjVisit.pictures = savedPictures;
        MjFrozenScreenReset();
        MjTableReset();
        g_Random15State = 0;
    }
    static int32_t CategoryOf(int32_t number) {
        for (const MjCutInRow& row : MjCutInTable)
            if (row.number == number) return row.category;
        return -1;
    }
    mng_mahjong::MjPictureSet pictures;
    mng_mahjong::MjPictureSet* savedPictures = nullptr;
    int32_t savedCharacter = 0;
};

TEST_F(MjCutInTest, OnlyThePlayersMomentsAndADealInByThePlayerStartACutIn) {
    struct Case {
        int32_t kind, seat, discarder;
        int32_t category;  // -1: nothing starts
    };
    const Case cases[] = {
        {9, 0, 4, 0},    // the player's self-draw
        {9, 2, 4, -1},   // a computer's self-draw
        {10, 0, 2, 0},   // the player's ron
        {10, 2, 0, 3},   // a computer's ron on the player's discard: dealt in
        {10, 2, 3, -1},  // a computer's ron on another computer's discard
        {11, 0, 4, 1},   // the player's riichi
        {11, 1, 4, -1},
        {12, 0, 4, 2},
        {12, 3, 4, -1},
        {13, 0, 4, -1},  // a draw has none
    };
    for (const Case& c : cases) {
        MjFrozenScreenReset();
        g_MjTable.discarderSeat = c.discarder;
        MjStartWinCutIn(c.kind, c.seat);
        EXPECT_EQ(g_MjFrozen.captureRequest, c.category >= 0 ? 1 : 0) << c.kind << " " << c.seat;
        if (c.category < 0) continue;
        EXPECT_EQ(CategoryOf(g_MjFrozen.number), c.category) << c.kind << " " << c.seat;
        EXPECT_EQ(g_MjFrozen.cutInKind, c.kind);
    }
    // A protagonist the table does not know starts nothing.
    MjFrozenScreenReset();
    g_MjVisit.protagonistCharacter = 12;
    MjStartWinCutIn(9, 0);
    EXPECT_EQ(g_MjFrozen.captureRequest, 0);
}

TEST_F(MjCutInTest, TwoRowsOfACategoryAreChosenByTheGeneratorsNextValue) {
    // Protagonist 3 has two rows for a win: 30240 sliding from the right and 30300 from the left.
    struct Case {
        int32_t state;  // the generator's next value is 127 (odd) from 0 and 212 (even) from 1
        int32_t number, slide;
    };
    for (const Case c : {Case{1, 30240, 0}, Case{0, 30300, 1}}) {
        g_Random15State = c.state;
        int32_t slide = -1;
        EXPECT_EQ(MjPickCutIn(0x20000000u, 0, &slide), c.number);
        EXPECT_EQ(slide, c.slide);
    }
    EXPECT_EQ(MjPickCutIn(0x01000000u, 0, nullptr), 0) << "no row for a bit no protagonist has";
}

TEST_F(MjCutInTest, TheCaptureFreezesTheNextFrameWhoseFirstDrawShowsOnlyTheCapturedFrame) {
    g_MjTable.discarderSeat = 2;
    MjStartWinCutIn(10, 0);
    EXPECT_FALSE(MjFrozenScreenActive()) << "the frame is captured at the end of its draw";
    MjFrozenScreenCapture();
    ASSERT_TRUE(MjFrozenScreenActive());
    EXPECT_EQ(g_MjFrozen.captureRequest, 0);
    {
        zelk_test::recording_context rc;
        MjFrozenScreenDraw();
        const auto quads = zelk_test::immediate_quads(rc);
        ASSERT_EQ(quads.size(), 1u) << "the still frame, drawn at once over the screen";
        EXPECT_FLOAT_EQ(quads[0].left(), 0.0f);
        EXPECT_FLOAT_EQ(quads[0].top(), 0.0f);
        EXPECT_FLOAT_EQ(quads[0].width(), 1280.0f);  // unadjusted: the capture is the whole screen
        EXPECT_FLOAT_EQ(quads[0].height(), 720.0f);
    }
    EXPECT_EQ(g_MjFrozen.layerShown, 0);
    EXPECT_EQ(g_MjFrozen.frozenFrameShown, 1);
    // No heat action is playing (the request found no manager): the mode ends on the next post-update.
    MjFrozenScreenStep();
    EXPECT_FALSE(MjFrozenScreenActive());
    EXPECT_EQ(g_MjFrozen.cutInKind, 0);
}

TEST_F(MjCutInTest, ThePictureTurnsAQuarterAtMostAndSpeedsUpByATenthAFrame) {
    pictures.Start(0);
    EXPECT_FLOAT_EQ(pictures.position[0], 1280.0f);
    EXPECT_FLOAT_EQ(pictures.position[1], 360.0f);
    float speed = 1.0f, x = 1280.0f;
    for (int32_t f = 1; f <= 60; ++f) {
        pictures.Step();
        x -= speed;
        speed *= 1.1f;
        EXPECT_EQ(pictures.angle, std::max(-364 * f, -0x4000)) << f;
        EXPECT_NEAR(pictures.velocity[0], -speed, 1e-3 * speed) << f;
        EXPECT_NEAR(pictures.position[0], x, 1e-2 * speed) << f;
    }
    pictures.Start(3);
    EXPECT_EQ(pictures.angle, 0);
    EXPECT_FLOAT_EQ(pictures.position[1], 0.0f);
    EXPECT_FLOAT_EQ(pictures.velocity[1], 1.0f);
}

}  // namespace

namespace {

TEST_F(MjCutInTest, ThePicturesDrawTheFirstSteadyAndAShakingSecondChosenByTheGenerator) {
    for (int32_t i = 0; i < 3; ++i) pictures.pictures[i]->texture = 11 + i;
    pictures.Start(0);  // at the right edge, half way down
    struct Case {
        uint32_t state;
        int32_t secondTexture;
    };
    for (const Case& c : {Case{3, 12}, Case{4, 13}}) {
        g_Random15State = c.state;
        zelk_test::recording_context rc;
        vqd::gs_reset_texture_log();
        pictures.Draw();
        EXPECT_EQ(rc.draws().size(), 2u) << c.state;
        ASSERT_EQ(vqd::gs_immediate_detail::texture_log_count, 2u);
        EXPECT_EQ(vqd::gs_immediate_detail::texture_log[0], 11u);
        EXPECT_EQ(vqd::gs_immediate_detail::texture_log[1], uint32_t(c.secondTexture)) << c.state;
        const auto& first = pictures.lastQuads[0];
        EXPECT_FLOAT_EQ(first.halfWidth, 0.375f);
        EXPECT_FLOAT_EQ(first.halfHeight, 0.1875f);
        // The right edge of the layer on the plane 2.5 in front of the eye, at 22.5 degrees.
        EXPECT_NEAR(first.x, 2.5f * std::tan(3.14159265f / 16.0f) * 1280.0f / 720.0f, 1e-4);
        EXPECT_NEAR(first.y, 0.0f, 1e-5);
        const auto& second = pictures.lastQuads[1];
        EXPECT_FLOAT_EQ(second.z, first.z - 0.01f);
        EXPECT_FLOAT_EQ(second.scale, 1.25f);
        EXPECT_GE(second.halfWidth, 0.375f);
        EXPECT_LE(second.halfWidth, 0.5625f);
        // Four draws of the generator: the pick, two sizes and the turn.
        uint32_t expected = c.state;
        for (int32_t k = 0; k < 4; ++k) expected = (expected * 85u + 127u) & 0x7FFFu;
        EXPECT_EQ(g_Random15State, expected);
    }
}

}  // namespace
