// The message action (id 75): the story screens' message window. Other subsystems ask it only whether it is
// busy. Minimal for now: the window has no code; its busy word is what the caller that drives it stored.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kMessageActionId = 75;

class CActionMessage final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero while a message is being shown.
    int32_t IsBusy() const { return m_busy != 0 ? 1 : 0; }

    int32_t m_busy = 0;
};
