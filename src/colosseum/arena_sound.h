// The ring announcer's introduction of an arena match (action 136): a line about the player's side, a fixed
// line, the opponent's name and, before a final, a closing line, each cue 0 of its own cue sheet. The
// sheets of the coming round are loaded first; the opening cut-scene's announcer events then step the first
// half, and the match caption steps the second half every frame while it lives, showing the banners that
// go with each line.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kColosseumSEActionId = 136;
constexpr int32_t kArenaFixedSheet = 747;
constexpr int32_t kArenaClosingSheet = 1506;
constexpr int32_t kArenaNoSheet = -1;

class CActionColosseumSE final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Stops the voice while it sounds and releases the sheets.
    ~CActionColosseumSE() override;

    // Chooses and loads the five sheets of round 0-2 (the earlier ones released).
    void LoadSheets(int32_t round);
    bool AreSheetsReady() const;
    // One step of the first half (the opening cut-scene's announcer event).
    void AnnounceStep();
    // The second half: the fixed line, then the opponent's name.
    void AnnounceOpponent();

    // The arena's round flags: a late round (the final's flags), the second round.
    static bool IsLateRound();
    static bool IsSecondRound();

    uint32_t voice = 0xFFFFFFFFu;
    int32_t introSheet = kArenaNoSheet, introCue = 0;
    int32_t fixedSheet = kArenaNoSheet;
    int32_t opponentSheet = kArenaNoSheet, opponentCue = 0;
    int32_t closingSheet = kArenaNoSheet;
    int32_t finalSheet = kArenaNoSheet, finalCue = 0;
    int32_t announceStep = 0;
    int32_t introStep = 0;

    // The announcer lines started, in order (sheet ids), for the screens and tests that report on them.
    static constexpr int32_t kPlayedLog = 8;
    int32_t played[kPlayedLog] = {};
    int32_t playedCount = 0;

private:
    void ReleaseSheets();
    void PlayLine(int32_t sheet, int32_t cue, bool keepHandle);
    bool VoiceIdle() const;
};

// The sheet of the player's side, the opponent and the final line for the current arena state (-1 when
// the state names none; the final line draws from the shared 15-bit generator).
int32_t ChooseArenaPlayerSideSheet();
int32_t ChooseArenaOpponentSheet(int32_t round);
int32_t ChooseArenaFinalSheet();
