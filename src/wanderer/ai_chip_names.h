// The chip names that data may use (62, numbered 0-61, each also the kind code of its chip), the lookups
// between names and numbers, and the creation of a named chip by its number.
#pragma once

#include <cstdint>

class AIChip;

constexpr int32_t kAIChipNameCount = 62;
// The answer of a lookup for a name that is not in the table.
constexpr int32_t kAIChipNoName = -1;

// The name's number (byte-wise, case-sensitive), or kAIChipNoName.
int32_t AIChipNameLookup(const char* name);
// The name of a number 0-61; null for any other number.
const char* AIChipNameOf(int32_t number);
// The creation type of a name number (the same number); -1 outside 0-61.
int32_t AIChipCreationType(int32_t number);

// Creates the chip of a named kind (0-61) for the current owner, with the kind's defaults and no set-up;
// null for another number or when the pool is exhausted.
AIChip* CreateAIChip(int32_t kind);
