// The tintiro table's sounds: the cue sheets of the four characters at the table and the table's effects,
// their calls by character kind, and the one handle the table plays its calls and effects into.
#pragma once

#include <cstdint>
#include <vector>

// Entries of the call table.
constexpr int32_t kCallWin = 0;
constexpr int32_t kCallLose = 1;
constexpr int32_t kCallThrow = 19;
constexpr int32_t kCallBankPasses = 20;
constexpr int32_t kCallGoOn = 21;
constexpr int32_t kCallEntries = 24;
constexpr int32_t kCallKinds = 13;

// The calls of the flow that depend on the thrower and its roll code.
enum class TintiroCall { kDraw, kThrow, kResult, kAgain, kReaction };

class CTintiroSoundSet {
public:
    static constexpr uint32_t kTableSheet = 149;
    static constexpr uint32_t kUnfilledSheet = 151;

    // Acquires the table's sheet and the protagonists' sheets.
    CTintiroSoundSet();
    // Releases every sheet it acquired, as many times as it acquired each.
    ~CTintiroSoundSet();
    CTintiroSoundSet(const CTintiroSoundSet&) = delete;
    CTintiroSoundSet& operator=(const CTintiroSoundSet&) = delete;

    // The opponents' sheets from their character kinds, each acquired.
    void Fill(const int32_t kinds[3]);
    bool IsEmpty() const { return !filled; }
    // The table's sheet, the first protagonist's and the three opponents' are available.
    bool IsReady() const;
    // Plays a cue into the handle (nothing for 0 or before the sheets are ready).
    void Play(uint32_t cue);
    bool IsPlaying() const;
    void Stop();
    // The seat's call for its own result (reaction 0) or its reaction to another's (reaction 1).
    void PlayCall(int32_t kind, int32_t code, int32_t reaction);
    // The call of a call-table entry for a character kind.
    void PlaySeatCall(int32_t kind, int32_t entry);
    void PlayFlowCall(int32_t kind, TintiroCall call, int32_t code);

    // The cue of a call-table entry for a kind (0 none).
    static uint32_t CallCue(int32_t kind, int32_t entry);
    // The entry of the call for a code: the own result, or the reaction (which draws the shared generator).
    static int32_t ResultEntry(int32_t code);
    static int32_t ReactionEntry(int32_t code);
    // A protagonist's own calls (0 for the opponents).
    static uint32_t DrawCue(int32_t kind, int32_t which);
    static uint32_t AgainCue(int32_t kind);
    // The voice sheet of an opponent's kind.
    static uint32_t OpponentSheet(int32_t kind);

    // The table's throw prompt: asked for into the handle, and held as asked for until the table stops it.
    bool IsHandlePlaying() const { return handleHeld; }
    void PlayIntoHandle(uint32_t cue);
    void StopHandle();

    bool filled = false;
    uint32_t opponentSheets[3] = {kUnfilledSheet, kUnfilledSheet, kUnfilledSheet};
    uint32_t handle = 0xFFFFFFFFu;  // none
    // Every sheet acquired, once per acquisition.
    std::vector<uint32_t> acquired;

    // What the table asked for, kept so its cues and calls can be followed.
    uint32_t lastCue = 0;
    int32_t plays = 0;
    int32_t lastCallKind = -1;
    int32_t lastCallEntry = -1;
    int32_t calls = 0;
    int32_t callsOf[5] = {};

private:
    void Acquire(uint32_t sheet);
    bool handleHeld = false;
};
