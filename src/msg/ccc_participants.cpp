// The participants of a talk: who takes part, whom each turns to and where each looks, and the talk camera.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/angle.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/entity/safety_range.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_manager.h"
#include "src/wanderer/wanderer.h"
#include "src/motion/motion_tables.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/talk_module.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/msg/msg_camera.h"
#include "src/util/collision_query.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/crowd_spot.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/turn_chips.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_module_factory.h"

namespace {
namespace ccc_participants {
constexpr uint32_t kInTalkFlag = 1u << 23;
constexpr uint16_t kParticipantTurnStep = 2560;
// The blend value a participant's look hands to the motion with its blend kind (the kind picks the rate).
constexpr float kLookBlendValue = 1.0f;

constexpr uint32_t kPosedFighterKind = 0x36;
// The talk bits of a person's motion while it takes part (the bits talk event 25 sets too): its sway is held
// within its limit and its second look weight follows the look.
constexpr uint32_t kTalkMotionBits = (1u << 26) | (1u << 27);
constexpr int32_t kParticipantClubActionId = 143;
// A person's motion-freeze flag and the copy that keeps what it was before the talk set it.
constexpr uint32_t kMotionFreezeFlag = 1u << 20;
constexpr uint32_t kMotionFreezeCopy = 1u << 21;
// A person with this flag keeps its placement word as it is while it takes part.
constexpr uint32_t kKeepsPlacementWordFlag = 1u << 25;
constexpr uint32_t kInTalkPlacementBit = 1u << 11;
uint32_t KindOf(const Entity* entity) { return entity->GetId() >> 24; }

// A placed person goes back to the motion set its placement names (under "ADV/"), or to its kind's ordinary
// set when it names none; a person who was not placed keeps the set it has.
void ReselectPlacedMotionSet(Human* human) {
    size_t size = 0;
    const uint8_t* payload = KindOf(human) == 0 ? GetPlacementPayload(human, &size) : nullptr;
    if (payload == nullptr) return;
    const char* name = ReadPlacementText(payload, size, kWandererPayloadMotionSet);
    if (name == nullptr || name[0] == '\0') {
        human->m_motion->SetActionSet(GetHumanKindMotionSet(human->m_kindByte, 1));
        return;
    }
    char path[96];
    FormatTalkMotionName(path, sizeof path, name);
    const MotionManager* motions = MotionManager::Get();
    const CFileMotionSet* sets = motions != nullptr ? motions->GetActionSetFile() : nullptr;
    const int32_t set = sets != nullptr ? sets->FindByName(path) : 0;
    if (set != 0) human->m_motion->SetActionSet(set);
}

int32_t AngleTo(const EntityVec4& from, const float to[3]) {
    const float dx = to[0] - from.x, dz = to[2] - from.z;
    return int32_t(std::lround(std::atan2(dx, dz) * 65536.0 / (2.0 * 3.14159265358979323846))) & 0xFFFF;
}

// A person turning by a turn chip: toward the target entity's position (or the target point), snapping the
// last of the turn when the target is almost straight ahead. The chip goes in front of what the person runs.
void StartTurnChip(Entity* entity, const TalkParticipant& p) {
    auto* human = dynamic_cast<Human*>(entity);
    if (human == nullptr) return;
    EntityVec4 target{p.targetPoint[0], p.targetPoint[1], p.targetPoint[2], 1.0f};
    if (p.targetId != -2) {
        Entity* other = FindTalkEntity(p.targetId);
        if (other == nullptr) return;
        other->GetPosition(&target);
    }
    EntityVec4 at{};
    human->GetPosition(&at);
    const float to[3] = {target.x, target.y, target.z};
    const int32_t diff = int16_t(uint16_t(AngleTo(at, to) - human->GetAngle()));
    const int32_t style = p.chipStyle != 0 && std::abs(diff) < 5461 ? 3 : 0;
    AIChipRunner::SetCurrentOwner(human);
    auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn());
    if (turn == nullptr) return;
    turn->BeginToPoint(target, style);
    human->PushAIChip(turn);
}

bool AllowedKind(int32_t id) {
    const uint32_t kind = uint32_t(id) >> 24;
    return kind == 0 || kind == 6 || kind == 0x36;
}

// A person with a motion is placed through the motion as well, so that its root does not slide back.
void SetPrecise(Human* human, const EntityVec4& at) {
    human->SetPosition(at);
    if (g_HumanMotionServices.placeMotion != nullptr) {
        const float p[4] = {at.x, at.y, at.z, 1.0f};
        g_HumanMotionServices.placeMotion(human->m_motion, p, human->GetAngle() & 0xFFFF);
    }
}

// A person whose draw look is on gets the draw look point, seen from the draw's own matrix.
void HandDrawLook(Human* human, const TalkParticipant& p) {
    if (p.drawLookOn != 0 && human != nullptr && human->m_humanDraw != nullptr)
        human->m_humanDraw->LookAtPoint(p.drawLookPoint, human->m_humanDraw->m_world);
}
}  // namespace ccc_participants
}  // namespace

