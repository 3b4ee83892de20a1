// The minigame missions: each takes the world down to what its minigame needs, loads the minigame's
// particles, sounds and characters, creates the minigame's own action, waits until that action is ready and
// hands control to it; when the mission stops it releases the action and gives the field back. The
// minigame action itself ends the game through Finish or Retire.
#pragma once

#include <cstdint>

#include "src/mission/mission_imp_base.h"

class CMissionMacroMiniGame : public CMissionImpBase {
public:
    static constexpr int32_t kStartingPhase = 1;
    static constexpr int32_t kStoppingPhase = 56;
    static constexpr int32_t kRunningPhase = 21;
    // The action id of a kind that names no minigame action.
    static constexpr int32_t kNoMinigameAction = 315;

    explicit CMissionMacroMiniGame(const SMissionDesc* desc) : CMissionImpBase(desc) {}

    void Start() override;
    void Terminate() override {}
    void Notify(int32_t state) override;
    void PhaseHandler(int32_t phase) override;

    // ---- the kind operations
    // The minigame's own resources are loaded.
    virtual bool IsKindReady();
    // The action id of the minigame action.
    virtual int32_t GetActionId() { return kNoMinigameAction; }
    // Control passes to the minigame.
    virtual void OnControlGiven() {}
    // Phase 1, with the stage id taken at start.
    virtual void OnPrepare(int32_t /*stageId*/) {}
    // The particle kind the kind loads in phase 4 (-1 none).
    virtual int32_t GetParticleKind() const { return -1; }

    // The mission stack's stage id taken at start.
    int32_t fieldStageId = -1;

    // The types whose minigame actions fade the screen in themselves.
    static bool FadesInItself(int32_t type);

protected:
    void Prepare();                    // phase 1
    void HandOverStage();              // phase 55
    virtual void LoadKindResources();  // phase 4
    virtual void AwaitResources();     // phase 5
    void AwaitCharacters();            // phase 6
    void AwaitMinigameReady();         // phase 54
    void GiveControl();                // phase 14
    void Stop();                       // phase 56
    virtual void Cleanup();            // phase 24
    // Phase 5's steps once its waits are met; withoutRetryTest: the sound and preload steps run on a retry
    // too, as the massage's own phase 5 does; switchStreams: the music streams take the game's configuration
    // (the massage keeps them as they are, and still loads its mission sound set).
    void FinishResources(bool withoutRetryTest, bool switchStreams);
    bool ParticlesLoaded() const;
};

// A minigame kind: its action and its particle kind (-1 none; any other kind is also what IsKindReady
// waits for).
template <int32_t ActionId, int32_t ParticleKind>
class CMissionMiniKind : public CMissionMacroMiniGame {
public:
    using CMissionMacroMiniGame::CMissionMacroMiniGame;
    int32_t GetActionId() override { return ActionId; }
    int32_t GetParticleKind() const override { return ParticleKind; }
};

// The kinds that hide the map's six icon groups while they run and show them again at their cleanup,
// unless the next mission is the cabaret's (type 124).
template <int32_t ActionId, int32_t ParticleKind>
class CMissionMiniMapHidingKind : public CMissionMiniKind<ActionId, ParticleKind> {
public:
    using CMissionMiniKind<ActionId, ParticleKind>::CMissionMiniKind;

protected:
    void Cleanup() override;
};

class CMissionMacroMini02CabaIkusei : public CMissionMiniMapHidingKind<252, 6> {
public:
    using CMissionMiniMapHidingKind::CMissionMiniMapHidingKind;

protected:
    void LoadKindResources() override;
};

class CMissionMacroMini06Karaoke : public CMissionMiniMapHidingKind<256, 0> {
public:
    using CMissionMiniMapHidingKind::CMissionMiniMapHidingKind;

protected:
    void LoadKindResources() override;
};

class CMissionMacroMini03Massage : public CMissionMiniKind<253, 4> {
public:
    using CMissionMiniKind::CMissionMiniKind;

protected:
    // As the base without the stage-loaded test, the retry test and the music.
    void AwaitResources() override;
};

