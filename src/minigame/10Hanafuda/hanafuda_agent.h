// A koi-koi player: the human (player 0) or the CPU (player 1), with its turn state, captured cards,
// combinations and the match score it has made.
#pragma once

#include <cstdint>

namespace mngHanafuda {

class CCard;

// The CPU's voice lines lie on sheet 326 + its level.
constexpr uint32_t kAgentVoiceSheet = 326;
constexpr uint32_t kAgentRoundStartCue = 1;

// The CPU plays by a fixed list of rules, each enabled by one bit of its rule mask (bits 31-25); the first
// rule that finds a hand card decides.
constexpr int32_t kAgentRuleCount = 32;

class CHanafudaAgent {
public:
    CHanafudaAgent(int32_t player, int32_t level, uint32_t ruleMask);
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

    // Capture rules: each may choose a hand card; false when it found none.
    bool RuleSakeCup();
    bool RuleBlockSakeViewing();
    bool RuleBlockOpponent();
    bool RuleCompleteOwn();
    bool RuleTakeChaff();
    bool RuleTakeBestCard();
    bool RulePlayLowestCard();
    // Every hand card (up to the first empty slot) of a month in monthMask (-1 all), worth points (-1 any),
    // that can take a field card sharing a bit with bits is chosen in turn: the last such card stays chosen.
    bool CaptureByFlag(int32_t monthMask, uint32_t bits, int32_t points);
    bool CaptureLight() { return CaptureByFlag(-1, 0x40000000, -1); }
    bool CaptureRedRibbon() { return CaptureByFlag(-1, 0x00800000, -1); }
    bool CaptureBlueRibbon() { return CaptureByFlag(-1, 0x00400000, -1); }
    bool CaptureAnimal() { return CaptureByFlag(-1, 0x00200000, -1); }
    bool CaptureRibbon() { return CaptureByFlag(-1, 0x00100000, -1); }
    bool CaptureBoarDeerButterfly();
    // Goes for the most valuable combination among the one-away flags that a capture can further.
    bool CaptureChain(uint32_t oneAway);
    // The cards in this player's hand.
    int32_t HandCount() const;

    using Rule = bool (CHanafudaAgent::*)();
    // Entry i serves rule bit 31 - i; shared by every agent, filled when one is built.
    static Rule ruleTable[kAgentRuleCount];

protected:
    void ArmDelayedCue(uint32_t cue);
    void ChooseHandSlot(int32_t slot);
};

}  // namespace mngHanafuda
