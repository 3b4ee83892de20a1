// The tintiro table's talk: who speaks which line of the round through the talk service, the go-on-or-leave
// choice and the item window.
#pragma once

#include <cstdint>

#include "src/cse/sprite_window.h"

class CTintiroEntity;
class CSIXAXISListener;
class CActionMessage;
class CCCC;

class CTintiroMessage {
public:
    static constexpr int32_t kModeTalk = 0;
    static constexpr int32_t kModeChoice = 13;
    static constexpr int32_t kModeItems = 16;
    // The choice's lines: the first leaves, the second goes on.
    static constexpr int32_t kLineLeave = 1;
    static constexpr int32_t kLineGoOn = 2;

    CTintiroMessage();
    ~CTintiroMessage();
    CTintiroMessage(const CTintiroMessage&) = delete;
    CTintiroMessage& operator=(const CTintiroMessage&) = delete;

    // Requests the speaker's talk for the round's situation; 0 when the talk service is there but cannot
    // start a talk now (the caller asks again), 1 otherwise.
    int32_t Say(const CTintiroEntity* speaker, int32_t kind);
    // The talk variant of a situation.
    static int32_t TalkVariant(int32_t kind);
    // A talk of the table is up (the talk service holds a talk player, or one is kept up from outside it).
    bool IsTalkRunning() const;
    bool talkRunning = false;
    // Ends the talk window and goes back to talk mode.
    void Close();
    void Reset();
    void OpenItemWindow();
    bool HasItemChoice() const { return mode == kModeItems; }
    void Update();
    void Draw();
    // The table's error message when what it loads cannot be read: drawn from then on.
    void ShowLoadError() { loadErrorShown = true; }

    CSIXAXISListener* listener = nullptr;
    int32_t mode = kModeTalk;
    char lines[3][260] = {};
    CSpriteSelectWindow select;
    CActionMessage* talkWindow = nullptr;
    bool done = false;
    int32_t cursor = 0;  // 0 none, kLineLeave, kLineGoOn
    bool confirmed = false;
    float timer = 0.0f;
    int32_t cursorFrames = 0;
    // Updates left of the confirmed line's blink.
    int32_t blinkLeft = 0;
    int32_t chosenItem = 0;
    // The go-on-or-leave answer once its blink has ended: 0 not yet, kLineLeave or kLineGoOn.
    int32_t choice = 0;
    bool loadErrorShown = false;

private:
    void UpdateChoice();
    void UpdateItems();
    void DrawLines();
};
