/*
 * Keeps the street's passers-by: a stock of sleeping spares that are woken as walkers, and placed
 * ones made from placement records and handed back when the camera is far away. A human's list
 * doubles as its state, and MoveWanderer applies the sleep, visibility and flag changes that go
 * with a change of list. Update adjusts the population first, then steps the chip trees, then the
 * wanderers, and last hands records back; LateUpdate finishes the live ones. Creation is bounded
 * by m_count against m_limit, and each removal path must lower that count itself.
 */
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/path_manager.h"

#include <cmath>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/motion/talk_module.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/msg/ccc.h"
#include "src/msg/placement_set.h"
#include "src/stage/stage_action.h"
#include "src/util/collision_query.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/encounter_hooks.h"
#include "src/wanderer/human_gather.h"
#include "src/wanderer/manager_services.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/walker_items.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/walker_spawn.h"

namespace {

constexpr int32_t kManagerStageActionId = 7;
constexpr int32_t kManagerConversationActionId = 37;
constexpr int32_t kManagerSpareModelMode = 12;
constexpr uint32_t kManagerSleepClearedWalker = 0x4000 | 0x8000 | 0x1000000;
constexpr uint32_t kManagerHiddenClearedWalker = 0x1800000;
constexpr uint32_t kManagerTakenClearedWalker = 0x240;
constexpr uint32_t kManagerWakeClearedEntity = 0x88000000u;
constexpr uint8_t kManagerLinkTagA = 0;
constexpr uint8_t kManagerLinkTagB = 1;
constexpr uint8_t kManagerLinkTagC = 255;
constexpr uint32_t kWandererSittingSetFlag = 0x10;

// These two work on plain list numbers: of lists 0 to 6 the odd ones are live and the even ones
// asleep. Higher numbers are neither, so moving among them wakes nobody and puts nobody to sleep.
bool ManagerIsLive(int32_t list) { return list == 1 || list == 3 || list == 5; }
bool ManagerIsAsleepTarget(int32_t list) { return list == 0 || list == 2 || list == 4 || list == 6; }

// A human has three links and can stand on three lists at once: one of 0 to 6, one of 7 and 8, and
// the gather list. A move replaces the membership only within the same group.
HumanListLink* ManagerLinkFor(Human* h, int32_t n) {
    if (n < 7) return &h->m_managerLinks.links[0];
    if (n < 9) return &h->m_managerLinks.links[1];
    return &h->m_gatherLink;
}

// A zero-terminated text at a self-relative offset of a payload, inside it; null otherwise.
const char* ManagerPayloadText(const uint8_t* payload, size_t size, size_t field) {
    return ReadPlacementText(payload, size, field);
}

// The camera distance of placed wanderers: larger when the graphics settings ask for far crowds.
float ManagerPlacedCameraDistance() {
    return GetWalkerSpawnWorld().GraphicsQuery0() == 1 ? kWandererPlacedCameraDistanceFar : kWandererPlacedCameraDistance;
}

// Model names are looked up by their 32-byte key, not by the text itself.
bool ManagerIsKnownModel(const char* name) {
    uint8_t key[32];
    MakeNameKey(key, name);
    return CHumanDraw::NameExists(key);
}

void ManagerSetAsleep(Human* h, uint32_t asleep) {
    if (h->m_motion != nullptr) h->m_motion->SetSuspended(asleep);
}

// The drop of a point onto the ground: the hit of the segment from `up` above to `down` below, or no hit.
bool ManagerGroundBelow(const EntityVec4& p, float up, float down, EntityVec4* out) {
    // Casts a vertical segment: for a y of 10 with up 1 and down 5 it runs from 11 to 5. On a miss
    // the output is left as it was; on a hit the w of the given point is kept.
    uint8_t hit = 0;
    const Brix::vec4 from{p.x, p.y + up, p.z, 0.0f};
    const Brix::vec4 to{p.x, p.y - down, p.z, 0.0f};
    const Brix::vec4 g = CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
    if (hit == 0) return false;
    *out = EntityVec4{g.x, g.y, g.z, p.w};
    return true;
}

// Taking the module off the human hands over the pointer, and it is deleted here. A human without
// a talk module is left alone.
void ManagerDestroyTalkModule(Human* h) {
    if (EntityModule* talk = h->RemoveModuleByName(kTalkModuleName)) delete talk;
}

// The idle commands whose motion set may seat a placed passer-by.
bool ManagerIsIdleCommand(const char* command) {
    if (command == nullptr) return false;
    // The whole name has to match, including case; other commands that merely begin with Idle do
    // not count.
    for (const char* idle : {"Idle", "IdleRandom", "IdleLook"})
        if (std::strcmp(command, idle) == 0) return true;
    return false;
}

// An idler's motion set is requested; a set that sits (flag bit 4) seats it, otherwise a seat entry of its
// record does. Either way it stands on the ground collision.
void ManagerSeatIdler(Wanderer* w, const PlacementRecord* record, const char* setName) {
    // A motion id of 0 means the name is unknown; then nothing is requested and only the record's
    // seat entry can seat the idler.
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    const int32_t motion = world.MotionIdByName(setName);
    if (motion != 0) world.RequestMotionSet(motion);
    GetReactBody().SetGroundCollision(w, true);
    if (motion != 0 && (world.MotionFlags(motion) & kWandererSittingSetFlag) != 0) {
        w->m_placementFlags |= kPlacementSeated;
        // kWalkerNoSeat holds back only the status bit; the placement flag is set regardless. A
        // seat that comes from the record sets the placement flag alone.
        if ((w->m_statusWord & kWalkerNoSeat) == 0) w->m_statusWord |= kWalkerSeated;
    } else if (world.HasSeatEntry(record)) {
        w->m_placementFlags |= kPlacementSeated;
    }
}

}  // namespace

