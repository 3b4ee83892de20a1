// The fish of the fishing spot: placement per visit, the biter choice, the bite timer and the hooked fish.
// Minimal for now: only what the game's flow reads (the chosen kind and size of a catch, the character and
// time band it is told) is kept.
#pragma once

#include <cstdint>

#include "src/minigame/27Fishing/fishing_tables.h"

class CFishingFishCtrl {
public:
    CFishingFishCtrl() = default;
    void Bind() { ++bindCalls; }
    void Setup(const CFishingFishFile* fish) {
        table = fish;
        ++setupCalls;
    }
    void Reset(const CFishingFishFile* fish) {
        table = fish;
        ++resetCalls;
    }

    // Row n of the fish table it was set up with (140-byte rows after the 16-byte header); null until the
    // table has arrived. Callers stay below the table's row count.
    const FishingFishRow* GetFishRow(uint32_t n) const { return table != nullptr ? table->Row(n) : nullptr; }

    const CFishingFishFile* table = nullptr;
    int32_t timeBand = 2;
    int32_t character = 0;
    // The kind and size (centimetres) of the fish that was landed.
    int32_t chosenKind = 0;
    int32_t catchSize = 0;
    int32_t bindCalls = 0, setupCalls = 0, resetCalls = 0;
};
