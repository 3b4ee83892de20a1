// The total-result screen of the match.
// Minimal for now: its layout is not built yet; it is ready at once.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CTotalResult2D {
public:
    bool IsReady() const { return true; }
    void Update() {}
    void SetRoundOutcome(int32_t round, int32_t result) { Outcomes[round % 3] = result; }
    void Start() { Started = true; }
    int32_t Outcomes[3] = {3, 3, 3};
    bool Started = false;
};

}  // namespace mng_quelbo
