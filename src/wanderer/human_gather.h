// The radius gathers of the wanderer manager: the humans of the entity registry's spatial tree that stand
// within a radius of a point, appended to the manager's scratch list; and the walk that shows or hides
// the humans of a stretch of a manager list.
#pragma once

#include <cstdint>

#include "src/wanderer/human_list.h"

// The human's wanderer state: the list index of its first manager link.
constexpr int32_t kWandererStatePlaced = 3;
constexpr uint32_t kHumanPairingBits = 0x240;
constexpr int32_t kAIChipWanderingKind = 3;

// Each returns the scratch list; a human whose gather link is still in use is skipped (reported).
HumanList* GatherHumansInRadius(HumanList* scratch, const float* position, float radius);
HumanList* GatherPlacedOrPairedHumansInRadius(HumanList* scratch, const float* position, float radius);
HumanList* GatherWanderingHumansInRadius(HumanList* scratch, const float* position, float radius);

// Shows (flag non-zero) or hides each human from *current up to end that is not exempt; *current ends at
// end. A human the calls relinked into another list before the walk reached it ends the walk there.
uint8_t SetRangeVisibility(HumanListLink** current, HumanListLink* end, uint8_t flag);

// The exemption bit of a human's placement record (0 without a record or when the record is malformed).
int32_t IsVisibilityExempt(const Human* human);
struct PlacementRecord;
// The same bit read from a placement record itself (0 for null or a malformed record).
int32_t IsRecordHeatExempt(const PlacementRecord* record);
