/*
 * Turns range files into volumes that own their items, and each frame reports which item of each
 * kind a watcher has come under or left. LoadRanges builds and appends the ranges. Update picks
 * the active group and steps each watcher, and StepWatcher compares the new best items with the
 * stored bindings before calling the slot operations. Bindings, query results and the mesh list
 * are bare pointers into items owned by ranges, so they have to be dropped before a range is
 * freed. Scenario flags switch ranges on and off, and spawn records tie objects to ranges by
 * number.
 */
#include "src/stage/stage_range_check.h"

#include <algorithm>
#include <cmath>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/matrix_affine.h"
#include "engine/system/debug_output.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_off_range.h"
#include "src/effect/effect_rain.h"
#include "src/fighter/fighter.h"
#include "src/hud/street_name_range.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check_file.h"

namespace stage {

// The player's slots are 0, 5, 6, 9 and 16, the camera's 1 to 4, 11, 15 and 17. Slot 13 needs no
// watcher because StepWatcher folds kind 13 into slot 0. A 4 stops the enter and leave calls, but
// StepWatcher still stores a binding in such a slot.
const int32_t kRangeSlotWatcher[kRangeSlotCount] = {0, 1, 1, 1, 1, 0, 0, 4, 4, 0, 4, 1, 4, 4, 4, 1, 0, 1, 4};

namespace {

constexpr int32_t kRangeStageActionId = 7;

// Null when there is no such action or it is of another type, so callers have to test the result.
CActionStage* RangeStageAction() { return dynamic_cast<CActionStage*>(GetActionById(kRangeStageActionId)); }

// The current stage's range flag group, or -1.
int32_t RangeFlagGroup() {
    const CActionStage* s = RangeStageAction();
    // The stage id indexes a table of 152 entries, so an id outside 0 to 151 gives -1, the same
    // answer as a stage marked as having no group.
    if (s == nullptr || s->m_stageId < 0 || s->m_stageId >= 152) return -1;
    const uint16_t g = s->rangeFlagGroup[s->m_stageId];
    return g == CActionStage::kNoFlagGroup ? -1 : int32_t(g);
}

}  // namespace

void StageRangeRotateInverse(float* out, const float* q, const float* v) { vqd::RotateByInverseQuat(out, q, v); }

namespace {

// Leave operations that take two arguments get the third dropped.
void RangeLeaveCamera16(const SStageRangeItem* item, int32_t kind, int32_t) {
    CActionCameraManager::OnLeaveCameraRange16(item, kind);
}
void RangeLeaveStreet(const SStageRangeItem* item, int32_t kind, int32_t) {
    CActionStreetName::OnLeaveStreetRange(item, kind);
}
// An empty leave operation differs from a null one: ReleaseSlotCallbacks passes over a slot whose
// leave is null and keeps its binding, while slots 5 and 9 can be released because they have this
// one.
void RangeEnterNothing(const SStageRangeItem*, int32_t) {}
void RangeLeaveNothing(const SStageRangeItem*, int32_t, int32_t) {}

}  // namespace

// ---- SStageRange

SStageRange::~SStageRange() {
    for (uint32_t i = 0; i < itemCount; ++i) delete items[i];
}

bool SStageRange::AddItem(SStageRangeItem* item) {
    if (item == nullptr) return false;
    // A full range frees the item itself, so after a false result the caller must neither use nor
    // delete the pointer.
    if (itemCount >= kMaxRangeItems) {
        delete item;
        return false;
    }
    items[itemCount++] = item;
    return true;
}

// Tests p against the shape grown by m on all sides. Boxes include their border, while the
// cylinder and the planes exclude it. With a half extent of 2 and m of 0.5, a box accepts an x
// offset of up to 2.5. The fourth float of p is not read.
int32_t SStageRange::ContainsBy(const float* p, float m) const {
    const float d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
    switch (shape) {
        case kRangeShapeBox:
            return std::fabs(d[0]) <= extents[0] + m && std::fabs(d[1]) <= extents[1] + m &&
                           std::fabs(d[2]) <= extents[2] + m
                       ? 1
                       : 0;
        case kRangeShapeRotatedBox: {
            float l[3];
            StageRangeRotateInverse(l, rotation, d);
            return std::fabs(l[0]) <= extents[0] + m && std::fabs(l[1]) <= extents[1] + m &&
                           std::fabs(l[2]) <= extents[2] + m
                       ? 1
                       : 0;
        }
        // The cylinder stands along y: extents[0] is the radius and extents[1] half the height.
        // Comparing squares avoids a square root.
        case kRangeShapeCylinder: {
            const float r = extents[0] + m;
            return std::fabs(d[1]) < extents[1] + m && d[0] * d[0] + d[2] * d[2] < r * r ? 1 : 0;
        }
        case kRangeShapePlanes: {
            if (!planes) return 0;
            for (uint32_t i = 0; i < planes->count; ++i) {
                const float* n = &planes->planes[size_t(i) * 4];
                // Inside is the positive side of each plane, and one failing plane settles the
                // answer. The margin is a true distance only for unit normals. The negated
                // comparison also rejects a point whose coordinates are not numbers.
                if (!(n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + n[3] > -m)) return 0;
            }
            return 1;
        }
        // An unloaded or unknown shape contains nothing.
        default:
            return 0;
    }
}

int32_t SStageRange::Contains(const float* p) const { return ContainsBy(p, 0.0f); }

int32_t SStageRange::ContainsWithMargin(const float* p) const {
    return ContainsBy(p, (groupBits & 0x8u) != 0 ? 0.1f : 0.5f);
}

// The wider border for a tester already inside stops flicker at the edge. With a half extent of 2
// and the 0.5 margin, a watcher enters at 2.0, stays in up to 2.5, and once out has to come back
// to 2.0. The bit lives in the range, one per tester, hence the limit of 32. StepWatcher does not
// call this for a disabled range, so the bit then keeps its last state.
int32_t SStageRange::TestWatcher(const float* p, int32_t testerIndex) {
    if (testerIndex < 0 || testerIndex >= 32) return 0;
    const uint32_t bit = 1u << testerIndex;
    const int32_t inside = (insideBits & bit) != 0 ? ContainsWithMargin(p) : Contains(p);
    insideBits = inside != 0 ? insideBits | bit : insideBits & ~bit;
    return inside;
}

// Needs the range's id, so it runs after the range is filled and before RefreshEnabled. Without a
// stage action or with a negative id both flags stay -1, which means always enabled and no sound.
void SStageRange::ResolveFlags() {
    const CActionStage* s = RangeStageAction();
    enableFlag = -1;
    soundFlag = -1;
    if (s == nullptr || id < 0) return;
    enableFlag = s->GetRangeFlagIndex(uint32_t(id));
    soundFlag = s->GetRangeSoundFlagIndex(uint32_t(id));
}

void SStageRange::RefreshEnabled() {
    if (enableFlag == -1) {
        enabled = 1;
        return;
    }
    enabled = CScenarioState::TestFlag(RangeFlagGroup(), enableFlag, 1) != 0 ? 1 : 0;
}

void SStageRange::RunSpawnActions() const {
    for (uint32_t i = 0; i < itemCount; ++i) {
        const SStageRangeItem* item = items[i];
        if (item->kind == kRangeKindSpawnObject) {
            char name[16] = {};
            // A negative value or a number without a name skips only this item; the remaining
            // items still run.
            if (item->value < 0 || GetReactiveObjectName(item->value, name, sizeof name) == 0) continue;
            uint8_t key[16];
            MakeUpperNameKey16(name, key);
            auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
            if (arms == nullptr) continue;
            EntityVec4 at;
            at.x = centre[0];
            at.y = centre[1];
            at.z = centre[2];
            at.w = centre[3];
            const float rotationNone[4] = {0, 0, 0, 1};
            arms->SpawnObjectAt(key, at, rotationNone, 0, 1, 1, nullptr);
        } else if (item->kind == kRangeKindSpawnFlag) {
            // Values 1 to 10 set the named flags 628 to 637 (627 + value); other values are
            // ignored.
            if (item->value >= 1 && item->value <= 10) CScenarioState::SetNamedFlag(kRangeSpawnFlagSlotBase + item->value, 1);
        }
    }
}

// ---- watchers

void SStageRangeWatcher::EnableSlotsOfKind(int32_t watcherKind) {
    // Writes all slots, so enabling one kind also switches off whatever was enabled before.
    for (uint32_t s = 0; s < kRangeSlotCount; ++s) slotEnabled[s] = kRangeSlotWatcher[s] == watcherKind ? 1 : 0;
}

// Drops the bindings without calling any leave operation; a caller that needs the effects undone
// has to do that first.
void SStageRangeWatcher::ClearBindings() {
    for (const SStageRangeItem*& b : bindings) b = nullptr;
}

// ---- the manager

CStageRangeCheckMan::CStageRangeCheckMan() {
    // A story flag that changes switches the ranges it guards at once, not at the next stage load.
    CScenarioState::s_onFlagChange = &RefreshStageRangeFlags;
    // The player's watcher is a member and the head of the chain, with tester bit 0; added
    // watchers count up from 1. Its holder has to be set before InstallCallbacks, which walks the
    // chain and casts each holder. The entity stays null until Update fetches the player.
    first.kind = kRangeWatcherPlayer;
    first.testerIndex = 0;
    first.chain.owner = this;
    first.chain.holder = &first;
    first.EnableSlotsOfKind(kRangeWatcherPlayer);
    cameraEntity = CStageRangeCamIntrMan::Create();
    cameraWatcher = AddWatcher(cameraEntity, kRangeWatcherCamera);
    InstallCallbacks();
}

CStageRangeCheckMan::~CStageRangeCheckMan() {
    playerFrameCounter = 0;
    // Every added watcher (the camera's, and any other) is unlinked and freed.
    for (link<CStageRangeCheckMan>* l = first.chain.next; l != nullptr;) {
        // Unlink clears the link's own pointers and the watcher is then deleted, so the next link
        // is read first.
        link<CStageRangeCheckMan>* next = l->next;
        SStageRangeWatcher* w = static_cast<SStageRangeWatcher*>(l->holder);
        l->Unlink();
        delete w;
        l = next;
    }
    cameraWatcher = nullptr;
    // The camera's watcher holds a pointer to this entity, so the entity goes after the watcher.
    CStageRangeCamIntrMan::Destroy(cameraEntity);
    cameraEntity = nullptr;
    first.chain.Unlink();
    // Ranges are normally gone through UnloadRanges; whatever is left is freed here.
    FreeRanges();
}

SStageRangeWatcher* CStageRangeCheckMan::AddWatcher(Entity* entity, int32_t kind) {
    // The tester index is a bit number in each range's insideBits, so 31 is the highest one given
    // out. The counter does not go down, so indices are not reused.
    if (watcherCounter + 1 >= 32) {
        vqd::debug_printf_utf8("range checks: no tester bit left for another watcher\n");
        return nullptr;
    }
    auto* w = new SStageRangeWatcher();
    w->testerIndex = ++watcherCounter;
    w->entity = entity;
    w->kind = kind;
    w->chain.owner = this;
    w->chain.holder = w;
    // The new watcher goes directly behind the player's, ahead of those added earlier.
    // FindEntryByKind therefore meets the newest watcher of a kind first.
    w->chain.InsertAfter(&first.chain);
    w->EnableSlotsOfKind(kind);
    return w;
}

// Resets more than the operation table: bindings, the mesh list, the spawn list and the player's
// frame count are emptied too. Calling it while ranges are loaded leaves them in place but takes
// them out of the mesh and spawn lists.
void CStageRangeCheckMan::InstallCallbacks() {
    for (link<CStageRangeCheckMan>* l = &first.chain; l != nullptr; l = l->next)
        static_cast<SStageRangeWatcher*>(l->holder)
            ->ClearBindings();
    meshItemCount = 0;
    playerFrameCounter = 0;
    spawnCount = 0;
    for (uint32_t s = 0; s < kRangeSlotCount; ++s) {
        enter[s] = nullptr;
        leave[s] = nullptr;
    }
    enter[0] = &CActionCameraManager::OnEnterCameraRange;
    leave[0] = &CActionCameraManager::OnLeaveCameraRange;
    // Slots 1 to 4 have no leave operation, so nothing is called when the camera leaves such a
    // range without entering another. Slots 1 and 3 share one enter operation.
    enter[1] = &CActLightManager::OnEnterLightSetRange;
    enter[2] = &CActLightManager::OnEnterLightFileRange;
    enter[3] = &CActLightManager::OnEnterLightSetRange;
    enter[4] = &CActLightManager::OnEnterLightParamRange;
    enter[5] = &OnEnterSoundRange;
    leave[5] = &RangeLeaveNothing;
    enter[6] = &CActionStreetName::OnEnterStreetRange;
    leave[6] = &RangeLeaveStreet;
    enter[9] = &RangeEnterNothing;
    leave[9] = &RangeLeaveNothing;
    enter[15] = &OnEnterEffectOffRange;
    leave[15] = &OnLeaveEffectOffRange;
    enter[16] = &CActionCameraManager::OnEnterCameraRange16;
    leave[16] = &RangeLeaveCamera16;
    enter[17] = &EffectRainFilterRange::OnEnterCoveredRange;
    leave[17] = &EffectRainFilterRange::OnLeaveCoveredRange;
}

// Deleting a range deletes its items, so the callers first clear whatever still points at them.
void CStageRangeCheckMan::FreeRanges() {
    for (uint32_t i = 0; i < rangeCount; ++i) {
        delete ranges[i];
        ranges[i] = nullptr;
    }
    rangeCount = 0;
}

// Drops everything at once and calls no leave operation, unlike UnloadRangesOf. The pointers into
// the items are cleared around the freeing and the spawn records are emptied as well.
void CStageRangeCheckMan::UnloadRanges() {
    for (link<CStageRangeCheckMan>* l = &first.chain; l != nullptr; l = l->next)
        static_cast<SStageRangeWatcher*>(l->holder)
            ->ClearBindings();
    FreeRanges();
    for (const SStageRangeItem*& q : queryResults) q = nullptr;
    meshItemCount = 0;
    spawnRecordCount = 0;
    InstallCallbacks();
}

void CStageRangeCheckMan::UnloadRangesOf(const void* source) {
    // Ranges loaded without a source cannot be picked out here; UnloadRanges removes them.
    if (source == nullptr) return;
    // Finds the item by comparing addresses in the range's own list and does not read through the
    // item pointer.
    const auto ownsItem = [source](const SStageRangeItem* item, const SStageRange* range) {
        if (item == nullptr || range->source != source) return false;
        for (uint32_t i = 0; i < range->itemCount; ++i)
            if (range->items[i] == item) return true;
        return false;
    };
    // Kept ranges move down in place and stay in order. With ranges A, B, C and only B going, C
    // moves to index 1 and index 2 is nulled at the end.
    uint32_t kept = 0;
    for (uint32_t r = 0; r < rangeCount; ++r) {
        SStageRange* range = ranges[r];
        if (range->source != source) {
            ranges[kept++] = range;
            continue;
        }
        // A watcher inside a range that goes leaves it as it would a range switched off, so what the enter
        // operation started (a cover's rain-filter hold, an effect switched off) is undone. A watcher without
        // an entity calls nothing; it only loses the binding, which would point into the freed range.
        for (link<CStageRangeCheckMan>* l = &first.chain; l != nullptr; l = l->next) {
            auto* w = static_cast<SStageRangeWatcher*>(l->holder);
            for (uint32_t slot = 0; slot < kRangeSlotCount; ++slot) {
                const SStageRangeItem* b = w->bindings[slot];
                if (!ownsItem(b, range)) continue;
                // The binding is cleared before the leave call, while b itself stays valid because
                // the range is deleted last. The final 0 tells the operation that nothing replaces
                // the item; a range underneath is entered at the next step.
                w->bindings[slot] = nullptr;
                if (w->entity != nullptr && w->slotEnabled[slot] != 0 && leave[slot] != nullptr)
                    leave[slot](b, w->kind, 0);
            }
        }
        for (const SStageRangeItem*& q : queryResults)
            if (ownsItem(q, range)) q = nullptr;
        uint32_t m = 0;
        for (uint32_t i = 0; i < meshItemCount; ++i)
            if (!ownsItem(meshItems[i], range)) meshItems[m++] = meshItems[i];
        for (uint32_t i = m; i < meshItemCount; ++i) meshItems[i] = nullptr;
        meshItemCount = m;
        uint32_t s = 0;
        for (uint32_t i = 0; i < spawnCount; ++i)
            if (spawnRanges[i] != range) spawnRanges[s++] = spawnRanges[i];
        for (uint32_t i = s; i < spawnCount; ++i) spawnRanges[i] = nullptr;
        spawnCount = s;
        // By now no binding, query result or list entry points into the range. Spawn records may
        // still carry its id, which OnSpawnObjectRemoved handles by finding no range.
        delete range;
    }
    for (uint32_t r = kept; r < rangeCount; ++r) ranges[r] = nullptr;
    rangeCount = kept;
}

int32_t CStageRangeCheckMan::LoadRanges(CFileStageRange* const* files, uint32_t count, const void* source) {
    if (files == nullptr || count == 0) return -1;
    struct Pair {
        float key;
        uint32_t index;
    };
    std::vector<Pair> pairs;
    pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const CFileStageRange* f = files[i];
        if (f == nullptr || f->HasRange() == 0) continue;  // a failed load makes no range
        pairs.push_back({float(f->GetPrecedence()), i});
    }
    // Sorted upwards and then walked backwards, so of equal precedences the later file comes
    // first. Precedences 5, 9, 5 for files 0, 1, 2 are built in the order 1, 2, 0. The order holds
    // within one call only, as later calls append behind it.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });

