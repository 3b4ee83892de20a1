// The system, story and front-end mission kinds: the return to the title, the chapter card and the story
// events (with the replay of events from the extras), the save, load and system-data steps, the front-end
// screens that each host one action, and the result and staff roll that close the story.
#pragma once

#include <cstdint>
#include <memory>

#include "src/mission/mission_imp_base.h"

class CMissionCallBackListener;

// ---------------------------------------------------------------------------------------- return to title

// Wipes the game data, the mission stack and the mission globals and asks for the mission a fresh start
// begins with; works through two handlers on the manager's callback events and no phases.
class CMissionSoftwareReset : public CMission {
public:
    explicit CMissionSoftwareReset(const SMissionDesc* desc);
    ~CMissionSoftwareReset() override;
    void OnSwitchRequested() override;
    void OnNextMissionCreated();
    void OnSwitchDone();

    std::unique_ptr<CMissionCallBackListener> m_listener;
    int32_t m_returnType = 102;
};

// ------------------------------------------------------------------------------------- chapter and events

class CMissionMacroChapter : public CMissionImpBase {
public:
    static constexpr int32_t kStartingPhase = 52;
    static constexpr int32_t kRunningPhase = 21;
    explicit CMissionMacroChapter(const SMissionDesc* desc) : CMissionImpBase(desc) {}
    void Start() override;
    void Notify(int32_t state) override;
    void PhaseHandler(int32_t phase) override;

    uint32_t m_streamHandle = kNoStream;
    static constexpr uint32_t kNoStream = 0xFFFFFFFFu;

private:
    void BeginChapter();
    void AwaitCard();
    void AwaitCardEnd();
    void MoveScenarioOn();
    void Stop();
};

// Bits of CMissionMacroEvent::m_eventFlags.
constexpr uint32_t kEventHasCutScene = 0x80000000u;
constexpr uint32_t kEventHasMovie = 0x40000000u;
constexpr uint32_t kEventScripted = 0x20000000u;  // a stage and resources of its own

class CMissionMacroEvent : public CMissionImpBase {
public:
    static constexpr int32_t kRunningPhase = 21;
    explicit CMissionMacroEvent(const SMissionDesc* desc) : CMissionImpBase(desc) {}
    void Start() override;
    void OnSwitchRequested() override;
    void Notify(int32_t state) override;
    void PhaseHandler(int32_t phase) override;
    virtual void FinishEvent();

    int32_t m_cutSceneFlags = 1;
    uint32_t m_eventFlags = 0;
    int32_t m_waitCountdown = 60;
    // What a scripted event loaded for the scenario that follows it: that scenario's kind (-1 none), its
    // heat archive (-1 none) and the motion archives asked for.
    int32_t m_resourceKind = -1;
    int32_t m_resourceHeatArchive = -1;
    int32_t m_resourceMotions[2] = {-1, -1};

protected:
    bool HasMovie() const { return (m_eventFlags & kEventHasMovie) != 0; }
    bool IsScripted() const { return (m_eventFlags & kEventScripted) != 0; }
    virtual void BeginEvent();
    virtual void AwaitHandOver();
    virtual void LoadStage();
    void StartPlayers();
    void AwaitPlayersReady();
    virtual void AwaitEventEnd();
    void HandNextMission();
    void Stop();
    // The replay steps: before the event, after it (true when the replay took the next mission over) and
    // at the end of the replay.
    void PrepareReplayEntry();
    bool AdvanceReplay();
    void EndReplay();
    void LoadEventResources();
    bool IsEventResourcesReady() const;
};

// An event of the replay from the extras that asks after each event whether to go on with the next one.
class CMissionMacroContinueEvent : public CMissionMacroEvent {
public:
    explicit CMissionMacroContinueEvent(const SMissionDesc* desc) : CMissionMacroEvent(desc) {}
    void FinishEvent() override;

    int32_t m_answer = 0;

protected:
    void AwaitHandOver() override;
    void LoadStage() override;
    void AwaitEventEnd() override;
};

// ----------------------------------------------------------------------------- save, load and system data

