// The HUD of the arena's extra challenge battles (action 311): levels 0-3 count the player's defeats of
// enemies, levels 4-7 run a timer. The level comes from the challenge flags at construction; the battle
// mission starts it, reports the clear and asks it for the fight's result, with which it ends the mission.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionTimer;
class CCSEObjAll;
class CSEObj;

constexpr int32_t kColosseumExtraActionId = 311;
constexpr int32_t kExtraKillDigits = 5;
constexpr int32_t kExtraKillLimit = 99999;

// The first level k (0-7) whose flag 1255 + k or 1037 + k is set (in the order 1255, 1037, 1256, ...), 0
// when none is.
int32_t ChooseExtraChallengeLevel();

class CActionColosseumExtra final : public CActionBase {
public:
    CActionColosseumExtra(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionColosseumExtra() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;

    void Start();
    void PauseTimer();
    // Stops the timer (its time becomes the last recorded one) and sets the level's cleared flag.
    void OnCleared();
    // The fight is decided: the time or count stays as it stands, and the next update ends the running
    // mission with the outcome (once; a later request changes nothing).
    void ShowResult(bool won);

    CActionTimer* timer = nullptr;
    int32_t level = 0;
    int32_t timed = 0;
    int32_t started = 0;
    CCSEObjAll* timerLayout = nullptr;
    int32_t timerBuilt = 0;
    CCSEObjAll* counterLayout = nullptr;
    int32_t counterBuilt = 0;
    CSEObj* digits[kExtraKillDigits] = {};
    int32_t hidden = 0;
    int32_t kills = 0;
    int32_t shownKills = 0;
    float digitPositions[kExtraKillDigits][2] = {};
    int32_t result = 0;  // 0 not asked, 1 lost, 2 won, 3 the mission was ended


private:
    void StepTimed(bool paused);
    void StepCounter(bool paused);
};