CActionWandererManager::CActionWandererManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {
    // Free numbers form a chain in which each byte names the next free one. The last number points
    // to the limit, not to 255, because ReturnInstanceNumber reads 255 as taken.
    for (int32_t i = 0; i < kWandererInstanceLimit; ++i) m_freeNumbers[i] = uint8_t(i + 1);
    m_freeNumbers[kWandererInstanceLimit] = 255;
    m_freeHead = 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    // The category is pushed only for this allocation, and each push needs its pop on every path.
    // The destructor frees the block.
    m_scratch = vqd::heap_alloc_aligned_tagged(kWandererScratchSize, 16, kWandererScratchSource, kWandererScratchSourceLine);
    vqd::heap_pop_category();
    // The spare stock follows the street graph: built when its first group arrives, sent away with the last.
    if (CActWandererPathGroupManager* paths = GetPathGroupManager()) {
        // The handlers are bound to this manager, so the destructor has to take them off the path
        // manager again.
        paths->AddGraphReadyHandler(new PathMemberBody<CActionWandererManager>(this, &CActionWandererManager::BuildSpares));
        paths->AddGraphGoneHandler(new PathMemberBody<CActionWandererManager>(this, &CActionWandererManager::DespawnAll));
    }
    m_stateWord = new uint16_t(0);
    BuildCarryItemMasks();
    MotionManager::KeepStreetMotions = KeepWandererMotions;
}

// Null while no action with that id exists or when it is of another class, so callers check the
// answer.
CActionWandererManager* GetWandererManager() {
    return dynamic_cast<CActionWandererManager*>(GetActionById(kWandererManagerActionId));
}

// The motion hook and the graph handlers go first, so neither can call into the manager while its
// wanderers are being destroyed. The entities go next, while the lists still exist.
CActionWandererManager::~CActionWandererManager() {
    // The hook is shared by the whole program and is cleared only if it still points to this
    // manager's function.
    if (MotionManager::KeepStreetMotions == KeepWandererMotions) MotionManager::KeepStreetMotions = nullptr;
    if (CActWandererPathGroupManager* paths = GetPathGroupManager()) paths->RemoveGraphHandlers(this);
    DeleteAllEntities();
    m_result.clear();
    vqd::heap_free(m_scratch);
    m_scratch = nullptr;
    delete m_stateWord;
    m_stateWord = nullptr;
}

// Any number outside the manager's own lists means the query list, which matches the gather link
// ManagerLinkFor gives for high numbers.
HumanList& CActionWandererManager::List(int32_t n) {
    if (n >= 0 && n < kLists) return m_lists[n];
    return m_query;
}

// Takes the head of the free chain and marks its byte 255. On a fresh manager the first call
// answers 0 and leaves 1 as the head; with the chain used up it answers -1.
int32_t CActionWandererManager::TakeInstanceNumber() {
    const uint8_t number = m_freeHead;
    if (number >= kWandererInstanceLimit) return -1;  // 255: none left
    m_freeHead = m_freeNumbers[number];
    m_freeNumbers[number] = 255;
    return number;
}

void CActionWandererManager::ReturnInstanceNumber(int32_t number) {
    // A number that is not taken (its byte is not 255) would tie the free list into a loop.
    if (number < 0 || number >= kWandererInstanceLimit || m_freeNumbers[number] != 255) return;
    // The returned number becomes the head and is the next one given out. With 0 and 1 taken the
    // head is 2; returning 0 stores 2 in byte 0 and makes 0 the head.
    m_freeNumbers[number] = m_freeHead;
    m_freeHead = uint8_t(number);
}

// Once the table is full the point is refused and the stored ones stay as they are.
bool CActionWandererManager::AddStartPoint(const EntityVec4& point) {
    if (m_startPointCount >= kWandererStartPoints) return false;
    m_startPoints[m_startPointCount++] = point;
    return true;
}

// Makes, counts and registers a wanderer but puts it on no list; callers follow with AddWanderer.
// Answers null at the limit or when memory runs out, and the count rises only on success.
Wanderer* CActionWandererManager::CreateWanderer(const EntityVec4& position, const char* modelName, int32_t commandIndex,
                                                 uint8_t kindByte, uint16_t variation, int32_t value) {
    if (m_count >= m_limit) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    auto* w = new (std::nothrow) Wanderer(position, modelName, commandIndex, kindByte, variation, value);
    // Popped before the null check, so a failed allocation leaves the category stack balanced too.
    vqd::heap_pop_category();
    if (w == nullptr) return nullptr;
    ++m_count;
    w->SetNameAndRegister(kWandererName);
    return w;
}

void CActionWandererManager::AddWanderer(Wanderer* wanderer) {
    if (wanderer == nullptr) return;
    // A link whose next is set is already on a list, so adding a wanderer twice does not append it
    // twice to m_all.
    if (wanderer->m_allLink.next == nullptr) m_all.Append(&wanderer->m_allLink);
    MoveWanderer(wanderer, eWandererNew);
    MoveWanderer(wanderer, eWandererCalm);
}

