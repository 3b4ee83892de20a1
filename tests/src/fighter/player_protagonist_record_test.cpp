// The player's fighter works on the game data's record of the protagonist being played: what it spends is
// saved and loaded with the game, level-ups and talks change what it has, and a new game starts it afresh.
#include <gtest/gtest.h>

#include <memory>

#include "platform/store/store.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/talk_event.h"
#include "src/save_data/system_data.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace ps = plat::store;

class PlayerRecord : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ps::control().reset();
        ps::control().set_folder(dir.path());
        ps::init();
        savedSystem = g_pSystemData;
        g_pSystemData = &system;
    }
    void TearDown() override {
        g_pSystemData = savedSystem;
        ps::shutdown();
        ps::control().reset();
        PlayerTest::TearDown();
    }
    CProtagonistRecord* Record() { return Save().Data().GetProtagonistRecord(kProtagonistCurrent); }
    // A talk's event 42: the meter the talk gives goes to the protagonist being played.
    static void TalkGivesMeter(uint32_t amount) {
        SMsgInstr e{};
        e.code = 42;
        e.z = amount;
        DispatchTalkEvent(&e);
    }
    // The meter's next point lost to the fighter's own countdown (a point every 1,200 frames in a battle).
    static void RunMeterDownOnePoint(Hodan* p) {
        const uint16_t before = p->status->meter;
        for (int32_t i = 0; i < 2500 && p->status->meter == before; ++i) p->UpdateMeter();
    }

    zelk_test::TempDir dir;
    CSystemData system;
    CSystemData* savedSystem = nullptr;
};

TEST_F(PlayerRecord, WhatTheFighterSpendsIsSavedAndComesBackWithTheSlot) {
    Save();
    Hodan* p = MakePlayer();
    ASSERT_EQ(p->GetMaxHealth(), 1000) << "protagonist 0's level-1 health, not the fighter file's";
    EXPECT_EQ(p->GetMaxHeat(), 8000.0f);
    p->AddHealth(-260);
    p->AddHeat(3000);
    TalkGivesMeter(120);
    RunMeterDownOnePoint(p);
    ASSERT_EQ(p->GetHealth(), 740);
    ASSERT_EQ(p->status->meter, 119);
    ASSERT_EQ(Save().Data().WriteSlot(0, 3), 0);

    // A new game: the fighter set up afterwards starts from the reset values.
    ClearFighters();
    Save().Data().ResetGameData();
    p = MakePlayer();
    EXPECT_EQ(p->GetHealth(), 1000);
    EXPECT_EQ(p->GetHeat(), 0.0f);
    EXPECT_EQ(p->status->meter, 0);

    // Loading the slot gives the next fighter what the saved one had.
    ClearFighters();
    ASSERT_EQ(Save().Data().LoadSlot(0, 0, 3), 0);
    p = MakePlayer();
    EXPECT_EQ(p->GetHealth(), 740);
    EXPECT_EQ(p->GetHeat(), 3000.0f);
    EXPECT_EQ(p->status->meter, 119);
}

TEST_F(PlayerRecord, ALevelUpOfTheRecordIsTheFightersNewLimits) {
    Save();
    Hodan* p = MakePlayer();
    p->AddHealth(-100);
    Record()->SetLevel(4);  // +75 health; heat rises by 1,200 on reaching level 4
    EXPECT_EQ(p->GetMaxHealth(), 1075);
    EXPECT_EQ(p->GetHealth(), 975);
    EXPECT_EQ(p->GetMaxHeat(), 9200.0f);
    EXPECT_NE(p->statusChangeFlags & kPlayerStatusChanged, 0u);
}

TEST_F(PlayerRecord, TheMeterATalkGivesIsTheOneTheFighterAndTheHeatActionsSpend) {
    Save();
    Hodan* p = MakePlayer();
    TalkGivesMeter(500);
    EXPECT_EQ(p->status->meter, 500) << "the fighter sees what the talk gave";
    RunMeterDownOnePoint(p);
    EXPECT_EQ(Record()->meter, 499) << "the fighter's loss is the record's";
    CProtagonistRecord::AddMeter(kProtagonistCurrent, -99);  // what a heat action's meter cost takes
    EXPECT_EQ(p->status->meter, 400);
    EXPECT_EQ(Record()->GetMeterRatio(), 0.4f);
}

}  // namespace
