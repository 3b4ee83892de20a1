// Hand analysis: one weighted depth-first split of a seat's concealed tiles into groups, pairs, partial
// groups and isolated tiles, and the win tests built on it. Everything works on the table's analysis block
// and one evaluation context; every call overwrites the previous result.
#pragma once

#include <cstdint>

#include "src/minigame/17Mahjong/mj_table.h"

struct MjGroupWeights {
    int32_t sequence, triplet, pair, twoSided, edge, gap;
};
constexpr MjGroupWeights kMjStandardWeights = {10, 10, 2, 1, 1, 1};

enum MjGroupTag : int32_t {
    kMjTagIsolated = 0,
    kMjTagTwoSided = 1,
    kMjTagEdge = 2,
    kMjTagPair = 3,
    kMjTagGap = 4,
    kMjTagTriplet = 6,
    kMjTagSeqLow = 11,
    kMjTagSeqMid = 12,
    kMjTagSeqHigh = 13,
};

struct MjEvalEntry {
    int32_t handIndex, suit, number;
};

struct MjEvalContext {
    int32_t seat;
    MjSeatTiles* hand;
    int32_t handCount;
    int32_t meldTileCount;
    int32_t simpleCount;
    MjEvalEntry entries[14];
    int32_t pairNumber, pairSuit;
    int32_t closed;
    int32_t seatWind;
    int32_t sevenPairs;
    int32_t pinfu;
};

extern MjEvalContext g_MjEval;

void MjDecomposeHand(int32_t seat, MjSeatTiles* lists, const MjGroupWeights& weights);
void MjDecomposeStandard(int32_t seat, MjSeatTiles* lists);
void MjTallyFlags();
void MjTallyHand();
void MjTallyMelds();
void MjCheckOutsideGroups();
void MjEnumerateReadings();
void MjApplyReading(int32_t n);
// The tag of hand index i in the current reading.
int32_t MjTagOf(int32_t handIndex);

bool MjIsThirteenOrphansShape();
bool MjIsReady(int32_t seat, MjSeatTiles* lists);
bool MjCanWinByDraw(int32_t seat, bool ignoreMinimum);
bool MjTestWinningHand(int32_t seat, MjSeatTiles* lists, bool onDiscard, int32_t minimumHan, bool closedKongRobbery);
bool MjCanWinOnDiscard(int32_t seat, int32_t tileId, bool shapeOnly, bool closedKongRobbery);
// As MjCanWinOnDiscard, for a caller that has already found the seat's hand ready (MjIsReady) and asks of
// many tiles.
bool MjCanWinOnDiscardWhenReady(int32_t seat, int32_t tileId, bool shapeOnly, bool closedKongRobbery);
bool MjIsFuritenByOwnDiscards(int32_t seat);
bool MjIsThirteenUnrelated();
bool MjAllDiscardsTerminalOrHonour(int32_t seat);
inline bool MjCanDeclareNineKinds() { return false; }
