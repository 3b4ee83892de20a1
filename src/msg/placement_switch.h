// The switch entries of a placement record: per variant a list of coded entries, of which code 55 is the
// on/off switch that path edges read. The placement records as the game builds them carry no coded entry
// lists (their layout is not known here), so no record has a switch: path edges keep their closed bit.
#pragma once

#include <cstdint>

struct PlacementRecord;

constexpr uint32_t kPlacementSwitchCode = 55;

// The switch byte of the record's current variant, or null when it has no such entry.
inline const uint8_t* FindPlacementSwitch(const PlacementRecord* /*record*/) { return nullptr; }
