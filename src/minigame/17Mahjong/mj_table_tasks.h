// The short-lived tasks that show what the table did (draws, discards, calls, the opening of the hands) and
// the ticket scheme that plays them one after another while the event pump waits for them.
#pragma once

#include <cstdint>

// Table-task kinds of the factory.
enum MjTableTaskKind : int32_t {
    kMjTaskRoundInfo = 0,
    kMjTaskSeatPlaceholder = 1,
    kMjTaskHandPlaceholder = 2,
    kMjTaskPoints = 3,
    kMjBannerPon = 5,
    kMjBannerChi = 6,
    kMjBannerKan = 7,
    kMjBannerAddedKan = 8,
    kMjBannerSelfDraw = 9,
    kMjBannerRon = 10,
    kMjBannerRiichi = 11,
    kMjBannerDoubleRiichi = 12,
    kMjBannerDraw = 13,
    kMjBannerPenaltyDraw = 14,
    kMjTaskHighlight = 15,
    kMjTaskAbortive = 16,
    kMjTaskEndPoints = 18,
    kMjTaskHudFlags = 19,
};

// Table task slots (MjTable::tasks).
constexpr int32_t kMjSlotMain = 0, kMjSlotFinalResult = 2, kMjSlotRoundInfo = 3, kMjSlotSeatBase = 4,
                  kMjSlotHand = 8, kMjSlotPointsBase = 9, kMjSlotStickBase = 13, kMjSlotActionMenu = 17;

inline int32_t MjTaskWord(int32_t kind, int32_t variant = 0, int32_t tile = 0) {
    return (kind & 0xFF) | ((variant & 0xFF) << 8) | ((tile & 0xFF) << 16);
}

int32_t MjTicketTake();
bool MjTicketIsServing(int32_t ticket);
bool MjTicketsBusy();
void MjTicketDone();
void MjTableTasksReset();
// Frames in `seconds` at the action manager's frame step.
int32_t MjSecondsToFrames(float seconds);

// The payload every factory-made table task keeps.
struct MjTableTask {
    int32_t seat;
    int32_t variant;
    int32_t tile;
    int32_t kind;
    int32_t timer0, timer1;
    void* child;
    int32_t ticket;
    int32_t state;
    int32_t shown;
    int32_t hand;  // a blink's hand (the table's hands played when it started)
};

void* MjCreateTableTask(void* parent, int32_t word, int32_t seat);
// A banner (or any factory kind) under the table main task.
void* MjStartBanner(int32_t word, int32_t seat);
void* MjStartDrawTask(int32_t tile, int32_t seat);
void* MjStartDiscardTask(int32_t seat, int32_t tile);
void* MjStartRaiseTask(int32_t seat, int32_t handIndex, int32_t frames);
void* MjStartOpeningTask();
void* MjStartDoraRevealTask(int32_t tile, int32_t slot);
void* MjStartStickTask(int32_t seat, int32_t mode);
void* MjStartBlinkTask(int32_t tile, int32_t period, int32_t frames, int32_t visibleFirst, int32_t flag);
void* MjStartActionMenu(int32_t seat);
void* MjStartAutoDiscardTask(struct MjPlayer* player);
// The task under which table tasks are made (the table main task, or the root while there is none).
void* MjTableTaskParent();
// The player's seven-pairs win unlocks its trophy; the win cut-in shows for the wins it is made for.
void MjWinHook(int32_t kind, int32_t seat);