    // Has to be matched by the pop below, so the loop in between must not return early.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    int32_t firstId = -1;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        const CFileStageRange* f = files[it->index];
        if (f->GetShape() == kRangeShapeSkipped) continue;
        // The walk goes from high to low precedence, so the ranges left out are the lowest of this
        // call.
        if (rangeCount >= kMaxStageRanges) {
            vqd::debug_printf_utf8("range checks: more than %u ranges, range left out\n", unsigned(kMaxStageRanges));
            continue;
        }
        auto* range = new SStageRange();
        range->source = source;
        f->FillRange(*range, this);
        // A flag rather than an insertion per item, so a range with several spawn items is listed
        // once. A range beyond the spawn list's limit still works for the watchers but is not
        // bound to objects.
        bool spawns = false;
        for (uint32_t i = 0; i < range->itemCount; ++i)
            if (range->items[i]->kind == kRangeKindSpawnObject || range->items[i]->kind == kRangeKindSpawnFlag) spawns = true;
        if (spawns) {
            if (spawnCount < kMaxSpawnRanges)
                spawnRanges[spawnCount++] = range;
            else
                vqd::debug_printf_utf8("range checks: more than %u spawn ranges\n", unsigned(kMaxSpawnRanges));
        }
        ranges[rangeCount++] = range;
        // The order matters: the id comes from FillRange, the flags from the id, and the enabled
        // state from the flags.
        range->ResolveFlags();
        range->RefreshEnabled();
        if (firstId == -1) firstId = range->id;
    }
    vqd::heap_pop_category();
    return firstId;
}

