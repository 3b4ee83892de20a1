// The common base of the minigame actions (ids 251-274). Minimal for now (minigame framework): only the
// question the select-button pause asks the running game.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionMinigame : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero when the game asks for the select-button menu this frame.
    virtual int32_t IsSelectMenuRequested() { return 0; }
};
