// The macro-battle mission (a street fight set in one place). Minimal for now: only its restart step is
// here, which binds the world objects lying in the stage's spawn ranges so that removing one respawns the
// range's objects; the mission itself does not exist yet.
#pragma once

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"

class CMissionMacroBattle {
public:
    static void Restart() {
        if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->BindStageSpawnRanges();
    }
};
