// The round-end mark, with the target when one contestant reached it.
// Minimal for now: its layout is not built yet; it is ready at once.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CStoreFightingRoundEnd2D {
public:
    bool IsReady() const { return true; }
    void Show(int32_t target) { Shown = target; }
    void Hide() { Shown = -1; }
    int32_t Shown = -1;
};

}  // namespace mng_quelbo
