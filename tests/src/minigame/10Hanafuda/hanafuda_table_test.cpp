// The koi-koi table on its own: slots, placing, gathering, closing gaps, the captured piles and the special
// hands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gs/render_context.h"
#include "engine/gs/texture.h"

#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "tests/support/display_size_scope.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"

namespace {

using namespace mngHanafuda;

// Runs every card's animations to their end.
void SettleCards(CCardManager& deck) {
    for (int32_t f = 0; f < 400 && !deck.AreAllIdle(); ++f) deck.UpdateCards();
    for (int32_t f = 0; f < 200; ++f) deck.UpdateCards();
}

TEST(HanafudaTable, FieldCardsFillTheColumnsTopRowFirst) {
    CCardManager deck;
    CCardTable table;
    const struct {
        int32_t column, row;
    } kWant[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    for (int32_t i = 0; i < 5; ++i) {
        CardFieldSlot* slot = table.PlaceOnField(&deck.cards[i], 1.0f, 0);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->column, kWant[i].column) << i;
        EXPECT_EQ(slot->row, kWant[i].row) << i;
        EXPECT_EQ(slot, table.FieldSlot(kWant[i].row, kWant[i].column));
    }
    SettleCards(deck);
    EXPECT_NEAR(deck.cards[2].position[0], -0.132f + 0.043f, 1e-6f);
    EXPECT_NEAR(deck.cards[1].position[2], 0.015f + 0.063f, 1e-6f);
    EXPECT_EQ(table.HandSlot(2, 0), nullptr);
    EXPECT_EQ(table.HandSlot(0, 8), nullptr);
    EXPECT_EQ(table.FieldSlot(2, 0), nullptr);
}

TEST(HanafudaTable, AFullFieldRefusesTheSeventeenthCardAndLeavesItWhereItIs) {
    CCardManager deck;
    CCardTable table;
    for (int32_t i = 0; i < kFieldSlots; ++i) ASSERT_NE(table.PlaceOnField(&deck.cards[i], 1.0f, 0), nullptr);
    SettleCards(deck);
    const float before[3] = {deck.cards[20].position[0], deck.cards[20].position[1], deck.cards[20].position[2]};
    EXPECT_EQ(table.FirstFreeFieldSlot(), nullptr);
    EXPECT_EQ(table.PlaceOnField(&deck.cards[20], 1.0f, 0), nullptr);
    EXPECT_EQ(table.refusedPlacements, 1);
    SettleCards(deck);
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(deck.cards[20].position[c], before[c]);
    for (int32_t i = 0; i < kFieldSlots; ++i) EXPECT_EQ(table.field[i].card, &deck.cards[i]) << "no slot was overwritten";
}

TEST(HanafudaTable, ClosingAGapSlidesTheLaterCardsDownInOrder) {
    CCardManager deck;
    CCardTable table;
    for (int32_t i = 0; i < kHandSlots; ++i) table.hands[0][i].card = &deck.cards[i];
    EXPECT_FALSE(table.CompactHand(0)) << "a full hand has no gap to close";
    table.hands[0][3].card = nullptr;  // the card of slot 3 is played
    EXPECT_TRUE(table.CompactHand(0));
    const int32_t want[kHandSlots] = {0, 1, 2, 4, 5, 6, 7, -1};
    for (int32_t i = 0; i < kHandSlots; ++i) {
        const CCard* card = table.HandSlot(0, i)->card;
        if (want[i] < 0)
            EXPECT_EQ(card, nullptr) << i;
        else
            EXPECT_EQ(card, &deck.cards[want[i]]) << i;
    }
    SettleCards(deck);
    EXPECT_NEAR(deck.cards[4].position[0], -0.231f + 0.043f * 3, 1e-6f);
    EXPECT_NEAR(deck.cards[4].position[2], 0.1575f, 1e-6f);
}

TEST(HanafudaTable, ATripleGathersOnItsBestCardOrOnTheFirstOfThreeChaff) {
    struct Case {
        int32_t cards[3];
        int32_t wantSlot;
    };
    constexpr Case kCases[] = {
        {{4, 5, 7}, 2},     // the month's 10-point card keeps its place
        {{44, 45, 46}, 0},  // three chaff of December: the first found
        {{9, 11, 8}, 1},    // the light in the middle
    };
    for (const Case& c : kCases) {
        CCardManager deck;
        CCardTable table;
        for (int32_t k = 0; k < 3; ++k) table.field[k].card = &deck.cards[c.cards[k]];
        table.field[5].card = &deck.cards[20];  // another month stays put
        table.GatherTriples();
        for (int32_t k = 0; k < 3; ++k) {
            if (k == c.wantSlot) {
                EXPECT_EQ(table.field[k].card, &deck.cards[c.cards[k]]);
                EXPECT_EQ(table.field[k].stackCount, 3);
                EXPECT_EQ(table.field[k].stacked[k], nullptr);
            } else {
                EXPECT_EQ(table.field[k].card, nullptr) << k;
                EXPECT_EQ(table.field[c.wantSlot].stacked[k], &deck.cards[c.cards[k]]) << "kept at the index found";
            }
        }
        EXPECT_EQ(table.field[5].stackCount, 0);
        SettleCards(deck);
        const CCard& under = *table.field[c.wantSlot].stacked[c.wantSlot == 0 ? 1 : 0];
        EXPECT_NEAR(under.position[0], table.field[c.wantSlot].position[0] + 0.0025f, 1e-6f);
        EXPECT_NEAR(under.position[1], -0.001f, 1e-6f);
    }
}

TEST(HanafudaTable, FourOfAMonthAndFourPairsAreToldApart) {
    struct Case {
        int32_t months[8];
        bool four, pairs;
    };
    constexpr Case kCases[] = {
        {{1, 1, 1, 1, 5, 5, 9, 9}, true, false},
        {{1, 1, 2, 2, 3, 3, 4, 4}, false, true},
        {{1, 1, 1, 2, 2, 3, 3, 4}, false, false},
    };
    for (const Case& c : kCases) {
        CCardManager deck;
        CCardTable table;
        int32_t used[12] = {};
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t m = c.months[i] - 1;
            table.hands[1][i].card = &deck.cards[4 * m + used[m]++];
        }
        EXPECT_EQ(table.HasFourOfOneMonth(1), c.four);
        EXPECT_EQ(table.HasFourPairs(1), c.pairs);
        EXPECT_FALSE(table.HasFourOfOneMonth(0)) << "the other hand is empty";
    }
}

