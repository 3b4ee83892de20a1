// Keeps the frame-rate ratio and its inverse that the action manager's timing step publishes: a test that runs
// a manager at another speed, or sets the ratio itself, leaves them as it found them when the scope ends.
#pragma once

#include "src/action/action_manager.h"

namespace zelk_test {

class FrameRateRatioScope {
public:
    FrameRateRatioScope() : ratio_(g_FrameRateRatio), inverse_(g_FrameRateRatioInverse) {}
    ~FrameRateRatioScope() {
        g_FrameRateRatio = ratio_;
        g_FrameRateRatioInverse = inverse_;
    }
    FrameRateRatioScope(const FrameRateRatioScope&) = delete;
    FrameRateRatioScope& operator=(const FrameRateRatioScope&) = delete;

private:
    float ratio_;
    float inverse_;
};

}  // namespace zelk_test
