// The round introduction: the round number, the outcomes and scores so far and the target.
// Minimal for now: its layout is not built yet; it is ready at once and finishes as soon as it starts.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CQuizTennaiVsRound2D {
public:
    bool IsReady() const { return true; }
    void Update() {}
    void Start() { Started = true; }
    bool IsFinished() const { return Started; }
    bool Started = false;
};

}  // namespace mng_quelbo