// The side effects of a change of list run first, judged by the list the human leaves and the one
// it enters; the link itself moves at the end. Sleep steps need a live list on the way out, wake
// steps a live list on the way in.
void CActionWandererManager::MoveWanderer(Human* h, int32_t n) {
    if (h == nullptr) return;
    HumanListLink* link = ManagerLinkFor(h, n);
    const bool linked = link->next != nullptr;
    const int32_t from = linked ? link->list_number() : HumanListLink::kNoList;
    // Moving to the list it is already on does nothing, so the side effects are not repeated.
    if (linked && from == n) return;

    if (n < 7) {
        const bool fromLive = ManagerIsLive(from);
        if (fromLive && ManagerIsAsleepTarget(n)) {
            // Going back to a stock takes more than sleep: the held object is dropped and
            // collision and gravity are switched off, so nothing of the old role stays with the
            // next use.
            if (n == eWandererSpares || n == eWandererBystandersAsleep) {
                GetWalkerSpawnWorld().DropHeldObject(h);
                h->m_statusWord &= ~kManagerHiddenClearedWalker;
                if (h->m_motion != nullptr) {
                    h->m_motion->collision.SetEnabled(false);
                    h->m_motion->collision.SetNoGravity(true);
                }
                // Read before the bit is cleared below. Setting m_eventWalker to 0 lets Update
                // count m_eventCountdown down again.
                if ((h->m_statusWord & kWalkerEventWalker) != 0) m_eventWalker = 0;
                h->m_statusWord &= ~kWalkerEventWalker;
            }
            h->m_statusWord &= ~kManagerSleepClearedWalker;
            if (translator* t = h->GetTranslator()) t->Release();
            // This nested move, like the one to eWandererWatching below, has to use another link
            // of the human: link, linked and from were read before it and would be stale if it
            // changed the same link.
            MoveWanderer(h, eWandererCalm);
            // Removed from the spatial tree only when it hangs in it, which its node's parent
            // tells.
            if (g_pEntityManager != nullptr && h->GetSpatialNode().parent != nullptr) g_pEntityManager->SpatialRemove(h);
            ManagerSetAsleep(h, 1);
            h->SetVisible(0);
        } else if (!fromLive && (n == eWandererWalkers || n == eWandererBystanders)) {
            MoveWanderer(h, eWandererWatching);
            GetReactBody().SetGroundCollision(h, false);
            h->SetFlags(h->GetFlags() & ~kManagerWakeClearedEntity);
            // The whole status word is reset for a human that starts walking, so bits a caller
            // wants on it must be set after the move.
            h->m_statusWord = 0;
        }
        // A separate test, so that placed humans wake here too and not only the two kinds handled
        // above. The spatial key is refreshed first, because the human may have been moved while
        // asleep.
        if (!fromLive && ManagerIsLive(n)) {
            Human::UpdateSpatialKey(h);
            ManagerSetAsleep(h, 0);
            h->SetVisible(1);
        }
    }

    // One link can be on one list at a time, so it leaves the old list before it joins the new
    // one. Its stored number must follow, since later moves and removals find the list through it.
    if (linked) List(from).Remove(link);
    List(n).Append(link);
    link->set_list_number(n);
    link->set_tag(n < 7 ? kManagerLinkTagA : n < 9 ? kManagerLinkTagB : kManagerLinkTagC);
}

// Turns the first spare into a walker. Model, position, motion and heading are set while it still
// sleeps hidden, and the move to the walkers' list then wakes and shows it. Answers null when the
// stock is empty.
Wanderer* CActionWandererManager::TakeSpare(const char* modelName, const EntityVec4& position, int32_t heading) {
    HumanList& spares = m_lists[eWandererSpares];
    if (spares.count == 0) return nullptr;
    auto* w = dynamic_cast<Wanderer*>(spares.first->owner);
    if (w == nullptr) return nullptr;
    w->ChangeModel(modelName, 0, 0xFFFF, 0, kManagerSpareModelMode);
    EntityVec4 placed = position;
    EntityVec4 ground;
    // Probes from 1 above the point downwards; without a hit the wanderer stands at the position
    // as given.
    if (ManagerGroundBelow(position, 1.0f, kWandererGroundProbeDown, &ground)) placed = ground;
    w->SetPositionRaw(placed);
    w->m_storedPosition = placed;
    if (w->m_motion != nullptr) w->m_motion->RequestActionSetMotion(95);
    if (auto* module = dynamic_cast<MotionModule*>(w->FindModuleByName(kMotionModuleName))) module->ClearCommands();
    w->SetAngle(heading);
    // The stored heading is kept as a signed 16-bit value: 49152 is stored as -16384, the same
    // direction.
    w->m_storedHeading = int32_t(int16_t(heading));
    w->ResetInterest();
    w->SetInterestLevel(-1);
    MoveWanderer(w, eWandererWalkers);
    // Sent back to the spares without its splash module, it walks with one again where the stage has water.
    GetWalkerSpawnWorld().EnsureWaterSurfaceModule(w);
    w->m_statusWord &= ~kManagerTakenClearedWalker;
    return w;
}

bool CActionWandererManager::MayPopulateArea() const {
    auto* conversation = dynamic_cast<CCCC*>(GetActionById(kManagerConversationActionId));
    // Without a conversation action the area may not be populated.
    return conversation != nullptr && conversation->AllowsStreetPopulation();
}

