#include "src/fighter/fighter.h"
#include "src/human_render.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/collision/world_queries.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity.h"
#include "src/fighter/fighter_lines.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/motion/entity_motion.h"
#include "src/motion/fighter_motion.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/player_loadout.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_item.h"
#include "src/item_inventory.h"
#include "src/fighter/grab_table.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/motion/file_motion_property.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/stage/stage_action.h"
#include "src/util/collision_query.h"

namespace {
namespace fighter_core {

constexpr const char* kModulesRemovedOnRelease[] = {"HumanBodyWet", "HumanBodyOil", "HumanConfettiForceGen"};
constexpr uint32_t kWeaponHoldingStyle = 8192;  // the battle style a protagonist takes up a starting object in
constexpr float kStartingObjectLift = 0.1f;
constexpr float kHighGroundHeight = 2.5f;  // above the street of the district stage
constexpr float kPlacementDropLength = 100.0f;  // how far below a restored placement the ground is sought

void DeleteModule(Fighter* fighter, const char* name) {
    if (EntityModule* m = fighter->RemoveModuleByName(name)) delete m;
}

bool SegmentBlockedInWorld(const float from[4], const float to[4], uint32_t collisionClass) {
    ct::segment s{};
    const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(length2 > 0.0f)) return false;
    const float length = std::sqrt(length2);
    s.start = ct::vec4{from[0], from[1], from[2], 0.0f};
    s.direction = ct::vec4{d[0] / length, d[1] / length, d[2] / length, 0.0f};
    s.end = ct::vec4{to[0], to[1], to[2], length};
    ct::hit_result hit{};
    return ct::segment_cast(&hit, s, 1u << (collisionClass & 31)) != 0;
}

FighterLineQuery g_lineQuery = &SegmentBlockedInWorld;

// A fighter is one of the live humans, which are prepared and drawn every frame (it leaves the list with
// the human's destruction).
void JoinLiveHumans(Human* human) {
    if (human->m_liveListed) return;
    human->m_prevLive = LiveHumanList.last;
    human->m_nextLive = nullptr;
    if (LiveHumanList.last != nullptr)
        LiveHumanList.last->m_nextLive = human;
    else
        LiveHumanList.first = human;
    LiveHumanList.last = human;
    ++LiveHumanList.count;
    human->m_liveListed = true;
}

// The record's model name: it fills the key's 30 name bytes without a terminator when it is 30 characters long.
std::array<char, kNameKeyNameBytes + 1> ModelName(const FighterSpawnRecord& record) {
    std::array<char, kNameKeyNameBytes + 1> name{};
    std::memcpy(name.data(), record.modelKey + 2, kNameKeyNameBytes);
    return name;
}

}  // namespace fighter_core
}  // namespace

FighterLineQuery SetFighterLineQuery(FighterLineQuery query) {
    const FighterLineQuery before = fighter_core::g_lineQuery;
    fighter_core::g_lineQuery = query != nullptr ? query : &fighter_core::SegmentBlockedInWorld;
    return before;
}

bool IsFighterLineBlocked(const float from[4], const float to[4], uint32_t collisionClass) {
    return fighter_core::g_lineQuery(from, to, collisionClass);
}

void FighterStatusRecord::Reset(uint16_t baseHp) {
    *this = FighterStatusRecord{};
    hp = baseHp;
    maxHp = baseHp;
    chaseStamina = baseHp;
    chaseStaminaMax = baseHp;
}

