/*
 * Gives reaction code one access point to a human's motion, collision, gait, placement data and
 * the player, behind a ReactBody object that can be swapped at run time. Requests take two routes:
 * queued commands, steering, walk values and parts motions go through the human's MotionModule,
 * looked up anew on each call, while play rate, heading, warps and collision settings act directly
 * on human->m_motion. When the human, its module or its motion is absent, those setters do nothing
 * and the queries return a fallback such as false, 0 or -1. The remaining methods forward to
 * global managers, mostly testing for null first, so callers need few checks of their own.
 */
#include "src/wanderer/react_body.h"

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/shared_mode_word.h"
#include "src/action/sound_helpers.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/msg/ccc.h"
#include "src/msg/passerby_chatter.h"
#include "src/msg/talk_state.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/game_data.h"
#include "src/util/collision_query.h"
#include "src/util/pad_vibration.h"
#include "src/entity/translator.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/area_wall.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/wanderer.h"

namespace {

// Serves every call until SetReactBody installs another body, and again once that is reset to
// null.
ReactBody g_reactDefaultBody;
// Null means "use the default body". The pointer is only borrowed: nothing here deletes it, so
// whoever installs a body must keep it alive until it is replaced.
ReactBody* g_reactBody = nullptr;

// The name key is computed on the first call with a human and then reused. The dynamic_cast also
// turns a missing module into null, so callers need just one null test for no human, no module or
// a module of another type.
MotionModule* ReactModuleOf(Human* human) {
    if (human == nullptr) return nullptr;
    static const NameKey kModuleKey = NameKeyOf(kMotionModuleName);
    return dynamic_cast<MotionModule*>(human->FindModule(kModuleKey));
}

// Builds a point for the collision queries: w is forced to 1 and the w of the source is dropped.
Brix::vec4 ReactToVec(const EntityVec4& v) {
    Brix::vec4 out{};
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    out.w = 1.0f;
    return out;
}

}  // namespace

// Looks the pointer up on each call, so a reference kept from an earlier call still names the old
// body after SetReactBody.
ReactBody& GetReactBody() { return g_reactBody != nullptr ? *g_reactBody : g_reactDefaultBody; }
void SetReactBody(ReactBody* body) { g_reactBody = body; }

