// The seven gamblers at the chohan mat: their seats, personalities, side choice, stakes, calls and
// reactions, and the gambler file that holds their comments and calls.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

namespace NameChohan {

class CChohanGame;

// The gambler file's columns.
enum : uint32_t {
    kLineWon = 0,
    kLineLost = 1,
    kLineDoubleUpWon = 2,
    kLineDoubleUpLost = 3,
    kLineCallCho = 4,
    kLineCallHan = 5,
};
constexpr uint32_t kGamblerKinds = 9;
constexpr uint32_t kGamblerLineColumns = 6;
constexpr int32_t kHistorySize = 10;
constexpr int32_t kUndecided = 2;
constexpr uint32_t kBalloonColour = 0xFF323232u;
// How fast a reaction plays against the motion's own speed.
constexpr float kReactionSpeed = 0.7f;

// The gambler file: a binary table, one row per gambler kind, six text columns.
class CFileMinigameChohan : public CFileCSV {
public:
    CFileMinigameChohan(const char* path, uint32_t heapCategory, uint32_t loadMode = 0);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Whether the load has completed, successfully or not; a slow one is still waited for.
    bool IsDone() const { return result != -1; }
    // 1 when the file arrived and is a table that can be read.
    int32_t Result() const { return result == 1 && table != nullptr ? 1 : 0; }
    // A cell of the table; "" for a cell the table does not hold (or before it is loaded).
    const char* Text(uint32_t column, uint32_t row) const;
    const char* GetText(uint32_t row, uint32_t column) const { return Text(column, row); }

    void* table = nullptr;
};

// A gambler's call or comment: its cue (none are recorded, so 0) and its text.
struct GamblerLine {
    uint32_t cue = 0;
    const char* text = "";
};

// What one gambler sees of the bets placed before it, and the throw it bets on.
struct GamblerBetView {
    int32_t position = 0;  // 0-6 in the betting order
    int32_t countCho = 0, countHan = 0;
    uint32_t totalCho = 0, totalHan = 0;
    int32_t parity = 0;
    bool itemBonus = false;
};

class CMngChohanNPC final : public CBakutoHuman {
public:
    CMngChohanNPC(int32_t seat, int32_t kind, int32_t personality, int32_t motionSet, int32_t heading);
    // Back to the seat pose at the start of a throw, at the motion's own speed.
    void ResetToSeat() {
        speed = 1.0f;
        StartMotion(motionSet);
    }
    // The side this gambler bets on; it may also swap its personality with another gambler's.
    int32_t ChooseSide(const GamblerBetView& view, CMngChohanNPC* const* all);
    // Records the throw's parity: the history, the streak and the wins in the ten.
    void RecordResult(int32_t parity);
    // A reaction motion (and the one after it, 0 none), played a little slower.
    void React(int32_t first, int32_t then);
    GamblerLine GetLine(const CFileMinigameChohan* file, uint32_t column) const;
    // The board's mood: from its wins in the last ten.
    int32_t Mood() const { return 2 - (wins - 5) / 2; }

    int32_t seat;
    char name[64] = {};
    int32_t streak = 0;
    int32_t personality = 0;
    uint8_t history[kHistorySize] = {};
    int32_t historyIndex = 0;
    int32_t choice = kUndecided;
    int32_t wins = 5;
    int32_t kind = 0;
    int32_t wonLast = 0;
    int32_t lastStake = 0;
    GamblerLine lastCall;
    int32_t reactions = 0;
};

// The betting order (a permutation of the seven seats) and the winners' and losers' reaction orders: they
// live for the program and carry from one visit to the next.
struct GamblerOrders {
    int32_t betting[7] = {0, 1, 2, 3, 4, 5, 6};
    int32_t winners[3] = {0, 1, 2};
    int32_t losers[3] = {0, 1, 2};
};
GamblerOrders& GamblerOrder();

// A gambler's stake at the table's stake for a fresh 15-bit draw: half to the whole stake in tens, never 0.
int32_t GamblerStake(int32_t r, int32_t stake);

}  // namespace NameChohan
