// The wanderer manager's services for the rest of the game: visibility and spawning switches, scripted
// fades and idles, the crowd's hiding and umbrellas, the radius queries over the entity registry and the
// spawning of a walker for another subsystem.
#include "src/wanderer/manager_services.h"

#include <typeinfo>

#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/motion/entity_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/msg/placement_set.h"
#include "src/msg/talk_partner.h"
#include "src/util/collision_query.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/human_gather.h"
#include "src/wanderer/pair_body.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"

namespace {

ManagerServiceHooks g_managerServiceHooks;

constexpr float kServicesWalkerFadeRate = 0.02f;
constexpr float kServicesPlacedFadeRate = 0.04f;
constexpr float kServicesSpotRadius = 1.0f;
constexpr float kServicesNeighbourRadius = 3.0f;
constexpr float kServicesSpawnProbeUp = 1.0f;
constexpr float kServicesSpawnProbeDown = 100.0f;
constexpr int32_t kServicesStandEntry = 95;

template <class Visit>
void ServicesEachInList(HumanList& list, Visit visit) {
    // The next link is taken first: a visit may move the human to another list.
    for (HumanListLink* l = list.first; l != list.Head();) {
        HumanListLink* next = l->next;
        visit(l->owner);
        l = next;
    }
}

// The human's only chip becomes the chip (its chain is released first).
void ServicesReplaceChips(Human* human, AIChip* chip) {
    if (chip != nullptr) human->StartAIChip(chip);
}

void ServicesFadeOut(Human* human, float rate) {
    human->m_statusWord |= kWalkerFadingOut;
    AIChipRunner::SetCurrentOwner(human);
    auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut());
    if (fade == nullptr) return;
    fade->Begin(rate, 1);
    ServicesReplaceChips(human, fade);
}

// Bit 7 of byte 9 of the human's placement record: a talk partner built from it keeps its behaviour.
bool ServicesKeepsTalkPartner(const Human* human) {
    const PlacementRecord* r = human->GetPlacementRecord();
    return human->HasPlacementRecord() != 0 && r != nullptr && r->header != nullptr && r->extent > 9 &&
           (r->header[9] & 0x80) != 0;
}

bool ServicesGroundBelow(const EntityVec4& p, EntityVec4* out) {
    uint8_t hit = 0;
    const Brix::vec4 from{p.x, p.y + kServicesSpawnProbeUp, p.z, 0.0f};
    const Brix::vec4 to{p.x, p.y - kServicesSpawnProbeDown, p.z, 0.0f};
    const Brix::vec4 g = CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
    if (hit == 0) return false;
    *out = EntityVec4{g.x, g.y, g.z, p.w};
    return true;
}

// Whether an entity is a human, by its dynamic type: the answer of a cast, remembered for the few types that
// stand in the spatial cells, so that a crowded neighbour query reads a type instead of casting every
// candidate. A type the table has no room for is cast each time.
bool ServicesIsHuman(Entity* e) {
    struct Known {
        const std::type_info* type;
        bool human;
    };
    constexpr uint32_t kKnownTypes = 16;
    thread_local Known known[kKnownTypes];
    thread_local uint32_t knownCount = 0;
    const std::type_info* type = &typeid(*e);
    for (uint32_t i = 0; i < knownCount; ++i)
        if (known[i].type == type) return known[i].human;
    const bool human = dynamic_cast<Human*>(e) != nullptr;
    if (knownCount < kKnownTypes) known[knownCount++] = Known{type, human};
    return human;
}

}  // namespace

ManagerServiceHooks& GetManagerServiceHooks() { return g_managerServiceHooks; }

void ManagerServiceHooks::ManagerKeepMotions(const int32_t* ids, uint32_t count) {
    if (MotionManager* m = MotionManager::Get()) m->KeepMotions(ids, count);
}
void ManagerServiceHooks::ManagerKeepMotionSet(int32_t set) {
    if (MotionManager* m = MotionManager::Get()) m->KeepMotionSet(set);
}

void KeepWandererMotions() {
    if (auto* manager = GetWandererManager())
        manager->RequestMotionSets();
}

void CActionWandererManager::SetAllActive(int32_t flag) {
    for (int32_t list : {eWandererPlaced, eWandererWalkers, eWandererBystanders})
        ServicesEachInList(List(list), [flag](Human* h) { h->SetVisible(flag); });
}

// Every wanderer of the one life list asked for is shown or hidden, the heat-action ones too: only the heat
// action's own walk leaves those out. A reaction list is no life list and is left alone.
int32_t CActionWandererManager::SetListVisible(int32_t flag, int32_t list) {
    if (list >= eWandererNew && list <= eWandererBystandersAsleep)
        ServicesEachInList(List(list), [flag](Human* h) { h->SetVisible(flag); });
    return list;
}