// Returns 0 when there is no motion to ask, which HasMotion counts as no motion.
int32_t ReactBody::CurrentMotion(Human* human) {
    return human != nullptr && human->m_motion != nullptr ? human->m_motion->GetMotionId() : 0;
}
// Tests the number only: any positive id passes, without a look at the motion data or at what the
// human is playing.
bool ReactBody::HasMotion(Human* human, int32_t motion) { return human != nullptr && motion > 0; }
// Hands back what the module returned for the command, or -1 without a module.
// StatusCommandPending refuses negative ids, so the -1 can be passed on to it and reads as "not
// pending".
int32_t ReactBody::QueueMotion(Human* human, int32_t motion, bool forced) {
    MotionModule* module = ReactModuleOf(human);
    return module != nullptr ? module->PushMotion(motion, forced ? 1 : 0) : -1;
}
// Any nonzero motion counts here, whereas ActionSetMotion accepts positive ones only.
bool ReactBody::HasSetMotion(Human* human, int32_t entry) {
    return human != nullptr && human->m_motion != nullptr && human->m_motion->GetActionSetMotion(entry) != 0;
}
// Takes an action-set entry, not a motion id; QueueMotion is the one for motion ids.
int32_t ReactBody::QueueSetMotion(Human* human, int32_t entry, bool immediate) {
    MotionModule* module = ReactModuleOf(human);
    return module != nullptr ? module->PushMotionIfAvailable(entry, immediate ? 1 : 0) : -1;
}
int32_t ReactBody::QueueIdle(Human* human, int32_t motion) {
    MotionModule* module = ReactModuleOf(human);
    return module != nullptr ? module->PushIdle(motion, 0) : -1;
}
int32_t ReactBody::QueueStatus(Human* human, int32_t status) {
    MotionModule* module = ReactModuleOf(human);
    return module != nullptr ? module->PushStatus(status) : -1;
}
int32_t ReactBody::CommandState(Human* human, int32_t id) {
    MotionModule* module = ReactModuleOf(human);
    return module != nullptr ? module->GetCommandState(id) : -1;
}
// Status commands are the module's move commands (walking, facing); a motion or idle command of the same
// chip never holds a status back.
bool ReactBody::StatusCommandPending(Human* human, int32_t id) {
    // The id is tested before the lookup, so -1 from a failed queue call never reaches
    // FindCommand. Both kind and state must match: a running idle command gives false, and so does
    // a move command that is neither queued nor running.
    MotionModule* module = ReactModuleOf(human);
    const MotionModule::CommandStatus* c = module != nullptr && id >= 0 ? module->FindCommand(id) : nullptr;
    return c != nullptr && c->kind == MotionModule::kMove &&
           (c->state == MotionModule::kQueued || c->state == MotionModule::kRunning);
}
// The main layer's status bits 0xC000 (wrapped or standing at its end); without a motion every motion counts
// as played out.
bool ReactBody::MotionEnded(Human* human) {
    // Absence answers true here, unlike the other yes/no queries, so a caller waiting for the end
    // of a motion is not held up by a human that has none.
    return human == nullptr || human->m_motion == nullptr || human->m_motion->MayBeLeft();
}
bool ReactBody::SecondLayerActive(Human* human) {
    return human != nullptr && human->m_motion != nullptr && human->m_motion->IsSecondLayerActive();
}
void ReactBody::SetPlayRate(Human* human, float rate) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetPlaySpeed(rate);
}
// Folds zero and negative results into -1, so callers can test for one failure value.
int32_t ReactBody::ActionSetMotion(Human* human, int32_t entry) {
    if (human == nullptr || human->m_motion == nullptr) return -1;
    const int32_t motion = human->m_motion->GetActionSetMotion(entry);
    return motion > 0 ? motion : -1;
}
// Sets the target and the speed together; w is 1 because the target is a point.
void ReactBody::SteerTo(Human* human, float speed, const EntityVec4& point) {
    MotionModule* module = ReactModuleOf(human);
    if (module == nullptr) return;
    const float p[4] = {point.x, point.y, point.z, 1.0f};
    module->SetTargetPosition(p);
    module->SetMoveSpeed(speed);
}
void ReactBody::ForceMoveSpeed(Human* human, float speed) {
    if (MotionModule* module = ReactModuleOf(human)) module->SetMoveSpeedForced(speed);
}

void ReactBody::SetWalkValues(Human* human, int32_t valueA, int32_t valueB, int32_t keepFullSpeed) {
    if (MotionModule* module = ReactModuleOf(human)) module->SetWalkValues(valueA, valueB, keepFullSpeed);
}
// Changes value B alone by reading the module's present turn mode and writing it back as value A.
// Passing a constant there would overwrite the turn mode set earlier through SetWalkValues.
void ReactBody::SetWalkValueB(Human* human, int32_t valueB, int32_t keepFullSpeed) {
    MotionModule* module = ReactModuleOf(human);
    if (module != nullptr) module->SetWalkValues(module->Move().turnMode, valueB, keepFullSpeed);
}
// Angles are 16-bit, 0x10000 to a full turn, and the mask wraps the sum in both directions:
// heading 0xF000 plus 0x2000 gives 0x1000, and heading 0x1000 minus 0x2000 gives 0xF000.
int32_t ReactBody::QueueFacing(Human* human, int32_t angle) {
    MotionModule* module = ReactModuleOf(human);
    // The chips give the turn as an angle from the present heading; the module's facing command takes the
    // heading to end on.
    return module != nullptr ? module->PushStatusFacing((human->GetAngle() + angle) & 0xFFFF, 1) : -1;
}

