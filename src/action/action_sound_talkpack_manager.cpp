// The talk voice pack manager: nearest voice kinds around the player, and their talk sheets.
#include "src/action/action_sound_talkpack_manager.h"

#include "src/action/action_manager.h"

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/snd_sys_cue/voice_kind_tables.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace {
namespace talk_pack {

// The distance is squared and horizontal, good for ordering but not a length to compare with
// kRadius.
struct Candidate {
    float distance;
    int32_t kind;
};

uint32_t SheetOf(int32_t kind) { return snd_cue::GetTalkVoiceSheet(kind); }

}  // namespace talk_pack
}  // namespace

CActionSoundTalkPackManager::CActionSoundTalkPackManager(int32_t id, int32_t priority, int32_t heapCategory,
                                                         int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionSoundTalkPackManager::~CActionSoundTalkPackManager() { ReleaseAll(); }

// Kind 0 marks an empty slot. Setting m_released makes Update return at once, so packs given up
// here are not requested again on the next step.
void CActionSoundTalkPackManager::ReleaseAll() {
    for (int32_t& kind : m_slots) {
        if (kind == 0) continue;
        snd_cue::ReleaseSheet(talk_pack::SheetOf(kind), 1, 1);
        kind = 0;
    }
    m_released = 1;
}

// Sorts nearby pedestrians by distance, picks the nearest distinct voice kinds and brings m_slots
// in line with them. When nobody with a valid kind is near, it returns early and the held packs
// stay loaded.
void CActionSoundTalkPackManager::Update() {
    using talk_pack::Candidate;
    auto* wanderers = GetWandererManager();
    Fighter* player = GetPlayerFighter();
    if (wanderers == nullptr || player == nullptr || m_released != 0) return;
    const float p[4] = {player->m_position.x, player->m_position.y, player->m_position.z, 0.0f};
    const std::vector<Human*>& near = wanderers->GatherInLists(p, kRadius, 0x2);
    if (near.empty()) return;

    // Sorted by distance; of two equal distances the one added first stays nearer.
    Candidate list[kMaxCandidates];
    int32_t count = 0;
    int32_t dropped = 0;
    for (Human* h : near) {
        EntityVec4 q;
        h->GetPosition(&q);
        // Height is ignored and no root is taken: 3 along x and 4 along z give 25.
        const float d = (q.x - p[0]) * (q.x - p[0]) + (q.z - p[2]) * (q.z - p[2]);
        const int32_t kind = Human::GetVoiceKind(h) & 0xFF;
        if (kind < 1 || kind > 103) continue;
        // A full list keeps its nearest entries: the farthest one makes room or the new one is dropped.
        if (count >= kMaxCandidates) {
            ++dropped;
            if (list[count - 1].distance <= d) continue;
            --count;
        }
        // Insertion from the far end: into 4, 9, 16 a new 9 moves only the 16 and lands behind the
        // old 9.
        int32_t at = count;
        while (at > 0 && list[at - 1].distance > d) {
            list[at] = list[at - 1];
            --at;
        }
        list[at] = {d, kind};
        ++count;
    }
    // What is needed was copied into list, so near must not be read after this call.
    wanderers->ClearResult();
    if (dropped != 0) vqd::debug_print("talk packs: %d pedestrians left out of the %d nearest\n", dropped, kMaxCandidates);
    if (count == 0) return;

    int32_t picks[kSlots] = {};
    int32_t picked = 0;
    // Nearest kinds 5, 5, 8 give picks 5 and 8; unused picks stay 0, which matches no held kind.
    for (int32_t i = 0; i < count && picked < kSlots; ++i) {
        bool seen = false;
        for (int32_t k = 0; k < picked; ++k) seen = seen || picks[k] == list[i].kind;
        if (!seen) picks[picked++] = list[i].kind;
    }
    // A pack whose sheet was released elsewhere is forgotten without a second release.
    for (int32_t& kind : m_slots)
        if (kind != 0 && snd_cue::IsSheetInSlots(talk_pack::SheetOf(kind)) == 0) kind = 0;
    // Unwanted packs go before new ones are requested, so that their slots are free for the loop
    // below.
    for (int32_t& kind : m_slots) {
        if (kind == 0) continue;
        bool wanted = false;
        for (int32_t pick : picks) wanted = wanted || pick == kind;
        if (wanted) continue;
        snd_cue::ReleaseSheet(talk_pack::SheetOf(kind), 0, 1);
        kind = 0;
    }
    for (int32_t pick : picks) {
        if (pick == 0) continue;
        bool held = false;
        // A pack already held is skipped, so a kind that stays near is not loaded again each step.
        for (int32_t kind : m_slots) held = held || kind == pick;
        if (held) continue;
        int32_t* free = nullptr;
        for (int32_t& kind : m_slots)
            if (kind == 0 && free == nullptr) free = &kind;
        if (free == nullptr) return;
        *free = pick;
        snd_cue::LoadSheet(talk_pack::SheetOf(pick), nullptr, 1, 0);
    }
}
