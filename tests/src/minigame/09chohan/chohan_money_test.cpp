/*
 * Checks the player's money at both ends of a visit: what SetUpMoney leaves in the counter on
 * arrival, and which state AfterSettleState picks once a throw is settled. The first test needs a
 * current save, which CurrentSave supplies through g_pSaveData; the second sets the game's fields
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/save_data/save_data.h"

using namespace NameChohan;

namespace {

// A fresh save made current for the test's lifetime.
struct CurrentSave {
    CurrentSave() {
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        saved = g_pSaveData;
        g_pSaveData = save.get();
    }
    // This body runs before the members are destroyed, so g_pSaveData is back on the earlier save
    // before this one is freed.
    ~CurrentSave() { g_pSaveData = saved; }
    std::unique_ptr<CSaveData> save;
    CSaveData* saved = nullptr;
};

}  // namespace

TEST(ChohanMoney, ArrivingWithNoMoneyGivesTwenty) {
    struct Case { int32_t held, want; };
    constexpr Case kCases[] = {{0, 20}, {1, 1}, {350, 350}};
    for (const Case& c : kCases) {
        CurrentSave s;
        // Adding the difference cancels whatever the reset left in the counter.
        s.save->AddCounter(kMoneyCounter, c.held - s.save->GetCounter(kMoneyCounter), 0xF0000000u, 0, 4);
        ASSERT_EQ(s.save->GetCounter(kMoneyCounter), c.held);
        CChohanGame g;
        g.SetUpMoney();
        EXPECT_EQ(g.moneyShown, c.want) << c.held;
        EXPECT_EQ(s.save->GetCounter(kMoneyCounter), c.want) << c.held;
    }
}

TEST(ChohanMoney, LosingTheLastCoinEndsTheVisit) {
    struct Case { bool levelChanged; int32_t won, doubleUp, money, want; };
    constexpr Case kCases[] = {
        {false, 0, 0, 0, kStateBroke},     {false, 0, 1, 0, kStateBroke},
        {false, 0, 0, 1, kStateUnlock},    {false, 1, 0, 0, kStateUnlock},
        {false, 1, 1, 500, kStateDoubleUpOffer},
        {true, 0, 0, 0, kStateSuspicionTalk},  // the suspicion talk comes first and decides after it
    };
    // Zero money leads to kStateBroke only after a lost throw; a won one goes on to kStateUnlock.
    for (const Case& c : kCases) {
        CChohanGame g;
        g.won = c.won;
        g.doubleUpUnlocked = c.doubleUp;
        g.moneyShown = c.money;
        EXPECT_EQ(g.AfterSettleState(c.levelChanged), c.want) << c.won << c.doubleUp << " " << c.money;
    }
}
