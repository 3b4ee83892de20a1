// The stake window of the minigames (action id 141): the player types an amount one decimal place at a
// time under a digit cursor, beside his holdings of one game-data counter, and confirms or cancels. The
// gambling games and the money-input talk command create it once, then open, read and close it as often as
// they need; they find it through the action manager's id table.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CSIXAXISListener;
class CCSEObjAll;

constexpr int32_t kMinigameBetActionId = 141;
constexpr const char* kMinigameBetLayoutName = "pjs_mg_cwindow";

// The flags word.
constexpr uint32_t kMinigameBetOpen = 0x80000000u;           // shown and taking input
constexpr uint32_t kMinigameBetFrameShown = 0x40000000u;     // the frame object is shown while open
constexpr uint32_t kMinigameBetDecided = 0x20000000u;        // done: the caller reads the result
constexpr uint32_t kMinigameBetLocked = 0x10000000u;         // no editing; confirm still works
constexpr uint32_t kMinigameBetNotify = 0x08000000u;         // the counter write shows its notice
constexpr uint32_t kMinigameBetCommit = 0x04000000u;         // confirming writes the counter
constexpr uint32_t kMinigameBetLive = 0x02000000u;           // the holdings move with the amount
constexpr uint32_t kMinigameBetConfirmed = 0x01000000u;      // the close delay runs
constexpr uint32_t kMinigameBetConfirmCue = 0x00800000u;     // confirming plays the decide cue
constexpr uint32_t kMinigameBetJustConfirmed = 0x00400000u;  // set in the frame of confirmation
constexpr uint32_t kMinigameBetDefaultFlags =
    kMinigameBetFrameShown | kMinigameBetNotify | kMinigameBetCommit | kMinigameBetConfirmCue;

// Eight decimal places at most: the amount never passes 99,999,999.
constexpr int32_t kMinigameBetPlaces = 8;
constexpr int32_t kMinigameBetHighestMaximum = 99999999;
constexpr int32_t kMinigameBetDefaultMaximum = 98765432;

// Frames between the repeats of a held direction, unless the caller sets its own.
constexpr int32_t kMinigameBetRepeatInterval = 2;

// Menu cues.
constexpr uint32_t kMinigameBetCancelCue = 0x10000;
constexpr uint32_t kMinigameBetCursorCue = 0x10001;
constexpr uint32_t kMinigameBetValueCue = 0x10002;
constexpr uint32_t kMinigameBetDecideCue = 0x10003;

// The built-in labels, shown until the string table binds its points-held / points-staked texts; a caller's
// own labels replace both.
constexpr const char* kMinigameBetHeldLabel = "持ち点";
constexpr const char* kMinigameBetStakedLabel = "賭け点";

class CActionMinigameBet final : public CActionBase {
public:
    CActionMinigameBet(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMinigameBet() override;

    // Sets maximum, counter kind and amount, opens the window (done cleared) and reads the holdings; in
    // live mode with nothing staked before, the amount comes out of the holdings (at most all of them).
    // Returns the holdings.
    int32_t Setup(int32_t maximum, int32_t counterKind, int32_t amount);
    void SetLabels(const char* held, const char* staked) {
        m_labels[0] = held;
        m_labels[1] = staked;
    }
    // Unit 10^(n-1), and the cursor on the unit's place.
    void SetUnitDigits(int32_t n);
    void SetConfirmSound(int32_t on);
    void Activate() { m_betFlags |= kMinigameBetOpen; }
    // Closes the window; a non-zero flag plays the cancel cue.
    void Deactivate(int32_t cue);
    // Kills the window once its layout is built; nothing before.
    void Close();
    bool IsLayoutReady() const;

    // The label drawn in slot 0 (held) or 1 (staked): the caller's own, else the string table's text.
    const char* Label(int32_t slot) const;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // The window's own flags word (the action's flags are the manager's).
    uint32_t m_betFlags = kMinigameBetDefaultFlags;
    int32_t m_counterKind = 0;
    int32_t m_holdings = 0;
    int32_t m_value = 0;   // the amount being edited
    int32_t m_staked = 0;  // live mode: what this spot held before the window opened
    int32_t m_limit = kMinigameBetDefaultMaximum;
    int32_t m_minimum = 0;
    int32_t m_cursor = 1;  // the edited place as a power of ten
    // Null: the string table's points texts, looked up each time the window draws.
    const char* m_labels[2] = {};
    int32_t m_unit = 1;
    // [0] a zero amount may be confirmed, [1] the cancel button clears or cancels.
    int32_t m_options[2] = {};
    int32_t m_closeDelay = 0;
    int32_t m_countdown = 0;
    // Frames between the repeats of a held direction once it has been held 30 frames.
    int32_t m_repeatInterval = kMinigameBetRepeatInterval;

private:
    void Edit(const struct PadButtonState* pad);
    void Clamp();
    void Confirm();

    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;
};

// Number of decimal digits of a positive value (0 for 0 and below).
int32_t MinigameBetDigits(int32_t value);
