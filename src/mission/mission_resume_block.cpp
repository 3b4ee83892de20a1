// Reading and writing the resume block's bytes, bounds-checked against the record that holds it.
#include <cstring>

#include "src/mission/mission_resume.h"

namespace {

// Byte offsets inside the 116-byte block. Bytes 36-47 and 72-79 belong to no field: reading skips
// them and writing leaves them alone. The last field ends at 112 + 4 = 116, the block size.
constexpr size_t kAtPosition = 0, kAtHeading = 16, kAtType = 20, kAtStage = 24, kAtScenario = 28, kAtMode = 32,
                 kAtCamera = 48, kAtCameraValid = 64, kAtSecondScenario = 68, kAtPursuers = 80, kAtPursuerCount = 112;

// T must be 4 bytes wide. Assembling the word from single bytes gives the same value on any host
// byte order and needs no alignment of p; the bytes 00 00 80 3F become 0x3F800000, which is 1.0 as
// a float.
template <class T>
T ReadLe(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    T out;
    std::memcpy(&out, &v, 4);
    return out;
}

template <class T>
void WriteLe(uint8_t* p, T value) {
    uint32_t v;
    std::memcpy(&v, &value, 4);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The offset is compared first so that the unsigned size - offset cannot wrap. In a 200-byte
// record offset 84 fits, with 116 bytes left, and 85 does not.
bool BlockFits(size_t size, size_t offset) { return offset <= size && size - offset >= kResumeBlockBytes; }

}  // namespace

bool ReadResumeBlock(const uint8_t* record, size_t size, size_t offset, ResumeBlock* out) {
    if (record == nullptr || out == nullptr || !BlockFits(size, offset)) return false;
    const uint8_t* b = record + offset;
    // Filled locally, so that a refused block leaves the caller's copy untouched.
    ResumeBlock r;
    for (int i = 0; i < 4; ++i) r.position[i] = ReadLe<float>(b + kAtPosition + 4 * i);
    r.heading = ReadLe<int32_t>(b + kAtHeading);
    r.missionType = ReadLe<int32_t>(b + kAtType);
    r.stageId = ReadLe<int32_t>(b + kAtStage);
    r.scenarioId = ReadLe<int32_t>(b + kAtScenario);
    r.storeMode = ReadLe<int32_t>(b + kAtMode);
    for (int i = 0; i < 4; ++i) r.camera[i] = ReadLe<float>(b + kAtCamera + 4 * i);
    r.cameraValid = ReadLe<int32_t>(b + kAtCameraValid);
    r.secondScenarioId = ReadLe<int32_t>(b + kAtSecondScenario);
    for (int p = 0; p < kResumeMaxPursuers; ++p)
        for (int i = 0; i < 4; ++i) r.pursuers[p][i] = ReadLe<float>(b + kAtPursuers + 16 * p + 4 * i);
    r.pursuerCount = ReadLe<int32_t>(b + kAtPursuerCount);
    // LoadResumePoint loops up to this count over an array of two pursuers, so a larger value must
    // not get through.
    if (r.pursuerCount < 0 || r.pursuerCount > kResumeMaxPursuers) return false;
    *out = r;
    return true;
}

bool WriteResumeBlock(uint8_t* record, size_t size, size_t offset, const ResumeBlock& r) {
    if (record == nullptr || !BlockFits(size, offset)) return false;
    uint8_t* b = record + offset;
    for (int i = 0; i < 4; ++i) WriteLe(b + kAtPosition + 4 * i, r.position[i]);
    WriteLe(b + kAtHeading, r.heading);
    WriteLe(b + kAtType, r.missionType);
    WriteLe(b + kAtStage, r.stageId);
    WriteLe(b + kAtScenario, r.scenarioId);
    WriteLe(b + kAtMode, r.storeMode);
    for (int i = 0; i < 4; ++i) WriteLe(b + kAtCamera + 4 * i, r.camera[i]);
    WriteLe(b + kAtCameraValid, r.cameraValid);
    WriteLe(b + kAtSecondScenario, r.secondScenarioId);
    for (int p = 0; p < kResumeMaxPursuers; ++p)
        for (int i = 0; i < 4; ++i) WriteLe(b + kAtPursuers + 16 * p + 4 * i, r.pursuers[p][i]);
    WriteLe(b + kAtPursuerCount, r.pursuerCount);
    return true;
}