void CActionWandererManager::BuildSpares() {
    if (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) return;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    // The stock is built only when there are neither walkers nor spares, so a second graph-ready
    // call does not double it.
    if (m_lists[eWandererWalkers].count != 0 || m_lists[eWandererSpares].count != 0) return;
    m_spawning = 1;
    // Where the stock waits: on the street path nearest to the player, else at the player.
    EntityVec4 at;
    player->GetPosition(&at);
    if (CActWandererPathGroupManager* paths = GetPathGroupManager()) {
        EntityVec4 onEdge;
        if (PathGroup* group = paths->GetDefaultGroup(); group != nullptr && group->FindNearestEdge(&onEdge, at, 200.0f, 0) != nullptr)
            at = EntityVec4{onEdge.x, onEdge.y, onEdge.z, at.w};
    }
    // What is left under the limit after the reserve, held between 0 and the per-area number. With
    // a limit of 100, 40 alive and a reserve of 10, 50 remain before that cap.
    int32_t n = m_limit - m_count - kWandererSpareReserve;
    n = n < 0 ? 0 : (n > kWandererSparesPerArea ? kWandererSparesPerArea : n);
    for (int32_t i = 0; i < n; ++i) {
        Wanderer* w = CreateWanderer(at, kWandererDefaultModel, -1, 0, 0xFFFF, 0);
        if (w == nullptr) continue;
        AddWanderer(w);
        ++m_spareCount;
        const int32_t number = TakeInstanceNumber();
        // With no number left the wanderer keeps the id it already has, and DestroyWanderer gives
        // nothing back for ids outside the spare range.
        if (number >= 0) w->SetIdFromValue(kWandererSpareIdBase + uint32_t(number));
        w->m_translatorCommand = -1;
        MoveWanderer(w, eWandererSpares);
        if (w->m_motion != nullptr) {
            // The mask is the entity's id, so it is set only after the spare's id has been
            // assigned.
            w->m_motion->collision.SetMask(w->GetId());
            w->m_motion->collision.SetEnabled(false);
            w->m_motion->collision.SetNoGravity(false);
        }
        // Saved after the changes above, so the module keeps the collision state of a waiting
        // spare.
        if (auto* module = dynamic_cast<MotionModule*>(w->FindModuleByName(kMotionModuleName))) module->SaveCollisionState();
        // MoveWanderer puts to sleep only humans that come from a live list, so a new spare is
        // hidden and suspended here explicitly.
        w->SetVisible(0);
        ManagerSetAsleep(w, 1);
    }
}

// Takes the human off its lists without any of MoveWanderer's sleep or wake steps. The list
// numbers are reset even for links that were not in use, so none names an old list.
void CActionWandererManager::RemoveFromLists(Human* h) {
    if (h == nullptr) return;
    for (int32_t which = 0; which < 2; ++which) {
        HumanListLink& link = h->m_managerLinks.links[which];
        if (link.next != nullptr) List(link.list_number()).Remove(&link);
        link.set_list_number(HumanListLink::kNoList);
    }
    if (h->m_gatherLink.next != nullptr) m_query.Remove(&h->m_gatherLink);
}

void CActionWandererManager::UnlinkAll(Wanderer* w) {
    RemoveFromLists(w);
    if (w->m_allLink.next != nullptr) m_all.Remove(&w->m_allLink);
}

// Unlinks, gives the instance number back and destroys. The id is read while the wanderer still
// exists: the base id plus 5 returns number 5. Lowering m_count is left to the caller.
void CActionWandererManager::DestroyWanderer(Wanderer* w) {
    UnlinkAll(w);
    const uint32_t id = w->GetId();
    if (id >= kWandererSpareIdBase && id < kWandererSpareIdBase + kWandererInstanceLimit)
        ReturnInstanceNumber(int32_t(id - kWandererSpareIdBase));
    DestroyWorldEntity(w);
}

// Removes walkers, bystanders and both sleeping stocks but leaves the placed ones standing. The
// count is lowered once at the end by the number destroyed, and the start population is reset so
// that it can run again.
void CActionWandererManager::DespawnAll() {
    int32_t removed = 0;
    for (int32_t list : {eWandererWalkers, eWandererSpares, eWandererBystanders, eWandererBystandersAsleep}) {
        // Take the next link before the current wanderer leaves the list.
        for (HumanListLink* l = m_lists[list].first; l != m_lists[list].Head();) {
            HumanListLink* next = l->next;
            if (auto* w = dynamic_cast<Wanderer*>(l->owner)) {
                MoveWanderer(w, eWandererNew);
                DestroyWanderer(w);
                ++removed;
            }
            l = next;
        }
    }
    m_count -= removed;
    m_startFrames = 0;
    m_startPopulated = 0;
}

// Uses the creation range of IsOutOfPlacedRange plus a margin, so a passer-by at the border is not
// deleted and made again with each small camera move. Without a camera everything is out of range;
// with the mission flag set nothing is.
bool CActionWandererManager::IsOutOfCameraRange(const Human* human) const {
    if (IsMissionFlagBit29() != 0) return false;
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    const CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr;
    if (camera == nullptr) return true;
    EntityVec4 p;
    const_cast<Human*>(human)->GetPosition(&p);
    const float* eye = camera->GetEye();
    const float dx = p.x - eye[0], dy = p.y - eye[1], dz = p.z - eye[2];
    const float range = ManagerPlacedCameraDistance() + kWandererRemovalMargin;
    // Squares are compared, which spares the square root. Height counts here, unlike in
    // GatherInLists.
    return dx * dx + dy * dy + dz * dz > range * range;
}

Entity* CActionWandererManager::ResolveEntity(Entity* entity) {
    auto* h = dynamic_cast<Human*>(entity);
    if (h == nullptr) return entity;
    MoveWanderer(h, eWandererPlaced);
    // Repeated here because MoveWanderer returns early for a human already on the placed list,
    // even if it was hidden or suspended.
    h->SetVisible(1);
    ManagerSetAsleep(h, 0);
    return entity;
}

