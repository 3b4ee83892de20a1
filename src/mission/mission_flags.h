// Bits of the active mission's attribute word, the current mission, protagonist and player position.
// Minimal for now: there is no mission manager, so the bits answer 1 and the protagonist is 0; tests
// may set the attribute word, the current mission and the player position the stand-in answers with.
#pragma once

#include <cstdint>

#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"

inline uint32_t MissionAttributeStandIn = 0xFFFFFFFFu;
inline float PlayerPositionStandIn[4] = {0, 0, 0, 0};

inline int32_t IsMissionFlagBit27() { return int32_t((MissionAttributeStandIn >> 27) & 1); }
inline int32_t IsMissionFlagBit29() { return int32_t((MissionAttributeStandIn >> 29) & 1); }
inline int32_t ProtagonistStandIn = 0;
inline int32_t GetCurrentProtagonist() { return ProtagonistStandIn; }
// Whether a battle style (a style bit, 0x2000 the weapon style) is available. Minimal for now: the style
// bits tests set; all are open by default.
inline uint32_t OpenBattleStylesStandIn = 0xFFFFFFFFu;
inline int32_t IsBattleStyleOpen(uint32_t style) { return (OpenBattleStylesStandIn & style) != 0 ? 1 : 0; }

class CMission {
public:
    int32_t m_kind = 0;  // the mission type code
    int32_t m_number = 0;  // the mission number
    // Name field 0 of the mission's descriptor: the player model of the mission.
    char m_playerModel[32] = {};
    bool m_notFinishing = false;
    int32_t m_state = 0;  // the mission's state number (1000: the mission runs)
    // The mission's halt query (true while the mission holds the world still). Minimal for now: the value
    // the mission code (or a test) sets.
    bool m_halted = false;
    bool IsHalted() const { return m_halted; }
    // The last value handed to the mission's parameters.
    int32_t m_param = 0;
};
inline CMission* CurrentMissionStandIn = nullptr;
// A voice-talk mission macro is running. Minimal for now: the value callers set.
inline int32_t VoiceTalkMacroRunning = 0;
inline CMission* GetCurrentMission() { return CurrentMissionStandIn; }
// Whether the current mission is not in its state 3 (a scene may be skipped only then); true without a
// mission. Minimal for now: the mission states are not built; the mission's m_state is compared.
inline int32_t IsMissionNotInState3() {
    const CMission* mission = GetCurrentMission();
    return mission == nullptr || mission->m_state != 3 ? 1 : 0;
}
// Hands a value to the current mission's parameters (nothing without a current mission). Minimal for now:
// the mission keeps the last value.
inline void SetMissionParam(int32_t value) {
    if (CMission* mission = GetCurrentMission()) mission->m_param = value;
}
// The global mode value kept with the mission globals, and the camera a type-403 mission prepares for the
// end of its battle (0 none). Minimal for now: values tests set.
inline int32_t MissionGlobalModeStandIn = 0;
inline int32_t PreparedMissionCameraStandIn = 0;
// The prepared camera id while the current mission is of type 403 and the global mode value is 10, else 0.
inline int32_t GetPreparedMissionCamera() {
    const CMission* mission = GetCurrentMission();
    if (mission == nullptr || mission->m_kind != 403 || MissionGlobalModeStandIn != 10) return 0;
    return PreparedMissionCameraStandIn;
}
// 0 when the mission is in its finishing state and its end test holds, else 1. Minimal for now: the
// mission states are not built; a mission answers its m_notFinishing, no mission answers 0.
inline int32_t IsMissionNotFinishing(const CMission* mission) {
    return mission != nullptr && mission->m_notFinishing ? 1 : 0;
}

// 0 while the current mission runs its play state with no screen fade (camera blends may start), else 1.
// Minimal for now: the value tests set.
inline int32_t MissionFinishingStandIn = 0;
inline int32_t IsMissionNotFinishing() { return MissionFinishingStandIn; }

// The player's position (from the player entity, else the value kept by the mission stack).
inline void GetPlayerPosition(float* out) {
    for (int i = 0; i < 4; ++i) out[i] = PlayerPositionStandIn[i];
}
// The player's 16-bit facing, found the same way.
inline int32_t GetPlayerFacing() { return 0; }

// Bits 30 and 31 of the active mission's attribute word; 1 while there is no mission manager.
inline int32_t IsMissionFlagBit30() { return int32_t((MissionAttributeStandIn >> 30) & 1); }
inline int32_t IsMissionFlagBit31() { return int32_t((MissionAttributeStandIn >> 31) & 1); }

// Kept by the arena missions: 1 from the arena battle's closing fade until their reset or finish; no
// gated cue plays while it is set.
inline int32_t ArenaSoundGate = 0;

// Escape and pursuit missions, the battle counter kept with the mission globals and the protagonist
// game-data case that releases the stage SE sheets. Minimal for now: values tests set.
inline int32_t EscapeMissionStandIn = 0;
inline int32_t PursuitMissionStandIn = 0;
inline int32_t IsEscapeMissionActive() { return EscapeMissionStandIn; }
inline int32_t IsPursuitMissionActive() { return PursuitMissionStandIn; }
// The game clock word (it changes as game time passes), whether a screen fade runs and whether the coin-locker
// key hunt is on. Minimal for now: values tests set.
inline int32_t GameClockWordStandIn = 0;
inline int32_t GetGameClockWord() { return GameClockWordStandIn; }
inline int32_t ScreenFadeStandIn = 0;
inline int32_t IsScreenFadeRunning() { return ScreenFadeStandIn; }
inline int32_t CoinLockerHuntStandIn = 0;
inline int32_t IsCoinLockerHuntActive() { return CoinLockerHuntStandIn; }
inline int32_t BattleMissionCounterStandIn = 0;
inline int32_t GetBattleMissionCounter() { return BattleMissionCounterStandIn; }
// Whether the current scenario is an encounter scenario: of kind 1, its parameter 35 is 1 and its parameter 28
// is 1, 0 or 2.
inline int32_t CheckCharaGameDataFlags() {
    const CScenarioManager* m = g_pScenarioManager;
    if (m == nullptr || !m->IsCurrentScenarioKind1() || m->GetCurrentScenarioParamInt(35, 0) != 1) return 0;
    const int32_t p28 = m->GetCurrentScenarioParamInt(28, 0);
    return p28 == 1 || p28 == 0 || p28 == 2 ? 1 : 0;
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

// The world-condition record: the first value 1 makes the weather sound apply.
struct WorldConditionRecord {
    int32_t first = 0;
    int32_t second = 1;
};
inline WorldConditionRecord g_WorldCondition;

