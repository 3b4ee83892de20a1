// The camera action (id 2), which drives the game camera and its special (scripted) mode. Minimal for
// now: no camera behaviour; the action keeps its special mode, which tests may set.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kCameraActionId = 2;

class CActionCamera final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero unless the special mode is running (1) or ending (2).
    int32_t IsNotInSpecialMode() const { return m_specialMode != 1 && m_specialMode != 2 ? 1 : 0; }

    int32_t m_specialMode = 0;
};
