// The pause menu and the actions around it: the pause base that dialogs of the pause menu derive from, the
// protocol that drives a pause page, the pause root (104) with its pages, the minigame pause root (105), the
// pause manager (42) that opens them on the pause button, the select-button pause (102) and the pause
// helpers the games call.
//
// The pause root is long-lived: the pause manager makes it once, with its pages, and tells it to open on
// the pause button; closing the menu leaves it idle for the next opening. While it is open it holds the
// world in game mode 4 and muffles the music. Whoever wants to know whether the pause menu is up asks
// IsPauseMenuOpen, not whether the root exists.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/cse_reload_base.h"
#include "src/pause/pause_base.h"

class CSIXAXISListener;
class CPauseOption;
class CPauseMail;
class CCSEObjAll;

constexpr int32_t kPauseManagerId = 42;
constexpr int32_t kSelectPauseActionId = 102;
constexpr int32_t kPauseRootId = 104;
constexpr int32_t kPauseRootMinigameId = 105;
constexpr int32_t kMailDisplayActionId = 175;
constexpr uint32_t kPauseGameMode = 4;
constexpr uint32_t kPadStartButton = 0x100;
// The pages of the pause root: page p is shown for menu cursor p - 1.
constexpr int32_t kPauseRootPageCount = 9;
constexpr int32_t kPauseItemPage = 1;
constexpr int32_t kPauseMailPage = 4;
constexpr int32_t kPauseOptionPage = 9;

// A dialog or screen of the pause menu: three operations after those of every action.
class CActionPauseBase : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Asked by the pause-dialog list when dialogs resume; the screens that take part answer 1.
    virtual int32_t ResumesWithDialogs() { return 0; }
    // The frame box of a pause screen: a light edge around a grey field.
    virtual void DrawFrame(float x, float y, float width, float height, uint32_t priority);
    virtual void Reserved14() {}
};

// The frame box the pause screens and pages draw (edge 0xFFD8D8D8, field 0xFF808080, 2 pixels apart).
void DrawPauseFrame(float x, float y, float width, float height, uint32_t priority);

// One frame of the page protocol for the open page: its update, then its result. A page's state says
// whether it may be closed now; a page whose result is 0 (or whose root is already closing) and whose state
// allows it is closed, when the root agrees; any other non-zero result starts the root's closing.
enum class PausePageStep : int32_t { kRuns = 0, kPageClosed = 1, kRootCloses = 2 };
PausePageStep DrivePausePage(CPauseBase* page, bool rootClosing, bool rootAgrees);
class CActionPauseRoot;
// The same frame as the pause root runs it: whether the root agrees is asked after the page's update, so a
// page that tells the root during its update is let go in that frame.
PausePageStep DrivePausePage(CPauseBase* page, const CActionPauseRoot& root);

// The pages the pause root makes once: page p (1-9, not the options page, which it makes itself). The
// pause pages install their maker; without one a page slot stays empty and its cursor opens nothing.
using PausePageMaker = CPauseBase* (*)(int32_t page);
inline PausePageMaker g_PausePageMaker = nullptr;

class CActionPauseRoot : public CActionCseReloadBase, public CPauseBase {
public:
    // Root states: idle (closed, waiting for the next opening), opening (first frame), the root menu, a
    // page open, closing; 5 while the tab controller changes pages. The pause query answers the menus'
    // input context in states 3 and 5.
    static constexpr int32_t kStateIdle = 0;
    static constexpr int32_t kStateOpening = 1;
    static constexpr int32_t kStateMenu = 2;
    static constexpr int32_t kStatePage = 3;
    static constexpr int32_t kStateClosing = 4;
    static constexpr int32_t kStateTabChange = 5;
    // Object 2 node 4 of the root's layout: the description line of the menu row under the cursor.
    static constexpr int32_t kDescriptionObject = 2;
    static constexpr uint32_t kDescriptionNode = (2u << 16) | 4u;