void CStageRangeCheckMan::AddMeshRangeItem(const SStageRangeItem* item) {
    if (item == nullptr || item->kind != kRangeKindMesh) return;
    if (meshItemCount >= kMaxMeshRangeItems) {
        vqd::debug_printf_utf8("range checks: more than %u mesh range items\n", unsigned(kMaxMeshRangeItems));
        return;
    }
    // Only the pointer is kept; the range goes on owning the item, and unloading takes it out of
    // the list.
    meshItems[meshItemCount++] = item;
}

void CStageRangeCheckMan::StepWatcher(SStageRangeWatcher& w) {
    // Without an entity the bindings stay as they are and no leave is called, so a player who
    // vanishes for a while resumes where he was.
    if (w.entity == nullptr) return;
    EntityVec4 pos;
    w.entity->GetRootPoint(&pos);
    const float p[4] = {pos.x, pos.y, pos.z, pos.w};
    const SStageRangeItem* best[kRangeSlotCount] = {};
    for (uint32_t r = 0; r < rangeCount; ++r) {
        SStageRange* range = ranges[r];
        if (range->enabled == 0 || (range->groupBits & activeGroupMask) == 0) continue;
        // Tested once per range and step, before looking at the items, because the test also
        // updates the inside bit.
        if (range->TestWatcher(p, w.testerIndex) == 0) continue;
        for (uint32_t i = 0; i < range->itemCount; ++i) {
            const SStageRangeItem* item = range->items[i];
            const uint32_t slot = item->kind == kRangeKindCameraAlt ? 0u : item->kind;
            if (slot >= kRangeSlotCount) continue;
            const SStageRangeItem* b = best[slot];
            // A higher precedence wins and a tie goes to the range listed first, unless the later
            // item is the one already bound. If A and B both have precedence 5 and B is bound, A
            // is taken first and B then replaces it, so overlapping equals do not alternate. The
            // item's precedence has to equal its range's for this to hold.
            if (b == nullptr || b->precedence < range->precedence || (b->precedence == range->precedence && item == w.bindings[slot]))
                best[slot] = item;
        }
    }
    for (uint32_t s = 0; s < kRangeSlotCount; ++s) {
        const SStageRangeItem* old = w.bindings[s];
        const SStageRangeItem* now = best[s];
        // Stored before the calls, so an operation that reads this slot sees the new item while
        // later slots still show the previous step. Slots that are not enabled get their binding
        // too.
        w.bindings[s] = now;
        if (w.slotEnabled[s] == 0) continue;
        if (old == nullptr && now == nullptr) continue;
        // Items are compared by value: going from one range with value 7 into another with value 7
        // calls nothing, though the binding now points at the new item.
        if (old != nullptr && now != nullptr && old->value == now->value) continue;
        // Leave comes before enter, so the old item is undone before the new one takes hold. Its
        // last argument is 1 when another item follows at once.
        if (old != nullptr && leave[s] != nullptr) leave[s](old, w.kind, now != nullptr ? 1 : 0);
        if (now != nullptr && enter[s] != nullptr) enter[s](now, w.kind);
    }
}

