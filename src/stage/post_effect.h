// The post-effect action (id 43). Minimal for now: it only keeps the capture request that makes its
// next draw copy the finished image into the other ping-pong half.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionPostEffect : public CActionBase {
public:
    using CActionBase::CActionBase;
    void RequestCapture() { m_captureRequested = 1; }
    uint8_t m_captureRequested = 0;
};
