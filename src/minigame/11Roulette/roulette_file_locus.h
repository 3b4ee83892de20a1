// The loader of the recorded ball path "data/minigame/roulette/locus.bin": a 16-byte big-endian header whose
// word 2 is the record count, then 32-byte records of a position and a velocity (four floats each). The
// loader turns the whole buffer into machine order in place, once.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"
#include "src/minigame/11Roulette/roulette_collision.h"

namespace mng_roulette {

constexpr const char* kRouletteLocusPath = "data/minigame/roulette/locus.bin";
constexpr uint32_t kRouletteLocusHeaderBytes = 16;
constexpr uint32_t kRouletteLocusRecordBytes = 32;
// The table spin and the simulation spin meet at path frame 2999: a shorter path cannot give the result.
constexpr uint32_t kRouletteLocusRecordsNeeded = 3000;

// One frame of the recorded flight (metres, metres per frame; table frame, y up).
struct RouletteLocusRecord {
    RVec position;
    RVec velocity;
};
static_assert(sizeof(RouletteLocusRecord) == kRouletteLocusRecordBytes);

class CRouletteFileLocus : public CFileBase {
public:
    explicit CRouletteFileLocus(const char* path);
    // Converts the header and the records the buffer really holds. A buffer under 16 bytes is refused; a
    // count beyond the bytes present is cut to the records present (reported), so nobody reads past them.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The usable record count, 0 without a header.
    uint32_t RecordCount() const;
    // The count the header gave, before it was cut to the bytes present.
    uint32_t DeclaredCount() const { return declaredCount; }
    // The path can be played: a header whose count is at least 3000, and the file really holds those records.
    bool HasPath() const;
    // Record n in machine order; a zero record past the end or without data.
    RouletteLocusRecord Record(uint32_t n) const;

    uint8_t* header = nullptr;
    uint8_t* records = nullptr;

private:
    uint32_t declaredCount = 0;
};

}  // namespace mng_roulette
