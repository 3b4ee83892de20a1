// The size of the player's heat gauge on a fresh game: a status block that was never filled takes it from
// the game data's record of the protagonist; a block that has one keeps it.
#include <gtest/gtest.h>

#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "tests/src/fighter/player_fixture.h"

namespace {
namespace player_heat_gauge {

using player_test::PlayerTest;

TEST_F(PlayerTest, AFreshStatusBlockTakesItsHeatGaugeFromTheProtagonistsRecord) {
    Save();
    CProtagonistRecord* record = g_pSaveData->GetProtagonistRecord(kProtagonistCurrent);
    ASSERT_NE(record, nullptr);
    ASSERT_GT(record->maxHeat, 0.0f);
    for (FighterStatusRecord& b : CProtagonistRecord::s_detached) b.maxHeat = 0.0f;
    Player* p = MakePlayer();
    EXPECT_FLOAT_EQ(p->GetMaxHeat(), record->maxHeat);
    // A gauge of that size can be filled, so a heat action that asks for a full one can be offered.
    SetPlayerHeatFull(1);
    EXPECT_FLOAT_EQ(p->GetHeat(), record->maxHeat);
    // A block with a gauge of its own keeps it through a set-up.
    p->status->maxHeat = 9200.0f;
    p->OnSetup();
    EXPECT_FLOAT_EQ(p->GetMaxHeat(), 9200.0f);
}

}  // namespace player_heat_gauge
}  // namespace
