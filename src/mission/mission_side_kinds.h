// The special battles and adventures: the IF7 side-game fight, the master's lesson fight, a survival run's
// fights and its free stretches, the ultimate challenge's chained fights and the voice-talk adventure.
#pragma once

#include <cstdint>

#include "src/mission/mission_adventure.h"
#include "src/mission/mission_battle.h"

class CActionIF7;

// The ultimate challenge's fight counters, beside the mission globals.
inline int32_t ultimateFightIndex = 0;  // the running fight, from 0
inline int32_t ultimateFightCount = 0;  // the challenge's number of fights
inline void ResetUltimateFights() {
    ultimateFightIndex = 0;
    ultimateFightCount = 0;
}
inline void SetUltimateFightCount(int32_t count) { ultimateFightCount = count; }

// A fight played as the IF7 side game: the protagonist fights with the side game's health and meter, and
// gets his own back when the fight ends, won or lost.
class CMissionMacroIF7Battle : public CMissionMacroBattle {
public:
    explicit CMissionMacroIF7Battle(const SMissionDesc* desc) : CMissionMacroBattle(desc) {}

    void Start() override;
    void OnSwitchRequested() override;
    void PhaseHandler(int32_t phase) override;
    void OnWinEffect() override;
    void OnLoseEffect() override;
    int32_t GetWinNextPhase() override { return 44; }
    int32_t GetLoseNextPhase() override { return 22; }
    void OnBattleStart() override;
    void FinishWin() override;
    void Shutdown() override;

    CActionIF7* if7Action = nullptr;
    uint16_t keptHealth[2] = {};  // health, maximum health
    float keptHeat[2] = {};       // heat gauge, its maximum
    uint32_t keptHeatWord = 0;
    uint16_t keptMeter = 0;
    int32_t startDelay = 60;

protected:
    void EnterSideGame();  // phase 2
    void HandOverWhenFinished();  // phase 17
};

// A fight inside a master's lesson, with the tutorial action.
class CMissionMacroMasterBattle : public CMissionMacroBattle {
public:
    explicit CMissionMacroMasterBattle(const SMissionDesc* desc) : CMissionMacroBattle(desc) {}
    void PhaseHandler(int32_t phase) override;
    void OnWinEffect() override;
    void OnLoseEffect() override;
    void Shutdown() override;
};

// One fight of a survival run: a boss win ends the run with its result; another win gives a reward and asks
// whether to finish.
class CMissionMacroSurvivalBattle : public CMissionMacroBattle {
public:
    explicit CMissionMacroSurvivalBattle(const SMissionDesc* desc);
    void PhaseHandler(int32_t phase) override;
    void OnWinEffect() override;
    int32_t GetWinNextPhase() override { return IsBossFight() ? 44 : 47; }
    void FinishWin() override;
    void Shutdown() override;
    // The run's named final opponent is this fight (false when the story data has no boss flag group).
    bool IsBossFight() const;

    // The scenario flag group of the run's final opponent, as the story data names it: its first flag
    // stands for the fight against him.
    static constexpr const char kBossFlagGroupName[] = "SURVIVAL_BOSS";

    int32_t finishAnswer = 0;
    int32_t bossFlagGroup = -1;
    int32_t bossFlagBit = -1;
    int32_t rewardCountdown = 0;
    int32_t rewardClosed = 0;
};

// The free-roaming stretch of a survival run between two fights.
class CMissionMacroSurvivalBattleAdventure : public CMissionMacroAdventure {
public:
    explicit CMissionMacroSurvivalBattleAdventure(const SMissionDesc* desc) : CMissionMacroAdventure(desc) {}
    void Start() override;
    void Finish(bool success) override;
    void StoreResumeData() override;
    void Shutdown() override;
};

// One fight of an ultimate challenge: each won fight but the last hands over to the next; the last returns to
// the mission that started the challenge.
class CMissionMacroUltimateBattle : public CMissionMacroBattle {
public:
    explicit CMissionMacroUltimateBattle(const SMissionDesc* desc) : CMissionMacroBattle(desc) {}
    void Start() override;
    void OnSwitchRequested() override {}
    void PhaseHandler(int32_t phase) override;
    void OnWinEffect() override;
    void OnLoseEffect() override;
    int32_t GetWinNextPhase() override;
    void OnBattleStart() override;
    void Shutdown() override;
    bool IsLastFight() const { return ultimateFightIndex + 1 == ultimateFightCount; }

    void* m_extra = nullptr;  // set by the factory, unused by the kind

protected:
    void SetUpChallengeFight();  // 2
};

// An adventure during which every character wears its special face.
class CMissionMacroVoiceTalk : public CMissionMacroAdventure {
public:
    explicit CMissionMacroVoiceTalk(const SMissionDesc* desc);
    ~CMissionMacroVoiceTalk() override;
    bool IsKindLoaded() override;
};
