// The play statistics of the game data that the records list shows, read from the record: the continue
// tally, the completion record's tallies of passers-by knocked down and weapons broken, the heat-action
// finishes of the protagonist being played and the distance walked. All zero without save data.
#pragma once

#include <cstdint>

#include "src/save_data/save_data.h"

struct GameDataStats {
    uint32_t continues = 0;
    uint8_t knockDowns = 0;
    uint8_t weaponsBroken = 0;
    uint8_t heatFinishes = 0;
    float distance = 0.0f;  // metres
};

inline GameDataStats GetGameDataStats(const CSaveData* data) {
    GameDataStats s;
    if (data == nullptr) return s;
    const uint8_t* completion = data->Record() + game_data::kCompletionAt;
    s.continues = uint32_t(data->GetTally(game_data::kTallyContinues));
    s.knockDowns = completion[game_data::kCollisionTallyAt];
    s.weaponsBroken = completion[game_data::kFlaggedObjectTallyAt];
    s.heatFinishes = uint8_t(data->GetHeatFinishes());
    s.distance = data->GetOdometer();
    return s;
}
