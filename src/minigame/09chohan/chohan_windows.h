// The chohan layout's windows: the money, point and bet windows, the choice window (lists and dice
// numbers), the bet board and the history of this visit's throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/cse/sprite_window.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

namespace NameChohan {

// A panel that shows a number of points and counts to a new one over 30 steps.
class CPointWindow {
public:
    static constexpr int32_t kCountSteps = 30;
    explicit CPointWindow(CCSEObjAll* layout = nullptr) : layout(layout) {}
    virtual ~CPointWindow() = default;
    virtual void Draw();
    virtual void Step();
    virtual void Open(int32_t v);
    virtual void Close();
    virtual void CountTo(int32_t v);

    CCSEObjAll* layout;
    bool open = false;
    int32_t value = 0;  // shown
    int32_t target = 0;
    int32_t direction = 0;
    int32_t step = 0;

protected:
    CSEObj* Obj(int32_t n) const;
    void DrawTexts(int32_t object, uint32_t labelNode, const char* label, int32_t labelAlign, uint32_t valueNode);
};

// The player's money; its count plays a rolling sound while it grows.
class CMoneyWindow final : public CPointWindow {
public:
    static constexpr uint32_t kCueCounting = 0x10027;
    static constexpr uint32_t kCueCounted = 0x10028;
    using CPointWindow::CPointWindow;
    ~CMoneyWindow() override;
    void Draw() override;
    void Step() override;
    void Open(int32_t v) override;
    void CountTo(int32_t v) override;
    uint32_t countingSound = 0;  // 0: none
};

// The expected payout while the player sets an amount.
class CBetWindow {
public:
    static constexpr size_t kTextCapacity = 2080;
    explicit CBetWindow(CCSEObjAll* layout = nullptr) : layout(layout) {}
    virtual ~CBetWindow() = default;
    virtual void Draw();
    virtual void Step() {}
    virtual void Open();
    virtual void Close();
    void SetText(const char* t);
    CCSEObjAll* layout;
    bool open = false;
    std::string text;
};

// Who has bet how much on each side.
class CBetBoard {
public:
    static constexpr int32_t kEntriesPerSide = 7;
    explicit CBetBoard(CCSEObjAll* layout = nullptr) : layout(layout) {}
    void Show();
    void Hide();
    void AddEntry(int32_t side, const char* name, int32_t amount, int32_t wins);
    // The player's tentative entry (only one at a time).
    void AddPlayerEntry(int32_t side, int32_t amount, int32_t mood);
    void WithdrawPlayerEntry();
    // The stake window's amount, previewed on the side of the tentative entry.
    void SetPreview(int32_t amount) {
        if (playerSide == 0 || playerSide == 1) SetPreview(playerSide, amount);
    }
    void SetPreview(int32_t side, int32_t amount);
    void ClearPreview();
    void Draw(int32_t onCho, int32_t onHan, uint32_t totalCho, uint32_t totalHan);

    struct Entry {
        int32_t side = 0;
        const char* name = nullptr;
        int32_t amount = 0;
        int32_t mood = 2;
        int32_t slide = 0;
    };
    CCSEObjAll* layout;
    bool shown = false;
    Entry entries[2][kEntriesPerSide];
    int32_t counts[2] = {0, 0};
    int32_t previewAmount[2] = {0, 0};
    bool previewFlag[2] = {false, false};
    int32_t playerSide = -1;  // -1: no tentative entry
    int32_t playerAmount = 0;
    int32_t playerMood = 0;
    std::string playerName;
    int32_t draws = 0;
};

// The throws of this visit: a ring of the last 50, and the cho and han counts.
class CResultHistory {
public:
    static constexpr int32_t kRing = 50;
    static constexpr int32_t kCountWrap = 1000;
    explicit CResultHistory(CCSEObjAll* layout = nullptr) : layout(layout) {}
    void Open();
    void Close();
    void Add(int32_t a, int32_t b) { AddThrow(a, b); }
    void AddThrow(int32_t a, int32_t b);
    void Step();
    void Draw();
    // How many throws the history can list (at most the ring).
    int32_t Listed() const;
    // The number shown beside the k-th newest throw, and the "%d回中" total.
    int32_t ThrowNumber(int32_t k) const { return (Total() - k) % kCountWrap; }
    int32_t Total() const { return kCountWrap * (wrapped ? 1 : 0) + cho + han; }

    struct Throw { int32_t a = 0, b = 0; };
    CCSEObjAll* layout;
    // The stake window's open flag, taken away while the history covers it (0: not suspended).
    uint32_t suspendedStake = 0;
    bool open = false;
    // Set in the frame the history closes: the press that closed it is not read again by the windows under
    // it, which take input from the next frame on.
    bool closing = false;
    Throw ring[kRing];
    Throw last;
    int32_t writeIndex = 0;
    int32_t cho = 0;
    int32_t han = 0;
    float appear = 0.0f;
    bool wrapped = false;
    int32_t draws = 0;
};

// During the bet: the history button opens the history over the stake window, cancel closes it.
constexpr uint32_t kHistoryButton = 0x4;  // bit 2 of the listener's button mask
void StepHistoryButton(CResultHistory& history, CSIXAXISListener* listener);

// The choice window: a list of up to 15 texts, or one or two dice numbers to pick.
class CChoiceWindow {
public:
    static constexpr int32_t kDecisionBlink = 15;
    explicit CChoiceWindow(CCSEObjAll* layout = nullptr);
    ~CChoiceWindow();
    CChoiceWindow(const CChoiceWindow&) = delete;
    CChoiceWindow& operator=(const CChoiceWindow&) = delete;

    // A list of texts: the first call (the window not yet showing the list) fills it with the cursor at the
    // start entry and returns -1. Later calls return the decided entry once the decision's blink has ended
    // (the window closes), -2 when cancel is allowed and was pressed (the window closes), else -1.
    int32_t ChooseText(const char* const* texts, int32_t count, bool cancelAllowed, int32_t startCursor);
    // A two-item question: 1 once decided, the cursor (0 or 1) holding the answer; 0 until then.
    int32_t AskYesNo(const char* text1, const char* text2);
    // One or two dice numbers to pick, the cursor on the first; cancel leaves the pick.
    void StartNumbers(int32_t count, int32_t highlight1 = 0, int32_t highlight2 = 0);
    void Close();
    void ResetCursor() { cursor = 0; }
    // The decided entry once, then -1 again; -2 when cancelled.
    int32_t TakeDecision();
    // One frame of navigation (not while the help hides the choices).
    void Step();
    void Draw();

    CCSEObjAll* layout;
    CSpriteSelectWindow select;
    CSIXAXISListener* listener = nullptr;
    bool cancelAllowed = false;
    int32_t frame = 1;
    bool active = false;
    bool picking = false;  // number mode
    bool blinking = false;
    int32_t cursor = 0;  // -1: none yet
    int32_t count = 0;
    int32_t numberCount = 0;
    int32_t numbers[2] = {0, 0};
    int32_t highlights[2] = {0, 0};
    int32_t framesOpen = 0;
    int32_t blinkCountdown = 0;
    int32_t decided = -1;
    bool cancelled = false;
    std::vector<std::string> entries;
    int32_t draws = 0;

private:
    void Fill(const char* const* entries, int32_t count, int32_t cursor);
    void StepList();
    void StepNumbers();
    void StartDecision();
    CSEObj* Obj(int32_t n) const;
};

}  // namespace NameChohan