// The motion collision's settings: kind, radius, group and its flag word (bit 31 on, 0x20000000 held).
void ReactBody::SaveCollision(Human* human, ReactCollisionRecord* out) {
    *out = ReactCollisionRecord{};
    // The record was reset just above, so without a motion the caller gets default values and not
    // leftovers from an earlier save.
    if (human == nullptr || human->m_motion == nullptr) return;
    const Motion::Collision& c = human->m_motion->collision;
    out->kind = c.Kind();
    out->size = c.Radius();
    out->group = c.Group();
    out->flags = c.Flags();
}
// Counterpart of SaveCollision. Of the saved flag word only the no-gravity and enabled bits are
// written back; other bits in it are ignored. A record saved without a motion holds defaults, and
// restoring it onto a human that has one by then writes those defaults.
void ReactBody::RestoreCollision(Human* human, const ReactCollisionRecord& record) {
    if (human == nullptr || human->m_motion == nullptr) return;
    Motion::Collision& c = human->m_motion->collision;
    c.SetKind(record.kind);
    c.SetRadius(record.size);
    // The setter takes 16 bits, so the group is narrowed from the record's field.
    c.SetGroup(uint16_t(record.group));
    c.SetNoGravity((record.flags & Motion::kCollisionNoGravity) != 0);
    c.SetEnabled((record.flags & Motion::kCollisionEnabled) != 0);
}
bool ReactBody::CollisionOn(Human* human) {
    return human != nullptr && human->m_motion != nullptr && human->m_motion->collision.IsEnabled();
}
void ReactBody::SetCollisionOn(Human* human, bool on) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->collision.SetEnabled(on);
}
void ReactBody::SetCollisionGroup(Human* human, uint16_t group) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->collision.SetGroup(group);
}
// The hold bit 0x20000000 of the motion collision: while set, the motion's velocity does not move the body.
void ReactBody::ClearCollisionHoldBit(Human* human) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->collision.SetNoGravity(false);
}
bool ReactBody::CollisionHoldBit(Human* human) {
    return human != nullptr && human->m_motion != nullptr && human->m_motion->collision.HasNoGravity();
}
void ReactBody::SetupCollision(Human* human, uint32_t kind, float size, uint16_t group, bool flag) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetupCollision(kind, size, group, flag);
}
void ReactBody::SetCollisionMask(Human* human, uint32_t mask) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->collision.SetMask(mask);
}
void ReactBody::SetCollisionKind(Human* human, uint32_t kind) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->collision.SetKind(kind);
}
// Goes back to the state the module itself keeps, independent of a ReactCollisionRecord taken by
// SaveCollision.
void ReactBody::ResetModuleCollision(Human* human) {
    if (MotionModule* module = ReactModuleOf(human)) module->RestoreCollisionState();
}
void ReactBody::SetGroundCollision(Human* human, bool on) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetGroundCollision(on);
}
void ReactBody::SetGroundHeight(Human* human, float y) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetGroundHeight(y);
}

// Moves the body by an offset from where it stands, hence w = 0; WarpTo takes a position and uses
// w = 1.
void ReactBody::Displace(Human* human, const EntityVec4& v) {
    if (human == nullptr || human->m_motion == nullptr) return;
    const float d[4] = {v.x, v.y, v.z, 0.0f};
    human->m_motion->AddWorldDisplacement(d);
}
// Turns the motion directly by a relative amount, with no command queued. QueueFacing is the
// queued way, and SetHeading sets an absolute heading.
void ReactBody::AddHeading(Human* human, int32_t delta) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->Turn(delta);
}
void ReactBody::SetMoveSpeedFactor(Human* human, float factor) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->moveSpeedFactor = factor;
}
void ReactBody::WarpTo(Human* human, const EntityVec4& p) {
    if (human == nullptr || human->m_motion == nullptr) return;
    const float q[4] = {p.x, p.y, p.z, 1.0f};
    human->m_motion->Warp(q);
}
void ReactBody::SetHeading(Human* human, int32_t heading) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetHeading(heading);
}
void ReactBody::GetMotionMove(Human* human, EntityVec4* velocity, EntityVec4* move) {
    *velocity = EntityVec4{};
    *move = EntityVec4{};
    // Both outputs are already cleared, so a human without a motion reads as not moving.
    if (human == nullptr || human->m_motion == nullptr) return;
    const float* v = human->m_motion->GetMoveVector();
    move->x = v[0];
    move->y = v[1];
    move->z = v[2];
}