// The human stands at the record's place and is drawn with the record's model at the record's height (an
// anonymous person to the draw).
Fighter::Fighter(const FighterSpawnRecord& record, CActionFighterManager* owner) : manager(owner) {
    m_position.x = record.position[0];
    m_position.y = record.position[1];
    m_position.z = record.position[2];
    m_position.w = record.position[3];
    m_angle = record.heading;
    fighter_core::JoinLiveHumans(this);
    CreateDrawByName(fighter_core::ModelName(record).data(), 0, record.height, -1);

    attributeFlags = record.baseFlags;
    entityNumber = record.entityNumber;
    spawnRecord = record;
    slot = record.slot;
    role = record.role;
    ClearInputHistory();
    InstallArmsCallbacks();
    if (record.flags & kSpawnBattleFlag27) battleFlags |= 1u << 27;
    if (manager != nullptr && slot < kFighterSlots) manager->fighters[slot] = this;
    const size_t n = strnlen(record.displayName, sizeof record.displayName);
    std::memcpy(name, record.displayName, n < sizeof name - 1 ? n : sizeof name - 1);

    if (auto* module = new (std::nothrow) CHActInterfaceFighter(this)) {
        uint8_t key[32];
        AttachEntityModule(this, key, kHActInterfaceFighterName, module);
    }
}

Fighter::~Fighter() {
    DestroyInputListener();
    fighter_core::DeleteModule(this, kHActInterfaceFighterName);
    if (manager != nullptr && slot < kFighterSlots && manager->fighters[slot] == this) manager->fighters[slot] = nullptr;
}

void Fighter::OnSetup() {
    // The fighter's own culling node (a subclass may have made its own), then the human's set-up: its
    // motion and its render nodes.
    AttachOwnHumanGeometry<FighterGeometry>(this);
    Human::OnSetup();
    ownStatus.Reset(spawnRecord.baseValueA);
    status = &ownStatus;
    ClearInputHistory();
    ReturnToNeutral(1);
    if (IsChasing()) stateFlags |= kStateFlagChasingAtSetup;
    SpawnStartingObject();
    SetupVoice();
    ApplySetupIdleMotion();
    stepValue = spawnRecord.baseValueB;
    BuildBodyPoints();
    // A fighter set up on the district's rooftops in a mission battle is on high ground (the frame step
    // drops the flag once it leaves the rooftop quarter).
    EntityVec4 at;
    GetPosition(&at);
    if ((g_pMissionManager == nullptr || IsMissionFlagBit30() != 0) && GetCurrentStageId() == ST_HAZURO &&
        at.y > fighter_core::kHighGroundHeight)
        attributeFlags |= 1u << 13;
    AttachWaterSurfaceGenerator();  // splashes where the stage has water
    if (status->hp == 0) {
        status->hp = 1;
        stateFlags &= ~(kStateFlagDead | kStateFlagKnockedOut);
    }
    setupDone = 1;
}

void Fighter::SpawnStartingObject() {
    const size_t length = strnlen(spawnRecord.subName, sizeof spawnRecord.subName);
    if (length == 0) return;
    // The protagonist takes up the object in the style that holds weapons.
    if (IsProtagonist()) SetPlayerBattleStyle(fighter_core::kWeaponHoldingStyle);
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return;
    char model[sizeof spawnRecord.subName + 1] = {};
    std::memcpy(model, spawnRecord.subName, length);
    uint8_t key[16];
    MakeUpperNameKey16(model, key);
    EntityVec4 at;
    GetPosition(&at);
    at.y += fighter_core::kStartingObjectLift;
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t id = kEntityNoId;
    const int32_t creationClass = IsProtagonist() ? 4 : 3;
    reactive_object* object = arms->SpawnObjectAt(key, at, identity, creationClass, 1, 1, &id);
    if (object == nullptr) return;
    startingObjectId = int32_t(object->GetId());
    HoldObject(object, 3, 1);
    if (IsProtagonist() && manager != nullptr) manager->AddOwnedObject(object->GetId());
}

void Fighter::ApplySetupIdleMotion() {
    int32_t idle = CollectMovesetMotion(moveset, 95);
    if (idle == 0) idle = CollectMovesetMotion(moveset, 220);
    if (m_motion == nullptr) return;
    if (idle != 0) {
        m_motion->RequestMotion(idle);
        m_motion->ApplyNow();
    }
    // The training dummy is placed where it stands, without ground alignment.
    if (role == kRoleMannequin) m_motion->SetPositionMode(2);
}

