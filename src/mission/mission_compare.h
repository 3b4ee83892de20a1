// The mission's compare object: the tests the mission kinds and the start sequence poll each frame to wait
// for the rest of the game, and the numbered compare conditions the scenario data can name.
#pragma once

#include <cstdint>

class CMission;
class CMissionParam;

class CMissionCompare {
public:
    explicit CMissionCompare(CMission* mission) : m_mission(mission) {}
    virtual ~CMissionCompare() = default;

    bool IsActionAbsent(int32_t id) const;
    bool AlwaysFalse() const { return false; }
    bool IsCameraNotInSpecialMode() const;
    bool TestScenarioCondition(int32_t scenario, int32_t kind) const;
    bool TestScenarioCondition5(int32_t scenario) const { return TestScenarioCondition(scenario, 5); }
    bool TestScenarioCondition6(int32_t scenario) const { return TestScenarioCondition(scenario, 6); }
    bool IsBgmReady() const;
    // The phone action (173) is idle or absent.
    bool IsPhoneIdle() const;
    // The talk data (action 37) is set up (its state 6 or 7).
    bool IsTalkDataLoaded() const;
    bool IsTalkSetUpDone() const { return IsTalkDataLoaded(); }
    bool IsProtagonistHudLoaded(const CMissionParam* record) const;
    bool IsFadeInactive() const;
    bool IsFadeDone() const;
    bool TouchPlayer() const;
    bool IsLoadingScreenBit28() const;
    // Whether the music may change: a bowling hold whose game has ended is released at once; otherwise every
    // stream must be idle, and streams still busy once the quiet countdown has run out are cut.
    bool WaitBgmChange(int32_t keepA, int32_t keepB) const;
    bool IsStageSwitchReady(const CMissionParam* record) const;
    bool AreAllStageAreasReady() const;
    bool IsStartCaptionDone() const;
    bool IsStartCaptionReady() const;
    // The talk data's three open words are all set (false without the talk data).
    bool IsTalkDataOpen() const;
    // The particle manager has freed the stage archive's loader (true without the manager).
    bool IsStageParticleArchiveReleased() const;
    // In a battle mission: the people of the scene are ready to be shown (true outside battles).
    bool IsBattleReady() const;
    // The pre-battle motion camera (action 154) has played its motion (true without the camera action or it).
    bool IsPreBattleCameraDone() const;
    // The sound-effect manager's sheets are ready (true without the manager); its cues have loaded.
    bool IsSeManagerReady() const;
    bool AreSeCuesLoaded() const { return IsSeManagerReady(); }
    // The motion manager's archive is resident / none of its archives is still on its way in (false without
    // the motion manager).
    bool IsMotionArchiveLoaded(int32_t archive) const;
    bool AreMotionArchivesLoaded() const;
    // No reactive-object mesh file is still loading.
    bool AreReactiveMeshesLoaded() const;
    // check 0: true; else the heat-action manager holds the archive (true without the manager).
    bool IsHeatArchiveReady(int32_t check, int32_t archive) const;
    // The battle-finish effect (action 118) has played (true without it); never while the ability screen is
    // up, which holds the effect's timer near its start.
    bool IsFinishEffectDone() const;
    // The placement manager (action 101) has its placement loaded (true without it).
    bool IsPlacementReady() const;
    // The cut-scene action has ended; without it, the movie action has released its player (true without
    // both).
    bool IsEventOrMovieIdle() const;
    // False while a movie is not yet prepared; otherwise the cut-scene action has ended (true without it).
    bool IsEventAndMovieDone() const;
    // The start caption (action 64) shows the caption record of the id (false without it).
    bool IsCaptionShown(int32_t caption) const;
    // The readiness of an action (true without it, and for an action that has no readiness of its own).
    bool IsActionReady(int32_t id) const;
    // With the music manager: the sound layer's stream system runs normally (its state 2). True without it.
    bool IsBgmIdle() const;
    // The stage's texture packs have no pack waiting to come in (true without the stage).
    bool IsStageSubReady() const;

    CMission* GetMission() const { return m_mission; }

private:
    CMission* m_mission;
};

// Calls entry index of the compare-condition table with the current mission's compare object (false
// without a current mission or for an index outside the table).
bool EvaluateCompareCondition(int32_t index);
