// Crowd murmur: the reloadable SE slot, the murmur cue lists and the murmur manager's frame.
#include "src/action/action_sound_gaya_manager.h"

#include <cstring>
#include <vector>

#include "src/action/action_sound_bgm_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/msg/ccc.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/vosk_physics/voice_cues.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/action/action_manager.h"

namespace {
namespace gaya {

// Plays crowd murmur around the player through a small set of sound slots. Each frame the slots
// advance first; then, if no conversation, heat action, unstarted music or other stage prevents
// it, a murmur step picks a source, a cue and a volume and offers them to an idle slot. A slot
// loads the cue's sheet, plays once the sheet is ready and releases it when the cue ends. The
// upper 16 bits of a cue id name its sheet, and the slot state decides which sheet must be given
// back.
constexpr int32_t kStreamRangeManagerId = 119;
constexpr int32_t kGayaRangeManagerId = 120;
constexpr uint32_t kWorldSoundFlag = 0x100;
constexpr int32_t kMurmurCategory = 5;

// The cue functions write an unsigned handle; viewing an int32_t through its unsigned counterpart
// is allowed by the aliasing rules.
uint32_t* Out(int32_t* handle) { return reinterpret_cast<uint32_t*>(handle); }
uint32_t U(int32_t handle) { return static_cast<uint32_t>(handle); }

// The murmur lists are the crowd-voice cue tables kept with the physics data: the default list of a column
// is the general list of that index, a range's list the cell of its kind's row (0 area, 1 shop, 2 special)
// at its index. Every list holds at least one id (an empty cell the single id 0). Null outside the tables.
const ops::VoiceCueList* FindList(int32_t kind, int32_t index, int32_t column) {
    if (column < 0 || column >= static_cast<int32_t>(ops::kAreaVoiceColumns)) return nullptr;
    // The default kind is handled before the row check because it stands for the general lists,
    // which ignore the index.
    if (kind == kMurmurDefault)
        return column < static_cast<int32_t>(ops::kGeneralVoiceLists) ? &(*ops::GetGeneralVoiceCues())[column] : nullptr;
    if (kind < 0 || kind >= static_cast<int32_t>(ops::kAreaVoiceRows) || index < 0) return nullptr;
    const ops::AreaVoiceRow& row = ops::GetAreaVoiceCues()[kind];
    if (static_cast<uint32_t>(index) >= row.entry_count) return nullptr;
    return &row.entries[index][column];
}

// An empty list counts as one entry, so a modulo by the count never divides by zero; CueAt then
// gives 0 for position 0.
int32_t Count(const ops::VoiceCueList& list) { return list.count == 0 ? 1 : static_cast<int32_t>(list.count); }

uint32_t CueAt(const ops::VoiceCueList& list, int32_t position) {
    return position >= 0 && static_cast<uint64_t>(position) < list.count ? list.cues[position] : 0;
}

// The labels of the range rows, by kind (0 area, 1 shop, 2 special) and index.
constexpr const char* kAreaLabels[9] = {
    "AREA:UNDEFINED",     "AREA:STREET_ENTRANCE", "AREA:TOWER_FRONT",        "AREA:THEATRE_FRONT",  "AREA:BAR_QUARTER",
    "AREA:HOTEL_QUARTER", "AREA:ADULT_QUARTER",   "AREA:FOREIGN_QUARTER",    "AREA:UNDERGROUND_MALL",
};
constexpr const char* kShopLabels[13] = {
    "SHOP:UNDEFINED",   "SHOP:RESTAURANT", "SHOP:CAFE_BAR",  "SHOP:BEEF_BOWL", "SHOP:RETAIL",
    "SHOP:CONVENIENCE", "SHOP:DISCOUNT",   "SHOP:AMUSEMENT", "SHOP:GAME_CENTRE", "SHOP:KARAOKE",
    "SHOP:ADULT_SHOP",  "SHOP:SHOW_PUB",   "SHOP:CABARET_CLUB",
};
constexpr const char* kSpecialLabels[1] = {"SPECIAL:UNDEFINED"};
struct LabelKind {
    const char* const* labels;
    int32_t count;
};
// The counts bound every label lookup, so they must match the array lengths above.
constexpr LabelKind kLabelKinds[3] = {{kAreaLabels, 9}, {kShopLabels, 13}, {kSpecialLabels, 1}};

}  // namespace gaya
}  // namespace

