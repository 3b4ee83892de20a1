// Pins the game's shared 15-bit generator to a seed for a test's scope and restores it afterwards.
#pragma once

#include <cstdint>

#include "src/wanderer/random15.h"

namespace zelk_test {

class Random15Pin {
public:
    explicit Random15Pin(uint32_t seed) : saved_(g_Random15State) { g_Random15State = seed; }
    ~Random15Pin() { g_Random15State = saved_; }
    Random15Pin(const Random15Pin&) = delete;
    Random15Pin& operator=(const Random15Pin&) = delete;

private:
    uint32_t saved_;
};

}  // namespace zelk_test
