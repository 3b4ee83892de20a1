// Scoring: the yaku a complete hand holds, its fu, the points each kind of payer owes, the short han and fu
// line of the result screen, and the saved rule selection.
#pragma once

#include <cstdint>

#include "src/minigame/17Mahjong/mj_table.h"

struct MjYakuRow {
    int32_t han;
    int32_t openReduction;
    int32_t countsAsYaku;
    int32_t limitBit;
};
constexpr int32_t kMjYakuRows = 57;
extern const MjYakuRow MjYakuTable[kMjYakuRows];

// Payer types of MjComputePayment.
enum MjPayerType : int32_t {
    kMjDealerSelfDrawEach = 0,
    kMjDealerRon = 1,
    kMjSelfDrawNonDealerPays = 2,
    kMjSelfDrawDealerPays = 3,
    kMjNonDealerRon = 4,
};

int32_t MjEvaluateWin(bool onDiscard, int32_t stopHan);
void MjScoreReading(bool onDiscard, int32_t winIndex);
void MjAwardYaku(int32_t row, bool closed);
void MjAddYaku(int32_t row, int32_t han);
void MjClearYaku();
void MjAwardDora();
// The wait the winning tile at hand index winIndex completed in the current reading.
enum MjWait : int32_t {
    kMjWaitNone = 0,
    kMjWaitEdge = 1,
    kMjWaitClosed = 2,
    kMjWaitSingle = 3,
    kMjWaitTwoSided = 4,
    kMjWaitDoublePair = 5,
};
int32_t MjWaitKind(int32_t winIndex);
int32_t MjComputeFu(int32_t winIndex, bool onDiscard);
int32_t MjComputePayment(int32_t han, int32_t fu, int32_t payerType);
// Writes "<fu> fu  <han> han" (no fu part above 5 han or for seven pairs) and answers the limit rank 0-5.
int32_t MjFormatHanFu(char* out, int32_t han, int32_t fu, int32_t points);
int32_t MjHanCapped(bool yakuOnly);
int32_t MjYakuHan(int32_t row);
int32_t MjYakuListHan(int32_t n);
int32_t MjYakuListRow(int32_t n);
// The display name of listed yaku n from the string table; null when n is out of range.
const char* MjYakuListName(int32_t n);
int32_t MjLimitFlags();

// The saved rule selection (8 bytes of the mahjong game data) moved into and out of the table; option
// bytes past their row's choices are put back to option 0 on load.
void MjRulesLoad();
void MjRulesSave();
// A match outside the ranking mission costs the player the table fee.
void MjPayTableFee();
// The end of a match: the ranking mission reports the four places to the ladder and saves it; the player's
// gain over the placement bonus may raise the best-gain record; outside the ranking mission the player's final
// points are paid into the money. The final points are the seats' points once the match result has added
// the leftover sticks and the placement bonus (the hand-end copies in savedPoints lack both); the places come
// from seatInfo.
void MjRecordsMatchEnd(const int32_t (&finalPoints)[kMjSeats]);
