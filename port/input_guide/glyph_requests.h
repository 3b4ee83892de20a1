// The button-prompt glyph requests the font and the sprites make: a text sign, an input action, a sprite's
// button code or a pad button turned into the glyph of the key or button bound on the active input device,
// and the glyph pixel size of a text or sprite size. Each request first sets the rectangle to the whole
// texture (0, 0, 1, 1), which tells the font that no atlas glyph was found.
#pragma once

#include <cstdint>

#include "port/display_info_request.h"
#include "port/input_guide/ui_scale.h"

namespace input_guide {

inline void ClearGlyphCell(float* u, float* v, float* du, float* dv) {
    *u = 0.0f;
    *v = 0.0f;
    *du = 1.0f;
    *dv = 1.0f;
}

}  // namespace input_guide

// Each request turns its code into the glyph of the active input device through the holder's lookup and
// answers as the lookup does (false, the texture untouched, for a code it does not map); the size is the
// glyph pixel size asked for and gets the one used. Context 4 is the input service's current context.

// A sign code of the text tags.
bool FindSignGlyphCell(uint32_t sign, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size,
                       int32_t context);
// The same request under the name the sprite and text maps go by.
inline bool FindTextGlyphCell(uint32_t sign, uint32_t* texture, float* u, float* v, float* du, float* dv,
                              int32_t* size, int32_t context) {
    return FindSignGlyphCell(sign, texture, u, v, du, dv, size, context);
}
// An input action number.
bool FindActionGlyphCell(uint32_t action, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size,
                         int32_t context);
// A sprite's button code.
bool FindGlyphCell(uint32_t button, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size,
                   int32_t context);
// A logical pad button, in the current context.
bool FindPadButtonGlyphCell(uint32_t button, uint32_t* texture, float* u, float* v, float* du, float* dv,
                            int32_t* size);
