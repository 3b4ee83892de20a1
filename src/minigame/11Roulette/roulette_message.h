// The table's texts: a task that types a text one character every second frame, like a typewriter, and waits
// for the player to close it; the system message task shows it in the HUD talk window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/cse/sprite_window.h"
#include "src/minigame/11Roulette/roulette_task.h"

namespace mng_billiard {
class CBilliardInputBase;
}  // namespace mng_billiard

namespace mng_roulette {

constexpr size_t kRouletteMessageBytes = 512;
// The cue of a text completed or closed by the player.
constexpr uint32_t kRouletteMessageCue = 0x10020;

struct RouletteMessage {
    const char* text = nullptr;
    int32_t skippable = 0;  // 1: the confirm button completes the text at once
};

// Copies at most size - 1 bytes of the text, cut before a character that would not fit whole; returns the
// length copied.
size_t CopyTextBounded(char* out, size_t size, const char* text);

class CRouletteTaskMessage : public CRouletteTask<CRouletteTaskMessage> {
public:
    CRouletteTaskMessage();
    ~CRouletteTaskMessage() override = default;

    void Show(const RouletteMessage& message);
    void WaitClose();
    // The whole text at once (the rule menu opens over a text that is still typing).
    void Complete();
    virtual void Open() { windowOpen = 1; }
    virtual void Close() { windowOpen = 0; }

    // The steps.
    void TypeStart();
    void TypeStep();
    void TypeEnd();
    void WaitConfirm();

    const char* Source() const { return source; }
    const char* Shown() const { return shown; }
    int32_t TypedLength() const { return typed; }
    bool IsWindowOpen() const { return windowOpen != 0; }

    RouletteMessage message;
    int32_t windowOpen = 0;
    CSprPopupWindow popup{0, 1};
    // The input the confirm button is read from; null: the scene's pad.
    mng_billiard::CBilliardInputBase* input = nullptr;
    // The interface cue played last, 0 none.
    uint32_t lastCue = 0;

protected:
    bool ConfirmPressed() const;
    void PlayCue(uint32_t cue);
    // The talk-window command of the waiting text; nothing in the plain task.
    virtual void WindowCommand(int32_t) {}

    char source[kRouletteMessageBytes] = {};
    char shown[kRouletteMessageBytes] = {};
    int32_t typed = 0;
};

// The table's texts in the HUD talk window, drawn in scene pass 22.
class CRouletteTaskSystemMessage final : public CRouletteTaskMessage {
public:
    CRouletteTaskSystemMessage() = default;
    ~CRouletteTaskSystemMessage() override;

    void Open() override;
    void Close() override;
    void InvokeHandler(int32_t binding) override;

    // Draws the shown text at the talk window's text origin.
    void DrawText();

protected:
    void WindowCommand(int32_t command) override;
};

}  // namespace mng_roulette
