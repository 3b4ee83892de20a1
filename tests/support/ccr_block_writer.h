// Writes the stage's colour-correction blocks as the stage data holds them: big-endian words, either a bare
// 284-byte body or a 16-byte header (word 2 the version) and a 308-byte (version 1) or 316-byte (version 2)
// body, the body being the colour-correction record from its second word on.
#pragma once

#include <cstdint>
#include <vector>

#include "src/effect/screen_effect_params.h"

namespace zelk_test {

struct CcrBlock {
    ColorCorrectParams params;
    uint32_t headerWords[4] = {0, 0, 0, 0};  // word 2 is replaced by the version
};

// version 0 writes the bare 284-byte body; 1 and 2 a header and their bodies; any other version a header
// naming it and a 316-byte body.
std::vector<uint8_t> WriteCcrBlock(const CcrBlock& block, uint32_t version);

}  // namespace zelk_test
