// The manual and rule screens, one object over the table: the rule switches, the picture pages of the rules
// and of the yaku, the basics menu and the ranking list. While a screen is open the table does not run.
#pragma once

#include <cstdint>

class CActionTurnPage;
class CSpriteSelectWindow;

namespace mng_mahjong {
class CMjManual {
public:
    enum Screen : int32_t {
        kRulePages = 0, kYakuPages = 1, kRules = 2, kRanking = 3, kBasics = 4, kBasicsBlink = 5, kIdle = 6,
    };
    CMjManual();
    virtual ~CMjManual();
    // Non-zero while a screen is open (the state is not idle).
    int32_t Update();
    void Draw();
    bool IsIdle() const { return state == kIdle && requested == kIdle; }
    // Opening requests, each taken only while the manual is idle; the switch happens in the next update.
    void OpenRules();
    void OpenBasics();
    void OpenRanking(int32_t firstPlace, uint32_t closeMask);
    // Opens a screen by its number (2 rules, 3 ranking closed by cancel, 4 basics).
    void Open(int32_t screen);
    // Closes whatever is open at the next update.
    void Close() { requested = kIdle; }

    int32_t state = kIdle;
    int32_t requested = kIdle;
    int32_t selection = kIdle;
    int32_t ruleRow = 0;
    int32_t scroll = 0;
    uint32_t closeMask = 0;
    int32_t delay = 0;
    int32_t blink = 0;
    CActionTurnPage* pageViewer = nullptr;
    CSpriteSelectWindow* window = nullptr;
    int32_t draws = 0;

private:
    bool EnterRequested();
    void RunScreen();
    void DropViewer();
};
}  // namespace mng_mahjong

// The manual button during play opens the basics menu.
void MjCheckManualButton(mng_mahjong::CMjManual* manual);