void CStageRangeCheckMan::Update() {
    // Exactly one group is active, and bit 30 wins over bit 29. A range with group bits 5 takes
    // part under masks 1 and 4. The mask is 0 until the first Update, so no range matches before
    // that.
    activeGroupMask = IsMissionFlagBit30() != 0 ? 2u : IsMissionFlagBit29() != 0 ? 4u : 1u;
    // Moved on before the watchers step, because the camera's watcher reads this entity's root
    // point.
    if (cameraEntity != nullptr) cameraEntity->Update();
    Fighter* player = GetPlayerFighter();
    first.entity = player;
    for (link<CStageRangeCheckMan>* l = &first.chain; l != nullptr; l = l->next)
        StepWatcher(*static_cast<SStageRangeWatcher*>(l->holder));
    // Counts frames with a player present and stops at 6000 instead of growing on.
    if (player != nullptr && playerFrameCounter < kRangePlayerFrameLimit) ++playerFrameCounter;
}

// A one-off lookup that leaves bindings and inside bits alone and uses the plain border. Kind 13
// keeps its own slot here, and on equal precedence the range listed first stays. A null point just
// empties the results, which last until the next query or unloading.
void CStageRangeCheckMan::QueryAt(const float* p) {
    for (const SStageRangeItem*& q : queryResults) q = nullptr;
    if (p == nullptr) return;
    for (uint32_t r = 0; r < rangeCount; ++r) {
        const SStageRange* range = ranges[r];
        if (range->enabled == 0 || (range->groupBits & activeGroupMask) == 0 || range->Contains(p) == 0) continue;
        for (uint32_t i = 0; i < range->itemCount; ++i) {
            const SStageRangeItem* item = range->items[i];
            if (item->kind >= kRangeSlotCount) continue;
            const SStageRangeItem*& q = queryResults[item->kind];
            if (q == nullptr || q->precedence < range->precedence) q = item;
        }
    }
}

