// The protagonist's seat: the bet through the shared stake window, the insurance answer and the commands of
// the turn, with the chips counter kept in step. Minimal for now in its input: the command window and the
// BET/REBET choice are not there yet, so the stake window opens at once, the insurance answer and the turn's
// commands come from `insuranceAnswer` and `commands` (an empty list stands), and no voice plays.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "src/minigame/13BlackJack/blackjack_player_base.h"

class CSIXAXISListener;

namespace mng_blackjack {

constexpr int32_t kCmdHit = 0;
constexpr int32_t kCmdStand = 1;
constexpr int32_t kCmdDoubleDown = 2;
constexpr int32_t kCmdSplit = 3;
constexpr int32_t kCmdSurrender = 4;

constexpr int32_t kBJChipsCounter = 1;

// Entries of the human's voice cue table: nine cues of the protagonist's blackjack sheet (0 stand, 1 hit,
// 2 split, 3 double down, 4 insurance, 6 surrender, 8 blackjack), then the won and the lost hand's lines of
// the second sheet.
constexpr int32_t kBJVoiceBlackjack = 8;
constexpr int32_t kBJVoiceHandWon = 9;
constexpr int32_t kBJVoiceHandLost = 10;
constexpr int32_t kBJStakeWindowLimit = 1000;

class CPlayer final : public CPlayerBase {
public:
    explicit CPlayer(int32_t protagonistIndex) : protagonist(protagonistIndex) {}

    int32_t Setup() override;
    void ResetRound() override;
    int32_t Bet() override;
    int32_t AnswerInsurance() override;
    int32_t PlayTurn(CDealer* dealer) override;

    // Moves the chips counter to the held chips.
    void SyncChipCounter();
    bool CanAffordChallenge() const;
    bool CanKeepPlaying() const;
    void BeginCommandInput() { commandPhase = 1; }
    bool CommandWindowBusy() const { return false; }
    bool NeedsCommandReset() const { return false; }
    int32_t CurrentCommand() const { return command; }
    bool CommandChanged() const { return false; }
    bool VoicePlaying() const { return false; }
    // The window is not there yet; the table's 2-D pass asks for it only while the human may choose.
    void DrawCommandWindow() { ++commandWindowDraws; }
    void PlayVoice(int32_t cue) {
        lastVoice = cue;
        voices.push_back(cue);
    }

    int32_t protagonist = 0;
    CSIXAXISListener* listener = nullptr;
    uint32_t commandPhase = 1;
    int32_t command = 0;
    uint32_t startChips = 0;
    uint32_t sessionTotal = 0;
    int32_t insuranceAnswer = 0;  // 0 no, 1 yes
    std::deque<int32_t> commands;
    int32_t lastVoice = -1;
    std::vector<int32_t> voices;  // every line played, in order
    int32_t popupHand = 0;
    int32_t commandWindowDraws = 0;

private:
    void LowerCounter(uint32_t amount, uint32_t flags);
};

// A CPU seat. Minimal for now: it bets the table's minimum, declines insurance and stands.
class CComputer final : public CPlayerBase {
public:
    int32_t Setup() override { return 1; }
    int32_t Bet() override;
    int32_t AnswerInsurance() override {
        DeclineInsurance();
        return 1;
    }
    int32_t PlayTurn(CDealer* dealer) override {
        (void)dealer;
        Stand();
        return 1;
    }
    void SetTables(const class CCPUFile* t) { tables = t; }

    const class CCPUFile* tables = nullptr;
};

}  // namespace mng_blackjack
