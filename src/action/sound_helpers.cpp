// Footstep cues, heat-action AISAC values, character and pedestrian voices, heat-action sheet lists, the
// weather-stage test and the sound reset after the boot load.
#include "src/action/sound_helpers.h"

#include "engine/system/debug_output.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/player_loadout.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/minigame/cabaret_selection.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice_kind_tables.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/stage_action.h"
#include "src/action/action_manager.h"

namespace {
namespace snd_helpers {

constexpr int32_t kHActManagerId = 112;
constexpr int32_t kArenaNamedFlag = 307;

// Cue numbers of sheet 1113 by ground surface: column 0, column 1.
constexpr uint8_t kFootstepCues[36][2] = {
    {1, 0},   {17, 16}, {17, 16}, {31, 30}, {31, 30}, {11, 11}, {49, 48}, {49, 48}, {37, 37},
    {3, 2},   {29, 28}, {1, 0},   {13, 12}, {37, 36}, {5, 4},   {9, 8},   {19, 18}, {7, 6},
    {51, 50}, {61, 60}, {25, 24}, {45, 44}, {45, 44}, {41, 40}, {15, 14}, {43, 42}, {59, 58},
    {19, 18}, {23, 22}, {35, 34}, {55, 54}, {53, 52}, {39, 38}, {27, 26}, {33, 32}, {35, 34},
};

constexpr int32_t kWeatherStages[] = {0, 3, 8, 12, 14, 19, 20, 21, 22, 23, 24, 32,
                                      33, 43, 65, 66, 78, 81, 82, 88, 91, 95, 108};

// Packs the sheet number into the high half and the cue into the low half: sheet 1113 (0x459) with
// cue 27 gives 0x0459001B. A cue of 65536 or more would spill into the sheet bits.
constexpr uint32_t Cue(uint32_t sheet, uint32_t cue) { return sheet << 16 | cue; }

// Reverses the byte order: stored bytes 00 00 04 59 read as 0x59040000 on a little-endian machine
// and come out as 0x459, sheet 1113.
uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

}  // namespace snd_helpers
}  // namespace

// The first match wins: the stage's range test, then a surface number beyond the table, then
// either the remap or the equipment cues, and last the table itself. Equipment is looked at only
// when remap is 0 and the named flag is set.
uint32_t GetFootstepCue(uint32_t attributes, int32_t column, const float* position, int32_t remap) {
    using snd_helpers::Cue;
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(7)))
        if (stage->QueryRangeCheck(position) != 0) return Cue(kFootstepSheet, column == 0 ? 21 : 20);
    // The surface is the second-lowest byte: attributes 0x0900 give 9, which is cue 3 in column 0,
    // or cue 27 once the remap has turned 9 into 33.
    uint32_t s = (attributes >> 8) & 0xFFu;
    // The table has 36 rows, so this test must stay ahead of the lookup. Its answer is 0x04590000,
    // cue 0 of the sheet, which differs from the plain 0 returned for item 903.
    if (s >= 36) return Cue(kFootstepSheet, 0);
    if (remap != 0) {
        if (s == 9 || s == 10) s = 33;
        else if (s == 18) s = 31;
        else if (s == 8 || s == 13) s = 32;
        else if (s == 5) return Cue(kFootstepSheet, 56);
    } else if (CScenarioState::TestNamedFlag(snd_helpers::kArenaNamedFlag, 0) != 0) {
        // The order matters when several of these are equipped: 905 beats 923, and both beat 903.
        if (IsPlayerItemEquipped(905) != 0) return Cue(kFootstepSheet, 57);
        if (IsPlayerItemEquipped(923) != 0) return Cue(2321, 62);
        if (IsPlayerItemEquipped(903) != 0) return 0;
    }
    return Cue(kFootstepSheet, snd_helpers::kFootstepCues[s][column == 0 ? 0 : 1]);
}

