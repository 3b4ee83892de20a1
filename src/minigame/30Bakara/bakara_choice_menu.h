// The table's choice menu, a list window with two uses: continue or quit after the payout (kind 1), and the
// side to back before the stake (kind 2: Tie, Banker, Player, the item number being the side code). The side
// list stays hidden while the 3-D marker on the cloth shows the choice.
#pragma once

#include <cstdint>

class CSIXAXISListener;
class CSpriteSelectWindow;
class CSprPopupWindow;

namespace mng_bakara {

constexpr int32_t kMenuClosed = 0;
constexpr int32_t kMenuContinue = 1;
constexpr int32_t kMenuSides = 2;
constexpr int32_t kMenuBlinkFrames = 60;
constexpr uint32_t kMenuCursorCue = 0x10001;
constexpr uint32_t kMenuDecideCue = 0x10003;
constexpr int32_t kMenuRepeatDelay = 30;
constexpr int32_t kMenuRepeatInterval = 2;

class CBakaraChoiceMenu {
public:
    CBakaraChoiceMenu() = default;
    ~CBakaraChoiceMenu() { Release(); }
    CBakaraChoiceMenu(const CBakaraChoiceMenu&) = delete;
    CBakaraChoiceMenu& operator=(const CBakaraChoiceMenu&) = delete;

    // False when the select window cannot be made.
    bool Create();
    void Open(int32_t kind);
    void SetHidden(int32_t h) { hidden = h; }
    void ReadInput(CSIXAXISListener* listener);
    void Confirm();
    bool IsDecided() const { return decided != 0; }
    // The decision's blink counts table frames (2 on the engine's double-step frames), not draws.
    void Update(int32_t frames) { blink = blink > frames ? blink - frames : 0; }
    bool IsBlinking() const { return blink > 0; }
    int32_t GetCursor() const { return cursor; }
    void Draw();
    void Release();

    int32_t kind = kMenuClosed;
    int32_t firstItem = 0;
    int32_t itemCount = 0;
    CSpriteSelectWindow* window = nullptr;
    CSprPopupWindow* popup = nullptr;
    int32_t decided = 0;
    int32_t hidden = 0;
    int32_t cursor = 0;
    int32_t blink = 0;
};

}  // namespace mng_bakara