TEST(HanafudaTable, ACapturedPileIsLaidOutByKindAndCounted) {
    CCardManager deck;
    CCardTable table;
    // One light, two ribbons and eleven chaff.
    uint64_t mask = uint64_t{1} << 3 | uint64_t{1} << 2 | uint64_t{1} << 6;
    const int32_t chaff[11] = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20};
    for (int32_t i : chaff) mask |= uint64_t{1} << i;
    table.ArrangeCaptured(0, mask, deck);
    const CapturedPile& pile = table.piles[0];
    EXPECT_EQ(pile.cardCount, 14);
    EXPECT_EQ(pile.groupCounts[0], 1);
    EXPECT_EQ(pile.groupCounts[1], 0);
    EXPECT_EQ(pile.groupCounts[2], 2);
    EXPECT_EQ(pile.groupCounts[3], 11);
    SettleCards(deck);
    EXPECT_NEAR(deck.cards[3].position[0], 0.264f - 0.0125f, 1e-6f);
    EXPECT_NEAR(deck.cards[3].position[2], 0.155f, 1e-6f);
    // Ribbons after the light and the empty animal group: two gaps of 0.0325.
    const float ribbon0 = 0.264f - 0.0125f - 0.0325f - 0.0325f - 0.0125f;
    EXPECT_NEAR(deck.cards[2].position[0], ribbon0, 1e-6f);
    EXPECT_NEAR(deck.cards[6].position[0], ribbon0 - 0.0125f, 1e-6f);
    EXPECT_NEAR(deck.cards[6].position[1], -0.002f, 1e-6f) << "each card lies below the one before";
    EXPECT_NEAR(pile.labelPositions[2][0], ribbon0 - 0.00625f, 1e-6f) << "the label sits mid-group";
    EXPECT_EQ(deck.cards[2].silent, 1);
}

TEST(HanafudaTable, TheCountFrameIsTheGamesPictureOfItsNameNotAnotherRegistrysNamesake) {
    zelk_test::ScopedGraphics graphics;
    static const uint8_t kTexel[4] = {1, 2, 3, 4};
    const vqd::gs_name_key key = vqd::gs_make_name_key("mg_hanafuda_waku03_always");
    constexpr uint32_t kGameTextureRegistry = 1u << 28;
    CCardTable before;
    EXPECT_EQ(before.frameTexture, 0xFFFFFFFFu) << "no picture of that name yet";
    const uint32_t namesake = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, key, 0, kTexel, nullptr);
    const uint32_t frame =
        vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, key, kGameTextureRegistry, kTexel, nullptr);
    ASSERT_NE(namesake, 0u);
    ASSERT_NE(frame, 0u);
    {
        CCardTable table;
        EXPECT_EQ(table.frameTexture, frame - 1);
    }
    // The pictures made here are given back before the graphics go.
    vqd::cgs_texture_release(namesake);
    vqd::cgs_texture_release(frame);
}