// Builds a placed wanderer from its record. A full manager, a missing record or a payload too
// short for the fixed fields gives null; the extent check covers the flag byte that is read from
// the header below.
Entity* CActionWandererManager::CreateEntity(PlacementRecord* record) {
    if (m_count >= m_limit || record == nullptr) return nullptr;
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    if (payload == nullptr || size < kWandererPayloadSize || record->extent <= kWandererRecordFlagByte) return nullptr;
    EntityVec4 position;
    std::memcpy(&position.x, payload, 12);
    uint16_t heading;
    std::memcpy(&heading, payload + kWandererPayloadHeading, 2);

    // Whether it is created, and whether it is pinned.
    bool create = false, pinned = false;
    // The first matching case decides. The always bit wins over everything, and a clear flag bit
    // creates a pinned one at any distance. A record out of range with the flag bit set and no
    // heat action matches none and is not made.
    const bool heatAction = IsHActActive();
    if ((record->always & 1) != 0) {
        create = pinned = true;
    } else if (!heatAction && !IsOutOfPlacedRange(position)) {
        create = true;
    } else if ((record->header[kWandererRecordFlagByte] & 1) == 0) {
        create = pinned = true;
    } else if (heatAction && IsRecordHeatExempt(record) != 0) {
        create = true;  // a heat action's own passer-by
    }
    if (!create) return nullptr;

    const char* model = ManagerPayloadText(payload, size, kWandererPayloadModel);
    // A missing, empty or unknown model name falls back to the default model, so the record still
    // gets its passer-by.
    if (model == nullptr || model[0] == 0 || !ManagerIsKnownModel(model)) model = kWandererDefaultModel;
    const uint8_t variationByte = payload[kWandererPayloadVariation];
    // The byte 255 is widened to the 16-bit value for no given variation; others stay as they are,
    // so 7 stays 7.
    const uint16_t variation = variationByte == 255 ? 0xFFFF : variationByte;
    uint32_t value;
    std::memcpy(&value, record->header, 4);
    uint32_t flags;
    std::memcpy(&flags, payload + kWandererPayloadFlags, 4);
    const uint8_t groupKind = payload[kWandererPayloadGroupKind];

    // The global is set only for the length of the creation and cleared before the null check, so
    // a failure cannot leave this record behind for the next human created.
    PendingPlacementRecord = record;
    Wanderer* w = CreateWanderer(position, model, -1, 0, variation, int32_t(value));
    PendingPlacementRecord = nullptr;
    if (w == nullptr) return nullptr;
    ++g_EntityChangeCounter;
    w->m_placementFlags = flags;
    // The human keeps its own copy of the bump resistance: chips change the copy, never the placement data.
    w->m_bumpResistance = groupKind;
    AddWanderer(w);
    // Passing through the sleeping list makes the next move a change from asleep to live, which
    // runs MoveWanderer's wake steps.
    MoveWanderer(w, eWandererPlacedAsleep);
    MoveWanderer(w, eWandererPlaced);
    // Kind 5 is the one that does not go on the watching list. Together with the next test, kind 4
    // watches and sits while kind 5 only sits.
    if (groupKind != 5) MoveWanderer(w, eWandererWatching);
    if (groupKind >= 4) w->m_placementFlags |= kPlacementSeated;
    w->SetPlacementRecord(record);
    // Written in both directions so the flag always agrees with the decision above;
    // HandBackPlacedOutOfSight reads it later.
    w->SetFlags(pinned ? (w->GetFlags() | kEntityFlagPinned) : (w->GetFlags() & ~kEntityFlagPinned));
    w->SetPositionRaw(position);
    w->SetAngle(int32_t(heading));
    // Ground under the position: without it (or floating) the collision is off and the record's height holds.
    bool collisionOn = false;
    // A floating wanderer skips the probe, so it has no collision even with ground below it.
    if ((flags & kPlacementFloating) == 0) {
        EntityVec4 ground;
        collisionOn = ManagerGroundBelow(position, kWandererGroundProbeUp, kWandererGroundProbeDown, &ground) &&
                      ground.y >= kWandererNoGround;
    }
    if (w->m_motion != nullptr) {
        Motion::Collision& c = w->m_motion->collision;
        c.SetEnabled(collisionOn);
        // Without ground under it (or floating) the wanderer keeps the record's height and does not fall.
        if (!collisionOn) {
            w->m_motion->SetGroundHeight(position.y);
            c.SetNoGravity(true);
        }
        c.SetMask(w->GetId());
        c.SetRadius(kWandererPlacedCollisionSize);
        float offset[4];
        ReadPlacementCollisionOffset(payload, size, offset);
        c.SetOffset(offset);
        if ((flags & kPlacementCollisionBody) != 0) {
            GetReactBody().SetGroundCollision(w, true);
            w->m_motion->SetupCollision(7, kWandererPlacedCollisionSize, kWandererCollisionBodyGroup, true);
        }
    }
    w->m_noShadow = (flags & kPlacementShadowOff) != 0 ? 1 : 0;
    if (ManagerIsIdleCommand(ManagerPayloadText(payload, size, kWandererPayloadCommand)))
        ManagerSeatIdler(w, record, ManagerPayloadText(payload, size, kWandererPayloadMotionSet));
    // Has to follow every collision change above, the idler's included, so that the saved state is
    // the finished one.
    if (auto* module = dynamic_cast<MotionModule*>(w->FindModuleByName(kMotionModuleName))) module->SaveCollisionState();
    w->m_placementBit23 = (flags & kPlacementBit23) != 0 ? 1 : 0;
    if (w->m_motion != nullptr) w->m_motion->SetLookSolvers(true);
    w->SpawnRecordObjects(record);
    w->ResetInterest();
    w->SetInterestLevel(-1);
    if (auto* t = dynamic_cast<WandererTranslator*>(w->GetTranslator())) t->SetFromRecordRef(record);
    return w;
}

