// The arena and tutorial battles: one round of an arena tournament, the extra arena fight run by its own
// manager action, and the tutorial fight with its pages and its own retry question.
#pragma once

#include <cstdint>

#include "src/mission/mission_battle.h"

class CHumanPreload;

// The model names of the arena final's five opponents (1 to 5 at indices 0 to 4).
extern const char* g_ArenaFinalOpponentModels[5];

// One fight of an arena tournament: each won round hands the next round's mission on; the last won round,
// or any lost round, ends the tournament.
class CMissionMacroColosseum : public CMissionMacroBattle {
public:
    explicit CMissionMacroColosseum(const SMissionDesc* desc) : CMissionMacroBattle(desc) {}

    void Start() override;
    void Finish(bool success) override;
    void PhaseHandler(int32_t phase) override;

    void OnWinEffect() override { OnOutcome(1); }
    void OnLoseEffect() override { OnOutcome(0); }
    int32_t GetLoseNextPhase() override;
    void Shutdown() override;
    void OnBattleStart() override;
    void FinishWin() override;
    int32_t GetBattleStage(int32_t scenario) override;
    const char* GetCaptionLayout(int32_t scenario) override;
    const char* GetCaptionSubLayout(int32_t /*scenario*/) override { return nullptr; }
    int32_t GetCaptionSubId(int32_t scenario) override;
    // The arena's crowd: the plain sound set of the scenario's text parameter 2.
    void StartAmbience() override;
    void ShowBattleCaption(int32_t scenario) override;
    void OnFieldActionsRequested() override {}
    void OnFieldShutdown() override {}
    // Gives the heat-action manager the names of the final's opening heat action.
    void PrepareOpening() override;

    int32_t startRound = 0;  // the round when the mission started

protected:
    void OnOutcome(int32_t won);
    void BuildRoundEncounter();
    void SetUpRound();                 // phase 10
    void FinishByOpeningHeatAction();  // after phase 17
    // Every end of a tournament: the arena globals cleared, the stack popped once and its mission handed on.
    void EndTournament();
    void ShowTournamentResult();     // phase 44
    void AwaitTournamentResult();    // phase 45
    void LeaveAfterResult();         // phase 46
};

// An extra arena fight whose opponents and result the extra-fight action (311) manages.
class CMissionMacroColosseumExtra : public CMissionMacroBattle {
public:
    explicit CMissionMacroColosseumExtra(const SMissionDesc* desc);
    ~CMissionMacroColosseumExtra() override;

    void Finish(bool success) override;
    void PhaseHandler(int32_t phase) override;
    bool IsKindReady() override;
    int32_t GetWinNextPhase() override;
    int32_t GetLoseNextPhase() override;
    void StartAmbience() override;
    void Shutdown() override;

    int32_t fightToldRunning = 0;
    int32_t resultShown = 0;
    CHumanPreload* preload = nullptr;

    // Any of the extra fight's first (1255-1258, 1037-1040) or second (1259-1262, 1041-1044) flag groups.
    static bool FirstGroupSet();
    static bool SecondGroupSet();
};

// The tutorial fight: runs the tutorial pages and offers its own retry question.
class CMissionMacroTutorial : public CMissionMacroBattle {
public:
    explicit CMissionMacroTutorial(const SMissionDesc* desc) : CMissionMacroBattle(desc) {}

    void PhaseHandler(int32_t phase) override;
    void OnWinEffect() override { StopLessonCounter(); }
    void OnLoseEffect() override { StopLessonCounter(); }
    int32_t GetWinNextPhase() override;
    bool CountsRetry() override;
    void Shutdown() override;

    int32_t retryOffered = 0;
    int32_t retryAnswer = 0;  // 0 retry, anything else leave
    int32_t retryDelay = 0;

protected:
    void StopLessonCounter();
};
