#include "src/minigame/29TableTennis/tt_hud.h"

#include <gtest/gtest.h>

#include "src/minigame/29TableTennis/tt_globals.h"

namespace {

class TTennisHud : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        list = std::make_unique<MGTTennisInfoList>();
    }
    void TearDown() override {
        list.reset();
        g_TTennis = saved;
    }
    MGTTennisGlobals saved;
    std::unique_ptr<MGTTennisInfoList> list;
};

TEST_F(TTennisHud, TheRallyCounterUsesAsManyDigitsAsTheCountAndReplaysItsEntryAtTenAndAHundred) {
    struct Case {
        uint32_t n;
        int32_t entries;  // entry animations so far
        int32_t visible[3];
        float frames[3];
    };
    TTennisLayoutObject& counter = list->objects[3];
    int32_t shown = 0;
    const Case cases[] = {
        {7, 1, {3, 6, 1}, {7, 7, 0}},
        {10, 2, {10, 11, 8}, {0, 1, 0}},
        {42, 2, {10, 11, 14}, {2, 4, 2}},
        {100, 3, {19, 20, 21}, {0, 0, 1}},
        {4321, 3, {19, 20, 21}, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        ShowTTennisRallyCount(&shown, c.n, counter);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(counter.entries, c.entries) << c.n;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(counter.Visible(c.visible[i])) << c.n << " node " << c.visible[i];
            EXPECT_FLOAT_EQ(counter.Frame(c.visible[i]), c.frames[i]) << c.n << " node " << c.visible[i];
        }
    }
    EXPECT_FALSE(counter.Visible(3));   // the one-digit places are gone from 10 on
    EXPECT_FALSE(counter.Visible(10));  // and the two-digit ones from 100
    HideTTennisRallyCount(&shown, counter);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(counter.animation, 2);
}

TEST_F(TTennisHud, TheHeatGaugeNeedsSixtyCallsFromEmptyToFullAndFlashesWhileRising) {
    MGTTennisInfoHeat* heat = MGTTennisInfoHeat::Show();
    ASSERT_NE(heat, nullptr);
    EXPECT_EQ(MGTTennisInfoHeat::Show(), heat);  // one gauge
    heat->SetLevel(1.0f);
    EXPECT_NE(heat->shown & 4u, 0u);  // the rise flash
    EXPECT_NE(heat->shown & 2u, 0u);  // the full indicator
    int calls = 0;
    while (heat->displayed < 1.0f && calls < 1000) {
        heat->Update(1.0f);
        ++calls;
    }
    EXPECT_EQ(calls, 60);
    EXPECT_EQ(heat->shown & 4u, 0u);  // the flash goes when the bar has arrived
    EXPECT_FLOAT_EQ(list->objects[2].Frame(1), 310.0f);
    heat->SetLevel(0.5f);
    EXPECT_EQ(heat->shown & 2u, 0u);
    MGTTennisInfoHeat::Hide();
    EXPECT_EQ(heat->shown, 0u);
}

TEST_F(TTennisHud, PointDigitsAndAServeGaugeLeftChargingSettlesAtZero) {
    TTennisLayoutObject d;
    SetTTennisPointDigits(d, 7);
    EXPECT_TRUE(d.Visible(2));
    EXPECT_FALSE(d.Visible(4));
    SetTTennisPointDigits(d, 12);
    EXPECT_FALSE(d.Visible(2));
    EXPECT_FLOAT_EQ(d.Frame(4), 2.0f);
    EXPECT_FLOAT_EQ(d.Frame(5), 1.0f);
    auto* gauge = new MGTTennisInfoServePower;
    const auto savedStop = MGTTennisInfoServePower::stopPressed;
    MGTTennisInfoServePower::stopPressed = [] { return false; };
    gauge->Start(20.0f);
    for (int i = 0; i < 10; ++i) gauge->Update(1.0f);
    EXPECT_NEAR(gauge->GetLevel(), 1.0f, 1e-5f);  // the top at half the period
    for (int i = 0; i < 30; ++i) gauge->Update(1.0f);
    EXPECT_FLOAT_EQ(gauge->elapsed, gauge->period);
    EXPECT_EQ(gauge->GetLevel(), 0.0f);
    gauge->visible = 0;
    for (int i = 0; i < 8; ++i) list->Update(1.0f);  // fades out in six steps and goes
    EXPECT_TRUE(list->elements.empty());
    MGTTennisInfoServePower::stopPressed = savedStop;
}

}  // namespace
