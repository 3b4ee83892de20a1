// The headless kit's cue-sheet format (little-endian). A 32-byte header, then fixed cue records, a list of
// AISAC control name offsets and a string area:
//   0 magic "CUES"   4 version (1)   8 cue count   12 offset of the cue records
//   16 AISAC name count   20 offset of the AISAC name list (u32 string offsets)   24 offset of the strings
//   28 size of the strings
// Cue record (24 bytes): cue id, name (string offset, kCueNoName for none), length in milliseconds (0 =
// plays until stopped), category, first AISAC name index, AISAC name count. String offsets are relative to
// the string area and every string ends with a NUL inside it.
#pragma once

#include <cstdint>

namespace plat::sound {

constexpr uint32_t kCueSheetMagic = 0x53455543;  // "CUES"
constexpr uint32_t kCueSheetVersion = 1;
constexpr uint32_t kCueSheetHeaderSize = 32;
constexpr uint32_t kCueRecordSize = 24;
constexpr uint32_t kCueNoName = 0xFFFFFFFFu;

}  // namespace plat::sound