// The ground under a point: a segment from it down by 100 against everything; the point when nothing is hit.
EntityVec4 TalkGroundBelow(const EntityVec4& at) {
    uint8_t hit = 0;
    const Brix::vec4 a{at.x, at.y, at.z, 1.0f};
    const Brix::vec4 b{at.x, at.y - 100.0f, at.z, 1.0f};
    const Brix::vec4 r = CheckLineCollision(&hit, a, b, 0xFFFF, nullptr);
    return hit != 0 ? EntityVec4{r.x, r.y, r.z, 1.0f} : at;
}

uint16_t TurnToward(uint16_t current, uint16_t target, uint16_t step) {
    if (current == target) return current;
    const int32_t diff = int32_t(current) - int32_t(target);
    const int32_t d = std::abs(diff) < 0x8000 ? int32_t(target) - int32_t(current) : int32_t(current) - int32_t(target);
    if (step == 0 || d / int32_t(step) == 0) return target;
    return d > 0 ? uint16_t(current + step) : uint16_t(current - step);
}

TalkParticipant* CCCC::FindTalkParticipant(int32_t id) {
    Entity* entity = FindTalkEntity(id);
    for (int32_t i = 0; i < participantCount; ++i) {
        if (participants[i].entityId == id) return &participants[i];
        if (entity != nullptr && FindTalkEntity(participants[i].entityId) == entity) return &participants[i];
    }
    return nullptr;
}

bool CCCC::IsTalkParticipant(int32_t id) const {
    for (int32_t i = 0; i < participantCount; ++i)
        if (participants[i].entityId == id) return true;
    return false;
}

TalkParticipant* CCCC::AddTalkParticipant(int32_t id) {
    Entity* entity = FindTalkEntity(id);
    // Talk ids 0 and 1 stand for the player and the speaker; other ids carry their kind in the top byte.
    if (entity == nullptr || (id > 1 && !ccc_participants::AllowedKind(id))) return nullptr;
    if (TalkParticipant* existing = FindTalkParticipant(id)) return existing;
    if (participantCount >= kTalkParticipantLimit) return nullptr;
    // A person of the talk holds still in its motion; the club's own scenes keep their motions as they are.
    if (auto* human = dynamic_cast<Human*>(entity)) {
        using namespace ccc_participants;
        uint32_t flags = human->GetFlags() & ~kMotionFreezeCopy;
        if ((flags & kMotionFreezeFlag) != 0) flags |= kMotionFreezeCopy;
        human->SetFlags(flags | kMotionFreezeFlag);
        if (human->m_motion != nullptr && GetActionById(kParticipantClubActionId) == nullptr)
            human->m_motion->optionFlags |= kTalkMotionBits;
        if ((flags & kKeepsPlacementWordFlag) == 0) human->m_placementFlags |= kInTalkPlacementBit;
    }
    entity->SetFlags(entity->GetFlags() | ccc_participants::kInTalkFlag);
    // A fighter of kind 54 stands in its neutral pose while it takes part.
    auto* fighter = dynamic_cast<Fighter*>(entity);
    if (fighter != nullptr && ccc_participants::KindOf(entity) == ccc_participants::kPosedFighterKind) fighter->EnterTalkState(0, 0);
    TalkParticipant& p = participants[participantCount++];
    p = TalkParticipant{};
    p.entityId = id;
    // The talk takes the face over: the module's own emotions stop while the person takes part. A player who
    // was free to talk and poses himself keeps a livelier face.
    if (auto* emotion = FindEntityModule<HumanTalkEmotion>(entity, kHumanTalkEmotionName)) {
        emotion->SetHold(true);
        emotion->SetIdle(true);
        const bool selfPosed = externalPlayerStance != 0 && fighter != nullptr && fighter == GetPlayerFighter() && fighter->IsFreeToConverse();
        emotion->SetEmotion(selfPosed ? 1 : 5);
    }
    AttachTalkModule(entity);
    // A participant who joins a talk under way moves the talk's path block.
    if ((talkPhase == 6 || talkPhase == 7) && pathGroupRefresh != 0) RefreshTalkPathBlock();
    return &p;
}

