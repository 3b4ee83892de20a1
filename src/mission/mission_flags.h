// The global mission queries: bits of the active mission's attribute word, the current mission, the
// protagonist and the player position, with a few values other missions keep.
#pragma once

#include <cstdint>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/colosseum/arena_state.h"
#include "src/mission/arena_globals.h"

#include "src/mission/mission.h"

#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"

// Without a mission manager (tools and tests that run one subsystem alone) the queries answer these: the
// category bits all set, the given current mission, protagonist and player position.
inline uint32_t MissionAttributeStandIn = 0xFFFFFFFFu;
inline float PlayerPositionStandIn[4] = {0, 0, 0, 0};
inline int32_t ProtagonistStandIn = 0;
inline CMission* CurrentMissionStandIn = nullptr;
inline int32_t MissionFinishingStandIn = 0;

// Bits 27 (minigame), 28 (system), 29 (event), 30 (battle) and 31 (adventure) of the active mission's
// attribute word.
int32_t IsMissionFlagBit27();
int32_t IsMissionFlagBit28();
int32_t IsMissionFlagBit29();
int32_t IsMissionFlagBit30();
int32_t IsMissionFlagBit31();
// Any of the adventure, battle, event and minigame bits (true without a manager).
bool IsWorldMission();
int32_t GetCurrentProtagonist();
// The built-in name text of the protagonist being played ("" for an index outside 0-3).
const char* GetCurrentProtagonistName();
// The active mission: the next one once it has taken the stage over, else the main mission.
CMission* GetCurrentMission();

// Whether a battle style (a style bit, 0x2000 the weapon style) is available: the save data lets the player
// switch what is held to it (its slot not empty or broken, no weapon restriction of the scenario); every style
// is open without save data.
int32_t IsBattleStyleOpen(uint32_t style);

// The scenario flag an abandoned extra, arena or survival run sets ("extra_interrupted").
constexpr const char kExtraInterruptedFlagName[] =
    "\xE3\x82\xA8\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xA9_\xE4\xB8\xAD\xE6\x96\xAD";
// The scenario flag an extra sets when it is over, abandoned or played to its end ("extra_ended").
constexpr const char kExtraEndedFlagName[] =
    "\xE3\x82\xA8\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xA9_\xE7\xB5\x82\xE4\xBA\x86";
// 1 exactly while a voice-talk adventure exists: every character wears its special face.
inline int32_t g_voiceTalkActive = 0;
inline int32_t& VoiceTalkMacroRunning = g_voiceTalkActive;
// Whether the current mission is not in its state 3 (a scene may be skipped only then); true without one.
int32_t IsMissionNotInState3();
// Requests the mission type on the manager of the active mission (the next mission the manager reads).
void SetMissionParam(int32_t value);
// The camera a type-403 mission (the arena match) prepares for the end of its battle: the cliff camera of a
// cliff match (arena kind 10), 0 while none is made or in any other mission or kind.
inline int32_t GetPreparedMissionCamera() {
    const CMission* mission = GetCurrentMission();
    if (mission == nullptr || mission->m_kind != 403 || g_ArenaGlobals.arenaKind != 10) return 0;
    return ArenaCliffCameraId;
}
// False (0) only while the mission runs (state 3) and no screen fade is active.
int32_t IsMissionNotFinishing(const CMission* mission);
// The same for the current mission.
int32_t IsMissionNotFinishing();

// The player's position (from the player fighter, else the mission stack's saved position).
void GetPlayerPosition(float* out);
// The player's 16-bit facing, found the same way.
int32_t GetPlayerFacing();

// Kept by the arena missions: 1 from the arena battle's closing fade until their reset or finish; no
// gated cue plays while it is set.
inline int32_t ArenaSoundGate = 0;

// Whether an escape (type 301) or pursuit (302) mission runs its chase, or the ultimate challenge plays one of
// them; without a mission manager they answer these values.
inline int32_t EscapeMissionStandIn = 0;
inline int32_t PursuitMissionStandIn = 0;
int32_t IsEscapeMissionActive();
int32_t IsPursuitMissionActive();
// Whether the full-screen fade is running.
inline int32_t IsScreenFadeRunning() { return ScreenFadeIsActive() ? 1 : 0; }
// Whether one of the two coin-locker key hunts (the street bank 84, the arcade bank 85) is running.
inline int32_t IsCoinLockerHuntActive() { return GetActionById(84) != nullptr || GetActionById(85) != nullptr ? 1 : 0; }
// Whether the current scenario is an encounter scenario: of kind 1, its parameter 35 is 1 and its parameter 28
// is 1, 0 or 2.
inline int32_t CheckCharaGameDataFlags() {
    const CScenarioManager* m = g_pScenarioManager;
    return m != nullptr && m->IsCurrentEncounterScenario() ? 1 : 0;
}
// An encounter scenario of the street kind (parameters 28 and 35 both 1, kind 1): the one that takes
// participants, the caption of the random-encounter action and the player's moveset reset.
inline bool IsStreetEncounterScenario() {
    const CScenarioManager* m = g_pScenarioManager;
    return m != nullptr && m->IsCurrentScenarioKind1() && m->GetCurrentScenarioParamInt(35, 0) == 1 &&
           m->GetCurrentScenarioParamInt(28, 0) == 1;
}

// The game's time-of-day word (0 night, 1 day, 2 evening, 3 special) and weather word (1 rain); a mission
// reset sets weather 0 and time 1.
inline int32_t g_GameTimeOfDay = 1;
inline int32_t g_GameWeather = 0;
// The game clock word: the time-of-day word, which changes as game time passes (the street encounters
// let a waiting encounter go when it changes).
inline int32_t GetGameClockWord() { return g_GameTimeOfDay; }

// The world-condition record: the first value 1 makes the weather sound apply.
struct WorldConditionRecord {
    int32_t first = 0;
    int32_t second = 1;
};
inline WorldConditionRecord g_WorldCondition;
// The world condition and the game's weather and time-of-day words return to clear weather by day.
inline void ResetWorldCondition() {
    g_WorldCondition = WorldConditionRecord{};
    g_GameWeather = 0;
    g_GameTimeOfDay = 1;
}


// The character chosen for player slot 0 or 1 (0 for other slots) and the model of a player slot.
int32_t GetPlayerSlotChoice(int32_t slot);
const char* GetPlayerModelName(int32_t slot);
// True for 1 to 6 (the message player asks it).
inline bool IsInRangeOneToSix(int32_t n) { return n >= 1 && n <= 6; }
// Named scenario flag 14 or 1693 is set.
bool IsEncounterStageFlagSet();
// Clears named scenario flag 294 when it is set.
void ClearFlag294();
