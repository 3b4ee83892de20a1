// The mission kinds that the factory builds, with the phases each kind begins its life states with.
// Minimal for now (the mission kinds' own phases): each kind's starting and stopping phases end at once
// (the stopping one handing the stage over), and its running phase waits; the kinds fill them in.
#pragma once

#include <cstdint>

#include "src/mission/mission_adventure.h"
#include "src/mission/mission_adventure_chase.h"
#include "src/mission/mission_arena.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_imp_base.h"
#include "src/mission/mission_minigame.h"
#include "src/mission/mission_side_kinds.h"
#include "src/mission/mission_system_kinds.h"

// A phase-driven kind that begins its starting, stopping and running states with the given phases.
// resetOthers: every other notification value requests phase 0.
template <int32_t Starting, int32_t Stopping, int32_t Running, bool ResetOthers = false>
class CMissionPhaseKind : public CMissionImpBase {
public:
    explicit CMissionPhaseKind(const SMissionDesc* desc) : CMissionImpBase(desc) {}
    static constexpr int32_t kStartingPhase = Starting;
    static constexpr int32_t kStoppingPhase = Stopping;
    static constexpr int32_t kRunningPhase = Running;

    void Notify(int32_t state) override {
        if (ResetOthers && state != eMissionStarting && state != eMissionStopping && state != eMissionRunning) {
            RequestPhase(0);
            return;
        }
        MapNotify(state, Starting, Stopping, Running);
    }
    void PhaseHandler(int32_t phase) override {
        if (phase == Starting) {
            RequestPhase(0);
        } else if (phase == Stopping) {
            CMission::EnterSubMission();
            RequestPhase(0);
        } else {
            CMissionImpBase::PhaseHandler(phase);
        }
    }
};


#define ZELK_MISSION_KIND(Name, ...)                                          \
    class Name : public __VA_ARGS__ {                                        \
    public:                                                                  \
        explicit Name(const SMissionDesc* desc) : __VA_ARGS__(desc) {}       \
    };

ZELK_MISSION_KIND(CMissionMacroAdventureEscape, CMissionMacroAdventureChase)
ZELK_MISSION_KIND(CMissionMacroAdventurePursuit, CMissionMacroAdventureChase)
ZELK_MISSION_KIND(CMissionMacroAdventureUltimate, CMissionMacroAdventureChase)
ZELK_MISSION_KIND(CMissionMacroAdventureShowPub, CMissionMacroAdventure)
ZELK_MISSION_KIND(CMissionMacroAdventureSurvive, CMissionMacroAdventure)

#undef ZELK_MISSION_KIND

