// The survival battle manager (action 217): brackets a survival run. Its construction sets up fresh game data
// with the starting kit; its destruction brings the real data back and carries over only what protagonist
// counter 0 earned in the run. The survival missions and the result screen call its helpers.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kSurvivalBattleManagerId = 217;
constexpr int32_t kSurvivalRunFlag = 772;     // named flag raised while the run's data is set up and played
constexpr int32_t kSurvivalKeepFlag = 3;      // named flag kept across the reset
constexpr uint16_t kSurvivalFirstItem = 5;
constexpr uint16_t kSurvivalNoManagerReward = 19;
constexpr uint16_t kSurvivalStartItems[14] = {663, 668, 675, 2, 687, 701, 697, 2, 2, 2, 737, 2, 2, 749};
constexpr uint16_t kSurvivalRewardItems[8] = {2, 3, 4, 5, 10, 11, 12, 13};

class CActionSurvivalBattleManager final : public CActionBase {
public:
    CActionSurvivalBattleManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSurvivalBattleManager() override;
    void Update() override {}
    void PostUpdate() override {}

    static uint16_t DrawRewardItem();
    void SetCounter0(int32_t n);
    // A fight of the run was won, a free stretch of the run begins or the result screen settles the run: in an
    // adventure the run flag is raised when it is clear (a battle leaves it alone); the win and the defeat
    // marks are cleared either way.
    void UpdateFlags();
    // A free stretch of the run begins: the flags are settled as above and the last fight's flag is lowered.
    void BeginStretch();
    float GetResultRank() const;
    static void LowerSetupFlag();

    // The mission's notices: a fight of the run starts; the run was abandoned.
    void OnFightStart() {
        fightFlag = 1;
        ++fightsStarted;
    }
    void OnAbandoned() { abandoned = 1; }
    int32_t battleWon = 0;
    int32_t defeated = 0;  // the run is over (a fight was lost)
    int32_t abandoned = 0;
    int32_t fightFlag = 0;
    int32_t fightsStarted = 0;
    int32_t keepNothing = 0;
    int32_t savedCounter0 = 0;
    int32_t seeded = 0;  // SetCounter0 has put the saved value into the run's data
};
