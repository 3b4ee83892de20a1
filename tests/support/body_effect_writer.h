// Builds the timeline records of the body, flash and shock-wave effects for tests (little-endian, the only
// byte order of these records): an element's kind data (the type id, then parameter words 1, 2, ...), and a
// data block (record count, 8-byte entries holding each record's offset from the count word, the records,
// each behind a 4-byte header word) with the two shock-wave records. Counts and offsets can be overridden
// for malformed blocks.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelk_test {

using Bytes = std::vector<uint8_t>;

// A float's bits as a parameter word.
uint32_t FloatWord(float value);

// Kind data: the type id followed by the words.
Bytes EffectKindData(int32_t type, const std::vector<uint32_t>& words);

struct ShockWaveParamSpec {
    int32_t shape = 0;
    int32_t drawKind = 0;
    float life = 10.0f, radius = 1.0f, growth = 0.5f, width = 0.25f, valueA = 1.0f, valueB = 0.5f;
    float planeScale = 1.0f, planeOffset = 0.0f;
    int32_t vectorFlag = 1;
    std::array<float, 3> vector{1.0f, 1.0f, 1.0f};
};
struct ShockWavePlacementSpec {
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> direction{0, 0, 0};
    std::array<float, 3> direction2{0, 0, 0};
    float range = 0.0f;
};
Bytes ShockWaveParamRecord(const ShockWaveParamSpec& spec);        // 56 bytes
Bytes ShockWavePlacementRecord(const ShockWavePlacementSpec& spec);  // 40 bytes

struct EffectDataBlockSpec {
    std::vector<Bytes> records;
    int64_t countOverride = -1;
    std::vector<int64_t> offsetOverrides;  // per entry; -1 keeps the written offset
};
Bytes EffectDataBlock(const EffectDataBlockSpec& spec);
// The block of the two shock-wave records.
Bytes ShockWaveBlock(const ShockWaveParamSpec& param, const ShockWavePlacementSpec& placement);

}  // namespace zelk_test
