// The match settings' reset and queries.
#include "src/minigame/05Billiard/billiard_match_settings.h"

#include <cstring>

#include "src/minigame/05Billiard/billiard_cpu.h"
#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_scene.h"

namespace {
namespace billiard_settings {

// Handles the match settings both as raw bytes, for the defaults and the numbered members, and as
// named fields, for the player and CPU queries. Queries that take a player number use only its
// lowest bit, so they stay within the two-entry pairs. The CPU parameter lookup goes on from the
// settings to a record in the CPU file.
uint8_t* Bytes(BilliardMatchSettings* s) { return reinterpret_cast<uint8_t*>(s); }
const uint8_t* Bytes(const BilliardMatchSettings* s) { return reinterpret_cast<const uint8_t*>(s); }

}  // namespace billiard_settings
}  // namespace

void InitMatchSettings(BilliardMatchSettings* s) {
    uint8_t* b = billiard_settings::Bytes(s);
    // Must come first, as it wipes the whole record, including the bytes past the numbered
    // members.
    std::memset(b, 0, sizeof *s);
    b[1] = 1;
    b[5] = 1;
    b[6] = 1;
    b[7] = 1;
    b[8] = 1;
    b[9] = 2;
    b[20] = 1;
    b[28] = 1;
}

uint8_t* MatchSettingsMemberAddress(BilliardMatchSettings* s, int32_t i) {
    if (s == nullptr || i < 0 || i >= kMatchSettingsMembers) return nullptr;
    return billiard_settings::Bytes(s) + i;
}

uint8_t MatchSettingsMember(const BilliardMatchSettings* s, int32_t i) {
    if (s == nullptr || i < 0 || i >= kMatchSettingsMembers) return 0;
    return billiard_settings::Bytes(s)[i];
}

int32_t MatchSettingsMemberIndex(const BilliardMatchSettings* s, const void* address) {
    const uint8_t* b = billiard_settings::Bytes(s);
    for (int32_t i = 0; i < kMatchSettingsMembers; ++i)
        if (b + i == address) return i;
    // Byte 0 also answers 0, so a caller cannot tell it from an address that was not found.
    return 0;
}

bool IsValidBilliardNumber(int32_t n) { return n >= 1 && n <= 10; }

bool IsSolo(const BilliardMatchSettings* s) { return s->versus == 0; }

bool HasCpuCharacter(const BilliardMatchSettings* s, int32_t p) {
    return s->isCpu[p & 1] != 0 && IsValidBilliardNumber(s->character[p & 1]);
}

bool SecondHasCpuCharacter(const BilliardMatchSettings* s) { return HasCpuCharacter(s, 1); }

int32_t CpuCharacterIndex(const BilliardMatchSettings* s, int32_t p) {
    // Numbers 1 to 10 become indexes 0 to 9: character 3 gives 2. Index 10 is therefore free to
    // mean none.
    return HasCpuCharacter(s, p) ? s->character[p & 1] - 1 : kNoCpuCharacterIndex;
}

int32_t SecondCpuCharacterIndex(const BilliardMatchSettings* s) { return CpuCharacterIndex(s, 1); }

int32_t SecondCpuNumber(const BilliardMatchSettings* s) { return s->character[1]; }

bool IsGenericCpu(const BilliardMatchSettings* s, int32_t p) {
    // Needs isCpu to be exactly 1, while HasCpuCharacter takes any non-zero value. A CPU with
    // character 0 or 11 is generic.
    return s->isCpu[p & 1] == 1 && !IsValidBilliardNumber(s->character[p & 1]);
}

const mng_billiard::CBilliardCpuParameters* GetCpuParameters(const BilliardMatchSettings* s, int32_t p,
                                                             const CFileBilliardCpu* file) {
    // Null means not loaded yet, which callers must keep apart from the default record below.
    if (file == nullptr || !file->IsLoaded()) return nullptr;
    // The character goes in without a range test; a number with no record comes back null and
    // takes the defaults.
    const mng_billiard::CBilliardCpuParameters* record = file->GetRecord(s->character[p & 1]);
    // A number beyond the records, or a file that could not be read, plays with the fixed defaults.
    return record != nullptr ? record : &mng_billiard::DefaultCpuParameters();
}

const mng_billiard::CBilliardCpuParameters* GetCpuParameters(const BilliardMatchSettings* s, int32_t p) {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    // Without a current scene the file is null, and so is the answer.
    return GetCpuParameters(s, p, scene != nullptr ? scene->m_cpuFile : nullptr);
}
