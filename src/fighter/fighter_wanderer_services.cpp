// What the street chips ask of fighters: the encounter's gang members handed back to the battle once they
// stand before the player, and the player's free state and the wall ahead of him, which decide whether a
// companion may take his hand.
#include "src/fighter/fighter.h"
#include "src/fighter/player.h"

void Fighter::SetBattleMode(int32_t mode) {
    if (state != kStateScripted && requestedState != kStateScripted) return;
    ReturnToNeutral(mode);
}

bool Player::IsInFreeState() const { return state == kStateNeutral && stateLocked == 0; }

bool Player::HasObstacleAhead() const { return (facingWallHistory & 1u) != 0; }
