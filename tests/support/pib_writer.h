// Builds "pib" particle body members in memory for tests (big-endian, as stored): a 16-byte prefix, the
// body header and the emitter and source records. Counts and sizes can be overridden to make bad data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct PibEmitter {
    uint32_t flagWord = 1;  // bit 0 enabled, bits 6-31 emitter flags << 6
    int32_t shaderIndex = 0;
    int32_t stateIndex = 0;
    uint8_t blendIndex = 0;
    uint8_t geomKind = 0;
    uint8_t compositeBlendIndex = 0;
    float pixelParams[3] = {};
    float boxCentre[3] = {};
    float halfExtents[3] = {};
    int32_t vertexCount = 0;
    int32_t echoCount = 0;
    float echoAlphaBase = 0, echoAlphaStep = 0;
    int32_t echoInterval = 0;
    float softDepth = -1.0f;
    int32_t compositeStateIndex = 0;
    float compositeA[4] = {};
    uint8_t compositeColour[4] = {};
    float compositeB[3] = {};
    float params[17][4] = {};
    std::string embedded;                 // embedded texture file image
    std::vector<std::string> names[3];    // the three texture name lists
    int64_t embeddedSizeOverride = -1;    // the size word written, when not -1
    // The source record.
    int32_t instanceCount = 0;
    int64_t instanceCountOverride = INT64_MIN;  // the count word written, when set
    std::vector<uint32_t> geometryWords;  // v x g / 4 words (written big-endian)
    std::vector<uint32_t> instanceWords;  // n x s / 4 words (written big-endian)
};

struct PibBody {
    int32_t id = 1;
    int64_t emitterCountOverride = -1;
    int32_t endTime = 0;
    int32_t phaseOffset = 0;
    float speed = 1.0f;
    float depthShiftDistance = 0.0f;
    int32_t lightSelector = 0;
    uint8_t lightColour[4] = {};  // byte 3 (header byte 31) 0: no light
    float lightIntensity = 0, lightRadius = 0, lightTime = 0;
    uint32_t headerFlags = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    float windSpeedMin = 0, windSpeedMax = 0;
    int32_t windSpeedPeriod = 0;
    float windRateMin = 0, windRateMax = 0;
    int32_t windRatePeriod = 0;
    float delayMin = 0, delayMax = 0, farFadeLength = 0, farFadeStart = 0, nearFadeLength = 0, nearFadeStart = 0;
    std::vector<PibEmitter> emitters;
};

// The emitter record alone (388 + s + 3 + 32 x names bytes).
std::string write_pib_emitter(const PibEmitter& e);
// The source record alone.
std::string write_pib_source(const PibEmitter& e);
// The whole member.
std::string write_pib(const PibBody& body);

// Big-endian word access for tests that patch the bytes.
void pib_put_be32(std::string& bytes, size_t offset, uint32_t value);
uint32_t pib_get_be32(const std::string& bytes, size_t offset);
uint32_t pib_float_bits(float f);

}  // namespace zelk_test
