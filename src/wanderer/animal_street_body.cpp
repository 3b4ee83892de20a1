// The default answers of the body calls that the street characters (drunks and their friends, animals,
// birds, police, pickpockets, the referee and the cook) ask of their owner's motion and of the world.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/model/motion_ctrl.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_pose.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/react_body.h"

void ReactBody::SetActionSetOverride(Human* human, int32_t entry, int32_t motion) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetActionSetOverride(entry, motion);
}
void ReactBody::ReapplyActionSet(Human* human) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetActionSet(human->m_motion->actionSet);
}
void ReactBody::SetWalkEntry(Human* human, int32_t entry) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->RequestActionSetMotion(entry, true);
}
void ReactBody::RequestMotionNow(Human* human, int32_t motion) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->RequestMotion(motion);
}
float ReactBody::MotionFrame(Human* human) {
    return human != nullptr && human->m_motion != nullptr ? human->m_motion->GetFrame() : 0.0f;
}
// The first look solver of the owner's motion aims at the point (blending from where it looked) and lets go.
void ReactBody::LookAtPoint(Human* human, const EntityVec4& p) {
    if (human == nullptr || human->m_motion == nullptr || human->m_motion->lookSolvers[0] == nullptr) return;
    const float q[4] = {p.x, p.y, p.z, 1.0f};
    human->m_motion->lookSolvers[0]->SetTarget(q);
}
void ReactBody::ReleaseLook(Human* human) {
    if (human == nullptr || human->m_motion == nullptr || human->m_motion->lookSolvers[0] == nullptr) return;
    human->m_motion->lookSolvers[0]->Release();
}
// Without a look bone the head faces where the body faces.
int32_t ReactBody::HeadHeading(Human* human) { return LookBoneHeading(human); }
void ReactBody::SetCollisionSize(Human* human, float size) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->collision.SetRadius(size);
}
void ReactBody::SetMotionPosition(Human* human, const EntityVec4& p) {
    if (human == nullptr || human->m_motion == nullptr) return;
    const float q[4] = {p.x, p.y, p.z, 1.0f};
    human->m_motion->SetPosition(q);
}
uint32_t ReactBody::FrameCounter() { return g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0; }
void ReactBody::PlayCueAt(uint32_t cue, const EntityVec4& at, uint32_t flags, int32_t category) {
    const float p[4] = {at.x, at.y, at.z, 1.0f};
    snd_cue::PlayAtPosition(cue, p, nullptr, flags, category);
}
Entity* ReactBody::SpawnProp(const char* upperName) {
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr || upperName == nullptr) return nullptr;
    uint8_t key[16];
    MakeUpperNameKey16(upperName, key);
    return arms->SpawnObjectDefault(key, 0, 0, 0, nullptr);
}
// Every human holds in its own hands (a fighter tags the object with its slot); no prop empties them.
void ReactBody::HoldProp(Human* human, int32_t hand, Entity* prop) {
    if (human != nullptr) human->HoldObject(dynamic_cast<reactive_object*>(prop), hand, 0);
}
Entity* ReactBody::DownedFighterNear(const EntityVec4& at, float radius) {
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters == nullptr) return nullptr;
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        Fighter* f = fighters->GetFighter(slot);
        if (f == nullptr || f->GetState() != 4) continue;
        EntityVec4 p;
        f->GetPosition(&p);
        const float dx = p.x - at.x, dz = p.z - at.z;
        // Strictly within, as the battle-wall onlookers test it.
        if (dx * dx + dz * dz < radius * radius) return f;
    }
    return nullptr;
}
// While a chip writes the pose the motion evaluates none of its own over the chip's matrices.
void ReactBody::SetChipWritesPose(Human* human, bool on) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->chipWritesPose = on;
}
// The bone chain of the skeleton the human's pose walks, with each bone's rest translation and rotation
// (rest poses carry no scale). The list lives until the calling thread asks again.
int32_t ReactBody::ModelBones(Human* human, const BoneLink** out) {
    *out = nullptr;
    const Motion::Skeleton* skeleton = human != nullptr && human->m_motion != nullptr && human->m_motion->pose != nullptr
                                           ? human->m_motion->pose->GetSkeleton()
                                           : nullptr;
    if (skeleton == nullptr || skeleton->count == 0 || skeleton->firstChild == nullptr || skeleton->nextSibling == nullptr)
        return 0;
    thread_local std::vector<BoneLink> animalBoneLinks;
    animalBoneLinks.assign(skeleton->count, BoneLink{});
    for (uint32_t i = 0; i < skeleton->count; ++i) {
        BoneLink& b = animalBoneLinks[i];
        const uint16_t child = skeleton->firstChild[i], next = skeleton->nextSibling[i];
        b.firstChild = child < skeleton->count ? int32_t(child) : -1;
        b.nextSibling = next < skeleton->count ? int32_t(next) : -1;
        if (skeleton->bind != nullptr) {
            std::memcpy(b.translation, skeleton->bind[i].translation, sizeof b.translation);
            std::memcpy(b.rotation, skeleton->bind[i].rotation, sizeof b.rotation);
        }
    }
    *out = animalBoneLinks.data();
    return int32_t(animalBoneLinks.size());
}
void ReactBody::StoreBoneMatrix(Human* human, int32_t bone, const float* matrix) {
    if (human != nullptr && human->m_motion != nullptr && bone >= 0) human->m_motion->SetBoneMatrix(uint32_t(bone), matrix);
}
void ReactBody::NotifyPoseSet(Human* human) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->RefreshRootPosition();
}
