// The table's questions between rounds in a list window (take the challenge, continue or quit, the duel
// course) and the rule pages, four pictures turned with the pad.
#pragma once

#include <cstdint>

class CSIXAXISListener;
class CSpriteSelectWindow;
class CActionTurnPage;

namespace mng_blackjack {

constexpr int32_t kMenuNone = 0;
constexpr int32_t kMenuChallenge = 1;
constexpr int32_t kMenuContinue = 3;
constexpr int32_t kMenuCourses = 4;
constexpr int32_t kMenuDecisionBlinkFrames = 30;

class CBJGameMenu {
public:
    CBJGameMenu() = default;
    ~CBJGameMenu() { ReleaseWindows(); }
    CBJGameMenu(const CBJGameMenu&) = delete;
    CBJGameMenu& operator=(const CBJGameMenu&) = delete;

    int32_t CreateWindows();
    void ReleaseWindows();
    // Builds the kind's items; the cursor starts on the first item whatever was open before.
    void Open(int32_t menuKind);
    void HandleCursor(CSIXAXISListener* listener);
    void Decide();
    bool IsBlinking() const;
    void ResetCursor();
    void Draw(int32_t flag = 0);
    // The decision's blink has ended: the table stops drawing the menu.
    bool HasClosed() const { return decided != 0 && !IsBlinking(); }

    uint32_t kind = kMenuNone;
    uint32_t firstItem = 0;
    uint32_t itemCount = 0;
    CSpriteSelectWindow* select = nullptr;
    uint32_t decided = 0;
    uint32_t cursor = 0;
    uint32_t cursorMoved = 0;
};

// The rule-page viewer; handle is 0 while the pages are closed.
class RulePages {
public:
    // Creates the viewer once and sets it up on the four rule pictures.
    void Open();
    // The viewer exists and every page has arrived.
    bool CanClose() const;
    // Destroys the viewer at once.
    void Close();
    void Next();
    void Previous();
    static CActionTurnPage* Viewer();

    int32_t handle = 0;
};

}  // namespace mng_blackjack