// Without a camera every position is out of range, so records that depend on distance are not
// created.
bool CActionWandererManager::IsOutOfPlacedRange(const EntityVec4& position) const {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    const CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr;
    if (camera == nullptr) return true;
    const float* eye = camera->GetEye();
    const float dx = position.x - eye[0], dy = position.y - eye[1], dz = position.z - eye[2];
    const float range = ManagerPlacedCameraDistance();
    return dx * dx + dy * dy + dz * dz > range * range;
}

// Answers 1 when a wanderer was deleted and 0 for anything else. CreateEntity takes no instance
// number, so none is returned here.
int32_t CActionWandererManager::DeleteEntity(Entity* entity) {
    auto* w = dynamic_cast<Wanderer*>(entity);
    if (w == nullptr) return 0;
    --m_count;
    if (w->m_allLink.next != nullptr) m_all.Remove(&w->m_allLink);
    ManagerDestroyTalkModule(w);
    // Sends the wanderer to sleep first, which releases its translator and takes it out of the
    // spatial tree while it is still whole; only then is it unlinked and destroyed.
    MoveWanderer(w, eWandererPlacedAsleep);
    UnlinkAll(w);
    GetWalkerSpawnWorld().RemoveWaterSurfaceModule(w);
    DestroyWorldEntity(w);
    return 1;
}

// DespawnAll lowers m_count for the street's wanderers and the loop for the rest, so the
// difference at the end covers both. With 20 on the street and 10 placed, 30 falls to 0 and the
// answer is 30.
int32_t CActionWandererManager::DeleteAllEntities() {
    const int32_t before = m_count;
    DespawnAll();
    m_query.Empty();
    int32_t removed = 0;
    while (m_all.count != 0) {
        auto* w = dynamic_cast<Wanderer*>(m_all.first->owner);
        // Taken off m_all before the type check, so an owner that is no Wanderer cannot keep the
        // loop running.
        m_all.Remove(m_all.first);
        if (w == nullptr) continue;
        ManagerDestroyTalkModule(w);
        MoveWanderer(w, eWandererNew);
        DestroyWanderer(w);
        ++removed;
    }
    for (HumanList& l : m_lists) l.Empty();
    m_count -= removed;
    return before - m_count;
}

// Puts a placed wanderer back to its record's position and heading. Its translator is released
// first and OnUpdateEnd then sets it from the record again.
void CActionWandererManager::ApplyState(Entity* entity) {
    auto* w = dynamic_cast<Wanderer*>(entity);
    if (w == nullptr || (w->GetFlags() & 0x4000000u) != 0 || w->HasPlacementRecord() == 0) return;
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(w, &size);
    // Only position and heading are read here, so a payload shorter than CreateEntity demands is
    // still enough.
    if (payload == nullptr || size < kWandererPayloadHeading + 2) return;
    if (translator* t = w->GetTranslator()) t->Release();
    EntityVec4 position;
    std::memcpy(&position.x, payload, 12);
    uint16_t heading;
    std::memcpy(&heading, payload + kWandererPayloadHeading, 2);
    w->SetPosition(position);
    w->SetAngle(int32_t(heading));
    OnUpdateEnd(w);
}

