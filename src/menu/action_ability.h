// The ability screen (action 117), shown at the end of a battle when abilities are learned.
// The text gives only what others ask of it (whether it shows, its reset, the award a save finishes), not
// the screen itself: it answers whether it is showing from the flag its owner sets.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/cse_reload_base.h"

constexpr int32_t kAbilityActionId = 117;

class CActionAbility : public CActionCseReloadBase {
public:
    using CActionCseReloadBase::CActionCseReloadBase;
    bool IsShowing() const { return m_showing != 0; }
    // Back to idle with nothing shown.
    void Reset() { m_showing = 0; }
    int32_t m_showing = 0;
    // How many of the three ability points of its award the notice has handed out (a save hands out the rest).
    int32_t m_pointsAwarded = 3;
};