int32_t CStageRangeCheckMan::GetQueryResult(uint32_t slot, const SStageRangeItem** out) const {
    if (slot >= kRangeSlotCount || queryResults[slot] == nullptr) return 0;
    // The caller's pointer is left untouched when the slot has no result.
    if (out != nullptr) *out = queryResults[slot];
    return 1;
}

const SStageRangeItem* CStageRangeCheckMan::FindEntryByKind(uint32_t slot) const {
    if (slot >= kRangeSlotCount) return nullptr;
    const int32_t kind = kRangeSlotWatcher[slot];
    for (const link<CStageRangeCheckMan>* l = &first.chain; l != nullptr; l = l->next) {
        const auto* w = static_cast<const SStageRangeWatcher*>(l->holder);
        // The first watcher of the slot's kind decides, even when its binding is null.
        if (w->kind == kind) return w->bindings[slot];
    }
    return nullptr;
}

// Ends what a slot has bound without the watcher moving. With call 0 the binding is dropped
// silently. A watcher still standing in the range gets the enter operation again at the next step,
// since its old binding is then null.
void CStageRangeCheckMan::ReleaseSlotCallbacks(uint32_t slot, int32_t argument, int32_t call) {
    if (slot >= kRangeSlotCount) return;
    first.entity = GetPlayerFighter();
    for (link<CStageRangeCheckMan>* l = &first.chain; l != nullptr; l = l->next) {
        auto* w = static_cast<SStageRangeWatcher*>(l->holder);
        const SStageRangeItem* item = w->bindings[slot];
        if (item == nullptr || w->slotEnabled[slot] == 0 || leave[slot] == nullptr) continue;
        if (call != 0) leave[slot](item, w->kind, argument);
        w->bindings[slot] = nullptr;
    }
}