// ---- murmur lists

const char* GetMurmurRangeLabel(int32_t kind, int32_t index) {
    if (kind < 0 || kind >= 3 || index < 0 || index >= gaya::kLabelKinds[kind].count) return nullptr;
    return gaya::kLabelKinds[kind].labels[index];
}

// Either output pointer may be null, and both outputs stay untouched when no label matches.
bool FindMurmurRangeByLabel(const char* label, int32_t* kind, int32_t* index) {
    if (label == nullptr) return false;
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t i = 0; i < gaya::kLabelKinds[k].count; ++i) {
            if (std::strcmp(gaya::kLabelKinds[k].labels[i], label) != 0) continue;
            if (kind != nullptr) *kind = k;
            if (index != nullptr) *index = i;
            return true;
        }
    return false;
}

int32_t GetMurmurListCount(int32_t kind, int32_t index, int32_t column) {
    const ops::VoiceCueList* list = gaya::FindList(kind, index, column);
    // A position outside the tables reports 1, the same as an empty list, and GetMurmurListCue
    // gives 0 there.
    return list != nullptr ? gaya::Count(*list) : 1;
}

uint32_t GetMurmurListCue(int32_t kind, int32_t index, int32_t column, int32_t position) {
    const ops::VoiceCueList* list = gaya::FindList(kind, index, column);
    return list != nullptr && position >= 0 ? gaya::CueAt(*list, position) : 0;
}

// Uses the list of the range that currently applies, or the default list when there is none. The
// result is 0 when the list is missing or empty.
uint32_t PickMurmurCue(int32_t column) {
    int32_t kind = kMurmurDefault, index = 0;
    auto* ranges = dynamic_cast<CActSndGayaRangeManager*>(GetActionById(gaya::kGayaRangeManagerId));
    MurmurValues values{};
    if (ranges != nullptr && ranges->GetCurrentValues(&values) != 0) {
        kind = values.setIndex;
        index = static_cast<int32_t>(values.flags);
        // About one pick in five keeps the default list, except in the foreign quarter (area 7).
        if (!(kind == 0 && index == 7) && static_cast<float>(Random15()) / 32767.0f <= 0.2f) kind = kMurmurDefault;
    }
    const ops::VoiceCueList* list = gaya::FindList(kind, kind == kMurmurDefault ? 0 : index, column);
    if (list == nullptr) return 0;
    const int32_t x = Random15();
    return gaya::CueAt(*list, x % gaya::Count(*list));
}

// Thirty people give full volume: 18 give 0.6, while 6 give 0.2, which is raised to the floor of
// 0.4. When scaled, the first range volume is applied before the limits. ADX battle music then
// cuts the result to a tenth, so it can end below the floor, for example at 0.04.
float GetMurmurVolume(int32_t a, bool scaled) {
    float f = 1.0f;
    if (scaled) {
        if (auto* range = dynamic_cast<CActSndstreamRangeManager*>(GetActionById(gaya::kStreamRangeManagerId))) {
            int32_t first = 100, second = 100;
            range->GetVolumes(&first, &second);
            f = static_cast<float>(first) / 100.0f;
        }
    }
    float volume = static_cast<float>(a) / 30.0f * f;
    volume = volume < 0.4f ? 0.4f : volume > 1.0f ? 1.0f : volume;
    CActionSoundBGMManager* bgm = GetBgmManager();
    if (bgm != nullptr && bgm->m_adxBattleMusic != 0) volume *= 0.1f;
    return volume;
}

// ---- the slot

CReloadPackSESlot::~CReloadPackSESlot() { Release(); }