void CCCC::RemoveTalkParticipant(int32_t id) {
    for (int32_t i = 0; i < participantCount; ++i) {
        if (participants[i].entityId != id) continue;
        if (Entity* entity = FindTalkEntity(id)) {
            if (auto* emotion = FindEntityModule<HumanTalkEmotion>(entity, kHumanTalkEmotionName)) {
                // A scene the player holds keeps the face held; otherwise it is given back at rest.
                if (talkPlayer == nullptr || talkPlayer->holdFlagsA == 0) {
                    if (talkHandOver == 0) emotion->SetHold(false);
                    emotion->SetEmotion(5);
                }
                emotion->SetIdle(true);
            }
            entity->SetFlags(entity->GetFlags() & ~ccc_participants::kInTalkFlag);
            if (auto* fighter = dynamic_cast<Fighter*>(entity);
                fighter != nullptr && ccc_participants::KindOf(entity) == ccc_participants::kPosedFighterKind)
                fighter->LeaveTalkState(0);
            // The talk's gesture module leaves with the person.
            DetachTalkModule(entity);
            if (auto* human = dynamic_cast<Human*>(entity)) {
                using namespace ccc_participants;
                if (human->m_motion != nullptr) {
                    human->m_motion->optionFlags &= ~kTalkMotionBits;
                    ReselectPlacedMotionSet(human);
                }
                // The motion freezes again only if it was frozen before the talk.
                const uint32_t flags = human->GetFlags();
                human->SetFlags((flags & ~kMotionFreezeFlag) | ((flags & kMotionFreezeCopy) != 0 ? kMotionFreezeFlag : 0u));
            }
        }
        for (int32_t k = i; k + 1 < participantCount; ++k) participants[k] = participants[k + 1];
        --participantCount;
        participants[participantCount] = TalkParticipant{};
        participants[participantCount].entityId = 0;
        return;
    }
}

void CCCC::ClearTalkParticipants() {
    participantCount = 0;
    for (TalkParticipant& p : participants) std::memset(static_cast<void*>(&p), 0, sizeof p);
}

void CCCC::RecomputeFacing(TalkParticipant& p) {
    Entity* entity = FindTalkEntity(p.entityId);
    if (entity == nullptr) return;
    EntityVec4 at{};
    entity->GetPosition(&at);
    if (p.targetId == -2) {
        if (p.turnMode != 6) p.heading = ccc_participants::AngleTo(at, p.targetPoint);
        std::memcpy(p.lookPoint, p.targetPoint, sizeof p.lookPoint);
        return;
    }
    Entity* target = FindTalkEntity(p.targetId);
    if (target == nullptr) return;
    EntityVec4 tp{};
    target->GetPosition(&tp);
    const float t[3] = {tp.x, tp.y, tp.z};
    if (p.turnMode != 6) p.heading = ccc_participants::AngleTo(at, t);
    // The eyes go to the target's reference point (a person's neck), not to its feet.
    EntityVec4 ref{};
    target->GetCentrePoint(&ref);
    p.lookPoint[0] = ref.x;
    p.lookPoint[1] = ref.y + 0.1f;
    p.lookPoint[2] = ref.z;
    p.lookPoint[3] = 0.0f;
}