SStageRange* CStageRangeCheckMan::FindRangeById(int32_t id) const {
    for (uint32_t i = 0; i < rangeCount; ++i)
        if (ranges[i]->id == id) return ranges[i];
    return nullptr;
}

// Only the enabled states change here. A watcher inside a range switched off this way gets its
// leave call at the next Update.
void CStageRangeCheckMan::RefreshRangeFlags() {
    for (uint32_t i = 0; i < rangeCount; ++i) ranges[i]->RefreshEnabled();
}

// Uses the plain border and looks at neither the enabled state nor the group. An object standing
// in two spawn ranges gets a record for each.
void CStageRangeCheckMan::BindSpawnRanges(const StageSpawnCandidate* objects, uint32_t count) {
    if (objects == nullptr) return;
    for (uint32_t r = 0; r < spawnCount; ++r) {
        for (uint32_t o = 0; o < count; ++o) {
            if (spawnRanges[r]->Contains(objects[o].position) == 0) continue;
            if (spawnRecordCount >= kMaxSpawnRecords) {
                vqd::debug_printf_utf8("range checks: spawn records full\n");
                // A full table ends the whole call, so the remaining ranges and objects stay
                // unbound.
                return;
            }
            spawnRecords[spawnRecordCount++] = {spawnRanges[r]->id, objects[o].id};
        }
    }
}