class CMissionMacroMemcard : public CMissionImpBase {
public:
    static constexpr int32_t kRunningPhase = 50;
    explicit CMissionMacroMemcard(const SMissionDesc* desc) : CMissionImpBase(desc) {}
    void Notify(int32_t state) override { MapNotify(state, 1, 24, 50); }
    void PhaseHandler(int32_t phase) override;

protected:
    virtual void Phase22();
    virtual void Phase50() { RequestPhase(21); }
    virtual void Phase51() {}
    void AwaitScreensGone();
};

class CMissionMacroMemcardSave : public CMissionMacroMemcard {
public:
    explicit CMissionMacroMemcardSave(const SMissionDesc* desc) : CMissionMacroMemcard(desc) {}
    void Start() override;
    int32_t m_wasEndingFlag = 0;

protected:
    void Phase22() override;
    void Phase50() override;
    void Phase51() override;
};

class CMissionMacroMemcardLoad : public CMissionMacroMemcard {
public:
    explicit CMissionMacroMemcardLoad(const SMissionDesc* desc) : CMissionMacroMemcard(desc) {}
    virtual void LoadGame() {}
    int32_t m_resumeType = 0;

protected:
    void Phase22() override;
    void Phase50() override;
};

class CMissionMacroMemcardPachiLoad : public CMissionMacroMemcardLoad {
public:
    explicit CMissionMacroMemcardPachiLoad(const SMissionDesc* desc) : CMissionMacroMemcardLoad(desc) {}
    void LoadGame() override;
};

class CMissionMacroSystemLoad : public CMissionMacroMemcard {
public:
    explicit CMissionMacroSystemLoad(const SMissionDesc* desc) : CMissionMacroMemcard(desc) {}
    void Start() override;
    void PhaseHandler(int32_t phase) override;

protected:
    void Phase50() override;
};

class CMissionMacroSystemSave : public CMissionMacroMemcard {
public:
    explicit CMissionMacroSystemSave(const SMissionDesc* desc) : CMissionMacroMemcard(desc) {}

protected:
    void Phase22() override;
    void Phase50() override;
};

// The black pass-through of the boot chain.
class CMissionMacroHddCheck : public CMissionImpBase {
public:
    static constexpr int32_t kRunningPhase = 21;
    explicit CMissionMacroHddCheck(const SMissionDesc* desc) : CMissionImpBase(desc) {}
    void Start() override;
    void Notify(int32_t state) override;
    void PhaseHandler(int32_t phase) override;
};

// ------------------------------------------------------------------------------------ front-end screens

// A mission that hosts one screen action (kNoActionId for the kinds that start their action themselves).
class CMissionMacroOneShot : public CMissionImpBase {
public:
    CMissionMacroOneShot(const SMissionDesc* desc, int32_t actionId) : CMissionImpBase(desc), m_actionId(actionId) {}
    void Start() override;
    void Notify(int32_t state) override { MapNotify(state, 59, 24, 21); }
    void PhaseHandler(int32_t phase) override;

    int32_t m_actionId;

protected:
    // Waits while the hosted action lives, then hands over the scenario's next mission type.
    void AwaitActionGone();
};
template <int32_t N>
class CMissionMacroOneshotT : public CMissionMacroOneShot {
public:
    explicit CMissionMacroOneshotT(const SMissionDesc* desc) : CMissionMacroOneShot(desc, N) {}
};

class CMissionMacroTitle : public CMissionMacroOneshotT<63> {
public:
    using CMissionMacroOneshotT::CMissionMacroOneshotT;
    void Start() override;
    void Notify(int32_t state) override { MapNotify(state, 1, 24, 21); }
    void ResetWorld() override;
    void PhaseHandler(int32_t phase) override;

private:
    void AwaitTitleReady();
    void HandOverToTitle();
    uint32_t m_fadeColour = 0;
};

class CMissionMacroOneSheet : public CMissionMacroOneshotT<94> {
public:
    using CMissionMacroOneshotT::CMissionMacroOneshotT;
    void Start() override;
    void ResetWorld() override;
    void PhaseHandler(int32_t phase) override;

private:
    void AwaitSheetEnd();
};

