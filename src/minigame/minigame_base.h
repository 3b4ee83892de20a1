// The common base of the minigame actions (ids 251-279). Minimal for now (minigame framework): only the
// questions the select-button pause and the minigame mission ask the running game.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionMinigame : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero when the game asks for the select-button menu this frame.
    virtual int32_t IsSelectMenuRequested() { return 0; }
    // The game has loaded what it needs and can take control (its mission waits for it).
    virtual bool IsReady() { return true; }
};
