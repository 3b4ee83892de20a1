// The club-training story between turns: style and skill challenges tested against the hostess's
// statistics, the rank tier, the event level and the special events chosen every few plays, all kept in
// named story flags and counters.
#pragma once

#include <cstdint>

// The hostess statistics and shared state the evaluation reads (signed 16-bit, 0-10000 unless said).
struct CabaikuStoryStats {
    int16_t motivation = 0, stress = 0, looks = 0, intelligence = 0, talk = 0;
    int16_t style[4] = {};  // neat, gorgeous, idol, gal
    int16_t ranking = 0;    // 1 best to 30
    uint8_t styleByte = 0xFF;  // the hostess's dominant style; 0xFF matches no style
    uint8_t day = 0;
};

// What the evaluation asks of the club clock (the club-training manager) and the night evaluation; the
// club-training office installs them when it starts. Unset hooks answer 0 and do nothing.
struct CabaikuStoryHooks {
    // The club clock counts the satisfied requests (its newly and total satisfied counts).
    void (*countRequests)() = nullptr;
    // Rolls tonight's service event (a non-zero mode only probes); non-zero when a good event applies.
    int32_t (*pickEvent)(int32_t mode) = nullptr;
    // The night evaluation: mode 0 full (applies the night to the record), 1 ranking, 3 regulars.
    int32_t (*evaluateNight)(int32_t mode) = nullptr;
};
inline CabaikuStoryHooks g_CabaikuStoryHooks;

// The current hostess's statistics from the game data (zeros without one).
CabaikuStoryStats CabaikuReadStoryStats();

bool EvaluateCabaikuTurn(int32_t nested);
bool EvaluateCabaikuTurn(int32_t nested, const CabaikuStoryStats& stats);
void EvaluateCabaikuStyleChallenge(const CabaikuStoryStats& stats);
void EvaluateCabaikuSkillChallenge(const CabaikuStoryStats& stats);
void StartCabaikuStyleChallenge(int32_t style);
void StartCabaikuSkillChallenge(int32_t skill);
void PickCabaikuStyleChallenge(int32_t mode, const CabaikuStoryStats& stats);
void PickCabaikuSkillChallenge(int32_t mode, const CabaikuStoryStats& stats);
void ResetCabaikuChallenges();

// The event level of a stress (EX): min((EX - 10000) / 2500 + 1, 3), never below 0.
int32_t CabaikuEventLevel(int32_t stressEx);
// A skill statistic's level: value x 4 / 10000, capped at 4.
int32_t CabaikuSkillLevel(int32_t value);
// The challenge-done bits of the shared state record.
uint32_t CabaikuChallengeBits();