void CCCC::SetParticipantTarget(int32_t id, const TalkTargetSpec* spec) {
    TalkParticipant* p = AddTalkParticipant(id);
    if (p == nullptr || spec == nullptr) return;
    std::memcpy(p->targetPoint, spec->point, sizeof p->targetPoint);
    p->targetId = spec->targetId;
    p->turnMode = spec->turnMode;
    p->chipStyle = spec->chipStyle;
    p->lookOn = spec->lookOn;
    p->refreshFacing = spec->refreshFacing;
    p->blendKind = spec->blendKind;
    Entity* entity = FindTalkEntity(id);
    if (entity == nullptr) return;
    if (p->targetId != -1) RecomputeFacing(*p);
    else {
        p->turnMode = 5;
        p->lookOn = 0;
    }
    if (p->turnMode == 0) {
        p->turnMode = 5;
        p->chipStyle = 1;
        p->lookOn = 0;
        const uint32_t kind = uint32_t(id) >> 24, targetKind = uint32_t(p->targetId) >> 24;
        if (p->targetId >= 0 && FindTalkEntity(p->targetId) != nullptr && kind == 0 && (targetKind == 0 || targetKind == 6)) {
            p->turnMode = 1;
            p->lookOn = targetKind == 0 ? 1 : 0;
        }
    } else {
        p->chipStyle = 0;
    }
    if (p->turnMode == 1 && p->blendKind != 3 && (uint32_t(id) >> 24) == 0) {
        p->turnMode = 6;
        p->heading = entity->GetAngle() & 0xFFFF;
    }
    if (id == 0 && playerWasFree != 0 && p->turnMode == 6) p->turnMode = 3;
    if (p->turnMode != 3) p->refreshFacing = 0;
    p->settled = 0;
    p->elapsed = 0.0f;
}

void CCCC::SetParticipantLook(int32_t id, int32_t on, const float point[4]) {
    TalkParticipant* p = AddTalkParticipant(id);
    if (p == nullptr) return;
    p->drawLookOn = on;
    std::memcpy(p->drawLookPoint, point, sizeof p->drawLookPoint);
}

void CCCC::RetargetParticipants(int32_t blendKind) {
    for (int32_t i = 0; i < participantCount; ++i) {
        TalkParticipant& p = participants[i];
        TalkTargetSpec spec;
        std::memcpy(spec.point, p.targetPoint, sizeof spec.point);
        spec.targetId = p.targetId;
        spec.turnMode = blendKind == 3 && p.turnMode == 6 ? 1 : p.turnMode;
        spec.chipStyle = p.chipStyle;
        spec.lookOn = p.lookOn;
        spec.refreshFacing = p.refreshFacing;
        spec.blendKind = blendKind;
        SetParticipantTarget(p.entityId, &spec);
    }
}

bool CCCC::AreParticipantsSettled() const {
    for (int32_t i = 0; i < participantCount; ++i)
        if (participants[i].settled == 0) return false;
    return true;
}

void CCCC::UpdateTalkParticipants() {
    const float step = GetTimeFactor() > 0.0f ? GetTimeFactor() : 1.0f;
    for (int32_t i = 0; i < participantCount; ++i) {
        TalkParticipant& p = participants[i];
        Entity* entity = FindTalkEntity(p.entityId);
        if (entity == nullptr) {
            p.settled = 1;
            continue;
        }
        auto* human = dynamic_cast<Human*>(entity);
        if (p.targetId == -1) {
            p.settled = 1;
            ccc_participants::HandDrawLook(human, p);
            continue;
        }
        if (p.refreshFacing != 0) RecomputeFacing(p);
        // The look is renewed every frame: the solvers drop a target that is not renewed, and the draw clears
        // its eye targets after each frame.
        if (p.lookOn != 0 && human != nullptr && human->m_motion != nullptr) {
            Motion::HumanMotion* motion = human->m_motion;
            motion->SetLookSolvers(false);
            for (Motion::ILookSolver* solver : motion->lookSolvers)
                if (solver != nullptr) solver->SetTarget(p.lookPoint);
            human->SetMotionBlendValue(p.blendKind, ccc_participants::kLookBlendValue);
        }
        ccc_participants::HandDrawLook(human, p);
        if (p.settled != 0) continue;
        if (p.elapsed < 0.5f && p.turnMode == 6) ccc_participants::StartTurnChip(entity, p);
        p.elapsed += step;
        const uint16_t current = uint16_t(entity->GetAngle());
        if (p.elapsed > 120.0f) {
            p.settled = 1;
            if (p.turnMode == 1 || p.turnMode == 2) entity->SetAngle(p.heading);
            continue;
        }
        switch (p.turnMode) {
        case 5: p.settled = 1; break;
        case 1:
        case 2:
            if (p.blendKind == 3) {
                entity->SetAngle(p.heading);
                p.settled = 1;
            } else {
                const uint16_t next = TurnToward(current, uint16_t(p.heading), ccc_participants::kParticipantTurnStep);
                entity->SetAngle(next);
                if (next == uint16_t(p.heading)) p.settled = 1;
            }
            break;
        case 3:
            if (p.elapsed > 30.0f || p.blendKind == 3) p.settled = 1;
            break;
        case 6: {
            // The turn chip turns the person; the heading follows it, and the turn is over once the chip is.
            p.heading = current;
            if (p.elapsed >= 0.5f && (human == nullptr || human->GetControllerChipKind() != AIChip_Turn::kKind)) p.settled = 1;
            break;
        }
        default: break;
        }
    }
}

