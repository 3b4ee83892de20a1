// A CPU seat: a random stake within the table limits, insurance kept as the dealer's question leaves it, and
// turns played from the shared strategy tables. Its chips are never settled; it plays so the human sees a
// full table and the shoe is dealt as at one.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_player_base.h"

namespace mng_blackjack {

class CCPUFile;

// The decision of one turn step.
constexpr uint32_t kCpuDecideNone = 0;
constexpr uint32_t kCpuDecideHit = 1;
constexpr uint32_t kCpuDecideDouble = 2;
constexpr uint32_t kCpuDecideStand = 3;
constexpr uint32_t kCpuDecideSplit = 4;

constexpr uint32_t kCpuRoundChips = 100000;

class CComputer final : public CPlayerBase {
public:
    int32_t AnswerInsurance() override { return 1; }
    int32_t Bet() override;
    int32_t PlayTurn(CDealer* dealer) override;
    int32_t Setup() override { return 1; }
    void ResetRound() override;

    int32_t SetStrategyTables(const CCPUFile* t);
    // The decision a table letter gives; a letter the tables do not use stands, and a split only of the
    // unsplit hand's two cards (another split would take cards hand 0 does not hold).
    uint32_t DecisionOf(uint8_t letter) const;

    uint32_t turnStep = 0;
    uint32_t decision = kCpuDecideNone;
    const CCPUFile* tables = nullptr;

private:
    uint8_t ChooseLetter(const CDealer* dealer) const;
};

}  // namespace mng_blackjack
