// The encounter data a gang member's placement record carries: whether its placement action list holds an
// entry that keeps the member's encounter mode from changing.
#pragma once

struct PlacementRecord;

// Whether the owner's placement action list has an entry with the no-mode-change bit. Every offset and
// the count are checked against the record's bytes; a zero or bad offset means "no list".
bool EncountHasNoModeChangeEntry(const PlacementRecord* record);
