// What the field and battle missions ask of other parts of the game as play begins and ends: the cloth
// action, the street traffic, the wanderer talk lists and the survival run's flags. Each step does nothing
// when the part it talks to is absent.
#pragma once

// Control is handed to the player: every cloth set warms up again on its next update.
void EnableClothForPlay();

// A battle starts: the street traffic learns that a fight is on (when the stage has traffic) and drops
// the stops it held for an earlier fight.
void TellStreetTrafficBattleStarts();
// A battle ends: the street traffic leaves its street-battle state and settles its stops.
void TellStreetTrafficBattleEnds();

// A retried battle takes its stage again: the talk entries whose people left the world during the fight
// are closed and wait for their talks anew.
void RestoreWandererTalkLists();

// A battle of a survival run is won: the survival battle manager settles the run's flags and notes the win.
void NoteSurvivalBattleWon();
