/*
 * Turns three faces into a roll code and works out from two codes what a bet gains or loses. An
 * open banker's point leaves the outcome to the player's own code; otherwise the banker's code
 * settles it alone. Both cases give a signed number of bet units from the player's side, from
 * which amounts and labels follow. ClassifyOdds maps a drawn number through an odds row to the
 * same codes.
 */
#include "src/minigame/08Tintiro/tintiro_rules.h"

#include "src/wanderer/random15.h"

namespace tintiro {

// Fifteen cumulative thresholds out of 216 per character kind; 999 marks a kind whose throws are not steered.
const int32_t kOddsTable[kOddsKinds][15] = {
    {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999},
    {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999},
    {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999},
    {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999},
    {27, 42, 57, 62, 67, 82, 97, 103, 104, 105, 106, 107, 108, 124, 135},
    {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999},
    {108, 123, 138, 148, 158, 168, 173, 174, 177, 180, 183, 186, 189, 205, 211},
    {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999},
    {108, 123, 138, 148, 158, 168, 178, 179, 180, 181, 182, 183, 184, 200, 216},
    {108, 125, 140, 150, 160, 170, 180, 196, 196, 197, 198, 198, 198, 215, 216},
    {108, 118, 137, 161, 184, 199, 209, 210, 210, 211, 212, 212, 212, 214, 216},
    {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999},
    {108, 123, 138, 143, 148, 163, 178, 184, 185, 186, 187, 188, 189, 205, 216},
};

int32_t RollCode(int32_t a, int32_t b, int32_t c) {
    // Triples go first because they would also pass the pair tests below: 5, 5, 5 gives 25.
    if (a == b && b == c) return 20 + a;
    // A pair scores the remaining die wherever it lies: 3, 3, 5 and 5, 3, 3 both give 15.
    if (a == b) return 10 + c;
    if (a == c) return 10 + b;
    if (b == c) return 10 + a;
    switch (a + 10 * b + 100 * c) {
    case 123: case 132: case 213: case 231: case 312: case 321: return kCodeOneTwoThree;
    case 456: case 465: case 546: case 564: case 645: case 654: return kCodeFourFiveSix;
    default: return kCodeNoScore;
    }
}

int32_t RollDie() { return (Random15() / 100) % 6 + 1; }

int32_t ClassifyOdds(const int32_t* row, int32_t h) {
    // Classes in threshold order: no score, points 1-6, triples 1-6, one-two-three, four-five-six.
    static constexpr int32_t kClasses[15] = {0, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28};
    // The first threshold above h wins, so an h equal to a threshold belongs to a later class, and
    // a threshold that repeats the one before it leaves its class no share. At row index 4, h = 60
    // passes 27, 42 and 57, stops at 62 and gives 13.
    for (int32_t i = 0; i < 15; ++i)
        if (h < row[i]) return kClasses[i];
    return kClassFreeRoll;
}

namespace {

// A change in units of the bet, from the player's side, when the banker's code decides the round.
int32_t BankerDecidingUnits(int32_t bankerCode) {
    if (bankerCode == kCodeNoScore || bankerCode == kCodeOutOfBowl || bankerCode == kCodePoint1) return 1;
    if (bankerCode == kCodePoint6) return -1;
    if (bankerCode == kCodeTripleOnes) return -5;
    if (bankerCode >= 22 && bankerCode <= 26) return -3;
    if (bankerCode == kCodeOneTwoThree) return 2;
    if (bankerCode == kCodeFourFiveSix) return -2;
    // Points 2 to 5 end here. The 0 makes BankerWinsOutright false for them although nothing is
    // decided yet, so test IsOpenPoint first.
    return 0;
}

// A player's own code against a banker's open point, in units of the bet.
int32_t PlayerAgainstPointUnits(int32_t bankerCode, int32_t playerCode) {
    // Open points compare directly as codes: 15 against the banker's 13 wins one bet, and equal
    // points move nothing.
    if (IsOpenPoint(playerCode)) return playerCode > bankerCode ? 1 : playerCode < bankerCode ? -1 : 0;
    if (playerCode == kCodePoint6) return 1;
    if (playerCode == kCodeTripleOnes) return 5;
    if (playerCode >= 22 && playerCode <= 26) return 3;
    if (playerCode == kCodeOneTwoThree) return -2;
    if (playerCode == kCodeFourFiveSix) return 2;
    return -1;  // no score, out of bowl, point 1
}

}  // namespace

Settlement Settle(int32_t bankerCode, int32_t playerCode, int32_t e) {
    const int32_t units =
        IsOpenPoint(bankerCode) ? PlayerAgainstPointUnits(bankerCode, playerCode) : BankerDecidingUnits(bankerCode);
    // The two parts cancel out. A loss can exceed the bet: e = 100 against a banker's 21 gives
    // -500 and 500.
    return {units * e, -units * e};
}

bool BankerWinsOutright(int32_t bankerCode) { return BankerDecidingUnits(bankerCode) < 0; }

uint32_t PlayerLabelAgainstPoint(int32_t bankerCode, int32_t playerCode) {
    const int32_t units = PlayerAgainstPointUnits(bankerCode, playerCode);
    return units > 0 ? kLabelWon : units < 0 ? kLabelLost : kLabelEven;
}

}  // namespace tintiro
