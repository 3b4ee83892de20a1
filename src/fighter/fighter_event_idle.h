// Stopping a fighter in place for an event: sets its event-hold bit, resets its motion and enters fighter
// state 4 (a non-zero flag also puts the player in its talk pose). The fighter's own states give no event
// idle (their state 4 is the knock-down) and no event-hold bit, so the request is only counted on this
// record for the callers and tests to see.
#pragma once

#include <cstdint>
#include <unordered_map>

class Fighter;

struct FighterEventIdleRecord {
    int32_t requests = 0;
    int32_t lastFlag = 0;
};

inline std::unordered_map<const Fighter*, FighterEventIdleRecord>& FighterEventIdleStandIn() {
    static std::unordered_map<const Fighter*, FighterEventIdleRecord> records;
    return records;
}

inline void FighterEnterEventIdle(Fighter* fighter, int32_t flag) {
    if (fighter == nullptr) return;
    FighterEventIdleRecord& r = FighterEventIdleStandIn()[fighter];
    ++r.requests;
    r.lastFlag = flag;
}
