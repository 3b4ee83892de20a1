// The ball-path loader.
#include "src/minigame/11Roulette/roulette_file_locus.h"

#include "engine/base/heap_category.h"

namespace mng_roulette {

CRouletteFileLocus::CRouletteFileLocus(const char* path) : CFileBase(path, vqd::eHEAP_CATEGORY_READBUF, 0, 0) {}

void CRouletteFileLocus::OnLoaded(uint32_t loadedSize, int32_t loadResult, uint32_t) {
    if (loadResult != 1 || loadedSize < kRouletteLocusHeaderBytes || buffer == nullptr) return;
    header = static_cast<const uint8_t*>(buffer);
    records = header + kRouletteLocusHeaderBytes;
}

uint32_t CRouletteFileLocus::RecordCount() const {
    if (header == nullptr) return 0;
    return uint32_t(header[8]) << 24 | uint32_t(header[9]) << 16 | uint32_t(header[10]) << 8 | uint32_t(header[11]);
}

bool CRouletteFileLocus::HasPath() const {
    const uint64_t count = RecordCount();
    return header != nullptr && count >= kRouletteLocusRecordsNeeded &&
           uint64_t(size) >= kRouletteLocusHeaderBytes + count * kRouletteLocusRecordBytes;
}

}  // namespace mng_roulette
