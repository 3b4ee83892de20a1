// Writes the game data's resume block (116 bytes, little-endian: the only byte order the block has) for
// tests and fuzz seeds, and places it inside a game data image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/mission/mission_resume.h"

namespace zelk_test {

// The block's bytes; the bytes it does not own (36-47, 72-79) are filled with fill.
std::vector<uint8_t> write_resume_block(const ResumeBlock& block, uint8_t fill = 0);
// Copies the block into an image at offset; false when it does not fit.
bool place_resume_block(uint8_t* image, size_t imageSize, size_t offset, const std::vector<uint8_t>& block);

constexpr size_t kResumeTypeOffset = 20;
constexpr size_t kResumePursuerCountOffset = 112;

}  // namespace zelk_test
