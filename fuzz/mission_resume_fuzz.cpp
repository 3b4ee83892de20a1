// Feeds arbitrary bytes to the resume-block reader as a game data record, at an offset taken from the first
// bytes: the reader must refuse blocks outside the record and bad pursuer counts, and a block it accepts is
// written back and read again unchanged. The bytes sit in an allocation of exactly their size: a read or
// write outside it or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/mission/mission_resume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) return 0;
    uint32_t offset;
    std::memcpy(&offset, data, 4);
    const size_t n = size - 4;
    std::unique_ptr<uint8_t[]> record(new uint8_t[n > 0 ? n : 1]);
    if (n > 0) std::memcpy(record.get(), data + 4, n);
    ResumeBlock block;
    if (!ReadResumeBlock(record.get(), n, offset, &block)) return 0;
    if (block.pursuerCount < 0 || block.pursuerCount > kResumeMaxPursuers) __builtin_trap();
    if (!WriteResumeBlock(record.get(), n, offset, block)) __builtin_trap();
    ResumeBlock again;
    if (!ReadResumeBlock(record.get(), n, offset, &again)) __builtin_trap();
    if (std::memcmp(&again.missionType, &block.missionType, 4) != 0 || again.pursuerCount != block.pursuerCount) __builtin_trap();
    return 0;
}