bool ReactBody::PartsMotionPlaying(Human* human, int32_t motion) {
    return human != nullptr && human->m_motion != nullptr && human->m_motion->IsPartsMotionPlaying(motion);
}
void ReactBody::RequestPartsMotion(Human* human, int32_t motion, int32_t value, int32_t) {
    if (MotionModule* module = ReactModuleOf(human)) module->PlayPartsMotion(motion, uint32_t(value), 0);
}
void ReactBody::StopPartsMotion(Human* human) {
    if (MotionModule* module = ReactModuleOf(human)) module->ResetPartsMotion();
}

// The motion's length from the motion manager's resources (1.0 while its data is not in memory); 0 without a
// motion manager or property file, which the chips read as "no motion to measure".
float ReactBody::MotionLength(int32_t motion) {
    // The property file maps the motion id to the value GetMotionLength expects, so the id must
    // not be passed to it directly. A null manager leaves the file null too, which lets the one
    // test below cover both.
    MotionManager* manager = MotionManager::Get();
    const CFileMotionProperty* file = manager != nullptr ? manager->GetPropertyFile() : nullptr;
    if (file == nullptr || motion <= 0) return 0.0f;
    return manager->GetMotionLength(int32_t(file->GetValue(motion)));
}
// Where the motion's root bone stands at a time, sampled on the root bank; the origin when it cannot be sampled.
EntityVec4 ReactBody::SampleRoot(int32_t motion, float time) {
    // The pose is read only after SampleRootPose reports success; the test order also keeps a null
    // manager or a motion id of 0 or less from reaching the call.
    MotionManager* manager = MotionManager::Get();
    MotionManager::RootPose pose;
    if (manager == nullptr || motion <= 0 || !manager->SampleRootPose(&pose, motion, time)) return EntityVec4{};
    return EntityVec4{pose.translation[0], pose.translation[1], pose.translation[2], 1.0f};
}
// Group 0's step: 1.0 a frame at normal speed, less while the game runs slowed.
float ReactBody::FrameTime() { return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f; }

// Yes/no form of LineHit: the position returned by the query is dropped.
bool ReactBody::RayHits(const EntityVec4& from, const EntityVec4& to, uint32_t mask) {
    uint8_t hit = 0;
    CheckLineCollision(&hit, ReactToVec(from), ReactToVec(to), mask, nullptr);
    return hit != 0;
}
// The out point is written whether or not something was hit, so callers must go by the return
// value before using it.
bool ReactBody::LineHit(const EntityVec4& from, const EntityVec4& to, uint32_t mask, EntityVec4* out) {
    uint8_t hit = 0;
    const Brix::vec4 p = CheckLineCollision(&hit, ReactToVec(from), ReactToVec(to), mask, nullptr);
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
    out->w = 1.0f;
    return hit != 0;
}

