/*
 * Turns placement records into sound areas and picks, from the player's position, what the field
 * ambience should sound like. Two managers share one intrusive list of box ranges: the murmur
 * manager only marks and reports the chosen range, while the stream manager turns its choice into
 * two volumes and hands them to the music manager. A third manager keeps point sounds in a fixed
 * pool of slots, and its update loads, plays, places and releases their cues by distance, time of
 * day and weather. The updates are gated by mission flags and by the state of the music manager,
 * and a gated update neither creates pending entities nor changes the current choice.
 */
#include "src/action/sound_area_managers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_registry.h"
#include "src/entity/sound_area.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/msg/placement_set.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/sound/sound_cue.h"
#include "src/stage/stage_action.h"

namespace {

// The range managers follow the player while the field ambience runs (the music manager has started its
// streams) and no requested music (a fight, an event song) has taken over.
bool BgmGatesAllow(const CActionSoundBGMManager* bgm) {
    // A missing music manager leaves the gate open, so the ranges do not depend on one existing.
    return bgm == nullptr || (bgm->m_started != 0 && bgm->m_musicRequested == 0);
}

// Gives -1 without an action manager, and also when action 7 is absent or of another type, because
// dynamic_cast yields null in both cases.
int32_t CurrentStageId() {
    if (g_pActionManager == nullptr) return -1;
    auto* stage = dynamic_cast<CActionStage*>(g_pActionManager->GetById(7));
    return stage != nullptr ? stage->GetStageId() : -1;
}

EntityVec4 PlayerPosition() {
    float p[4];
    GetPlayerPosition(p);
    return EntityVec4{p[0], p[1], p[2], 0};
}

// Copies through memcpy because payload fields may lie at unaligned addresses. Nothing is
// bounds-checked here, so callers compare the payload size with their furthest field first.
template <class T>
T Read(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

}  // namespace

// ---- shared range list

Entity* CSndRangeManagerBase::Adopt(CSndRangeBase* range, const char* name) {
    // A failed allocation arrives here as null and is passed on, which lets the creators call this
    // unconditionally and still reach their heap pop.
    if (range == nullptr) return nullptr;
    range->SetNameAndRegister(name);
    m_ranges.push_back(&range->m_listLink);
    return range;
}

// The order matters: the current pointer is dropped and the link taken out of the list while the
// range still exists, since the link is a member of the range that is destroyed last.
void CSndRangeManagerBase::Release(CSndRangeBase* range) {
    if (m_current == range) m_current = nullptr;
    m_ranges.remove(&range->m_listLink);
    DestroyWorldEntity(range);
}

int32_t CSndRangeManagerBase::DeleteEntity(Entity* entity) {
    auto* range = dynamic_cast<CSndRangeBase*>(entity);
    // Both range managers hold the same base type, so the cast alone cannot tell whose range this
    // is. The list pointer in the link does, and 0 tells the caller that the entity does not
    // belong here.
    if (range == nullptr || range->m_listLink.list != &m_ranges) return 0;
    Release(range);
    return 1;
}

int32_t CSndRangeManagerBase::DeleteAllEntities() {
    // Counted before the loop, which empties the list: each Release unlinks the first node, and
    // that is what ends it.
    const int32_t count = int32_t(m_ranges.count());
    while (otl::ilist_node<CSndRangeBase>* n = m_ranges.first()) Release(n->element);
    m_current = nullptr;
    return count;
}

// ---- murmur ranges

CActSndGayaRangeManager::~CActSndGayaRangeManager() { DeleteAllEntities(); }

Entity* CActSndGayaRangeManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* p = GetRecordPayload(record, &size);
    // The furthest field read below is the float at offset 40, which ends at byte 44.
    if (p == nullptr || size < 44) {
        vqd::debug_print("murmur range %08x: payload out of its record\n", record != nullptr ? record->Id() : 0u);
        return nullptr;
    }
    const EntityVec4 centre{Read<float>(p), Read<float>(p + 4), Read<float>(p + 8), 0};
    // Half sizes are made positive, so a box stored with -3 spans the same space as one stored
    // with 3. The fourth component keeps its sign.
    const EntityVec4 half{std::fabs(Read<float>(p + 28)), std::fabs(Read<float>(p + 32)), std::fabs(Read<float>(p + 36)),
                          Read<float>(p + 40)};
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    ++g_EntityChangeCounter;
    // The record is published only while the constructor runs and cleared straight after, also
    // when the allocation fails, so that no later entity is built against it.
    PendingPlacementRecord = record;
    // The value at offset 24 is passed before the one at 20, so the arguments do not follow the
    // order of the record.
    auto* range = new (std::nothrow) CSndGayaRange(centre, half, Read<int16_t>(p + 12), Read<int32_t>(p + 16),
                                                   Read<uint32_t>(p + 24), Read<uint32_t>(p + 20));
    PendingPlacementRecord = nullptr;
    Entity* e = Adopt(range, "CSndGayaRange");
    vqd::heap_pop_category();
    return e;
}

