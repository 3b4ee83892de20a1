// Choice windows: up to 32 options in a framed list over the talk window; the player moves a cursor and
// confirms, cancels or runs out of time, and the chosen option is reported through a callback. The
// conversation action keeps at most one open.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "src/cse/sprite_window.h"

class CActionPicSel;
class CFileArchiveBase;
class CFileTexture;
class CSIXAXISListener;
struct SMsgEntry;

constexpr int32_t kMsgChoiceOptions = 32;
constexpr int32_t kMsgChoiceVisibleRows = 8;
constexpr uint32_t kMsgChoiceCueMove = 0x10001;
constexpr uint32_t kMsgChoiceCueSet = 0x10000;
constexpr uint32_t kMsgChoiceCueConfirm = 0x10003;
// Pad buttons of the list (up, down) and of the picture grid (left, right).
constexpr uint32_t kMsgChoiceUp = 0x11000;
constexpr uint32_t kMsgChoiceDown = 0x22000;
constexpr uint32_t kMsgChoiceLeft = 0x44000;
constexpr uint32_t kMsgChoiceRight = 0x88000;
constexpr int32_t kMsgChoicePictureRows = 4;
constexpr int32_t kMsgChoicePathBytes = 256;
// The kinds of choice window the conversation action opens.
enum eMsgChoiceKind : int32_t { kMsgChoicePlain = 0, kMsgChoiceWithIcons = 1, kMsgChoiceWithPictures = 2 };

struct SMsgChoiceOption {
    const char* text;
    const char* description;
    uint16_t flagGroup;  // 65535: no flag test
    uint16_t flagBit;
    int32_t expected;    // shared by the flag and the condition test
    int32_t condition;   // -1: no condition test
    int32_t colour;      // -1: the default colour
};

using MsgChoiceCallback = void (*)(int32_t index, int32_t timedOut, void* user);

struct SMsgChoiceRequest {
    SMsgChoiceOption options[kMsgChoiceOptions];
    int32_t count;
    float timeLimit;  // frames at 60 per second; 0 none
    int32_t shuffle;
    int32_t cancelMode;  // 0 nothing, 1 the first option, 2 the last
    MsgChoiceCallback callback;
    void* user;
    int32_t bindToTalk;
    int32_t hidePlayer;
    int32_t closeOnResult;
    int32_t initialCursor;
    // The choice message the player built the request from (kept for the option-result steps).
    const SMsgEntry* choiceMessage;
};

void InitChoiceRequest(SMsgChoiceRequest* request);

// What an icon choice loads: the icon archive, then one icon file per option (empty: no icon).
struct SMsgChoiceIconPaths {
    char archive[kMsgChoicePathBytes];
    char options[kMsgChoiceOptions][kMsgChoicePathBytes];
};
// What a picture choice shows: the requester's result variable (may be null) and one picture per option.
struct SMsgChoicePictureSet {
    int32_t* result;
    const char* pictures[kMsgChoiceOptions];
    int32_t trailing;
};
// The number of choice windows alive.
inline std::atomic<int32_t> g_MsgChoiceOpenCount{0};

