// A mission that records how it was finished instead of running the mission stack: the games end their visits
// through the current mission, and the tests check that end without the mission's own phases.
#pragma once

#include <cstdint>

#include "src/mission/mission.h"

namespace zelk_test {

class RecordingMission : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        lastSuccess = success;
    }
    int32_t finishes = 0;
    bool lastSuccess = false;
};

}  // namespace zelk_test
