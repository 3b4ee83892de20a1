// What the title screen asks of the mission and scenario layers when it starts, loads or resumes a game:
// the resume flag, the versus characters, applying a loaded game, and the scenario starts by named flag.
#pragma once

#include <cstdint>

#include "src/mission/mission.h"
#include "src/mission/mission_resume.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"

// Set when a loaded game resumes anything but a chapter (kind 106); the title clears it.
inline int32_t& ScenarioResumeFlag = g_resumedFromSave;

// The character (0-3) of player 1 and player 2 of a versus minigame, in the mission globals.
inline uint8_t* MissionVersusCharacters() { return MissionGlobals().playerSlotChoice; }

// Applies a just-loaded game to the scenario and mission state: the loaded game's scenario kind, or 0
// when nothing resumable was loaded. A game from cleared data keeps the start caption it brought.
inline int32_t ApplyLoadedGame(const CMission* mission, int32_t fromClearedData) {
    return LoadResumePoint(mission, fromClearedData != 0 ? 1 : 0);
}

// Makes the scenario that the named flag of the slot starts current, applies its start data and starts it:
// its mission is requested, which is what ends the title once a new game begins.
inline void StartScenarioSlot(int32_t slot) {
    if (g_pScenarioManager == nullptr) return;
    const ScenarioFlagRef f = CScenarioState::GetNamedFlag(slot);
    if (f.group < 0) return;
    const int32_t id = g_pScenarioManager->FindScenarioByFlag(f.group, f.bit, 1);
    if (id == -1) return;
    g_pScenarioManager->SetCurrentScenario(id);
    g_pScenarioManager->ApplyScenarioStart(static_cast<uint32_t>(id));
    g_pScenarioManager->SelectScenarioByNamedFlag(slot);
}

// The scenario id started by the first raised flag of the scenario data's trigger groups, -1 when none.
inline int32_t FindStartedScenario() { return g_pScenarioManager != nullptr ? g_pScenarioManager->FindStartedScenario() : -1; }

// Applies the stacked scenario's kind-18 (success) flag rules before the demo starts: 0 queues them, any other
// value sets them at once.
inline void ApplyScenarioParam18(int32_t value) {
    if (g_pScenarioManager != nullptr) g_pScenarioManager->ApplyCurrentFlagParams(18, value != 0);
}

// The scenario the movie gallery chose to play (the live gallery's choice), -1 when it chose none or
// there is no gallery.
int32_t GetCurrentChapterScenario();
// Makes the gallery's chosen scenario current, the menu decoration back in its previous mode.
void SelectCurrentChapterScenario();
