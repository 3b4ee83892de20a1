// The battle mission: a street or story fight as a game mode of its own. It watches the fight's win and
// lose conditions and then hands the next mission on (a win) or runs the defeat, continue, retry and
// game-over flow. The arena, tutorial and special battles build on it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_imp_base.h"

class CMissionMacroBattle : public CMissionImpBase {
public:
    static constexpr int32_t kStartingPhase = 1;
    static constexpr int32_t kStoppingPhase = 24;
    static constexpr int32_t kRunningPhase = 21;

    explicit CMissionMacroBattle(const SMissionDesc* desc) : CMissionImpBase(desc) {}

    // Binds the world objects lying in the stage's spawn ranges, so that removing one respawns the range's
    // objects.
    static void Restart() {
        if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->BindStageSpawnRanges();
    }

    void Start() override;
    void Finish(bool success) override;
    void OnSwitchRequested() override;
    void Notify(int32_t state) override;
    int32_t IsFightActive() override { return m_fightBegun; }
    void PhaseHandler(int32_t phase) override;

    // ---- the kind operations
    virtual bool IsKindReady() { return true; }
    virtual void OnWinEffect() {}
    virtual void OnLoseEffect() {}
    virtual int32_t GetWinNextPhase() { return 22; }
    virtual int32_t GetLoseNextPhase();
    virtual void Shutdown();
    virtual bool CountsRetry() { return true; }
    virtual void OnBattleStart();
    virtual void FinishWin();
    virtual void StartAmbience();
    virtual void PrepareOpening() {}
    virtual int32_t GetEncounterVariant() { return 0; }
    virtual int32_t GetBattleStage(int32_t scenario);
    virtual const char* GetEncounterName(int32_t scenario) { return ScenarioText(scenario, 3); }
    virtual const char* GetPreBattleCamera(int32_t scenario) { return ScenarioText(scenario, 4); }
    virtual const char* GetCaptionLayout(int32_t scenario) { return ScenarioText(scenario, 7); }
    virtual const char* GetCaptionSubLayout(int32_t scenario) { return ScenarioText(scenario, 8); }
    virtual int32_t GetCaptionSubId(int32_t scenario);
    virtual int32_t GetCaptionId(int32_t scenario);
    virtual const char* GetOpeningHeatActionName(int32_t scenario) { return ScenarioText(scenario, 37); }
    virtual int32_t GetOpeningHeatAction(int32_t scenario);
    virtual void ShowBattleCaption(int32_t scenario);
    virtual void OnFieldActionsRequested() {}
    virtual void OnFieldShutdown() {}

    int32_t m_fightBegun = 0;
    int32_t m_inFieldFight = 0;
    int32_t m_openingHeatMode = 0;
    int32_t m_battleOpening = -1;
    int32_t m_motionPack = 5;
    int32_t m_encounterKind = 0;
    int32_t m_openingUncovered = 0;
    int16_t m_savedHealth = 1;

protected:
    void Settings();
    // The staging of the starting state.
    void SetUp();              // 2
    void AwaitEncounter();     // 3
    void StageAndTalk();       // 4
    // On the arena stage: the arena manager and the superstar show of its bouts.
    void RequestArenaActions();
    void AwaitStageAreas();    // 5
    void MusicAndField();      // 6
    void BattleArea();         // 10
    void PlaceGroup();         // 11
    // The encounter's first group goes out to the fighter manager once per attempt at the fight, as the
    // screen uncovers (phase 16).
    void PlaceEncounterGroup();
    void PlayerSetUp();        // 7
    void FieldFight();         // 8
    void FieldSetUp();         // 9
    void ActionsAndCamera();   // 12
    void AwaitTalkStart();     // 19
    void UncoverAndGo();       // 16
    void StartInField();       // 15
    void FightCamera();        // 13
    void HandOver();           // 17
    // The encounter's fighters start fighting (the hand-over, after a retry too).
    void StartEncounterFighters();
    // The two steps many staging phases run first.
    void OpeningUncover();
    void RequestOpeningHeatAction();
    void Running();
    void WatchLoss();
    void Win();
    void AwaitWinEffect();
    void Lose();
    void AwaitLoseEffect();
    void StopStage();
    // Retry from the continue screen, and the end of a survival run.
    void RetryCover();
    void RetryRestart();
    void ShowSurvivalResult();
    void AwaitSurvivalResult();
    void EndSurvivalRun();
    // Parameter 28 is 1, parameter 35 is 1 and the scenario record's kind is 1: the fight starts where the
    // player stands.
    static bool IsInFieldTest();
    int32_t ScenarioInt(int32_t kind) const;
    static const char* ScenarioText(int32_t scenario, int32_t kind);
    bool FinishEffectSettled() const;
};
