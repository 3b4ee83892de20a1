// The protagonist's seat: pad input, through its command window and the shared stake window, becomes the bet,
// the insurance answer and the commands of the turn; the chips counter is kept in step with the chips.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/13BlackJack/blackjack_command_window.h"
#include "src/minigame/13BlackJack/blackjack_computer.h"
#include "src/minigame/13BlackJack/blackjack_player_base.h"

class CSIXAXISListener;

namespace mng_blackjack {

constexpr int32_t kCmdHit = 0;
constexpr int32_t kCmdStand = 1;
constexpr int32_t kCmdDoubleDown = 2;
constexpr int32_t kCmdSplit = 3;
constexpr int32_t kCmdSurrender = 4;

constexpr int32_t kBJChipsCounter = 1;

// Command phase bits.
constexpr uint32_t kPhaseChoosing = 0x1;
constexpr uint32_t kPhaseStakeWindow = 0x2;
constexpr uint32_t kPhaseInsurance = 0x4;

// Entries of the human's voice cue table: nine cues of the protagonist's blackjack sheet (0 stand, 1 hit,
// 2 split, 3 double down, 4 insurance, 6 surrender, 8 blackjack), then the won and the lost hand's lines of
// the second sheet.
constexpr int32_t kBJVoiceStand = 0;
constexpr int32_t kBJVoiceHit = 1;
constexpr int32_t kBJVoiceSplit = 2;
constexpr int32_t kBJVoiceDouble = 3;
constexpr int32_t kBJVoiceInsurance = 4;
constexpr int32_t kBJVoiceSurrender = 6;
constexpr int32_t kBJVoiceBlackjack = 8;
constexpr int32_t kBJVoiceHandWon = 9;
constexpr int32_t kBJVoiceHandLost = 10;
constexpr int32_t kBJVoiceCues = 11;
constexpr int32_t kBJStakeWindowLimit = 1000;

class CPlayer final : public CPlayerBase {
public:
    explicit CPlayer(int32_t protagonistIndex);
    ~CPlayer() override { Teardown(); }

    int32_t AnswerInsurance() override;
    int32_t Bet() override;
    int32_t PlayTurn(CDealer* dealer) override;
    // 0 when the command window cannot be made.
    int32_t Setup() override;
    void Teardown() override;
    void ResetRound() override;
    void DrawCommandWindow() { window.Draw(); }

    void SetListener(CSIXAXISListener* l) { listener = l; }
    // At every state change of the table: back to the first choice.
    void BeginCommandInput();
    // The dealer should speak the line of the highlighted command: a new hand after a split, a cursor move or
    // a refused command.
    bool CommandTalkWanted() const;
    // Moves the chips counter to the held chips.
    void SyncChipCounter();
    bool CanAffordChallenge() const;
    bool CanKeepPlaying() const;

    // The table's view of the window: it waits while the decision blinks, then resets the window.
    bool CommandWindowBusy() const { return window.IsBlinking(); }
    bool NeedsCommandReset() const { return window.closing != 0; }
    int32_t CurrentCommand() const { return window.GetCommand(); }
    bool CommandChanged() const { return CommandTalkWanted(); }
    bool VoicePlaying() const;
    // A line of the voice cue table on the voice handle.
    void PlayVoice(int32_t entry);

    int32_t protagonist = 0;
    uint32_t commandPhase = kPhaseChoosing;
    uint32_t turnStep = 0;
    CSIXAXISListener* listener = nullptr;
    CBJCommandWindow window;
    uint32_t turnInput = 0;
    uint32_t refused = 0;
    uint32_t commandSet = 0;
    uint32_t commandCount = 0;
    uint32_t voiceHandle = 0xFFFFFFFFu;
    int32_t popupHand = 0;
    uint32_t startChips = 0;
    uint32_t sessionTotal = 0;
    uint32_t voiceCues[kBJVoiceCues] = {};
    std::vector<int32_t> voices;  // every line played, in order
    int32_t lastVoice = -1;

private:
    void LowerCounter(uint32_t amount, uint32_t flags);
    void UpdateCommands();
    void HandleCommand(CDealer* dealer);
    bool Confirmed() const;
    bool Cancelled() const;
};

}  // namespace mng_blackjack
