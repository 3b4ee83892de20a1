// Base of the home menu's windows: the home menu calls Setup when the window is chosen, polls IsClosed each
// frame, calls Cleanup once it reports 1, and asks GetResult (1: start with this window open) and CanClose
// (the home menu closes only when every window answers 1).
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

class CActionHomeMenuBase : public CActionCseReloadBase {
public:
    using CActionCseReloadBase::CActionCseReloadBase;
    virtual void Setup(int32_t /*mode*/) {}
    virtual int32_t IsClosed() { return 1; }
    virtual void Cleanup() {}
    // Non-zero when the window took over again after a return (the movie gallery after a replay).
    virtual int32_t GetResult() { return 0; }
    virtual int32_t CanClose() { return 1; }
};