Entity* ReactBody::Player() { return GetWandererPlayerCache().player; }
// The gait tests read the fighter's neutral mode: 1 walking, 4 walking fast, 5 running, 7 sprinting (the last
// two also while their own mode byte is set). Anything that is no fighter has no gait to test.
bool ReactBody::LocomotionKind(Entity* fighter, int32_t kind) {
    // A null entity also ends here, since dynamic_cast of null gives null.
    auto* human = dynamic_cast<Human*>(fighter);
    if (human == nullptr || human->IsFighter() == 0) return false;
    using GaitTest = int32_t (Fighter::*)() const;
    struct GaitRow {
        int32_t kind;
        GaitTest test;
    };
    // Pairs each gait number with its test. A number that is not listed, such as 2, falls through
    // the loop and gives false.
    static constexpr GaitRow kGaits[] = {
        {1, &Fighter::IsNeutralMode1},
        {4, &Fighter::IsNeutralMode4},
        {5, &Fighter::IsNeutralMode5},
        {7, &Fighter::IsNeutralMode7},
    };
    // The static_cast is valid only because IsFighter was tested above; keep that test ahead of
    // it.
    const auto* f = static_cast<const Fighter*>(human);
    for (const GaitRow& row : kGaits)
        if (row.kind == kind) return (f->*row.test)() != 0;
    return false;
}
// -1 means there is no human player, while a player without a motion gives 0 through
// CurrentMotion.
int32_t ReactBody::PlayerMotion() {
    auto* player = dynamic_cast<Human*>(Player());
    return player != nullptr ? CurrentMotion(player) : -1;
}
// Goes by the chip name in the human's placement data, not by the chip running now. The match is
// exact, including case, and a human without that text gives false.
bool ReactBody::PlacedChipIsIdle(Human* human) {
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(human, &size);
    const char* chip = ReadPlacementText(payload, size, kWandererPayloadCommand);
    return chip != nullptr && std::strcmp(chip, "Idle") == 0;
}
// The leading :: is needed: inside the class the plain name would find this method instead of the
// global word.
int32_t ReactBody::SharedModeWord() { return int32_t(::SharedModeWord); }
void ReactBody::PlayBumpVoice(Human* human, int32_t strength) { PlayPedestrianBumpVoice(human, strength); }
void ReactBody::ShowChatter(Human* human) { ShowPasserbyChatter(human); }
void ReactBody::CountKnockDown() { CountPasserbyKnockDown(); }
void ReactBody::RequestVibration(int32_t pattern) { RequestPadVibration(pattern, 2, 1, 0, 0); }
// The object must be one of the arms-dispose action's objects; its holder is the fighter in the slot it keeps.
Entity* ReactBody::ArmsHolder(Entity* object, bool* listed) {
    *listed = false;
    // The two results must be read together: listed false means the object is not one of the
    // action's, while listed true with a null return means it is but no fighter can be named as
    // its holder.
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr || object == nullptr) return nullptr;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* o = arms->GetObject(i);
        if (o != object) continue;
        *listed = true;
        // A negative slot stands for no holder. For an object with slot -1 the function returns
        // null with listed set to true, and GetFighter is not called.
        CActionFighterManager* fighters = GetFighterManager();
        return fighters != nullptr && o->HolderFighterSlot() >= 0 ? fighters->GetFighter(o->HolderFighterSlot()) : nullptr;
    }
    return nullptr;
}
// A conversation runs while the talk state holds a message player.
bool ReactBody::ConversationActive() { return GetTalkState().msgPlay != nullptr; }
// The human is a participant of the running conversation under its entity id, or as the player (talk id 0)
// or the speaker (talk id 1).
bool ReactBody::TalkParticipant(Human* human) { return human != nullptr && IsCurrentTalkParticipantEntity(human->GetId()); }
// A nonzero m_areaWallTestsOff switches the test off, so every human then counts as outside,
// wherever he stands.
bool ReactBody::InCutArea(Human* human) {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    if (human == nullptr || manager == nullptr || manager->m_areaWallTestsOff != 0) return false;
    EntityVec4 p;
    human->GetPosition(&p);
    return GetAreaWalls().IsInsideCore(p, true) != 0;
}
int32_t ReactBody::CharacterKind(Human* human) { return Human::GetVoiceKind(human); }
// A nonzero value on the human wins over the placement data. Zero means "not set", so it cannot be
// used to override a placed value: with 0 on the human and 3 in the payload byte the result is 3.
int32_t ReactBody::BumpResistance(Human* human) {
    if (human != nullptr && human->m_bumpResistance != 0) return human->m_bumpResistance;
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(human, &size);
    // The size must be greater than the offset for the byte to lie inside the payload; a shorter
    // or missing payload gives 0.
    if (payload == nullptr || size <= kWandererPayloadGroupKind) return 0;
    return payload[kWandererPayloadGroupKind];
}