void Fighter::SpawnDropObject(EntityVec4 at) {
    const char* model = GetItemModelName(spawnRecord.dropItem);
    CActArmsDispose* arms = GetArmsDispose();
    if (model == nullptr || arms == nullptr) return;
    at = RaisedByProbeOffset(at);
    uint8_t key[16];
    MakeUpperNameKey16(model, key);
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t id = kEntityNoId;
    arms->SpawnObjectAt(key, at, identity, 3, 1, 1, &id);
}

int32_t Fighter::TryGrab() {
    const int32_t target = FindGrabTarget(0);
    if (target < 0 || target >= kFighterSlots) return kNoSlot;
    const int32_t grabKind = ChooseGrabKind(target);
    if (FindGrabPhase(grabKind, 2) == nullptr) return 0;
    return RequestGrabPhase(grabKind, 2, target) ? 1 : 0;
}

void Fighter::PlayMovesetIdle() {
    const int32_t idle = CollectMovesetMotion(moveset, 220);
    if (idle != 0) fightMotion.Play(idle);
    SetMovesetHook(moveset);
    // Neutral picks its motion again from the start.
    neutralMode = 0;
}

bool Fighter::IsShownForClass() const {
    switch (role) {
    case kRoleMannequin:
        return false;
    case kRolePlayer: {
        const auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
        const CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
        if (camera == nullptr) return false;
        if (camera->GetKind() == kCameraKindFree) return true;
        const auto* eye = dynamic_cast<const CCameraFirstPerson*>(camera);
        return eye != nullptr && eye->m_frozen == 0;
    }
    case kRoleEnemy:
    case kRoleNamedEnemy:
        return manager == nullptr || manager->secondSlot != int32_t(slot);
    default:
        return true;
    }
}

void Fighter::ResetForStage(int32_t /*value*/) {
    bodyShockWave.Clear();  // no rings run on from before the reset
    SavePlacement();
    // A battle that starts on the district's rooftops starts on high ground.
    EntityVec4 at;
    GetPosition(&at);
    if (GetCurrentStageId() == ST_HAZURO && at.y > fighter_core::kHighGroundHeight) attributeFlags |= 1u << 13;
    if (status != nullptr && status->hp == 0) status->hp = 1;
}

void Fighter::ReleaseAttachments() {
    ReleaseHeldAndAttached();
    // A fighter on its way out no longer hears of changes to its hands.
    m_arms.SetHooks(nullptr, 0, nullptr, 0);
    StopVoice();
    for (const char* module : fighter_core::kModulesRemovedOnRelease) fighter_core::DeleteModule(this, module);
    Entity::ReleaseAttachments();
    LeaveChaseMode();
}

void Fighter::SetAttackOverride(int32_t active, uint16_t word, uint16_t power) {
    attackOverrideActive = active;
    attackOverrideWord = word;
    attackOverridePower = power;
}

int32_t Fighter::GetAttackPhase() const {
    if (attackOverrideActive) return 2;
    // The phase of the attack window (property 5) of whatever the motion plays now.
    if (const FighterMotion* fm = GetFighterMotion()) return int32_t(fm->GetPropertyPhase(5));
    return fightMotion.GetPhase(5);
}

int32_t Fighter::IsBlockingHit() const {
    // The motion's own armour window.
    if (fightMotion.HasProperty(30)) return 1;
    // The block skills: one through the attack window's lead-in and swing, one while running or dashing.
    if (HasSkill(28)) {
        const int32_t attackPhase = GetAttackPhase();
        if (attackPhase == 1 || attackPhase == 2) return 1;
    }
    if (HasSkill(22) && (IsNeutralMode5() != 0 || IsNeutralMode7() != 0)) return 1;  // only while in the neutral state
    // Attacking, shooting or swinging a prop, an ability keeps the fighter going through the hit.
    const bool guardWindow = fightMotion.HasProperty(5) || fightMotion.HasProperty(14) || fightMotion.HasProperty(31);
    if (!guardWindow) return 0;
    if (IsProtagonist() && HasAbility(7)) return 1;
    return !IsChasing() && HasAbility(27) ? 1 : 0;
}

