// The headless kit's stream-file format (little-endian): a 20-byte header, then the sample data, which
// the kit does not read (nothing is heard):
//   0 magic "STRM"   4 version (1)   8 channel count (1-8)   12 sampling rate (1-192,000)
//   16 length in samples per channel (0 = plays until stopped)
#pragma once

#include <cstdint>

namespace plat::sound {

constexpr uint32_t kStreamFileMagic = 0x4D525453;  // "STRM"
constexpr uint32_t kStreamFileVersion = 1;
constexpr uint32_t kStreamFileHeaderSize = 20;
constexpr uint32_t kStreamFileMaxChannels = 8;
constexpr uint32_t kStreamFileMaxRate = 192000;

}  // namespace plat::sound