// Plays the stored cue with the stored settings; its sheet must be loaded already. Any sound still
// held by the slot is stopped first, so one slot has one handle.
void CReloadPackSESlot::PlayStored() {
    snd_cue::Stop(gaya::U(m_handle), 0);
    m_handle = -1;  // a refused play leaves no handle
    snd_cue::PlayAtPosition(m_cueId, m_position, gaya::Out(&m_handle), m_flags, m_category);
    snd_cue::SetVolume(gaya::U(m_handle), m_volume);
    m_state = kPlaying;
}

void CReloadPackSESlot::Request(uint32_t cueId, const float* position, float volume, uint32_t flags, int32_t category) {
    m_volume = volume;
    m_flags = flags;
    m_category = category;
    // A busy slot keeps its cue and position but has already taken the new volume, flags and
    // category, which a loading slot will use when it plays.
    if (m_state != kIdle) return;
    // For example, cue 0x00120003 belongs to sheet 0x0012.
    const uint32_t oldSheet = m_cueId >> 16, newSheet = cueId >> 16;
    m_cueId = cueId;
    for (int i = 0; i < 4; ++i) m_position[i] = position != nullptr ? position[i] : 0.0f;
    // The sheet is already held, so the cue plays at once without passing through the loading
    // state.
    if (newSheet == oldSheet) {
        PlayStored();
        return;
    }
    if (oldSheet != 0) snd_cue::ReleaseSheet(oldSheet, 0, 1);
    // A refused load holds nothing: the slot stays idle and free for the next request.
    if (snd_cue::LoadSheet(newSheet, nullptr, 1, 0) == 0) {
        m_cueId = 0;
        return;
    }
    // Update polls the sheet from here and calls PlayStored when it is ready.
    m_state = kLoading;
}

void CReloadPackSESlot::Update() {
    switch (m_state) {
        case kLoading:
            if (snd_cue::IsSheetReady(m_cueId >> 16) != 0) PlayStored();
            break;
        case kPlaying: {
            const int32_t status = snd_cue::GetStatus(gaya::U(m_handle));
            // Either status ends the slot's use. The sheet number is taken from m_cueId, so the
            // release has to come before the id is cleared.
            if (status == 3 || status == 0) {
                snd_cue::Stop(gaya::U(m_handle), 1);
                if ((m_cueId >> 16) != 0) snd_cue::ReleaseSheet(m_cueId >> 16, 0, 1);
                m_handle = -1;
                m_cueId = 0;
                m_state = kIdle;
            }
            break;
        }
        default:
            break;
    }
}

void CReloadPackSESlot::Stop() {
    // Leaves the state at kPlaying, so the sheet stays held until Update sees the cue end or
    // Release is called.
    if (m_state == kPlaying) snd_cue::Stop(gaya::U(m_handle), 0);
}

// Gives back whatever the state says is held: a playing slot releases its sheet, a loading one
// drops the pending load. Ending idle with cue 0 makes a second call harmless, such as the one
// from the destructor.
void CReloadPackSESlot::Release() {
    if (m_state == kPlaying && (m_cueId >> 16) != 0) snd_cue::ReleaseSheet(m_cueId >> 16, 1, 1);
    else if (m_state == kLoading) snd_cue::DropSheet(m_cueId >> 16);
    m_handle = -1;
    m_cueId = 0;
    m_state = kIdle;
}

// ---- the murmur manager

CActionSoundGayaManager::CActionSoundGayaManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionSoundGayaManager::~CActionSoundGayaManager() {
    for (int32_t i = 0; i < m_slotCount; ++i) m_slots[i].Release();
}

void CActionSoundGayaManager::Update() {
    // Runs ahead of the checks below so that cues already playing still finish and release their
    // sheets while new murmurs are held back.
    for (int32_t i = 0; i < m_slotCount; ++i) m_slots[i].Update();
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk != nullptr && talk->m_conversationLoaded != 0) return;
    if (IsHActActive()) return;
    CActionSoundBGMManager* bgm = GetBgmManager();
    // Without a music manager murmurs are allowed; with one they wait until its music has started.
    if (bgm != nullptr && bgm->m_started == 0) return;
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    if (stage == nullptr || stage->GetStageId() != ST_HAZURO) return;
    MurmurStep();
}