int32_t Fighter::IsMotionFlagPlus() const {
    constexpr uint8_t kMotionMarkPlus = '+';
    const FighterMotion* fm = GetFighterMotion();
    const uint8_t* attributes = fm != nullptr ? fm->GetMotionAttributes() : nullptr;
    return attributes != nullptr && attributes[0] == kMotionMarkPlus ? 1 : 0;
}

uint16_t Fighter::GetAttackWord() const {
    if (attackOverrideActive) return attackOverrideWord;
    if (frameAttackWord != 0xFFFF) return frameAttackWord;
    return fightMotion.attackWord;
}

void Fighter::ResetMoveset() {
    stateFlags |= kStateFlagMovesetReset;
    moveset = 233;
}

Motion::HumanMotion* Fighter::CreateMotion() {
    // Given back through the same services that delete it: none while the motion system is not running.
    if (g_HumanMotionServices.createMotion == nullptr) return nullptr;
    return Motion::CreateMotion<FighterMotion>(this, Motion::HumanMotion::BankOf(this));
}

FighterMotion* Fighter::GetFighterMotion() const { return dynamic_cast<FighterMotion*>(m_motion); }

// Frames over which a layered motion the states pick blends in (the motion's own blend byte, when set, wins).
constexpr int32_t kLayerBlendFrames = 1;

void Fighter::ForwardMotionRequests() {
    if (m_motion == nullptr) return;
    // The fighting view first, then the movement view: a motion both played this frame ends as the latter's.
    if (fightMotion.playCount != forwardedFightPlays) {
        forwardedFightPlays = fightMotion.playCount;
        if (fightMotion.motionId > 0) {
            m_motion->RequestMotion(fightMotion.motionId);
            // A motion asked to start part-way (a get-up that skips its first frames) starts there.
            m_motion->requestedStartFrame = fightMotion.playStart;
            if (fightMotion.randomStart) m_motion->requestFlags |= Motion::kRequestRandomStart;
            if (fightMotion.applyNow) m_motion->ApplyNow();
        }
    }
    // A frame the states moved the playing motion to (the charge's half-frame snap) reaches the motion; one
    // set before the motion has started is its start frame instead.
    if (fightMotion.frameSet != 0) {
        fightMotion.frameSet = 0;
        if (m_motion->pendingId == fightMotion.motionId) m_motion->requestedStartFrame = fightMotion.frame;
        else if (m_motion->pendingId == 0 && m_motion->current.id == fightMotion.motionId) m_motion->SetFrame(fightMotion.frame);
    }
    // A launch the states gave (a knock-away, a wall bounce) becomes the motion's velocity once.
    if (fightMotion.launched != 0) {
        fightMotion.launched = 0;
        m_motion->SetVelocity(fightMotion.launchVelocity);
    }
    if (bodyMotion.plays != forwardedBodyPlays) {
        forwardedBodyPlays = bodyMotion.plays;
        if (bodyMotion.code > 0) m_motion->RequestMotion(bodyMotion.code);
    }
    // The layered (upper-body) motion the states picked, or its clearing, reaches the motion once per change.
    if (fightMotion.layerMotion != forwardedLayerMotion) {
        forwardedLayerMotion = fightMotion.layerMotion;
        m_motion->SetLayerMotion(fightMotion.layerMotion, kLayerBlendFrames);
    }
    // Only a speed changed since the last read is handed on, so that speeds others give the motion directly
    // are not overwritten by a stale copy: one the states set (a charge) over one the enemy AI's think
    // routines set (their pace, a factor of the normal speed that the fighter's time scale scales). Both
    // views then hold what the motion was given.
    const bool statesChanged = fightMotion.speed != readBackSpeed;
    const bool aiChanged = aiMotion.speedFactor != readBackSpeed;
    if (statesChanged || aiChanged) {
        const float speed = statesChanged ? fightMotion.speed : aiMotion.speedFactor * GetTimeScale();
        if (FighterMotion* fm = GetFighterMotion()) fm->SetSpeed(speed);
        readBackSpeed = fightMotion.speed = aiMotion.speedFactor = speed;
    }
}

