// The tintiro table: four seats round one bowl, a rotating banker, and the choice of every throw's faces before
// the dice move.
#pragma once

#include <cstdint>

#include "src/minigame/08Tintiro/tintiro_dice.h"
#include "src/minigame/08Tintiro/tintiro_entity.h"
#include "src/minigame/08Tintiro/tintiro_message.h"
#include "src/minigame/08Tintiro/tintiro_sound.h"

class CTintiroManager {
public:
    static constexpr int32_t kPlanSlots = 12;
    static constexpr int32_t kPlayerSeat = 0;

    uint32_t roundFlags = 0;
    uint32_t itemFlags = 0;
    CTintiroDice dice;
    CTintiroEntity* player = nullptr;
    CTintiroEntity* opponents[3] = {};
    CTintiroEntity* banker = nullptr;
    CTintiroEntity* players[3] = {};
    int32_t throws = 0;
    float bankerTarget = 0.0f;
    float playerTargets[3] = {};
    int32_t bankerColour = 0;
    int32_t playerColours[3] = {};
    int32_t throwerPlan[kPlanSlots] = {};
    int32_t planRead = 0;
    int32_t planFill = 0;
    int32_t chosenFaces[3] = {1, 1, 1};
    CTintiroMessage message;
    CTintiroSoundSet sound;
    int32_t firstBanker = 0;
    int32_t currentPlayer = 0;
    int32_t payoutIndex = 0;
    int32_t payoutWaits = 0;
    float timer = 0.0f;
    uint32_t tickCue = 0x950020;
    int32_t state = 0;
    int32_t holdingsAtStart = 0;
    float payoutRate = 1.0f;

    // States in which the table refuses the pause: the bet window and the go-on-or-leave choice.
    static constexpr int32_t kStateBetting = 8;
    static constexpr int32_t kStateGoOnOrLeave = 26;
    static constexpr int32_t kStateCpuThrow = 14;
    static constexpr int32_t kStatePlayerThrow = 18;
    static constexpr int32_t kStatePayout = 22;
    static constexpr int32_t kStateBankPasses = 25;
    static constexpr int32_t kStateBroke = 31;
    static constexpr int32_t kPauseBlocked = 2;
    static constexpr int32_t kPauseAllowed = 10;

    // The seat with the given id (0 the player, 1-3 the opponents), or null.
    CTintiroEntity* Seat(int32_t seatId) const;

    int32_t GetThrowCode() const;
    int32_t GetChosenCode() const;
    void ChooseFaces(int32_t thrower, int32_t next);
    void ApplyItem(int32_t value);
    void ComputePayout();
    // One frame of moving the chips to their targets; skip books them at once. 1 when done.
    int32_t UpdatePayout(bool skip);
    // Takes the next planned thrower off the plan, starts the dice on the next ring slot and chooses the faces
    // the seat's throw will show.
    void PrepareThrow(CTintiroEntity* seat);
    // After a player's result: the next player throws, or once all three have, the round is settled.
    void NextPlayer();
    // The first player becomes banker and the old banker throws last.
    void PassBank();
    // Ends the round's items and decides whether the table goes broke, passes the bank or asks to go on.
    void EndRound();
    int32_t GetPauseAnswer() const;
    // Asks for the story goal this visit serves, read from the named flags that the mission set.
    void ReadStoryGoal();
    // Answers the visit's story goal from the player's holdings now.
    void RecordStoryGoal(int32_t holdings) const;
    // The rate of the player's winnings, from the visits played and how far the story has come.
    static float ChoosePayoutRate(int32_t playCount);
    // Takes the seat at the plan's read cursor off the plan.
    int32_t PopPlannedThrower();

private:
    void RollChosen();
    void RollChosenUntil(int32_t code);
    void RollChosenUntilScoring();
    void SetChosen(int32_t a, int32_t b, int32_t c);
    void SkipPlayersPlannedThrows();
    void SetSeatsFromTargets();
};