// Where ranges overlap, the highest set index wins, and the strict comparison lets the earlier one
// in the list keep a tie. With indices 2, 5 and 5 around the player, the first 5 is chosen.
CSndGayaRange* CActSndGayaRangeManager::ChooseRange(const EntityVec4& player) {
    CSndGayaRange* best = nullptr;
    for (otl::ilist_node<CSndRangeBase>* n = m_ranges.first(); n != nullptr; n = n->next) {
        auto* r = static_cast<CSndGayaRange*>(n->element);
        if (!r->ContainsPoint(player)) continue;
        if (best == nullptr || r->m_setIndex > best->m_setIndex) best = r;
    }
    return best;
}

// Chooses afresh instead of using m_current, so the answer is right even while Update is gated. On
// 0 the output is left untouched.
int32_t CActSndGayaRangeManager::GetCurrentValues(MurmurValues* out) {
    CSndGayaRange* r = ChooseRange(PlayerPosition());
    if (r == nullptr) return 0;
    out->setIndex = r->m_setIndex;
    out->secondValue = r->m_secondValue;
    out->flags = r->m_flags;
    return 1;
}

void CActSndGayaRangeManager::Update() {
    if (IsMissionFlagBit30() != 0 || !BgmGatesAllow(GetBgmManager())) return;
    // Comes before the choice, so a range added here can already be chosen in this frame.
    CreatePending(48);
    CSndGayaRange* chosen = ChooseRange(PlayerPosition());
    if (chosen == m_current) return;
    // The old range's mark is cleared before the new one is set, so at most one range is marked,
    // and none when the player stands outside them all.
    if (m_current != nullptr) m_current->m_current = 0;
    if (chosen != nullptr) chosen->m_current = 1;
    m_current = chosen;
}

// ---- stream ranges

CActSndstreamRangeManager::~CActSndstreamRangeManager() { DeleteAllEntities(); }

Entity* CActSndstreamRangeManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* p = GetRecordPayload(record, &size);
    const uint8_t* block = ResolvePayloadOffset(record, 44, 24);
    // The 48 bytes cover the field at offset 44, from which the block is resolved. The block
    // itself needs 24 bytes, its last float being at offset 20.
    if (p == nullptr || size < 48 || block == nullptr) {
        vqd::debug_print("stream range %08x: payload out of its record\n", record != nullptr ? record->Id() : 0u);
        return nullptr;
    }
    const int32_t stage = CurrentStageId();
    // Only these three stages take the half height from the record. Elsewhere the default replaces
    // it, whatever the record holds.
    const bool tall = stage == kStageFinance || stage == kStageFinanceB || stage == kStageMonitor;
    const EntityVec4 centre{Read<float>(p), Read<float>(p + 4), Read<float>(p + 8), 0};
    const EntityVec4 half{std::fabs(Read<float>(block + 8)),
                          tall ? std::fabs(Read<float>(block + 12)) : kStreamRangeDefaultHalfHeight,
                          std::fabs(Read<float>(block + 16)), Read<float>(block + 20)};
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    ++g_EntityChangeCounter;
    PendingPlacementRecord = record;
    auto* range = new (std::nothrow)
        CSndStreamRange(centre, half, Read<int16_t>(p + 12), Read<int32_t>(block), Read<int32_t>(block + 4));
    PendingPlacementRecord = nullptr;
    Entity* e = Adopt(range, "CSndStreamRange");
    vqd::heap_pop_category();
    return e;
}

