// The wall: no ordered pile, a draw takes a random free tile of the 136; fourteen tiles set aside as the dead
// wall hold the dora indicators (even slots) and the ura indicators (odd slots).
#pragma once

#include <cstdint>

// A random free tile, or the first free tile of the wanted kind; -1 when the wall is dry (no draw then).
int32_t MjPickWallTile(int32_t wantedSuit, int32_t wantedNumber);
// Picks and hands the tile to `seat` (place 1, owner seat); -1 leaves everything as it was.
int32_t MjDrawTile(int32_t seat, int32_t wantedSuit, int32_t wantedNumber);
// Fourteen picks into the dead wall, then the dora reveal is queued; false when the wall ran dry.
bool MjSetAsideDeadWall();
// Places a chosen tile in dead-wall slot 0-13; after slot 13 the dora reveal is queued.
void MjSetDeadWallTile(int32_t slot, int32_t tile);
// The reveal command: the next kan indicator (none at the start of a hand), then the next draw is queued.
void MjRevealDoraIndicator();
// Before the replacement draw of a kan, with the kan-dora rule.
void MjRevealKanDora();
// Every tile of the kind after the indicator's gains one han of dora.
void MjAddDoraFromIndicator(int32_t tile);
// On a riichi win: ura indicators under the shown ones.
void MjApplyUraDora(int32_t seat);
void MjApplyRedFives();
bool MjIsRedFive(int32_t tile);
// Tiles the seat draws on its turn: the deal tops the hand up to 13 while 71 or more remain, else one.
int32_t MjDrawCountForTurn(int32_t handCount);
