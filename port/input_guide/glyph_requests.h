// The button-prompt glyph requests the font and the sprites make: a text sign or an input action turned into
// the glyph of the active input device, and the glyph pixel size of a text or sprite size. Each request
// first sets the rectangle to the whole texture (0, 0, 1, 1), which tells the font that no atlas glyph was
// found. Minimal for now (subsystem 53, the atlas lookups): the atlas table and its texture holder are built
// at start-up, but the lookups that read them are not, so no request finds a glyph yet.
#pragma once

#include <cstdint>

#include "port/display_info_request.h"

namespace input_guide {

inline void ClearGlyphCell(float* u, float* v, float* du, float* dv) {
    *u = 0.0f;
    *v = 0.0f;
    *du = 1.0f;
    *dv = 1.0f;
}

}  // namespace input_guide

// A sign code of the text tags (context 4: the input service's current context).
inline bool FindSignGlyphCell(uint32_t, uint32_t*, float* u, float* v, float* du, float* dv, int32_t*, int32_t) {
    input_guide::ClearGlyphCell(u, v, du, dv);
    return false;
}
// An input action number.
inline bool FindActionGlyphCell(uint32_t, uint32_t*, float* u, float* v, float* du, float* dv, int32_t*, int32_t) {
    input_guide::ClearGlyphCell(u, v, du, dv);
    return false;
}
// A sprite's button code.
inline bool FindGlyphCell(uint32_t, uint32_t*, float* u, float* v, float* du, float* dv, int32_t*, int32_t) {
    input_guide::ClearGlyphCell(u, v, du, dv);
    return false;
}
// -1 for a size below 1; else the 2-D layer's screen scale (the display height over 720) times the size,
// plus 0.499 and truncated, and at least 24.
inline int32_t GlyphPixelSize(float size) {
    if (size < 1.0f) return -1;
    const float scale = Brix::display_size.height > 0.0f ? Brix::display_size.height / 720.0f : 1.0f;
    const int32_t pixels = static_cast<int32_t>(scale * size + 0.499f);
    return pixels < 24 ? 24 : pixels;
}
