// The fighter's talk state: the pose a fighter takes while a conversation runs. The player is free to
// converse while it is in its free state (neutral, not held there); a talk then poses it in the free talk
// stance of its kind, otherwise in its ordinary one.
#pragma once

#include <cstdint>

class Fighter;

// What the last talk-state request asked of a fighter, for the callers and tests to see.
struct FighterTalkStateRecord {
    int32_t requests = 0;
    int32_t value = 0;
    int32_t motion = 0;
};
FighterTalkStateRecord& LastFighterTalkState();

// Puts the fighter into its talk state with the value; a non-zero motion that is not the current one is
// requested too. Nothing without a fighter.
void FighterEnterTalkState(Fighter* fighter, int32_t value, int32_t motion);
// 1 while the player may converse freely (a player in its free state), 0 otherwise and without a player.
int32_t PlayerIsFreeToConverse(const Fighter* player);
