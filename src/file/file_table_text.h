// Text comparisons of the table kinds. Tables hold Shift-JIS or UTF-8 texts and the game's own names may be
// either; a text that is well-formed UTF-8 is taken to Shift-JIS before two texts are compared byte for byte.
#pragma once

#include <cstddef>

constexpr size_t kTableTextConvertBytes = 256;

// The text as Shift-JIS: converted into out (cap bytes, always terminated) when it is well-formed UTF-8 with
// a character above ASCII and shorter than the buffer, else the text itself. Null stays null.
const char* TableTextToSjis(const char* text, char* out, size_t cap);

// True when both texts are present and equal after the conversion above.
bool TableTextEquals(const char* a, const char* b);