// Returns true when an idle slot took the request, even if the sheet load is then refused. Slots
// that are loading do not count as playing, so the second loop can still find none free.
bool CActionSoundGayaManager::Offer(uint32_t cue, const float* position, float volume) {
    int32_t playing = 0;
    for (int32_t i = 0; i < m_slotCount; ++i) playing += m_slots[i].m_state == CReloadPackSESlot::kPlaying ? 1 : 0;
    if (playing >= m_slotCount) return false;
    for (int32_t i = 0; i < m_slotCount; ++i) {
        if (m_slots[i].m_state != CReloadPackSESlot::kIdle) continue;
        m_slots[i].Request(cue, position, volume, gaya::kWorldSoundFlag, gaya::kMurmurCategory);
        return true;
    }
    return false;
}

void CActionSoundGayaManager::MurmurStep() {
    // Counts only the frames in which Update reaches this step, so the wait stands still during
    // conversations and heat actions.
    --m_wait;
    Fighter* player = GetPlayerFighter();
    auto* wanderers = GetWandererManager();
    if (player == nullptr || wanderers == nullptr || m_wait > 0) return;
    const float p[4] = {player->m_position.x, player->m_position.y, player->m_position.z, 0.0f};
    // The list is a reference to the wanderer manager's result, which ClearResult below empties;
    // it must not be used after that call. The early return above comes before the gathering, so
    // the two stay paired.
    const std::vector<Human*>& near = wanderers->GatherNear(p, kNearRadius);
    const int32_t n = static_cast<int32_t>(near.size());
    if (n > 0) {
        // With 10 people near, a random value of 1000 becomes 62 and then 2, so the walk begins at
        // index 1. It does not wrap round, so people before the start are not considered.
        int32_t s = (Random15() >> 4) % n;
        // The walk lowers s once per pedestrian before it looks: it starts at max(s - 1, 0).
        Human* chosen = nullptr;
        for (int32_t i = s > 0 ? s - 1 : 0; i < n && chosen == nullptr; ++i) {
            const int32_t t = near[static_cast<size_t>(i)]->GetDraw()->m_bodyClass;
            if (t == 13 || t == 41 || t == 23 || t == 51) chosen = near[static_cast<size_t>(i)];
        }
        // If nobody from the start onwards has a suitable body class, the wait is not renewed and
        // the next step tries again.
        if (chosen != nullptr) {
            const int32_t t = chosen->GetDraw()->m_bodyClass;
            // Body classes 13 and 41 use cue column 0; the other two accepted classes, 23 and 51,
            // use column 2.
            const uint32_t cue = PickMurmurCue(t == 13 || t == 41 ? 0 : 2);
            const float volume = GetMurmurVolume(n, true);
            float position[4];
            chosen->GetRootPosition(position);
            Offer(cue, position, volume);
            // Denser crowds murmur more often: 31 people wait 30 steps, 16 wait 60, 11 wait 120
            // and 10 or fewer wait 180. The wait is set even when no slot was free.
            m_wait = n > 30 ? 30 : n > 15 ? 60 : n > 10 ? 120 : 180;
        }
    } else {
        const int32_t x1 = Random15();
        const int32_t x2 = Random15();
        const int32_t column = (x1 & 1) == 0 ? 2 : 0;
        // With nobody near, the sound comes from an empty spot 20 to 40 units away. The factor
        // 0.70711 splits the distance equally over x and z, so 40 units becomes about 28.3 on each
        // axis.
        const float d = 20.0f + 20.0f * static_cast<float>(x2) / 32767.0f;
        const uint32_t cue = PickMurmurCue(column);
        // A random crowd size of 0 to 29 stands in for the missing people; sizes up to 12 end at
        // the 0.4 floor.
        const float volume = GetMurmurVolume(Random15() % 30, false);
        const float position[4] = {p[0] + d * 0.70711f, p[1], p[2] + d * 0.70711f, 0.0f};
        Offer(cue, position, volume);
        // Gives 180 to 450 steps in multiples of 30; a remainder of 7 gives 390.
        m_wait = (Random15() % 10) * 30 + 180;
    }
    wanderers->ClearResult();
}