class CMissionMacroMini07Bowling : public CMissionMiniKind<257, -1> {
public:
    using CMissionMiniKind::CMissionMiniKind;
    // The base start, then the music manager keeps its streams through the cleanup.
    void Start() override;
};

// The kinds whose gauge timer clears its flag word before the mission finishes.
template <int32_t ActionId>
class CMissionMiniTimedKind : public CMissionMiniKind<ActionId, -1> {
public:
    using CMissionMiniKind<ActionId, -1>::CMissionMiniKind;
    void Finish(bool success) override;
};

class CMissionMacroMini32BoatChase : public CMissionMiniKind<279, 12> {
public:
    using CMissionMiniKind::CMissionMiniKind;
    void Start() override;
    void Finish(bool success) override;
    void PhaseHandler(int32_t phase) override;

protected:
    void RetryLeave();    // phase 34
    void RetryRestart();  // phase 35
};

// The boat chase as an ultimate challenge, with the ultimate-result screen (action 96) and its timer.
class CMissionMacroMini32BoatChaseUltimate : public CMissionMacroMini32BoatChase {
public:
    using CMissionMacroMini32BoatChase::CMissionMacroMini32BoatChase;
    void Finish(bool success) override;
    void OnControlGiven() override;
    void PhaseHandler(int32_t phase) override;

    int32_t endCountdown = 0;  // frames left before the mission finishes
    int32_t succeeded = 0;     // the outcome handed to Finish

protected:
    void LoadKindResources() override;
    void Cleanup() override;
};

#define ZELK_MINIGAME_KIND(Name, ...)                                        \
    class Name : public __VA_ARGS__ {                                        \
    public:                                                                  \
        explicit Name(const SMissionDesc* desc) : __VA_ARGS__(desc) {}       \
    };

ZELK_MINIGAME_KIND(CMissionMacroMini01Cabaret, CMissionMiniKind<251, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini04Darts, CMissionMiniKind<254, 2>)
ZELK_MINIGAME_KIND(CMissionMacroMini05Billiard, CMissionMiniKind<255, 3>)
ZELK_MINIGAME_KIND(CMissionMacroMini08Tintiro, CMissionMiniKind<258, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini09Chohan, CMissionMiniKind<259, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini10Hanafuda, CMissionMiniTimedKind<260>)
ZELK_MINIGAME_KIND(CMissionMacroMini11Roulette, CMissionMiniKind<261, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini12Poker, CMissionMiniKind<262, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini13BlackJack, CMissionMiniKind<263, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini14Klimbo, CMissionMiniKind<265, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini15Quelbo, CMissionMiniKind<266, 1>)
ZELK_MINIGAME_KIND(CMissionMacroMini16Shogi, CMissionMiniTimedKind<267>)
ZELK_MINIGAME_KIND(CMissionMacroMini17Mahjong, CMissionMiniKind<268, 5>)
ZELK_MINIGAME_KIND(CMissionMacroMini18BattingCenter, CMissionMiniKind<269, 7>)
ZELK_MINIGAME_KIND(CMissionMacroMini19Golf, CMissionMiniKind<270, 11>)
ZELK_MINIGAME_KIND(CMissionMacroMini25Oichokabu, CMissionMiniKind<272, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini26Shooting, CMissionMiniKind<273, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini27Fishing, CMissionMiniKind<274, 13>)
ZELK_MINIGAME_KIND(CMissionMacroMini28Pachi, CMissionMiniKind<275, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini29TableTennis, CMissionMiniKind<276, 14>)
ZELK_MINIGAME_KIND(CMissionMacroMini30Bakara, CMissionMiniKind<277, -1>)
ZELK_MINIGAME_KIND(CMissionMacroMini31Shooting2, CMissionMiniKind<278, -1>)

#undef ZELK_MINIGAME_KIND
