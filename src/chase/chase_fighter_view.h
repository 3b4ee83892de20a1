// What the chase routing reads of a fighter: its position and heading, its opponent, its collision radius,
// the chase status bits and its anchor on the chase path (its position and the path edge it runs on, the edge
// between its control's current and next node).
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

class Fighter;

struct ChasePathAnchor {
    float position[4] = {};
    uint32_t edgeId = 0;  // 0 when the fighter is on no edge
};

// The fighter in the opponent slot, null when there is none (or it is not live).
Fighter* ChaseOpponentOf(const Fighter* f);
// Chase status bit 28: the fighter was given one of the chase slots (routes avoid every other fighter).
bool ChaseHasChaseSlot(const Fighter* f);
float ChaseCollisionRadius(const Fighter* f);
ct::vec4 ChaseFighterPosition(const Fighter* f);
ChasePathAnchor ChaseFighterAnchor(Fighter* f);
