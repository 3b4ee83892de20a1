// The common popup (ids 244-247), the menu-action list that opens it and the popup stack.
//
// A menu action is pushed through the menu-action list (at most ten live at once); every caller pushes a
// common popup and opens it with one of the kinds below. While open, a popup holds the game in game mode 3
// and raises PopupPauseFlag; the action manager updates only the topmost popup while any is open. When it
// closes it answers its callback (1 yes, 0 no, anything else: closed without an answer) and runs the
// kind's own closing call.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "port/input_guide/text_entry_field.h"

class CSIXAXISListener;

constexpr int32_t kCommonPopupId = 244;
constexpr int32_t kPadLostPopupId = 247;
constexpr int32_t kCommonPopupIdLast = 247;
constexpr int32_t kPopupTextInputKind = 22;
constexpr int32_t kPopupKindCount = 26;
constexpr int32_t kPopupNoAnswer = -1;
// A countdown popup (kind 12) starts from this many seconds unless its page writes another value.
constexpr float kPopupCountdownSeconds = 15.0f;

// What a popup answers when it closes. A callback destroyed first takes itself out of every open popup.
class CActionCommonPopupCallback {
public:
    virtual ~CActionCommonPopupCallback();
    virtual void OnPopupResult(int32_t result) = 0;
};

class CActionCommonPopupBase : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The menu action's close request.
    virtual void RequestClose() { m_closeRequested = 1; }
    // Who the popup answers when it closes (the data it was pushed with).
    void SetCallback(CActionCommonPopupCallback* callback) { m_callback = callback; }
    CActionCommonPopupCallback* GetCallback() const { return m_callback; }
    int32_t m_closeRequested = 0;

private:
    CActionCommonPopupCallback* m_callback = nullptr;
};

class CActionCommonPopup : public CActionCommonPopupBase {
public:
    static constexpr int32_t kTextCapacity = 256;
    static constexpr int32_t kTextInputLimit = 12;
    // The name entry's capacity: twelve one-byte name characters and the terminator.
    static constexpr int32_t kNameEntryCapacity = kTextInputLimit + 1;
    // States: made, shown and waiting, answered, closing (the answer is given on the way out), text input.
    static constexpr uint32_t kStateMade = 0;
    static constexpr uint32_t kStateShown = 1;
    static constexpr uint32_t kStateAnswered = 12;
    static constexpr uint32_t kStateClosing = 13;
    static constexpr uint32_t kStateTextInput = 22;

    CActionCommonPopup(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionCommonPopup() override;

    // Sets up and shows a message of one kind: its text, and the hold on the game (mode 3).
    virtual void Open(int32_t kind, int32_t value, int32_t flags);
    void SetKind(int32_t kind, int32_t value, int32_t flags) { Open(kind, value, flags); }
    void SetMessage(int32_t kind, int32_t value, int32_t flags) { Open(kind, value, flags); }
    // The two texts a text-input popup shows.
    void SetTexts(const char* first, const char* second);
    // Where a text-input popup puts the confirmed text, and how many characters it takes (at most 12); the
    // entry starts from the text the buffer holds.
    void SetTextInput(char* out, int32_t maxLength);
    // A name that came in by other means than the entry (the store's gamepad keyboard): only its name
    // characters are kept, at most the input limit of them.
    void SetEnteredText(const char* text);

    // Answers and starts closing (1 yes, 0 no); nothing once answered.
    void Answer(int32_t answer);
    void RequestClose() override;

    void Update() override;
    // The message in the middle of the screen, with the yes/no choice under a question and the entry under
    // a text input; the draw state of the font is left as it was.
    void Draw() override;
    // The cursor of a question: 1 on yes, 0 on no (moved with up and down).
    int32_t m_cursorYes = 1;
    // 0 while the popup may show the gamepad text input (a text-input popup waiting for its text).
    uint32_t Query(uint32_t* out) override;

    // The fixed text of a kind, or null where the popup shows its own.
    static const char* KindText(int32_t kind);
    // Whether a kind asks yes or no (the others are notices or text input).
    static bool IsQuestion(int32_t kind);

    int32_t m_kind = -1;
    int32_t m_value = 0;
    int32_t m_openFlags = 0;
    uint32_t m_state = kStateMade;
    int32_t m_answer = kPopupNoAnswer;
    // Kind 12: seconds left before the popup answers no by itself (the page may write it after opening).
    float m_countdown = kPopupCountdownSeconds;
    char m_text[2][kTextCapacity] = {};
    // The message as shown (kind 12 carries the whole seconds left).
    char m_message[kTextCapacity] = {};
    // The name entry of a text-input popup (kind 22), driven each frame while it is open.
    TextEntryField m_entry;
    char* m_result = nullptr;
    int32_t m_maxLength = 0;
    // The pushed flags of the menu-action list (bit 1 raises the blocking-popup flag).
    int32_t m_pushFlags = 0;

private:
    void Hold();
    void LetGo();
    void Finish();
    void RunClosingCall();
    void FormatMessage();
    bool m_holding = false;
    CSIXAXISListener* m_listener = nullptr;
};

// Draws a message in the middle of the screen and, when given, a second line under it (a choice or an
// entry); the font's draw state is left as it was. Nothing without the font.
void DrawCentredMessage(const char* message, const char* second, const char* third = nullptr);

// The menu-action list: the actions PushMenuAction created, with their data and flags, most recent last. An
// entry leaves the list when its action is destroyed.
struct MenuActionEntry {
    CActionBase* action = nullptr;
    int32_t id = 0;
    void* data = nullptr;
    int32_t flags = 0;
    // A common popup takes its own entry out when it is destroyed; other actions are found gone by id.
    bool removesItself = false;
};
struct MenuActionList {
    static constexpr int32_t kCapacity = 10;
    MenuActionEntry entries[kCapacity] = {};
    int32_t count = 0;
};
MenuActionList& GetMenuActionList();

// Creates a menu action (a common popup) by type id under the root action and records it with its data,
// which a popup keeps as the callback it answers; flags bit 1 raises the blocking-popup flag until that
// popup is removed. The action, or null (list full or creation failed).
CActionBase* PushMenuAction(int32_t type, void* data, int32_t flags);
// True when the menu-action list is empty or its topmost entry is not that action.
bool IsMenuActionNotOnTop(const CActionBase* action);
inline bool PopupIsFinished(const CActionBase* popup) { return IsMenuActionNotOnTop(popup); }
// Asks the topmost menu action to close; nothing on an empty list.
void CloseTopMenuAction();

// The popup stack: the live common popups, newest on top.
bool IsPopupOpen();
CActionCommonPopup* GetTopPopup();
// Raised while a common popup holds the game in game mode 3.
inline int32_t PopupPauseFlag = 0;
// Raised while a popup pushed with flags bit 1 lives (the title's layout reads it).
inline int32_t g_blockingPopupFlag = 0;

// The calls a popup makes into the application shell when it closes: the focus pause's popup (kind 18)
// and the quit to the desktop (kind 20). The shell fills them in at start-up; without them nothing happens.
struct PopupShellCalls {
    void (*focusPopupClosed)() = nullptr;
    void (*quitGame)() = nullptr;
};
inline PopupShellCalls g_PopupShellCalls;