    CActionPauseRoot(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionPauseRoot() override;

    // The pause query's answer of the open pause menu; the idle root has no opinion.
    int32_t GetKind() override { return m_state != kStateIdle ? 1 : kPauseNoOpinion; }
    void Update() override;
    void Draw() override;

    // As a page of its owner: Open opens the pause menu (nothing while it is open), Close asks it to close,
    // IsFinished answers 1 while it is idle.
    void Open() override;
    void Close() override { RequestClose(); }
    int32_t IsFinished() override { return m_state == kStateIdle ? 1 : 0; }
    bool IsOpen() const { return m_state != kStateIdle; }

    // The root's state word (above), which the pause query reads.
    int32_t GetRootState() const { return m_state; }
    // As a page: the close request that the pages poll.
    int32_t GetState() override { return m_closeRequest; }
    int32_t GetResult() override { return m_state == kStateClosing ? 1 : 0; }

    // Opens page p (1-9) as if its cursor had been chosen; false when there is no such page.
    bool OpenPage(int32_t page);
    CPauseBase* Page(int32_t page) const;
    int32_t OpenPageNumber() const { return m_openPage; }
    // Starts closing the whole menu (the open page is closed first); nothing while idle.
    void RequestClose() {
        if (m_state != kStateIdle) m_closeRequest = 1;
    }
    bool IsTabChanging() const { return m_state == kStateTabChange; }
    // An option popup's answer (kinds 10, 11, 12, 14, 15, 23) and the display-mode notice, for the options page.
    void ForwardOptionAnswer(int32_t kind, int32_t answer);
    void ForwardDisplayModeChanged();
    // The lock the story sets while the pause menu may not open (the words outlive any one menu).
    static int32_t IsPauseLocked() { return (s_lock[0] | s_lock[1]) != 0 ? 1 : 0; }
    static void SetPauseLock(int32_t value) { s_lock[0] = value; }
    static inline int32_t s_lock[2] = {};
    // The description line of menu row `cursor` (0-8), from the pause menu's text table.
    static const char* MenuDescription(int32_t cursor);

    int32_t m_state = kStateIdle;
    int32_t m_cursor = 0;
    int32_t m_openPage = 0;
    int32_t m_closeRequest = 0;
    // Set by a page (through SetPauseRootBusy) while it may not be left.
    int32_t m_pageBusy = 0;
    // Set by a page that has closed itself without ending the menu (TellPauseRootPageClosed).
    int32_t m_pageLeft = 0;
    int32_t m_forwardedKind = -1;
    int32_t m_forwardedAnswer = -1;
    // How many times the menu has opened and closed (each opening holds the world until its closing).
    int32_t m_openings = 0;

    // The root lets a page go once nothing holds it (no busy page, no tab change) and it wants the page gone:
    // it is closing itself, or the page told it that it closed. A page that may always be closed (its state
    // stays non-zero) therefore stays open until one of the two.
    bool Agrees() const {
        return m_pageBusy == 0 && m_state != kStateTabChange && (m_closeRequest != 0 || m_pageLeft != 0);
    }

private:
    void ClosePage();
    // Lets go of the world, the music and the pad, and goes idle.
    void FinishClosing();
    void ShowMenuObjects(bool shown);
    void SetUpLayout();
    void DrawMenu();
    CPauseBase* m_pages[kPauseRootPageCount + 1] = {};
    CPauseOption* m_options = nullptr;
    CSIXAXISListener* m_listener = nullptr;
};

// Sets the page-busy flag of the live pause root; nothing without one.
void SetPauseRootBusy(int32_t value);
// A page tells the live pause root that it closed itself and the root menu comes back; nothing without one.
void TellPauseRootPageClosed();
// The live pause root, or null.
CActionPauseRoot* GetPauseRoot();
// Whether the pause menu is up: the pause root is open (the root itself lives on between openings).
bool IsPauseMenuOpen();

// The pause menu of a minigame: the options page on its controls page for the game's key bindings.
class CActionPauseRootMinigame final : public CActionPauseBase {
public:
    CActionPauseRootMinigame(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionPauseRootMinigame() override;
    int32_t GetKind() override { return 2; }
    void Update() override;
    void Draw() override;
    CPauseOption* m_options = nullptr;
    int32_t m_karaokePrompt = 0;
    int32_t m_closeRequest = 0;
    int32_t m_pointerOverPrompt = 0;  // the pointer was over the prompt's band last frame
};

// The mail notice: one mail shown on its own through the mail page, driven as the pause root drives a page;
// the notice ends when the page closes or ends. Whoever makes it names the mail before its first frame.
class CActionMailDisplay final : public CActionCseReloadBase {
public:
    using CActionCseReloadBase::CActionCseReloadBase;
    ~CActionMailDisplay() override;
    void SetMailNumber(int32_t mail) { m_mailNumber = mail; }
    void OnFirstFrame() override;
    void Update() override;
    void Draw() override;
    int32_t m_mailNumber = -1;
    CPauseMail* m_mail = nullptr;
};

// The pause manager: opens the pause menu on the pause button.
class CActionPauseMan final : public CActionBase {
public:
    CActionPauseMan(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionPauseMan() override;
    void Update() override;
    void SetMenuBlocked(int32_t blocked) { m_menuBlocked = uint8_t(blocked != 0 ? 1 : 0); }
    // The player whose pad drives the screen: (1, 0) player 0, (0, 1) player 1. A change re-attaches the
    // listener to that player's pad.
    void SetMode(int32_t mode, int32_t subMode);
    void SetUse2PController();
    void SetPlayerOn(int32_t player, int32_t value);
    // Whether the pause menu may open this frame (allowed, not blocked, not locked, none open).
    bool CanOpen() const;
    // Opens the pause menu: the minigame pause root in a minigame mission, else the long-lived pause root
    // (made first when there is none).
    CActionBase* OpenPauseMenu();

    int32_t m_pauseAllowed = 1;
    uint8_t m_menuBlocked = 0;
    uint32_t m_pauseFlags = 0;
    // The open menu layer, -1 when none.
    int32_t m_layer = -1;
    int32_t m_mode = 1, m_subMode = 0;
    int32_t m_playerOn[2] = {1, 1};

private:
    CSIXAXISListener* m_listener = nullptr;
    CSIXAXISListener* m_listener2 = nullptr;
};

// The open menu layer of the pause manager, -1 when none (or without a pause manager).
int32_t PauseManagerLayer();

// Both pause screens (the pause manager and the select-button pause) at once, each only when it exists:
// the player pair whose pads drive them, and a second player's pad joining them.
void SetBothPauseModes(int32_t mode, int32_t subMode);
void UseSecondPadInBothPauses();

// The select-button pause.
class CActionSelectPause final : public CActionBase {
public:
    // Mode word values while the menu is up (the games freeze on them).
    static constexpr int32_t kMenuUp = 1;
    CActionSelectPause(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionSelectPause() override;
    // Ready from its first frame on (the hideout menu waits for it).
    void OnFirstFrame() override { m_ready = 1; }
    void Update() override;
    bool IsBusy() const { return m_busy != 0; }
    bool IsReady() const { return m_ready != 0; }
    // Opens the select menu (nothing while it is not allowed or already up).
    void OpenMenu();
    void CloseMenu();
    // The player's quit through the screen: the mission retires and the quit is recorded.
    void Quit();
    void SetMode(int32_t mode, int32_t subMode);
    // The second player's pad joins the first in working the menu.
    void SetUse2PController();
    // While one of named flags 622-626 is set, a player's pad works the menu only while this is on.
    void SetPlayerOn(int32_t player, int32_t value);

    int32_t m_menuKind = 1;  // first enable word: the menu may open
    int32_t m_menuFlag = 1;  // second enable word: the cursor may move
    int32_t m_state = 0;     // 1, 2 or 5 while the menu is up
    uint32_t m_busy = 0;
    uint8_t m_quitRequest = 0;
    int32_t m_inputDelay = 0;
    int32_t m_karaokeFlags[2] = {};
    int32_t m_ready = 0;
    int32_t m_cursor = 0;
    int32_t m_modePair[2] = {1, 0};
    int32_t m_playerOn[2] = {1, 1};
    // Set while the open menu holds the music lowered (the exceptions leave it alone).
    int32_t m_musicLowered = 0;

private:
    CSIXAXISListener* m_listener = nullptr;
    CSIXAXISListener* m_listener2 = nullptr;
};

// The pause flags a game gives an action: the pause manager stores 24 while the mission lacks attribute
// bit 27 and no menu layer is up, else the flags without bit 2 and with bit 0; any other action's word is
// kept as given in a small table.
void SetActionPauseFlags(CActionBase* action, uint32_t flags);
// Drops an action's stored pause flags (its destructor does, so a later action at the same address starts
// without them).
void ForgetActionPauseFlags(const CActionBase* action);
uint32_t GetActionPauseFlags(const CActionBase* action);
// Whether the hideout menu may open: the hideout selection has built its layout and the select pause is
// ready (each must exist: both are made with the field's actions, which the hideout menu waits for).
bool AreHideoutMenusReady();
// The select pause's menu kind, set (and its cursor word cleared) only in missions with attribute bit 27.
void SetActionPauseMenu(CActionBase* action, int32_t kind);