// The visibility walk leaves out the wanderers whose placement record carries the heat-action bit.
void CActionWandererManager::SetAllVisibleForHAct(int32_t flag) {
    for (int32_t list : {eWandererPlaced, eWandererWalkers, eWandererBystanders}) {
        HumanListLink* current = List(list).first;
        SetRangeVisibility(&current, List(list).Head(), uint8_t(flag));
    }
}

void CActionWandererManager::SetSpawning(int32_t on, int32_t keep) {
    if (on != 0 && keep != 0) return;
    m_spawning = on != 0 ? 1 : 0;
    if (on != 0)
        BuildSpares();
    else
        DespawnAll();
}

void CActionWandererManager::ResumeAfterHAct() {
    SetAllVisibleForHAct(1);
    SetSpawning(1, 0);
}

void CActionWandererManager::FadeOutWalkers() {
    ServicesEachInList(List(eWandererWalkers), [](Human* h) { ServicesFadeOut(h, kServicesWalkerFadeRate); });
}

void CActionWandererManager::FadeOutPlaced() {
    Entity* partner = FindTalkEntity();
    CActStalkerManager* stalkers = GetStalkerManager();
    ServicesEachInList(List(eWandererPlaced), [&](Human* h) {
        if (h == partner && ServicesKeepsTalkPartner(h)) return;
        if (stalkers != nullptr && stalkers->IsStalker(int32_t(h->GetId()))) return;
        ServicesFadeOut(h, kServicesPlacedFadeRate);
    });
    // The walkers turn their heads to the player or the talk partner.
    ServicesEachInList(List(eWandererWalkers), [&](Human* h) {
        const int32_t x = Random15();
        Entity* target = (x & 1) != 0 ? partner : static_cast<Entity*>(GetPlayerFighter());
        if ((h->m_statusWord & kWalkerNoLookAtPlayer) != 0 || target == nullptr) return;
        EntityVec4 p;
        target->GetPosition(&p);
        GetPairBody().AimLook(h, p);
    });
}

bool CActionWandererManager::AddReIdleId(uint32_t id) {
    for (uint32_t i = 0; i < m_reidleCount; ++i)
        if (m_reidleIds[i] == id) return true;  // listed once: a duplicate would crowd out other humans
    if (m_reidleCount >= kWandererReidleIds) return false;
    m_reidleIds[m_reidleCount++] = id;
    return true;
}

void CActionWandererManager::ReIdle() {
    for (uint32_t i = 0; i < m_reidleCount; ++i) {
        auto* h = g_pEntityManager != nullptr ? dynamic_cast<Human*>(g_pEntityManager->FindById(m_reidleIds[i])) : nullptr;
        if (h == nullptr) continue;
        AIChipRunner::SetCurrentOwner(h);
        auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
        if (idle != nullptr) idle->BeginDefault();
        ServicesReplaceChips(h, idle);
    }
    m_reidleCount = 0;
}

void CActionWandererManager::HideCrowd() {
    ServicesEachInList(List(eWandererBystanders), [this](Human* h) { MoveWanderer(h, eWandererSpares); });
}

void CActionWandererManager::GiveCrowdUmbrellas() {
    ServicesEachInList(List(eWandererBystanders), [](Human* h) {
        if ((h->m_statusWord & kWalkerWantsUmbrella) != 0) h->GiveUmbrella();
    });
}

HumanList& CActionWandererManager::FindWalkersNear(const EntityVec4& point, float radius) {
    const float p[3] = {point.x, point.y, point.z};
    return *GatherPlacedOrPairedHumansInRadius(&m_query, p, radius);
}

HumanList& CActionWandererManager::FindAnyNear(const EntityVec4& point, float radius) {
    const float p[3] = {point.x, point.y, point.z};
    return *GatherHumansInRadius(&m_query, p, radius);
}

int32_t CActionWandererManager::IsSpotFree(const EntityVec4& point, const Human* standing) {
    // Only this query's finds count: what an earlier caller left in the list stands elsewhere.
    HumanListLink* const before = m_query.last;
    HumanList& found = FindAnyNear(point, kServicesSpotRadius);
    bool taken = false;
    for (HumanListLink* l = before->next; l != found.Head() && !taken; l = l->next) taken = l->owner != standing;
    m_query.Empty();
    return taken ? 0 : 1;
}

std::vector<Human*> CActionWandererManager::TakeQueryList() {
    std::vector<Human*> found;
    found.reserve(size_t(m_query.count));
    for (HumanListLink* l = m_query.first; l != m_query.Head(); l = l->next) found.push_back(l->owner);
    m_query.Empty();
    return found;
}

