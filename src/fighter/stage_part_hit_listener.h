// The stage part that answers fighters' hits (the ring ropes of the arena), registered in the world while it
// exists; most stages have none. Fighters hand it their position when a damage reaction starts and on each
// wall bounce, so the stage can give way where the fighter struck it.
#pragma once

#include <cstdint>

class IStagePartHitListener {
public:
    virtual ~IStagePartHitListener() = default;
    // A damage reaction starts at the fighter's position.
    virtual void OnHitReaction(const float position[4]) = 0;
    // A wall bounce at the fighter's position; bounce is set for the hard bounce of a near throw.
    virtual void OnWallBounce(const float position[4], int32_t bounce) = 0;
};

// The registered listener, nullptr when none.
IStagePartHitListener* GetStagePartHitListener();
void SetStagePartHitListener(IStagePartHitListener* listener);
// Clears the registration only when it is still this listener (a later part may have taken the place).
void ClearStagePartHitListener(const IStagePartHitListener* listener);
