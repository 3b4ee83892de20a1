// One seat of the tintiro table: its character kind, its bet as staked and as shown, its roll and its panel label.
#pragma once

#include <cstdint>

class CTintiroEntity {
public:
    // A chip transfer takes this long, in seconds at 60 frames a second.
    static constexpr float kTransferSeconds = 0.9f;
    // Labels of the seat's panel during the banker draw and the round.
    static constexpr uint32_t kPanelBanker = 1;
    static constexpr uint32_t kPanelPlayer = 2;

    CTintiroEntity() = default;
    virtual ~CTintiroEntity() = default;

    // minimal for now: the seat's fields the settlement reads and writes; input and panels come with the seats.
    int32_t seatId = 0;
    int32_t talkId = 0;  // the seat's speaker id for talks
    int32_t kind = 0;
    bool isBanker = false;
    bool isThrowing = false;
    bool isDone = false;
    int32_t holdings = 0;
    float bet = 0.0f;
    float shownBet = 0.0f;
    int32_t colour = 0;
    int32_t rollCode = 0;
    uint32_t label = 0;
    uint32_t panelLabel = 0;
    bool panelsOut = false;

    // One frame of moving the shown bet by d towards bet + d; 1 once it has arrived.
    int32_t MoveShownBet(float d);
    // minimal for now: the seat's idle and table updates (its motions and panel) come with the seats.
    virtual void IdleUpdate() {}
    virtual void TableUpdate() {}
    // The settled bet goes back to the seat's holdings.
    virtual void ApplySettlement();
    void SetPanelLabel(uint32_t l) { panelLabel = l; }
    void HidePanelLabel() { panelLabel = 0; }
    void SlideResultPanelIn() { panelsOut = true; }
    void ResetPanel() { panelsOut = false; }
};

// The player's seat (seat id 0): the current protagonist and the points it holds.
class CTintiroHodan final : public CTintiroEntity {
public:
    // minimal for now: the bet the player types into the stake window; the window comes with the seats.
    int32_t betChoice = 100;
    // Takes the current protagonist's talk id and its points held (counter 2).
    void SetProtagonist();
    // One frame of the player's bet at the payout rate; 1 once the bet is made.
    int32_t UpdateBet(float payoutRate);
    void ApplySettlement() override;
};

// A CPU opponent's seat (seat ids 1-3).
class CTintiroEnemy final : public CTintiroEntity {
public:
    static constexpr int32_t kStartHoldings = 10000;
    // minimal for now: an opponent stakes a fixed part of its holdings; its betting style comes with the seats.
    void ChooseBet(bool playerIsBanker);
    // Takes the seat for an opponent of the given character kind.
    void Fill(int32_t characterKind) {
        kind = characterKind;
        holdings = kStartHoldings;
    }
};