// Among the ranges around the player the one with the nearest centre wins, compared by squared
// distance. The starting limit of 99999 is squared too, so a centre more than about 316 units away
// is not chosen even if its box contains the player.
CSndStreamRange* CActSndstreamRangeManager::ChooseRange(const EntityVec4& player) {
    CSndStreamRange* best = nullptr;
    float bestDistance = 99999.0f;
    for (otl::ilist_node<CSndRangeBase>* n = m_ranges.first(); n != nullptr; n = n->next) {
        auto* r = static_cast<CSndStreamRange*>(n->element);
        if (!r->ContainsPoint(player)) continue;
        const EntityVec4& c = r->CentreAndRadius();
        const float dx = c.x - player.x, dy = c.y - player.y, dz = c.z - player.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestDistance) {
            best = r;
            bestDistance = d;
        }
    }
    return best;
}

// Reads m_current, so Apply must store the new range before calling this. The two volumes fall
// back separately: the first to 100, the second to 100 or 50 depending on the music manager's
// battle music byte.
void CActSndstreamRangeManager::GetVolumes(int32_t* first, int32_t* second) {
    auto* r = static_cast<CSndStreamRange*>(m_current);
    *first = (r != nullptr && m_firstEnabled) ? r->m_firstVolume : 100;
    if (r != nullptr && m_secondEnabled) {
        *second = r->m_secondVolume;
    } else {
        CActionSoundBGMManager* bgm = GetBgmManager();
        *second = (bgm != nullptr && bgm->m_adxBattleMusic) ? 100 : 50;
    }
}

void CActSndstreamRangeManager::Apply(CSndStreamRange* range, bool force) {
    if (range == m_current && !force) return;
    // Half a second in frames: 30 at 60 frames per second, 15 at 30.
    const int32_t fade =
        int32_t((g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecondF : 60.0f) * 0.5f);
    CActionSoundBGMManager* bgm = GetBgmManager();
    if (range == nullptr) {
        // Leaving restores the volumes once. With no range before and none now there is nothing to
        // restore, even when forced.
        if (m_current == nullptr) return;
        m_current = nullptr;
        if (bgm != nullptr) bgm->RestoreRangeVolumes(fade);
        return;
    }
    m_current = range;
    int32_t first, second;
    GetVolumes(&first, &second);
    if (bgm != nullptr) {
        if (bgm->m_duckingApplies) {
            // The product is cut to a whole number: a volume of 75 with a factor of 0.5 becomes
            // 37.
            first = int32_t(float(first) * bgm->m_duckFactor);
            second = int32_t(float(second) * bgm->m_duckFactor);
        }
        bgm->ApplyRangeVolumes(first, second, fade);
    }
}

// Forcing sends the volumes again although the range is unchanged, which is needed when an enable
// flag or the ducking has changed. The gates of Update are not consulted.
void CActSndstreamRangeManager::Refresh() { Apply(ChooseRange(PlayerPosition()), true); }

void CActSndstreamRangeManager::Update() {
    // Bit 31 must be set for this manager to run, whereas bit 30 must be clear for the murmur and
    // sphere managers.
    if (IsMissionFlagBit31() == 0 || !BgmGatesAllow(GetBgmManager())) return;
    if (GetSoundSystemState(0) != 2 || GetSoundSystemState(1) == 5) return;
    if (m_firstEnabled == 0 && m_secondEnabled == 0) return;
    CreatePending(29);
    Apply(ChooseRange(PlayerPosition()), false);
}

// ---- sound spheres

namespace {
// Paired by index: a sphere of the first table is deleted at the end of the sphere manager's
// Update once the entity at the same place in the second is gone.
constexpr uint32_t kSpecialSphere[3] = {0x1A630053, 0x1A630086, 0x1A630061};
constexpr uint32_t kSpecialPartner[3] = {0x006E0070, 0x009100E0, 0x00910048};
}  // namespace

namespace {
namespace sound_sphere {
uint32_t SphereHandle(const CActionSoundSphereManager::Slot* s) { return uint32_t(s->handle); }
}  // namespace sound_sphere
}  // namespace
using sound_sphere::SphereHandle;

// Fades a sphere above the -1 level while the player is below zero. At a player height of -2 the
// factor is 0.75, at -4 it is 0.5, and from -8 down it is 0, where the clamp keeps it from going
// negative.
float SoundSphereDepthVolume(float playerHeight, float sphereHeight) {
    if (playerHeight < 0.0f && sphereHeight > -1.0f) return 1.0f + 0.125f * std::fmax(playerHeight, -8.0f);
    return 1.0f;
}

