// The system-sound manager (action 229), the always-present sound action. Minimal for now: only the
// ambient SE level that scales every sound played with play flag 0x100 (1.0 until the manager's
// environment sounds are built).
#pragma once

#include "src/action/action_base.h"

constexpr int32_t kSoundSysManagerActionId = 229;

class CActionSoundSysManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The current value of the ambient SE level.
    float GetAmbientLevel() const { return m_ambientLevel; }

    float m_ambientLevel = 1.0f;
    // While set, preloaded AIX streams play in the cut-scene track's volume category (6) instead of their
    // own (15). Minimal for now: nothing sets it.
    uint8_t m_aixPreloadFlag = 0;
};