int32_t IsFootstepSilenced() { return IsStoryWindow1698() ? 1 : 0; }

// A nonzero override wins. Without one the kind code of the heat action's target decides, and the
// current protagonist stands in when that slot gives no human with a draw object, or when none of
// the four codes matches.
float GetPlayerVoiceAisac(CActionSoundSysManager* sys) {
    int32_t v = sys != nullptr ? sys->m_playerVoiceOverride : 0;
    if (v == 0) {
        if (g_pActionManager == nullptr) return 0.0f;
        auto* hact = dynamic_cast<CActionHActManager*>(GetActionById(snd_helpers::kHActManagerId));
        if (hact == nullptr) return 0.0f;
        Fighter* target = GetFighterBySlot(hact->m_targetSlot);
        CHumanDraw* draw = target != nullptr && target->IsHuman() != 0 ? target->GetDraw() : nullptr;
        // Here v is a selector, not the level: kind code 4 gives 3, which the last switch turns
        // into 0.2. Selector 2 has no case there and ends as 0.0, as an unknown override does.
        if (draw != nullptr && draw->IsKindCode0() != 0) v = 1;
        else if (draw != nullptr && draw->IsKindCode3() != 0) v = 2;
        else if (draw != nullptr && draw->IsKindCode4() != 0) v = 3;
        else if (draw != nullptr && draw->IsKindCode5() != 0) v = 4;
        else {
            switch (GetCurrentProtagonist()) {
                case 1: v = 2; break;
                case 2: v = 3; break;
                case 3: v = 4; break;
                default: v = 1; break;
            }
        }
    }
    switch (v) {
        case 1: return 1.0f;
        case 3: return 0.2f;
        case 4: return 0.4f;
        default: return 0.0f;
    }
}

// Selections 0, 1 and 2 pick entries 9, 8 and 10, so 0.8, 0.7 and 0.9; another selection returns
// 1.0 before the table is read. An override indexes the table directly, and one outside 1 to 12
// gives 0.0.
float GetHostessVoiceAisac(CActionSoundSysManager* sys) {
    int32_t v = sys != nullptr ? sys->m_hostessVoiceOverride : 0;
    if (v == 0) {
        switch (GetCabaretSelection()) {
            case 0: v = 9; break;
            case 1: v = 8; break;
            case 2: v = 10; break;
            default: return 1.0f;
        }
    }
    static const float kLevels[13] = {0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.05f, 1.0f};
    return v >= 1 && v <= 12 ? kLevels[v] : 0.0f;
}

float GetHeldWeaponAisac(CActionSoundSysManager* /*sys*/) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return 0.0f;
    const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&player->m_arms, 3);
    return held != nullptr && held->kind == 20 && held->type == 2 ? 0.2f : 0.0f;
}

int32_t LoadCharacterVoiceSheet(int32_t voiceKind, uint32_t* outSheetHandle) {
    return snd_cue::LoadSheet(snd_cue::GetCharacterVoiceSheet(voiceKind), outSheetHandle, 1, 0);
}

void ReleaseCharacterVoiceSheet(int32_t voiceKind) {
    snd_cue::ReleaseSheet(snd_cue::GetCharacterVoiceSheet(voiceKind), 0, 1);
}

int32_t PlayCharacterVoice(CActionSoundSysManager* /*sys*/, int32_t voiceKind, int32_t slot, const float* position,
                           uint32_t* outHandle, uint32_t flags) {
    // A pair without a cue ends here with 0 and outHandle left unwritten. With a cue, a null
    // position places the voice at the origin.
    const uint32_t cue = snd_cue::GetCharacterVoiceCue(slot, voiceKind);
    if (cue == 0) return 0;
    snd_cue::Emitter emitter{};
    for (int i = 0; i < 4; ++i) emitter.position[i] = position != nullptr ? position[i] : 0.0f;
    emitter.flags = 1;
    return snd_cue::PlayWithEmitter(cue, &emitter, outHandle, flags, 8);
}

