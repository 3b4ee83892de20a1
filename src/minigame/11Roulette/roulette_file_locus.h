// The loader of the recorded ball path "data/minigame/roulette/locus.bin": a 16-byte big-endian header whose
// word 2 is the record count, then 32-byte records of a position and a velocity.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

namespace mng_roulette {

constexpr const char* kRouletteLocusPath = "data/minigame/roulette/locus.bin";
constexpr uint32_t kRouletteLocusHeaderBytes = 16;
constexpr uint32_t kRouletteLocusRecordBytes = 32;
// The table spin and the simulation spin meet at path frame 2999: a shorter path cannot give the result.
constexpr uint32_t kRouletteLocusRecordsNeeded = 3000;

class CRouletteFileLocus : public CFileBase {
public:
    explicit CRouletteFileLocus(const char* path);
    // Minimal for now: keeps the buffer as it came; the conversion of the records comes with the ball-path
    // loader.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The record count of the header, 0 without a header. Minimal for now: read from the unconverted
    // big-endian header; it reads machine order once the loader converts the buffer in place.
    uint32_t RecordCount() const;
    // The path can be played: a header whose count is at least 3000, and the file really holds those records.
    bool HasPath() const;

    const uint8_t* header = nullptr;
    const uint8_t* records = nullptr;
};

}  // namespace mng_roulette
