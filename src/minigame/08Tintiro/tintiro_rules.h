// The rules of the tintiro table: roll codes of three faces, the per-kind odds that steer chosen throws, and
// how a player is settled against the banker.
#pragma once

#include <cstdint>

namespace tintiro {

constexpr int32_t kCodeNoScore = 0;
constexpr int32_t kCodeOutOfBowl = 1;
constexpr int32_t kCodePoint1 = 11;
constexpr int32_t kCodePoint6 = 16;
constexpr int32_t kCodeTripleOnes = 21;
constexpr int32_t kCodeOneTwoThree = 27;
constexpr int32_t kCodeFourFiveSix = 28;
// An odds draw past the last threshold: the throw is free.
constexpr int32_t kClassFreeRoll = -1;

constexpr uint32_t kItemUsed = 0x80000000u;
constexpr uint32_t kItemFourFiveSixDice = 0x40000000u;
constexpr uint32_t kItemTripleOnesDice = 0x20000000u;
constexpr uint32_t kItemOpponentsOneTwoThree = 0x10000000u;
constexpr uint32_t kItemPlayerTriple = 0x08000000u;
constexpr uint32_t kItemOpponentsOutOfBowl = 0x04000000u;
// Bits 25-30: the effects that last one round.
constexpr uint32_t kItemRoundEffects = 0x7E000000u;

constexpr uint32_t kRoundOutOfBowl = 0x08000000u;
constexpr uint32_t kRoundGoal500 = 0x01000000u;
constexpr uint32_t kRoundGoal1000 = 0x00800000u;

// Named flags: the mission asks for a gain, the table answers met or not met.
constexpr int32_t kFlagAskGain500 = 1381;
constexpr int32_t kFlagAskGain1000 = 1382;
constexpr int32_t kFlagGoalMet = 1393;
constexpr int32_t kFlagGoalNotMet = 1394;

constexpr int32_t kColourGain = 15;
constexpr int32_t kColourLoss = 5;
constexpr int32_t kColourNone = 0;

constexpr uint32_t kLabelWon = 0x10000000u;
constexpr uint32_t kLabelLost = 0x08000000u;
constexpr uint32_t kLabelEven = 0x04000000u;

constexpr int32_t kOddsKinds = 13;
constexpr int32_t kOddsNone = 999;
extern const int32_t kOddsTable[kOddsKinds][15];

// The code of faces a, b, c in die order.
int32_t RollCode(int32_t a, int32_t b, int32_t c);
// One die from the shared 15-bit generator.
int32_t RollDie();
// The class an odds value h falls into under a row: a code (0, 11-16, 21-28) or kClassFreeRoll.
int32_t ClassifyOdds(const int32_t* row, int32_t h);
// True for the banker codes that leave the round open (points 2-5).
inline bool IsOpenPoint(int32_t code) { return code >= 12 && code <= 15; }

// A player's change and the banker's share of it; the label is the player's.
struct Settlement {
    int32_t change;
    int32_t bankerShare;
};
// How much a player with bet e and code playerCode gains against the banker's code.
Settlement Settle(int32_t bankerCode, int32_t playerCode, int32_t e);
// The label a player takes for its own result against a banker's open point.
uint32_t PlayerLabelAgainstPoint(int32_t bankerCode, int32_t playerCode);
// True when a banker's deciding code wins against every player.
bool BankerWinsOutright(int32_t bankerCode);
inline int32_t ColourOf(int32_t change) {
    return change > 0 ? kColourGain : change < 0 ? kColourLoss : kColourNone;
}

}  // namespace tintiro
