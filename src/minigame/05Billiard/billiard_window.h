// The billiards hall's windows, each a task: a system message (text on a popup frame), a one-line message
// (a layout screen) and a choice window; a window set holds one of each and is the message channel a task
// talks to the player through.
#pragma once

#include <cstdint>

#include "src/cse/sprite_window.h"
#include "src/minigame/05Billiard/billiard_task.h"

class CBilliardTaskList;

namespace mng_billiard {

class CBilliardInputBase;

constexpr int32_t kBilliardMsgWindowId = 90001;
constexpr int32_t kBilliardSelectWindowId = 90002;
constexpr uint32_t kBilliardCueOpen = 0x10000;  // also cancel
constexpr uint32_t kBilliardCueCursor = 0x10001;
constexpr uint32_t kBilliardCueDecide = 0x10003;
constexpr int32_t kBilliardTextBytes = 256;
constexpr uint16_t kBilliardPlainDepth = 20480;

// The frames a fixed duration lasts at the action manager's frame step (1 when the step is 0).
int32_t BilliardScaledFrames(int32_t frames);
// The pad bits of the decide and cancel buttons.
uint32_t BilliardDecideMask();
uint32_t BilliardCancelMask();

class CBilliardTaskMsgWindow : public CBilliardTask<CBilliardTaskMsgWindow> {
public:
    CBilliardTaskMsgWindow();
    ~CBilliardTaskMsgWindow() override = default;

    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void DrawWindow() {}
    virtual bool IsClosing() { return false; }
    virtual int32_t GetHeight();

    void Open();
    void Close();
    void Step();
    void Closing();
    void DrawHook();
    // Copies the text, cut at 255 bytes.
    void SetText(const char* text);

    CBilliardInputBase* input = nullptr;
    CSprPopupWindow popupFrame{0, 1};
    char text[kBilliardTextBytes] = {};
    int32_t lifetime = -1;
    int32_t dismissable = 0;
    int32_t x = 0, y = 0;
    int32_t open = 0;
    uint32_t playersMask = 0;
    uint32_t automaticMask = 0;
    int32_t delay = 0;
    int32_t delayPhase = 0;
    int32_t delayOver = 0;
    int32_t fontSize = 32;
    int32_t widthMargin = 80;
    int32_t heightMargin = 48;
    uint16_t depth = kBilliardPlainDepth;
};

class CBilliardTaskSystemMsgWindow final : public CBilliardTaskMsgWindow {
public:
    void DrawWindow() override;
    int32_t GetHeight() override;
};

class CBilliardTaskHitokotoMsgWindow final : public CBilliardTaskMsgWindow {
public:
    void OnOpen() override;
    void OnClose() override;
    bool IsClosing() override;
    int32_t GetHeight() override { return 64; }
};

class CBilliardTaskSelectWindow final : public CBilliardTask<CBilliardTaskSelectWindow> {
public:
    static constexpr int32_t kItems = 8;
    static constexpr int32_t kItemBytes = 32;

    CBilliardTaskSelectWindow();

    void AddItem(const char* itemText);
    void Clear();
    void SetCancel(int32_t item);
    void Show(CBilliardInputBase* in, int32_t isAutomatic, int32_t choice, int32_t px, int32_t py, int32_t currentItem,
              int32_t lock);
    void Hide();
    void Step();
    void WaitBlink();
    // Scene pass 22 draws the window while it is shown.
    void InvokeHandler(int32_t binding) override;

    int32_t automatic = 0;
    int32_t automaticChoice = 0;
    int32_t automaticTimer = 0;
    int32_t automaticPhase = 0;
    int32_t x = 0, y = 0;
    CSpriteSelectWindow selectWindow;
    CBilliardInputBase* input = nullptr;
    char items[kItems][kItemBytes] = {};
    int32_t current = 0;
    int32_t shown = 0;
    int32_t count = 0;
    int32_t cancellable = 0;
    int32_t cancelled = 0;
    int32_t cancelItem = -1;
    int32_t inputLock = 0;
    int32_t lockTimer = 0;
    int32_t waitRelease = 0;

private:
    void Decide();
    void Cancel();
    void MoveCursor(int32_t delta);
};

}  // namespace mng_billiard

// One window of each kind over a task list.
class CBilliardWindowSet {
public:
    explicit CBilliardWindowSet(CBilliardTaskList* tasks);
    ~CBilliardWindowSet();
    CBilliardWindowSet(const CBilliardWindowSet&) = delete;
    CBilliardWindowSet& operator=(const CBilliardWindowSet&) = delete;

    void ShowText(mng_billiard::CBilliardInputBase* input, int32_t oneLine, const char* text);
    void CloseText();
    void SetMessage(mng_billiard::CBilliardInputBase* input, int32_t oneLine, uint32_t players, uint32_t automatic,
                    const char* text, int32_t dismissable, int32_t lifetime, int32_t x, int32_t y, int32_t fontSize,
                    int32_t widthMargin, int32_t heightMargin, int32_t depth);
    void OpenMessage();
    void CloseMessage();
    bool IsMessageIdle() const;
    void ShowQuestion(mng_billiard::CBilliardInputBase* input, int32_t oneLine, int32_t automatic, int32_t choice,
                      const char* text, int32_t inputLock);
    void CloseQuestion();
    void SetYesNo(int32_t cancellable);
    int32_t GetChoice() const;
    bool IsSelectIdle() const;
    bool IsTextIdle() const;
    bool IsCancelled() const;
    void AddChoice(const char* text);
    void ClearChoices();
    void SetSelectCancel(int32_t item);
    mng_billiard::CBilliardTaskMsgWindow* GetWindow(int32_t oneLine) const;
    mng_billiard::CBilliardTaskSelectWindow* GetSelectWindow() const { return m_select; }

private:
    mng_billiard::CBilliardTaskMsgWindow* Take(int32_t oneLine) const;
    // Adds a task to the list; a refused task is deleted and the slot left empty.
    template <class T>
    T* AddTask(T* task);

    mng_billiard::CBilliardTaskSystemMsgWindow* m_system = nullptr;
    mng_billiard::CBilliardTaskHitokotoMsgWindow* m_oneLine = nullptr;
    mng_billiard::CBilliardTaskMsgWindow* m_currentText = nullptr;
    mng_billiard::CBilliardTaskMsgWindow* m_currentMessage = nullptr;
    mng_billiard::CBilliardTaskSelectWindow* m_select = nullptr;
    CBilliardTaskList* m_tasks;
};
