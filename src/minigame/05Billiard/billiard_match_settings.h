// The match settings of a billiards visit (35 one-byte fields, player 0 first in every per-player pair) and
// the small queries nearly every billiards task reads them through.
#pragma once

#include <cstdint>

namespace mng_billiard {
struct CBilliardCpuParameters;
}
class CFileBilliardCpu;

struct BilliardMatchSettings {
    uint8_t reserved0;      // 0
    uint8_t versus;         // 1: two players; 0: solo practice
    uint8_t ruleSet;        // 2: row of the rule sets
    uint8_t winsTarget;     // 3
    uint8_t isCpu[2];       // 4, 5
    uint8_t character[2];   // 6, 7: opponent id of each player
    uint8_t replayMode;     // 8
    uint8_t cpuLineMoment;  // 9
    uint8_t fixedNineBallRack;  // 10
    uint8_t byte11, byte12;
    uint8_t drawingOption;  // 13
    uint8_t byte14_17[4];
    uint8_t byte18;
    uint8_t byte19;
    uint8_t byte20;
    uint8_t byte21_23[3];
    uint8_t tutorial;       // 24
    uint8_t twoPads;        // 25
    uint8_t aimingOption;   // 26
    uint8_t byte27;
    uint8_t byte28;
    uint8_t topView[2];     // 29, 30
    uint8_t aimView[2];     // 31, 32
    uint8_t fourBallAid[2]; // 33, 34
};
static_assert(sizeof(BilliardMatchSettings) == 35);

// Bytes 0 to 27 are also reachable as numbered members.
constexpr int32_t kMatchSettingsMembers = 28;
// A character number (an opponent id of a CPU player) is valid in 1 to 10; 10 also stands for "no CPU
// character" as an index of the per-character tables.
constexpr int32_t kNoCpuCharacterIndex = 10;

// All bytes 0, then the defaults: versus 1, player 1 a CPU, both characters 1, replay mode 1, CPU line
// moment 2, bytes 20 and 28 set.
void InitMatchSettings(BilliardMatchSettings* s);
// Member i (byte i); null for i outside 0-27.
uint8_t* MatchSettingsMemberAddress(BilliardMatchSettings* s, int32_t i);
// Member i's value; 0 for i outside 0-27.
uint8_t MatchSettingsMember(const BilliardMatchSettings* s, int32_t i);
// The i whose member address is the address; 0 when none is.
int32_t MatchSettingsMemberIndex(const BilliardMatchSettings* s, const void* address);

bool IsValidBilliardNumber(int32_t n);
bool IsSolo(const BilliardMatchSettings* s);
bool HasCpuCharacter(const BilliardMatchSettings* s, int32_t p);
bool SecondHasCpuCharacter(const BilliardMatchSettings* s);
int32_t CpuCharacterIndex(const BilliardMatchSettings* s, int32_t p);
int32_t SecondCpuCharacterIndex(const BilliardMatchSettings* s);
int32_t SecondCpuNumber(const BilliardMatchSettings* s);
bool IsGenericCpu(const BilliardMatchSettings* s, int32_t p);
// The CPU parameter record of player p's character from the CPU file: null while the file is not loaded;
// a number outside the file's records answers the fixed default record.
const mng_billiard::CBilliardCpuParameters* GetCpuParameters(const BilliardMatchSettings* s, int32_t p,
                                                             const CFileBilliardCpu* file);
// The same from the current scene's CPU file.
const mng_billiard::CBilliardCpuParameters* GetCpuParameters(const BilliardMatchSettings* s, int32_t p);
