// The bowling developer menu: a small list window with pages for the game mode, the player, the
// opponent and the frame count. The debug-menu sequence drives it; nothing in the game changes into it.
#pragma once

#include <cstdint>

struct PadButtonState;
class CSpriteSelectWindow;
class CSprPopupWindow;

namespace mng_bowling {

constexpr uint32_t kDebugMenuCursorCue = 0x10001;

class BowlingDebugMenu {
public:
    enum EPage : int32_t { kHidden = 0, kModes = 1, kPlayers = 2, kOpponents = 3, kFrameCounts = 4 };

    BowlingDebugMenu() = default;
    virtual ~BowlingDebugMenu() { Release(); }
    BowlingDebugMenu(const BowlingDebugMenu&) = delete;
    BowlingDebugMenu& operator=(const BowlingDebugMenu&) = delete;

    // 0 when the list window could not be created.
    int32_t Create();
    void ShowPage(int32_t page);
    // Up and down on the listener's input: a press wraps, a held repeat stops at the ends.
    void MoveCursor(const PadButtonState* input);
    void Draw();
    void Release();

    int32_t page = kHidden;
    int32_t firstItem = 0;
    int32_t itemCount = 0;
    CSpriteSelectWindow* list = nullptr;
    CSprPopupWindow* popup = nullptr;
    int32_t decided = 0;
    int32_t cursor = 0;
    int32_t cursorMoves = 0;  // cursor cues played

private:
    void BuildPage(const char* const* texts, int32_t n, float x, float y);
};

}  // namespace mng_bowling
