// What every score screen draws with: showing an object of a layout, a node's place on the screen, and a
// text centred on a node in the screens' draw order.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;

namespace mng_golf {

// The object with its hold flag cleared and un-hidden; null when the layout or the object is missing.
CSEObj* ShowScreenObject(CCSEObjAll* layout, int32_t n);
// The node's screen position after the object's evaluation; zero without an object.
void ScreenNodePosition(CSEObj* o, uint32_t node, float* x, float* y);
// Set up from the node (its colour), placed at the node plus (dx, dy), centred, at the draw order 32768, and
// printed as plain text.
void PrintScreenText(CSEObj* o, uint32_t node, float dx, float dy, const char* text);
// Set up from the node alone (its position, anchor and colour) at the given draw order, as plain text.
void PrintOwn(CSEObj* o, uint32_t node, float order, const char* text);

}  // namespace mng_golf