void CCCC::CreateTalkCamera() {
    if (talkCameraId != -1) return;
    CActionCameraManager* cameras = g_pActionCameraManager;
    if (cameras == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    auto* camera = new CMsgCamera();
    vqd::heap_pop_category();
    if (camera == nullptr) return;
    camera->SetNameAndRegister("CMsgCamera");
    const uint32_t id = cameras->AddCamera(camera);
    if (id == kCameraIdFailure) {
        // Refused: the camera is still ours; the talk runs without one.
        delete camera;
        return;
    }
    talkCameraId = int32_t(id);
    talkCamera = camera;
    cameraBeforeTalk = cameras->GetCurrentCameraId();
    if (CCameraBase* current = cameras->GetCurrentCamera(); current != nullptr && current != camera) {
        camera->SetEye(current->GetEye());
        camera->SetTarget(current->GetTarget());
        camera->SetFovAngle16(current->GetFovAngle16());
    }
}

void CCCC::RemoveTalkCamera() {
    if (talkCameraId == -1) return;
    if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(talkCameraId, cameraRemoveMode != 0 ? 0 : 1, 0);
    talkCameraId = -1;
    talkCamera = nullptr;
}

void CCCC::GetTalkCameraTarget(float out[4]) const {
    static constexpr float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(out, talkCamera != nullptr ? talkCamera->GetTarget() : kNone, 16);
}

void CCCC::GetTalkCameraEye(float out[4]) const {
    static constexpr float kNone[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    std::memcpy(out, talkCamera != nullptr ? talkCamera->GetEye() : kNone, 16);
}

void CCCC::SaveFreeCamera() {
    CCameraBase* free = g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindFreeCamera() : nullptr;
    if (free == nullptr) return;
    std::memcpy(savedCameraTarget, free->GetTarget(), sizeof savedCameraTarget);
    std::memcpy(savedCameraEye, free->GetEye(), sizeof savedCameraEye);
    savedCameraFov = free->GetFovAngle16();
}

void CCCC::RestoreFreeCamera() {
    CCameraBase* free = g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindFreeCamera() : nullptr;
    if (free == nullptr) return;
    free->SetTarget(savedCameraTarget);
    free->SetEye(savedCameraEye);
    free->SetFovAngle16(savedCameraFov);
}

CMsgCamera* CreateConversationTalkCamera() {
    CCCC* c = GetCCCC();
    if (c == nullptr) return nullptr;
    c->CreateTalkCamera();
    return c->talkCamera;
}

void CCCC::FlushParticipantTalkModules() {
    for (int32_t i = 0; i < participantCount; ++i)
        if (auto* module = FindEntityModule<TalkModule>(FindTalkEntity(participants[i].entityId), kTalkModuleName)) module->Flush();
}

bool CCCC::AreParticipantsReady() const {
    // Only a running talk's player waits on this, and the participants and the talk record go with the talk.
    if (talkPlayer == nullptr) return true;
    for (int32_t i = 0; i < participantCount; ++i) {
        auto* human = dynamic_cast<Human*>(FindTalkEntity(participants[i].entityId));
        if (human != nullptr && human->m_humanDraw != nullptr && human->m_humanDraw->m_state < CHumanDraw::kReady) return false;
    }
    // A person a talk gesture is played on needs that gesture's motion set in memory first.
    const SMsgTalkAttr* attrs = talkRecord != nullptr ? talkRecord->Attrs() : nullptr;
    MotionManager* motions = MotionManager::Get();
    CFileMotionSet* sets = motions != nullptr ? motions->GetActionSetFile() : nullptr;
    for (int32_t i = 0; attrs != nullptr && sets != nullptr && i < talkRecord->attrCount; ++i) {
        if (attrs[i].code != 41) continue;
        uint16_t nameIndex;
        int32_t who;
        std::memcpy(&nameIndex, attrs[i].payload, 2);
        std::memcpy(&who, attrs[i].payload + 4, 4);
        if (dynamic_cast<Human*>(FindTalkEntity(who)) == nullptr) continue;
        const char* name = GetTalkImageName(NodeImage(talkEntry), nameIndex);
        const int32_t id = name != nullptr ? sets->FindByName(name) : 0;
        if (id != 0 && motions->IsMotionSetResident(id) == 0) return false;
    }
    return true;
}

void CCCC::PrepareTalkEntity(Entity* entity) {
    auto* human = dynamic_cast<Human*>(entity);
    if (human == nullptr || human->m_humanDraw == nullptr || IsMissionFlagBit30() == 0) return;
    // Loose weapons and props at the person's feet would stand in the talk: they go.
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
    if (arms == nullptr) return;
    EntityVec4 root{};
    human->GetRootPoint(&root);
    ArmsBox box;
    box.centre[0] = root.x;
    box.centre[1] = root.y;
    box.centre[2] = root.z;
    box.half[0] = box.half[2] = 0.7f;
    box.half[1] = 1.5f;
    std::vector<reactive_object*> found;
    arms->CollectInBox(&found, box, 1);
    for (reactive_object* object : found) {
        EntityVec4 at{};
        object->GetPosition(&at);
        const float dx = at.x - root.x, dz = at.z - root.z;
        if (dx * dx + dz * dz <= 0.49f) arms->DeleteEntity(object);
    }
}

void CCCC::PrepareAllParticipants() {
    for (int32_t i = 0; i < participantCount; ++i) PrepareTalkEntity(FindTalkEntity(participants[i].entityId));
}

void CCCC::PlaceTalkEntity(Entity* entity, const float point[4], int32_t heading, int32_t groundSnap, int32_t nearSnap,
                           int32_t viaMotion) {
    if (entity == nullptr) return;
    const EntityVec4 at{point[0], point[1], point[2], 1.0f};
    auto* human = dynamic_cast<Human*>(entity);
    if (groundSnap != 0) {
        const EntityVec4 ground = TalkGroundBelow(at);
        if (human != nullptr && human->m_motion != nullptr) ccc_participants::SetPrecise(human, ground);
        else entity->SetPosition(ground);
    } else if (nearSnap != 0) {
        // A point a hair above or below the ground is put on it; one clearly off the ground stays.
        const EntityVec4 ground = TalkGroundBelow(at);
        entity->SetPosition(std::fabs(ground.y - at.y) < 0.03f ? ground : at);
    } else {
        entity->SetPosition(at);
    }
    if (viaMotion != 0 && human != nullptr && human->m_motion != nullptr && g_HumanMotionServices.placeMotion != nullptr) {
        EntityVec4 now{};
        human->GetPosition(&now);
        const float p[4] = {now.x, now.y, now.z, 1.0f};
        g_HumanMotionServices.placeMotion(human->m_motion, p, heading & 0xFFFF);
    }
    entity->SetAngle(heading & 0xFFFF);
    PrepareTalkEntity(entity);
}

EntityVec4 CCCC::MoveTalkEntityChecked(Entity* entity, const EntityVec4& point, uint32_t mask) {
    if (entity == nullptr) return point;
    EntityVec4 from{};
    entity->GetPosition(&from);
    const Brix::vec4 a{from.x, from.y + 0.5f, from.z, 1.0f};
    const Brix::vec4 b{point.x, point.y + 0.5f, point.z, 1.0f};
    uint8_t hit = 0;
    const Brix::vec4 r = CheckLineCollision(&hit, a, b, mask, nullptr);
    const EntityVec4 result = hit != 0 ? TalkGroundBelow(EntityVec4{r.x, r.y, r.z, 1.0f}) : point;
    entity->SetPosition(result);
    return result;
}

// ---- the talk-area callbacks of a staged street talk

namespace {
// The crowd spot of the staged fight now running; it is removed when the fight ends, or cleared here when the
// interest manager deletes it first.
DynamicCrowdSpot* g_talkFightCrowd = nullptr;

void TalkFightCrowdGone(void*) { g_talkFightCrowd = nullptr; }

// Without this a spot stays in its refill state for the manager's life and keeps drawing walkers to a fight
// long over.
void EndTalkFightCrowd(CActInterestManager* interests) {
    if (g_talkFightCrowd == nullptr) return;
    if (interests == nullptr) interests = dynamic_cast<CActInterestManager*>(GetActionById(kInterestManagerActionId));
    if (interests != nullptr) interests->RemoveDynamicCrowd(g_talkFightCrowd);
    g_talkFightCrowd = nullptr;
}
}  // namespace

void TalkAreaPlacementCallback(CCCC* owner, Entity* player, Entity* speaker) {
    auto* ranges = dynamic_cast<CActSeamlessEncountSafetyRangeManager*>(GetActionById(34));
    if (ranges != nullptr && player != nullptr && speaker != nullptr) {
        EntityVec4 pp{}, sp{};
        player->GetPosition(&pp);
        speaker->GetPosition(&sp);
        EntityVec4 nearest{};
        SeamlessEncountSafetyRange* area = ranges->FindRangeContaining(pp) == nullptr && ranges->FindRangeContaining(sp) == nullptr
                                               ? ranges->FindNearestRange(&nearest, pp)
                                               : nullptr;
        if (area != nullptr) {
            // Both are brought into the area, 0.35 inside its border, and stood on its ground.
            for (Entity* e : {player, speaker}) {
                EntityVec4 at{}, push{};
                e->GetPosition(&at);
                area->PushInside(&push, at, 0.35f);
                const EntityVec4 above{at.x + push.x, at.y + push.y + 1.0f, at.z + push.z, 1.0f};
                e->SetPosition(TalkGroundBelow(above));
            }
            speaker->SetFlags(speaker->GetFlags() | 0x80000000u);
        }
    }
    if (owner != nullptr)
        for (TalkCallback& cb : owner->placeCallbacks) cb.function = nullptr;
    SwitchTalkStalkers(true, nullptr);
    // Followers still walking the street join the watchers of the staged fight.
    auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId));
    auto* wanderers = GetWandererManager();
    if (stalkers != nullptr && wanderers != nullptr)
        for (int32_t id : stalkers->stalkerIds) {
            auto* human = id != -1 ? dynamic_cast<Human*>(FindTalkEntity(id)) : nullptr;
            if (human != nullptr && (human->m_managerLinks.links[0].list_number() != HumanListLink::kNoList ||
                                     human->m_managerLinks.links[1].list_number() != HumanListLink::kNoList))
                wanderers->MoveWanderer(human, 8);
        }
    // The fight draws onlookers: a crowd spot of three rings gathers round the player where he now stands.
    if (auto* interests = dynamic_cast<CActInterestManager*>(GetActionById(kInterestManagerActionId)); interests != nullptr && player != nullptr) {
        EntityVec4 at{};
        player->GetPosition(&at);
        EndTalkFightCrowd(interests);
        g_talkFightCrowd = interests->AddDynamicCrowd(at, 3);
        if (g_talkFightCrowd != nullptr) g_talkFightCrowd->AddDestroyCallback(&TalkFightCrowdGone, nullptr);
    }
}

void TalkAreaClearingCallback(CCCC* owner, Entity*, Entity*) {
    // Loose weapons and props of the area go before the staged fight begins.
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->ClearObjectsInArea(1);
    if (owner != nullptr)
        for (TalkCallback& cb : owner->sceneCallbacks) cb.function = nullptr;
}

void TalkAreaEndCallback(CCCC* owner, Entity*, Entity*) {
    EndTalkFightCrowd(nullptr);
    SwitchTalkStalkers(true, nullptr);
    if (owner != nullptr)
        for (TalkCallback& cb : owner->placeCallbacks) cb.function = nullptr;
}

void SwitchTalkStalkers(bool on, const Entity* except) {
    auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId));
    if (stalkers == nullptr) return;
    for (int32_t id : stalkers->stalkerIds) {
        Entity* e = id != -1 ? FindTalkEntity(id) : nullptr;
        if (e != nullptr && e != except) e->SetHidden(on ? 1 : 0);
    }
}

bool CCCC::AddTalkCallback(TalkCallback* list, void (*function)(CCCC*, Entity*, Entity*)) {
    for (int32_t i = 0; i < kTalkCallbackSlots; ++i)
        if (list[i].function == nullptr) {
            list[i].function = function;
            return true;
        }
    return false;
}
