// The result screens and the choice of opponents. A hand's result is a task of the table: it opens the
// winner's hand, shows the yaku (or the one line of a result without a winner), waits for the player's
// confirmation, moves the hand's points onto the seats and, at its end, lets the seats go on.
#pragma once

#include <cstdint>

// The four seats' characters: the ranking ladder's window, the other three protagonists once the story allows
// it, or four of the pool 33-47; the protagonist always sits at seat 0.
void MjChooseOpponents();

// Result kinds of the hand result screen: 0 self-draw, 1 ron (or a false ron while furiten), 2 false win,
// 3 exhaustive draw, 4-8 the abortive draws (four kans, four riichi, three rons, four winds, nine terminals).
constexpr int32_t kMjResultKinds = 9;
// The line that stands for a result without a winner (null for the wins).
const char* MjResultSpecialLine(int32_t kind);
// The limit name by limit rank 1-5, or for a counted limit hand by total han / 13 (1-7); null otherwise.
const char* MjLimitName(int32_t rank);
const char* MjMultipleLimitName(int32_t multiple);

// The point changes of the result on screen that have not yet reached the seats.
inline int32_t g_MjPendingDelta[4];

struct MjHandResultTask {
    uint8_t presentation;  // 0 lines one by one, 1 sliding lines of a counted limit hand, 255 penalty
    uint8_t ronWinner;
    uint8_t ronLoser;  // 255 none
    uint8_t deltasAdded;
    int32_t kind;
    int32_t lineCount;
    uint32_t panelFlags;
    int32_t winnerDelta;
    int32_t ticket;
    int32_t frameCounter;
    int32_t linesShown;
    int32_t scroll;
    const char* limitText;
    int32_t han, fu, basePoints;
    int32_t state, nextState, timer;
    int32_t step;  // the draw result's seat-opening step
    int32_t soundDelay;  // frames until the dora count is spoken, -1 none
    int32_t soundArg;
    uint8_t drawVariant;  // the exhaustive draw without penalty: the ready hands open one by one
    uint8_t holdsTicket;
    void* deltaTask;
    void* blinkTasks[2];  // the winning tile's highlight, and the blink of the tile the result is about
};

// The point changes beside the seats' plates while a result counts them on: a seat's change blinks once
// its plate has caught up.
struct MjDeltaTask {
    uint8_t visible[4];
    uint8_t counting;
    int32_t frame;
};
void* MjStartDeltaTask(void* parent);

// One line of the result panel: a yaku of the winner's list (line 0-20) or, for line -1, the line of a result
// without a winner. A plain line takes 30 frames to settle, a sliding one (a counted limit hand) slides its
// name in over 40.
struct MjYakuLineTask {
    int32_t line;
    const char* name;
    int32_t han;
    int32_t frames;
    uint8_t sliding;
    uint8_t fixed;
};
void* MjStartYakuLine(void* parent, int32_t line);
void* MjStartYakuLineSliding(void* parent, int32_t line);

// Panel flags of the hand result.
constexpr uint32_t kMjPanelHand = 0x1, kMjPanelShown = 0x2, kMjPanelTotals = 0x10, kMjPanelGauge = 0x20,
                   kMjPanelCounted = 0x40, kMjPanelConfirmed = 0x80, kMjPanelBusy = 0x100, kMjPanelHidden = 0x10000;

// Creates the hand result task under `parent` for the given result kind; null without a parent. The
// abortive-draw task opens it with its variant as the kind, the end of a hand with the table's result.
MjHandResultTask* MjOpenHandResult(void* parent, int32_t kind);
// The result kind the end of a hand shows (from the table's result).
int32_t MjHandResultKind();
// The open hand result screen, or null.
MjHandResultTask* MjOpenHandResultTask();
// Opens the result of the hand just settled: as a task under the table, or, with no table main task to
// hold it, by moving the points onto the seats at once.
void MjShowHandResult(int32_t screen);
// Without a result task, the player's confirm button acknowledges a shown result.
void MjResultScreenFrame();
struct MjMatchResultTask {
    int32_t state, nextState, timer;
    void* deltaTask;
    int32_t windowStart;  // the ladder places the match was played for
};
// The match's final result (table task slot 2): the placement adjustments wait for the player's
// confirmation and are counted onto the plates; then the match is recorded and, in the ranking mission, the
// ladder is shown.
void* MjCreateFinalResultTask(void* parent);
// Sets the faces of everyone taking part in the current talk back to the neutral emotion (0); nothing
// without a conversation action.
void MjResetTalkEmotions();
