/*
 * Mirrors the save block's disciples into the shared training state. The records are a snapshot,
 * so a later change to the block shows only after another sync.
 */
#include "src/colosseum/fighter_training.h"

#include "src/save_data/farm_save_block.h"
#include "src/save_data/game_records.h"

void SyncTrainingRecords() {
    const FarmSaveBlock block = GetFarmSaveBlock();
    if (!block.IsValid()) return;
    FighterTrainingState& s = GetFighterTrainingState();
    const int32_t current = block.ResolveDisciple(farm_block::kCurrent);
    // An unresolved disciple becomes 0, so GetTrainingRecord(5) still finds a record.
    s.current = current >= 0 ? current : 0;
    for (int32_t d = 0; d < FighterTrainingState::kDisciples; ++d) {
        TrainingStats& r = s.records[d];
        r.a = uint8_t(block.GetWord(d, kFdStatA));
        r.b = uint8_t(block.GetWord(d, kFdStatB));
        r.c = uint8_t(block.GetWord(d, kFdStatC));
        r.condition = uint8_t(block.GetWord(d, kFdCondition));
        r.second = uint8_t(block.GetWord(d, kFdMorale));
        r.maxHp = uint16_t(block.GetWord(d, kFdHpMax));
        r.hp = uint16_t(block.GetWord(d, kFdHp));
        // Win counts shrink to 0 or 1; entry 15 has no word here and is cleared.
        for (int32_t k = 0; k < 15; ++k) r.kindEntries[k] = block.GetWord(d, kFdOpponentWins0 + k) != 0 ? 1 : 0;
        r.kindEntries[15] = 0;
    }
}

void DecayTrainingRecords() {
    if (uint8_t* farm = GetFarmSaveBlock().Data()) ApplyDecline(farm);
    SyncTrainingRecords();
}
