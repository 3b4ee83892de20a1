// The name of a roll shown on the tintiro table's second layout while the result stands.
#pragma once

#include <cstdint>

class CCSEObjAll;

namespace tintiro {

constexpr int32_t kResultObjects = 9;

// Shows the objects that name the code in the result states (13 and 17), hides all nine in states 14 and
// 18-23, and leaves them as they are otherwise.
void DrawResult(CCSEObjAll* layout, int32_t state, int32_t code);

}  // namespace tintiro