CActionSoundSphereManager::CActionSoundSphereManager(int32_t id, int32_t priority, int32_t heapCategory,
                                                     int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {
    // The slots are members of the manager and only move between the free and the active list, so
    // the number of spheres that can sound is fixed.
    for (Slot& s : m_slots) m_free.push_back(&s.link);
}

CActionSoundSphereManager::~CActionSoundSphereManager() { DeleteAllEntities(); }

CActionSoundSphereManager::Slot* CActionSoundSphereManager::FindSlot(uint32_t entityId) {
    for (otl::ilist_node<Slot>* n = m_active.first(); n != nullptr; n = n->next)
        if (n->element->entityId == entityId) return n->element;
    return nullptr;
}

// Slot states: 0 holds nothing, 1 has requested its cue sheet, 2 is ready to play, 3 is playing.
// From any of them the slot ends in 0 without a handle, so a second call does nothing more.
void CActionSoundSphereManager::ReleaseSlotSound(Slot* s, int32_t unload) {
    switch (s->state) {
        case 3:
            // The voice is stopped before its sheet is given back, since it plays from that sheet.
            if (const uint32_t h = SphereHandle(s); snd_cue::IsPlaying(&h)) snd_cue::Stop(h, 0);
            s->handle = -1;
            snd_cue::ReleaseSheetOfCue(s->cueId, unload);
            break;
        // A request still pending is given up: the slot's read, if one runs, is cancelled.
        case 1: snd_cue::ReleaseSheetOfCue(s->cueId, 1); break;
        case 2: snd_cue::ReleaseSheetOfCue(s->cueId, unload); break;
        default: break;
    }
    s->state = 0;
    s->handle = -1;
}

void CActionSoundSphereManager::FreeSlotOf(uint32_t entityId) {
    Slot* s = FindSlot(entityId);
    if (s == nullptr) return;
    // Must run while the slot still has its state and cue id, which decide what is stopped and
    // released.
    ReleaseSlotSound(s, 0);
    m_active.remove(&s->link);
    s->entity.reset(nullptr);
    // Freed slots go to the front of the free list.
    otl::ilist<Slot> rest;
    while (otl::ilist_node<Slot>* n = m_free.first()) rest.push_back(n);
    m_free.push_back(&s->link);
    while (otl::ilist_node<Slot>* n = rest.first()) m_free.push_back(n);
}

Entity* CActionSoundSphereManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* p = GetRecordPayload(record, &size);
    const uint8_t* block = ResolvePayloadOffset(record, 36, 12);
    const uint8_t* radius = ResolvePayloadOffset(record, 44, 4);
    // The block is read up to offset 12 and the radius is a single float, matching the sizes asked
    // for above. If any part fails to resolve, no entity is made.
    if (p == nullptr || size < 48 || block == nullptr || radius == nullptr) {
        vqd::debug_print("sound sphere %08x: payload out of its record\n", record != nullptr ? record->Id() : 0u);
        return nullptr;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    ++g_EntityChangeCounter;
    PendingPlacementRecord = record;
    auto* e = new (std::nothrow) SoundSphereEntity;
    PendingPlacementRecord = nullptr;
    if (e != nullptr) e->SetNameAndRegister("SoundSphereEntity");
    vqd::heap_pop_category();
    if (e == nullptr) return nullptr;

    const EntityVec4 position{Read<float>(p), Read<float>(p + 4), Read<float>(p + 8), 0};
    // With the pool used up the entity is still returned, but it has no slot, so Update never
    // measures or plays it.
    if (otl::ilist_node<Slot>* n = m_free.first()) {
        Slot* s = n->element;
        m_active.push_back(&s->link);
        const uint32_t tod = Read<uint32_t>(block), weather = Read<uint32_t>(block + 8);
        // A mask of 0 in the record means no restriction: it becomes 7, all three times of day,
        // and the weather mask becomes 3, both weathers.
        s->timeMask = tod == 0 ? 7 : tod;
        s->cueId = Read<uint32_t>(block + 4);
        s->weatherMask = weather == 0 ? 3 : weather;
        s->radius = Read<float>(radius);
        s->radiusSquared = s->radius * s->radius;
        s->position = position;
        s->entityId = e->GetId();
        s->entity.reset(e);
        s->state = 0;
        s->handle = -1;
        s->distanceSquared = kSoundSphereUnmeasured;
        e->SetPosition(position);
        e->SetAngle(Read<int16_t>(p + 12));
        for (int i = 0; i < 3; ++i)
            if (e->GetId() == kSpecialSphere[i] && g_pEntityManager != nullptr)
                m_special[i].reset(g_pEntityManager->FindById(kSpecialPartner[i]));
    }
    return e;
}

int32_t CActionSoundSphereManager::DeleteEntityById(uint32_t id) {
    // The sound and the slot go first, while the id still leads to them. An id without a slot is
    // ignored here and left to the base class.
    FreeSlotOf(id);
    return EntityManagementMethod::DeleteEntityById(id);
}

int32_t CActionSoundSphereManager::DeleteEntity(Entity* entity) {
    if (entity == nullptr) return 1;
    FreeSlotOf(entity->GetId());
    DestroyWorldEntity(entity);
    return 1;
}

int32_t CActionSoundSphereManager::DeleteAllEntities() {
    int32_t count = 0;
    while (otl::ilist_node<Slot>* n = m_active.first()) {
        Slot* s = n->element;
        // The entity may already have been destroyed elsewhere, so the handle is checked. The slot
        // is recycled either way, and the count is one of slots, not of destroyed entities.
        if (Entity* e = s->entity.get(); e != nullptr && s->entityId != kEntityNoId) {
            DestroyWorldEntity(e);
        }
        ReleaseSlotSound(s, 1);
        m_active.remove(n);
        m_free.push_back(n);
        ++count;
    }
    return count;
}

void SetSoundSphereMode(int32_t mode) {
    if (auto* spheres = dynamic_cast<CActionSoundSphereManager*>(GetActionById(kSoundSphereManagerActionId))) spheres->SetMode(mode);
}

void CActionSoundSphereManager::SetPaused(int32_t flag) {
    m_paused = uint8_t(flag);
    // Any nonzero flag holds Update back, but only 1 silences what is playing. The slots stay in
    // state 3, so after the pause Update finds a sphere in reach no longer playing, puts it back
    // to 2 and starts it again a frame later.
    if (flag != 1) return;
    for (otl::ilist_node<Slot>* n = m_active.first(); n != nullptr; n = n->next)
        if (n->element->state == 3) snd_cue::Stop(SphereHandle(n->element), 0);
}

// The slots stay active in state 0, so the next ungated Update loads the spheres in reach again.
void CActionSoundSphereManager::ReleaseAllSounds() {
    for (otl::ilist_node<Slot>* n = m_active.first(); n != nullptr; n = n->next) ReleaseSlotSound(n->element, 1);
}

void CActionSoundSphereManager::Update() {
    CActionSoundBGMManager* bgm = GetBgmManager();
    // The music manager's sphere gate is its started byte, the sign that the field ambience runs: the
    // manager keeps no other byte for it.
    if (IsMissionFlagBit30() != 0 || m_paused != 0 || (bgm != nullptr && bgm->m_started == 0)) return;
    CreatePending(26);
    // Distances are measured from the fighter's root, where its motion has placed it this frame. Without a
    // player fighter nothing is measured: the spheres go on with the distances and the listening point of
    // the last measure (a sphere never measured counts as out of reach), so sounds that end, times of day
    // and weathers that no longer allow a sphere are still followed.
    Fighter* fighter = GetPlayerFighter();
    if (fighter != nullptr) {
        float root[4];
        fighter->GetRootPosition(root);
        m_listener = EntityVec4{root[0], root[1], root[2], 0};
    }
    const EntityVec4 player = m_listener;
    // These are filled only by the measuring loop, so without a player fighter they stay false and
    // no special sphere is deleted below.
    bool present[3] = {false, false, false};
    bool recordPresent = false;
    for (otl::ilist_node<Slot>* n = fighter != nullptr ? m_active.first() : nullptr; n != nullptr; n = n->next) {
        Slot* s = n->element;
        const float dx = s->position.x - player.x, dy = s->position.y - player.y, dz = s->position.z - player.z;
        s->distanceSquared = dx * dx + dy * dy + dz * dz;
        const uint32_t handle = SphereHandle(s);
        // Checked before the play step, so a sheet that has become ready is played in this same
        // frame.
        if (s->state == 1 && snd_cue::IsCueReady(s->cueId)) s->state = 2;
        // State 2 is only a step on the way here: the second loop finds the same sphere out of
        // reach and releases its sheet.
        if (s->state == 3 && snd_cue::IsPlaying(&handle) && s->distanceSquared >= s->radiusSquared) {
            snd_cue::Stop(handle, 0);
            s->state = 2;
        }
        for (int i = 0; i < 3; ++i)
            if (s->entityId == kSpecialSphere[i]) present[i] = true;
    }
    if (present[0]) {
        if (PlacementSet* set = GetActivePlacementSet())
            for (PlacementLink* l = set->First(ePlacementPresent); l != nullptr; l = l->next)
                if (l->record->Id() == kSpecialSphere[0]) recordPresent = true;
    }

    // Nearest first, keeping the order of equal distances.
    std::vector<otl::ilist_node<Slot>*> order;
    for (otl::ilist_node<Slot>* n = m_active.first(); n != nullptr; n = n->next) order.push_back(n);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        return a->element->distanceSquared < b->element->distanceSquared;
    });
    // Appending each node again moves it to the end, so after one pass the list itself is in
    // sorted order. The separate vector keeps the walk independent of the relinking.
    for (auto* n : order) m_active.push_back(n);

    const uint32_t t = g_pEnvironmentIndices != nullptr ? g_pEnvironmentIndices->timeOfDay : 1;
    const uint32_t w = g_pEnvironmentIndices != nullptr ? g_pEnvironmentIndices->weather : 0;
    const bool monitorStage = CurrentStageId() == kStageMonitor;
    uint32_t admitted = 0;
    for (otl::ilist_node<Slot>* n = m_active.first(); n != nullptr; n = n->next) {
        Slot* s = n->element;
        // The range checks come before the shifts. With time of day 2 the tested bit is 4, so a
        // mask of 5 allows times 0 and 2 but not 1.
        const bool allowed = t < 3 && (s->timeMask & (1u << t)) != 0 && w < 2 && (s->weatherMask & (1u << w)) != 0;
        if (s->distanceSquared >= s->radiusSquared || !allowed) {
            ReleaseSlotSound(s, 0);
            continue;
        }
        // Only the three nearest spheres that are in reach and allowed may begin loading; a fourth
        // waits in state 0 until a nearer one drops out. Spheres already loaded or playing are not
        // cut off by the limit. A refused load leaves state 0 and is tried again next frame.
        if (admitted < 3 && s->state == 0 && snd_cue::LoadSheetOfCue(s->cueId, nullptr)) s->state = 1;
        if (s->state == 2) {
            uint32_t played = snd_cue::kNoHandle;
            // If playing fails, the slot stays in state 2 and tries again on the next update.
            if (snd_cue::PlayAtPosition(s->cueId, &s->position.x, &played, s->cueId == 0x2D00000 ? 0u : 256u, 3)) {
                s->handle = int32_t(played);
                s->state = 3;
            }
        }
        ++admitted;
        if (const uint32_t h = SphereHandle(s); s->state == 3) {
            if (snd_cue::IsPlaying(&h) == 0) {
                // The sound has ended (its voice is done or already gone): ready to play again.
                s->state = 2;
                continue;
            }
            // Heard from the player: distance and pan against the player's point and the listener's facing,
            // fading out over the sphere's radius (the sound core's own listener step leaves the voice alone).
            // Height counts only on the monitor stage, whose spheres are stacked on its floors.
            snd_cue::ReferenceFrame frame{};
            frame.position[0] = player.x;
            frame.position[1] = player.y;
            frame.position[2] = player.z;
            std::copy(snd_cue::Core().listener.front, snd_cue::Core().listener.front + 4, frame.front);
            frame.farDistance = s->radius;
            frame.nearDistance = 0.0f;
            frame.ceilingPercent = 100.0f;
            frame.floorPercent = 0.0f;
            snd_cue::SetRelativeDistance(h, &s->position.x, &frame, monitorStage ? 1 : 0);
            snd_cue::SetVolume(h, SoundSphereDepthVolume(player.y, s->position.y));
            // A playback the kit reports in error is let go.
            if (snd_cue::GetStatus(h) == -1) ReleaseSlotSound(s, 0);
        }
    }

    // Runs after the loops because deleting takes slots out of the list they walk. A partner that
    // was not found when the sphere was created counts as gone as well.
    for (int i = 0; i < 3; ++i) {
        if (m_special[i].get() != nullptr || !present[i]) continue;
        // The first sphere must also have its record in the active placement set's present list,
        // otherwise it is left alone.
        if (i == 0 && !recordPresent) continue;
        DeleteEntityById(kSpecialSphere[i]);
    }
}