void Fighter::ReadMotionBack() {
    FighterMotion* fm = GetFighterMotion();
    if (fm == nullptr) return;
    constexpr uint32_t kMotionEnded = 0x8000u, kMotionEndedOrLooped = 0xC000u;
    constexpr int32_t kPropHandPart = 27, kPropReleasePart = 15, kShellPart = 31;
    const FighterMotion& m = *fm;
    const bool ended = (m.mainStatus & kMotionEnded) != 0;
    const float frame = m.GetFrame();
    // A view reads the motion only while the motion plays what the view played (not while it waits for it).
    const bool playing = m.pendingId == 0 && m.current.id != 0;
    if (playing && m.current.id == fightMotion.motionId) {
        fightMotion.frame = frame;
        fightMotion.finished = ended ? 1 : 0;
        fightMotion.interruptFlags = m.mainStatus & kMotionEndedOrLooped;
        uint64_t on = 0;
        uint64_t levels[4] = {};
        for (int32_t n = 0; n < int32_t(Motion::kEventParts); ++n) {
            if (n < kMotionPropertyCount) fightMotion.phases[n] = uint8_t(m.GetPropertyPhase(n));
            if (!m.HasProperty(n)) continue;
            on |= uint64_t(1) << n;
            for (uint32_t level = 0; level < 4; ++level)
                if (m.HasPropertyAtLevel(n, level)) levels[level] |= uint64_t(1) << n;
        }
        fightMotion.parts = on;
        fightMotion.properties = on;
        for (uint32_t level = 0; level < 4; ++level) fightMotion.levels[level] = levels[level];
        FighterAttackRecord attack;
        fightMotion.hasAttackRecord = m.GetAttackRecord(&attack) ? 1 : 0;
        fightMotion.attackParts = attack.parts;
        fightMotion.attackWord = attack.word;
        fightMotion.attackPower = attack.power;
        fightMotion.chargeByte = attack.charge;
        FighterShotRecord shot;
        fightMotion.hasShotRecord = m.GetShotRecord(&shot) ? 1 : 0;
        fightMotion.shotHand = shot.hand;
        fightMotion.shotStrength = shot.strength;
        fightMotion.shotWord = shot.word;
        fightMotion.shotPower = shot.power;
        const Motion::ListEntry* damage = m.GetPropertyRecord(10);
        fightMotion.damageAmount = damage != nullptr ? damage->value : 0u;
    }
    if (playing && m.current.id == bodyMotion.code) {
        bodyMotion.frame = frame;
        bodyMotion.done = ended ? 1 : 0;
        uint32_t on = 0;
        for (uint32_t part = 0; part < sizeof bodyMotion.part; ++part) {
            bodyMotion.part[part] = uint8_t(m.GetPropertyPhase(int32_t(part)));
            if (m.HasProperty(int32_t(part))) on |= 1u << part;
        }
        bodyMotion.properties = on;
        // The record value of the prop windows: the hand of a prop to take (27), else of one to let go (15).
        const Motion::ListEntry* record = m.GetPropertyRecord(kPropHandPart);
        if (record == nullptr) record = m.GetPropertyRecord(kPropReleasePart);
        bodyMotion.recordValue = record != nullptr ? record->value : 0u;
        const Motion::ListEntry* shells = m.GetPropertyRecord(kShellPart);
        shellWindowValue = shells != nullptr ? shells->value : 0u;
        const Motion::ListEntry* part0 = m.GetPropertyRecord(0);
        bodyMotion.part0Value = part0 != nullptr ? part0->value : 0u;
        bodyMotion.length = m.GetLength();
    }
    fightMotion.motionStatus = m.mainStatus;
    fightMotion.speed = m.GetSpeed();
    readBackSpeed = fightMotion.speed;
    aiMotion.motionId = m.GetMotionId();
    aiMotion.motionTime = frame;
    // The frame up to which the fighter's move still turns, taken with the frame it is compared with.
    aiMotion.keptTime = cancelFrame;
    aiMotion.ended = ended ? 1 : 0;
    aiMotion.part11State2 = m.windows.IsActive(11) ? 1 : 0;
    aiMotion.comboWindowOpen = m.HasProperty(3) ? 1 : 0;
    aiMotion.attribute17 = m.HasProperty(17) ? 1 : 0;
    aiMotion.speedFactor = m.GetSpeed();
    // The motion's velocity (its move vector), which the body push weighs against walls.
    if (const float* v = fm->GetMoveVector()) std::memcpy(bodyVelocity, v, sizeof bodyVelocity);
    // How high the feet are above the ground the motion's collision found (kept while it finds none).
    const Motion::GroundInfo& ground = fm->GetCollisionInfo();
    if (ground.IsHit()) {
        float base[4];
        fm->GetBasePosition(base);
        feetHeight = base[1] - ground.hit.point.y;
    }
    // The player's view: the playing motion, its part states and the root's move of the frame.
    motionId = m.GetMotionId();
    for (uint32_t part = 0; part < sizeof motionPartState; ++part)
        motionPartState[part] = uint8_t(m.GetPropertyPhase(int32_t(part)));
    // The pad vibration window (part 20) names its pattern in its value.
    const Motion::ListEntry* vibration = m.GetPropertyRecord(20);
    motionVibrationPattern = vibration != nullptr ? int32_t(vibration->value) : 0;
    if (const float* root = fm->GetRootPosition()) {
        // The first read has no earlier root: the frame starts with no movement.
        for (int32_t i = 0; i < 3; ++i) {
            motionPreviousRoot[i] = motionRootKnown ? motionRoot[i] : root[i];
            motionRoot[i] = root[i];
        }
        motionRootKnown = 1;
    }
    // The end of the attack window now running or next to come; 10,000 when the motion has none.
    const Motion::ListEntry* window5 = m.windows.GetNextEntry(5);
    aiMotion.window5End = window5 != nullptr ? int32_t(window5->end) : 10000;
    // Of windows 3 and 4 (the combo window and part 4) the one that ends first; 10,000 when neither is ahead.
    int32_t end34 = 10000;
    for (uint32_t part : {3u, 4u})
        if (const Motion::ListEntry* w = m.windows.GetNextEntry(part); w != nullptr && int32_t(w->end) < end34)
            end34 = int32_t(w->end);
    aiMotion.window34End = end34;
}