void CActionWandererManager::ApplyStateById(uint32_t id) {
    if (g_pEntityManager == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    // An id that finds no entity ends in ApplyState, whose cast gives null and which then does
    // nothing.
    ApplyState(g_pEntityManager->FindById(id));
    vqd::heap_pop_category();
}

// Loads the wanderer's translator from its record's payload; without a payload or a fitting
// translator it changes nothing.
void CActionWandererManager::OnUpdateEnd(Entity* entity) {
    auto* w = dynamic_cast<Wanderer*>(entity);
    if (w == nullptr) return;
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(w, &size);
    if (auto* t = dynamic_cast<WandererTranslator*>(w->GetTranslator()); t != nullptr && payload != nullptr)
        t->SetFromRecord(payload, size);
}

WandererPlayerRef& WandererPlayerRef::operator=(Fighter* player) {
    m_ref.reset(player);
    return *this;
}
// The downcast holds because the assignment above takes nothing but a Fighter.
WandererPlayerRef::operator Fighter*() const { return static_cast<Fighter*>(m_ref.get()); }

WandererPlayerCache& GetWandererPlayerCache() {
    // Never destroyed: at exit its reference would have to leave the list of a player that may be gone.
    static WandererPlayerCache& cache = *new WandererPlayerCache;
    return cache;
}

void CActionWandererManager::ForwardTalkStarts() {
    const CCCC* ccc = dynamic_cast<const CCCC*>(GetActionById(kCCCCActionId));
    if (ccc == nullptr) return;
    // The first conversation action the manager sees brings no news: only the starts after it count. One
    // that replaced it since the last look (another serial, even at the same address) began counting after
    // that look, so each of its starts is news.
    const uint32_t serial = ccc->GetSerial();
    // Having last seen serial 4 with 3 starts, serial 4 with 5 starts is news, and so is serial 5
    // with 1. Several starts between two looks still give a single notification.
    const bool news = m_talkSourceSerial == 0 ? false
                      : serial == m_talkSourceSerial ? ccc->m_talkStarts > m_talkStartsSeen
                                                     : ccc->m_talkStarts > 0;
    m_talkSourceSerial = serial;
    m_talkStartsSeen = ccc->m_talkStarts;
    if (news) EncounterNotifyTalkStart();
}

// The order matters: the population is settled first, so the step loops see this frame's lists,
// and the records go back only after the wanderers have moved.
void CActionWandererManager::Update() {
    ForwardTalkStarts();
    // Nothing is placed, spawned or stepped before the stage has loaded (its ground is not there yet).
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kManagerStageActionId));
    if (stage == nullptr || stage->IsLoaded() == 0) return;
    WandererPlayerCache& cache = GetWandererPlayerCache();
    cache.player = GetPlayerFighter();
    // With no player the cached position stays at the last one known.
    if (cache.player != nullptr) cache.player->GetPosition(&cache.position);
    // Counted before the recycling and spawning below, so it is the number the frame began with.
    m_walkerCount = int32_t(m_lists[eWandererWalkers].count);
    RecycleWalkers(0);
    DispatchRecorded(GetEntityKind());
    // The placement set's wanted passers-by are placed.
    CreatePending(GetEntityKind());
    // Runs after the pending ones are created, so one whose fighter already stands is put to sleep
    // in the same frame.
    SleepPlacedTakenByFighters();
    UpdateSpawning();
    // Step the chip trees of every live wanderer, then their own update. Each walk takes the next link first:
    // a chip may move its owner to another list.
    for (int32_t list : {eWandererPlaced, eWandererWalkers, eWandererBystanders}) {
        for (HumanListLink* l = m_lists[list].first; l != m_lists[list].Head();) {
            HumanListLink* next = l->next;
            if (translator* t = l->owner->GetTranslator()) t->Step();
            l = next;
        }
    }
    // A second pass over the same lists, so that every chip tree has stepped before the first
    // wanderer updates itself.
    for (int32_t list : {eWandererPlaced, eWandererWalkers, eWandererBystanders}) {
        for (HumanListLink* l = m_lists[list].first; l != m_lists[list].Head();) {
            HumanListLink* next = l->next;
            if (auto* w = dynamic_cast<Wanderer*>(l->owner)) w->StepFrame();
            l = next;
        }
    }
    for (HumanListLink* l = m_lists[eWandererBystanders].first; l != m_lists[eWandererBystanders].Head(); l = l->next)
        Human::UpdateSpatialKey(l->owner);
    // Placed passers-by are heard: the cue their current motion carries plays at them.
    for (HumanListLink* l = m_lists[eWandererPlaced].first; l != m_lists[eWandererPlaced].Head(); l = l->next)
        l->owner->PlayMotionCue();
    HandBackPlacedOutOfSight();
    UpdateProximity();
    // The countdown stands still while an event walker exists.
    if (m_eventWalker == 0 && m_eventCountdown > 0) --m_eventCountdown;
    // The live passers-by, placed and walking, as the enemy placement chooses its spots from them.
    m_passerCount = 0;
    for (int32_t list : {eWandererPlaced, eWandererWalkers})
        for (HumanListLink* l = m_lists[list].first; l != m_lists[list].Head() && m_passerCount < kCapacity; l = l->next)
            if (auto* w = dynamic_cast<Wanderer*>(l->owner)) m_passers[m_passerCount++] = w;
}

namespace {
namespace wanderer_manager_taken {
// The entities that fighters were made from (each took the entity's place when it was created), read once
// for a walk over the placed: moving the placed between their lists creates and removes no fighter.
struct TakenByFighters {
    // Each slot adds at most one id, so the array cannot overflow.
    uint32_t ids[kFighterSlots];
    uint32_t count = 0;
    TakenByFighters() {
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            const Fighter* f = GetFighterBySlot(slot);
            if (f == nullptr) continue;
            const FighterSpawnRecord& r = f->GetSpawnRecord();
            if ((r.flags & kSpawnTookEntity) != 0) ids[count++] = uint32_t(r.entityNumber);
        }
    }
    // Whether a fighter made from the entity exists.
    bool StandsIn(uint32_t entityId) const {
        for (uint32_t i = 0; i < count; ++i)
            if (ids[i] == entityId) return true;
        return false;
    }
};
}  // namespace wanderer_manager_taken
}  // namespace

// First wakes those whose fighter is gone, then puts to sleep those a fighter now stands for.
// m_takenIds remembers who sleeps for this reason, so others on the same list are left asleep.
void CActionWandererManager::SleepPlacedTakenByFighters() {
    const wanderer_manager_taken::TakenByFighters taken;
    for (uint32_t i = m_takenCount; i-- > 0;) {
        const uint32_t id = m_takenIds[i];
        if (taken.StandsIn(id)) continue;
        // The last id fills the gap. Walking downwards keeps this correct: with three ids and
        // index 1 removed, the one moved in from index 2 has already been looked at.
        m_takenIds[i] = m_takenIds[--m_takenCount];
        auto* w = g_pEntityManager != nullptr ? dynamic_cast<Wanderer*>(g_pEntityManager->FindById(id)) : nullptr;
        // The wanderer may have been deleted or moved elsewhere meanwhile; it is woken only if it
        // still sleeps on the placed list.
        if (w == nullptr || ManagerLinkFor(w, eWandererPlacedAsleep)->list_number() != eWandererPlacedAsleep) continue;
        MoveWanderer(w, eWandererPlaced);
        // Going to sleep released the translator, so it is set from the record again.
        OnUpdateEnd(w);
    }
    HumanList& placed = m_lists[eWandererPlaced];
    // When the memory of taken ids is full the walk stops, since one put to sleep without being
    // remembered would not be woken again.
    for (HumanListLink* l = placed.first; l != placed.Head() && m_takenCount < kTakenCapacity;) {
        HumanListLink* next = l->next;  // the wanderer leaves the list below
        Human* h = l->owner;
        if (taken.StandsIn(h->GetId())) {
            MoveWanderer(h, eWandererPlacedAsleep);
            m_takenIds[m_takenCount++] = h->GetId();
        }
        l = next;
    }
}

