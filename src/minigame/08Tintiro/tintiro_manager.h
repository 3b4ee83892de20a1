// The tintiro table: four seats round one bowl, a rotating banker, and the choice of every throw's faces before
// the dice move.
#pragma once

#include <cstdint>

#include "src/minigame/08Tintiro/tintiro_dice.h"
#include "src/minigame/08Tintiro/tintiro_entity.h"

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

    // The seat with the given id (0 the player, 1-3 the opponents), or null.
    CTintiroEntity* Seat(int32_t seatId) const;

    int32_t GetThrowCode() const;
    int32_t GetChosenCode() const;
    void ChooseFaces(int32_t thrower, int32_t next);
    void ApplyItem(int32_t value);
    void ComputePayout();
    // Takes the seat at the plan's read cursor off the plan.
    int32_t PopPlannedThrower();

private:
    void RollChosen();
    void RollChosenUntil(int32_t code);
    void RollChosenUntilScoring();
    void SetChosen(int32_t a, int32_t b, int32_t c);
    void SkipPlayersPlannedThrows();
};