int32_t Fighter::BindToSkeleton(HumanEffectList* list, float frame) {
    if (role == kRoleMannequin) return 5;
    return Human::BindToSkeleton(list, frame);
}

void Fighter::SavePlacement() {
    GetPosition(&savedPosition);
    savedHeading = GetAngle() & 0xFFFF;
}

void Fighter::RestorePlacement() {
    EntityVec4 at = savedPosition;
    // A fighter placed from an entity keeps the entity's height; any other lands on what lies below.
    if ((spawnRecord.flags & kSpawnTookEntity) == 0) {
        const Brix::vec4 from{at.x, at.y, at.z, 0.0f};
        const Brix::vec4 to{at.x, at.y - fighter_core::kPlacementDropLength, at.z, 0.0f};
        uint8_t hit = 0;
        const Brix::vec4 ground = CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
        if (hit != 0) at.y = ground.y;
    }
    SetPosition(at);
    SetAngle(savedHeading);
    stateFlags |= kStateFlagPlacementRestored;
    airborneFrames = 0;
}

bool Fighter::HasLineOfSightTo(Fighter* other, int32_t flag) {
    if (other == nullptr) return false;
    // The protagonist answers for itself; a protagonist asking another protagonist casts its own ray, so two
    // player fighters never ask each other in a circle.
    if (flag == 0 && other->IsProtagonist() && !IsProtagonist()) return other->HasLineOfSightToSlot(slot, 0);
    EntityVec4 from, to;
    GetRootPoint(&from);
    other->GetRootPoint(&to);
    return !IsFighterLineBlocked(&from.x, &to.x, 4);
}

