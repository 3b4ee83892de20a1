// The mission's command object: the one doorway through which mission code acts on the rest of the game
// (its actions, the screen fade, talk and HUD counts, the mission stack and scenario flow, the player, and
// the composite steps with which the start sequence tears one world down and builds the next).
// Commands look up the manager action they need by id and do nothing when it is absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class CMission;
class CMissionParam;

class CMissionCommand {
public:
    explicit CMissionCommand(CMission* mission) : m_mission(mission) {}
    virtual ~CMissionCommand() = default;

    // ---- mission-owned actions
    void RetainAction(int32_t id);
    void ReleaseAction(int32_t id);
    void RequestAction(int32_t id, int32_t parentId);

    // ---- screen fade
    // Towards alpha 1 for direction 1, towards 0 for any other; colour 0xBBGGRR in the low three bytes.
    void FadeScreen(int32_t direction, float frames, uint32_t colour, int32_t force);
    void ForceBlackScreen();
    void CoverScreen(const CMissionParam* record);
    void UncoverScreen(const CMissionParam* record);

    // ---- talk, HUD
    // 0 raises the count that blocks new talks, 1 lowers it.
    void BlockTalk(int32_t flag);
    // 1 raises the HUD-hide count, 0 lowers it.
    void HideHud(int32_t flag);
    void ResetTalkState();
    // Full (non-zero): the effect actions are reset and the talk data is reset for a new world (its state
    // becomes 8); 0: a light reset.
    void ResetTalk(int32_t full);
    void RestartTalk(int32_t rebuilt);
    // The mission's play has begun: wanderer talks may start and the placed people are made.
    void EnableTalks();
    void ShowStartCaption();
    // Battle missions only: the start caption shows a caption record, or a text over a caption texture.
    void ShowCaptionById(int32_t captionId, int32_t mode);
    void ShowCaptionByName(const char* text, const char* texture, int32_t mode);
    void KillTimeLimit();

    // ---- music
    void StopBgm(int32_t frames, int32_t battleOnly, int32_t storyCheck);
    void PlayScenarioBgm(const CMissionParam* record);
    void StopMissionSound();
    void PlayMissionSound(const char* name, int32_t full);
    // The music of a scenario: direct 0 starts it as the mission's own music (the battle mission's long
    // battle music, an adventure's stream); direct non-zero as fight music (in a battle mission not while a
    // story-phase window runs and keep is 0).
    void PlayBgmStream(const char* name, int32_t direct, int32_t keep, int32_t resume);
    void ResumeFieldBgm();
    // As PlayMissionSound with full set, without the battle state and with variant 1.
    void PlayMissionSoundPlain(const char* name);
    // The SE manager changes its place mode to the incoming mission's (nothing when it is unchanged).
    void SetSoundCategory();

    // ---- cameras
    void EndPreBattleCamera();
    void RestoreStageCamera(int32_t keepAim, int32_t skip);
    void ResetFreeCamera();
    // A null name only ends the pre-battle cameras; "rnd" starts the placement-driven camera.
    void PlayCameraMotion(const char* name);
    void SetCameraMode(int32_t mode);

    // ---- stage, particles, weather
    void LoadStagePrepPack();
    void SetupStageForMission(int32_t stageHint);
    void SetupMissionParticles();
    void LoadStageParticles(int32_t kind);
    // The area archives named by the stacked scenario's text parameter 20.
    void LoadScenarioParticles();
    void LoadBattleParticles();
    void UnloadParticles();
    void DropParticles(int32_t keepSources, int32_t keepStageGroup, int32_t instancesOnly);
    void StartSnow();
    void StopSnow();
    // The confetti and banknote shower, when the current scenario's parameter 55 asks for it (and none runs).
    void CreateConfetti();
    void DeleteConfetti();
    // The stage's areas refreshed and the lights of the current scenario's parameter 14 (high 16 bits the
    // light set, low 16 bits the light file) switched in; -1 keeps the lights.
    void ApplyStageLights();
    // Non-zero: the stage counts its event-file restore down; 0: it releases the event file.
    void SetStageEventPlayback(int32_t countDown);
    // The loading screen shown (and the file budget raised) or hidden.
    void ShowLoadingScreen(int32_t on);
    void SetStageStreamingBudget(int32_t budget);

