// Writes caption record files (little-endian, the only byte order the format has) for tests, fuzz seeds and
// the generated data tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/hud/caption_records.h"

namespace zelk_test {

std::string write_caption_records(const std::vector<BattleCaptionRecord>& records);

// Offsets of header fields, for tests that damage a file.
constexpr size_t kCaptionFileSizeOffset = 8;
constexpr size_t kCaptionCountOffset = 12;
constexpr size_t kCaptionRecordsOffset = 16;
constexpr size_t kCaptionStringsOffset = 20;

}  // namespace zelk_test
