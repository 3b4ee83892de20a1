// A koi-koi player: the human (player 0) or the CPU (player 1), with its turn state, captured cards,
// combinations and the match score it has made.
#pragma once

#include <cstdint>

namespace mngHanafuda {

class CCard;

// The CPU's voice lines lie on sheet 326 + its level.
constexpr uint32_t kAgentVoiceSheet = 326;
constexpr uint32_t kAgentRoundStartCue = 1;

// minimal for now: the turn interface the round calls, with the least choices (the first hand card, the
// best-points field card, always stop); the CPU's rules, its stop-or-koi-koi judgement and its voice lines
// come with the CPU opponent.
class CHanafudaAgent {
public:
    CHanafudaAgent(int32_t player, int32_t level, uint32_t ruleMask) : player(player), level(level), ruleMask(ruleMask) {}
    virtual ~CHanafudaAgent() = default;

    virtual void BeginTurn();
    virtual void ChooseHandCard();
    virtual void PrepareFieldChoice();
    virtual void ChooseFieldCard();
    virtual void DrawHandCursor() {}
    virtual void DrawFieldCursor() {}
    virtual void DrawMatches() {}

    // The mask of the cards the player owns (any player other than 0 and 1 reads as nobody's).
    static uint64_t CollectCaptured(int32_t owner);
    // Recomputes the captured cards and their completed combinations; a grown count is announced again.
    void UpdateCaptures();
    // The completed combinations not yet announced; with record they count as announced from now on.
    uint32_t TakeNewCombinations(int32_t record);
    // Everything of the round back to 0; the match score stays.
    void ResetRound();
    // 1 to stop, 0 to call koi-koi; worked out once per choice and kept while the window counts.
    int32_t DecideStop(int32_t difficulty, int32_t score0, int32_t total0, int32_t total1);
    // Forgets the decision of the last koi-koi choice, so that the next choice is judged afresh.
    void ClearDecisionCache() { decisionCache = -1; }
    void KoiKoiCue();
    // Hands the round-start, round-won and round-lost lines to the game's delayed cue.
    void RoundStartCue();
    void RoundWonCue();
    void RoundLostCue();

    int32_t player;
    int32_t level;
    uint32_t ruleMask;
    CCard* chosenHandCard = nullptr;
    CCard* chosenFieldCard = nullptr;
    int32_t decided = 0;
    uint32_t ownOneAway = 0;
    uint32_t opponentOneAway = 0;
    uint64_t captured = 0;
    int32_t chosenHandSlot = 0;
    int32_t chosenFieldSlot = 0;
    int32_t fieldCursorSide = 0;
    uint32_t combinations = 0;
    uint32_t announced = 0;
    int32_t newCombination = 0;
    int32_t bestAnimals = 0;
    int32_t bestRibbons = 0;
    int32_t bestChaff = 0;
    int32_t score = 0;
    int32_t decisionCache = -1;  // the decision of the choice in progress; -1 before it is made

protected:
    void ArmDelayedCue(uint32_t cue);
};

}  // namespace mngHanafuda
