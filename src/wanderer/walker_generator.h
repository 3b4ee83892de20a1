// The walker generator's view test: whether a point lies inside the slightly enlarged camera view, where
// walkers may appear without popping into sight. Minimal for now: the generator is not built; the test
// answers what its owner (or a test) set, every point counting as in view by default.
#pragma once

#include "src/entity/entity.h"

class WalkerGenerator {
public:
    static bool IsInView(const EntityVec4& /*point*/) { return InViewAnswer(); }
    static bool& InViewAnswer() {
        static bool answer = true;
        return answer;
    }
};
