// The ball-path loader.
#include "src/minigame/11Roulette/roulette_file_locus.h"

#include <cstring>

#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"

namespace mng_roulette {

namespace {
namespace roulette_file_locus {

// The four bytes at p from big-endian to machine order, in place.
void SwapWord(uint8_t* p) {
    // The bytes 00 00 0B B8 become 0x0BB8, 3000, whatever the machine's own order, and memcpy
    // stores the result without needing p aligned. On a little-endian machine a second call would
    // undo the first, so each word must pass through here exactly once.
    const uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    std::memcpy(p, &v, 4);
}

uint32_t Word(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace roulette_file_locus
}  // namespace

using namespace roulette_file_locus;

CRouletteFileLocus::CRouletteFileLocus(const char* path) : CFileBase(path, vqd::eHEAP_CATEGORY_READBUF, 0, 0) {}

void CRouletteFileLocus::OnLoaded(uint32_t loadedSize, int32_t loadResult, uint32_t) {
    // An early return leaves header null, so RecordCount gives 0 and HasPath is false.
    if (loadResult != 1 || loadedSize == 0 || buffer == nullptr) return;
    if (loadedSize < kRouletteLocusHeaderBytes) {
        vqd::debug_print("CRouletteFileLocus: %s refused: %u bytes hold no header\n", path, loadedSize);
        return;
    }
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    SwapWord(bytes + 8);
    SwapWord(bytes + 0);
    SwapWord(bytes + 4);
    SwapWord(bytes + 12);
    declaredCount = Word(bytes + 8);
    // Only whole records count: 96016 bytes hold 3000, one byte less holds 2999 and HasPath fails.
    // The size check above keeps the subtraction from wrapping.
    const uint32_t held = (loadedSize - kRouletteLocusHeaderBytes) / kRouletteLocusRecordBytes;
    if (declaredCount > held) {
        vqd::debug_print("CRouletteFileLocus: %s holds %u of its %u records\n", path, held, declaredCount);
        // Written in machine order, since this word is already swapped. RecordCount reads it from
        // here, so the cut must come before the loop below takes its bound.
        std::memcpy(bytes + 8, &held, 4);
    }
    header = bytes;
    records = bytes + kRouletteLocusHeaderBytes;
    const uint32_t count = RecordCount();
    for (uint64_t w = 0; w < uint64_t(count) * (kRouletteLocusRecordBytes / 4); ++w) SwapWord(records + 4 * w);
}

uint32_t CRouletteFileLocus::RecordCount() const { return header == nullptr ? 0 : Word(header + 8); }

bool CRouletteFileLocus::HasPath() const { return header != nullptr && RecordCount() >= kRouletteLocusRecordsNeeded; }

RouletteLocusRecord CRouletteFileLocus::Record(uint32_t n) const {
    RouletteLocusRecord r;
    if (records == nullptr || n >= RecordCount()) return r;
    std::memcpy(&r, records + uint64_t(n) * kRouletteLocusRecordBytes, sizeof r);
    return r;
}

}  // namespace mng_roulette
