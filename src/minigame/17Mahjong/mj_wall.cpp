/*
 * Deals tiles and turns indicators into dora by editing the shared g_MjTable records: a draw
 * changes a tile's place and owner, a reveal raises doraValue on the four copies of a kind. What
 * follows is pushed as a command instead of called, so filling the dead wall leads to a reveal,
 * and the reveal leads to the next turn. Tile ids run in groups of four copies per kind, and
 * wallLeft is read here but not written.
 */
#include "src/minigame/17Mahjong/mj_wall.h"

#include <cstdio>

#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"

namespace {
// Highest zero-based number in each suit. This makes 9 + 9 + 9 + 4 + 3 = 34 kinds, and four copies
// of each give the 136 tiles.
constexpr int32_t kLastNumber[5] = {8, 8, 8, 3, 2};
constexpr int32_t kRedFives[4] = {4 * 4, (9 + 4) * 4, (18 + 4) * 4, (18 + 4) * 4 + 1};
constexpr int32_t kDealWallLeft = 71;

bool IsTile(int32_t id) { return id >= 0 && id < kMjTileCount; }

// A full event ring refuses the command and reports it: the reveal or the next draw is not lost silently.
void QueueCommand(int32_t command) { MjPushCommand(command, 0, 0); }

void RevealSlot(int32_t slot) {
    // Dead-wall words from the seats are data: a slot never filled holds no tile.
    const int32_t tile = g_MjTable.deadWall[slot];
    if (IsTile(tile)) MjAddDoraFromIndicator(tile);
}

// Indicator `stack` (dead-wall slot 2 x stack) gives its dora value and turns face up where it lies.
void RevealStack(int32_t stack) {
    const int32_t tile = g_MjTable.deadWall[2 * stack];
    if (!IsTile(tile)) return;
    MjAddDoraFromIndicator(tile);
    MjStartDoraRevealTask(tile, stack);
}
}  // namespace

int32_t MjPickWallTile(int32_t wantedSuit, int32_t wantedNumber) {
    int32_t free[kMjTileCount];
    int32_t n = 0;
    for (int32_t id = 0; id < kMjTileCount; ++id)
        if (g_MjTable.tiles[id].place == kMjInWall && g_MjTable.tiles[id].reserved == 0) free[n++] = id;
    if (n == 0) return -1;
    // Drawn before the search, so a preferred tile uses up one random number just as an ordinary
    // draw does. A preference with no free match falls back to this pick.
    const int32_t random = MjRandomIndex(n);
    for (int32_t i = 0; i < n; ++i) {
        const MjTile& t = g_MjTable.tiles[free[i]];
        if (t.suit == wantedSuit && t.number == wantedNumber) return free[i];
    }
    return free[random];
}

int32_t MjDrawTile(int32_t seat, int32_t wantedSuit, int32_t wantedNumber) {
    const int32_t id = MjPickWallTile(wantedSuit, wantedNumber);
    if (id < 0) return -1;
    g_MjTable.tiles[id].place = kMjInHand;
    g_MjTable.tiles[id].owner = seat;
    return id;
}

bool MjSetAsideDeadWall() {
    for (int32_t slot = 0; slot < kMjDeadWallSize; ++slot) {
        const int32_t id = MjPickWallTile(kMjNoPreferenceSuit, kMjNoPreferenceNumber);
        if (id < 0) return false;
        g_MjTable.tiles[id].place = kMjInDeadWall;
        g_MjTable.deadWall[slot] = id;
    }
    QueueCommand(kMjCommandRevealDora);
    return true;
}

void MjSetDeadWallTile(int32_t slot, int32_t tile) {
    // The seat words carry eight bits of tile: anything past the 136 records is no tile.
    if (!IsTile(tile) || slot < 0 || slot >= kMjDeadWallSize) return;
    g_MjTable.tiles[tile].place = kMjInDeadWall;
    g_MjTable.deadWall[slot] = tile;
    if (slot == kMjDeadWallSize - 1) QueueCommand(kMjCommandRevealDora);
}

void MjRevealDoraIndicator() {
    MjTable& t = g_MjTable;
    if (t.doraShown >= 1 && t.doraShown <= 4) RevealStack(t.doraShown);
    // Counts even when no stack was turned: a call at 0 only moves the count to 1, and the call
    // after it turns stack 1.
    t.doraShown += 1;
    t.step = 4;
    QueueCommand(kMjCommandAdvanceTurn);
}

void MjRevealKanDora() {
    MjTable& t = g_MjTable;
    if ((t.rules.options & kMjRuleKanDora) == 0) return;
    if (t.doraShown >= 1 && t.doraShown <= 4) RevealStack(t.doraShown);
    t.doraShown += 1;
}

void MjAddDoraFromIndicator(int32_t tile) {
    if (!IsTile(tile)) return;
    const MjTile& ind = g_MjTable.tiles[tile];
    const int32_t suit = ind.suit;
    // Past its last number a suit wraps to 0: number 8 in suit 0 and number 3 in suit 3 both lead
    // to 0, while number 4 in suit 0 leads to 5.
    const int32_t number = ind.number >= kLastNumber[suit] ? 0 : ind.number + 1;
    const int32_t first = MjKindToTileId(suit, number);
    for (int32_t c = 0; c < 4; ++c) g_MjTable.tiles[first + c].doraValue += 1;
}

void MjApplyUraDora(int32_t seat) {
    MjTable& t = g_MjTable;
    if (seat < 0 || seat >= kMjSeats) return;
    const int32_t riichi = t.seatRound[seat].riichiState;
    if ((riichi != 3 && riichi != 4) || (t.rules.options & kMjRuleUraDora) == 0) return;
    const int32_t shown = (t.rules.options & kMjRuleKanUraDora) != 0 ? t.doraShown : 1;
    // doraShown can grow past 5, so the cap holds the slots to 1, 3, 5, 7 and 9.
    for (int32_t k = 0; k < shown && k < 5; ++k) RevealSlot(2 * k + 1);
}

void MjApplyRedFives() {
    if ((g_MjTable.rules.options & kMjRuleRedFives) == 0) return;
    for (int32_t id : kRedFives) g_MjTable.tiles[id].doraValue += 1;
}

bool MjIsRedFive(int32_t tile) {
    if ((g_MjTable.rules.options & kMjRuleRedFives) == 0) return false;
    for (int32_t id : kRedFives)
        if (id == tile) return true;
    return false;
}

int32_t MjDrawCountForTurn(int32_t handCount) {
    // In the deal a hand of 4 gets 9 more and a full hand 0. Three hands taken from 136 - 14 = 122
    // leave 83, still dealing; the fourth leaves 70, which ends the deal.
    if (g_MjTable.wallLeft >= kDealWallLeft) return handCount < 13 ? 13 - handCount : 0;
    return 1;
}
