// The particle element of an effect file as the timelines hand it over (native order): the effect id at 4,
// the flag word at 8, the first override value at 12, three rotation rows at 16, 32 and 48, the offset at
// 64, the second override value at 80, the scale at 84-92, the distance at 96 and the height at 100.
#pragma once

#include <cstddef>
#include <cstdint>

// Element flags.
constexpr uint32_t kPtcElemFollowPosition = 0x1;   // follow the parent position, test the ground every frame
constexpr uint32_t kPtcElemFollowRotation = 0x2;
constexpr uint32_t kPtcElemKeepRotation = 0x4;     // keep the current matrix's rotation when placed
constexpr uint32_t kPtcElemTurnOffset = 0x8;       // turn the offset by the parent rotation
constexpr uint32_t kPtcElemOverride = 0x10;
constexpr uint32_t kPtcElemForceFar = 0x20;
constexpr uint32_t kPtcElemNeverFar = 0x40;
constexpr uint32_t kPtcElemForceLate = 0x80;
constexpr uint32_t kPtcElemNeverLate = 0x100;
constexpr uint32_t kPtcElemAlongZ = 0x200;         // with 0x400: at the distance along the parent's Z axis
constexpr uint32_t kPtcElemNegateOffset = 0x400;   // negate the offset and follow the parent position
constexpr uint32_t kPtcElemFixedHeight = 0x800;
constexpr uint32_t kPtcElemSnapGround = 0x1000;
constexpr uint32_t kPtcElemNeverCulled = 0x4000;

constexpr size_t kPtcElementHead = 12;       // type word, id, flags
constexpr size_t kPtcElementPlacement = 104; // through the height
constexpr size_t kPtcElementOverrideFirst = 12;
constexpr size_t kPtcElementOverrideSecond = 80;

struct PtcEffectElement {
    int32_t effectId = -1;
    uint32_t flags = 0;
    float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float offset[4] = {};
    float scale[3] = {1, 1, 1};
    float distance = 0.0f;
    float height = 0.0f;
    // The pair flag 0x10 hands to the instance's parameter override.
    float overridePair[2] = {};
};

// Reads an element of `size` bytes: false for data shorter than its head (id and flags). The placement
// fields are read only when the data holds them; otherwise they keep their neutral values (identity rows,
// no offset, unit scale).
bool PtcReadEffectElement(const uint8_t* data, size_t size, PtcEffectElement* out);

// A recorded particle entity as its placement payload holds it: the position (three floats at 0), the
// 16-bit angle (low half of the word at 12), and two self-relative offsets (each counted from its own
// field) at 16 to the effect id and at 20 to the three-float offset block.
struct PtcRecordedEntity {
    int32_t effectId = -1;
    float offset[3] = {};
    float position[3] = {};
    int32_t angle = 0;
};
constexpr size_t kPtcRecordedEntityHead = 24;
// False when the payload is shorter than its head or an offset leads outside it.
bool PtcReadRecordedEntity(const uint8_t* payload, size_t size, PtcRecordedEntity* out);
