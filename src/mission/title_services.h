// What the title screen asks of the mission and scenario layers when it starts, loads or resumes a game:
// the resume flag, the versus characters, applying a loaded game, and the scenario starts by named flag.
#pragma once

#include <cstdint>
#include <vector>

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
// when nothing resumable was loaded.
inline int32_t ApplyLoadedGame(const CMission* mission, int32_t /*fromClearedData*/) {
    return LoadResumePoint(mission, 0);
}

// Makes the scenario that the named flag of the slot starts current and applies its start data.
inline void StartScenarioSlot(int32_t slot) {
    if (g_pScenarioManager == nullptr) return;
    const ScenarioFlagRef f = CScenarioState::GetNamedFlag(slot);
    if (f.group < 0) return;
    const int32_t id = g_pScenarioManager->FindScenarioByFlag(f.group, f.bit, 1);
    if (id == -1) return;
    g_pScenarioManager->SetCurrentScenario(id);
    g_pScenarioManager->ApplyScenarioStart(static_cast<uint32_t>(id));
}

// The scenario id started by the first raised flag of the scenario data's start list, -1 when none.
// Minimal for now (scenario manager: the start list is not read yet): the id its owner (or a test) sets.
inline int32_t StartedScenarioStandIn = -1;
inline int32_t FindStartedScenario() { return StartedScenarioStandIn; }

// Hands a value to the scenario manager's parameter 18 before the demo starts.
// Minimal for now (scenario manager: parameter 18 is not read yet): the values are kept in order.
inline std::vector<int32_t> g_ScenarioParam18;
inline void ApplyScenarioParam18(int32_t value) { g_ScenarioParam18.push_back(value); }

// The scenario of the movie gallery's chosen chapter entry, -1 when it chose none.
// Minimal for now (movie gallery: the window replays through the mission layer and keeps no chosen
// chapter): the value its owner (or a test) sets.
inline int32_t ChosenChapterScenarioStandIn = -1;
inline int32_t GetCurrentChapterScenario() { return ChosenChapterScenarioStandIn; }
inline int32_t g_ChapterScenarioSelections = 0;
inline void SelectCurrentChapterScenario() {
    ++g_ChapterScenarioSelections;
    if (g_pScenarioManager != nullptr && ChosenChapterScenarioStandIn >= 0)
        g_pScenarioManager->SelectScenario(ChosenChapterScenarioStandIn);
}
