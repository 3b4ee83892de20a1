// The poker menus and overlays: the small select window of the continue-or-quit choice and of the rules
// menu (with its decision blink), the rule pictures shown in the page viewer, and the item window.
#pragma once

#include <cstdint>

class CActionTurnPage;
class CSIXAXISListener;
class CSprPopupWindow;
class CSpriteSelectWindow;

constexpr int32_t kPokerMenuNone = 0;
constexpr int32_t kPokerMenuContinue = 2;
constexpr int32_t kPokerMenuRules = 3;
constexpr int32_t kPokerMenuBlinkFrames = 60;
constexpr uint32_t kPokerCueCursor = 0x10001;
constexpr uint32_t kPokerCueDecide = 0x10003;
constexpr uint32_t kPokerCueClose = 0x10000;
// The item that stacks the next board deal for the human.
constexpr int32_t kPokerStackingItem = 515;

class PokerMenu {
public:
    PokerMenu() = default;
    ~PokerMenu() { Release(); }
    PokerMenu(const PokerMenu&) = delete;
    PokerMenu& operator=(const PokerMenu&) = delete;

    // 1 when the select window exists.
    int32_t Create();
    void Release();
    // Fills the window for kind 2 (continue, quit) or 3 (basic rules, hand list, close); kind 0 only stores it.
    void Build(int32_t kind);
    // Mouse hover, then up and down (wrapping on a fresh press, stopping at the ends while held).
    void HandleInput(CSIXAXISListener* listener);
    void Decide();
    // The decision blink runs for its frames whether or not the window is drawn, so nothing waits on a draw.
    void UpdateBlink() {
        if (blinkFrames > 0) --blinkFrames;
    }
    int32_t IsBlinking() const { return blinkFrames > 0 ? 1 : 0; }
    int32_t TakeDecided() {
        const int32_t d = decided;
        decided = 0;
        return d;
    }
    void Draw();
    int32_t ItemCount() const { return int32_t(itemEnd) - int32_t(firstItem); }

    int32_t kind = kPokerMenuNone;
    uint8_t firstItem = 0;
    uint8_t itemEnd = 0;
    CSpriteSelectWindow* selectWindow = nullptr;
    CSprPopupWindow* popupWindow = nullptr;
    int32_t decided = 0;
    int32_t cursor = 0;
    int32_t blinkFrames = 0;
};

// The rule pictures: which book the page viewer shows (-1 none, 0 the basic rules, 1 the hand list).
class RulePictureViewer {
public:
    void Open(int32_t picture);
    void Close();
    void PageForward();
    void PageBack();
    // 1 once the page viewer has its pages; 0 while loading or when there is no viewer.
    int32_t Loaded() const;
    // The page viewer action, or null (never made, or gone).
    CActionTurnPage* Viewer() const;

    int32_t open = 0;
    int32_t picture = -1;

    // How the page viewer is made (tests stand in a viewer that cannot be created).
    using Maker = CActionTurnPage* (*)();
    static Maker maker;
};

// Opens the item window of the talk service; 1 when the service exists (whether or not a window opened).
int32_t OpenPokerItemWindow();
// The id of the item chosen in the last item window, 0 for none.
int32_t LastPokerItemUsed();
// The item window is still up.
bool PokerItemWindowOpen();
