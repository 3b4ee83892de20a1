// The event replay list: the story events the player chose to watch again from the extras, in order, and
// the operations with which the gallery fills it, the event missions step through it and the cut-scene
// action skips to its end. The list lives for the whole process. Its replay flag is the mission globals'
// special flag, which the rest of the game reads through GetMissionSpecialFlag.
#pragma once

#include <cstdint>

struct EventReplayEntry {
    uint32_t scenarioId = 0;
    uint8_t unlockBit = 0;   // bit (31 - unlockBit) of the unlock word
    uint8_t unlockWord = 0;  // word 168 + unlockWord of the system data
    uint8_t pad[2] = {};
};
static_assert(sizeof(EventReplayEntry) == 8);

struct EventReplayList {
    static constexpr uint32_t kCapacity = 512;
    EventReplayEntry entries[kCapacity] = {};
    uint32_t currentIndex = 0;
    uint32_t count = 0;
    int32_t eventActionWord = 0;  // kept for the event-action code; the list never touches it
    int32_t returnFlag = 0;
    int32_t savedPingPong = 0;
    int32_t clearPending = 0;
};

extern EventReplayList g_eventReplayList;

// Zeroes the entries, the replay flag, the return flag, the count and the current index.
void ClearEventReplayList();
// Appends an entry; false (the list unchanged) when it already holds kCapacity entries.
bool AppendEventReplay(int32_t unlockWord, int32_t unlockBit, uint32_t scenarioId);
// Starts the replay at the current entry: the menu decoration back to its previous mode, the replay flag
// raised and the entry's scenario made current.
void StartEventReplay();
// Sets the unlock bit of the current entry, and of the next one when the current scenario's parameter 39
// is 1.
void UnlockReplayEntry();
// The scenario of the current entry (0 with an empty list).
uint32_t GetReplayScenario();
// Makes the current entry the last one, so that the replay ends after the running event.
void SkipReplayToLast();
// Whether a next entry exists after the current one.
bool HasNextReplayEntry();
// Moves to the next entry; false (nothing changed) at the last one.
bool AdvanceReplayIndex();
// The replay flag (non-zero while a replay runs).
uint32_t GetReplayFlag();