void PlayPedestrianBumpVoice(Human* human, int32_t strength) {
    if (human == nullptr) return;
    const int32_t t = human->GetDraw()->m_bodyClass;
    const int32_t kind = Human::GetVoiceKind(human) & 0xFF;
    uint32_t cue = 0;
    // Body classes 51 and 23 use cue A at any strength, while the classes below need at least 4
    // for cue B. At strength 5, class 51 gets A, class 11 gets B and class 20 stays silent.
    if ((strength >= 1 && strength <= 3) || t == 51 || t == 23)
        cue = snd_cue::GetKindCueA(kind);
    else if (strength >= 4 && (t == 11 || t == 13 || t == 39 || t == 41))
        cue = snd_cue::GetKindCueB(kind);
    else
        return;
    if (cue == 0) return;
    float position[4];
    human->GetRootPosition(position);
    snd_cue::PlayAtPosition(cue, position, nullptr, 0, 18);
}

int32_t LoadSheetList(const uint32_t* bigEndianIds, int32_t count) {
    CActionSoundSysManager* sys = GetSoundSysManager();
    if (sys == nullptr) return 0;
    // The old list is dropped without releasing its sheets, so ReleaseSheetList has to run first;
    // afterwards the earlier ids are no longer known here.
    sys->m_sheetCount = 0;
    if (bigEndianIds == nullptr || count <= 0) return 1;
    if (count > CActionSoundSysManager::kMaxSheets) {
        vqd::debug_print("heat-action sheet list: %d ids, only %d kept\n", count, CActionSoundSysManager::kMaxSheets);
    }
    for (int32_t i = 0; i < count; ++i) {
        // Too long a list still loads its first part: with ten ids and room for eight, eight are
        // loaded and listed and the ninth pass returns 0.
        if (i >= CActionSoundSysManager::kMaxSheets) return 0;
        const uint32_t id = snd_helpers::Swap32(bigEndianIds[i]);
        // Only an accepted id is listed: a refused one holds nothing to give back.
        if (snd_cue::LoadSheet(id, nullptr, 1, 0) == 0) return 0;
        sys->m_sheets[sys->m_sheetCount++] = id;
    }
    return 1;
}

void ReleaseSheetList() {
    CActionSoundSysManager* sys = GetSoundSysManager();
    if (sys == nullptr) return;
    for (int32_t i = 0; i < sys->m_sheetCount; ++i) snd_cue::ReleaseSheet(sys->m_sheets[i], 0, 1);
    sys->m_sheetCount = 0;
}

// A missing manager or an empty list counts as ready, so a caller that waits on this is not held
// up when there is nothing to load.
int32_t IsSheetListReady() {
    CActionSoundSysManager* sys = GetSoundSysManager();
    if (sys == nullptr) return 1;
    for (int32_t i = 0; i < sys->m_sheetCount; ++i)
        if (snd_cue::IsSheetReady(sys->m_sheets[i]) == 0) return 0;
    return 1;
}

int32_t IsStageWithoutWeather(int32_t stageId) {
    for (int32_t id : snd_helpers::kWeatherStages)
        if (id == stageId) return 0;
    return 1;
}

void ResetSoundAfterBoot() {
    snd_cue::DestroyAllPlayers();
    snd_cue::ReleaseSheet(1, 1, 1);
    snd_cue::ForceReleaseGroup(3);
    snd_cue::ForceReleaseGroup(4);
    snd_cue::UnreserveSlotsOfKind(8);
    snd_sys_port::cuesheet_port* slot = snd_sys_port::ActiveSlots().head;
    while (slot != nullptr) {
        // The successor is read before the release, so the walk does not depend on what Release
        // leaves in the slot's link.
        snd_sys_port::cuesheet_port* next = slot->m_next;
        slot->Release(1);
        slot = next;
    }
    snd_cue::UnreserveSlotsOfKind(0);
}
