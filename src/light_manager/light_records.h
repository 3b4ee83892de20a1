// The records of the light manager: the light parameter handed to a light slot, the point-light description
// and its three list records (bank and animated lights, one-shot lights, capsule lights), the per-thread
// light state (scattering or fog), cut-scene key entries and the sort entries of the visible lists.
#pragma once

#include <cstdint>

#include "engine/gs/light_constants.h"
#include "src/otl/link.h"

using SLightParam = vqd::SLightParam;

constexpr uint32_t kLightKindDirectional = 0;
constexpr uint32_t kLightKindPoint = 1;
constexpr uint32_t kLightKindHemisphere = 2;

// Point-light flags.
constexpr uint32_t kPointLightSpot = 0x80000000u;
constexpr uint32_t kPointLightVerticalSpot = 0x40000000u;
constexpr uint32_t kPointLightAnimated = 0x20000000u;
constexpr uint32_t kPointLightStartsDisabled = 0x10000000u;
constexpr uint32_t kPointLightAnimAtLoad = 0x00400000u;
// Mask bits: which draws a light reaches.
constexpr uint32_t kPointLightChara = 1;
constexpr uint32_t kPointLightStage = 2;

struct SLightPoint;

// The point-light description: the form in which callers, banks and animations pass a light, and the front
// of every point-light record.
struct SLightPointDesc {
    SLightParam light;     // kind 0 (the position is a direction) or 1, colour, radius, intensity, position
    uint32_t enabled;      // 0: ignored by the visible lists and binding
    uint32_t mask;         // bit 0 characters, bit 1 stage
    int32_t priority;      // smaller is more important
    uint32_t plightKind;   // 1 = pre-lit
    uint32_t flags;
    uint32_t spotAngle;    // full cone angle, 16-bit angle
    uint32_t spotYaw;      // cone direction, 16-bit angle
    uint32_t id;
    float radiusSq[4];
    int32_t animId;        // the animated light entity made for this light, -1 none
    char name[32];         // light-animation name
    uint8_t eventLight;    // lights characters during event lighting
    uint8_t spare;
    SLightPoint* animLink; // the animated-light record standing in for this light, or null
};

// A bank light or an animated-light record (from the manager's record pool).
struct SLightPoint {
    SLightPointDesc desc;
    otl::link<SLightPoint> node;
};

// A one-shot light's description: a point light, two fades and lifetime flags. Fade A drives the radius,
// fade B the intensity.
struct SOneshotPLightDesc {
    SLightPointDesc point;
    float fadeARate, fadeATarget;
    float fadeBRate, fadeBTarget;
    int32_t lifetime;
    uint32_t lifetimeFlags;  // bit 0 die when fade A ends, bit 1 when fade B ends, bit 2 past the lifetime
};

struct SOneshotPLight {
    SOneshotPLightDesc desc;
    otl::link<SOneshotPLight> node;
    uint32_t dead;
    uint32_t age;
};

// A capsule light's description: a lit segment from end A to end B.
struct SLightCapsuleDesc {
    float endA[4];
    float endB[4];
    float intensity;
    uint8_t colour[4];
    float radius;
    uint32_t coneA;  // cone angle at A (16-bit angle; 0 none)
    uint32_t coneB;
    uint32_t index;
    uint32_t enabled;
};

struct SLightCapsuleLink {
    SLightCapsuleDesc desc;
    float a[4];
    float axis[4];        // unit axis from A to B; zero when A equals B
    float bLength[4];     // B, with the segment length in the fourth lane
    float radiusSq[4];
    int32_t yawAB, yawBA;  // 16-bit angles
    otl::link<SLightCapsuleLink> node;
};

// One light-state entry: scattering (mode 1) or linear fog (mode 2); mode 0 is no fog.
struct SLightState {
    uint8_t colour[4];
    float intensity;  // fog: start distance
    float rayleigh;   // fog: end distance
    float mie;
    float g;
    float scale;
    int32_t mode;
};

struct SLightKeyEntry {
    uint64_t key[2];
    uint32_t index;  // bank light index
    uint8_t active;
    uint8_t pad[11];
};
static_assert(sizeof(SLightKeyEntry) == 32, "a key entry is 32 bytes");

struct SLightSortEntry {
    int32_t frontKey;  // first: the sort key
    int32_t backKey;
    uint16_t priority;  // the light's priority + 1
    uint16_t flagsHigh;
    const SLightPointDesc* light;
};

// What a slot's point-light binding last did.
struct SLightBinding {
    int32_t kind;  // 0 character, 1 stage
    int32_t idA, idB;
    int32_t count;
    int32_t valid;
};

// A light area of the stage's range checks: its kind (1-4) and the number it switches to.
struct SLightArea {
    int32_t kind;
    int32_t number;
};