HumanList& CActionWandererManager::FindNeighbours(Human* human) {
    if (human == nullptr || g_pEntityManager == nullptr) return m_query;
    EntityVec4 at;
    human->GetPosition(&at);
    const int32_t cx = int32_t(at.x), cy = int32_t(at.y), cz = int32_t(at.z);
    const float r2 = kServicesNeighbourRadius * kServicesNeighbourRadius;
    const auto consider = [&](Human* other) {
        if (other == human || other->m_gatherLink.next != nullptr) return;
        EntityVec4 q;
        other->GetPosition(&q);
        const float dx = q.x - at.x, dy = q.y - at.y, dz = q.z - at.z;
        if (dx * dx + dy * dy + dz * dz <= r2) m_query.Append(&other->m_gatherLink);
    };
    // The table lists the same humans of each cell in the same order as the tree walk below. A settled
    // human's noted position is what its read would give, and the read would write nothing: only those
    // within reach are touched.
    const bool table = m_neighbourPassOpen && m_neighbourGrid.CurrentFor(*g_pEntityManager);
    for (int32_t z = cz - 4; z <= cz + 4; z += 4) {
        for (int32_t x = cx - 4; x <= cx + 4; x += 4) {
            const uint32_t key = HashGridCell(x, cy, z);
            if (table) {
                const NeighbourGrid::Cell cell = m_neighbourGrid.Find(key);
                for (uint32_t i = cell.first; i != cell.last; ++i) {
                    const NeighbourGrid::Place& place = m_neighbourGrid.PlaceAt(i);
                    Human* other = m_neighbourGrid.HumanAt(i);
                    if (!place.settled) {
                        consider(other);
                        continue;
                    }
                    const float dx = place.position.x - at.x, dy = place.position.y - at.y, dz = place.position.z - at.z;
                    if (dx * dx + dy * dy + dz * dz <= r2 && other != human && other->m_gatherLink.next == nullptr)
                        m_query.Append(&other->m_gatherLink);
                }
                continue;
            }
            const CActEntityManager::Range range = g_pEntityManager->FindSpatialCell(key);
            for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n)) {
                Entity* candidate = static_cast<otl::tree_node<uint32_t, Entity>*>(n)->value;
                if (candidate != nullptr && ServicesIsHuman(candidate)) consider(static_cast<Human*>(candidate));
            }
        }
    }
    return m_query;
}

void CActionWandererManager::PrepareNeighbourSearches() {
    if (g_pEntityManager == nullptr) return;
    m_neighbourGrid.Refresh(*g_pEntityManager, &ServicesIsHuman);
    m_neighbourGrid.TakePlaces();
    m_neighbourPassOpen = true;
}

Human* CActionWandererManager::SpawnAt(const EntityVec4& position, int32_t humanInfoId) {
    if (m_spawning == 0 || m_lists[eWandererSpares].count == 0) return nullptr;
    const char* model = humanInfoId == -1 ? GetDefaultAudienceModelName() : GetHumanInfoModelName(humanInfoId);
    if (model == nullptr) return nullptr;
    auto* w = dynamic_cast<Wanderer*>(m_lists[eWandererSpares].first->owner);
    if (w == nullptr) return nullptr;
    w->ChangeModel(model, 0, 0xFFFF, 0, 0);
    EntityVec4 placed = position;
    EntityVec4 ground;
    if (ServicesGroundBelow(position, &ground)) placed = ground;
    w->SetPositionRaw(placed);
    w->m_storedPosition = placed;
    if (w->m_motion != nullptr) w->m_motion->RequestActionSetMotion(kServicesStandEntry);
    GetReactBody().ResetModuleCollision(w);
    MoveWanderer(w, eWandererWalkers);
    AIChipRunner::SetCurrentOwner(w);
    ServicesReplaceChips(w, PairMakeWanderingRandomOffset());
    // The wandering set-up clears the pin: it is set after it.
    w->SetFlags(w->GetFlags() | kEntityFlagPinned);
    return w;
}

void CActionWandererManager::RequestMotionSets() {
    ManagerServiceHooks& hooks = GetManagerServiceHooks();
    for (int32_t list : {eWandererPlaced, eWandererWalkers, eWandererBystanders}) {
        ServicesEachInList(List(list), [&](Human* h) {
            if (h->m_motion == nullptr) return;
            int32_t ids[Motion::kMaxUsedMotions];
            const uint32_t n = h->m_motion->CollectUsedMotions(ids);
            if (hooks.keepMotions != nullptr) hooks.keepMotions(ids, n < Motion::kMaxUsedMotions ? n : Motion::kMaxUsedMotions);
            if (hooks.keepMotionSet != nullptr) hooks.keepMotionSet(h->m_motion->actionSet);
        });
    }
}
