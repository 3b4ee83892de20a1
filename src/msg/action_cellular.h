// The phone action (id 173): the phone icon of the screen and the idle state the missions ask of it. The
// street assignments of the fourth protagonist are not the phone's: their table and talk points are the
// conversation data's (action 37).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/cse_reload_base.h"

constexpr int32_t kCellularActionId = 173;  // its place in the action-type table (37 is the conversation data)

class CActionCellular final : public CActionCseReloadBase {
public:
    using CActionCseReloadBase::CActionCseReloadBase;
    // The phone is idle: no call is being played and nothing keeps it busy.
    bool IsIdle() const { return !m_messagePlayerRunning && m_busy == 0; }
    // Stops the phone's sound when one plays and forgets it. The phone itself starts no sound (the ring of
    // a call is the call player's, which stops it), so there is never one to stop; the call is counted.
    void StopSound() { ++m_soundStops; }
    int32_t m_soundStops = 0;
    // The phone icon's animations (0 the icon appears, 2 it rings, 3 it is answered). The phone keeps no
    // layout of its own for the icon, so a play is counted for the screen that shows it, and nothing is
    // counted while the icon is suppressed.
    void PlayAnim0() { PlayAnim(0); }
    void PlayAnim2() { PlayAnim(2); }
    void PlayAnim3() { PlayAnim(3); }
    void PlayAnim(int32_t n) {
        if (m_iconSuppressed == 0 && n >= 0 && n < 4) ++m_animPlays[n];
    }
    int32_t m_iconSuppressed = 0;
    int32_t m_animPlays[4] = {};

    bool m_messagePlayerRunning = false;
    int32_t m_busy = 0;
};
