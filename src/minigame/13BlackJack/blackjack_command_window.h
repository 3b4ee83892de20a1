// The human's list of choices at the table: BET or REBET before the deal, the turn commands, and the yes/no
// answer to the insurance question. The human rebuilds its items every frame it needs it; the table draws it
// in its 2-D pass and resets it once its decision blink has ended.
#pragma once

#include <cstdint>

class CSIXAXISListener;
class CSpriteSelectWindow;
class CSprPopupWindow;

namespace mng_blackjack {

constexpr uint32_t kCmdWindowClosed = 0;
constexpr uint32_t kCmdWindowBet = 1;
constexpr uint32_t kCmdWindowTurn = 2;
constexpr uint32_t kCmdWindowInsurance = 3;

// Turn commands left out of mode 2.
constexpr uint32_t kHideHit = 0x1;
constexpr uint32_t kHideStand = 0x2;
constexpr uint32_t kHideDouble = 0x4;
constexpr uint32_t kHideSplit = 0x8;
constexpr uint32_t kHideSurrender = 0x10;

constexpr uint32_t kBJSoundDecide = 0x10003;
constexpr uint32_t kBJSoundRefuse = 0x10000;
constexpr uint32_t kBJSoundCursor = 0x10001;
constexpr int32_t kBJDecisionBlinkFrames = 20;
constexpr uint32_t kBJQuestionBytes = 256;

void PlayMenuSound(uint32_t cue);


// The cursor step shared by the command window and the game menu: mouse rows, then up or down with a wrap on
// a press and a stop at the ends while held (after 30 frames, every 2). `bothDirections` tests up and down
// in one frame. Returns the new cursor.
int32_t StepListCursor(CSIXAXISListener* listener, const CSpriteSelectWindow* window, int32_t cursor, int32_t first,
                       int32_t count, bool bothDirections);

class CBJCommandWindow {
public:
    CBJCommandWindow() = default;
    ~CBJCommandWindow() { ReleaseWindows(); }
    CBJCommandWindow(const CBJCommandWindow&) = delete;
    CBJCommandWindow& operator=(const CBJCommandWindow&) = delete;

    int32_t CreateWindows();
    void ReleaseWindows();
    void Open(uint32_t newMode);
    void HandleCursor(CSIXAXISListener* listener);
    void HandleCursorQuiet(CSIXAXISListener* listener);
    int32_t GetCommand() const;
    void HideCommands(uint32_t bits) { hidden |= bits; }
    void StartBlink();
    bool IsBlinking() const;
    void Draw();
    void ClearModeState();
    void Reset();
    void SetQuestion(const char* text);
    void SetCursorToFirst() {
        cursor = firstItem;
        previousCursor = firstItem;
        cursorMoved = 0;
    }

    uint32_t mode = kCmdWindowClosed;
    uint8_t firstItem = 0;
    uint8_t itemCount = 0;
    CSpriteSelectWindow* select = nullptr;
    CSprPopupWindow* popup = nullptr;
    uint8_t cursor = 0;
    uint8_t previousCursor = 0;
    char question[kBJQuestionBytes] = {};
    uint32_t hidden = 0;
    uint32_t cursorMoved = 0;
    uint32_t rebetAllowed = 0;
    uint32_t closing = 0;

private:
    void Begin();
    void Finish();
};

}  // namespace mng_blackjack
