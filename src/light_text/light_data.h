// SLightData: one light of a light file, 240 bytes, in the layout the binary form stores (big-endian
// there) and the reader hands out (native order). Field names are the keys of the text form.
#pragma once

#include <cstdint>

// Light kinds: the kind of a file and of a record.
enum ELightKind : uint32_t {
    kLightDirect = 0,
    kLightPoint = 1,
    kLightScatter = 2,
    kLightAmbient = 3,
    kLightHemisphere = 4,
    kLightAnim = 5,
    kLightCapsule = 6,
    kLightUnknown = 7,
};

constexpr uint32_t kLightVersionCurrent = 16;       // "1.16"
constexpr uint32_t kLightVersionNone = 17;          // a fresh reader: no version seen
constexpr uint32_t kLightVersionUnknown = 0x7FFFFFFF;
constexpr uint32_t kLightRecordSize = 240;
constexpr uint32_t kLightMaxRecords = 1000;
constexpr uint32_t kLightBinaryHeaderSize = 28;
constexpr char kLightBinarySignature[8] = {'l', 'g', 't', '_', 'b', 'i', 'n', '\0'};

// ACTIVEFLAG bits.
constexpr uint32_t kLightActiveChara = 1;
constexpr uint32_t kLightActiveStage = 2;

struct SLightData {
    float pos[4];             // POS
    uint32_t lightKind;       // LIGHT_KIND
    uint8_t red, green, blue, alpha;
    uint32_t activeFlag;      // ACTIVEFLAG
    uint32_t lightId;         // LIGHTID
    uint32_t enable;          // ENABLE
    uint8_t ambientRed, ambientGreen, ambientBlue, ambientAlpha;
    float intensity;          // INTENSITY
    float decrease;           // DECREASE
    float radius;             // RADIUS
    uint32_t ambientMax;      // AMBIENT_MAX
    uint32_t plightKind;      // PLIGHT_KIND: 0 NORMAL, 1 PRE_LIGHT, 2 other
    uint32_t flag;            // FLAG
    uint32_t priority;        // PRIORITY
    uint32_t spotFlag;        // SPOTFLAG (also AREAFLAG)
    float rayleighDecrease;   // RAYLEIGH_DECREASE
    float mieDecrease;        // MIE_DECREASE
    float hg;                 // HG
    float albedo;             // ALBEDO
    float shadowDeep;         // SHADOW_DEEP
    float intensity2;         // INTENSITY2
    float pos1[4];            // POS1
    uint32_t spotAngle;       // SPOT_ANGLE
    uint32_t rotateY;         // ROTATE_Y
    char animLightName[32];   // ANIM_LIGHT_NAME
    uint8_t reserved0[16];
    char lightName[32];       // LIGHT_NAME
    uint8_t reserved1[36];
    uint32_t userData;        // USERDATA (binary form only)
};
static_assert(sizeof(SLightData) == kLightRecordSize, "a light record is 240 bytes");

// The byte offsets of the record's 32-bit numbers that the binary form stores big-endian.
constexpr uint32_t kLightSwappedWords[] = {0,  4,  8,  12, 24, 28, 32, 40, 44, 48, 52, 56,  60,  64,
                                           68, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116, 236};
