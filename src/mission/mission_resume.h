// The resume block of the game data: the return point stored in the save file (116 bytes, little-endian)
// and brought back when a saved game is continued.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kResumeBlockBytes = 116;
constexpr int32_t kResumeMaxPursuers = 2;

struct ResumeBlock {
    float position[4] = {};
    int32_t heading = 0;
    int32_t missionType = 0;
    int32_t stageId = 0;
    int32_t scenarioId = 0;
    int32_t storeMode = 0;
    float camera[4] = {};
    int32_t cameraValid = 0;
    int32_t secondScenarioId = 0;
    float pursuers[kResumeMaxPursuers][4] = {};
    int32_t pursuerCount = 0;
};

// Reads the block at offset of a record of size bytes; false (out untouched) when the block does not lie
// inside the record or its pursuer count is outside 0-2.
bool ReadResumeBlock(const uint8_t* record, size_t size, size_t offset, ResumeBlock* out);
// Writes the block's fields at offset (the bytes the block does not own are left as they are); false when
// the block does not fit.
bool WriteResumeBlock(uint8_t* record, size_t size, size_t offset, const ResumeBlock& block);

class CMission;
// Stores the return point into the game data's resume block.
void StoreResumePoint(const CMission* mission, int32_t mode);
// Brings the return point back from the resume block; the resumed type, or 0 when the block is refused.
int32_t LoadResumePoint(const CMission* mission, int32_t keepCaption);