class CMissionMacroLoadGame : public CMissionMacroOneshotT<243> {
public:
    using CMissionMacroOneshotT::CMissionMacroOneshotT;
    void Start() override;
    void PhaseHandler(int32_t phase) override;
};

class CMissionMacroMovieReview : public CMissionMacroOneShot {
public:
    explicit CMissionMacroMovieReview(const SMissionDesc* desc) : CMissionMacroOneShot(desc, kNoActionId) {}
    void Start() override;
    void ResetWorld() override;
    void PhaseHandler(int32_t phase) override;
};

class CMissionMacroUltimateBox : public CMissionMacroOneShot {
public:
    explicit CMissionMacroUltimateBox(const SMissionDesc* desc) : CMissionMacroOneShot(desc, kNoActionId) {}
    void Start() override;
    void ResetWorld() override;
    void PhaseHandler(int32_t phase) override;
};

// The kinds that only host their action until it is gone: install, patch, sign-in and trophy install.
class CMissionMacroHostKind : public CMissionMacroOneShot {
public:
    using CMissionMacroOneShot::CMissionMacroOneShot;
    void Start() override;
    void PhaseHandler(int32_t phase) override;

protected:
    virtual bool IsInstall() const { return false; }
    virtual bool IsTrophyInstall() const { return false; }
};
template <int32_t N>
class CMissionMacroHostT : public CMissionMacroHostKind {
public:
    explicit CMissionMacroHostT(const SMissionDesc* desc) : CMissionMacroHostKind(desc, N) {}
};
class CMissionMacroInstall : public CMissionMacroHostT<152> {
public:
    using CMissionMacroHostT::CMissionMacroHostT;

protected:
    bool IsInstall() const override { return true; }
};
class CMissionMacroNpSignIn : public CMissionMacroHostT<188> {
public:
    using CMissionMacroHostT::CMissionMacroHostT;
};
class CMissionMacroTrophyInstall : public CMissionMacroHostT<191> {
public:
    using CMissionMacroHostT::CMissionMacroHostT;

protected:
    bool IsTrophyInstall() const override { return true; }
};
class CMissionMacroPatch : public CMissionMacroHostT<202> {
public:
    using CMissionMacroHostT::CMissionMacroHostT;
};

class CMissionMacroAutoInstall : public CMissionMacroOneshotT<152> {
public:
    using CMissionMacroOneshotT::CMissionMacroOneshotT;
    void Start() override;
    void Notify(int32_t state) override { MapNotify(state, 59, 24, 20); }
    bool IsStageReady() override;
    void PhaseHandler(int32_t phase) override;
};

class CMissionMacroKan : public CMissionMacroOneshotT<240> {
public:
    using CMissionMacroOneshotT::CMissionMacroOneshotT;
    void PhaseHandler(int32_t phase) override;
};

// ------------------------------------------------------------------------------ result and staff roll

class CMissionMacroResult : public CMissionImpBase {
public:
    explicit CMissionMacroResult(const SMissionDesc* desc) : CMissionImpBase(desc) {}
    void Start() override;
    void Notify(int32_t state) override { MapNotify(state, 57, 24, 21); }
    void PhaseHandler(int32_t phase) override;
};

class CMissionMacroStaffRoll : public CMissionImpBase {
public:
    explicit CMissionMacroStaffRoll(const SMissionDesc* desc) : CMissionImpBase(desc) {}
    void Start() override;
    void Notify(int32_t state) override { MapNotify(state, 57, 24, 21); }
    void PhaseHandler(int32_t phase) override;
};

// Shared steps of these kinds.
namespace mission_system {
// The mission globals' hand-over flag (set when the previous mission has stopped).
bool HandOver();
void RaiseHandOver();
// The scenario manager's next mission type (104, the title, without a scenario manager).
int32_t NextMissionType();
bool ActionExists(int32_t id);
// Sets the file manager's per-frame budget in milliseconds.
void SetFileBudget(uint32_t ms);
}  // namespace mission_system
