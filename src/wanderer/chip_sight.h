// Small helpers the chips, the navigators and the path graph share: line-of-sight probes against the
// collision world (with one global probe height offset), 16-bit heading arithmetic, the choice of a chip's
// path group and the reading of hexadecimal ids written in data.
#pragma once

#include <cstdint>

class Entity;
class Human;
struct EntityVec4;

// The path-group id that stands for the path-group manager's default (first street) group.
constexpr uint32_t kDefaultPathGroupId = 0x7000000;
// Where a kind-0 placement payload keeps its path-group uid.
constexpr uint32_t kPlacementPathGroupOffset = 36;
constexpr float kClearSightLift = 0.5f;
constexpr float kClearSightShift = 0.25f;
constexpr uint32_t kSightCategory = 8;

// The offset added to the lift of every probe (0 at start).
void SetProbeHeightOffset(float offset);
float GetProbeHeightOffset();

// Non-zero when something of collision category n blocks the line from a to b, both raised by
// lift + the probe height offset. The points themselves are not changed.
int32_t IsLineBlocked(const EntityVec4& a, const EntityVec4& b, uint32_t category, float lift);
// 1 when the centre line and the lines shifted 0.25 to either side are all clear (lift 0.5, category 8).
int32_t HasClearSight(const EntityVec4& a, const EntityVec4& b);
int32_t HasClearSight(const EntityVec4& a, const EntityVec4& b, float shift);
// The line from the human to the target, category 8.
int32_t IsSightBlocked(Human* human, Entity* target, float lift);

// The heading of p - q in x and z minus a, as a signed 16-bit value.
int32_t SignedAngleTo(const EntityVec4& p, const EntityVec4& q, int32_t a);
int32_t AngleDiff16(int32_t a, int32_t b);
// SignedAngleTo clamped to +-limit.
int32_t AngleTowardClamped(const EntityVec4& p, const EntityVec4& q, int32_t a, int32_t limit);

// The heading of the bone the human's head look solver drives (the one the look chips aim): the 16-bit angle
// of the forward axis of that bone's world matrix, the pose brought up to date. The body heading when the
// human has no motion, no look solver or no matrix stack to compute on.
int32_t LookBoneHeading(Human* human);
// Bone n's world matrix, the pose brought up to date; false without a motion or a matrix stack.
bool UpdatedBoneMatrix(Human* human, int32_t bone, float out[16]);

// id unless 0; else the path-group uid of the human's placement payload (when it has one and it is not
// 0); else the default group id.
uint32_t ResolvePathGroupId(const Human* human, uint32_t id);
// The group entity: the default street group for the default id, else the entity of that id.
Entity* FindPathGroupForChip(const Human* human, uint32_t id);

// Hexadecimal text to a number: digits and a-f/A-F count, any other character counts as 0; wraps at 32 bits.
uint32_t ParseHexId(const char* text);
