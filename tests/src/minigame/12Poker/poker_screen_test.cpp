// The poker screens over their two layout projects: requests wait for their layout, the street banners and
// the pot piles.
#include <gtest/gtest.h>

#include <memory>

#include "src/cse/layout.h"
#include "src/minigame/12Poker/poker_screen.h"
#include "src/minigame/12Poker/poker_table.h"
#include "tests/support/cse_projects.h"

namespace {

namespace pkg = mng_poker;

class PokerScreens : public ::testing::Test {
protected:
    void SetUp() override {
        savedRound = pkg::PokerBetState::round;
        pkg::PokerBetState::round = 1;
    }
    void TearDown() override {
        screen.Release();
        layouts.reset();
        pkg::PokerBetState::round = savedRound;
    }
    void Load() {
        layouts = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {"pjs_mg_poker", zelk_test::simple_csb(22, 8)}, {"pjs_mg_poker02", zelk_test::simple_csb(19, 8)}});
    }
    void Bind() {
        ASSERT_EQ(screen.CreateLayouts(), 1);
        zelk_test::CseProjects::Pump();
        screen.BindObjects();
        ASSERT_EQ(screen.IsBound(), 1);
    }

    std::unique_ptr<zelk_test::CseProjects> layouts;
    PokerScreen screen;
    uint32_t savedRound = 0;
};

TEST_F(PokerScreens, ARequestWaitsUntilItsLayoutIsBuiltAndBound) {
    Load();
    ASSERT_EQ(screen.CreateLayouts(), 1);
    screen.RequestShow(0x1000);
    screen.Update();  // nothing read yet
    EXPECT_EQ(screen.boundA, 0);
    EXPECT_EQ(screen.showA & 0x1000u, 0x1000u) << "still pending";
    zelk_test::CseProjects::Pump();
    screen.BindObjects();
    ASSERT_EQ(screen.IsBound(), 1);
    CSEObj* pot = screen.Slot(kPokerSlotLayoutA + 2);
    ASSERT_NE(pot, nullptr);
    EXPECT_TRUE(pot->IsHidden()) << "bound objects start hidden";
    screen.Update();
    EXPECT_EQ(screen.showA & 0x1000u, 0u);
    EXPECT_FALSE(pot->IsHidden());
    EXPECT_EQ(pot->m_animId, 0);
    // The seat and street groups are the layout's object and instances of it.
    EXPECT_EQ(screen.Slot(kPokerSlotActionLabel), screen.Slot(kPokerSlotLayoutA + 10));
    for (int32_t n : {45, 46, 47, 65, 66}) {
        ASSERT_NE(screen.Slot(n), nullptr) << n;
        EXPECT_NE(screen.Slot(n), screen.Slot(kPokerSlotLayoutA + 10)) << n;
    }
    EXPECT_EQ(screen.Slot(kPokerSlotSeatPanel), screen.Slot(kPokerSlotLayoutA + 19));
    EXPECT_EQ(screen.Slot(kPokerSlotSeatPanel + 3), screen.Slot(kPokerSlotLayoutA + 16));
}

TEST_F(PokerScreens, UnreadableLayoutsCountAsBoundSoTheTableNeverWaitsForThem) {
    // No projects at all: both fail to load.
    ASSERT_EQ(screen.CreateLayouts(), 1);
    screen.BindObjects();
    EXPECT_EQ(screen.IsBound(), 1);
    screen.RequestShow(0x1, 1);
    screen.Update();
    int32_t frames = 1;
    while (screen.FrameCountReached() == 0 && frames < 500) {
        screen.Update();
        ++frames;
    }
    EXPECT_EQ(frames, kPokerWinnerFrames) << "the winner labels' time still runs";
}

TEST_F(PokerScreens, TheLastStreetBannerReplacesAStreetBannerAndEachGoesSixtyFramesAfterItCame) {
    Load();
    Bind();
    CSEObj* street = screen.Slot(13);
    CSEObj* last = screen.Slot(14);
    ASSERT_NE(street, nullptr);
    ASSERT_NE(last, nullptr);
    struct Case {
        int32_t replaceAfter;  // frames after the street banner; -1: not replaced
    };
    for (const Case c : {Case{-1}, Case{10}}) {
        screen.RequestShow(0x80);
        screen.Update();
        EXPECT_EQ(street->m_animId, 1);
        EXPECT_NE(screen.IsShown(0x80), 0u);
        CSEObj* up = street;
        uint32_t bit = 0x80;
        int32_t frames = 1;
        if (c.replaceAfter > 0) {
            for (; frames < c.replaceAfter; ++frames) screen.Update();
            screen.RequestShow(0x100);
            screen.Update();
            frames = 1;
            EXPECT_EQ(street->m_animId, 3) << "the street banner leaves";
            EXPECT_EQ(screen.IsShown(0x80), 0u);
            EXPECT_EQ(last->m_animId, 1);
            up = last;
            bit = 0x100;
        }
        for (; frames < kPokerBannerFrames; ++frames) {
            EXPECT_NE(screen.IsShown(bit), 0u) << c.replaceAfter << " frame " << frames;
            screen.Update();
        }
        EXPECT_EQ(screen.IsShown(bit), 0u) << c.replaceAfter;
        screen.Update();  // the hide runs
        EXPECT_EQ(up->m_animId, 3) << c.replaceAfter;
    }
}

TEST_F(PokerScreens, ThePotPileOfTheSizeClassIsShownForTheStreetAndAllGoTogether) {
    Load();
    Bind();
    struct Case {
        int32_t sizeClass;
        uint32_t street;
        int32_t slot;
    };
    constexpr Case kCases[] = {{1, 1, kPokerSlotPotMiddle}, {0, 2, kPokerSlotPotSmall + 1}, {2, 4, kPokerSlotPotLarge + 3}};
    for (const Case& c : kCases) {
        pkg::PokerBetState::round = c.street;
        screen.RequestPotShow(c.sizeClass);
        screen.Update();
        for (int32_t n = kPokerSlotPotLarge; n < kPokerSlotHelpLine; ++n) {
            CSEObj* o = screen.Slot(n);
            ASSERT_NE(o, nullptr) << n;
            EXPECT_EQ(!o->IsHidden() && o->m_animId == 0, n == c.slot) << c.sizeClass << " slot " << n;
        }
        screen.RequestHide(0x400);
        screen.Update();
        EXPECT_EQ(screen.Slot(c.slot)->m_animId, 2);
        screen.Slot(c.slot)->SetHidden(1);
    }
}

}  // namespace