// Deletes placed wanderers that are far from the camera and no longer held. Without an active
// placement set nothing is handed back.
void CActionWandererManager::HandBackPlacedOutOfSight() {
    PlacementSet* store = GetActivePlacementSet();
    if (store == nullptr) return;
    HumanList& placed = m_lists[eWandererPlaced];
    for (HumanListLink* l = placed.first; l != placed.Head();) {
        HumanListLink* next = l->next;  // the wanderer may be deleted below
        auto* w = dynamic_cast<Wanderer*>(l->owner);
        PlacementRecord* record = w != nullptr && w->HasPlacementRecord() != 0 ? w->GetPlacementRecord() : nullptr;
        if (record != nullptr) {
            const uint32_t flags = w->GetFlags();
            // A record pending deletion is released even when pinned; otherwise only the unpinned
            // are. The keep flag and the camera range can still hold either back.
            const bool released = record->linkA.ListNumber() == ePlacementDeletePending || (flags & kEntityFlagPinned) == 0;
            if (released && (flags & kEntityFlagKeepPlaced) == 0 && IsOutOfCameraRange(w)) {
                // The record changes lists before the deletion, while the wanderer and its record
                // are both still there.
                store->Unlink(&record->linkB);
                store->Append(ePlacementLinkBDeleted, &record->linkB);
                DeleteEntity(w);
            }
        }
        l = next;
    }
}

// Only marks records; no placed wanderer is destroyed here. Those marked pending deletion count as
// released in HandBackPlacedOutOfSight.
void CActionWandererManager::PrepareRecordedChange() {
    RecycleWalkers(1);
    PlacementSet* store = GetActivePlacementSet();
    if (store == nullptr) return;
    HumanList& placed = m_lists[eWandererPlaced];
    // Only the records' links move inside this loop, not the humans', so the next link can be read
    // at the end of each step.
    for (HumanListLink* l = placed.first; l != placed.Head(); l = l->next) {
        auto* w = dynamic_cast<Wanderer*>(l->owner);
        PlacementRecord* record = w != nullptr && w->HasPlacementRecord() != 0 ? w->GetPlacementRecord() : nullptr;
        if (record == nullptr) continue;
        // Only the unpinned that are out of sight give their records back, as the frame's hand-back does; the
        // others keep standing where the recorded change finds them.
        const uint32_t flags = w->GetFlags();
        if ((flags & (kEntityFlagPinned | kEntityFlagKeepPlaced)) != 0 || !IsOutOfCameraRange(w)) continue;
        // Link B of a present record moves from its type's list to the recorded one, link A to pending deletion.
        const uint32_t typeList = record->linkB.ListNumber();
        if (typeList == ePlacementLinkBType00 || typeList == ePlacementLinkBType20) {
            store->Unlink(&record->linkB);
            // Relies on each recorded list being numbered two above its type's list. A record
            // already on another list fails the test above and is not moved a second time.
            store->Append(typeList + 2, &record->linkB);
        }
        if (record->linkA.ListNumber() != ePlacementDeletePending) {
            store->Unlink(&record->linkA);
            store->Append(ePlacementDeletePending, &record->linkA);
        }
    }
}

// The base method runs under the wanderer heap category, so what it creates is charged there. No
// records are prepared here, unlike in the two methods below.
void CActionWandererManager::OnRecordedCreate(uint32_t id, int32_t flag) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    EntityManagementMethod::OnRecordedCreate(id, flag);
    vqd::heap_pop_category();
}

void CActionWandererManager::OnRecordedDelete(int32_t flag) {
    // The out-of-sight records have to be marked before the base method acts on the recorded
    // change.
    PrepareRecordedChange();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    EntityManagementMethod::OnRecordedDelete(flag);
    vqd::heap_pop_category();
}

void CActionWandererManager::OnRecordedState(uint32_t id) {
    PrepareRecordedChange();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    EntityManagementMethod::OnRecordedState(id);
    vqd::heap_pop_category();
}

// The next link is read after both calls, so neither may move its human to another list; Update's
// step loops allow for that and this one does not.
void CActionWandererManager::LateUpdate() {
    for (int32_t list : {eWandererPlaced, eWandererWalkers, eWandererBystanders}) {
        for (HumanListLink* l = m_lists[list].first; l != m_lists[list].Head(); l = l->next) {
            l->owner->PostUpdate();
            l->owner->UpdateHeldObject();
        }
    }
}

// Bit n of the mask selects list n, so 0x0A searches lists 1 and 3. A human on two selected lists
// through different links appears twice. The answer is a member that the next call clears.
const std::vector<Human*>& CActionWandererManager::GatherInLists(const float* point, float radius, uint32_t mask) {
    m_result.clear();
    for (int32_t list = 0; list < kLists; ++list) {
        if ((mask & (1u << list)) == 0) continue;
        for (HumanListLink* l = m_lists[list].first; l != m_lists[list].Head(); l = l->next) {
            EntityVec4 p;
            l->owner->GetPosition(&p);
            // Distance is measured on the ground plane only, so someone on a floor above counts as
            // near.
            const float dx = p.x - point[0], dz = p.z - point[2];
            if (dx * dx + dz * dz <= radius * radius) m_result.push_back(l->owner);
        }
    }
    return m_result;
}

// The answer is the manager's single query list, threaded through each human's own gather link, so
// it holds one search at a time and a caller must finish with it before the next.
HumanList& CActionWandererManager::FindWanderingNear(const EntityVec4& point, float radius) {
    const float p[3] = {point.x, point.y, point.z};
    return *GatherWanderingHumansInRadius(&m_query, p, radius);
}
