// A wake-trail emitter of the sea: whatever moves on the water (the boats of the chase, the fishing lure)
// keeps one, and the sea drops foam rings behind it as it moves (MGBCSea, src/minigame/32BoatChase/mgbc_sea.h):
// its id, its distance accumulator and the point it was last put at.
#pragma once

#include <cstdint>

struct BcSeaTrail {
    // Every emitter gets the next id of one counter shared by all of them (the first is 1); the sea tells the
    // rings of one emitter from another's by it.
    BcSeaTrail() : id(++Counter()) { ++Live(); }
    ~BcSeaTrail() { --Live(); }
    BcSeaTrail(const BcSeaTrail&) = delete;
    BcSeaTrail& operator=(const BcSeaTrail&) = delete;

    static uint32_t& Counter() {
        static uint32_t counter = 0;
        return counter;
    }
    // Emitters in existence; an owner that lets one go without deleting it shows here.
    static int32_t& Live() {
        static int32_t live = 0;
        return live;
    }

    uint32_t id;
    float accumulator = 0.0f;
    float lastPoint[4] = {};
};