bool Fighter::HasLineOfSightToSlot(int32_t otherSlot, int32_t flag) {
    Fighter* other = manager != nullptr ? manager->GetFighter(otherSlot) : nullptr;
    return other != nullptr && HasLineOfSightTo(other, flag);
}

bool Fighter::HasClearLineTo(Fighter* other) {
    if (other == nullptr) return false;
    EntityVec4 from, to;
    GetRootPoint(&from);
    other->GetRootPoint(&to);
    return !IsFighterLineBlocked(&from.x, &to.x, 19);
}

int32_t Fighter::FillSnapshot(Snapshot* out) {
    std::memset(out, 0, sizeof *out);
    EntityVec4 p;
    GetPosition(&p);
    if (m_motion != nullptr) {
        std::memcpy(out->matrix, m_motion->GetWorldMatrix(), sizeof out->matrix);
    } else {
        // Without a motion the fighter stands unturned at its position.
        for (int i = 0; i < 3; ++i) out->matrix[i][i] = 1.0f;
        out->matrix[3][0] = p.x;
        out->matrix[3][1] = p.y;
        out->matrix[3][2] = p.z;
        out->matrix[3][3] = 1.0f;
    }
    out->position[0] = p.x;
    out->position[1] = p.y;
    out->position[2] = p.z;
    out->position[3] = p.w;
    out->heading = GetAngle();
    out->role = role;
    out->guardByte = guardByte;
    out->lastAttackerSlot = lastAttackerSlot;
    out->slot = slot;
    out->hp = GetHealth();
    out->maxHp = GetMaxHealth();
    // Bit 25: the first attached module lets the fighter show (no module: shown).
    uint32_t flags = ForwardToModule() != 0 ? 1u << 25 : 0u;
    if (IsLeaving()) flags |= 1u << 31;
    if (GetTimedGuardHit()) flags |= 1u << 30;
    if (IsEffectFlag3()) flags |= 1u << 29;
    if (IsEffectFlag2()) flags |= 1u << 28;
    if (IsInHeatMode()) flags |= 1u << 27;
    if (WasHitByWeaponStrike()) flags |= 1u << 26;
    out->flags = flags;
    return IsLeaving();
}

EntityVec4 Fighter::GetInteractionPoint() {
    EntityVec4 p;
    GetPosition(&p);
    if (IsNeutralMode5() || IsNeutralMode7()) {
        const Vec4f ahead = RotateVectorY16(Vec4f{0.0f, 0.0f, 2.0f, 0.0f}, GetAngle());
        p.x += ahead.x;
        p.y += ahead.y;
        p.z += ahead.z;
    }
    p.w = 0.72f;
    return p;
}

bool Fighter::IsPathBlocked(const float offset[3]) {
    EntityVec4 p;
    GetPosition(&p);
    const float from[4] = {p.x, p.y + 0.75f, p.z, 0.0f};
    const Vec4f turned = RotateVectorY16(Vec4f{offset[0], offset[1], offset[2], 0.0f}, GetAngle());
    const float to[4] = {from[0] + turned.x, from[1] + turned.y, from[2] + turned.z, 0.0f};
    return IsFighterLineBlocked(from, to, 1);
}

int32_t Fighter::IsInEventMode() const { return IsVoiceGameMode() ? 1 : 0; }