int32_t CStageRangeCheckMan::OnSpawnObjectRemoved(uint32_t objectId) {
    for (uint32_t i = 0; i < spawnRecordCount; ++i) {
        if (spawnRecords[i].objectId != objectId) continue;
        const int32_t rangeId = spawnRecords[i].rangeId;
        // The last record fills the gap, so order is not kept: removing the first of three moves
        // the third to the front. The range id is copied beforehand because this overwrites it,
        // and the record is gone before the actions run.
        spawnRecords[i] = spawnRecords[--spawnRecordCount];
        // If the range has been unloaded since, only the record is dropped; the result is still 1.
        if (const SStageRange* range = FindRangeById(rangeId)) range->RunSpawnActions();
        return 1;
    }
    return 0;
}

void RefreshStageRangeFlags() {
    if (CStageRangeCheckMan* man = GetStageRangeCheckMan()) man->RefreshRangeFlags();
}

CStageRangeCheckMan* GetStageRangeCheckMan() {
    CActionStage* s = RangeStageAction();
    return s != nullptr ? s->rangeChecks : nullptr;
}

void OnEnterSoundRange(const SStageRangeItem* item, int32_t) {
    if (item == nullptr) return;
    CStageRangeCheckMan* man = GetStageRangeCheckMan();
    const SStageRange* range = man != nullptr ? man->FindRangeById(int32_t(item->rangeId)) : nullptr;
    // The range is looked up by number because the item holds no pointer to it. A negative sound
    // flag means the range has no sound.
    if (range == nullptr || range->soundFlag < 0) return;
    const int32_t group = RangeFlagGroup();
    if (CScenarioState::TestFlag(group, range->soundFlag, 1) == 0) return;
    snd_cue::Play(kRangeSoundCue, nullptr, 0, 18);
    // Clearing the flag after playing keeps the next entry silent until something sets it again.
    CScenarioState::SetFlag(group, range->soundFlag, false);
}

}  // namespace stage
