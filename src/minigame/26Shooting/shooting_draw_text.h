// Text in the gallery's own glyph picture: one quad per byte, drawn into the current 2-D batch.
#pragma once

#include <cstdint>

namespace MGShooting {

// The texture rectangle (u0, v0, u1, v1) of a byte's glyph; bytes without a glyph get an empty cell.
void ShootingGlyphRect(uint8_t c, float* out);

// Quad k spans x = position.x + k advance .. + advance, y = position.y .. + height; 1 when drawn (an
// empty text draws nothing), 0 when the batch cannot be started.
int32_t MGShootingDrawText(const char* text, const float* position, uint32_t colour, float advance, float height);

}  // namespace MGShooting
