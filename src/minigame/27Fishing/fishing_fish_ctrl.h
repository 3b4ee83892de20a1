// The fish of the fishing spot: placement per visit, the biter choice, the bite timer and the hooked fish.
// Minimal for now: only what the game's flow reads (the chosen kind and size of a catch, the character and
// time band it is told) is kept.
#pragma once

#include <cstdint>

class CFishingFishFile;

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

    const CFishingFishFile* table = nullptr;
    int32_t timeBand = 2;
    int32_t character = 0;
    // The kind and size (centimetres) of the fish that was landed.
    int32_t chosenKind = 0;
    int32_t catchSize = 0;
    int32_t bindCalls = 0, setupCalls = 0, resetCalls = 0;
};
