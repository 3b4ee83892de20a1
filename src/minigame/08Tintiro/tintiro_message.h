// The tintiro table's talk: who speaks which line of the round, the go-on-or-leave choice and the item window.
#pragma once

#include <cstdint>

class CTintiroEntity;

class CTintiroMessage {
public:
    // minimal for now: notes the lines asked for and answers whether their talk started; the talk window,
    // the choice and the item window come with the table's talk.
    bool talkAvailable = true;
    const CTintiroEntity* lastSpeaker = nullptr;
    int32_t lastKind = -1;
    int32_t lines = 0;
    int32_t Say(const CTintiroEntity* speaker, int32_t kind) {
        if (!talkAvailable) return 0;
        lastSpeaker = speaker;
        lastKind = kind;
        ++lines;
        return 1;
    }
    // minimal for now: a talk runs until it is ended by whoever drives it.
    bool talkRunning = false;
    bool IsTalkRunning() const { return talkRunning; }
    int32_t closes = 0;
    void Close() { ++closes; }
    void Reset() {
        lastSpeaker = nullptr;
        lastKind = -1;
    }
    // The item window: open while the player picks; chosenItem is the pick (0 none).
    bool itemWindowOpen = false;
    int32_t chosenItem = 0;
    void OpenItemWindow() { itemWindowOpen = true; }
    bool HasItemChoice() const { return itemWindowOpen; }
    // The go-on-or-leave answer: 0 not yet, 1 leave, 2 go on.
    int32_t choice = 0;
    // The table's error message when what it loads cannot be read.
    bool loadErrorShown = false;
    void ShowLoadError() { loadErrorShown = true; }
    void Update() {}
};
