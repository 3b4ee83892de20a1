// The stake window of the minigames (action id 141): the player enters an amount up to a limit. Minimal for
// now (minigame framework): the window keeps its set-up, its labels and two option words; whoever drives it
// stores the entered amount and sets the decided bit; closing sets the closing bit.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kMinigameBetActionId = 141;
constexpr uint32_t kMinigameBetDecided = 0x20000000u;
constexpr uint32_t kMinigameBetClosing = 0x80000000u;

class CActionMinigameBet final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Setup(int32_t limit, int32_t counterKind, int32_t initial) {
        m_limit = limit;
        m_counterKind = counterKind;
        m_value = initial;
        ++m_setups;
    }
    void SetLabels(const char* held, const char* entered) {
        m_labels[0] = held;
        m_labels[1] = entered;
    }
    void Close() { m_flags |= kMinigameBetClosing; }

    uint32_t m_flags = 0;
    int32_t m_limit = 0;
    int32_t m_counterKind = 0;
    int32_t m_value = 0;
    int32_t m_setups = 0;
    int32_t m_options[2] = {};
    const char* m_labels[2] = {};
};
