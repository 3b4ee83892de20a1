// The headless movie kit's file format (little-endian): a 24-byte header, then the frames, each its three
// 8-bit planes one after the other: Y (width x height), U and V (width / 2 x height / 2 each), rows packed.
//   0 magic "MOVI"   4 version (1)   8 width   12 height (both even, 2-4,096)
//   16 frame rate in thousandths of a frame a second (1-240,000)   20 frame count (1-1,000,000)
#pragma once

#include <cstdint>

namespace plat::sound {

constexpr uint32_t kMovieFileMagic = 0x49564F4D;  // "MOVI"
constexpr uint32_t kMovieFileVersion = 1;
constexpr uint32_t kMovieFileHeaderSize = 24;
constexpr uint32_t kMovieMaxSide = 4096;
constexpr uint32_t kMovieMaxRate = 240000;
constexpr uint32_t kMovieMaxFrames = 1000000;

}  // namespace plat::sound
