// The light manager's local lights: bank lights and animated-light records from the record pool, one-shot
// lights with their fades, and capsule lights.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/block_pool.h"
#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "platform/os/message_box.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/stage/light_animation.h"

namespace {
namespace point_lights_detail {

constexpr char kCapsuleFullMessage[] = "カプセル光源の空きがないです。Pardek まで連絡を";

// The category covers this one allocation: it is popped before the null check, so a failed
// allocation leaves the push and pop paired. The caller gets a zeroed block or null.
void* AllocCategory2(size_t size) {
    vqd::heap_push_category(2, 0);
    void* block = vqd::heap_alloc_tagged(size, __FILE__, __LINE__);
    vqd::heap_pop_category();
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

}  // namespace point_lights_detail
}  // namespace

// The id is not copied here, because callers choose it: AddPointLight gives a running number,
// TakeRecord keeps the one in the description. The squared radius is derived once, so it matches
// the radius as it was at the copy.
void CActLightManager::CopyPointLightDesc(SLightPointDesc* record, const SLightPointDesc& desc) {
    record->light = desc.light;
    record->enabled = desc.enabled;
    record->mask = desc.mask;
    record->priority = desc.priority;
    record->flags = desc.flags;
    // Only the low 16 bits of the angle are kept, so 0x18000 becomes 0x8000.
    record->spotAngle = desc.spotAngle & 0xFFFF;
    record->spotYaw = desc.spotYaw;
    record->animId = desc.animId;
    record->eventLight = desc.eventLight;
    record->spare = desc.spare;
    std::memcpy(record->name, desc.name, sizeof record->name);
    record->name[sizeof record->name - 1] = '\0';
    const float r2 = desc.light.radius * desc.light.radius;
    for (float& v : record->radiusSq) v = r2;
    // The link names its target directly, wherever the record lies.
    record->animLink = desc.animLink;
}

// ---- one-shot lights

int32_t CActLightManager::AddPointLight(const SOneshotPLightDesc& desc) {
    void* block = point_lights_detail::AllocCategory2(sizeof(SOneshotPLight));
    if (block == nullptr) {
        vqd::debug_print("light manager: no room for a one-shot light\n");
        return -1;
    }
    auto* light = new (block) SOneshotPLight;
    CopyPointLightDesc(&light->desc.point, desc.point);
    // The counter moves on at the return below, so a failed allocation uses up no id.
    light->desc.point.id = uint32_t(oneshotNextId);
    light->desc.fadeARate = desc.fadeARate;
    light->desc.fadeATarget = desc.fadeATarget;
    light->desc.fadeBRate = desc.fadeBRate;
    light->desc.fadeBTarget = desc.fadeBTarget;
    light->desc.lifetime = 0;
    light->desc.lifetimeFlags = desc.lifetimeFlags;
    light->dead = 0;
    light->age = 0;
    // StepFade never reports an end for a rate of zero, so a light told to die with such a fade
    // would stay for good. It is marked dead at once instead, and the next StepOneshotLights frees
    // it.
    if ((desc.lifetimeFlags & 1) && desc.fadeARate == 0.0f) light->dead = 1;
    if ((desc.lifetimeFlags & 2) && desc.fadeBRate == 0.0f) light->dead = 1;
    light->node.set_owner(light);
    light->node.insert_after(oneshotLights);
    ++oneshotCount;
    return oneshotNextId++;
}

namespace {
namespace point_lights_detail {

// One-shot lights come from the heap, unlike the pool records below, so the two release functions
// must not be swapped. No caller unlinks the node first: the loop in ClearOneshotLights ends only
// because destroying the light takes it off the list.
void FreeOneshot(SOneshotPLight* light) {
    light->~SOneshotPLight();
    vqd::heap_free(light);
}

// One fade step of a value; true when the fade reached its target.
bool StepFade(float& value, float& rate, float target) {
    if (rate == 0.0f) return false;
    value += rate;
    // The value is clamped once it passes the target: 10 with rate -4 and target 3 goes to 6, then
    // to 2, which becomes 3 and ends the fade. The comparison is strict, so landing exactly on the
    // target ends it one step later. A rate pointing away from the target snaps to it on the first
    // step.
    if ((rate < 0.0f && value < target) || (rate > 0.0f && target < value)) {
        value = target;
        rate = 0.0f;
        return true;
    }
    return false;
}

}  // namespace point_lights_detail
}  // namespace

void CActLightManager::RemoveOneshotLight(int32_t id) {
    for (SOneshotPLight* l = oneshotLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        if (int32_t(l->desc.point.id) != id) continue;
        point_lights_detail::FreeOneshot(l);
        if (oneshotCount > 0) --oneshotCount;
        return;
    }
}

void CActLightManager::StepOneshotLights() {
    using point_lights_detail::StepFade;
    // Dead lights are freed before the others advance, so a light that dies in the second loop
    // stays in the list until the next call.
    for (SOneshotPLight* l = oneshotLights.next_owner(); l != nullptr;) {
        // The successor is fetched first because the light may be freed in this pass.
        SOneshotPLight* next = l->node.next_owner();
        if (l->dead == 1) {
            point_lights_detail::FreeOneshot(l);
            if (oneshotCount > 0) --oneshotCount;
        }
        l = next;
    }
    for (SOneshotPLight* l = oneshotLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        SOneshotPLightDesc& d = l->desc;
        // Reaching the target stops the fade in any case; bit 1 decides whether it also ends the
        // light. The intensity fade does the same with bit 2.
        if (StepFade(d.point.light.radius, d.fadeARate, d.fadeATarget) && (d.lifetimeFlags & 1)) l->dead = 1;
        if (StepFade(d.point.light.intensity, d.fadeBRate, d.fadeBTarget) && (d.lifetimeFlags & 2)) l->dead = 1;
        if (d.lifetime != -1 && int64_t(l->age) > int64_t(d.lifetime) && (d.lifetimeFlags & 4)) l->dead = 1;
        ++l->age;
    }
}

void CActLightManager::ClearOneshotLights() {
    while (SOneshotPLight* l = oneshotLights.next_owner()) point_lights_detail::FreeOneshot(l);
    oneshotCount = 0;
}

// ---- bank lights and animated-light records

namespace {
namespace point_lights_detail {

// Bank lights and animated-light records both draw on this pool, so each kind leaves fewer for the
// other. The record comes back with its owner and id set but in no list; the caller links it.
SLightPoint* TakeRecord(vqd::block_pool* pool, const SLightPointDesc& desc) {
    if (pool == nullptr) return nullptr;
    void* block = vqd::block_pool_alloc(pool, sizeof(SLightPoint));
    if (block == nullptr) {
        vqd::debug_print("light manager: all %u point-light records are in use, light refused\n", kBankLights);
        return nullptr;
    }
    std::memset(block, 0, sizeof(SLightPoint));
    auto* record = new (block) SLightPoint;
    record->node.set_owner(record);
    CActLightManager::CopyPointLightDesc(&record->desc, desc);
    record->desc.id = desc.id;
    return record;
}

// The callers unlink the record first, while its node is still alive.
void GiveRecord(vqd::block_pool* pool, SLightPoint* record) {
    record->~SLightPoint();
    vqd::block_pool_free(pool, record);
}

}  // namespace point_lights_detail
}  // namespace

int32_t CActLightManager::AddBankLight(const SLightPointDesc& desc) {
    // Bank ids index the bank table, which other subsystems read with the ids the queries hand out.
    if (desc.id >= kBankLights) {
        vqd::debug_print("light manager: bank light id %u is outside the %u bank lights, refused\n", desc.id, kBankLights);
        return -1;
    }
    SLightPoint* record = point_lights_detail::TakeRecord(recordPool, desc);
    if (record == nullptr) return -1;
    // The flag wins over the description's own enabled value.
    if (desc.flags & kPointLightStartsDisabled) record->desc.enabled = 0;
    record->node.insert_after(bankLights);
    const uint32_t id = desc.id;
    // A bank light is reachable in two ways, through the list and through this table, and removal
    // has to undo both.
    bankTable[id] = record;
    if (sphereTable != nullptr) {
        const float* p = record->desc.light.position;
        sphereTable[id][0] = p[0];
        sphereTable[id][1] = p[1];
        sphereTable[id][2] = p[2];
        // The sphere is one unit larger than the light: radius 5 is stored as 6. It is written
        // only here, from the values at the time of adding.
        sphereTable[id][3] = record->desc.light.radius + 1.0f;
    }
    return int32_t(id);
}

void CActLightManager::RemoveBankLight(uint32_t index) {
    if (index >= kBankLights) return;
    for (SLightPoint* l = bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        if (l->desc.id != index) continue;
        l->node.unlink();
        // An animId of -1 means the light has no animation. The cast gives null when the action is
        // absent or of another type, and then there is nothing to notify.
        if (l->desc.animId != -1) {
            if (auto* animation = dynamic_cast<CActionLightAnimation*>(GetActionById(kLightAnimationActionId)))
                animation->RemoveAnimLight(l->desc.animId);
        }
        l->desc.enabled = 0;
        // The slot is cleared only while it still points at this record, so an entry for another
        // light with the same id survives.
        if (bankTable[index] == l) bankTable[index] = nullptr;
        point_lights_detail::GiveRecord(recordPool, l);
        return;
    }
}

uint32_t CActLightManager::FindFreePointLightIndex(int32_t flag) const {
    if (flag != 0) return 0;
    for (uint32_t i = 0; i < kBankLights; ++i)
        if (bankTable[i] == nullptr) return i;
    return 0;
}

// These ids are not checked against kBankLights, since the records are found by walking the list
// and never index bankTable.
int32_t CActLightManager::AddAnimLight(const SLightPointDesc& desc) {
    SLightPoint* record = point_lights_detail::TakeRecord(recordPool, desc);
    if (record == nullptr) return -1;
    // New records go to the front, so with equal ids FindAnimLight returns the latest one.
    record->node.insert_after(animLights);
    return int32_t(record->desc.id);
}

// Links are cleared before the record returns to the pool, since the pool can hand the same block
// out again and a stale animLink would then name a different light.
void CActLightManager::RemoveAnimLight(int32_t id) {
    SLightPoint* record = FindAnimLight(id);
    if (record == nullptr) return;
    // No bank light may keep standing in for a record that is gone.
    for (SLightPoint* l = bankLights.next_owner(); l != nullptr; l = l->node.next_owner())
        if (l->desc.animLink == record) l->desc.animLink = nullptr;
    record->node.unlink();
    point_lights_detail::GiveRecord(recordPool, record);
}

SLightPoint* CActLightManager::FindAnimLight(int32_t id) const {
    // Ids are compared as signed numbers, so without this test a record with id 0xFFFFFFFF would
    // answer to -1, the value for no light.
    if (id == -1) return nullptr;
    for (SLightPoint* l = animLights.next_owner(); l != nullptr; l = l->node.next_owner())
        if (int32_t(l->desc.id) == id) return l;
    return nullptr;
}

// The animation action drops its lights first, while the records still exist. Both lists are then
// emptied from the front, and the tables are wiped last so that no slot keeps a pointer into the
// pool.
void CActLightManager::ClearPointLights() {
    if (auto* animation = dynamic_cast<CActionLightAnimation*>(GetActionById(kLightAnimationActionId)))
        animation->RemoveAllAnimLights();
    while (SLightPoint* l = animLights.next_owner()) {
        l->node.unlink();
        point_lights_detail::GiveRecord(recordPool, l);
    }
    while (SLightPoint* l = bankLights.next_owner()) {
        l->node.unlink();
        point_lights_detail::GiveRecord(recordPool, l);
    }
    std::memset(bankTable, 0, sizeof bankTable);
    std::memset(charaVisible, 0, sizeof charaVisible);
    std::memset(stageVisible, 0, sizeof stageVisible);
    if (sphereTable != nullptr) std::memset(sphereTable, 0, sizeof(float[4]) * kBankLights);
    charaCount = stageCount = 0;
    charaMinBack = stageMinBack = 0x7FFFFFFF;
}

// ---- capsule lights

int32_t CActLightManager::AddCapsuleLight(const SLightCapsuleDesc& desc) {
    uint32_t index = kCapsuleLights;
    // The lowest free slot is taken, so an index freed by RemoveCapsuleLight is handed out again.
    for (uint32_t i = 0; i < kCapsuleLights; ++i) {
        if (capsuleTable[i] == nullptr) {
            index = i;
            break;
        }
    }
    if (index == kCapsuleLights) {
        plat::os::message_box(point_lights_detail::kCapsuleFullMessage, "", plat::os::kMbOk);
        return -1;
    }
    void* block = point_lights_detail::AllocCategory2(sizeof(SLightCapsuleLink));
    if (block == nullptr) return -1;
    auto* capsule = new (block) SLightCapsuleLink;
    capsule->desc = desc;
    // The slot number replaces whatever index the caller's description carried.
    capsule->desc.index = index;
    capsule->node.set_owner(capsule);
    capsule->node.insert_after(capsuleLights);
    ++capsuleCount;
    capsuleTable[index] = capsule;

    const float* a = desc.endA;
    const float* b = desc.endB;
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    std::memcpy(capsule->a, a, sizeof capsule->a);
    // For ends (0,0,0) and (3,0,4) the length is 5 and the axis (0.6, 0, 0.8). Ends that coincide
    // give a zero axis instead of a division by zero.
    for (int i = 0; i < 3; ++i) capsule->axis[i] = length > 0.0f ? d[i] / length : 0.0f;
    capsule->axis[3] = 0.0f;
    capsule->bLength[0] = b[0];
    capsule->bLength[1] = b[1];
    capsule->bLength[2] = b[2];
    // The fourth component carries the segment length beside end B.
    capsule->bLength[3] = length;
    for (float& v : capsule->radiusSq) v = desc.radius * desc.radius;
    capsule->yawAB = vqd::math_atan2_angle16(d[0], d[2]);
    // Both components are negated to get the heading from B back to A.
    capsule->yawBA = vqd::math_atan2_angle16(-d[0], -d[2]);
    return int32_t(index);
}

// An index out of range or an empty slot is ignored, so removing the same capsule twice does no
// harm.
void CActLightManager::RemoveCapsuleLight(uint32_t index) {
    if (index >= kCapsuleLights || capsuleTable[index] == nullptr) return;
    SLightCapsuleLink* capsule = capsuleTable[index];
    capsuleTable[index] = nullptr;
    capsule->~SLightCapsuleLink();
    vqd::heap_free(capsule);
    if (capsuleCount > 0) --capsuleCount;
}

void CActLightManager::ClearCapsuleLights() {
    // Each pass takes the first capsule again, so the loop depends on the destructor unlinking the
    // node.
    while (SLightCapsuleLink* c = capsuleLights.next_owner()) {
        c->~SLightCapsuleLink();
        vqd::heap_free(c);
    }
    std::memset(capsuleTable, 0, sizeof capsuleTable);
    capsuleCount = 0;
}
