// The marker over the side the protagonist is about to back.
// Minimal for now: it keeps the shown side; its objects come with the menus.
#pragma once

#include <cstdint>

namespace mng_bakara {

class CExpectationCursor {
public:
    void Reset() { side = 3; }
    void Show(int32_t s) { side = s; }
    void Update() {}
    int32_t side = 3;
};

}  // namespace mng_bakara