    // ---- scenario flow and the mission stack
    void SetParam(int32_t value);
    int32_t PopMissionStack();
    void ResumeStackedMission();
    void PushMissionStack();
    void ApplyStackedScenarioRules(int32_t kind, int32_t immediate);
    // The scenario manager places the scenario's objects with the mode.
    void ApplyScenarioPlacement(int32_t scenario, int32_t mode);
    static int32_t GetDirectionKey(int32_t scenario);
    void ApplyScenarioControls();
    // Copies the stacked scenario's label (text parameter 33) into a destination of the given size.
    void CopyScenarioLabel(char* destination, size_t size);
    // The item action takes the stacked scenario's direction key as its style (nothing for "DOWN").
    void SetBattleStyleFromScenario();
    void UnlockTrophy(int32_t trophy);
    void UnlockScenarioTrophy(int32_t scenario);

    // ---- player, models, placement
    const char* GetPartnerModelName(int32_t stage);
    const char* GetStagePlayerModelName(int32_t stage, int32_t protagonist);
    int32_t GetStageProtagonist(int32_t stage);
    void PreloadPlayerModel();
    void FlagPlayerRebuild();
    void PlacePlayerForMission(const float* position, int32_t heading);
    void WarpPlayer(const float* position, int32_t heading);
    // The scenario's start placement applied, then the player put at the stack's saved place.
    void WarpPlayerToScenario(int32_t scenario);
    void ResetPlacements();
    // After a street fight: the encounter's remembered flag is set and named flag 9 marks the fight over.
    void ResetRandomEncounters(int32_t finishFighter);
    void PlacePlacementSet(const char* name, int32_t mode);
    // The wardrobe accessory table applied to the stacked stage.
    void ApplyStageAccessories();
    // Bit 2 of the weapons-in-the-world action: its objects hold still.
    void SetArmsDisposeHold();
    void ClearArmsDisposeHold();
    void ResetBattleArea();
    void ResetEncounterState();
    void SelectProtagonistHud(const CMissionParam* record);
    // The map action told that the game is about to enter the incoming mission (it lets the outgoing stage's
    // map information go unless the switch stays on the same field), and that the outgoing mission has been
    // left (it loads the incoming stage's map information, or refreshes its icons when it already has it).
    void NotifyMapEntering(const CMissionParam* record);
    void NotifyMapLeaving(const CMissionParam* record);

    // ---- world switch steps of the start sequence
    void LeaveWorld(const CMissionParam* record);
    void EnterWorld(const CMissionParam* record);
    void ArriveWorld(const CMissionParam* record);
    void StartWorld(const CMissionParam* record);
    // Returns the game world and the game data to their initial state.
    void ResetWorldState();

    // ---- heat-action and motion archives
    void RequestHeatArchive(int32_t archive);
    void RequestMotionArchive(int32_t archive, int32_t now);
    void ReleaseMotionArchive(int32_t archive);
    void ReleaseMotionArchives(std::initializer_list<int32_t> archives);

    // ---- cut-scenes, install display, screens
    void ReleaseHumanEventEffects();
    void SetEventName(const char* name, uint32_t flags);
    void FlagEventEnding();
    void SetEventHold(int32_t value);
    void ResetInstallDisplay();
    void ResetAbilityScreen();

    // ---- waits of the start sequence that read neighbours
    bool IsStagePreloadReady() const;
    bool IsHomeWindowSettled() const;

    CMission* GetMission() const { return m_mission; }

private:
    const CMissionParam* Record() const;
    bool TestChange(uint32_t mask) const;

    CMission* m_mission;
};