class CMsgChoice {
public:
    explicit CMsgChoice(const SMsgChoiceRequest& request);
    virtual ~CMsgChoice();  // 0
    CMsgChoice(const CMsgChoice&) = delete;
    CMsgChoice& operator=(const CMsgChoice&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    virtual void Update();                 // 1
    virtual void DrawList();               // 2
    virtual void SetShown(int32_t shown);  // 3
    virtual void EnableInput(int32_t) {}   // 4
    virtual int32_t ResetScroll() { return 0; }  // 5
    virtual int32_t MoveCursor();          // 6: 0 when the cancel was pressed
    virtual int32_t HeldPrev();            // 7
    virtual int32_t HeldNext();            // 8
    virtual int32_t PressedPrev();         // 9
    virtual int32_t PressedNext();         // 10
    virtual void Close() { m_closing = 1; }  // 11
    virtual int32_t IsClosing() { return 0; }  // 12

    void SetCursor(int32_t cursor, int32_t firstRow);
    // The request index of the option under the cursor (-1 when none).
    int32_t CursorRequestIndex() const;

    SMsgChoiceRequest m_request;
    const SMsgChoiceOption* m_shown[kMsgChoiceOptions] = {};
    int32_t m_shownIndex[kMsgChoiceOptions] = {};
    int32_t m_shownCount = 0;
    int32_t m_cursor = -1;
    int32_t m_firstRow = 0;
    int32_t m_visibleRows = kMsgChoiceVisibleRows;
    float m_timeStep = 1.0f;
    float m_elapsed = 0.0f;
    float m_limit = 0.0f;  // in the action manager's frames
    int32_t m_isShown = 0;
    int32_t m_timedOut = 0;
    int32_t m_done = 0;
    int32_t m_closing = 0;
    int32_t m_mouseConfirm = 0;
    int32_t m_cancelled = 0;
    // The select window: its position, size and row layout (rows relative to the window).
    float m_windowX = 640.0f, m_windowY = 315.0f, m_windowW = 350.0f, m_windowH = 0.0f;
    float m_rowY[kMsgChoiceOptions] = {};
    int32_t m_arrowAbove = 0, m_arrowBelow = 0;
    int32_t m_lastCue = 0;
    int32_t m_movedByInput = 0;
    int32_t m_movedByMouse = 0;
    CSprPopupWindow m_frame{0, 1};

protected:
    void LayOutRows();
    uint32_t Pressed(uint32_t mask) const;
    uint32_t Repeated(uint32_t mask) const;
    // The cancel button was pressed: the cursor goes where the cancel mode says.
    bool TakeCancel();
    // The mouse while it is in use: the row under the pointer takes the cursor (true), a click on it
    // confirms, a click just above or below a long list and the wheel scroll it by a row.
    bool TakeMouse();
    void ScrollBy(int32_t rows);
    // An arrow triangle 32 wide from its base line to its tip, in the arrows' colour.
    static void DrawArrow(float baseY, float tipY);
    CSIXAXISListener* m_listener = nullptr;
};

// A choice with one icon per option: it waits for the icon archive, then loads every option's icon file into
// a texture and draws the icons of the visible rows once all of them have arrived.
class CMsgChoiceIcon : public CMsgChoice {
public:
    CMsgChoiceIcon(const SMsgChoiceRequest& request, const SMsgChoiceIconPaths* paths);
    ~CMsgChoiceIcon() override;
    void Update() override;
    void DrawList() override;
    // Every option's icon has loaded (or failed) and the archive is in.
    bool AreIconsLoaded() const { return m_loaded != 0; }
    int32_t IconTexture(int32_t requestIndex) const;

    char m_paths[kMsgChoiceOptions + 1][kMsgChoicePathBytes] = {};
    CFileArchiveBase* m_archive = nullptr;
    int32_t m_loadersMade = 0;
    int32_t m_loaded = 0;
    CFileTexture* m_icons[kMsgChoiceOptions] = {};
};

// A choice shown as pictures on the picture-select screen (action 99), at most four rows visible: the cursor
// moves left and right inside a row and up and down between the two halves of the options; the chosen option
// also goes to the conversation action's result slot 0 and the requester's result variable.
class CMsgChoicePicture : public CMsgChoice {
public:
    CMsgChoicePicture(const SMsgChoiceRequest& request, const SMsgChoicePictureSet* pictures, int32_t columns);
    ~CMsgChoicePicture() override;
    void Update() override;
    void SetShown(int32_t shown) override;
    void EnableInput(int32_t enabled) override { m_inputEnabled = enabled != 0 ? 1 : 0; }
    int32_t ResetScroll() override { return m_inputEnabled; }
    int32_t MoveCursor() override;
    void Close() override;
    CActionPicSel* Screen() const;

    int32_t* m_result = nullptr;
    const char* m_pictures[kMsgChoiceOptions] = {};
    const char* m_texts[kMsgChoiceOptions] = {};
    int32_t m_columns = 0;
    int32_t m_started = 0;
    int32_t m_inputEnabled = 0;

private:
    CActionPicSel* m_screen = nullptr;
    // One step of the cursor inside its row (dx) or between the halves (dy), wrapping.
    void StepGrid(int32_t dx, int32_t dy);
};

// Show operation of an open choice window (script opcode 23).
void SetMsgChoiceShown(CMsgChoice* choice, int32_t shown);