TEST(HanafudaTable, TheCapturedCountsShowAFramedNumberForEachKindHeldLightsFirstHumanBeforeCpu) {
    zelk_test::ScopedBatchList list;
    zelk_test::recording_context recorder;
    CFont font;
    CCardTable unseen;
    unseen.piles[0].groupCounts[0] = 1;
    unseen.DrawCapturedCounts();
    EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty()) << "nothing is drawn before the view projects";
    vqd::render_transform_block& view = recorder.context()->transform;
    std::memset(&view.view_projection, 0, sizeof view.view_projection);
    view.view_projection.m[0][0] = view.view_projection.m[1][1] = view.view_projection.m[2][2] = 1.0f;
    view.view_projection.m[3][3] = 1.0f;
    view.screen_size_2d.v[0] = 1280.0f;
    view.screen_size_2d.v[1] = 720.0f;
    g_pFont = &font;
    CCardTable table;
    table.piles[0].groupCounts[0] = 1;
    table.piles[0].groupCounts[3] = 11;
    table.piles[1].groupCounts[3] = 4;
    table.DrawCapturedCounts();
    g_pFont = nullptr;
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
    ASSERT_EQ(quads.size(), 3u);
    const float wantY[3] = {640.0f, 640.0f, 183.0f};
    for (size_t i = 0; i < quads.size(); ++i) {
        EXPECT_NEAR(quads[i].width(), 40.0f, 0.01f) << i;
        EXPECT_NEAR(quads[i].height(), 40.0f, 0.01f) << i;
        EXPECT_NEAR(quads[i].centreY(), wantY[i], 0.01f) << i;
    }
    ASSERT_EQ(font.m_prints, 3);
    const struct {
        const char* text;
        int32_t y;
    } kWant[3] = {{"1", 627}, {"11", 627}, {"4", 170}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(font.m_recent[i].text), kWant[i].text) << i;
        EXPECT_EQ(font.m_recent[i].y, kWant[i].y) << i;
    }
}

}  // namespace

namespace mngHanafuda {
namespace {

// The count rows are fixed on the reference screen; a window taller than 16:9 drops both the framed sprite
// and the number by half its letterbox, a 16:9 window leaves them where they are. The number is placed in
// reference units; the sprite is recorded where the 2-D layer puts it on the display (the layout scaled to
// the window's width and set below its top bar), read back on the recorder's 720-high screen.
TEST(HanafudaTable, TheCapturedCountsMoveDownByHalfTheLetterboxOnATallWindow) {
    const struct {
        uint32_t width, height;
        int32_t shift;          // half the bar, in reference units
        float spriteY[2];       // human, CPU
    } kCases[] = {
        {1280, 720, 0, {640.0f, 183.0f}},
        // Bars of 152: (640 + 76 + 152) * 720 / 1024 and (183 + 76 + 152) * 720 / 1024.
        {1280, 1024, 76, {610.3125f, 288.984375f}},
        // Bars of 96, 120 reference units: ((640 + 60) * 0.8 + 96) * 720 / 768 and the same for 183.
        {1024, 768, 60, {615.0f, 272.25f}},
        {1920, 1080, 0, {640.0f, 183.0f}},
    };
    const zelk_test::DisplaySizeScope display;
    // The player's chosen output aspect is 16:9; the window's own shape makes the bars.
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const Brix::settings_record oldApplied = settings.applied;
    settings.applied[Brix::kTargetAspectX] = 16;
    settings.applied[Brix::kTargetAspectY] = 9;
    for (const auto& c : kCases) {
        zelk_test::ScopedBatchList list;
        zelk_test::recording_context recorder;
        // After the recorder, which starts on a 1920 x 1080 display of its own.
        Brix::record_display_size(c.width, c.height);
        vqd::render_transform_block& view = recorder.context()->transform;
        std::memset(&view.view_projection, 0, sizeof view.view_projection);
        view.view_projection.m[0][0] = view.view_projection.m[1][1] = view.view_projection.m[2][2] = 1.0f;
        view.view_projection.m[3][3] = 1.0f;
        view.screen_size_2d.v[0] = 1280.0f;
        view.screen_size_2d.v[1] = 720.0f;
        CFont font;
        g_pFont = &font;
        CCardTable table;
        table.piles[0].groupCounts[1] = 2;
        table.piles[1].groupCounts[2] = 5;
        table.DrawCapturedCounts();
        g_pFont = nullptr;
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(quads.size(), 2u) << c.width << "x" << c.height;
        EXPECT_NEAR(quads[0].centreY(), c.spriteY[0], 0.01f) << c.width << "x" << c.height;
        EXPECT_NEAR(quads[1].centreY(), c.spriteY[1], 0.01f) << c.width << "x" << c.height;
        ASSERT_EQ(font.m_prints, 2) << c.width << "x" << c.height;
        EXPECT_EQ(font.m_recent[0].y, 627 + c.shift) << c.width << "x" << c.height;
        EXPECT_EQ(font.m_recent[1].y, 170 + c.shift) << c.width << "x" << c.height;
    }
    settings.applied = oldApplied;
}

}  // namespace
}  // namespace mngHanafuda
