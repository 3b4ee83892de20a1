// The switch entries of a placement record: per variant a list of coded entries, of which code 55 is the
// on/off switch that path edges read. Minimal for now: records carry no switch entries yet.
#pragma once

#include <cstdint>

struct PlacementRecord;

constexpr uint32_t kPlacementSwitchCode = 55;

// The switch byte of the record's current variant, or null when it has no such entry.
inline const uint8_t* FindPlacementSwitch(const PlacementRecord* /*record*/) { return nullptr; }
